/*
 * Ties a drive session to a status window: it picks the parameter set that fits the connected
 * drive, builds the display from it, sends run commands and records a trend. SelectDrive is the
 * centre: it checks the drive's identity and replaces set_, model_ and the widgets only when a
 * different drive has been loaded successfully. Polling follows the focus, starting when it enters
 * the window and stopping when it leaves. The flags connecting_ and checking_ suspend that rule
 * while dialogs or checks may move the focus. The children are addressed by number, and
 * focusedChild_ remembers where the focus returns to.
 */
#include "CStatusFrame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>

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
#include "StatusFrameParts.h"
#include "StatusModel.h"
#include "Strings.h"
#include "TrendExport.h"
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

}  // namespace

CStatusFrame::CStatusFrame(const StatusFrameServices& services, QWidget* parent)
    : QWidget(parent), services_(services), language_(services.language) {
  setObjectName(QStringLiteral("CStatusFrame"));
  setFont(QFont(QStringLiteral("Arial"), 8));
  setFocusPolicy(Qt::StrongFocus);
  poller_ = new CStatusPollDriver(services_.session, *this, this);
  // The signal covers the whole application, because focus moving between child widgets does not
  // reach this window's own focus events.
  connect(qApp, &QApplication::focusChanged, this, &CStatusFrame::OnFocusChanged);
  panel_ = new CDriveControlPanel(this);
  panel_->setObjectName(QStringLiteral("controlPanel"));
  connect(panel_, &CDriveControlPanel::buttonPressed, this, [this](int button) {
    // Indexed by the panel's EButton, so the order must match: button 2, SPEED_MODE, gives
    // kCommands[2] = 32810.
    static constexpr int kCommands[] = {kCmdStart, kCmdStop, kCmdSpeedMode, kCmdTorqueMode};
    Pulse(kCommands[button]);
  });
  connect(panel_, &CDriveControlPanel::focused, this, [this] { focusedChild_ = 2; });
  connect(panel_, &CDriveControlPanel::focusLeaveRequested, this, [this](bool back) { MoveFocus(2, back); });
  panel_->hide();  // until a drive is set up
  trendClock_.start();
}

CStatusFrame::~CStatusFrame() {
  // Stopped first, because the driver was given a reference to this frame and must not call into
  // it while it is taken apart.
  poller_->Stop();
  // The demo session was handed a plain pointer to set_, which is destroyed with this frame.
  if (services_.session && services_.session->IsDemoMode()) services_.session->SetDemoParamSet(nullptr);
}

// Gives the name of the parameter that fills a role, or an empty string when there is no set, the
// role is not assigned, the parameter is unknown or its access is constant. Callers can treat
// empty as "not on this drive".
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
  // The dialog takes the focus away and gives it back. While this is set, OnFocusChanged and
  // Activate do not start polling or probing in the middle of it.
  connecting_ = true;
  if (!session->RunConnectionDialog()) {
    connecting_ = false;
    return;
  }
  // An explicit Connect gives a drive that failed earlier a new try.
  failedIdentity_.reset();
  if (SelectDrive(1)) {
    if (services_.driveConnected) services_.driveConnected();
    connecting_ = false;
    StartPolling();
    return;
  }
  ShowNotConnected();
  connecting_ = false;
  // The window keeps looking for a drive from here on, so a later answer can be taken up without
  // another Connect.
  StartProbing();
}

