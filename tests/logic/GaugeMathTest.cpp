#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "GaugeMath.h"
#include "Radix.h"

using namespace korvane;

namespace {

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
  for (const LimitCase& c : cases) EXPECT_DOUBLE_EQ(LimitGaugeValue(c.limits, c.in), c.out) << c.what;
}

TEST(GaugeMath, SettingOneLimitBeyondTheOtherMovesIt) {
  GaugeLimits l = Limits(-100, 100);
  l.SetMin(150);
  EXPECT_EQ(l.max, 150);
  l.SetMax(-20);
  EXPECT_EQ(l.min, -20);
  EXPECT_EQ(l.max, -20);
}

struct ScaleCase {
  const char* what;
  GaugeLimits limits;
  double span;
  int zero;  // zero line on a scale from pixel 0 to 100
};

TEST(GaugeMath, ScaleSpanAndZeroLine) {
  const ScaleCase cases[] = {
      {"upper only", Limits(0, 100, kGaugeUpperOnly), 200, 50},
      {"minimum below zero", Limits(-50, 150), 200, 75},
      {"both at or above zero", Limits(20, 100), 100, 100},
      {"both at or below zero", Limits(-80, -10), 80, 0},
      {"forward only", Limits(-100, 100, kGaugeUpperAndLower, kDirectionForward), 100, 100},
      {"reverse only", Limits(-100, 100, kGaugeUpperAndLower, kDirectionReverse), 100, 0},
      {"reverse only, upper only", Limits(0, 60, kGaugeUpperOnly, kDirectionReverse), 60, 0},
  };
  const PixelRange area{0, 100};
  for (const ScaleCase& c : cases) {
    EXPECT_DOUBLE_EQ(ScaleEnds(c.limits).Span(), c.span) << c.what;
    EXPECT_EQ(ZeroLine(c.limits, area), c.zero) << c.what;
  }
}

TEST(GaugeMath, ValueAndPixelAgree) {
  const GaugeLimits l = Limits(-50, 150);
  const PixelRange area{40, 240};
  EXPECT_EQ(ValueToPixel(l, area, 150), 40);
  EXPECT_EQ(ValueToPixel(l, area, -50), 240);
  EXPECT_EQ(ValueToPixel(l, area, 500), 40);  // limited first
  EXPECT_DOUBLE_EQ(PixelToValue(l, area, 140), 50);
}

TEST(GaugeMath, ScaleAreaStartsBelowTheTexts) {
  EXPECT_EQ(ScaleArea(300, 10).top, 62);
  EXPECT_EQ(ScaleArea(300, 10).bottom, 295);
  EXPECT_EQ(ScaleArea(40, 10).Height(), 0);  // too small: empty, never upside down
}

TEST(GaugeMath, TickStep) {
  struct Case {
    double span;
    int height, line;
    double step;
  } const cases[] = {
      {200, 200, 12, 10},   // 8 px needed: 5 gives 5 px, 10 gives 10
      {200, 800, 12, 2.5},  // 2.5 gives 10 px
      {1, 100, 12, 0.1},
      {3000, 200, 12, 250},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(TickStep(c.span, c.height, c.line), c.step) << c.span;
}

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

TEST(GaugeMath, TickValuesAreMultiplesInsideTheScale) {
  EXPECT_EQ(TickValues({100, -50}, 25), (std::vector<double>{-50, -25, 0, 25, 50, 75, 100}));
  EXPECT_EQ(TickValues({10, -7}, 5), (std::vector<double>{-5, 0, 5, 10}));
  // Zero is a plain zero, never -0 (which a label would print as "-0.0").
  for (double v : TickValues({100, 0}, 0.25)) EXPECT_FALSE(v == 0 && std::signbit(v));
}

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

TEST(GaugeMath, FormatDecimals) {
  const std::pair<const char*, int> cases[] = {{"%.0f", 0}, {"%.1f", 1}, {"%8.3f", 3}, {"%f", 6},
                                               {"%d", 0},   {"%g", -1},  {"", 0},      {"%.2lf rpm", 2}};
  for (const auto& [format, decimals] : cases) EXPECT_EQ(FormatDecimals(format), decimals) << format;
}

TEST(GaugeMath, TypedSetpoints) {
  SetRadixText(",");
  const GaugeLimits l = Limits(-100, 100);
  double v = -1;
  EXPECT_TRUE(ParseSetpointText("12,5", l, v));
  EXPECT_DOUBLE_EQ(v, 12.5);
  for (const char* bad : {"", "-", "12,5x", "101", "-100,5", "abc", "1e999"})
    EXPECT_FALSE(ParseSetpointText(bad, l, v)) << bad;
  EXPECT_TRUE(ParseSetpointText("-60", Limits(0, 100, kGaugeUpperOnly), v));  // -maximum is the lower end
  SetRadixText(".");
}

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
  EXPECT_EQ(out.speed, (LayoutRect{10, 12, 123, 502}));
  EXPECT_EQ(out.torque, (LayoutRect{137, 12, 123, 502}));
  ASSERT_EQ(out.bars.size(), 5u);
  EXPECT_EQ(out.bars[0], (LayoutRect{264, 12, 105, 502}));
  EXPECT_EQ(out.bars[4].x, 264 + 4 * 105);
  EXPECT_EQ(out.panel, (LayoutRect{10, 12 + 506 + 7, 800 - 16 - 4, 68}));

  // Too narrow for every gauge: the width is raised; a small window: the panel's own height.
  in.width = 100;
  in.height = 300;
  const StatusLayout narrow = LayOutStatusWindow(in);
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
  EXPECT_EQ(p.speed, (LayoutRect{7, 10, 191, 300 - 10 - 54 - 10 - 4}));
  EXPECT_EQ(p.torque.x, 7 + 195);
  EXPECT_EQ(p.panel, LayoutRect{});

  // Nothing at all: no division by the gauge count.
  const StatusLayout none = LayOutStatusWindow(StatusLayoutInput{});
  EXPECT_TRUE(none.bars.empty());
}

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
  EXPECT_EQ(NextPanelButton(1, false, false), -1);
  EXPECT_EQ(NextPanelButton(0, true, true), -1);
  EXPECT_EQ(NextPanelButton(3, false, true), -1);
  EXPECT_EQ(EntryPanelButton(true, true), 3);
  EXPECT_EQ(EntryPanelButton(true, false), 1);
  // Window: forwards speed, torque, panel (trend); backwards speed, (trend,) panel, torque.
  const std::array<bool, kStatusChildren> noTrend{true, true, true, false}, all{true, true, true, true};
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
    shown.push_back(s.SymbolVisible());
    s.Step(50);
  }
  EXPECT_EQ(shown, (std::vector<bool>{true, true, true, true, false, false, false, false}));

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
