/*
 * Turns typed text into a checked engineering value, then that value into the raw one for the
 * drive. Both steps branch on whether the set holds a value for the parameter: if so, the set's
 * own parsing and storing are used, otherwise names, limits, rounding and scaling are handled
 * here.
 */
#include "ValueInput.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "MessageIds.h"
#include "ParamInput.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "StatusTexts.h"
#include "Strings.h"

namespace korvane {

bool ParseStrictNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "12x" leaves `end` at the x and fails;
  // "inf" parses without an error and needs the finite test.
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool ParseTypedValue(const CParamSet& set, const CParamInfo& p, const std::string& language, const std::string& text,
                     double& value, std::string& error) {
  const std::string& name = p.GetSystemName();
  if (set.HasValue(name)) {
    const UserValue v = ParseUserValue(set, name, text, language, LoadString(STR_RADIX_POINT));
    switch (v.status) {
      case USER_VALUE_OK: value = v.value; return true;
      case USER_VALUE_UNKNOWN_ENUM:
        error = "'" + text + "' is not one of the values of " + name + ": " + EntryNames(p, language);
        return false;
      case USER_VALUE_OUT_OF_RANGE: {
        const std::string unit = UnitText(set, name, language);
        error = name + " = " + text + " is out of range; " + LoadString(STR_RANGE_LABEL) +
                RangeText(set, name, language) + (unit.empty() ? "" : " " + unit);
        return false;
      }
      default:
        error = "'" + name + "' cannot be written: its access is " + AccessTypeKeyword(p.GetAccess());
        return false;
    }
  }
  for (const CEnumEntry& e : p.GetEntries()) {
    const auto t = e.texts.Lookup(language);
    if (t && *t == text) {
      // Entries of a parameter that is not enumerated hold raw numbers, so they are scaled to
      // match a typed number.
      value = p.IsEnumerated() ? e.value : RawToEngineering(set, name, e.value);
      return true;
    }
  }
  double x = 0;
  // An enumerated parameter takes names only, so "3" is refused unless an entry is called that;
  // for others both limits are included.
  if (p.IsEnumerated() || !ParseStrictNumber(text, x) || !(x >= set.GetMin(name) && x <= set.GetMax(name))) {
    error = name + ": '" + text + "' is " +
            (p.IsEnumerated() ? "not one of its values: " + EntryNames(p, language)
                              : "not a number within " + RangeText(set, name, language));
    return false;
  }
  value = x;
  return true;
}

double RawForTypedValue(CParamSet& set, const CParamInfo& p, double value) {
  const std::string& n = p.GetSystemName();
  if (set.HasValue(n)) {
    set.SetValueFromUser(n, value);
    return set.GetRawForDrive(n);
  }
  // Rounded before scaling, so the raw value comes from the rounded number, not the typed one.
  return p.IsEnumerated() ? value : EngineeringToRaw(set, n, RoundEngineering(set, n, value));
}

}  // namespace korvane
