/*
 * Turns a refused number entry into the message shown for it, and works out where the inline
 * number editor sits over a Value cell. Both functions are pure: the message depends only on the
 * problem, the rule and the typed text, and the layout only on the cell's geometry and the list
 * state.
 */
#include "RangeEntry.h"

#include "MessageIds.h"
#include "Strings.h"

namespace korvane {

namespace {

// An empty separator in the rule means a point.
std::string_view Separator(const RangeRule& rule) {
  return rule.separator.empty() ? std::string_view(".") : std::string_view(rule.separator);
}

}  // namespace

RangeTextMessage MessageForRangeText(ERangeText problem, const RangeRule& rule, std::string_view typed,
                                     const std::string& range) {
  const std::string rangeLine = "\n\n" + LoadString(STR_RANGE_LABEL) + range;
  switch (problem) {
    case ERangeText::VALID: return {};
    case ERangeText::OTHER_SEPARATOR: {
      const std::string sep(Separator(rule));
      const char other = sep == "," ? '.' : ',';
      std::string example;
      // Rebuilds the user's own number with the right separator: with "," expected, a number part
      // of 12.5 is shown as 12,5.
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
  // One line per special value.
  const int listHeight = specialCount * lineHeight;
  // With top 50, line height 16 and 3 values, the list ends at 50 + 18 + 48 = 116, so a parent
  // height of 116 still takes it below.
  if (top + h + listHeight <= parentHeight) {
    l.list = {0, h, w, listHeight};
    l.panel.height = h + listHeight;
  } else {
    l.listAbove = true;
    l.panel = {left, top - listHeight, w, h + listHeight};
    l.list = {0, 0, w, listHeight};
    // The panel's top moved up by the list height, so the parts move down by the same amount and
    // the edit field stays put over its cell.
    l.edit.y = listHeight + 3;
    l.button.y = listHeight + 3;
  }
  return l;
}

}  // namespace korvane
