/*
 * Drives the status view's widgets with simulated keys and mouse events and checks values, signals
 * and painted pixels. The setpoint gauge has two places that take input, the gauge itself and its
 * entry box, and the tests follow the focus and the keyboard value between them. The value gauge
 * and the status indicator are judged by the colours in a grabbed picture, the control panel by
 * its signals and by which buttons are drawn pressed. Widgets that need the focus or real geometry
 * are shown and waited for first.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "CDriveControlPanel.h"
#include "CSetpointGauge.h"
#include "CStatusIndicator.h"
#include "CValueGauge.h"
#include "Radix.h"

namespace korvane {
namespace {

// A setpoint gauge big enough for a scale, shown so that it takes the focus.
class SetpointGaugeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixes the decimal sign, so that texts and typed numbers do not depend on the machine's
    // locale.
    SetRadixText(".");
    gauge.SetNumberFormat("%.0f");
    gauge.SetMinimum(-100);
    gauge.SetMaximum(100);
    gauge.resize(120, 300);
    gauge.show();
    gauge.activateWindow();
    gauge.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gauge));
  }
  CSetpointGauge gauge;
};

TEST_F(SetpointGaugeTest, KeysStepTheSetpointRoundedToTheFormat) {
  // Shift with an arrow steps by 0.1 and the result is rounded to the format: 5 becomes 5.1 with
  // "%.1f", but with "%.0f" it rounds back to 5. The page keys step by 10, and the last row shows
  // that a step ends at the maximum of 100.
  struct Case {
    const char* format;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    double from, to;
  } const cases[] = {
      {"%.0f", Qt::Key_Up, Qt::ShiftModifier, 5, 5},     {"%.1f", Qt::Key_Up, Qt::ShiftModifier, 5, 5.1},
      {"%.1f", Qt::Key_Down, Qt::ShiftModifier, 5, 4.9}, {"%.0f", Qt::Key_PageUp, Qt::NoModifier, 5, 15},
      {"%.0f", Qt::Key_PageDown, Qt::NoModifier, 5, -5}, {"%.0f", Qt::Key_Up, Qt::NoModifier, 99.5, 100},
  };
  for (const Case& c : cases) {
    // The format comes before the value, since the rounding depends on it.
    gauge.SetNumberFormat(c.format);
    gauge.SetKeyboardValue(c.from);
    QTest::keyClick(&gauge, c.key, c.mods);
    EXPECT_DOUBLE_EQ(gauge.KeyboardValue(), c.to) << c.format << " " << c.from;
  }
  EXPECT_EQ(gauge.EntryBox()->text(), "100");
}

// The keyboard value handed on is the one shown, limited by the drive's limits only.
TEST_F(SetpointGaugeTest, ASetpointBeyond400IsHandedOnAsShown) {
  QSignalSpy edited(&gauge, &CSetpointGauge::keyboardEdited);
  // The fixture's limits of -100 and 100 would cut the 1200, so they are widened before the value
  // is set.
  gauge.SetMinimum(-1500);
  gauge.SetMaximum(1500);
  gauge.SetKeyboardValue(1200);
  EXPECT_DOUBLE_EQ(gauge.KeyboardValue(), 1200);
  QTest::keyClick(&gauge, Qt::Key_PageUp);
  EXPECT_DOUBLE_EQ(gauge.KeyboardValue(), 1210);
  // One signal for one key press: setting the value from code, as with 1200 above, sends none.
  ASSERT_EQ(edited.count(), 1);
  EXPECT_DOUBLE_EQ(edited.at(0).at(0).toDouble(), 1210);
  // Below the minimum, so it is held at -1500.
  gauge.SetKeyboardValue(-2000);
  EXPECT_DOUBLE_EQ(gauge.KeyboardValue(), -1500);
}

TEST_F(SetpointGaugeTest, EscDiscardsTheTypedNumber) {
  QSignalSpy edited(&gauge, &CSetpointGauge::keyboardEdited);
  gauge.SetKeyboardValue(20);
  // A digit typed on the gauge opens the entry box with that digit in it. Later keys must go to
  // the box, which is why the 5 is sent there and the text reads "75".
  QTest::keyClicks(&gauge, "7");
  ASSERT_TRUE(gauge.IsEditing());
  QTest::keyClicks(gauge.EntryBox(), "5");
  EXPECT_EQ(gauge.EntryBox()->text(), "75");
  QTest::keyClick(gauge.EntryBox(), Qt::Key_Escape);
  EXPECT_DOUBLE_EQ(gauge.KeyboardValue(), 20);
  // Nothing was handed on while typing, so Esc has nothing to take back from the receiver.
  EXPECT_EQ(edited.count(), 0);
  EXPECT_EQ(gauge.EntryBox()->text(), "20");
  EXPECT_FALSE(gauge.IsEditing());
  EXPECT_TRUE(gauge.hasFocus());
}

TEST_F(SetpointGaugeTest, EnterTakesOnlyANumberWithinTheLimits) {
  QSignalSpy edited(&gauge, &CSetpointGauge::keyboardEdited);
  gauge.SetKeyboardValue(20);
  // The minus sign starts an entry just as a digit does. With "150" the box holds -150, which is
  // below the minimum of -100.
  QTest::keyClicks(&gauge, "-");
  QTest::keyClicks(gauge.EntryBox(), "150");
  // Out of range: shown red, Enter leaves it in the box and the setpoint alone.
  EXPECT_EQ(gauge.EntryBox()->palette().color(QPalette::Text), QColor(255, 0, 0));
  QTest::keyClick(gauge.EntryBox(), Qt::Key_Return);
  EXPECT_DOUBLE_EQ(gauge.KeyboardValue(), 20);
  EXPECT_TRUE(gauge.IsEditing());
  EXPECT_EQ(edited.count(), 0);
  // Fixed: blue, taken, and the focus goes back to the gauge.
  gauge.EntryBox()->setText("-15");
  // setText() does not send textEdited, which Qt keeps for changes made by the user, so the test
  // sends it to have the new text judged.
  emit gauge.EntryBox()->textEdited("-15");
  EXPECT_EQ(gauge.EntryBox()->palette().color(QPalette::Text), QColor(0, 0, 255));
  QTest::keyClick(gauge.EntryBox(), Qt::Key_Return);
  EXPECT_DOUBLE_EQ(gauge.KeyboardValue(), -15);
  // The single signal belongs to the second Enter; the refused one sent none.
  ASSERT_EQ(edited.count(), 1);
  EXPECT_FALSE(gauge.IsEditing());
  EXPECT_TRUE(gauge.hasFocus());
}

TEST_F(SetpointGaugeTest, StepKeysInTheBoxActOnTheGauge) {
  gauge.SetKeyboardValue(20);
  QTest::keyClicks(&gauge, "3");
  QTest::keyClick(gauge.EntryBox(), Qt::Key_PageUp);
  // The step starts from the setpoint of 20, not from the 3 in the box, which would have given 13.
  // The typed text is dropped and the box shows the new setpoint.
  EXPECT_DOUBLE_EQ(gauge.KeyboardValue(), 30);
  EXPECT_EQ(gauge.EntryBox()->text(), "30");
}

TEST_F(SetpointGaugeTest, MouseStepsTowardsTheClickAndDragsThePointer) {
  gauge.SetKeyboardValue(0);
  const int x = gauge.width() - 10;
  // Pixel rows count downwards, so a smaller y lies higher on the scale and stands for a larger
  // value.
  const int pointer = gauge.PointerY();
  // A click away from the pointer moves the setpoint by one step of 10 towards it, not to the
  // clicked value.
  QTest::mouseClick(&gauge, Qt::LeftButton, {}, QPoint(x, pointer - 40));
  EXPECT_DOUBLE_EQ(gauge.KeyboardValue(), 10);
  // The pointer's place is read again, because the first click has moved it.
  QTest::mouseClick(&gauge, Qt::LeftButton, {}, QPoint(x, gauge.PointerY() + 40));
  EXPECT_DOUBLE_EQ(gauge.KeyboardValue(), 0);
  // Grabbed within 5 pixels and dragged to the top: the maximum.
  QTest::mousePress(&gauge, Qt::LeftButton, {}, QPoint(x, gauge.PointerY() + 3));
  // Built by hand to carry the state of a drag: no button changes during the move, but the left
  // one is held down.
  QMouseEvent move(QEvent::MouseMove, QPointF(x, gauge.BarRect().top()),
                   gauge.mapToGlobal(QPointF(x, gauge.BarRect().top())), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&gauge, &move);
  QTest::mouseRelease(&gauge, Qt::LeftButton, {}, QPoint(x, gauge.BarRect().top()));
  EXPECT_DOUBLE_EQ(gauge.KeyboardValue(), 100);
}

TEST_F(SetpointGaugeTest, AReverseOnlyDriveGetsNoPositiveSetpoint) {
  gauge.SetDirection(kDirectionReverse);
  gauge.SetKeyboardValue(0);
  // From 0 a page step up would give 10; the reverse direction holds it at 0, while the step down
  // to -10 goes through.
  QTest::keyClick(&gauge, Qt::Key_PageUp);
  EXPECT_DOUBLE_EQ(gauge.KeyboardValue(), 0);
  QTest::keyClick(&gauge, Qt::Key_PageDown);
  EXPECT_DOUBLE_EQ(gauge.KeyboardValue(), -10);
}

TEST(ValueGauge, LimitsTheValueAndPaintsTheBarDarkBlue) {
  CValueGauge gauge;
  gauge.SetNumberFormat("%.0f");
  gauge.resize(80, 300);
  // The gauge still has its default limits here, and 150 is cut to the upper one, 100.
  gauge.SetValue(150);
  EXPECT_DOUBLE_EQ(gauge.Value(), 100);
  gauge.SetValue(50);
  const QImage image = gauge.grab().toImage();
  const QRect bar = gauge.BarRect();
  const int midX = bar.center().x();
  // Between zero (the middle) and 50 the bar; above 50 nothing.
  EXPECT_EQ(image.pixelColor(midX, gauge.PixelOf(25)), QColor(0, 0, 128));
  // 75 lies above the value and -25 on the other side of zero, so neither place may be covered by
  // the bar.
  EXPECT_NE(image.pixelColor(midX, gauge.PixelOf(75)), QColor(0, 0, 128));
  EXPECT_NE(image.pixelColor(midX, gauge.PixelOf(-25)), QColor(0, 0, 128));
  gauge.SetLimitType(kGaugeUpperOnly);
  gauge.SetMinimum(0);
  gauge.SetValue(-150);
  // With only the upper limit in force the value is not cut at the minimum of 0, but at the
  // maximum with its sign turned: -150 becomes -100.
  EXPECT_DOUBLE_EQ(gauge.Value(), -100);
}

// A value kept from before the drive went silent never looks like a live one: no dark blue in
// the bar, the number greyed; live again, the bar is blue again.
TEST(ValueGauge, AStaleValueIsGreyedAndHatched) {
  CValueGauge gauge;
  gauge.SetNumberFormat("%.0f");
  gauge.resize(80, 300);
  gauge.SetValue(50);
  // Counts the dark blue pixels in the part of the bar that a live value of 50 fills. PixelOf(50)
  // is the upper and so the smaller row, hence the loop runs from 50 down to 0.
  auto blueInBar = [&gauge] {
    const QImage image = gauge.grab().toImage();
    const QRect bar = gauge.BarRect();
    int blue = 0;
    for (int y = gauge.PixelOf(50); y <= gauge.PixelOf(0); ++y)
      for (int x = bar.left(); x <= bar.right(); ++x) blue += image.pixelColor(x, y) == QColor(0, 0, 128);
    return blue;
  };
  auto* box = gauge.findChild<QLineEdit*>(QStringLiteral("valueBox"));
  ASSERT_NE(box, nullptr);
  // Without this check a count of 0 for the stale gauge would prove nothing, as the bar might
  // never have been painted.
  ASSERT_GT(blueInBar(), 0);
  EXPECT_TRUE(box->isEnabled());

  gauge.SetStale(true);
  EXPECT_EQ(blueInBar(), 0);
  EXPECT_FALSE(box->isEnabled());
  EXPECT_EQ(box->text(), QStringLiteral("50"));  // still there, greyed

  gauge.SetStale(false);
  EXPECT_GT(blueInBar(), 0);
  EXPECT_TRUE(box->isEnabled());
}

TEST(ValueGauge, DegenerateScalesPaint) {
  // Minimum equal to maximum, and no height: painting neither divides by zero nor hangs.
  CValueGauge gauge;
  gauge.SetMinimum(40);
  gauge.SetMaximum(40);
  gauge.SetValue(40);
  gauge.resize(60, 200);
  EXPECT_FALSE(gauge.grab().isNull());
  gauge.resize(60, 0);
  // A widget without height has no picture to check; what matters is that the call returns.
  gauge.grab();
  // 50 is above the maximum of 40, so the maximum follows to 50 and the limits never stand the
  // wrong way round.
  gauge.SetMinimum(50);  // beyond the maximum: moves it along
  EXPECT_EQ(gauge.Limits().max, 50);
}

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel.resize(425, 70);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  }
  CDriveControlPanel panel;
};

TEST_F(PanelTest, AButtonActsOnThePress) {
  QSignalSpy pressed(&panel, &CDriveControlPanel::buttonPressed);
  // Only the press is sent, so the signal, the pressed look and the focus must all be there before
  // the release.
  QTest::mousePress(&panel, Qt::LeftButton, {}, panel.ButtonRect(CDriveControlPanel::STOP).center());
  ASSERT_EQ(pressed.count(), 1);
  EXPECT_EQ(pressed[0][0].toInt(), CDriveControlPanel::STOP);
  EXPECT_TRUE(panel.IsDrawnPressed(CDriveControlPanel::STOP));
  EXPECT_EQ(panel.FocusedButton(), CDriveControlPanel::STOP);
  QTest::mouseRelease(&panel, Qt::LeftButton, {}, panel.ButtonRect(CDriveControlPanel::STOP).center());
  EXPECT_FALSE(panel.IsDrawnPressed(CDriveControlPanel::STOP));
  // Still one: the release changes only how the button is drawn.
  EXPECT_EQ(pressed.count(), 1);
  // Enter presses the focused button too.
  QTest::keyClick(&panel, Qt::Key_Return);
  EXPECT_EQ(pressed.count(), 2);
}

TEST_F(PanelTest, ModeButtonsLatchAndCommandsShowPressedForAWhile) {
  // Mode 1 is torque. Choosing it must also release the speed button, as only one of the two can
  // be latched.
  panel.SetReferenceMode(1);
  EXPECT_TRUE(panel.IsDrawnPressed(CDriveControlPanel::TORQUE_MODE));
  EXPECT_FALSE(panel.IsDrawnPressed(CDriveControlPanel::SPEED_MODE));
  panel.ShowPressed(CDriveControlPanel::START);
  EXPECT_TRUE(panel.IsDrawnPressed(CDriveControlPanel::START));
  // Nobody releases START, so it has to come up by itself. The wait ends as soon as it does and
  // fails after 5 s.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.IsDrawnPressed(CDriveControlPanel::START); }, 5000));
}

TEST_F(PanelTest, TabRunsThroughTheButtonsAndLeavesAtTheEnds) {
  QSignalSpy leave(&panel, &CDriveControlPanel::focusLeaveRequested);
  // The argument says from which end the focus comes in: false lands on the first button, true on
  // the last one shown.
  panel.Enter(false);
  EXPECT_EQ(panel.FocusedButton(), CDriveControlPanel::START);
  QTest::keyClick(&panel, Qt::Key_Tab);
  EXPECT_EQ(panel.FocusedButton(), CDriveControlPanel::STOP);
  // Without mode buttons STOP/RESET is the last one.
  panel.SetModeButtons(false);
  QTest::keyClick(&panel, Qt::Key_Tab);
  ASSERT_EQ(leave.count(), 1);
  // False reports that the focus left at the far end, going forwards.
  EXPECT_FALSE(leave[0][0].toBool());
  panel.SetModeButtons(true);
  panel.Enter(true);
  EXPECT_EQ(panel.FocusedButton(), CDriveControlPanel::TORQUE_MODE);
  // Qt reports Shift+Tab as Key_Backtab, so the key and its modifier are sent that way.
  QTest::keyClick(&panel, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(panel.FocusedButton(), CDriveControlPanel::SPEED_MODE);
}

TEST(StatusIndicator, SymbolsAndBlinking) {
  CStatusIndicator indicator;
  indicator.resize(60, 30);
  const QPoint centre(30, 15);
  indicator.SetStatusGroup(1);
  EXPECT_EQ(indicator.grab().toImage().pixelColor(centre), QColor(0, 0, 200));
  indicator.SetStatusGroup(4);
  // Sampled 8 pixels left of the centre, at (22, 15), and again at the same point after the steps.
  QColor c = indicator.grab().toImage().pixelColor(centre.x() - 8, centre.y());
  EXPECT_EQ(c, QColor(220, 0, 0));
  // Calls Step() directly instead of waiting for a timer, so the dark phase is reached after
  // exactly four steps.
  for (int i = 0; i < 4; ++i) indicator.Step();
  c = indicator.grab().toImage().pixelColor(centre.x() - 8, centre.y());
  EXPECT_NE(c, QColor(220, 0, 0));  // the dark half of the blink
}

}  // namespace
}  // namespace korvane
