#include "ModbusTcpChannel.h"

#include "ModbusTcpTransaction.h"

namespace korvane {

CModbusTcpChannel::CModbusTcpChannel(const CNetSettings& settings)
    : CCommsChannel(settings), address_(settings.address), port_(settings.port), stream_(AbortFlag()) {
  StartWorker();
}

CModbusTcpChannel::~CModbusTcpChannel() { StopWorker(); }

bool CModbusTcpChannel::OpenLink() {
  CCommsChannel::OpenLink();
  transaction_ = 0;
  return stream_.Connect(address_, port_, kConnectTimeoutMs);
}

void CModbusTcpChannel::CloseLink() {
  stream_.Close();
  CCommsChannel::CloseLink();
}

int CModbusTcpChannel::Execute(CCommsRequest& request) {
  stream_.SetDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyTimeoutMs));
  return ModbusTcpTransaction(stream_, transaction_, request);
}

}  // namespace korvane
