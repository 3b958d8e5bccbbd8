// The status window in the main frame against the simulated drive on loopback: the keys of
// the Controls menu, the keyboard setpoint, a lost and returning drive, a trip, and the
// trend of the live values.
#include <gtest/gtest.h>

#include <utility>

#include <QAction>
#include <QTest>
#include <csignal>
#include <random>

#include "CDriveSession.h"
#include "CEventLoopWaiter.h"
#include "CMainFrame.h"
#include "CSetpointGauge.h"
#include "CStatusFrame.h"
#include "CTrendView.h"
#include "ChannelHolder.h"
#include "CliExit.h"
#include "DemoDrive.h"
#include "EdsLibrary.h"
#include "ModbusTcpChannel.h"
#include "ParamSet.h"
#include "Paths.h"
#include "Radix.h"
#include "ScriptedPrompts.h"
#include "SimProcess.h"
#include "StatusCsv.h"
#include "StatusFrameFixture.h"
#include "Strings.h"
#include "TempDir.h"
#include "TrendStore.h"

namespace korvane {
namespace {

// Panel status groups.
constexpr int kOff = 1, kRunning = 2, kFault = 4;
constexpr int kTimeout = 30000;
// The status window polls every 100 ms.
constexpr int kTickMs = 100;

class StatusAgainstDrive : public ::testing::Test {
 protected:
  StatusAgainstDrive() : session_(holder_, &messages_, &prompts_) {}

  void StartDrive(const std::vector<std::string>& extra = {}, int port = 0) {
    std::vector<std::string> args{
        "--eds", (test::SourceDir() / "EDS" / sheet_).string(), "--tcp", std::to_string(port), "--address", "10"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string error;
    ASSERT_TRUE(sim_.Start(args, error)) << error;
    ASSERT_GT(sim_.TcpPort(), 0);
  }

  // The main frame with the status window, connected to the drive but showing the
  // parameter window.
  void OpenFrame() {
    SetRadixText(".");
    library_.Scan(test::SampleEdsDir());
    session_.SetWaiter(&EventLoopWaiter());
    prompts_.choice.kind = COMMS_KIND_MODBUS_TCP;
    prompts_.choice.tcpAddress = "127.0.0.1";
    prompts_.choice.tcpPort = static_cast<uint16_t>(sim_.TcpPort());
    prompts_.choice.tcpDriveAddress = 10;
    // The real Checking Connection dialog runs the event loop while it waits.
    prompts_.onTick = [](int) { QTest::qWait(10); };
    ASSERT_TRUE(session_.Connect(prompts_.choice));
    status_ = testing::ShowStatusInFrame(frame_, session_, library_, messages_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  }

  // F7, then wait until the drive's status is on the panel.
  void ShowStatusWindow() {
    frame_->UpdateCommandStates();
    QTest::keyClick(frame_.get(), Qt::Key_F7);
    ASSERT_EQ(frame_->CurrentWindow(), EFrameWindow::STATUS);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status_->IsSetUp() && status_->IsPolling(); }, kTimeout));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Group() == kOff; }, kTimeout));
    frame_->UpdateCommandStates();
  }

  void TearDown() override {
    frame_.reset();
    session_.Disconnect();
    sim_.Stop();
  }

  void Key(Qt::Key key) {
    frame_->UpdateCommandStates();
    QTest::keyClick(frame_.get(), key);
  }
  int Group() const { return status_->Panel()->StatusGroup(); }
  double Speed() const { return status_->SpeedGauge()->Value(); }

  test::CommandResult Cli(std::vector<std::string> args) { return sim_.Cli(std::move(args)); }
  std::string DriveText(const std::string& name) { return sim_.DriveText(name); }

  std::string sheet_ = "zv-vector-sw3.7.kpe";
  test::SimProcess sim_;
  CEdsLibrary library_;
  CChannelHolder holder_;
  testing::ScriptedMessages messages_;
  testing::ScriptedDrivePrompts prompts_;
  CDriveSession session_;
  std::unique_ptr<CMainFrame> frame_;
  CStatusFrame* status_ = nullptr;
};

