/*
 * Does the arithmetic for gauges, the keyboard setpoint, the window layout and the status
 * indicator, without drawing anything. ScaleEnds turns the limits into the values at the ends of
 * the scale; ValueToPixel, PixelToValue and ZeroLine map between those values and the rows of an
 * area such as ScaleArea gives, and a step from TickStep feeds TickValues. Stepped and typed
 * setpoints are held to the same GaugeLimits. Only GaugeLimits and IndicatorState carry state from
 * one call to the next.
 */
#include "GaugeMath.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Radix.h"
#include "ValueInput.h"

namespace korvane {

void GaugeLimits::SetMin(double v) {
  min = v;
  if (max < min) max = min;
}

void GaugeLimits::SetMax(double v) {
  max = v;
  if (min > max) min = max;
}

// A positive minimum does not lift small values: with limits 20 to 100 and both directions, 5
// stays 5, because ScaleEnds then starts the scale at 0. Likewise a maximum of 0 or less stops
// values at 0, not at the maximum.
double LimitGaugeValue(const GaugeLimits& l, double v) {
  if (std::isnan(v)) return 0.0;
  if (l.max > 0) {
    v = std::min(v, l.max);
  } else if (v > 0) {
    v = 0;
  }
  // The barred direction reads as standstill, for either direction alike.
  if (l.direction == kDirectionForward && v < 0) v = 0;
  if (l.direction == kDirectionReverse && v > 0) v = 0;
  if (l.limitType == kGaugeUpperAndLower) {
    if (l.min <= 0) {
      v = std::max(v, l.min);
    } else if (v < 0) {
      v = 0;
    }
  } else {
    v = std::max(v, -std::abs(l.max));
  }
  return v;
}

// The ends take in zero, which ZeroLine relies on. With both directions, limits 20 to 100 give a
// scale from 100 down to 0, and -100 to -20 give 0 down to -100. A reverse-only gauge with a
// positive minimum gets a span of 0.
GaugeScaleEnds ScaleEnds(const GaugeLimits& l) {
  const double lower = l.limitType == kGaugeUpperOnly ? -std::abs(l.max) : l.min;
  const double upper = l.limitType == kGaugeUpperOnly ? std::abs(l.max) : l.max;
  if (l.direction == kDirectionForward) return {std::max(upper, 0.0), 0.0};
  if (l.direction == kDirectionReverse) return {0.0, std::min(lower, 0.0)};
  if (l.limitType == kGaugeUpperOnly) return {upper, lower};
  if (lower >= 0) return {std::max(upper, 0.0), 0.0};
  if (upper <= 0) return {0.0, lower};
  return {upper, lower};
}

PixelRange ScaleArea(int height, int lineHeight) {
  PixelRange r;
  r.top = 3 * lineHeight + 32;
  r.bottom = std::max(r.top, height - 5);
  return r;
}

int ValueToPixel(const GaugeLimits& limits, const PixelRange& area, double v) {
  const GaugeScaleEnds ends = ScaleEnds(limits);
  const double span = ends.Span();
  // Written as !(span > 0) so that a NaN span is caught too, before anything is divided by it.
  if (!(span > 0) || !std::isfinite(span)) return area.bottom;
  // On a scale of -100 to 100 over rows 80 to 195, the value 50 gives f = 0.25 and row 80 + 29 =
  // 109.
  const double f = (ends.top - LimitGaugeValue(limits, v)) / span;
  return area.top + static_cast<int>(std::lround(std::clamp(f, 0.0, 1.0) * area.Height()));
}

double PixelToValue(const GaugeLimits& limits, const PixelRange& area, int y) {
  const GaugeScaleEnds ends = ScaleEnds(limits);
  if (area.Height() <= 0) return ends.bottom;
  // Multiplying by the span first keeps the division in floating point. Rows are whole numbers, so
  // the way back is not exact: row 109 in the example of ValueToPixel reads about 49.57.
  return ends.top - ends.Span() * (y - area.top) / area.Height();
}

int ZeroLine(const GaugeLimits& limits, const PixelRange& area) {
  const GaugeScaleEnds ends = ScaleEnds(limits);
  const double span = ends.Span();
  if (!(span > 0) || !std::isfinite(span)) return area.bottom;
  return area.top + static_cast<int>(std::lround(ends.top / span * area.Height()));
}

double TickStep(double span, int areaHeight, int lineHeight) {
  if (!(span > 0) || !std::isfinite(span) || areaHeight <= 0) return 0.0;
  const double need = lineHeight / 2.0 + 2.0;
  // Spacing grows tenfold per decade, so a finite span is passed within a few hundred decades.
  double decade = 1.0;
  for (int k = 0; k < 400; ++k, decade *= 10.0) {
    // For a span of 200 on 115 pixels with lines of 16, a spacing of 10 pixels is needed: step 10
    // gives 5.75, step 25 gives about 14.4 and is taken.
    for (double base : {0.05, 0.1, 0.25}) {
      const double step = base * decade;
      if (step / span * areaHeight >= need) return step;
    }
    if (!std::isfinite(decade)) break;
  }
  return 0.0;
}

std::vector<double> TickValues(const GaugeScaleEnds& ends, double step) {
  std::vector<double> out;
  if (!(step > 0) || !(ends.Span() > 0)) return out;
  // The 1e-9 saves an end tick that the division puts just short of a whole number: 0.3 / 0.1
  // comes out slightly under 3.
  const double first = std::ceil(ends.bottom / step - 1e-9);
  const double last = std::floor(ends.top / step + 1e-9);
  if (last - first > 10000) return out;  // a step far too fine for the span is a caller's fault
  // i * step may come out as -0 or a hair off zero, which prints as "-0.0".
  for (double i = first; i <= last; ++i) out.push_back(i == 0 ? 0.0 : i * step);
  return out;
}

int FormatDecimals(const std::string& format) {
  const size_t pct = format.find('%');
  if (pct == std::string::npos) return 0;
  size_t i = pct + 1;
  while (i < format.size() && std::strchr("-+ #0", format[i])) ++i;
  while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
  int precision = -1;
  if (i < format.size() && format[i] == '.') {
    ++i;
    precision = 0;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
      precision = precision * 10 + (format[i++] - '0');
  }
  while (i < format.size() && std::strchr("hlLqjzt", format[i])) ++i;
  if (i >= format.size()) return 0;
  switch (format[i]) {
    case 'f':
    case 'F':
    case 'e':
    // Without a precision printf uses 6. The cap of 15 keeps the power of ten in RoundToFormat
    // exact in a double.
    case 'E': return precision < 0 ? 6 : std::min(precision, 15);
    case 'g':
    case 'G': return -1;
    default: return 0;
  }
}

double RoundToFormat(double v, const std::string& format) {
  const int decimals = FormatDecimals(format);
  if (decimals < 0 || !std::isfinite(v)) return v;
  const double f = std::pow(10.0, decimals);
  return std::round(v * f) / f;
}

double SetpointKeyStep(ESetpointKey key, bool shift) {
  switch (key) {
    case ESetpointKey::PAGE_UP: return 10.0;
    case ESetpointKey::PAGE_DOWN: return -10.0;
    case ESetpointKey::UP: return shift ? 0.1 : 1.0;
    case ESetpointKey::DOWN: return shift ? -0.1 : -1.0;
  }
  return 0.0;
}

double StepSetpoint(const GaugeLimits& limits, const std::string& format, double keyboard, double step) {
  // Limiting must come last. With a maximum of 99.5 and "%.0f", 99 + 1 limited first would be
  // 99.5, and rounding would lift it to 100 again.
  return LimitGaugeValue(limits, RoundToFormat(keyboard + step, format));
}

bool ParseSetpointText(const std::string& text, const GaugeLimits& limits, double& value) {
  double v = 0;
  if (!ParseStrictNumber(RadixToDot(text), v)) return false;
  const double lower = limits.limitType == kGaugeUpperOnly ? -std::abs(limits.max) : limits.min;
  // A number out of range is refused, not clamped, and `value` keeps its old content.
  if (v < lower || v > limits.max) return false;
  value = v;
  return true;
}

bool GrabsPointer(int clickY, int pointerY) { return std::abs(clickY - pointerY) <= kPointerGrab; }

double ClickStep(int clickY, int pointerY) {
  if (GrabsPointer(clickY, pointerY)) return 0.0;
  // Rows count downwards, so a smaller row means a higher value: a click at 100 with the pointer
  // at 109 gives +10.
  return clickY < pointerY ? 10.0 : -10.0;
}

int PreferredGaugeWidth(int minTextWidth, int maxTextWidth, bool setpointGauge) {
  return std::max(minTextWidth, maxTextWidth) + 26 + (setpointGauge ? kSetpointExtraWidth : 0);
}

StatusLayout LayOutStatusWindow(const StatusLayoutInput& in) {
  StatusLayout out;
  const int setpoints = (in.speed && in.speedSetpoint ? 1 : 0) + (in.torque && in.torqueSetpoint ? 1 : 0);
  const int gauges = (in.speed ? 1 : 0) + (in.torque ? 1 : 0) + std::clamp(in.bars, 0, 5);
  const int plain = gauges - setpoints;
  const int W = std::max(in.width, gauges * in.maxPreferredWidth + 10);
  const int H = in.height;
  const int h = in.lineHeight;
  out.width = W;
  const int g = in.speed && in.speedSetpoint ? kSetpointExtraWidth : 0;
  // With W = 400 and speed and torque both having a setpoint, u = (400 - 42 - 10) / 2 = 174 and x0
  // = 5, so the gauges start at 7 and 202.
  const int u = gauges > 0 ? (W - g * setpoints - 10) / gauges : 0;
  // Without gauges the general formula would give W / 2 and leave the panel no width, hence the
  // fixed margin of 5.
  const int x0 = u == 0 ? 5 : (W - (g + u) * setpoints - u * plain) / 2;
  const int panelMin = in.panel ? in.panelPreferredHeight + 10 : 54;
  const int P = std::max((H - h - 10) / 8, panelMin);
  const int G = H - h - P - 10;
  out.gaugeTop = h;
  out.gaugeHeight = G;
  out.panelHeight = P;
  auto size = [](int v) { return std::max(v, 0); };
  int x = x0 + 2;
  if (in.speed) {
    const int slot = in.speedSetpoint ? g + u : u;
    out.speed = {x, h, size(slot - 4), size(G - 4)};
    x += slot;
  }
  if (in.torque) {
    const int slot = in.torqueSetpoint ? g + u : u;
    out.torque = {x, h, size(slot - 4), size(G - 4)};
    x += slot;
  }
  for (int i = 0; i < std::clamp(in.bars, 0, 5); ++i) {
    out.bars.push_back({x, h, size(u - 1), size(G - 4)});
    x += u - 1;
  }
  if (in.panel) out.panel = {x0 + 2, h + G + 7, size(W - 2 * x0 - 4), size(P - 4)};
  return out;
}

PanelLayout LayOutControlPanel(int width, int height, bool modeButtons) {
  PanelLayout out;
  // With mode buttons the 25 is five gaps of 5 around four columns: a width of 425 gives b = 100.
  // The status column takes what remains.
  const int b = std::max((width - 25) / (modeButtons ? 4 : 3), 0);
  const int bh = std::max(height - 10, 0);
  int x = 5;
  out.buttons[0] = {x, 5, b, bh};
  x += b + 5;
  out.buttons[1] = {x, 5, b, bh};
  x += b + 5;
  if (modeButtons) {
    const int half = bh / 2;
    out.buttons[2] = {x, 5, b, half};
    out.buttons[3] = {x, 5 + half, b, bh - half};
    x += b + 5;
  }
  const int cw = std::max(width - x - 5, 0);
  out.statusText = {x, 5, cw, std::min(17, bh)};
  out.indicator = {x, 5 + out.statusText.h + 2, cw, std::max(bh - out.statusText.h - 2, 0)};
  return out;
}

int NextPanelButton(int current, bool backwards, bool modeButtons) {
  const int count = modeButtons ? 4 : 2;
  if (current < 0 || current >= count) return -1;
  const int next = current + (backwards ? -1 : 1);
  return next < 0 || next >= count ? -1 : next;
}

int EntryPanelButton(bool backwards, bool modeButtons) { return backwards ? (modeButtons ? 3 : 1) : 0; }

int NextStatusChild(int current, bool backwards, const std::array<bool, kStatusChildren>& present) {
  // Forwards 0 -> 1 -> 2 -> 3 -> 0; backwards 0 -> 3 -> 2 -> 1 -> 0.
  int c = current;
  // The fourth step comes back to a valid `current`, so a lone child keeps the focus.
  for (int i = 0; i < kStatusChildren; ++i) {
    c = backwards ? (c + kStatusChildren - 1) % kStatusChildren : (c + 1) % kStatusChildren;
    // The remainder keeps the sign of a negative number: a start of -2 going forwards would
    // otherwise index present[-1].
    if (c < 0) c = 0;
    if (present[c]) return c;
  }
  return -1;
}

void IndicatorState::SetMotorSpeed(double v) {
  // Clamped before the cast, because converting a double that does not fit an int is undefined. A
  // value of -57 gives -5.
  speed = std::isfinite(v) ? static_cast<int>(std::trunc(std::clamp(v, -1e6, 1e6) / 10.0)) : 0;
}

void IndicatorState::Step(int width) {
  blink = (blink + 1) % 8;
  if (group != 2 && group != 3) return;
  if (width <= 0) {
    position = 0;
    return;
  }
  // The second modulo brings a negative sum back into the strip: position 3, speed -10 and width
  // 50 give 43.
  position = ((position + speed) % width + width) % width;
}

bool IndicatorState::SymbolVisible() const {
  if (group == 0 || group == 4) return blink < 4;
  // These groups show steadily; a number outside 0 to 4, such as the initial -1, shows nothing.
  return group == 1 || group == 2 || group == 3;
}

}  // namespace korvane
