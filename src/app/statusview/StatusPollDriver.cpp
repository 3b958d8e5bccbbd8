#include "StatusPollDriver.h"

#include <QTimer>
#include <algorithm>

#include "CDriveSession.h"

namespace korvane {

CStatusPollDriver::CStatusPollDriver(CDriveSession* session, IStatusPollTarget& target, QObject* parent)
    : QObject(parent), session_(session), target_(target) {
  timer_ = new QTimer(this);
  timer_->setInterval(100);
  connect(timer_, &QTimer::timeout, this, &CStatusPollDriver::Tick);
  statsClock_.start();
}

void CStatusPollDriver::Start() {
  polling_.Start();
  timer_->start();
}

void CStatusPollDriver::Stop() {
  timer_->stop();
  polling_.Stop();
}

void CStatusPollDriver::StartProbing() {
  if (!session_) return;
  polling_.StartProbing();
  session_->QueueDriveIdPoll();
  timer_->start();
}

bool CStatusPollDriver::IsTimerRunning() const { return timer_->isActive(); }

void CStatusPollDriver::ResetStats() {
  stats_ = {};
  firstTickMs_ = lastTickMs_ = -1;
}

void CStatusPollDriver::Tick() {
  // A dialog or message opened from a tick runs the event loop; a tick inside it would take
  // the completions the outer one is waiting for.
  if (inTick_) {
    ++nestedTicks_;
    return;
  }
  CDriveSession* session = session_;
  if (!session) return;
  inTick_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{inTick_};

  const qint64 now = statsClock_.elapsed();
  if (lastTickMs_ >= 0) stats_.maxTickGapMs = std::max(stats_.maxTickGapMs, now - lastTickMs_);
  if (firstTickMs_ < 0) firstTickMs_ = now;
  lastTickMs_ = now;
  ++stats_.ticks;
  stats_.tickSpanMs = now - firstTickMs_;

  target_.TickStarted();
  switch (polling_.BeginTick(session->CountOutstanding())) {
    case ETickStart::DRAIN:
    case ETickStart::RESELECT: Reselect(); return;
    case ETickStart::RUN_BATCH:
      if (target_.HasDrive()) RunBatch();
      break;
    case ETickStart::TAKE_COMPLETIONS: break;
  }
  bool endTick = false;
  CCommsRequest request;
  while (!endTick && session->NextCompletion(request) == 1) TakeCompletion(request, endTick);
  target_.AnswersTaken();
  if (polling_.State() == EPollState::RESELECTING) {
    Reselect();
    return;
  }
  if (endTick) return;
  if (polling_.EndTick(session->CountOutstanding()) == ETickEnd::PROBE) session->QueueDriveIdPoll();
}

void CStatusPollDriver::Reselect() {
  // The drive answered a probe: once our other requests are done (their answers would reach
  // the identification as stray ones and fail it), it is identified again, quietly and
  // without dropping the connection: a drive that went away again is probed on.
  CDriveSession* session = session_;
  CCommsRequest stale;
  while (session->NextCompletion(stale) == 1) {
  }
  if (session->CountOutstanding() > 0) return;
  if (!session->IsConnected() && !session->IsDemoMode()) {  // disconnected meanwhile
    polling_.Stop();
    target_.ShowNotConnected();
    return;
  }
  const bool ok = target_.Reidentify();
  polling_.Reselected(ok);
  if (ok) {
    target_.ResumePolling();
  } else {
    target_.ShowNotConnected();
    target_.ShowStaleness();
    if (session->CountOutstanding() == 0) session->QueueDriveIdPoll();
  }
}

void CStatusPollDriver::TakeCompletion(const CCommsRequest& request, bool& endTick) {
  CDriveSession* session = session_;
  const bool driveId = request.tag == kTagDriveId;
  const bool ok = request.status == 0;
  switch (polling_.OnCompletion(driveId, ok, session->CountOutstanding())) {
    case ECompletionStep::IGNORE: return;
    case ECompletionStep::RESELECT: endTick = true; return;
    case ECompletionStep::LINK_LOST:
      // The drive stopped answering: show it, drop what is queued and keep probing.
      session->FlushRequests();
      target_.ForgetRequests();
      target_.ShowNotConnected();
      endTick = true;
      if (session->CountOutstanding() == 0) session->QueueDriveIdPoll();
      return;
    case ECompletionStep::STORE_AND_BATCH:
      if (target_.HasDrive()) RunBatch();
      break;
    case ECompletionStep::STORE: break;
  }
  if (target_.HasDrive()) target_.TakeAnswer(request);
}

void CStatusPollDriver::RunBatch() {
  const int before = session_->CountOutstanding();
  target_.QueueBatch();
  ++stats_.batches;
  stats_.maxOutstandingBeforeBatch = std::max(stats_.maxOutstandingBeforeBatch, before);
  stats_.maxBatchRequests = std::max(stats_.maxBatchRequests, session_->CountOutstanding() - before);
}

}  // namespace korvane