TEST_F(StatusAgainstDrive, F9RunsTheMotorUpPageUpRaisesTheSetpointF10StopsIt) {
  StartDrive();
  ASSERT_EQ(Cli({"drive", "set", "KeyboardSpeed=1200"}).exitCode, test::kExitOk);
  OpenFrame();
  ShowStatusWindow();
  auto* gauge = qobject_cast<CSetpointGauge*>(status_->SpeedGauge());
  ASSERT_NE(gauge, nullptr);
  // The drive's own setpoint comes in as the keyboard value.
  ASSERT_TRUE(QTest::qWaitFor([&] { return gauge->KeyboardValue() == 1200.0; }, kTimeout));
  EXPECT_EQ(Speed(), 0);

  Key(Qt::Key_F9);
  EXPECT_TRUE(status_->Panel()->IsDrawnPressed(CDriveControlPanel::START));
  // The speed ramps: seen on its way up, then higher, then at the setpoint with "Running".
  ASSERT_TRUE(QTest::qWaitFor([&] { return Speed() > 0 && Speed() < 1200; }, kTimeout));
  const double early = Speed();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Speed() > early; }, kTimeout));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Speed() == 1200 && Group() == kRunning; }, kTimeout));
  EXPECT_TRUE(QTest::qWaitFor([&] { return status_->Panel()->StatusText() == QStringLiteral("Running"); }, kTimeout))
      << status_->Panel()->StatusText().toStdString();

  // Page Up on the gauge: 10 more, written to the drive.
  gauge->setFocus();
  QTest::keyClick(gauge, Qt::Key_PageUp);
  EXPECT_EQ(gauge->KeyboardValue(), 1210);
  ASSERT_TRUE(QTest::qWaitFor([&] { return gauge->ReferenceValue() == 1210; }, kTimeout));
  EXPECT_EQ(DriveText("KeyboardSpeed"), "1210 rpm");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Speed() == 1210; }, kTimeout));

  Key(Qt::Key_F10);
  EXPECT_TRUE(status_->Panel()->IsDrawnPressed(CDriveControlPanel::STOP));
  // Ramping down is still a turning motor; the drive reads Off only at standstill.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Speed() < 1210 && Speed() > 0; }, kTimeout));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Speed() == 0 && Group() == kOff; }, kTimeout));
  EXPECT_TRUE(messages_.shown.empty()) << messages_.shown.front().first;
}

TEST_F(StatusAgainstDrive, TorqueModeLatchesItsButtonAndSpeedModeReleasesIt) {
  StartDrive();
  OpenFrame();
  ShowStatusWindow();
  ASSERT_TRUE(status_->Panel()->HasModeButtons());
  CDriveControlPanel* panel = status_->Panel();
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->ReferenceMode() == 0; }, kTimeout));
  EXPECT_TRUE(panel->IsDrawnPressed(CDriveControlPanel::SPEED_MODE));
  EXPECT_FALSE(panel->IsDrawnPressed(CDriveControlPanel::TORQUE_MODE));
  Key(Qt::Key_F12);
  EXPECT_TRUE(panel->IsDrawnPressed(CDriveControlPanel::TORQUE_MODE));
  EXPECT_EQ(DriveText("KeyboardControlMode"), "Torque control");
  // Latched once the drive reports torque control, and still so once the 250 ms press is over.
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->ReferenceMode() == 1; }, kTimeout));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->IsShowingPress(); }, kTimeout));
  EXPECT_TRUE(panel->IsDrawnPressed(CDriveControlPanel::TORQUE_MODE));
  EXPECT_FALSE(panel->IsDrawnPressed(CDriveControlPanel::SPEED_MODE));
  Key(Qt::Key_F11);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->ReferenceMode() == 0; }, kTimeout));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->IsShowingPress(); }, kTimeout));
  EXPECT_TRUE(panel->IsDrawnPressed(CDriveControlPanel::SPEED_MODE));
  EXPECT_FALSE(panel->IsDrawnPressed(CDriveControlPanel::TORQUE_MODE));
  EXPECT_EQ(DriveText("KeyboardControlMode"), "Speed control");
}

TEST_F(StatusAgainstDrive, ALostDriveShowsNotConnectedAndComesBackOnTheSamePort) {
  StartDrive();
  OpenFrame();
  ShowStatusWindow();
  const int port = sim_.TcpPort();
  const QString notConnected = QString::fromStdString(LoadString(STR_NOT_CONNECTED));
  sim_.Stop(SIGKILL);
  ASSERT_TRUE(QTest::qWaitFor([&] { return status_->Panel()->StatusText() == notConnected; }, kTimeout));
  EXPECT_EQ(Group(), kPanelNotConnected);
  EXPECT_FALSE(status_->IsPolling());
  // The window keeps probing while the drive is away.
  EXPECT_TRUE(status_->IsTimerRunning());

  StartDrive({"--seed", "3"}, port);
  ASSERT_EQ(Cli({"drive", "set", "KeyboardSpeed=300"}).exitCode, test::kExitOk);
  // Live values again, without connecting again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return status_->IsPolling() && Group() == kOff; }, kTimeout));
  EXPECT_EQ(status_->Panel()->StatusText(), QStringLiteral("Stopped"));
  auto* gauge = qobject_cast<CSetpointGauge*>(status_->SpeedGauge());
  ASSERT_NE(gauge, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return gauge->ReferenceValue() == 300.0; }, kTimeout));
  EXPECT_EQ(prompts_.connectionDialogs, 0);
}

