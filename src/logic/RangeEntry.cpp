#include "RangeEntry.h"

#include "MessageIds.h"
#include "ParamInput.h"
#include "PlainText.h"
#include "ReadNumber.h"
#include "Strings.h"

namespace korvane {

int FindNameNoCase(const std::vector<std::string>& names, std::string_view text) {
  for (size_t i = 0; i < names.size(); ++i)
    if (EqualsIgnoringCase(names[i], text)) return static_cast<int>(i);
  return -1;
}

namespace {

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

}  // namespace

ERangeText CheckRangeText(const RangeRule& rule, std::string_view typed) {
  if (FindNameNoCase(rule.names, typed) >= 0) return ERangeText::VALID;
  const std::string_view sep = Separator(rule);
  const TypedNumber split = SplitTypedNumber(typed, sep, rule.unit);
  switch (split.kind) {
    case ETypedNumber::NUMBER: break;
    case ETypedNumber::OTHER_SEPARATOR: return ERangeText::OTHER_SEPARATOR;
    case ETypedNumber::WRONG_UNIT: return ERangeText::WRONG_UNIT;
    case ETypedNumber::NOT_A_NUMBER: return ERangeText::NOT_A_NUMBER;
  }
  const std::string_view text = split.number;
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
  if (rule.rangeMode == 0)
    return inRange || (-rule.maximum <= x && x <= -rule.minimum) ? ERangeText::VALID : ERangeText::OUT_OF_RANGE;
  return ERangeText::OUT_OF_RANGE;
}

bool IsValidRangeText(const RangeRule& rule, std::string_view text) {
  return CheckRangeText(rule, text) == ERangeText::VALID;
}

double RangeTextNumber(const RangeRule& rule, std::string_view text) {
  const TypedNumber split = SplitTypedNumber(text, Separator(rule), rule.unit);
  return ReadWithSeparator(split.kind == ETypedNumber::NOT_A_NUMBER ? text : std::string_view(split.number),
                           Separator(rule));
}

RangeTextMessage MessageForRangeText(ERangeText problem, const RangeRule& rule, std::string_view typed,
                                     const std::string& range) {
  const std::string rangeLine = "\n\n" + LoadString(STR_RANGE_LABEL) + range;
  switch (problem) {
    case ERangeText::VALID: return {};
    case ERangeText::OTHER_SEPARATOR: {
      const std::string sep(Separator(rule));
      const char other = sep == "," ? '.' : ',';
      std::string example;
      for (const char c : SplitTypedNumber(typed, sep, rule.unit).number)
        example += c == other ? sep : std::string(1, c);
      return {MSG_WRONG_DECIMAL_SEPARATOR,
              ReplaceFirst(ReplaceFirst(LoadString(MSG_WRONG_DECIMAL_SEPARATOR), "%1", sep), "%2", example)};
    }
    case ERangeText::WRONG_UNIT:
      if (rule.unit.empty()) return {MSG_NO_UNIT, LoadString(MSG_NO_UNIT)};
      return {MSG_WRONG_UNIT, ReplaceFirst(LoadString(MSG_WRONG_UNIT), "%1", rule.unit)};
    case ERangeText::NOT_A_NUMBER: return {MSG_NOT_A_NUMBER, LoadString(MSG_NOT_A_NUMBER) + rangeLine};
    case ERangeText::OUT_OF_RANGE: return {MSG_VALUE_OUT_OF_RANGE, LoadString(MSG_VALUE_OUT_OF_RANGE) + rangeLine};
  }
  return {};
}

NumberEditorLayout LayoutNumberEditor(int left, int top, int right, int lineHeight, int specialCount, bool listOpen,
                                      int parentHeight) {
  NumberEditorLayout l;
  const int h = lineHeight + 2;
  const int w = right - left;
  l.panel = {left, top, w, h};
  if (specialCount <= 0) {
    l.edit = {2, 3, w - 7, h - 5};
    return l;
  }
  l.edit = {2, 3, w - 22, h - 5};
  l.button = {w - 22, 3, 20, h - 5};
  if (!listOpen) return l;
  const int listHeight = specialCount * lineHeight;
  if (top + h + listHeight <= parentHeight) {
    l.list = {0, h, w, listHeight};
    l.panel.height = h + listHeight;
  } else {
    l.listAbove = true;
    l.panel = {left, top - listHeight, w, h + listHeight};
    l.list = {0, 0, w, listHeight};
    l.edit.y = listHeight + 3;
    l.button.y = listHeight + 3;
  }
  return l;
}

}  // namespace korvane
