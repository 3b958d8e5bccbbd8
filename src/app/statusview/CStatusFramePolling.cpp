// The status window's side of its polling: the reads it queues, the answers it shows, and
// identifying the drive again. The poll driver (CStatusPollDriver) runs the ticks.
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
  poller_->StartProbing();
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
  poller_->Start();
}

void CStatusFrame::StopPolling() {
  if (services_.session) services_.session->FlushRequests();
  if (model_) model_->ResetPolling();
  poller_->Stop();
}

void CStatusFrame::QueueRead(const std::string& name) {
  if (name.empty() || !set_) return;
  services_.session->QueueDriveRead(set_->FindParamInfo(name), 1);
  model_->MarkQueued();
}

void CStatusFrame::TickStarted() {
  if (panel_) panel_->Step();
}

void CStatusFrame::AnswersTaken() {
  RecordTrend();
  ShowStaleness();
}

void CStatusFrame::TakeAnswer(const CCommsRequest& request) {
  if (request.isRead) {
    const bool changed = set_->SetValueFromDrive(request.tag, request.value);
    Route(request.tag, changed);
  }
}

void CStatusFrame::ForgetRequests() {
  if (model_) model_->ResetPolling();
}

bool CStatusFrame::Reidentify() {
  if (model_) model_->ResetPolling();
  return SelectDrive(0, ESelectMode::QUIET);
}

void CStatusFrame::ResumePolling() { StartPolling(); }

void CStatusFrame::ShowStaleness() {
  const bool stale = poller_->Polling().ValuesStale();
  for (CValueGauge* g : {speed_.data(), torque_.data()})
    if (g) g->SetStale(stale);
  for (const auto& b : bars_)
    if (b) b->SetStale(stale);
}

void CStatusFrame::QueueBatch() {
  for (const std::string& name : model_->NextBatch()) QueueRead(name);
  CheckSetpoints();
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
