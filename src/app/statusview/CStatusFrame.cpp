#include "CStatusFrame.h"

#include <QtWidgets/qdrawutil.h>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <fstream>

#include "CDriveControlPanel.h"
#include "CDriveSession.h"
#include "CSetpointGauge.h"
#include "CTrendView.h"
#include "CValueGauge.h"
#include "DocCommands.h"
#include "EdsFile.h"
#include "EdsLibrary.h"
#include "MessageIds.h"
#include "NumericLocale.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "QtText.h"
#include "RunControl.h"
#include "StatusCsv.h"
#include "StatusModel.h"
#include "Strings.h"
#include "TrendStore.h"
#include "UserPrompts.h"

namespace korvane {

namespace {

// Command ids of the frame's menus and accelerators that this window answers.
constexpr int kCmdStart = 32808;
constexpr int kCmdStop = 32809;
constexpr int kCmdSpeedMode = 32810;
constexpr int kCmdTorqueMode = 32811;
constexpr int kCmdTrend = 32814;

// The bar between the gauges and the trend that moves the border.
constexpr int kHandleHeight = 6;
constexpr int kMinTrendHeight = 120;
constexpr int kMinGaugeHeight = 200;

constexpr int kBarRoles[5] = {SYS_MOTOR_CURRENT, SYS_OUTPUT_VOLTAGE, SYS_BUS_VOLTAGE, SYS_MOTOR_TEMPERATURE,
                              SYS_INVERTER_TEMPERATURE};

QRect ToQRect(const LayoutRect& r) { return QRect(r.x, r.y, r.w, r.h); }

}  // namespace

CStatusFrame::CStatusFrame(const StatusFrameServices& services, QWidget* parent)
    : QWidget(parent), services_(services), language_(services.language) {
  setObjectName(QStringLiteral("CStatusFrame"));
  setFont(QFont(QStringLiteral("Arial"), 8));
  setFocusPolicy(Qt::StrongFocus);
  timer_ = new QTimer(this);
  timer_->setInterval(100);
  connect(timer_, &QTimer::timeout, this, &CStatusFrame::Tick);
  connect(qApp, &QApplication::focusChanged, this, &CStatusFrame::OnFocusChanged);
  panel_ = new CDriveControlPanel(this);
  panel_->setObjectName(QStringLiteral("controlPanel"));
  connect(panel_, &CDriveControlPanel::buttonPressed, this, [this](int button) {
    static constexpr int kCommands[] = {kCmdStart, kCmdStop, kCmdSpeedMode, kCmdTorqueMode};
    Pulse(kCommands[button]);
  });
  connect(panel_, &CDriveControlPanel::focused, this, [this] { focusedChild_ = 2; });
  connect(panel_, &CDriveControlPanel::focusLeaveRequested, this, [this](bool back) { MoveFocus(2, back); });
  panel_->hide();  // until a drive is set up
  statsClock_.start();
  trendClock_.start();
}

CStatusFrame::~CStatusFrame() {
  timer_->stop();
  if (services_.session && services_.session->IsDemoMode()) services_.session->SetDemoParamSet(nullptr);
}

bool CStatusFrame::IsTimerRunning() const { return timer_->isActive(); }

std::string CStatusFrame::Role(int role) const {
  if (!set_ || !set_->GetEdsFile()) return {};
  const CEdsFile& sheet = *set_->GetEdsFile();
  if (!sheet.GetSystemInfo().IsRoleAssigned(role)) return {};
  const std::string& name = sheet.GetRoleParam(role);
  const CParamInfo* p = set_->FindParamInfo(name);
  return p && p->GetAccess() != ACCESS_CONST ? name : std::string();
}

// ---- Connecting and selecting the drive ---------------------------------------------------------

void CStatusFrame::Connect() {
  CDriveSession* session = services_.session;
  if (!session) return;
  StopPolling();
  connecting_ = true;
  if (!session->RunConnectionDialog()) {
    connecting_ = false;
    return;
  }
  failedIdentity_.reset();
  if (SelectDrive(1)) {
    if (services_.driveConnected) services_.driveConnected();
    connecting_ = false;
    StartPolling();
    return;
  }
  ShowNotConnected();
  connecting_ = false;
  StartProbing();
}

void CStatusFrame::StartProbing() {
  // The drive may come back without the user connecting again.
  if (!services_.session) return;
  polling_.StartProbing();
  services_.session->QueueDriveIdPoll();
  timer_->start();
}

bool CStatusFrame::SelectDrive(int retries, ESelectMode mode) {
  CDriveSession* session = services_.session;
  if (!session) return false;
  if (!session->IsConnected() && !session->IsDemoMode() && !session->RunConnectionDialog()) return false;
  DriveIdentity id = kDemoDriveIdentity;
  if (!session->IsDemoMode()) {
    checking_ = true;
    const bool quiet = mode == ESelectMode::QUIET;
    const bool ok = session->CheckDrive(
        !quiet, retries, &id,
        quiet ? CDriveSession::ECheckFailure::KEEP_CONNECTION : CDriveSession::ECheckFailure::DISCONNECT);
    checking_ = false;
    if (!ok) {
      failedIdentity_.reset();
      return false;
    }
  }
  id.softwareVersion = RoundToTenth(id.softwareVersion);
  if (set_ && set_->GetEdsFile() && failedIdentity_ && *failedIdentity_ == id) return false;
  if (set_ && set_->GetEdsFile()) {
    const CParamFileInfo& info = set_->GetFileInfo();
    if (info.driveTypeCode == id.driveTypeCode && info.modelCode == id.modelCode &&
        RoundToTenth(info.softwareVersion) == id.softwareVersion) {
      // The demo drive and a real one of the same identity are different drives: the trend
      // of one does not go on with the values of the other.
      if (trendStore_ && setFromDemo_ != session->IsDemoMode()) BuildTrend();
      setFromDemo_ = session->IsDemoMode();
      return true;
    }
  }
  auto set = std::make_unique<CParamSet>(services_.library);
  try {
    CScopedNumericLocale english(ENumericLocale::ENGLISH);
    set->CreateForDrive(id);
  } catch (const std::exception&) {
    set.reset();
  }
  if (!set || !set->GetEdsFile()) {
    failedIdentity_ = id;
    return false;
  }
  std::string language = services_.language;
  const auto& languages = set->GetEdsFile()->GetSupportedLanguages();
  if (std::find(languages.begin(), languages.end(), language) == languages.end()) {
    if (services_.languageWarning && !services_.languageWarning(ToQString(LoadString(STR_STATUS)))) return false;
    language = "English";
  }
  if (session->IsDemoMode()) session->SetDemoParamSet(nullptr);
  model_.reset();
  set_ = std::move(set);
  language_ = language;
  model_ = std::make_unique<CStatusModel>(*set_, language_);
  if (session->IsDemoMode()) session->SetDemoParamSet(set_.get());
  BuildWidgets();
  setFromDemo_ = session->IsDemoMode();
  if (services_.showsDrive) services_.showsDrive(*set_);
  return true;
}

// ---- Polling ------------------------------------------------------------------------------------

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

// ---- Commands -----------------------------------------------------------------------------------

void CStatusFrame::Pulse(int command) {
  if (!set_ || !services_.session) return;
  ERunCommand run;
  switch (command) {
    case kCmdStart: run = ERunCommand::START; break;
    case kCmdStop: run = ERunCommand::STOP; break;
    case kCmdSpeedMode: run = ERunCommand::SPEED_MODE; break;
    case kCmdTorqueMode: run = ERunCommand::TORQUE_MODE; break;
    default: return;
  }
  QueueRunCommand(*services_.session, *set_, run);
  if (model_) model_->MarkQueued();
}

void CStatusFrame::RunCommand(int command) {
  if (command == ID_CONNECT) {
    Connect();
    return;
  }
  if (command == kCmdTrend) {
    SetTrendVisible(!trendVisible_);
    return;
  }
  if (!IsCommandEnabled(command)) return;
  Pulse(command);
  static constexpr std::pair<int, int> kButtons[] = {{kCmdStart, CDriveControlPanel::START},
                                                     {kCmdStop, CDriveControlPanel::STOP},
                                                     {kCmdSpeedMode, CDriveControlPanel::SPEED_MODE},
                                                     {kCmdTorqueMode, CDriveControlPanel::TORQUE_MODE}};
  for (const auto& [c, button] : kButtons)
    if (c == command) panel_->ShowPressed(button);
}

bool CStatusFrame::IsCommandEnabled(int command) const {
  switch (command) {
    case ID_CONNECT: return services_.session != nullptr;
    case kCmdStart:
    case kCmdStop: return set_ != nullptr;
    case kCmdSpeedMode:
    case kCmdTorqueMode: return set_ && panel_->HasModeButtons();
    case kCmdTrend: return true;
    default: return false;
  }
}

bool CStatusFrame::IsCommandChecked(int command) const { return command == kCmdTrend && trendVisible_; }

// ---- Activation and focus -----------------------------------------------------------------------

bool CStatusFrame::SelectDriveToShow() {
  CDriveSession* session = services_.session;
  if (!session) return false;
  const bool hadConnection = session->IsConnected() || session->IsDemoMode();
  failedIdentity_.reset();
  if (!SelectDrive(1)) {
    // A connection made for this attempt goes with it.
    if (!hadConnection && session->IsConnected()) session->Disconnect();
    return false;
  }
  if (!hadConnection && services_.driveConnected) services_.driveConnected();
  return true;
}

void CStatusFrame::Activate() {
  // A drive connected from the parameter window is taken up here without a second Connect.
  CDriveSession* session = services_.session;
  if (!set_ && !connecting_ && session) {
    if (session->IsDemoMode())
      SelectDrive(0);
    else if (session->IsConnected())
      StartProbing();
  }
  if (!connecting_ && !polling_.IsPolling()) StartPolling();
  FocusChild(focusedChild_, false);
}

void CStatusFrame::Deactivate() {
  if (!checking_) StopPolling();
}

void CStatusFrame::OnFocusChanged(QWidget* old, QWidget* now) {
  const bool wasInside = old && (old == this || isAncestorOf(old));
  const bool isInside = now && (now == this || isAncestorOf(now));
  // Into the trend's controls by mouse as well: Tab goes on from there.
  if (trend_ && now && trend_->isAncestorOf(now)) focusedChild_ = kTrendChild;
  if (wasInside && !isInside && !checking_ && !connecting_) StopPolling();
  if (!wasInside && isInside && isVisible() && !connecting_ && !checking_ && !polling_.IsPolling()) StartPolling();
}

void CStatusFrame::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  FocusChild(focusedChild_, false);
}