// Every value on screen that came from the drive is greyed.
bool AllGaugesStale(const CStatusFrame& status) {
  bool any = false;
  for (CValueGauge* g : {status.SpeedGauge(), status.TorqueGauge(), status.BarGauge(0), status.BarGauge(1),
                         status.BarGauge(2), status.BarGauge(3), status.BarGauge(4)}) {
    if (!g) continue;
    any = true;
    if (!g->IsStale()) return false;
  }
  return any;
}

// The drive killed and started again twenty times at random moments of its polling (starting,
// running, stopping; the trend shown and hidden): each time the window says "Not Connected"
// within the link's time-out, with every value from before greyed, and shows live values again
// soon after the drive answers, without the user doing anything; the trend keeps its history
// and shows the outages as gaps.
TEST_F(StatusAgainstDrive, KilledAndStartedAgainTwentyTimesTheWindowFollowsTheDrive) {
  StartDrive();
  ASSERT_EQ(Cli({"drive", "set", "KeyboardSpeed=1000"}).exitCode, test::kExitOk);
  OpenFrame();
  ShowStatusWindow();
  const int port = sim_.TcpPort();
  const QString notConnected = QString::fromStdString(LoadString(STR_NOT_CONNECTED));
  // A request that was under way fails after its attempts, each bounded by the connect and the
  // reply, both within the link's time-out; a poll tick later the window knows.
  constexpr int kSilentBoundMs = 2 * (2 * CModbusTcpChannel::kReplyTimeoutMs) + 200;
  constexpr int kBackBoundMs = 2000;
  enum class EPhase { STARTING, RUNNING, STOPPING };
  std::mt19937 random(29);
  double firstSample = -1;
  int outages = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const auto phase = static_cast<EPhase>(round % 3);
    // With round % 3 for the phase, every phase comes with the trend on and off.
    const bool trend = round % 2 == 0;
    frame_->UpdateCommandStates();
    if (status_->IsTrendVisible() != trend) frame_->Action(cmd::kTrend)->trigger();
    ASSERT_EQ(status_->IsTrendVisible(), trend);

    Key(Qt::Key_F9);
    if (phase != EPhase::STARTING) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return Group() == kRunning && Speed() > 0; }, kTimeout));
    }
    if (phase == EPhase::STOPPING) Key(Qt::Key_F10);
    // A random point of the polling: after 0 to 4 further batches.
    const int batches = status_->Stats().batches + std::uniform_int_distribution<int>(0, 4)(random);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status_->Stats().batches >= batches; }, kTimeout));
    ASSERT_FALSE(status_->ShowsStaleValues());
    if (firstSample < 0 && !status_->TrendStore()->Samples().empty())
      firstSample = status_->TrendStore()->Samples().front().time;

    sim_.Stop(SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return status_->Panel()->StatusText() == notConnected && Group() == kPanelNotConnected &&
                 AllGaugesStale(*status_);
        },
        kSilentBoundMs))
        << status_->Panel()->StatusText().toStdString();
    // The trend records the outage as a gap, not as the last values going on.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const auto& samples = status_->TrendStore()->Samples();
          return !samples.empty() && samples.back().values.empty();
        },
        kSilentBoundMs));

    StartDrive({"--seed", std::to_string(round)}, port);
    // Live again by itself: polling, the gauges no longer greyed, the new drive's status.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return status_->IsPolling() && !status_->ShowsStaleValues() && !AllGaugesStale(*status_) &&
                 status_->Panel()->StatusText() == QStringLiteral("Stopped");
        },
        kBackBoundMs))
        << status_->Panel()->StatusText().toStdString() << " state " << static_cast<int>(status_->PollState());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const auto& samples = status_->TrendStore()->Samples();
          return !samples.empty() && !samples.back().values.empty();
        },
        kBackBoundMs));
    ++outages;
    // The drive started afresh: its setpoint is set again for the next round.
    ASSERT_EQ(Cli({"drive", "set", "KeyboardSpeed=1000"}).exitCode, test::kExitOk);
  }
  // One history from the first round to the last, with a gap for every outage.
  const auto& samples = status_->TrendStore()->Samples();
  ASSERT_FALSE(samples.empty());
  EXPECT_EQ(samples.front().time, firstSample);
  int gaps = 0;
  for (size_t i = 1; i < samples.size(); ++i)
    if (samples[i].values.empty() && !samples[i - 1].values.empty()) ++gaps;
  EXPECT_GE(gaps, outages);
  EXPECT_EQ(prompts_.connectionDialogs, 0);
  EXPECT_TRUE(messages_.shown.empty()) << messages_.shown.front().first;
}

