#include "MeshlaneChannel.h"

#include "DataTypePacking.h"
#include "MeshlaneExchange.h"

namespace korvane {

CMeshlaneChannel::CMeshlaneChannel(const CNetSettings& settings, LinkWait linkWait)
    : CCommsChannel(settings, std::move(linkWait)),
      address_(settings.address),
      port_(settings.port),
      timeoutMs_(settings.TimeoutOr(kReplyTimeoutMs)),
      socket_(AbortFlag()) {
  StartWorker();
}

CMeshlaneChannel::~CMeshlaneChannel() { StopWorker(); }

int CMeshlaneChannel::Check() {
  sequence_ = 0;
  if (!socket_.Connect(address_, port_)) {
    SetLinkError(socket_.ConnectError());
    return COMMS_NOT_SENT_OR_BAD_REPLY;
  }
  return MeshlaneConnectionCheck(socket_, sequence_, timeoutMs_);
}

bool CMeshlaneChannel::OpenLink() {
  // Connected only once the drive has answered the check.
  const int check = Check();
  if (check != COMMS_OK) {
    // A socket error (the peer's system refusing the datagrams) is kept; silence is not an error
    // of the link.
    if (check >= kMeshlaneSocketErrorBase) SetLinkError(check - kMeshlaneSocketErrorBase);
    return false;
  }
  recheck_ = false;
  return CCommsChannel::OpenLink();
}

void CMeshlaneChannel::CloseLink() {
  socket_.Close();
  CCommsChannel::CloseLink();
}

int CMeshlaneChannel::Execute(CCommsRequest& request) {
  const int refused = CheckCarried(request.dataType, request.reg, 1, kMeshlaneLastRegister);
  if (refused != COMMS_OK) return refused;
  if (recheck_) {
    // The drive stopped answering (restarted, unplugged): ask whether it is back before
    // trusting it with the request. The check is bounded (one retry).
    const int check = Check();
    if (check != COMMS_OK) return check;
    recheck_ = false;
  }
  const int result = MeshlaneExecute(socket_, sequence_, request, timeoutMs_, AbortFlag());
  recheck_ = result == COMMS_NO_REPLY || result == COMMS_NOT_SENT_OR_BAD_REPLY || result >= kMeshlaneSocketErrorBase;
  return result;
}

}  // namespace korvane