// Returns true when set_ fits the drive that is there now, whether it was kept or newly loaded. On
// false the previous set, model and widgets are still in place. QUIET is for attempts the user did
// not ask for: a failed check then keeps the connection.
bool CStatusFrame::SelectDrive(int retries, ESelectMode mode) {
  CDriveSession* session = services_.session;
  if (!session) return false;
  // Read from left to right: the dialog opens only when there is neither a connection nor the demo
  // mode, and cancelling it ends the attempt.
  if (!session->IsConnected() && !session->IsDemoMode() && !session->RunConnectionDialog()) return false;
  DriveIdentity id = kDemoDriveIdentity;
  if (!session->IsDemoMode()) {
    // Focus changes during the check leave polling as it is; both OnFocusChanged and Deactivate
    // look at this flag.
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
  // Versions are compared for equality, so both sides are rounded: 2.3000001 from the drive and
  // 2.3 from the file both become 2.3.
  id.softwareVersion = RoundToTenth(id.softwareVersion);
  // With a set on display, a drive whose set could not be loaded is turned down at once instead of
  // being loaded again at each attempt. Without a set the load is always tried.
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
  // Built in a local variable, so that a failure leaves the set on display untouched.
  auto set = std::make_unique<CParamSet>(services_.library);
  try {
    // Numbers are read in the English form during the load, whatever the user's own settings are.
    // The scope ends with the try block.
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
    // The user may decline a drive that lacks the chosen language. Nothing has been replaced at
    // this point, and the drive is not remembered as failed, so the question can come again.
    if (services_.languageWarning && !services_.languageWarning(ToQString(LoadString(STR_STATUS)))) return false;
    language = "English";
  }
  // The order matters from here: the demo session lets go of the old set and the model built on it
  // is destroyed before set_ is replaced. The other way round, both would refer to a deleted set.
  if (session->IsDemoMode()) session->SetDemoParamSet(nullptr);
  model_.reset();
  set_ = std::move(set);
  language_ = language;
  model_ = std::make_unique<CStatusModel>(*set_, language_);
  // The demo session works on the very set shown here, so the pointer must be renewed with each
  // new set.
  if (session->IsDemoMode()) session->SetDemoParamSet(set_.get());
  BuildWidgets();
  setFromDemo_ = session->IsDemoMode();
  if (services_.showsDrive) services_.showsDrive(*set_);
  return true;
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
  // The command has only been queued, so the model is told that it is pending.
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
  // ShowPressed only draws. If it also sent the command, a menu choice would reach the drive
  // twice.
  for (const auto& [c, button] : kButtons)
    if (c == command) panel_->ShowPressed(button);
}

bool CStatusFrame::IsCommandEnabled(int command) const {
  switch (command) {
    case ID_CONNECT: return services_.session != nullptr;
    case kCmdStart:
    // Depends on a loaded set, not on live values, so Stop stays available while the polling is
    // interrupted.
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
  // Noted before SelectDrive, which may open a connection itself. A connection that was there
  // before is left open on failure and is not announced again on success.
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
    // The demo drive is at hand and can be selected at once; a real one is looked for by probing,
    // so activation does not wait for it.
    if (session->IsDemoMode())
      SelectDrive(0);
    else if (session->IsConnected())
      StartProbing();
  }
  if (!connecting_ && !poller_->Polling().IsPolling()) StartPolling();
  FocusChild(focusedChild_, false);
}

void CStatusFrame::Deactivate() {
  if (!checking_) StopPolling();
}

void CStatusFrame::OnFocusChanged(QWidget* old, QWidget* now) {
  // isAncestorOf does not count the widget itself, hence the extra comparison. A null pointer,
  // which Qt passes when the focus leaves the program, counts as outside.
  const bool wasInside = old && (old == this || isAncestorOf(old));
  const bool isInside = now && (now == this || isAncestorOf(now));
  // Into the trend's controls by mouse as well: Tab goes on from there.
  if (trend_ && now && trend_->isAncestorOf(now)) focusedChild_ = kTrendChild;
  if (wasInside && !isInside && !checking_ && !connecting_) StopPolling();
  if (!wasInside && isInside && isVisible() && !connecting_ && !checking_ && !poller_->Polling().IsPolling())
    StartPolling();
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
  // Moves among the status children by this window's own order. The result is always true, so Qt's
  // tab order is not used as well.
  MoveFocus(focusedChild_, !next);
  return true;
}

std::array<bool, kStatusChildren> CStatusFrame::PresentChildren() const {
  // The positions are the child numbers used by FocusChild: speed 0, torque 1, panel 2 and then
  // the trend.
  return {speed_ != nullptr, torque_ != nullptr, panel_ && panel_->isVisible(),
          trend_ && trendVisible_ && trend_->isVisible()};
}

void CStatusFrame::MoveFocus(int from, bool backwards) {
  const int next = NextStatusChild(from, backwards, PresentChildren());
  // A negative number means there is no child to go to, and the focus stays where it is.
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
    // The wanted child is missing or hidden, for example the panel before a drive is set up. The
    // next one present takes its place; with none, the focus is left alone.
    const int other = NextStatusChild(child, false, PresentChildren());
    if (other < 0 || other == child) return;
    child = other;
    target = widgetOf(child);
  }
  // Stored before the focus moves, because focusInEvent of this window reads it to decide where to
  // send the focus.
  focusedChild_ = child;
  if (child == 2)
    panel_->Enter(backwards);
  else if (child == kTrendChild)
    trend_->EnterControls(backwards);
  else
    target->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

// ---- Trend --------------------------------------------------------------------------------------

CTrendView* CStatusFrame::TrendView() const { return trend_; }

QString CStatusFrame::NoDriveText() const {
  return ToQString(LoadString(STR_NOT_CONNECTED)) + QStringLiteral("\n\n") +
         tr("Press F5 (Window > Connect) to connect to a drive.");
}

void CStatusFrame::BuildTrend() {
  // A new drive starts a new record: its columns may differ.
  trendColumns_ = StatusColumns(*set_);
  // Stays -1 when the drive has no status column.
  int statusColumn = -1;
  for (size_t i = 0; i < trendColumns_.size(); ++i)
    if (trendColumns_[i].role == SYS_DRIVE_STATUS) statusColumn = static_cast<int>(i);
  // The chosen time window and the pause outlive the change of drive: they are read from the old
  // store here and set again on the new one. The first store starts with 60.
  const double window = trendStore_ ? trendStore_->Window() : 60.0;
  const bool paused = trendStore_ && trendStore_->Paused();
  // The store object is created once and later overwritten in place, so its address does not
  // change with the drive.
  if (!trendStore_) trendStore_ = std::make_unique<CTrendStore>();
  *trendStore_ = CTrendStore(trendColumns_.size(), statusColumn);
  trendStore_->SetWindow(window);
  trendStore_->SetPaused(paused);
  UpdateTrendLines();
}

// Works out caption and full scale for each trend line from the model's current limits. It is
// repeated during recording because those limits can change while the drive runs.
void CStatusFrame::UpdateTrendLines() {
  if (!trend_ || !set_ || !model_) return;
  const StatusView& v = model_->View();
  std::vector<CTrendView::Line> lines;
  std::vector<int> columns;
  for (size_t i = 0; i < trendColumns_.size(); ++i) {
    const StatusColumn& c = trendColumns_[i];
    double scale = 0.0;
    switch (c.role) {
      // The larger distance from zero, so both directions fit: limits of -1500 and 1200 give a
      // scale of 1500.
      case SYS_MOTOR_SPEED: scale = std::max(std::abs(v.speed.min), std::abs(v.speed.max)); break;
      case SYS_MOTOR_TORQUE: scale = std::max(std::abs(v.torque.min), std::abs(v.torque.max)); break;
      // Leaves the whole round of the loop, not just the switch, so lines and columns stay equally
      // long.
      case SYS_DRIVE_STATUS: continue;  // a state, not a quantity
      default:
        // kStatusBarRoles and v.bars share their index. A role that is not among them keeps the
        // scale 0.
        for (size_t b = 0; b < 5; ++b)
          if (kStatusBarRoles[b] == c.role) scale = v.bars[b].max;
        break;
    }
    const CParamInfo* p = set_->FindParamInfo(c.name);
    const std::string unit = UnitText(*set_, c.name, language_);
    // The full scale goes into the caption in the parameter's own number format, for example
    // "Speed (1500 rpm)". A parameter without information falls back to %g.
    const std::string full = FormatDouble(p ? p->GetDisplayFormat().c_str() : "%g", scale);
    lines.push_back(
        {ToQString(LongNameOf(*set_, c.name, language_) + " (" + full + (unit.empty() ? "" : " " + unit) + ")"),
         scale});
    // Links the line to its column in the store. With speed, status and torque in columns 0, 1 and
    // 2, the list becomes 0 and 2.
    columns.push_back(static_cast<int>(i));
  }
  trend_->SetLines(lines, columns);
}

bool CStatusFrame::ExportTrend(const QString& path) {
  if (!set_ || !trendStore_) return false;
  if (WriteTrendCsv(path, *trendStore_, *set_, trendColumns_, language_)) return true;
  ShowMessage(services_.messages, MSG_OPEN_FOR_WRITING, MT_ERROR, 0);
  return false;
}

void CStatusFrame::RecordTrend() {
  if (!set_ || !model_ || !trendStore_ || trendColumns_.empty()) return;
  // Seconds since the window was created: 2500 ms gives 2.5. The time of day is stored beside it,
  // for when the record has to be matched to the clock.
  const double t = trendClock_.elapsed() / 1000.0;
  const auto wall = std::chrono::system_clock::now();
  if (poller_->Polling().ValuesLive()) {
    const std::vector<double> values = StatusColumnValues(*set_, trendColumns_);
    trendStore_->Add(t, wall, &values, model_->View().statusGroup);
  } else {
    // Without live values the sample is still added, but with no numbers, so the time without a
    // connection is not filled with the last known values.
    trendStore_->Add(t, wall, nullptr, kPanelNotConnected);
  }
  // Redrawn a few times a second: enough for a line that moves one pixel per sample at most.
  if (trend_ && trendVisible_ && !trendStore_->Paused() && poller_->TickStats().ticks % 3 == 0) {
    // Runs on every third tick, and not while the trend is hidden or paused.
    UpdateTrendLines();
  }
}

}  // namespace korvane