// F7 from the parameter window selects the drive first (the connection dialog when there is
// no connection, then the check); the status window becomes current only after a check that
// succeeds, and a connection made for a failed attempt is dropped again.
TEST_F(StatusAgainstDrive, F7SelectsTheDriveBeforeTheStatusWindowIsShown) {
  struct Case {
    const char* name;
    bool connectedBefore, confirmDialog, driveUp;
    EFrameWindow current;  // the window current afterwards
    bool connectedAfter;
    int dialogs;   // connection dialogs run
    bool message;  // a message says why
  };
  const Case cases[] = {
      {"not connected, OK, the drive answers", false, true, true, EFrameWindow::STATUS, true, 1, false},
      {"not connected, Cancel", false, false, true, EFrameWindow::PARAMS, false, 1, false},
      {"not connected, OK, no drive", false, true, false, EFrameWindow::PARAMS, false, 1, true},
      {"connected, the drive answers", true, true, true, EFrameWindow::STATUS, true, 0, false},
      {"connected, the drive is gone", true, true, false, EFrameWindow::PARAMS, false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartDrive();
    OpenFrame();
    if (!c.connectedBefore) session_.Disconnect();
    if (!c.driveUp) sim_.Stop(SIGKILL);
    prompts_.confirm = c.confirmDialog;
    prompts_.connectionDialogs = 0;
    messages_.shown.clear();
    Key(Qt::Key_F7);
    EXPECT_EQ(frame_->CurrentWindow(), c.current);
    EXPECT_EQ(session_.IsConnected(), c.connectedAfter);
    EXPECT_EQ(prompts_.connectionDialogs, c.dialogs);
    EXPECT_EQ(!messages_.shown.empty(), c.message);
    if (c.current == EFrameWindow::STATUS) {
      EXPECT_TRUE(status_->IsSetUp());
      EXPECT_TRUE(QTest::qWaitFor([&] { return status_->IsPolling() && Group() == kOff; }, kTimeout));
    }
    TearDown();
  }
}

TEST_F(StatusAgainstDrive, F6LeavesNothingOutstanding) {
  StartDrive();
  OpenFrame();
  ShowStatusWindow();
  // Polled a while, then away to the parameter window.
  ASSERT_TRUE(QTest::qWaitFor([&] { return status_->Stats().batches > 20; }, kTimeout));
  Key(Qt::Key_F6);
  EXPECT_EQ(frame_->CurrentWindow(), EFrameWindow::PARAMS);
  EXPECT_FALSE(status_->IsPolling());
  EXPECT_FALSE(status_->IsTimerRunning());
  EXPECT_EQ(session_.CountOutstanding(), 0);
  // Nothing comes later either: no probe, no late batch within a few poll ticks.
  const int batches = status_->Stats().batches;
  (void)QTest::qWaitFor([&] { return session_.CountOutstanding() != 0 || status_->Stats().batches != batches; },
                        3 * kTickMs);
  EXPECT_EQ(session_.CountOutstanding(), 0);
  EXPECT_EQ(status_->Stats().batches, batches);
  // Every batch was queued with nothing else outstanding.
  EXPECT_EQ(status_->Stats().maxOutstandingBeforeBatch, 0);
}

// Shown for the demo drive first, then for a real drive of another type: the window takes up the
// real drive's sheet, and its trend starts afresh.
TEST_F(StatusAgainstDrive, FromTheDemoDriveToARealOneTheWindowIdentifiesItAgain) {
  sheet_ = "zc-compact-sw3.0.kpe";
  StartDrive();
  OpenFrame();
  session_.SetDemoMode(true);
  frame_->UpdateCommandStates();
  QTest::keyClick(frame_.get(), Qt::Key_F7);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return status_->IsPolling() && status_->TrendStore()->Samples().size() > 3; }, kTimeout));
  ASSERT_EQ(status_->ParamSet()->GetFileInfo().driveTypeCode, kDemoDriveIdentity.driveTypeCode);
  Key(Qt::Key_F6);
  ASSERT_FALSE(status_->IsPolling());

  session_.SetDemoMode(false);
  const size_t demoSamples = status_->TrendStore()->Samples().size();
  Key(Qt::Key_F7);
  ASSERT_TRUE(QTest::qWaitFor([&] { return status_->IsPolling(); }, kTimeout));
  EXPECT_EQ(status_->ParamSet()->GetFileInfo().driveTypeCode, 1);
  EXPECT_LT(status_->TrendStore()->Samples().size(), demoSamples);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Group() == kOff; }, kTimeout));
  EXPECT_TRUE(messages_.shown.empty()) << messages_.shown.front().first;
}

