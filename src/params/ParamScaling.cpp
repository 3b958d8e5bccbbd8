/*
 * Converts between the raw numbers in a drive's registers and engineering values, and turns values
 * and limits into display text. The conversions resolve the scaling operands first, reading linked
 * ones from the set, then apply (offset + raw) * base * multiplier / divider or its inverse.
 * RawToEngineering rounds with RoundEngineering and checks the result with EngineeringToRaw, so a
 * change to one of the three affects the round trip of the others. CParamSet calls these functions
 * to store values, and they read its values back. Nothing is cached, so a changed linked value
 * takes effect on the next call.
 */
#include "ParamScaling.h"

#include <cmath>

#include "DisplayFormat.h"
#include "ParamSet.h"

namespace korvane {

namespace {

// The initial values are the identity scaling, (0 + raw) * 1 * 1 / 1, which a parameter that is
// not numerical keeps.
struct Operands {
  double o = 0.0, b = 1.0, m = 1.0, d = 1.0;
};

// A link yields the linked parameter's engineering value, not its raw one. GetValue answers 0 for
// a name without a stored value, so a link used as divider can become 0 and callers must test for
// that.
double Resolve(const CParamSet& set, const CScalingOperand& op) {
  return op.isLink ? set.GetValue(op.link) : op.constant;
}

Operands ResolveOperands(const CParamSet& set, const CParamInfo& info) {
  Operands r;
  if (const CNumerParamInfo* numer = NumerOf(&info)) {
    const CScalingFormula& f = numer->GetScaling();
    r.o = Resolve(set, f.offset);
    r.b = Resolve(set, f.base);
    r.m = Resolve(set, f.multiplier);
    r.d = Resolve(set, f.divider);
  }
  return r;
}

double Pow10(int p) { return std::pow(10.0, static_cast<double>(p)); }

// floor() that takes a value within representation error of a whole number as that number.
// A fixed absolute epsilon stops working once values pass a few hundred steps (27672 tenths
// divided back comes out as 27671.999999999996), so the allowance grows with the value.
double StableFloor(double t) {
  const double n = std::nearbyint(t);
  // The absolute part covers values near 0, the relative part large ones. At 27672 the allowance
  // is about 2.9e-8, well above the 4e-12 error, yet far too small to lift a real fraction such as
  // 0.9.
  if (std::abs(t - n) <= 1e-9 + std::abs(t) * 1e-12) return n;
  return std::floor(t);
}

bool IsFloatType(ESecondaryType type) { return type == DT_FLOAT32 || type == DT_FLOAT64; }

// Whether two raw values are the same register contents for the type.
bool SameRaw(ESecondaryType type, double a, double b) {
  // A 32-bit register cannot hold every double, so both sides are narrowed first. Otherwise 0.1
  // computed as a double would differ from the 0.1 read back from the register.
  if (type == DT_FLOAT32) return static_cast<float>(a) == static_cast<float>(b);
  return a == b;
}

}  // namespace

bool TruncateToInt32(double value, int& result) {
  // The test must come before the cast, which is undefined for a value that does not fit. The
  // bounds are exclusive and lie one beyond the integer range because the fraction is dropped:
  // 2147483647.9 still fits and gives 2147483647.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return false;  // also NaN
  result = static_cast<int>(value);
  return true;
}

// The cast is unchecked, so this holds only while IsNumerical is true for CNumerParamInfo objects
// alone.
const CNumerParamInfo* NumerOf(const CParamInfo* info) {
  return info && info->IsNumerical() ? static_cast<const CNumerParamInfo*>(info) : nullptr;
}

// CParamSet::SetDefaults uses this to pick the parameters that must wait until their operands have
// been set.
bool HasScalingLinks(const CParamInfo* info) {
  const CNumerParamInfo* numer = NumerOf(info);
  if (!numer) return false;
  const CScalingFormula& f = numer->GetScaling();
  return f.offset.isLink || f.base.isLink || f.multiplier.isLink || f.divider.isLink;
}

double GetResolution(const CParamSet& set, std::string_view name) {
  return GetResolution(set, set.FindParamInfo(name));
}

double GetResolution(const CParamSet& set, const CParamInfo* info) {
  if (!info) return 0.0;
  const Operands op = ResolveOperands(set, *info);
  const int p = DecimalPlaces(info->GetDisplayFormat());
  double f;
  switch (info->GetSecondaryType()) {
    case DT_FLOAT32:
    // A float register has no whole raw step, so one unit of the last displayed decimal takes its
    // place, 0.01 with two decimals.
    case DT_FLOAT64: f = Pow10(-p); break;
    case DT_BOOL:
    case DT_SIGNED_INT8:
    case DT_UNSIGNED_INT8:
    case DT_SIGNED_INT16:
    case DT_UNSIGNED_INT16:
    case DT_SIGNED_INT32:
    case DT_UNSIGNED_INT32: f = 1.0; break;
    default: f = op.o; break;
  }
  // 0 means that there is no usable step. RoundEngineering then answers 0, and DriveKeptValue
  // allows no deviation.
  if (op.d == 0.0) return 0.0;
  const double q = ((op.o + f) * op.b * op.m) / op.d;
  return std::isfinite(q) ? q : 0.0;
}

bool DriveKeptValue(const CParamSet& set, const CParamInfo* info, double sent, double held) {
  if (!info) return sent == held;
  if (SameRaw(info->GetSecondaryType(), sent, held)) return true;
  if (!IsFloatType(info->GetSecondaryType())) return false;
  // The sign is dropped because a negative operand makes the resolution negative. With a
  // resolution of 0.01, a held value 0.004 away from the sent one counts as kept and one 0.006
  // away does not.
  const double q = std::fabs(GetResolution(set, info));
  if (!(q > 0.0)) return false;
  return std::fabs(RawToEngineering(set, info, held) - RawToEngineering(set, info, sent)) < q / 2;
}

double RoundEngineering(const CParamSet& set, std::string_view name, double value) {
  return RoundEngineering(set, set.FindParamInfo(name), value);
}

double RoundEngineering(const CParamSet& set, const CParamInfo* info, double value) {
  if (!info || !info->IsNumerical()) return value;
  const double m = Pow10(DecimalPlaces(info->GetDisplayFormat()));
  // Adding 0.5 before the floor rounds to the nearest decimal, with halves going up: at one
  // decimal 2.34 becomes 23.9, then 23, then 2.3, while -2.25 becomes -2.2.
  double y = StableFloor(value * m + 0.5) / m;
  // Beyond double range the decimal rounding means nothing; keep the value itself.
  if (!std::isfinite(y)) y = value;
  const double q = GetResolution(set, info);
  if (q == 0.0) return 0.0;
  // The second step moves the value onto a multiple of the resolution by flooring, not to the
  // nearest one: 2.3 on a grid of 0.5 gives 4.6 steps, so 4, and the answer is 2.0.
  const double r = StableFloor(y / q) * q;
  return std::isfinite(r) ? r : y;
}

double RawToEngineering(const CParamSet& set, std::string_view name, double raw) {
  return RawToEngineering(set, set.FindParamInfo(name), raw);
}

double RawToEngineering(const CParamSet& set, const CParamInfo* info, double raw) {
  if (!info || !info->IsNumerical()) return raw;
  const Operands op = ResolveOperands(set, *info);
  if (op.d == 0.0) return 0.0;
  const double x = ((op.o + raw) * op.b * op.m) / op.d;
  if (!std::isfinite(x)) return 0.0;
  // Take a divider of 10 and raw 123, which is 12.3. At one decimal the rounded 12.3 converts back
  // to 123 and is returned. At no decimals the rounded 12 converts back to 120, so the test below
  // returns the exact 12.3.
  const double rounded = RoundEngineering(set, info, x);
  // Where the display precision or the resolution grid cannot hold this raw value (a format
  // coarser than the raw step, an offset, a float between display steps), the rounded value
  // would write back as another raw value: keep the exact value instead, so that reading a
  // drive and writing it back never changes it.
  if (!SameRaw(info->GetSecondaryType(), EngineeringToRaw(set, info, rounded), raw)) return x;
  return rounded;
}

double EngineeringToRaw(const CParamSet& set, std::string_view name, double value) {
  return EngineeringToRaw(set, set.FindParamInfo(name), value);
}

double EngineeringToRaw(const CParamSet& set, const CParamInfo* info, double value) {
  if (!info || !info->IsNumerical()) return value;
  const Operands op = ResolveOperands(set, *info);
  // Every raw value means 0 then; the sheet's default is the one the drive is sure to take.
  const double fallback = info->GetDefault(set.GetModelSize());
  if (op.m == 0.0 || op.b == 0.0) return fallback;
  // This inverts the formula in RawToEngineering. Dividing by multiplier and base is possible
  // because both were found to be nonzero above; a divider of 0 needs no test, as it leaves just
  // the negated offset.
  const double exact = op.d * value / op.m / op.b - op.o;
  // Floating-point registers carry the fraction; integer registers take whole steps.
  const double raw = IsFloatType(info->GetSecondaryType()) ? exact : StableFloor(exact);
  return std::isfinite(raw) ? raw : fallback;
}

double RoundFileValue(const CParamSet& set, const CParamInfo* info, double value) {
  if (!info || !info->IsNumerical() || !std::isfinite(value)) return value;
  const Operands op = ResolveOperands(set, *info);
  if (op.m != 0.0 && op.b != 0.0 && op.d != 0.0) {
    // The file holds the display text of a raw value; the raw value nearest to it is the one
    // that was saved whenever its text is the text read.
    double raw = op.d * value / op.m / op.b - op.o;
    switch (info->GetSecondaryType()) {
      case DT_FLOAT32: raw = static_cast<float>(raw); break;
      case DT_FLOAT64: break;
      // Nearest is needed here, not the floor EngineeringToRaw uses. With a divider of 3 and one
      // decimal, raw 7 is 2.333 and shows as 2.3. Reading 2.3 gives 6.9, which nearest takes to 7
      // and a floor would take to 6. The texts compared below then agree, and 2.333 is returned.
      default: raw = std::nearbyint(raw); break;
    }
    if (std::isfinite(raw)) {
      const double candidate = RawToEngineering(set, info, raw);
      // Equal values have equal texts; only a difference needs the texts compared.
      if (candidate == value) return candidate;
      const std::string& format = info->GetDisplayFormat();
      if (FileValueText(format, candidate) == FileValueText(format, value)) return candidate;
    }
  }
  return RoundEngineering(set, info, value);
}

bool FindHiddenRawStep(const CParamSet& set, const CParamInfo* info, double& raw) {
  const CNumerParamInfo* numer = NumerOf(info);
  if (!numer) return false;
  const std::string& size = set.GetModelSize();
  const double lo = numer->GetMin(size), hi = numer->GetMax(size);
  const ESecondaryType type = info->GetSecondaryType();
  const std::string& format = info->GetDisplayFormat();
  const double shown = Pow10(-DecimalPlaces(format));
  const double step = IsFloatType(type) ? shown : 1.0;
  // A FLOAT32 step is narrowed so that the scan visits values the register can hold. If the step
  // is too small to change a large value, that value is compared with itself and the scan stops
  // there.
  auto next = [&](double r) { return type == DT_FLOAT32 ? static_cast<float>(r + step) : r + step; };
  if (!(lo + step <= hi)) return false;
  // The scaling is linear, so one raw step has the same size everywhere.
  const double engStep = std::abs(RawToEngineering(set, info, next(lo)) - RawToEngineering(set, info, lo));
  // The small margin keeps a raw step equal to the display step from counting as finer through
  // representation error. A step of 0.01 shown with one decimal passes.
  if (!(engStep < shown * (1.0 - 1e-9))) return false;
  raw = lo;
  // The scan starts at the lower limit and covers at most 10000 steps. If no pair with equal texts
  // turns up, raw stays at the lower limit and the answer is still true. When the answer is false,
  // raw is not written.
  for (double r = lo; r + step <= hi && r < lo + 10000 * step; r = next(r)) {
    if (FileValueText(format, RawToEngineering(set, info, r)) ==
        FileValueText(format, RawToEngineering(set, info, next(r)))) {
      raw = r;
      break;
    }
  }
  return true;
}

std::string UnitText(const CParamInfo& info, std::string_view language) {
  std::string unit;
  if (!info.GetUnit(language, unit) || unit == kNoUnit) return std::string();
  return unit;
}

std::string UnitText(const CParamSet& set, std::string_view name, std::string_view language) {
  const CParamInfo* info = set.FindParamInfo(name);
  return info ? UnitText(*info, language) : std::string();
}

std::string FormatValue(const CParamSet& set, std::string_view name, double value, std::string_view language) {
  const CParamInfo* info = set.FindParamInfo(name);
  if (!info) return std::string();
  if (info->IsNumerical()) {
    std::string text;
    if (!info->GetEntries().empty()) {
      int k;
      // Entries are keyed by raw number, so the engineering value is converted back first: with a
      // divider of 10, 12.3 looks for entry 123.
      if (TruncateToInt32(EngineeringToRaw(set, name, value), k)) {
        if (const CEnumEntry* e = info->FindEntry(k)) e->texts.Find(language, text);
      }
    }
    // Reached with an empty text when no entry matches or the match supplied no name, so a
    // numerical parameter still shows its number.
    if (text.empty()) text = FormatDisplay(info->GetDisplayFormat(), value);
    return text;
  }
  if (info->IsEnumerated()) {
    int k;
    // An enumerated value is stored unscaled. Adding 0.5 before truncating lets 2.9999999 find
    // entry 3.
    if (TruncateToInt32(value + 0.5, k)) {
      if (const CEnumEntry* e = info->FindEntry(k)) {
        std::string text;
        e->texts.Find(language, text);
        return text;
      }
    }
    return kUnrecognisedEnum;
  }
  return std::string();
}

std::string ValueText(const CParamSet& set, std::string_view name, std::string_view language) {
  return FormatValue(set, name, set.GetValue(name), language);
}

std::string LongNameOf(const CParamSet& set, const std::string& name, const std::string& language) {
  const CParamInfo* p = set.FindParamInfo(name);
  std::string text;
  if (p && p->GetLongName(language, text) && !text.empty()) return text;
  return name;
}

std::string DefaultText(const CParamSet& set, std::string_view name, std::string_view language) {
  return FormatValue(set, name, set.GetDefault(name), language);
}

std::string MinText(const CParamSet& set, std::string_view name) {
  const CParamInfo* info = set.FindParamInfo(name);
  if (!info || !info->IsNumerical()) return std::string();
  // The set's GetMin is used because it scales the limit for the set's model and brings it to
  // display precision.
  return FormatDisplay(info->GetDisplayFormat(), set.GetMin(name));
}

std::string MaxText(const CParamSet& set, std::string_view name) {
  const CParamInfo* info = set.FindParamInfo(name);
  if (!info || !info->IsNumerical()) return std::string();
  return FormatDisplay(info->GetDisplayFormat(), set.GetMax(name));
}

std::string RangeText(const CParamSet& set, std::string_view name, std::string_view language) {
  const CParamInfo* info = set.FindParamInfo(name);
  if (!info || !info->IsNumerical()) return std::string();
  const CNumerParamInfo* numer = NumerOf(info);
  const std::string& size = set.GetModelSize();
  const double rawMin = numer->GetMin(size);
  const double rawMax = numer->GetMax(size);
  const double engMin = RawToEngineering(set, name, rawMin);
  const double engMax = RawToEngineering(set, name, rawMax);
  // Tells whether a raw limit has a special-value name. An entry with an empty name counts as
  // none, so the limit is shown as a number.
  auto specialText = [&](double raw, std::string& text) {
    int k;
    if (!TruncateToInt32(raw, k)) return false;
    const CEnumEntry* e = info->FindEntry(k);
    return e && e->texts.Find(language, text) && !text.empty();
  };
  std::string tMin, tMax;
  const bool hasMin = specialText(rawMin, tMin);
  const bool hasMax = specialText(rawMax, tMax);
  const std::string format = info->GetDisplayFormat();
  double step = 0.0;
  if (hasMin || hasMax) {
    const double scale = std::pow(10.0, static_cast<double>(DecimalPlaces(format)));
    // The resolution is rounded up to the display precision, since a smaller step could vanish in
    // the text: 0.25 at one decimal becomes 0.3.
    step = std::ceil(GetResolution(set, name) * scale) / scale;
    if (!std::isfinite(step)) step = 0.0;
  }
  // A named limit is followed by the first ordinary number inside it. With a minimum of 0 named
  // OFF, a step of 0.1 and a maximum of 10, the text reads OFF,0.1..10.0 at one decimal.
  const std::string low = hasMin ? tMin + "," + FormatDisplay(format, engMin + step) : FormatDisplay(format, engMin);
  const std::string high = hasMax ? FormatDisplay(format, engMax - step) + "," + tMax : FormatDisplay(format, engMax);
  return low + ".." + high;
}

}  // namespace korvane