void CStatusFrame::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Tab) {
    FocusChild(0, false);
    return;
  }
  QWidget::keyPressEvent(event);
}

bool CStatusFrame::focusNextPrevChild(bool next) {
  // Tab inside the trend's controls goes from one to the next before it leaves them.
  if (focusedChild_ == kTrendChild && trend_ && trend_->FocusNextControl(next)) return true;
  MoveFocus(focusedChild_, !next);
  return true;
}

std::array<bool, kStatusChildren> CStatusFrame::PresentChildren() const {
  return {speed_ != nullptr, torque_ != nullptr, panel_ && panel_->isVisible(),
          trend_ && trendVisible_ && trend_->isVisible()};
}

void CStatusFrame::MoveFocus(int from, bool backwards) {
  const int next = NextStatusChild(from, backwards, PresentChildren());
  if (next >= 0) FocusChild(next, backwards);
}

void CStatusFrame::FocusChild(int child, bool backwards) {
  auto widgetOf = [this](int c) -> QWidget* {
    if (c == 0) return speed_;
    if (c == 1) return torque_;
    if (c == kTrendChild) return trend_;
    return panel_;
  };
  QWidget* target = widgetOf(child);
  if (!target || !target->isVisible()) {
    const int other = NextStatusChild(child, false, PresentChildren());
    if (other < 0 || other == child) return;
    child = other;
    target = widgetOf(child);
  }
  focusedChild_ = child;
  if (child == 2)
    panel_->Enter(backwards);
  else if (child == kTrendChild)
    trend_->EnterControls(backwards);
  else
    target->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

// ---- Widgets and layout -------------------------------------------------------------------------

void CStatusFrame::BuildWidgets() {
  delete speed_;
  delete torque_;
  for (auto& b : bars_) delete b;
  seen_.clear();
  keyboardSent_ = {0.0, 0.0};
  panel_->SetModeButtons(HasModeCommands(*set_));
  panel_->show();
  const CEdsFile& sheet = *set_->GetEdsFile();
  const StatusView& view = model_->View();

  auto plain = [this](const std::string& name, const GaugeState& s) {
    auto* g = new CValueGauge(this);
    g->SetLabel(ToQString(LongNameOf(*set_, name, language_)));
    g->SetLimitType(kGaugeUpperAndLower);
    g->SetNumberFormat(set_->FindParamInfo(name)->GetDisplayFormat());
    g->SetUnit(ToQString(UnitText(*set_, name, language_)));
    g->SetMinimum(s.min);
    g->SetMaximum(s.max);
    return g;
  };
  auto gauge = [&](int motorRole, int keyboardRole, const GaugeState& s, int id) -> CValueGauge* {
    const std::string motor = Role(motorRole);
    if (motor.empty()) return nullptr;
    CValueGauge* g;
    if (!Role(keyboardRole).empty()) {
      auto* sp = new CSetpointGauge(this);
      sp->SetLabel(ToQString(LoadString(STR_MOTOR)));
      sp->SetSecondLabel(ToQString(LoadString(STR_KEYBOARD)));
      sp->SetLimitType(sheet.GetLimitType() == UPPER_ONLY ? kGaugeUpperOnly : kGaugeUpperAndLower);
      sp->SetNumberFormat(set_->FindParamInfo(motor)->GetDisplayFormat());
      sp->SetUnit(ToQString(UnitText(*set_, motor, language_)));
      sp->SetMinimum(s.min);
      sp->SetMaximum(s.max);
      if (!Role(SYS_DIRECTION_LIMIT).empty()) sp->SetDirection(std::max(view.directionLimit, 0));
      sp->SetKeyboardValue(0);
      connect(sp, &CSetpointGauge::focused, this, [this, id] { focusedChild_ = id; });
      g = sp;
    } else {
      g = plain(motor, s);
    }
    connect(g, &CValueGauge::focused, this, [this, id] { focusedChild_ = id; });
    connect(g, &CValueGauge::focusMoveRequested, this, [this, id](bool back) { MoveFocus(id, back); });
    g->setObjectName(id == 0 ? QStringLiteral("speedGauge") : QStringLiteral("torqueGauge"));
    g->show();
    return g;
  };
  speed_ = gauge(SYS_MOTOR_SPEED, SYS_KEYBOARD_SPEED, view.speed, 0);
  torque_ = gauge(SYS_MOTOR_TORQUE, SYS_KEYBOARD_TORQUE, view.torque, 1);
  for (size_t i = 0; i < bars_.size(); ++i) {
    const std::string name = Role(kBarRoles[i]);
    if (name.empty()) continue;
    bars_[i] = plain(name, view.bars[i]);
    bars_[i]->setObjectName(QStringLiteral("barGauge%1").arg(i));
    bars_[i]->setFocusPolicy(Qt::NoFocus);
    bars_[i]->show();
  }
  BuildTrend();
  LayOut();
  if (isVisible() && (hasFocus() || isAncestorOf(QApplication::focusWidget()))) FocusChild(focusedChild_, false);
  update();
}

void CStatusFrame::LayOut() {
  StatusLayoutInput in;
  in.width = width();
  in.height = GaugeAreaHeight();
  in.lineHeight = fontMetrics().height();
  in.speed = speed_ != nullptr;
  in.speedSetpoint = speed_ && speed_->IsSetpointGauge();
  in.torque = torque_ != nullptr;
  in.torqueSetpoint = torque_ && torque_->IsSetpointGauge();
  for (const auto& b : bars_) in.bars += b ? 1 : 0;
  for (CValueGauge* g : {speed_.data(), torque_.data()})
    if (g) in.maxPreferredWidth = std::max(in.maxPreferredWidth, g->sizeHint().width());
  for (const auto& b : bars_)
    if (b) in.maxPreferredWidth = std::max(in.maxPreferredWidth, b->sizeHint().width());
  in.panel = panel_ && panel_->isVisibleTo(this);
  in.panelPreferredHeight = panel_ ? panel_->sizeHint().height() : 0;
  const StatusLayout out = LayOutStatusWindow(in);
  if (speed_) speed_->setGeometry(ToQRect(out.speed));
  if (torque_) torque_->setGeometry(ToQRect(out.torque));
  size_t k = 0;
  for (const auto& b : bars_)
    if (b) b->setGeometry(ToQRect(out.bars[k++]));
  if (in.panel) panel_->setGeometry(ToQRect(out.panel));
  if (trendVisible_ && trend_) {
    splitHandle_->setGeometry(0, in.height, width(), kHandleHeight);
    trend_->setGeometry(0, in.height + kHandleHeight, width(), height() - in.height - kHandleHeight);
  }
}

int CStatusFrame::GaugeAreaHeight() const {
  if (!trendVisible_) return height();
  const int trend = trendHeight_ > 0 ? trendHeight_ : height() * 2 / 5;
  const int wanted = height() - kHandleHeight - std::max(trend, kMinTrendHeight);
  return std::max(std::min(wanted, height()), std::min(kMinGaugeHeight, height()));
}

// ---- Trend --------------------------------------------------------------------------------------

namespace {

// Drags the border between the gauges and the trend.
class CTrendSplitHandle : public QWidget {
 public:
  CTrendSplitHandle(QWidget* parent, std::function<void(int)> moved) : QWidget(parent), moved_(std::move(moved)) {
    setCursor(Qt::SplitVCursor);
    setObjectName(QStringLiteral("trendSplitHandle"));
  }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    if (event->buttons() & Qt::LeftButton) moved_(mapToParent(event->position().toPoint()).y());
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    qDrawShadeLine(&p, 0, height() / 2, width(), height() / 2, palette(), true, 1, 0);
  }

 private:
  std::function<void(int)> moved_;
};

}  // namespace

