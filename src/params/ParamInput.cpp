/*
 * Turns text typed for a parameter value into a number, or says why it cannot be one. A typed text
 * is first compared with the accepted names, then split into number and unit, and the bare number
 * is checked character by character before it is read and compared with the range. ParseUserValue
 * sits on top: it looks up the parameter, resolves entry names, and checks numbers against the
 * limits as the display format shows them.
 */
#include "ParamInput.h"

#include <strings.h>

#include <regex>

#include "DisplayFormat.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "PlainText.h"
#include "ReadNumber.h"

namespace korvane {

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  // Equal sizes come first: strncasecmp then has a bound valid for both views, which need not end
  // in a null.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A limit as the editor gets it: the shown text read back. Exponent formats are taken
// in fixed point, since the reader ignores exponents.
double LimitAsShown(std::string_view format, double value) {
  // Reading back the shown text lets users type the limit they see: 99.996 shown with two decimals
  // is 100.00, and 100 is then accepted.
  std::string text = FormatDisplay(format, value, ENumericLocale::ENGLISH);
  if (text.find_first_of("eE") != std::string::npos) text = FileValueText(format, value);
  return ReadNumber(text);
}

}  // namespace

TypedNumber SplitTypedNumber(std::string_view text, std::string_view radix, std::string_view unit) {
  const size_t from = text.find_first_not_of(" \t");
  const std::string trimmed = from == std::string_view::npos
                                  ? std::string()
                                  : std::string(text.substr(from, text.find_last_not_of(" \t") - from + 1));
  // Either separator is read here; which one is right is decided below.
  static const std::regex numberThenRest(R"(([+-]?(?:\d+(?:[.,]\d*)?|[.,]\d+)(?:[eE][+-]?\d+)?)\s*(.*))");
  TypedNumber result;
  std::smatch m;
  // The match refers into `trimmed`, which must therefore stay a named string. "12,5 Hz" splits
  // into "12,5" and "Hz".
  if (!std::regex_match(trimmed, m, numberThenRest)) return result;
  const std::string rest = m[2];
  // More of a number after a blank ("5 5", "5 .5") is no unit.
  if (!rest.empty() && std::string_view("0123456789+-.,").find(rest.front()) != std::string_view::npos) return result;
  result.number = m[1];
  // The unit is matched exactly, case included, and is judged before the separator, so "12,5 kg"
  // for a rule in Hz reports the unit. The number is already stored for RangeTextNumber, which
  // reads it regardless.
  if (!rest.empty() && (unit.empty() || rest != unit)) {
    result.kind = ETypedNumber::WRONG_UNIT;
    return result;
  }
  const char other = radix == "," ? '.' : ',';
  result.kind = result.number.find(other) == std::string::npos ? ETypedNumber::NUMBER : ETypedNumber::OTHER_SEPARATOR;
  return result;
}

int FindNameNoCase(const std::vector<std::string>& names, std::string_view text) {
  for (size_t i = 0; i < names.size(); ++i)
    if (EqualsIgnoringCase(names[i], text)) return static_cast<int>(i);
  return -1;
}

namespace {

// ReadWithSeparator steps by the separator's length and would never end on an empty one, so a
// point stands in.
std::string_view Separator(const RangeRule& rule) {
  return rule.separator.empty() ? std::string_view(".") : std::string_view(rule.separator);
}

// The reader takes "." (or ","); another separator is turned into a point.
double ReadWithSeparator(std::string_view text, std::string_view sep) {
  std::string dotted;
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, sep.size()) == sep) {
      dotted += '.';
      i += sep.size();
    } else {
      dotted += text[i++];
    }
  }
  return ReadNumber(dotted);
}

// The number alone, without blanks or unit, against the rule's signs, separator and range.
ERangeText CheckRangeNumber(const RangeRule& rule, std::string_view text) {
  const std::string_view sep = Separator(rule);
  // In mode 0 the range also counts mirrored around zero, so a minus is possible even with a
  // positive minimum, unless sign rule 1 forbids it.
  const bool minusAllowed = rule.minimum < 0.0 || (rule.rangeMode == 0 && rule.signRule != 1);
  bool sawSeparator = false;
  bool anyDigit = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      anyDigit = true;
      ++i;
    } else if (c == '+' && i == 0) {
      ++i;
    } else if (c == '-' && i == 0) {
      // A negative number where none is allowed is a number out of range.
      if (!minusAllowed) return ERangeText::OUT_OF_RANGE;
      ++i;
    } else if (text.substr(i, sep.size()) == sep && !sawSeparator) {
      sawSeparator = true;
      i += sep.size();
    } else {
      // An exponent ends here too: "1e3" gets through SplitTypedNumber as a number but is refused
      // for its "e".
      return ERangeText::NOT_A_NUMBER;
    }
  }
  // A sign or the separator alone is no number.
  if (!anyDigit) return ERangeText::NOT_A_NUMBER;
  const double x = ReadWithSeparator(text, sep);
  if (rule.signRule == 1 && x < 0.0) return ERangeText::OUT_OF_RANGE;
  if (rule.signRule == 2 && x > 0.0) return ERangeText::OUT_OF_RANGE;
  const bool inRange = rule.minimum <= x && x <= rule.maximum;
  if (rule.rangeMode == 1) return inRange ? ERangeText::VALID : ERangeText::OUT_OF_RANGE;
  // With limits 5 and 10, -7 is valid here because it lies between -10 and -5.
  if (rule.rangeMode == 0)
    return inRange || (-rule.maximum <= x && x <= -rule.minimum) ? ERangeText::VALID : ERangeText::OUT_OF_RANGE;
  return ERangeText::OUT_OF_RANGE;
}

}  // namespace

