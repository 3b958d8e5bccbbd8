// The status window's polling: the 100 ms tick that queues the reads, takes the answers and
// shows them, and the probing of a drive that stopped answering.
#include <QTimer>
#include <algorithm>

#include "CDriveControlPanel.h"
#include "CDriveSession.h"
#include "CSetpointGauge.h"
#include "CStatusFrame.h"
#include "CValueGauge.h"
#include "ParamSet.h"
#include "QtText.h"
#include "StatusModel.h"
#include "Strings.h"

namespace korvane {

void CStatusFrame::StartProbing() {
  // The drive may come back without the user connecting again.
  if (!services_.session) return;
  polling_.StartProbing();
  services_.session->QueueDriveIdPoll();
  timer_->start();
}

void CStatusFrame::StartPolling() {
  if (connecting_ || !set_ || !model_ || !services_.session) return;
  // The sheet came from the demo drive and a real one is connected now (or the other way
  // round): the drive is identified again when it answers the probe (from a tick: this may
  // run while the focus moves, when the gauges must not be replaced), and the other one's
  // sheet and trend do not carry over.
  if (setFromDemo_ != services_.session->IsDemoMode()) {
    // Until then the gauges have nothing of this drive to show, and the last values of the
    // other one must not pass for live ones (demo mode switched off with no drive at all).
    ShowNotConnected();
    StartProbing();
    return;
  }
  // The status always counts as changed on its first reading after a start.
  seen_.erase(Role(SYS_DRIVE_STATUS));
  for (const std::string& name : model_->StartReads()) QueueRead(name);
  polling_.Start();
  timer_->start();
}

void CStatusFrame::StopPolling() {
  if (services_.session) services_.session->FlushRequests();
  if (model_) model_->ResetPolling();
  timer_->stop();
  polling_.Stop();
}

void CStatusFrame::QueueRead(const std::string& name) {
  if (name.empty() || !set_) return;
  services_.session->QueueDriveRead(set_->FindParamInfo(name), 1);
  model_->MarkQueued();
}

void CStatusFrame::Tick() {
  // A dialog or message opened from a tick runs the event loop; a tick inside it would take
  // the completions the outer one is waiting for.
  if (inTick_) {
    ++nestedTicks_;
    return;
  }
  CDriveSession* session = services_.session;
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

  if (panel_) panel_->Step();
  switch (polling_.BeginTick(session->CountOutstanding())) {
    case ETickStart::DRAIN:
    case ETickStart::RESELECT: Reselect(); return;
    case ETickStart::RUN_BATCH:
      if (set_ && model_) RunBatch();
      break;
    case ETickStart::TAKE_COMPLETIONS: break;
  }
  bool endTick = false;
  CCommsRequest request;
  while (!endTick && session->NextCompletion(request) == 1) TakeCompletion(request, endTick);
  RecordTrend();
  ShowStaleness();
  if (polling_.State() == EPollState::RESELECTING) {
    Reselect();
    return;
  }
  if (endTick) return;
  if (polling_.EndTick(session->CountOutstanding()) == ETickEnd::PROBE) session->QueueDriveIdPoll();
}

void CStatusFrame::Reselect() {
  // The drive answered a probe: once our other requests are done (their answers would reach
  // the identification as stray ones and fail it), it is identified again, quietly and
  // without dropping the connection: a drive that went away again is probed on.
  CDriveSession* session = services_.session;
  CCommsRequest stale;
  while (session->NextCompletion(stale) == 1) {
  }
  if (session->CountOutstanding() > 0) return;
  if (!session->IsConnected() && !session->IsDemoMode()) {  // disconnected meanwhile
    polling_.Stop();
    ShowNotConnected();
    return;
  }
  if (model_) model_->ResetPolling();
  const bool ok = SelectDrive(0, ESelectMode::QUIET);
  polling_.Reselected(ok);
  if (ok) {
    StartPolling();
  } else {
    ShowNotConnected();
    ShowStaleness();
    if (session->CountOutstanding() == 0) session->QueueDriveIdPoll();
  }
}

void CStatusFrame::TakeCompletion(const CCommsRequest& request, bool& endTick) {
  CDriveSession* session = services_.session;
  const bool driveId = request.tag == kTagDriveId;
  const bool ok = request.status == 0;
  switch (polling_.OnCompletion(driveId, ok, session->CountOutstanding())) {
    case ECompletionStep::IGNORE: return;
    case ECompletionStep::RESELECT: endTick = true; return;
    case ECompletionStep::LINK_LOST:
      // The drive stopped answering: show it, drop what is queued and keep probing.
      session->FlushRequests();
      if (model_) model_->ResetPolling();
      ShowNotConnected();
      endTick = true;
      if (session->CountOutstanding() == 0) session->QueueDriveIdPoll();
      return;
    case ECompletionStep::STORE_AND_BATCH:
      if (set_ && model_) RunBatch();
      break;
    case ECompletionStep::STORE: break;
  }
  if (!set_ || !model_) return;
  if (request.isRead) {
    const bool changed = set_->SetValueFromDrive(request.tag, request.value);
    Route(request.tag, changed);
  }
}

void CStatusFrame::ShowStaleness() {
  const bool stale = polling_.ValuesStale();
  for (CValueGauge* g : {speed_.data(), torque_.data()})
    if (g) g->SetStale(stale);
  for (const auto& b : bars_)
    if (b) b->SetStale(stale);
}

void CStatusFrame::RunBatch() {
  const int before = services_.session->CountOutstanding();
  for (const std::string& name : model_->NextBatch()) QueueRead(name);
  CheckSetpoints();
  ++stats_.batches;
  stats_.maxOutstandingBeforeBatch = std::max(stats_.maxOutstandingBeforeBatch, before);
  stats_.maxBatchRequests = std::max(stats_.maxBatchRequests, services_.session->CountOutstanding() - before);
}

void CStatusFrame::CheckSetpoints() {
  struct Setpoint {
    CValueGauge* gauge;
    int keyboardRole, referenceRole;
  };
  const Setpoint setpoints[2] = {{speed_, SYS_KEYBOARD_SPEED, SYS_REFERENCE_SPEED},
                                 {torque_, SYS_KEYBOARD_TORQUE, SYS_REFERENCE_TORQUE}};
  for (int i = 0; i < 2; ++i) {
    auto* gauge = qobject_cast<CSetpointGauge*>(setpoints[i].gauge);
    const std::string keyboard = Role(setpoints[i].keyboardRole);
    if (!gauge || keyboard.empty()) continue;
    const double v = gauge->KeyboardValue();
    if (v == keyboardSent_[static_cast<size_t>(i)]) continue;
    keyboardSent_[static_cast<size_t>(i)] = v;
    set_->SetValueFromUser(keyboard, v);
    services_.session->QueueDriveWrite(set_->GetDriveTypeCode(), set_->FindParamInfo(keyboard),
                                       set_->GetRawForDrive(keyboard), false, 1);
    model_->MarkQueued();
    const std::string reference = Role(setpoints[i].referenceRole);
    if (!reference.empty())
      QueueRead(reference);
    else
      gauge->SetReferenceValue(v);
  }
}

void CStatusFrame::Route(const std::string& name, bool changed) {
  if (seen_.insert(name).second) changed = true;
  if (!model_->Apply(name, changed)) return;
  const StatusView& v = model_->View();
  panel_->SetStatusText(ToQString(v.statusText));
  panel_->SetStatusGroup(v.statusGroup);
  panel_->SetReferenceMode(v.referenceMode);
  panel_->SetMotorSpeed(v.motorRotation);
  auto push = [&](CValueGauge* g, const GaugeState& s, int keyboardRole, size_t slot) {
    if (!g) return;
    g->SetMinimum(s.min);
    g->SetMaximum(s.max);
    if (auto* sp = qobject_cast<CSetpointGauge*>(g)) {
      sp->SetDirection(std::max(v.directionLimit, 0));
      sp->SetReferenceValue(s.reference);
      // The keyboard value comes from the drive only when it changed there; otherwise the
      // user's own setpoint stands.
      if (changed && name == Role(keyboardRole)) {
        sp->SetKeyboardValue(s.keyboard);
        keyboardSent_[slot] = sp->KeyboardValue();
      }
    }
    g->SetValue(s.value);
  };
  push(speed_, v.speed, SYS_KEYBOARD_SPEED, 0);
  push(torque_, v.torque, SYS_KEYBOARD_TORQUE, 1);
  for (size_t i = 0; i < bars_.size(); ++i)
    if (bars_[i]) bars_[i]->SetValue(v.bars[i].value);
}

void CStatusFrame::ShowNotConnected() {
  const std::string text = LoadString(STR_NOT_CONNECTED);
  if (model_) model_->ShowNotConnected(text);
  panel_->SetStatusGroup(kPanelNotConnected);
  panel_->SetStatusText(ToQString(text));
}

}  // namespace korvane
