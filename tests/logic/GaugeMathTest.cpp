/*
 * Checks the arithmetic behind gauge windows: limiting a value, mapping it to a pixel row and
 * back, choosing ticks, stepping and parsing setpoints, laying out rectangles, moving the focus
 * and animating an indicator. The gauges in kGauges feed the tests of the scale, the zero line,
 * dragging and ticks. Those tests take a PixelRange from ScaleArea and then check the mapping
 * functions against one another instead of against fixed rows. Rows count downwards, so a higher
 * value has a smaller row number. The decimal separator is shared state, and the test that changes
 * it sets a point again at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "GaugeMath.h"
#include "Radix.h"

using namespace korvane;

namespace {

// The fields are assigned directly, so the coupling between the limits in SetMin and SetMax plays
// no part here. With the defaults both limits count and both signs get through.
GaugeLimits Limits(double min, double max, int type = kGaugeUpperAndLower, int direction = kDirectionBoth) {
  GaugeLimits l;
  l.min = min;
  l.max = max;
  l.limitType = type;
  l.direction = direction;
  return l;
}

struct LimitCase {
  const char* what;
  GaugeLimits limits;
  double in;
  double out;
};

// A value whose sign the limits exclude becomes 0, not the nearest limit: 5 against -100..-10
// gives 0, and so does -5 against 10..100. With upper-only limiting the maximum works on both
// sides of zero, so -150 against a maximum of 100 gives -100, whatever the minimum is.
TEST(GaugeMath, ValueLimiting) {
  const LimitCase cases[] = {
      {"above a positive maximum", Limits(-100, 100), 150, 100},
      {"positive with a negative maximum", Limits(-100, -10), 5, 0},
      {"below a negative minimum", Limits(-100, 100), -150, -100},
      {"negative with a positive minimum", Limits(10, 100), -5, 0},
      {"within the limits", Limits(-100, 100), -42.5, -42.5},
      {"upper only: below -maximum", Limits(0, 100, kGaugeUpperOnly), -150, -100},
      {"upper only ignores the minimum", Limits(0, 100, kGaugeUpperOnly), -50, -50},
      {"forward only: negative", Limits(-100, 100, kGaugeUpperAndLower, kDirectionForward), -50, 0},
      {"forward only: positive kept", Limits(-100, 100, kGaugeUpperAndLower, kDirectionForward), 50, 50},
      {"forward only, upper only", Limits(0, 100, kGaugeUpperOnly, kDirectionForward), -50, 0},
      // A reverse-only drive is a forward-only one mirrored: no positive value gets through.
      {"reverse only: positive", Limits(-100, 100, kGaugeUpperAndLower, kDirectionReverse), 50, 0},
      {"reverse only: negative kept", Limits(-100, 100, kGaugeUpperAndLower, kDirectionReverse), -50, -50},
      {"reverse only, upper only", Limits(0, 100, kGaugeUpperOnly, kDirectionReverse), 80, 0},
      {"reverse only, upper only, below", Limits(0, 100, kGaugeUpperOnly, kDirectionReverse), -150, -100},
  };
  // EXPECT does not leave the test, so one failing row does not hide the rows after it; the
  // streamed text tells which one failed.
  for (const LimitCase& c : cases) EXPECT_DOUBLE_EQ(LimitGaugeValue(c.limits, c.in), c.out) << c.what;
}

// The limit set last wins and drags the other along, which keeps the minimum from passing the
// maximum. From -100..100, SetMin(150) gives 150..150, and SetMax(-20) then pulls the minimum down
// to -20.
TEST(GaugeMath, SettingOneLimitBeyondTheOtherMovesIt) {
  GaugeLimits l = Limits(-100, 100);
  l.SetMin(150);
  EXPECT_EQ(l.max, 150);
  l.SetMax(-20);
  EXPECT_EQ(l.min, -20);
  EXPECT_EQ(l.max, -20);
}

// A gauge as the user sees it: its limits, its height and the height of its text lines, and
// where its zero line belongs.
enum class EZero { AT_BOTTOM, AT_TOP, IN_THE_MIDDLE, BETWEEN_THE_ENDS };
// The expected zero is a place relative to the drawn area, not a row, so a new gauge can be added
// without working out pixels.
struct GaugeCase {
  const char* what;
  GaugeLimits limits;
  int height;
  int lineHeight;
  EZero zero;
};

const GaugeCase kGauges[] = {
    {"minimum below zero", Limits(-50, 150), 300, 12, EZero::BETWEEN_THE_ENDS},
    {"symmetric, tall", Limits(-3000, 3000), 900, 13, EZero::BETWEEN_THE_ENDS},
    {"fractional", Limits(-0.5, 2), 300, 12, EZero::BETWEEN_THE_ENDS},
    {"upper only", Limits(0, 100, kGaugeUpperOnly), 250, 12, EZero::IN_THE_MIDDLE},
    {"upper only ignores the minimum", Limits(30, 80, kGaugeUpperOnly), 400, 16, EZero::IN_THE_MIDDLE},
    {"both limits at or above zero", Limits(20, 100), 200, 12, EZero::AT_BOTTOM},
    {"large range on a short gauge", Limits(0, 30000), 150, 12, EZero::AT_BOTTOM},
    {"both limits at or below zero", Limits(-80, -10), 200, 12, EZero::AT_TOP},
    {"forward only", Limits(-100, 100, kGaugeUpperAndLower, kDirectionForward), 400, 16, EZero::AT_BOTTOM},
    {"reverse only", Limits(-100, 100, kGaugeUpperAndLower, kDirectionReverse), 400, 16, EZero::AT_TOP},
    {"reverse only, upper only", Limits(0, 60, kGaugeUpperOnly, kDirectionReverse), 180, 10, EZero::AT_TOP},
};

// Values across and far beyond the limits, from the lowest up.
std::vector<double> Sweep(const GaugeLimits& l) {
  // The floor of 1.0 keeps the reach above zero even if both limits are 0. Limits of -50..150 give
  // a reach of 300, so the 2001 values between the two extremes lie 0.3 apart, and i = 0 hits zero
  // exactly.
  const double reach = 2 * std::max({std::abs(l.min), std::abs(l.max), 1.0});
  std::vector<double> out{-1e12};
  for (int i = -1000; i <= 1000; ++i) out.push_back(reach * i / 1000);
  out.push_back(1e12);
  return out;
}

TEST(GaugeMath, TheScaleRunsFromTheLowestToTheHighestValueTheGaugeCanShow) {
  for (const GaugeCase& c : kGauges) {
    SCOPED_TRACE(c.what);
    const PixelRange area = ScaleArea(c.height, c.lineHeight);
    // An empty area would put all values on one row and let the checks below pass without proving
    // anything.
    ASSERT_GT(area.Height(), 0);
    // Starting from the opposite infinities lets the first value shown set both extremes.
    double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
    // The first row is compared with the bottom, and no later row may be lower than the one before
    // it. That bounds the whole sweep from below, so only the top needs a check of its own. It
    // relies on Sweep returning its values in ascending order.
    int lastRow = area.bottom;
    for (double v : Sweep(c.limits)) {
      const double shown = LimitGaugeValue(c.limits, v);
      lowest = std::min(lowest, shown);
      highest = std::max(highest, shown);
      // A higher value never sits lower, and nothing is drawn outside the scale.
      const int row = ValueToPixel(c.limits, area, v);
      // ValueToPixel gets the raw value, not the limited one, so it must hold 1e12 inside the
      // scale by itself.
      EXPECT_LE(row, lastRow) << v;
      EXPECT_GE(row, area.top) << v;
      lastRow = row;
    }
    // The ends must equal the extremes that limiting really produced. This ties ScaleEnds to
    // LimitGaugeValue: a change to one of them alone fails here.
    const GaugeScaleEnds ends = ScaleEnds(c.limits);
    EXPECT_DOUBLE_EQ(ends.top, highest);
    EXPECT_DOUBLE_EQ(ends.bottom, lowest);
    EXPECT_EQ(ValueToPixel(c.limits, area, highest), area.top);
    EXPECT_EQ(ValueToPixel(c.limits, area, lowest), area.bottom);
  }
}

TEST(GaugeMath, TheZeroLineLiesInsideTheScaleWhereZeroIsDrawn) {
  for (const GaugeCase& c : kGauges) {
    SCOPED_TRACE(c.what);
    const PixelRange area = ScaleArea(c.height, c.lineHeight);
    const int zero = ZeroLine(c.limits, area);
    EXPECT_EQ(zero, ValueToPixel(c.limits, area, 0.0));
    switch (c.zero) {
      case EZero::AT_BOTTOM: EXPECT_EQ(zero, area.bottom); break;
      case EZero::AT_TOP: EXPECT_EQ(zero, area.top); break;
      // The sum is compared with twice the row because the middle can fall between two rows. For
      // an area from 62 to 295 the middle is 178.5, and rows 178 and 179 both differ by 1 and
      // pass.
      case EZero::IN_THE_MIDDLE: EXPECT_LE(std::abs(2 * zero - (area.top + area.bottom)), 1); break;
      case EZero::BETWEEN_THE_ENDS:
        EXPECT_GT(zero, area.top);
        EXPECT_LT(zero, area.bottom);
        break;
    }
  }
}

// The round trip starts from a row because many values share one. On the gauge 150 pixels high
// with a range of 30000, a row covers at least 200 units, so going from value to row and back
// could not return the same value.
TEST(GaugeMath, DraggingThePointerSetsTheValueUnderTheMouse) {
  for (const GaugeCase& c : kGauges) {
    SCOPED_TRACE(c.what);
    const PixelRange area = ScaleArea(c.height, c.lineHeight);
    for (int y = area.top; y <= area.bottom; ++y)
      EXPECT_EQ(ValueToPixel(c.limits, area, PixelToValue(c.limits, area, y)), y);
  }
}

TEST(GaugeMath, TicksAreRoundNumbersAcrossTheScaleWithLabelsThatDoNotOverlap) {
  for (const GaugeCase& c : kGauges) {
    SCOPED_TRACE(c.what);
    const PixelRange area = ScaleArea(c.height, c.lineHeight);
    const GaugeScaleEnds ends = ScaleEnds(c.limits);
    const double step = TickStep(ends.Span(), area.Height(), c.lineHeight);
    ASSERT_GT(step, 0.0);
    // 1, 2.5 or 5 times a power of ten.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    // For a step of 25 the logarithm is about 1.398, the floor makes the divisor 10 and the
    // mantissa is 2.5. The 1e-9 added before the floor keeps a power of ten whose logarithm comes
    // out a hair too low from giving a mantissa of 10.
    EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2.5) < 1e-9 || std::abs(mantissa - 5) < 1e-9)
        << step;

    const std::vector<double> ticks = TickValues(ends, step);
    ASSERT_GE(ticks.size(), 2u);
    // From the bottom end to the top end, one step apart, none outside.
    EXPECT_GE(ticks.front(), ends.bottom - 1e-9 * step);
    // Less than one step may remain at either end, otherwise a tick that fits is missing. The
    // tolerances scale with the step so that they suit a range of 2.5 as well as one of 30000.
    EXPECT_LT(ticks.front() - ends.bottom, step);
    EXPECT_LE(ticks.back(), ends.top + 1e-9 * step);
    EXPECT_LT(ends.top - ticks.back(), step);
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i] - ticks[i - 1], step, 1e-9 * step) << i;
    // Zero, where the scale has it, is a tick and a plain zero (never printed "-0.0").
    if (ends.bottom <= 0 && ends.top >= 0) {
      // std::find compares with ==, for which -0.0 equals 0.0, so the sign bit has to be checked
      // separately.
      const auto z = std::find(ticks.begin(), ticks.end(), 0.0);
      ASSERT_NE(z, ticks.end());
      EXPECT_FALSE(std::signbit(*z));
    }

    // Every second tick carries a label one text line high: the labels neither overlap nor
    // stand needlessly far apart.
    std::vector<int> labelRows;
    // Counting in multiples of the step from zero, not by index, keeps the label on zero whichever
    // tick comes first. Negative even multiples also leave a remainder of 0.
    for (double t : ticks)
      if (std::lround(t / step) % 2 == 0) labelRows.push_back(ValueToPixel(c.limits, area, t));
    ASSERT_GE(labelRows.size(), 2u);
    for (size_t i = 1; i < labelRows.size(); ++i) {
      // Ticks ascend while their rows descend, hence the earlier row minus the later one. With
      // 12-pixel lines the gap must be 12 to 59 pixels.
      EXPECT_GE(labelRows[i - 1] - labelRows[i], c.lineHeight) << i;
      EXPECT_LT(labelRows[i - 1] - labelRows[i], 5 * c.lineHeight) << i;
    }
  }
}

TEST(GaugeMath, ScaleAreaStartsBelowTheTexts) {
  EXPECT_EQ(ScaleArea(300, 10).top, 62);
  EXPECT_EQ(ScaleArea(300, 10).bottom, 295);
  EXPECT_EQ(ScaleArea(40, 10).Height(), 0);  // too small: empty, never upside down
}

// A step of 0 means "no ticks", and TickValues must accept it. For the largest double on 100 rows
// with 12-pixel lines, 1e307 would put labels, two steps apart, about 11 pixels from each other,
// which is too close; 2.5e307 puts them about 28 apart.
TEST(GaugeMath, DegenerateScalesNeitherDivideByZeroNorLoop) {
  // Minimum equal to maximum, no height, or no finite span: no ticks, the bar sits on its end.
  const GaugeLimits flat = Limits(0, 0);
  const PixelRange area{50, 150};
  EXPECT_EQ(TickStep(ScaleEnds(flat).Span(), area.Height(), 12), 0.0);
  EXPECT_EQ(ValueToPixel(flat, area, 10), 150);
  EXPECT_EQ(ZeroLine(flat, area), 150);
  EXPECT_EQ(TickStep(200, 0, 12), 0.0);
  EXPECT_EQ(TickStep(200, -20, 12), 0.0);
  EXPECT_EQ(TickStep(std::numeric_limits<double>::infinity(), 100, 12), 0.0);
  EXPECT_EQ(TickStep(std::numeric_limits<double>::quiet_NaN(), 100, 12), 0.0);
  // The largest finite span still ends the search within the finite decades.
  EXPECT_DOUBLE_EQ(TickStep(std::numeric_limits<double>::max(), 100, 12), 2.5e307);
  EXPECT_TRUE(TickValues(ScaleEnds(flat), 0.0).empty());
  const GaugeLimits same = Limits(40, 40);
  EXPECT_EQ(ValueToPixel(same, {0, 0}, 40), 0);
}

// The key and Shift give the step: 0.1 for an arrow with Shift, 1 for an arrow alone, 10 for a
// page key. StepSetpoint adds it, keeps the decimals of the format and stays within the limits, so
// 95 + 10 ends at 100.
TEST(GaugeMath, SetpointKeysAndRounding) {
  struct Case {
    const char* format;
    ESetpointKey key;
    bool shift;
    double from, to;
  } const cases[] = {
      {"%.0f", ESetpointKey::UP, true, 5, 5},  // 5.1 has no decimals to keep
      {"%.1f", ESetpointKey::UP, true, 5, 5.1},        {"%.1f", ESetpointKey::DOWN, true, 5, 4.9},
      {"%.0f", ESetpointKey::UP, false, 5, 6},         {"%.0f", ESetpointKey::DOWN, false, 5, 4},
      {"%.0f", ESetpointKey::PAGE_UP, false, 5, 15},   {"%.0f", ESetpointKey::PAGE_DOWN, false, 5, -5},
      {"%.0f", ESetpointKey::PAGE_UP, false, 95, 100},  // limited to the maximum
      {"%.2f", ESetpointKey::UP, true, 0.2, 0.3},       // no binary residue left over
  };
  const GaugeLimits l = Limits(-100, 100);
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(StepSetpoint(l, c.format, c.from, SetpointKeyStep(c.key, c.shift)), c.to)
        << c.format << " from " << c.from;
}

// The width in "%8.3f" and text after the conversion do not count. -1 stands apart from 0: "%g"
// has no fixed number of decimals, while "%d" has none.
TEST(GaugeMath, FormatDecimals) {
  const std::pair<const char*, int> cases[] = {{"%.0f", 0}, {"%.1f", 1}, {"%8.3f", 3}, {"%f", 6},
                                               {"%d", 0},   {"%g", -1},  {"", 0},      {"%.2lf rpm", 2}};
  for (const auto& [format, decimals] : cases) EXPECT_EQ(FormatDecimals(format), decimals) << format;
}

TEST(GaugeMath, TypedSetpoints) {
  // This setting outlives the test, so the last line sets the point again. The checks between are
  // EXPECTs, since a failing ASSERT would return before that line.
  SetRadixText(",");
  const GaugeLimits l = Limits(-100, 100);
  double v = -1;
  EXPECT_TRUE(ParseSetpointText("12,5", l, v));
  EXPECT_DOUBLE_EQ(v, 12.5);
  // Unlike a key step, a typed number beyond the limits is refused, not moved to the limit: 101
  // and -100,5 both fail against -100..100.
  for (const char* bad : {"", "-", "12,5x", "101", "-100,5", "abc", "1e999"})
    EXPECT_FALSE(ParseSetpointText(bad, l, v)) << bad;
  EXPECT_TRUE(ParseSetpointText("-60", Limits(0, 100, kGaugeUpperOnly), v));  // -maximum is the lower end
  SetRadixText(".");
}

// The pointer can be grabbed up to 5 rows away. Row 40 lies above a pointer at row 100, so the
// click raises the value by 10; row 160 lowers it. A click at row 96 is on the pointer and steps
// nothing.
TEST(GaugeMath, ClicksBesideThePointerStepTowardsThem) {
  EXPECT_TRUE(GrabsPointer(105, 100));
  EXPECT_FALSE(GrabsPointer(106, 100));
  EXPECT_EQ(ClickStep(40, 100), 10);
  EXPECT_EQ(ClickStep(160, 100), -10);
  EXPECT_EQ(ClickStep(96, 100), 0);
}

TEST(GaugeMath, StatusWindowLayout) {
  StatusLayoutInput in;
  in.width = 800;
  in.height = 600;
  in.lineHeight = 12;
  in.speed = in.speedSetpoint = true;
  in.torque = in.torqueSetpoint = true;
  in.bars = 5;
  in.maxPreferredWidth = 60;
  in.panel = true;
  in.panelPreferredHeight = 50;
  const StatusLayout out = LayOutStatusWindow(in);
  // u = (800 - 21*2 - 10) / 7 = 106; x0 = (800 - 127*2 - 106*5) / 2 = 8
  // P = max((600-12-10)/8 = 72, 60) = 72; G = 600 - 12 - 72 - 10 = 506
  EXPECT_EQ(out.panelHeight, 72);
  EXPECT_EQ(out.gaugeHeight, 506);
  // Each rectangle is inset by 2 on the left and 4 in width and height: 8 + 2 = 10, 127 - 4 = 123
  // and 506 - 4 = 502. The 127 is the unit of 106 plus 21 for the setpoint.
  EXPECT_EQ(out.speed, (LayoutRect{10, 12, 123, 502}));
  EXPECT_EQ(out.torque, (LayoutRect{137, 12, 123, 502}));
  ASSERT_EQ(out.bars.size(), 5u);
  // The bars begin after two gauges of 127, at 10 + 254 = 264, and adjoin without gaps.
  EXPECT_EQ(out.bars[0], (LayoutRect{264, 12, 105, 502}));
  EXPECT_EQ(out.bars[4].x, 264 + 4 * 105);
  EXPECT_EQ(out.panel, (LayoutRect{10, 12 + 506 + 7, 800 - 16 - 4, 68}));

  // Too narrow for every gauge: the width is raised; a small window: the panel's own height.
  in.width = 100;
  in.height = 300;
  const StatusLayout narrow = LayOutStatusWindow(in);
  // Seven gauges of the preferred 60 plus 10 need 430. For the height, (300 - 12 - 10) / 8 = 34 is
  // below the floor of 60, so the panel gets 60.
  EXPECT_EQ(narrow.width, 7 * 60 + 10);
  EXPECT_EQ(narrow.panelHeight, 60);

  // Plain gauges only and no panel: no setpoint width, the panel band keeps 54.
  StatusLayoutInput plain;
  plain.width = 400;
  plain.height = 300;
  plain.lineHeight = 10;
  plain.speed = plain.torque = true;
  plain.maxPreferredWidth = 50;
  const StatusLayout p = LayOutStatusWindow(plain);
  // Two gauges share 400 - 10 = 390, which makes 195 each and 191 after the inset.
  EXPECT_EQ(p.speed, (LayoutRect{7, 10, 191, 300 - 10 - 54 - 10 - 4}));
  EXPECT_EQ(p.torque.x, 7 + 195);
  EXPECT_EQ(p.panel, LayoutRect{});

  // Nothing at all: no division by the gauge count.
  const StatusLayout none = LayOutStatusWindow(StatusLayoutInput{});
  EXPECT_TRUE(none.bars.empty());
}

// The two mode buttons share the third column, each 30 high, half of the 60 that the others have.
// Without them the status text moves into that column at x = 215.
TEST(GaugeMath, ControlPanelLayout) {
  const PanelLayout with = LayOutControlPanel(425, 70, true);
  EXPECT_EQ(with.buttons[0], (LayoutRect{5, 5, 100, 60}));
  EXPECT_EQ(with.buttons[1], (LayoutRect{110, 5, 100, 60}));
  EXPECT_EQ(with.buttons[2], (LayoutRect{215, 5, 100, 30}));
  EXPECT_EQ(with.buttons[3], (LayoutRect{215, 35, 100, 30}));
  EXPECT_EQ(with.statusText, (LayoutRect{320, 5, 100, 17}));
  const PanelLayout without = LayOutControlPanel(325, 70, false);
  EXPECT_EQ(without.buttons[1], (LayoutRect{110, 5, 100, 60}));
  EXPECT_EQ(without.buttons[2], LayoutRect{});
  EXPECT_EQ(without.statusText.x, 215);
}

TEST(GaugeMath, FocusOrder) {
  // Panel buttons: Tab runs START, STOP, Speed, Torque; without mode buttons STOP leaves.
  EXPECT_EQ(NextPanelButton(1, false, true), 2);
  // -1 means that the focus leaves the panel instead of wrapping round inside it.
  EXPECT_EQ(NextPanelButton(1, false, false), -1);
  EXPECT_EQ(NextPanelButton(0, true, true), -1);
  EXPECT_EQ(NextPanelButton(3, false, true), -1);
  EXPECT_EQ(EntryPanelButton(true, true), 3);
  EXPECT_EQ(EntryPanelButton(true, false), 1);
  // Window: forwards speed, torque, panel (trend); backwards speed, (trend,) panel, torque.
  const std::array<bool, kStatusChildren> noTrend{true, true, true, false}, all{true, true, true, true};
  // Indexes 0 to 3 are speed, torque, panel and trend. Absent children are skipped and the ends
  // wrap, so the search must stop by itself when none is present; it then returns -1.
  const struct {
    int from;
    bool backwards;
    std::array<bool, kStatusChildren> present;
    int next;
  } steps[] = {
      {0, false, noTrend, 1},
      {2, false, noTrend, 0},
      {0, true, noTrend, 2},
      {2, true, noTrend, 1},
      {0, false, {true, false, true, false}, 2},
      {0, false, {false, false, false, false}, -1},
      {2, false, all, 3},
      {3, false, all, 0},
      {0, true, all, 3},
      {3, true, all, 2},
      {1, false, {true, true, false, true}, 3},
  };
  for (const auto& s : steps)
    EXPECT_EQ(NextStatusChild(s.from, s.backwards, s.present), s.next) << s.from << (s.backwards ? " back" : "");
}

TEST(GaugeMath, IndicatorAnimation) {
  IndicatorState s;
  s.group = 0;
  std::vector<bool> shown;
  for (int i = 0; i < 8; ++i) {
    // The state is recorded before the step, so the starting state counts as the first of the four
    // visible ones.
    shown.push_back(s.SymbolVisible());
    s.Step(50);
  }
  EXPECT_EQ(shown, (std::vector<bool>{true, true, true, true, false, false, false, false}));

  // A fresh state drops the blink progress, so the position starts from 0: one step of -15 on a
  // strip 40 wide gives -15 + 40 = 25.
  s = IndicatorState{};
  s.group = 2;
  s.SetMotorSpeed(-159);  // a tenth, toward zero: -15
  EXPECT_EQ(s.speed, -15);
  s.Step(40);
  EXPECT_EQ(s.position, 25);  // wrapped round the left edge
  s.Step(0);                  // a strip with no width neither divides nor moves
  EXPECT_EQ(s.position, 0);
  s.group = 1;
  s.SetMotorSpeed(500);
  s.Step(40);
  EXPECT_EQ(s.position, 0);  // only running and limiting move
}

}  // namespace
