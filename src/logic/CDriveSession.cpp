/*
 * Runs a session with one drive, from the connection choice through identification to queued reads
 * and writes. Connect obtains a channel and creates the requester, CheckDrive identifies the drive
 * over it, and the Queue methods then add requests whose results NextCompletion hands out. Having
 * a requester is what makes requests possible: Disconnect removes it, and most methods test for it
 * first. busy_ is raised when reads or writes are queued and lowered once the channel has nothing
 * pending for this client. In demo mode no requester is created and demo_ supplies the answers.
 */
#include "CDriveSession.h"

#include <algorithm>

#include "ChannelHolder.h"
#include "CommsParamRef.h"
#include "ConnectionFailure.h"
#include "DriveIdentification.h"
#include "MessageIds.h"
#include "ParamInfo.h"
#include "Strings.h"
#include "UserPrompts.h"
#include "korvane_modbus.h"

namespace korvane {

// The stored function keeps a reference to the holder and this object's address, so the holder
// must outlive any later Connect. The link wait is made anew at each call and therefore follows
// the waiter set at that time.
CDriveSession::CDriveSession(CChannelHolder& holder, IUserPrompts* messages, IDrivePrompts* drivePrompts)
    : channelSource_([this, &holder](const CCommsSettings& s) { return holder.GetChannel(s, LinkWaitForChannel()); }),
      messages_(messages),
      drivePrompts_(drivePrompts),
      demo_(MakeRandomSource()) {}

CDriveSession::~CDriveSession() { Disconnect(); }

LinkWait CDriveSession::LinkWaitForChannel() const {
  // Sleeping in small steps would only be a slower way of blocking: let the channel block.
  if (waiter_ == &SleepingWaiter()) return {};
  // The pointer is copied so that the returned function does not depend on the session, only on
  // the waiter.
  IWaiter* waiter = waiter_;
  return [waiter](const std::function<bool()>& attemptEnded, int timeoutMs) {
    waiter->WaitUntil(attemptEnded, timeoutMs);
  };
}

bool CDriveSession::RunConnectionDialog() {
  DriveConnectionChoice choice;
  if (!drivePrompts_ || !drivePrompts_->RunConnectionDialog(choice)) return false;
  return Connect(choice);
}

// A failed check opens the dialog again. The loop ends without success when the dialog is
// dismissed, when Connect fails or when the user cancels the check.
bool CDriveSession::ConnectAndCheck(int retries, DriveIdentity* identity) {
  while (RunConnectionDialog()) {
    if (!IsConnected()) return false;
    if (CheckDrive(true, retries, identity)) return true;
    if (lastCheckResult_ == kCheckCancelled) return false;
  }
  return false;
}

bool CDriveSession::Connect(const DriveConnectionChoice& choice) {
  // The old connection goes first, while its requester can still withdraw its requests from its
  // channel.
  Disconnect();
  demoMode_ = choice.demo;
  connection_ = choice;
  // Stays at -1 in demo mode and for an unknown kind; the other kinds replace it below with the
  // retries of the choice.
  linkRetries_ = -1;
  if (demoMode_) return true;

  std::unique_ptr<CCommsSettings> settings;
  int driveAddress = 0;
  switch (choice.kind) {
    case COMMS_KIND_SERIAL:
      settings = std::make_unique<CSerialSettings>(choice.serialPort, choice.baudRate, choice.parity);
      // A device named for this connection serves the port from now on; a port chosen by its
      // number gets its own device back.
      modbus_set_port_device(choice.serialPort, choice.serialDevice.c_str());
      driveAddress = choice.serialDriveAddress;
      break;
    case COMMS_KIND_MODBUS_TCP:
      settings = std::make_unique<CNetSettings>(COMMS_KIND_MODBUS_TCP, choice.tcpAddress, choice.tcpPort);
      driveAddress = choice.tcpDriveAddress;
      break;
    case COMMS_KIND_MESHLANE:
      settings = std::make_unique<CNetSettings>(COMMS_KIND_MESHLANE, choice.meshlaneAddress, choice.meshlanePort);
      driveAddress = 0;
      break;
    default: return false;
  }
  // The timeout must be in the settings before the channel is asked for, because the settings are
  // how it gets there.
  settings->timeoutMs = choice.Timing().timeoutMs;
  linkRetries_ = choice.Timing().retries;
  CCommsChannel* channel = channelSource_(*settings);
  settings.reset();
  if (!channel) return false;
  // Whether the link really opened shows at the first request.
  requester_ = std::make_unique<CCommsClient>(channel, driveAddress);
  linkKind_ = choice.kind;
  // The requester is new for each connection, so block reads and the idle listener, which may have
  // been set before connecting, are applied again from the stored members.
  requester_->SetBlockReads(blockReads_);
  if (idleListener_) channel->SetIdleListener(requester_->GetClientId(), idleListener_);
  return true;
}

void CDriveSession::SetBlockReads(bool on) {
  blockReads_ = on;
  if (requester_) requester_->SetBlockReads(on);
}

// Can be called repeatedly; without a requester it does nothing. The listener and the requests are
// withdrawn before the requester goes, since both are registered under its client id.
void CDriveSession::Disconnect() {
  if (!requester_) return;
  if (CCommsChannel* channel = requester_->GetChannel()) {
    channel->SetIdleListener(requester_->GetClientId(), {});
    channel->RemoveRequests(requester_->GetClientId());
  }
  requester_.reset();
}

// Codes without a text of their own, such as 5, get the general reason. The code replaces "%1" and
// the reason "%2" in the translated message.
std::string DriveIdRefusalText(int exceptionCode) {
  int reason = STR_EXCEPTION_OTHER;
  switch (exceptionCode) {
    case 1: reason = STR_EXCEPTION_1; break;
    case 2: reason = STR_EXCEPTION_2; break;
    case 3: reason = STR_EXCEPTION_3; break;
    case 4: reason = STR_EXCEPTION_4; break;
    case 6: reason = STR_EXCEPTION_6; break;
    default: break;
  }
  std::string text = ReplaceFirst(LoadString(MSG_DRIVE_ID_REFUSED), "%1", std::to_string(exceptionCode));
  return ReplaceFirst(text, "%2", LoadString(reason));
}

// Must run before Disconnect, because the link error is read from the requester's channel. Without
// a channel the error counts as 0.
void CDriveSession::ShowConnectionFailure(bool linkOpened, int status) {
  CCommsChannel* channel = requester_ ? requester_->GetChannel() : nullptr;
  const ConnectionFailure failure = DiagnoseConnectionFailure(linkOpened, channel ? channel->LinkError() : 0, status);
  ShowMessageText(messages_, ConnectionFailureMessage(failure, connection_),
                  ConnectionFailureText(failure, connection_), MT_ERROR, std::string());
}

// Works in two stages. ReadDriveId must first get its request out; if that fails, the session is
// disconnected whatever onFailure says. After that IdentifyStep is run repeatedly until it reports
// something other than kIdentifyRunning, and onFailure decides whether a failed identification
// also ends the connection.
bool CDriveSession::CheckDrive(bool showMessages, int retries, DriveIdentity* identity, ECheckFailure onFailure) {
  if (!requester_) return false;
  retries = RetriesFor(retries);
  busy_ = 1;
  if (!requester_->ReadDriveId(retries)) {
    lastCheckResult_ = kIdentifyFailed;
    // The link never came up: say why (refused, no route, no connection in time, silence).
    if (showMessages) ShowConnectionFailure(false, kIdentifyFailed);
    busy_ = 0;
    // A link that never came up serves nothing: not connected, as after any failed check.
    Disconnect();
    return false;
  }
  // Kept for IdentifyStep, which sends the software version request with the same number of
  // retries.
  identificationRetries_ = retries;
  // Each answer is taken as soon as it is in (the next request of the sequence follows at
  // once), not at the next 100 ms poll.
  const auto answerIn = [this] {
    CCommsChannel* channel = requester_ ? requester_->GetChannel() : nullptr;
    // With no channel there is nothing to wait for, so the wait ends and the next step can report
    // the failure.
    if (!channel) return true;
    CCommsRequest waiting;
    return channel->TakeResult(requester_->GetClientId(), waiting, false) != 0;
  };
  const int result = RunCheckConnection([this] { return IdentifyStep(); }, drivePrompts_, *waiter_, answerIn);
  lastCheckResult_ = result;
  if (result == 0) {
    if (identity) *identity = GetDriveIdentity();
    busy_ = 0;
    return true;
  }
  if (showMessages && result != kCheckCancelled) {
    // A drive that answers with an exception is there: saying that no drive was found
    // would send the user to the cables instead of the drive's settings.
    if (result >= 1 && result <= 255)
      ShowMessageText(messages_, MSG_DRIVE_ID_REFUSED, DriveIdRefusalText(result), MT_ERROR, std::string());
    else
      ShowConnectionFailure(true, result);
  }
  busy_ = 0;
  if (onFailure == ECheckFailure::DISCONNECT) {
    Disconnect();
  } else {
    FlushRequests();  // the rest of the identification is of no use any more
  }
  return false;
}

// Handles at most one result per call. The Drive Id answer yields the type code needed to request
// the software version, and the version answer ends the sequence with 0. A nonzero status is
// returned unchanged, so an exception code 2 becomes the result 2 in CheckDrive.
int CDriveSession::IdentifyStep() {
  CCommsRequest request;
  const int taken = NextCompletion(request);
  if (taken == -1) return kIdentifyFailed;
  if (taken == 0) return kIdentifyRunning;
  if (request.status != 0) return request.status;
  if (request.tag == kTagDriveId) {
    const DecodedDriveId id = DecodeDriveId(request.value);
    driveTypeCode_ = id.driveTypeCode;
    modelCode_ = id.modelCode;
    if (!requester_ || !requester_->ReadSoftwareVersion(driveTypeCode_, identificationRetries_)) {
      return kIdentifyFailed;
    }
    busy_ = 1;  // taking the Drive Id answer emptied the queue; the identification goes on
    return kIdentifyRunning;
  }
  if (request.tag == kTagSoftwareVersion) {
    if (const auto version = DecodeSoftwareVersion(driveTypeCode_, request.value)) softwareVersion_ = *version;
    return request.isRead ? 0 : kIdentifyFailed;
  }
  return kIdentifyFailed;
}

// Unlike the other Queue methods this one leaves busy_ alone.
void CDriveSession::QueueDriveIdPoll() {
  if (requester_) requester_->PollDriveId();
}

// The retries pass through RetriesFor, and busy_ is raised only after the requester has accepted
// the read, so a refused request does not leave the session marked busy.
bool CDriveSession::QueueDriveRead(const CParamInfo* param, int retries) {
  if (demoMode_ && param) demo_.Append(*param);
  if (!requester_ || !param || !param->IsReadable()) return false;
  if (!requester_->ReadParam(MakeCommsRef(*param), RetriesFor(retries), 0)) return false;
  busy_ = 1;
  return true;
}

bool CDriveSession::QueueDriveWrite(uint8_t driveTypeCode, const CParamInfo* param, double value, bool store,
                                    int retries) {
  // In demo mode there is no requester, so writes are refused here and leave nothing in the demo
  // queue.
  if (!requester_ || !param || !param->IsWritable()) return false;
  if (!requester_->WriteParam(driveTypeCode, MakeCommsRef(*param), value, store, RetriesFor(retries))) return false;
  busy_ = 1;
  return true;
}

// Gives 1 with a result in the request, 0 when none is ready and -1 without a connection. Taking
// the last result lowers busy_ at once, so a caller that goes on with a follow-up request has to
// raise it again, as IdentifyStep does.
int CDriveSession::NextCompletion(CCommsRequest& request) {
  if (demoMode_) return demo_.Answer(demoSet_, request) ? 1 : 0;
  if (!requester_) return -1;
  const int result = requester_->TakeResult(request);
  CCommsChannel* channel = requester_->GetChannel();
  if (!channel || channel->CountPending(requester_->GetClientId()) == 0) busy_ = 0;
  return result;
}

bool CDriveSession::WaitCompletion(std::chrono::microseconds timeout) {
  // Demo answers are ready as soon as they are queued, so the timeout is not used.
  if (demoMode_) return demo_.Size() > 0;
  if (!requester_ || !requester_->GetChannel()) return false;
  return requester_->GetChannel()->WaitForResult(requester_->GetClientId(), timeout);
}

int CDriveSession::CountOutstanding() const {
  if (demoMode_) return static_cast<int>(demo_.Size());
  if (!requester_ || !requester_->GetChannel()) return 0;
  return requester_->GetChannel()->CountPending(requester_->GetClientId());
}

void CDriveSession::SetIdleListener(std::function<void()> listener) {
  // Stored even without a connection, so that the next Connect can install it. An empty function
  // removes the listener.
  idleListener_ = std::move(listener);
  if (requester_ && requester_->GetChannel())
    requester_->GetChannel()->SetIdleListener(requester_->GetClientId(), idleListener_);
}

void CDriveSession::FlushRequests() {
  if (requester_) {
    if (CCommsChannel* channel = requester_->GetChannel()) channel->RemoveRequests(requester_->GetClientId());
    CCommsRequest drop;
    // Removing requests comes first, then results that are still waiting are taken and thrown
    // away. Otherwise the next caller of NextCompletion could receive an answer to a request it
    // never made.
    while (NextCompletion(drop) == 1) {
    }
  }
  busy_ = 0;
}

// Results are not drained here as in FlushRequests, and busy_ is left for NextCompletion to lower.
void CDriveSession::StopBetweenRequests() {
  if (!requester_) return;
  if (CCommsChannel* channel = requester_->GetChannel()) channel->RemoveUnstarted(requester_->GetClientId());
}

// Returns 1 when nothing was pending, 2 when the user agreed and the requests were flushed, and 0
// when requests remain, either because asking was not allowed or because the user declined.
int CDriveSession::AskAbortRequests(bool noPrompt) {
  if (!requester_ || !requester_->GetChannel() ||
      requester_->GetChannel()->CountPending(requester_->GetClientId()) == 0) {
    return 1;
  }
  if (noPrompt) return 0;
  if (ShowMessage(messages_, MSG_ABORT_COMMS_TASKS, MT_WARNING, STR_WARNING, MB_OKCANCEL) != IDOK) return 0;
  FlushRequests();
  return 2;
}

int CDriveSession::CommsErrorMessage(int status) {
  return status == -1 ? MSG_COMMS_ERROR_TIMEOUT : MSG_COMMS_ERROR_OTHER;
}

CSessionIdleWaiter::CSessionIdleWaiter(CDriveSession& session, int sliceMs) : session_(session), sliceMs_(sliceMs) {}

void CSessionIdleWaiter::WaitMs(int ms) { SleepingWaiter().WaitMs(ms); }

bool CSessionIdleWaiter::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Takes the place of any idle listener set on the session, and the call at the end leaves none
  // installed. The function captures the signal instead of this waiter, since the channel may call
  // it from another thread.
  session_.SetIdleListener([signal = signal_] {
    std::lock_guard<std::mutex> guard(signal->lock);
    signal->told = true;
    signal->idle.notify_one();
  });
  bool result = false;
  for (;;) {
    // Asked without holding the lock, so the condition may call into the channel. A signal that
    // arrives meanwhile is not lost: told stays set and the wait below returns at once.
    if (done()) {
      result = true;
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) break;
    std::unique_lock<std::mutex> lock(signal_->lock);
    // Sleeps until the channel reports or a slice has passed. With a slice of 50 ms, a timeout of
    // 120 ms and no signal, the condition is asked at about 0, 50 and 100 ms, and the last wait is
    // cut to 20 ms.
    const bool told = signal_->idle.wait_until(lock, std::min(end, now + std::chrono::milliseconds(sliceMs_)),
                                               [this] { return signal_->told; });
    // Reset while the lock is still held, so a signal for the next round cannot be wiped out.
    signal_->told = false;
    // The time ran out without a word from the channel: not asked again.
    if (!told && std::chrono::steady_clock::now() >= end) break;
  }
  session_.SetIdleListener({});
  return result;
}

}  // namespace korvane
