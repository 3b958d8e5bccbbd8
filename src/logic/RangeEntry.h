#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// What a range edit accepts: special-value names, then numbers within the bounds.
struct RangeRule {
  std::vector<std::string> names;  // compared ignoring case
  double minimum = 0.0;
  double maximum = 0.0;
  // 1: minimum..maximum; 0: also -maximum..-minimum; anything else: nothing is valid.
  int rangeMode = 1;
  // 0: any sign; 1: x >= 0; 2: x <= 0.
  int signRule = 0;
  std::string separator = ".";  // the display decimal separator
  std::string unit;             // may follow the number; empty: nothing may
};

// What is wrong with a typed text, so that the user can be told.
enum class ERangeText {
  VALID,
  OTHER_SEPARATOR,  // a number with the decimal separator the display does not use
  WRONG_UNIT,       // a number followed by a text that is not the unit
  NOT_A_NUMBER,
  OUT_OF_RANGE  // a number outside the range or against the sign rule
};

ERangeText CheckRangeText(const RangeRule& rule, std::string_view text);
bool IsValidRangeText(const RangeRule& rule, std::string_view text);
// The number of a text that CheckRangeText reads as a number (its unit left out).
double RangeTextNumber(const RangeRule& rule, std::string_view text);

// The message for a text the editor refused, by what is wrong with it: its number (for the
// title) and its text. `range` is the parameter's range as the status bar shows it, with the
// unit; only a number out of range (or no number at all) is told the range.
struct RangeTextMessage {
  int number = 0;
  std::string text;
};
RangeTextMessage MessageForRangeText(ERangeText problem, const RangeRule& rule, std::string_view typed,
                                     const std::string& range);

// Whether `text` names one of `names`, ignoring case; the index of the first, or -1.
int FindNameNoCase(const std::vector<std::string>& names, std::string_view text);

// A rectangle in the coordinates of the window that holds it.
struct EditorRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const EditorRect&) const = default;
};

// Where the number editor's panel and its parts go for a Value cell.
struct NumberEditorLayout {
  EditorRect panel;   // in the list's coordinates
  EditorRect edit;    // inside the panel
  EditorRect button;  // inside the panel; empty without special values
  EditorRect list;    // inside the panel; empty while the list is closed
  bool listAbove = false;
};

// `left`, `top`, `right`: the Value cell in the list's coordinates; `parentHeight`: the
// height the open list must fit in below the panel, or else it goes above.
NumberEditorLayout LayoutNumberEditor(int left, int top, int right, int lineHeight, int specialCount, bool listOpen,
                                      int parentHeight);

}  // namespace korvane