// The simulator answers as fast as it is asked: still one poll batch per tick, and the
// ticks keep coming (taking answers until none is left never ended).
TEST_F(StatusAgainstDrive, OneBatchPerTickFromADriveThatAnswersAtOnce) {
  StartDrive();
  OpenFrame();
  ShowStatusWindow();
  status_->ResetStats();
  ASSERT_TRUE(QTest::qWaitFor([&] { return status_->Stats().ticks >= 5; }, kTimeout));
  const CStatusFrame::PollStats stats = status_->Stats();
  EXPECT_GE(stats.ticks, 5);
  EXPECT_GT(stats.batches, 0);
  EXPECT_LE(stats.batches, stats.ticks + 1);
}

TEST_F(StatusAgainstDrive, ATripShowsTheFaultTheTrendMarksItAndStopResetClearsIt) {
  StartDrive({"--trip-after-ms", "1500"});
  ASSERT_EQ(Cli({"drive", "set", "KeyboardSpeed=900"}).exitCode, test::kExitOk);
  OpenFrame();
  ShowStatusWindow();
  frame_->UpdateCommandStates();
  ASSERT_TRUE(frame_->Action(cmd::kTrend)->isEnabled());
  frame_->Action(cmd::kTrend)->trigger();
  ASSERT_TRUE(status_->IsTrendVisible());
  ASSERT_NE(status_->TrendView(), nullptr);
  frame_->UpdateCommandStates();
  EXPECT_TRUE(frame_->Action(cmd::kTrend)->isChecked());

  Key(Qt::Key_F9);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Group() == kFault; }, kTimeout));
  EXPECT_FALSE(status_->Panel()->StatusText().isEmpty());
  // The drive names the trip in its active fault.
  EXPECT_NE(DriveText("ActiveFault"), "No fault");
  auto kinds = [this] {
    std::vector<ETrendMarker> out;
    for (const TrendMarker& m : status_->TrendStore()->Markers()) out.push_back(m.kind);
    return out;
  };
  const std::vector<ETrendMarker> startAndTrip{ETrendMarker::START, ETrendMarker::TRIP};
  (void)QTest::qWaitFor([&] { return kinds() == startAndTrip; }, kTimeout);
  ASSERT_EQ(kinds(), startAndTrip);

  // STOP/RESET: the stop pulse, then the reset pulse.
  Key(Qt::Key_F10);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Group() == kOff; }, kTimeout));
  EXPECT_EQ(DriveText("ActiveFault"), "No fault");

  // The export has the columns of the command line's watch log, then the trend's markers.
  test::TempDir dir;
  ASSERT_TRUE(status_->TrendView()->ExportTo(QString::fromStdString(dir.File("trend.csv"))));
  const auto watch = Cli({"drive", "watch", "--count", "1", "--csv", dir.File("watch.csv")});
  ASSERT_EQ(watch.exitCode, test::kExitOk) << watch.output;
  const std::string trend = test::ReadFile(dir.File("trend.csv"));
  const std::string logged = test::ReadFile(dir.File("watch.csv"));
  const std::string header = logged.substr(0, logged.find('\n'));
  EXPECT_EQ(trend.substr(0, trend.find('\n')), header + ",event");
  EXPECT_NE(header.find("status-text"), std::string::npos);
  // Rows with a fault in them, rows of a running motor, and the trip marked where it came.
  EXPECT_NE(trend.find(",Fault,\n"), std::string::npos);
  EXPECT_NE(trend.find(",Running,\n"), std::string::npos);
  EXPECT_NE(trend.find(",Fault,Trip\n"), std::string::npos) << trend;
}

}  // namespace
}  // namespace korvane
