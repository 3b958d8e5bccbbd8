#include "MeshlaneChannel.h"

#include "MeshlaneExchange.h"

namespace korvane {

CMeshlaneChannel::CMeshlaneChannel(const CNetSettings& settings)
    : CCommsChannel(settings), address_(settings.address), port_(settings.port), socket_(AbortFlag()) {
  StartWorker();
}

CMeshlaneChannel::~CMeshlaneChannel() { StopWorker(); }

bool CMeshlaneChannel::OpenLink() {
  CCommsChannel::OpenLink();
  sequence_ = 0;
  if (!socket_.Connect(address_, port_)) return false;
  return MeshlaneConnectionCheck(socket_, sequence_, kReplyTimeoutMs) == 0;
}

void CMeshlaneChannel::CloseLink() {
  socket_.Close();
  CCommsChannel::CloseLink();
}

int CMeshlaneChannel::Execute(CCommsRequest& request) {
  return MeshlaneExecute(socket_, sequence_, request, kReplyTimeoutMs, AbortFlag());
}

}  // namespace korvane