CTrendView* CStatusFrame::TrendView() const { return trend_; }

QString CStatusFrame::NoDriveText() const {
  return ToQString(LoadString(STR_NOT_CONNECTED)) + QStringLiteral("\n\n") +
         tr("Press F5 (Window > Connect) to connect to a drive.");
}

void CStatusFrame::SetTrendVisible(bool visible) {
  if (visible == trendVisible_) return;
  trendVisible_ = visible;
  if (visible && !trend_) {
    if (!trendStore_) trendStore_ = std::make_unique<CTrendStore>();
    splitHandle_ = new CTrendSplitHandle(this, [this](int y) {
      trendHeight_ = std::max(kMinTrendHeight, height() - y - kHandleHeight / 2);
      LayOut();
      update();
    });
    trend_ = new CTrendView(*trendStore_, this);
    trend_->SetExporter([this](const QString& path) { return ExportTrend(path); });
    UpdateTrendLines();
  }
  if (trend_) {
    trend_->setVisible(visible);
    splitHandle_->setVisible(visible);
  }
  LayOut();
  if (visible && trend_) trend_->Refresh();
  update();
}

void CStatusFrame::BuildTrend() {
  // A new drive starts a new record: its columns may differ.
  trendColumns_ = StatusColumns(*set_);
  int statusColumn = -1;
  for (size_t i = 0; i < trendColumns_.size(); ++i)
    if (trendColumns_[i].role == SYS_DRIVE_STATUS) statusColumn = static_cast<int>(i);
  const double window = trendStore_ ? trendStore_->Window() : 60.0;
  const bool paused = trendStore_ && trendStore_->Paused();
  if (!trendStore_) trendStore_ = std::make_unique<CTrendStore>();
  *trendStore_ = CTrendStore(trendColumns_.size(), statusColumn);
  trendStore_->SetWindow(window);
  trendStore_->SetPaused(paused);
  UpdateTrendLines();
}

