#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "CDriveSession.h"
#include "CEventLoopWaiter.h"
#include "CSetpointGauge.h"
#include "CStatusFrame.h"
#include "ChannelHolder.h"
#include "EdsFile.h"
#include "EdsLibrary.h"
#include "FakeChannel.h"
#include "MessageIds.h"
#include "ParamSet.h"
#include "Paths.h"
#include "ScriptedPrompts.h"
#include "StatusModel.h"
#include "Strings.h"

namespace korvane {
namespace {

using testing::FakeChannel;
using namespace std::chrono_literals;

// A drive that is slow to answer its second identification (the one after the probe).
class SlowToIdentify : public FakeChannel {
 public:
  using FakeChannel::FakeChannel;
  ~SlowToIdentify() override { StopWorker(); }
  std::atomic<bool> slow{false};

 protected:
  int Execute(CCommsRequest& request) override {
    // The worker thread waits, as a drive on a slow line would.
    if (request.reg == 40613 && idReads_++ == 1 && slow) std::this_thread::sleep_for(700ms);
    return FakeChannel::Execute(request);
  }

 private:
  int idReads_ = 0;
};

constexpr int kStart = 32808;
constexpr int kStop = 32809;

// A status window on a drive of type 4, model 3, software 3.7 (a sample sheet), whose
// registers live in a fake channel: every parameter of the sheet reads 0 unless set.
class StatusFrameTest : public ::testing::Test {
 protected:
  StatusFrameTest() : session(holder, &messages, &prompts) {
    library.Scan(test::SampleEdsDir());
    sheetSet = std::make_unique<CParamSet>(&library);
    sheetSet->CreateForDrive({4, 3, 3.7});
    const CEdsFile& sheet = *sheetSet->GetEdsFile();
    for (const auto* map : {&sheet.GetNormalParams(), &sheet.GetSystemParams(), &sheet.GetHiddenParams()})
      for (const auto& [name, p] : *map) registers[p->GetModbusAddress()] = 0;
    // Limits wide enough for the values the tests read.
    for (int role : {SYS_MAX_SPEED_LIMIT, SYS_MAX_TORQUE_LIMIT}) registers[Reg(role)] = 1000;
    registers[40613] = 1027;
    registers[40140] = 37;
    session.SetChannelSource([this](const CCommsSettings& s) -> CCommsChannel* {
      channel = std::make_unique<SlowToIdentify>(s);
      channel->slow = slowIdentification;
      for (const auto& [reg, value] : registers) channel->Set(reg, value);
      return channel.get();
    });
    session.SetWaiter(&EventLoopWaiter());
    prompts.choice.kind = COMMS_KIND_MODBUS_TCP;
    prompts.choice.tcpAddress = "127.0.0.1";
    prompts.choice.tcpPort = 1502;
    prompts.choice.tcpDriveAddress = 1;
    prompts.maxTicks = 200;
    // The real Checking Connection dialog runs the event loop while it waits.
    prompts.onTick = [](int) { QTest::qWait(10); };
    StatusFrameServices services;
    services.session = &session;
    services.library = &library;
    services.driveConnected = [this] { ++connectedCalls; };
    frame = std::make_unique<CStatusFrame>(services);
    frame->resize(900, 600);
    frame->show();
  }
  ~StatusFrameTest() override {
    frame.reset();
    session.Disconnect();
  }

  int Reg(int role) const {
    return sheetSet->FindParamInfo(sheetSet->GetEdsFile()->GetRoleParam(role))->GetModbusAddress();
  }
  bool WroteInOrder(int reg, std::vector<double> values) {
    size_t i = 0;
    for (const CCommsRequest& r : channel->Executed())
      if (!r.isRead && r.reg == reg && i < values.size() && r.value == values[i]) ++i;
    return i == values.size();
  }

  CEdsLibrary library;
  std::unique_ptr<CParamSet> sheetSet;
  std::map<int, double> registers;
  CChannelHolder holder;
  testing::ScriptedMessages messages;
  testing::ScriptedDrivePrompts prompts;
  bool slowIdentification = false;
  std::unique_ptr<SlowToIdentify> channel;
  CDriveSession session;
  std::unique_ptr<CStatusFrame> frame;
  int connectedCalls = 0;
};

TEST_F(StatusFrameTest, NoTickRunsInsideATickThatWaitsForTheDrive) {
  // The probe's answer selects the drive from inside a tick; the identification then waits
  // for a slow drive through the event loop. Meanwhile the timer is started afresh (as the
  // focus coming back or a failed connect does), so it fires again during that wait: a tick
  // in there would take the identification's answers or start a second identification.
  slowIdentification = true;
  ASSERT_TRUE(session.Connect(prompts.choice));
  frame->StartProbing();
  QTimer::singleShot(350, frame.get(), [this] { frame->StartProbing(); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->IsSetUp(); }, 10000));
  EXPECT_GT(frame->NestedTicks(), 0);
  EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().first;
  EXPECT_TRUE(frame->IsPolling());
}

TEST_F(StatusFrameTest, AKeepAliveAnswerWithOtherAnswersBehindItSelectsTheDriveAgain) {
  // The keep-alive "Drive Id" answer re-selects the drive; an answer of ours that arrives
  // after it must not reach that identification as a stray answer (it would fail it with
  // "no drive" and disconnect a drive that answers).
  frame->Connect();
  ASSERT_TRUE(frame->IsSetUp());
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->SpeedGauge()->Value() == 0 && frame->IsPolling(); }, 10000));
  channel->Hold();
  session.QueueDriveIdPoll();
  ASSERT_TRUE(
      session.QueueDriveRead(sheetSet->FindParamInfo(sheetSet->GetEdsFile()->GetRoleParam(SYS_MOTOR_SPEED)), 0));
  channel->Release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.shown.empty(); }, 1500) == false)
      << "message " << messages.shown.front().first;
  EXPECT_TRUE(session.IsConnected());
  EXPECT_TRUE(frame->IsSetUp());
  EXPECT_TRUE(QTest::qWaitFor([&] { return frame->IsPolling(); }, 5000));
}

