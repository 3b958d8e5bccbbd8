#pragma once
#include <array>
#include <string>
#include <vector>

namespace korvane {

// ---- Gauge scale and value limiting ------------------------------------------------------------

// Limit type numbers as the data sheets give them: 0 the scale runs from -maximum to
// +maximum, 1 from minimum to maximum.
inline constexpr int kGaugeUpperOnly = 0;
inline constexpr int kGaugeUpperAndLower = 1;
// Direction settings: 0 both ways, 1 forward only, 2 reverse only.
inline constexpr int kDirectionBoth = 0;
inline constexpr int kDirectionForward = 1;
inline constexpr int kDirectionReverse = 2;

struct GaugeLimits {
  double min = -100.0;
  double max = 100.0;
  int limitType = kGaugeUpperAndLower;
  int direction = kDirectionBoth;

  // Setting one limit beyond the other moves the other along.
  void SetMin(double v);
  void SetMax(double v);
};

// What a gauge may show of `v`: never beyond the maximum, never against a barred direction
// (a reverse-only drive is the mirror image of a forward-only one), never below the lower end.
double LimitGaugeValue(const GaugeLimits& limits, double v);

// The values at the top and the bottom of the scale; span = top - bottom (0 when the limits
// leave nothing to show).
struct GaugeScaleEnds {
  double top = 0.0;
  double bottom = 0.0;
  double Span() const { return top - bottom; }
};
GaugeScaleEnds ScaleEnds(const GaugeLimits& limits);

// The scale area of a gauge `height` pixels high with text lines `lineHeight` high: from
// 3 lines + 32 below the top to 5 above the bottom. Empty (bottom == top) when too small.
struct PixelRange {
  int top = 0;
  int bottom = 0;
  int Height() const { return bottom - top; }
};
PixelRange ScaleArea(int height, int lineHeight);

// Pixel row of a value on a scale (the value limited first); the bottom when the span is 0.
int ValueToPixel(const GaugeLimits& limits, const PixelRange& area, double v);
// The value at a pixel row (for dragging the keyboard pointer), not limited.
double PixelToValue(const GaugeLimits& limits, const PixelRange& area, int y);
// Pixel row of the zero line.
int ZeroLine(const GaugeLimits& limits, const PixelRange& area);

// The tick step: the first of 0.05, 0.1, 0.25 times 1, 10, 100, ... whose spacing on the
// scale is at least half a text line + 2 pixels. 0 when no tick fits (no span, no height).
double TickStep(double span, int areaHeight, int lineHeight);
// The tick values inside the scale, from the bottom up, multiples of `step`.
std::vector<double> TickValues(const GaugeScaleEnds& ends, double step);

// ---- Keyboard setpoint --------------------------------------------------------------------------

// Decimals of a printf number format ("%.1f" -> 1, "%.0f" -> 0, "%f" -> 6, "%d" -> 0);
// -1 for formats whose decimals are not fixed ("%g").
int FormatDecimals(const std::string& format);
// `v` rounded to the decimals of `format` (unchanged for -1).
double RoundToFormat(double v, const std::string& format);

enum class ESetpointKey { PAGE_UP, PAGE_DOWN, UP, DOWN };
// Page Up +10, Page Down -10, Up +1, Down -1; with Shift, Up +0.1 and Down -0.1.
double SetpointKeyStep(ESetpointKey key, bool shift);
// The keyboard value after a step: rounded to the format, then limited.
double StepSetpoint(const GaugeLimits& limits, const std::string& format, double keyboard, double step);

// A number typed in the setpoint box (with the user's decimal separator): valid when the whole
// text is a finite number within [min, max].
bool ParseSetpointText(const std::string& text, const GaugeLimits& limits, double& value);

// A press within 5 pixels of the keyboard pointer drags it; elsewhere in the scale a click
// steps by 10 towards the click. Returns the step (+10 above, -10 below) or 0 for a drag.
inline constexpr int kPointerGrab = 5;
double ClickStep(int clickY, int pointerY);
bool GrabsPointer(int clickY, int pointerY);

// ---- Gauge and window layout --------------------------------------------------------------------

inline constexpr int kGaugePreferredHeight = 100;
inline constexpr int kSetpointExtraWidth = 21;
// The wider formatted limit + 26 (+ the setpoint column on a setpoint gauge).
int PreferredGaugeWidth(int minTextWidth, int maxTextWidth, bool setpointGauge);

struct LayoutRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const LayoutRect&) const = default;
};

struct StatusLayoutInput {
  int width = 0;  // client size
  int height = 0;
  int lineHeight = 0;  // height of "X"
  bool speed = false, speedSetpoint = false;
  bool torque = false, torqueSetpoint = false;
  int bars = 0;               // bar gauges present (0..5)
  int maxPreferredWidth = 0;  // widest preferred gauge width
  bool panel = false;
  int panelPreferredHeight = 0;
};

struct StatusLayout {
  int width = 0;  // the client width used (raised to fit every gauge)
  LayoutRect speed, torque;
  std::vector<LayoutRect> bars;
  LayoutRect panel;
  int gaugeTop = 0;
  int gaugeHeight = 0;  // G
  int panelHeight = 0;  // P
};
StatusLayout LayOutStatusWindow(const StatusLayoutInput& in);

// Control panel: buttons 0 START, 1 STOP/RESET, 2 Speed Mode, 3 Torque Mode, then the status
// text and the status indicator.
struct PanelLayout {
  std::array<LayoutRect, 4> buttons;  // mode buttons empty without them
  LayoutRect statusText;
  LayoutRect indicator;
};
PanelLayout LayOutControlPanel(int width, int height, bool modeButtons);

// The next panel button for Tab (Shift+Tab backwards), skipping the mode buttons when the
// panel has none; -1 when the focus leaves the panel.
int NextPanelButton(int current, bool backwards, bool modeButtons);
// The first button focused on entering the panel (forwards the first, backwards the last).
int EntryPanelButton(bool backwards, bool modeButtons);

// The window's focus order among speed gauge (0), torque gauge (1), panel (2) and the trend's
// controls (3): forwards speed, torque, panel, trend; backwards speed, trend, panel, torque;
// absent children skipped. -1 if none.
inline constexpr int kStatusChildren = 4;
int NextStatusChild(int current, bool backwards, const std::array<bool, kStatusChildren>& present);

// ---- Status indicator animation -----------------------------------------------------------------

struct IndicatorState {
  int group = -1;
  int blink = 0;
  int position = 0;
  int speed = 0;  // pixels per tick, signed

  // The motor speed value: a tenth of it, truncated toward zero.
  void SetMotorSpeed(double v);
  // One 100 ms step across a strip `width` pixels wide.
  void Step(int width);
  // The blinking symbols (groups 0 and 4) show in the first half of the blink cycle.
  bool SymbolVisible() const;
};

}  // namespace korvane
