#include "ParamInput.h"

#include <strings.h>

#include <regex>

#include "DisplayFormat.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "ReadNumber.h"

namespace korvane {

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A limit as the editor gets it: the shown text read back. Exponent formats are taken
// in fixed point, since the reader ignores exponents.
double LimitAsShown(std::string_view format, double value) {
  std::string text = FormatDisplay(format, value, ENumericLocale::ENGLISH);
  if (text.find_first_of("eE") != std::string::npos) text = FileValueText(format, value);
  return ReadNumber(text);
}

}  // namespace

bool IsValidRangeText(std::string_view text, double minimum, double maximum, std::string_view radix,
                      const std::vector<std::string>& acceptedNames) {
  for (const std::string& name : acceptedNames)
    if (EqualNoCase(text, name)) return true;
  bool separatorSeen = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      ++i;
    } else if (c == '+' && i == 0) {
      ++i;
    } else if (c == '-' && i == 0 && minimum < 0) {
      ++i;
    } else if (!radix.empty() && text.substr(i, radix.size()) == radix && !separatorSeen) {
      separatorSeen = true;
      i += radix.size();
    } else {
      return false;
    }
  }
  // Something must be left besides signs and separators.
  size_t start = 0;
  while (start < text.size()) {
    if (text[start] == '+' || text[start] == '-')
      ++start;
    else if (!radix.empty() && text.substr(start, radix.size()) == radix)
      start += radix.size();
    else
      break;
  }
  if (start >= text.size()) return false;
  const double x = ReadNumber(text);
  return minimum <= x && x <= maximum;
}

TypedNumber SplitTypedNumber(std::string_view text, std::string_view radix, std::string_view unit) {
  const size_t from = text.find_first_not_of(" \t");
  const std::string trimmed = from == std::string_view::npos
                                  ? std::string()
                                  : std::string(text.substr(from, text.find_last_not_of(" \t") - from + 1));
  // Either separator is read here; which one is right is decided below.
  static const std::regex numberThenRest(R"(([+-]?(?:\d+(?:[.,]\d*)?|[.,]\d+)(?:[eE][+-]?\d+)?)\s*(.*))");
  TypedNumber result;
  std::smatch m;
  if (!std::regex_match(trimmed, m, numberThenRest)) return result;
  const std::string rest = m[2];
  // More of a number after a blank ("5 5", "5 .5") is no unit.
  if (!rest.empty() && std::string_view("0123456789+-.,").find(rest.front()) != std::string_view::npos) return result;
  result.number = m[1];
  if (!rest.empty() && (unit.empty() || rest != unit)) {
    result.kind = ETypedNumber::WRONG_UNIT;
    return result;
  }
  const char other = radix == "," ? '.' : ',';
  result.kind = result.number.find(other) == std::string::npos ? ETypedNumber::NUMBER : ETypedNumber::OTHER_SEPARATOR;
  return result;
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
