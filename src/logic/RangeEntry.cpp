#include "RangeEntry.h"

#include "PlainText.h"
#include "ReadNumber.h"

namespace korvane {

int FindNameNoCase(const std::vector<std::string>& names, std::string_view text) {
  for (size_t i = 0; i < names.size(); ++i)
    if (EqualsIgnoringCase(names[i], text)) return static_cast<int>(i);
  return -1;
}

bool IsValidRangeText(const RangeRule& rule, std::string_view text) {
  if (FindNameNoCase(rule.names, text) >= 0) return true;
  const bool minusAllowed = rule.minimum < 0.0 || (rule.rangeMode == 0 && rule.signRule != 1);
  const std::string_view sep = rule.separator.empty() ? std::string_view(".") : std::string_view(rule.separator);
  bool sawSeparator = false;
  bool anyDigit = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      anyDigit = true;
      ++i;
    } else if (c == '+' && i == 0) {
      ++i;
    } else if (c == '-' && i == 0 && minusAllowed) {
      ++i;
    } else if (text.substr(i, sep.size()) == sep && !sawSeparator) {
      sawSeparator = true;
      i += sep.size();
    } else {
      return false;
    }
  }
  // A sign or the separator alone is no number.
  if (!anyDigit) return false;
  // The reader takes "." (or ","); another separator is turned into a point.
  std::string dotted;
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, sep.size()) == sep) {
      dotted += '.';
      i += sep.size();
    } else {
      dotted += text[i++];
    }
  }
  const double x = ReadNumber(dotted);
  if (rule.signRule == 1 && x < 0.0) return false;
  if (rule.signRule == 2 && x > 0.0) return false;
  const bool inRange = rule.minimum <= x && x <= rule.maximum;
  if (rule.rangeMode == 1) return inRange;
  if (rule.rangeMode == 0) return inRange || (-rule.maximum <= x && x <= -rule.minimum);
  return false;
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