TEST_F(StatusFrameTest, ConnectBuildsTheGaugesAndPollsTheValues) {
  registers[Reg(SYS_MOTOR_SPEED)] = 1234;
  frame->Connect();
  ASSERT_TRUE(frame->IsSetUp());
  EXPECT_EQ(connectedCalls, 1);
  ASSERT_NE(frame->SpeedGauge(), nullptr);
  EXPECT_TRUE(frame->SpeedGauge()->IsSetpointGauge());
  EXPECT_NE(frame->Panel(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->SpeedGauge()->Value() != 0; }, 10000));
  // Both fast roles, one medium and one slow entry per batch: the status is read as well.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->Panel()->StatusText().isEmpty(); }, 10000));
  EXPECT_NE(frame->Panel()->StatusGroup(), kPanelNotConnected);
}

TEST_F(StatusFrameTest, AFailedReadShowsNotConnectedAndTheDriveComesBack) {
  frame->Connect();
  ASSERT_TRUE(frame->IsSetUp());
  channel->Set(Reg(SYS_MOTOR_SPEED), 0, 4);
  const QString notConnected = QString::fromStdString(LoadString(STR_NOT_CONNECTED));
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Panel()->StatusText() == notConnected; }, 10000));
  EXPECT_EQ(frame->Panel()->StatusGroup(), kPanelNotConnected);
  EXPECT_FALSE(frame->IsPolling());
  channel->Set(Reg(SYS_MOTOR_SPEED), 900);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return frame->IsPolling() && frame->Panel()->StatusText() != notConnected; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->SpeedGauge()->Value() != 0; }, 10000));
}

// Without a drive the window is not an empty page: it says "Not Connected" and how to connect.
TEST_F(StatusFrameTest, WithoutADriveTheWindowSaysHowToConnect) {
  ASSERT_FALSE(frame->IsSetUp());
  const QImage image = frame->grab().toImage();
  const QColor background = frame->palette().color(QPalette::Window);
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) drawn += image.pixelColor(x, y) != background;
  EXPECT_GT(drawn, 0);
  EXPECT_TRUE(frame->NoDriveText().contains(QString::fromStdString(LoadString(STR_NOT_CONNECTED))));
  EXPECT_TRUE(frame->NoDriveText().contains(QStringLiteral("F5")));
}

TEST_F(StatusFrameTest, CommandsPulseTheirRolesAndTheSetpointIsWritten) {
  frame->Connect();
  ASSERT_TRUE(frame->IsSetUp());
  frame->RunCommand(kStart);
  EXPECT_TRUE(frame->Panel()->IsDrawnPressed(CDriveControlPanel::START));
  frame->RunCommand(kStop);
  ASSERT_TRUE(QTest::qWaitFor([&] { return WroteInOrder(Reg(SYS_START), {1, 0}); }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return WroteInOrder(Reg(SYS_STOP), {1, 0}); }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return WroteInOrder(Reg(SYS_RESET), {1, 0}); }, 10000));

  auto* speed = qobject_cast<CSetpointGauge*>(frame->SpeedGauge());
  ASSERT_NE(speed, nullptr);
  QTest::keyClick(speed, Qt::Key_PageUp);
  const double wanted = speed->KeyboardValue();
  ASSERT_NE(wanted, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return channel->Get(Reg(SYS_KEYBOARD_SPEED)) != 0; }, 10000));
}

TEST_F(StatusFrameTest, LeavingTheWindowStopsPollingAndComingBackStartsIt) {
  frame->Connect();
  ASSERT_TRUE(frame->IsPolling());
  frame->Deactivate();
  EXPECT_FALSE(frame->IsPolling());
  EXPECT_FALSE(frame->IsTimerRunning());
  EXPECT_EQ(session.CountOutstanding(), 0);
  const size_t executed = channel->Executed().size();
  frame->Activate();
  EXPECT_TRUE(frame->IsPolling());
  // The start reads were queued (the worker may have run them already).
  EXPECT_TRUE(QTest::qWaitFor([&] { return channel->Executed().size() > executed; }, 5000));
}

}  // namespace
}  // namespace korvane
