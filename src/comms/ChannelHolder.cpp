/*
 * Owns the current channel and replaces it without blocking the caller on the old worker. A
 * dropped channel moves to a retired list, which is swept at each reset and emptied on
 * destruction.
 */
#include "ChannelHolder.h"

#include "MeshlaneChannel.h"
#include "ModbusTcpChannel.h"
#include "SerialChannel.h"

namespace korvane {

CChannelHolder::~CChannelHolder() {
  Reset();
  // The stops were handed over already; each join takes a wait slice at most.
  retired_.clear();
}

void CChannelHolder::FreeEndedChannels() {
  std::erase_if(retired_, [](const std::unique_ptr<CCommsChannel>& c) { return c->WorkerEnded(); });
}

void CChannelHolder::Reset() {
  FreeEndedChannels();
  if (!channel_) return;
  // Owner 0 stands for all owners; their pending counts are cleared and their idle listeners told.
  channel_->RemoveRequests(0);
  channel_->RequestStop();
  retired_.push_back(std::move(channel_));
  // Swept again because the channel just retired may have a worker that ended earlier, for example
  // when its link failed to open.
  FreeEndedChannels();
}

CCommsChannel* CChannelHolder::GetChannel(const CCommsSettings& settings, const LinkWait& linkWait) {
  Reset();
  switch (settings.kind) {
    case COMMS_KIND_SERIAL:
      // Settings whose class does not fit their kind create no channel, and the result is null.
      if (auto* serial = dynamic_cast<const CSerialSettings*>(&settings)) {
        channel_ = std::make_unique<CSerialChannel>(*serial, linkWait);
      }
      break;
    case COMMS_KIND_MODBUS_TCP:
    case COMMS_KIND_MESHLANE:
      if (auto* net = dynamic_cast<const CNetSettings*>(&settings)) {
        if (settings.kind == COMMS_KIND_MODBUS_TCP) {
          channel_ = std::make_unique<CModbusTcpChannel>(*net, linkWait);
        } else {
          channel_ = std::make_unique<CMeshlaneChannel>(*net, linkWait);
        }
      }
      break;
    default: break;
  }
  // The holder keeps ownership; the pointer must not be used after the next Reset or GetChannel.
  return channel_.get();
}

}  // namespace korvane
