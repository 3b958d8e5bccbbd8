#include "ModbusTcpChannel.h"

#include "DataTypePacking.h"
#include "ModbusTcpTransaction.h"
#include "ReadBlocks.h"

namespace korvane {

CModbusTcpChannel::CModbusTcpChannel(const CNetSettings& settings, LinkWait linkWait)
    : CCommsChannel(settings, std::move(linkWait)),
      address_(settings.address),
      port_(settings.port),
      timeoutMs_(settings.TimeoutOr(kReplyTimeoutMs)),
      stream_(AbortFlag()) {
  StartWorker();
}

CModbusTcpChannel::~CModbusTcpChannel() { StopWorker(); }

bool CModbusTcpChannel::OpenLink() {
  transaction_ = 0;
  // Connected only once the connection is made: a caller must not see the channel up before.
  if (!stream_.Connect(address_, port_, timeoutMs_)) {
    SetLinkError(stream_.ConnectError());
    return false;
  }
  return CCommsChannel::OpenLink();
}

void CModbusTcpChannel::CloseLink() {
  stream_.Close();
  CCommsChannel::CloseLink();
}

template <typename Transaction, typename Final>
int CModbusTcpChannel::Attempts(int retries, Transaction transaction, Final final) {
  const int attempts = AttemptsFor(retries);
  int result = COMMS_BAD_REPLY_HEADER;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0 && AbortRequested()) break;
    if (stream_.Lost()) {
      stream_.Close();
      // One connect, bounded by its time-out: a peer that is not back fails this request,
      // and the next request tries again.
      if (!stream_.Connect(address_, port_, timeoutMs_)) return COMMS_RECONNECT_FAILED;
    }
    stream_.SetDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_));
    result = transaction();
    // The drive's own answers (success, exception codes) are final; link failures are retried.
    if (result >= COMMS_OK || final(result)) break;
  }
  return result;
}

int CModbusTcpChannel::Execute(CCommsRequest& request) {
  // A request the link cannot carry neither goes on the wire nor makes a connection.
  const int refused = CheckCarried(request.dataType, request.reg, 2, kLastRegister);
  if (refused != COMMS_OK) return refused;
  return Attempts(
      request.retries, [&] { return ModbusTcpTransaction(stream_, transaction_, request); }, [](int) { return false; });
}

int CModbusTcpChannel::ReadBlock(int driveAddress, int firstReg, int count, uint16_t* values, int retries) {
  if (count < 1 || count > kMaxBlockRegisters) return COMMS_VALUE_NOT_CARRIED;
  if (firstReg < kFirstRegister || int64_t{firstReg} + count - 1 > kLastRegister) return COMMS_REGISTER_OUT_OF_RANGE;
  return Attempts(
      retries, [&] { return ModbusTcpReadRegisters(stream_, transaction_, driveAddress, firstReg, count, values); },
      [](int status) { return IsBlockRefusal(status); });
}

}  // namespace korvane