ERangeText CheckRangeText(const RangeRule& rule, std::string_view typed) {
  // Names are tried first, on the untrimmed text, so a name that starts like a number is not
  // split.
  if (FindNameNoCase(rule.names, typed) >= 0) return ERangeText::VALID;
  const TypedNumber split = SplitTypedNumber(typed, Separator(rule), rule.unit);
  switch (split.kind) {
    case ETypedNumber::NUMBER: break;
    case ETypedNumber::OTHER_SEPARATOR: return ERangeText::OTHER_SEPARATOR;
    case ETypedNumber::WRONG_UNIT: return ERangeText::WRONG_UNIT;
    case ETypedNumber::NOT_A_NUMBER: return ERangeText::NOT_A_NUMBER;
  }
  return CheckRangeNumber(rule, split.number);
}

bool IsValidRangeText(const RangeRule& rule, std::string_view text) {
  return CheckRangeText(rule, text) == ERangeText::VALID;
}

double RangeTextNumber(const RangeRule& rule, std::string_view text) {
  const TypedNumber split = SplitTypedNumber(text, Separator(rule), rule.unit);
  // Makes no validity check: a wrong unit or separator still yields the number part, and text that
  // could not be split is read whole.
  return ReadWithSeparator(split.kind == ETypedNumber::NOT_A_NUMBER ? text : std::string_view(split.number),
                           Separator(rule));
}

bool IsValidRangeText(std::string_view text, double minimum, double maximum, std::string_view radix,
                      const std::vector<std::string>& acceptedNames) {
  if (FindNameNoCase(acceptedNames, text) >= 0) return true;
  RangeRule rule;
  rule.minimum = minimum;
  rule.maximum = maximum;
  rule.separator = std::string(radix);
  // Goes straight to the number check without splitting, so a blank or a unit makes the text
  // invalid.
  return CheckRangeNumber(rule, text) == ERangeText::VALID;
}

UserValue ParseUserValue(const CParamSet& set, std::string_view name, std::string_view text, std::string_view language,
                         std::string_view radix) {
  UserValue result;
  const CParamInfo* info = set.FindParamInfo(name);
  if (!info) {
    result.status = USER_VALUE_UNKNOWN_PARAM;
    return result;
  }
  if (info->GetAccess() != READ_WRITE && info->GetAccess() != WRITE_ONLY) {
    result.status = USER_VALUE_READ_ONLY;
    return result;
  }
  if (!set.HasValue(name)) {
    result.status = USER_VALUE_NOT_STORED;
    return result;
  }
  if (info->IsEnumerated()) {
    const CEnumEntry* match = nullptr;
    for (const CEnumEntry& e : info->GetEntries()) {
      // An exact match ends the search; the first match that differs only in case is kept as a
      // fallback. With "off" listed before "Off", typing "Off" picks the second.
      const auto t = e.texts.Lookup(language);
      if (t && *t == text) {
        match = &e;
        break;
      }
      if (!match && t && EqualNoCase(*t, text)) match = &e;
    }
    if (!match) {
      result.status = USER_VALUE_UNKNOWN_ENUM;
      return result;
    }
    result.value = match->value;
    return result;
  }
  std::vector<std::string> names;
  for (const CEnumEntry& e : info->GetEntries()) {
    const auto t = e.texts.Lookup(language);
    if (!t) continue;
    if (EqualNoCase(*t, text)) {
      // Entry values of a numerical parameter are raw numbers, while the result is in user units,
      // hence the conversion.
      result.value = RawToEngineering(set, name, e.value);
      return result;
    }
    names.emplace_back(*t);
  }
  const std::string format = info->GetDisplayFormat();
  const double minimum = LimitAsShown(format, set.GetMin(name));
  const double maximum = LimitAsShown(format, set.GetMax(name));
  if (!IsValidRangeText(text, minimum, maximum, radix, names)) {
    result.status = USER_VALUE_OUT_OF_RANGE;
    return result;
  }
  result.value = ReadNumber(text);
  return result;
}

}  // namespace korvane