void CStatusFrame::UpdateTrendLines() {
  if (!trend_ || !set_ || !model_) return;
  const StatusView& v = model_->View();
  std::vector<CTrendView::Line> lines;
  std::vector<int> columns;
  for (size_t i = 0; i < trendColumns_.size(); ++i) {
    const StatusColumn& c = trendColumns_[i];
    double scale = 0.0;
    switch (c.role) {
      case SYS_MOTOR_SPEED: scale = std::max(std::abs(v.speed.min), std::abs(v.speed.max)); break;
      case SYS_MOTOR_TORQUE: scale = std::max(std::abs(v.torque.min), std::abs(v.torque.max)); break;
      case SYS_DRIVE_STATUS: continue;  // a state, not a quantity
      default:
        for (size_t b = 0; b < 5; ++b)
          if (kBarRoles[b] == c.role) scale = v.bars[b].max;
        break;
    }
    const CParamInfo* p = set_->FindParamInfo(c.name);
    const std::string unit = UnitText(*set_, c.name, language_);
    const std::string full = FormatDouble(p ? p->GetDisplayFormat().c_str() : "%g", scale);
    lines.push_back(
        {ToQString(LongNameOf(*set_, c.name, language_) + " (" + full + (unit.empty() ? "" : " " + unit) + ")"),
         scale});
    columns.push_back(static_cast<int>(i));
  }
  trend_->SetLines(lines, columns);
}

