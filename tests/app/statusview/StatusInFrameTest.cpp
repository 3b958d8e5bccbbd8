#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "CDriveSession.h"
#include "CMainFrame.h"
#include "CStatusFrame.h"
#include "CTrendView.h"
#include "ChannelHolder.h"
#include "EdsLibrary.h"
#include "Paths.h"
#include "Radix.h"
#include "ScriptedPrompts.h"
#include "StatusFrameFixture.h"

namespace korvane {
namespace {

// The main frame with the real status window on the demo drive.
class StatusInFrameTest : public testing::DemoStatusInFrame {};

TEST_F(StatusInFrameTest, F7ShowsTheDemoDriveAndTheRunKeysReachIt) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  frame->UpdateCommandStates();
  ASSERT_TRUE(frame->Action(cmd::kStatusWindow)->isEnabled());
  QTest::keyClick(frame.get(), Qt::Key_F7);
  ASSERT_EQ(frame->CurrentWindow(), EFrameWindow::STATUS);
  ASSERT_TRUE(status->IsSetUp());
  EXPECT_TRUE(status->IsPolling());
  ASSERT_NE(status->SpeedGauge(), nullptr);
  // The demo drive's values arrive on the gauges.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !status->Panel()->StatusText().isEmpty(); }, 10000));
  frame->UpdateCommandStates();
  ASSERT_TRUE(frame->Action(cmd::kStartDrive)->isEnabled());
  EXPECT_EQ(frame->Action(cmd::kSpeedMode)->isEnabled(), status->Panel()->HasModeButtons());
  QTest::keyClick(frame.get(), Qt::Key_F9);
  EXPECT_TRUE(status->Panel()->IsDrawnPressed(CDriveControlPanel::START));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !status->Panel()->IsDrawnPressed(CDriveControlPanel::START); }, 5000));
  QTest::keyClick(frame.get(), Qt::Key_F10);
  EXPECT_TRUE(status->Panel()->IsDrawnPressed(CDriveControlPanel::STOP));
  // Back to the parameter window: polling stops with it.
  QTest::keyClick(frame.get(), Qt::Key_F6);
  EXPECT_EQ(frame->CurrentWindow(), EFrameWindow::PARAMS);
  EXPECT_FALSE(status->IsPolling());
  EXPECT_FALSE(status->IsTimerRunning());
  frame->UpdateCommandStates();
  EXPECT_FALSE(frame->Action(cmd::kStartDrive)->isEnabled());
}

// Demo mode switched off with no drive connected: F7 asks for a connection first; cancelled,
// the parameter window stays current (the demo drive's last values are not shown as live).
TEST_F(StatusInFrameTest, AfterTheDemoWithNoDriveF7AsksForAConnection) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  frame->UpdateCommandStates();
  QTest::keyClick(frame.get(), Qt::Key_F7);
  ASSERT_TRUE(status->IsPolling());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !status->Panel()->StatusText().isEmpty(); }, 10000));
  QTest::keyClick(frame.get(), Qt::Key_F6);
  ASSERT_FALSE(status->IsPolling());

  session.SetDemoMode(false);
  prompts.confirm = false;
  frame->UpdateCommandStates();
  QTest::keyClick(frame.get(), Qt::Key_F7);
  EXPECT_EQ(prompts.connectionDialogs, 1);
  EXPECT_EQ(frame->CurrentWindow(), EFrameWindow::PARAMS);
  EXPECT_FALSE(status->IsPolling());
  EXPECT_FALSE(session.IsConnected());
}

// With the trend shown, Tab goes on from the panel to the trend's controls and from them back
// to the speed gauge; Shift+Tab the other way round.
TEST_F(StatusInFrameTest, TabReachesTheTrendControls) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  frame->UpdateCommandStates();
  QTest::keyClick(frame.get(), Qt::Key_F7);
  ASSERT_TRUE(status->IsSetUp());
  frame->Action(cmd::kTrend)->trigger();
  ASSERT_NE(status->TrendView(), nullptr);
  ASSERT_TRUE(status->TrendView()->isVisible());
  CTrendView* trend = status->TrendView();
  const auto tab = [](Qt::Key key) {
    QWidget* now = QApplication::focusWidget();
    if (now) QTest::keyClick(now, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    return QApplication::focusWidget();
  };
  status->SpeedGauge()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == status->SpeedGauge(); }, 2000));
  int presses = 0;
  while (QApplication::focusWidget() != trend->PauseButton() && presses < 20) {
    tab(Qt::Key_Tab);
    ++presses;
  }
  ASSERT_EQ(QApplication::focusWidget(), trend->PauseButton()) << presses << " presses";
  EXPECT_GT(presses, 2);  // past the torque gauge and the panel first
  EXPECT_EQ(tab(Qt::Key_Tab), trend->WindowBox());
  EXPECT_EQ(tab(Qt::Key_Tab), trend->ExportButton());
  EXPECT_EQ(tab(Qt::Key_Tab), status->SpeedGauge());
  EXPECT_EQ(tab(Qt::Key_Backtab), trend->ExportButton());
  EXPECT_EQ(tab(Qt::Key_Backtab), trend->WindowBox());
  // Still polling: the focus never left the window.
  EXPECT_TRUE(status->IsPolling());

  // Hidden again, the trend is left out.
  frame->Action(cmd::kTrend)->trigger();
  ASSERT_FALSE(trend->isVisible());
  status->SpeedGauge()->setFocus();
  for (int i = 0; i < 12; ++i) EXPECT_FALSE(trend->isAncestorOf(tab(Qt::Key_Tab))) << i;
}

}  // namespace
}  // namespace korvane