void CStatusFrame::RecordTrend() {
  if (!set_ || !model_ || !trendStore_ || trendColumns_.empty()) return;
  const double t = trendClock_.elapsed() / 1000.0;
  const auto wall = std::chrono::system_clock::now();
  if (polling_.ValuesLive()) {
    const std::vector<double> values = StatusColumnValues(*set_, trendColumns_);
    trendStore_->Add(t, wall, &values, model_->View().statusGroup);
  } else {
    trendStore_->Add(t, wall, nullptr, kPanelNotConnected);
  }
  // Redrawn a few times a second: enough for a line that moves one pixel per sample at most.
  if (trend_ && trendVisible_ && !trendStore_->Paused() && stats_.ticks % 3 == 0) {
    UpdateTrendLines();
  }
}

bool CStatusFrame::ExportTrend(const QString& path) {
  if (!set_ || !trendStore_) return false;
  const std::string csv = trendStore_->Csv(*set_, trendColumns_, language_);
  std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::out | std::ios::trunc | std::ios::binary);
  if (out) out << csv;
  if (out) out.close();
  if (!out) {
    ShowMessage(services_.messages, MSG_OPEN_FOR_WRITING, MT_ERROR, 0);
    return false;
  }
  return true;
}

void CStatusFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void CStatusFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  p.setPen(Qt::black);
  if (!set_) {
    // No drive yet: say so and how to get one, rather than an empty page.
    p.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, NoDriveText());
    return;
  }
  const int h = fontMetrics().height();
  auto etched = [&](QRect r, const QString& label) {
    if (r.isEmpty()) return;
    r.adjust(-2, -h / 2 - 1, 1, 1);
    qDrawShadeRect(&p, r, palette(), true, 1, 0);
    if (label.isEmpty()) return;
    const QRect text(r.left() + 6, r.top() - h / 2, fontMetrics().horizontalAdvance(label) + 4, h);
    p.fillRect(text, palette().color(QPalette::Window));
    p.drawText(text, Qt::AlignCenter, label);
  };
  if (speed_) etched(speed_->geometry(), ToQString(LoadString(STR_SPEED)));
  if (torque_) etched(torque_->geometry(), ToQString(LoadString(STR_TORQUE)));
  QRect bars;
  for (const auto& b : bars_)
    if (b) bars = bars.united(b->geometry());
  etched(bars, QString());
  if (panel_ && panel_->isVisible()) etched(panel_->geometry().adjusted(0, h / 2, 0, 0), QString());
}

}  // namespace korvane
