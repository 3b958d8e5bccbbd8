#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ParamInput.h"

namespace korvane {

// The message for a text the editor refused, by what is wrong with it: its number (for the
// title) and its text. `range` is the parameter's range as the status bar shows it, with the
// unit; only a number out of range (or no number at all) is told the range.
struct RangeTextMessage {
  int number = 0;
  std::string text;
};
RangeTextMessage MessageForRangeText(ERangeText problem, const RangeRule& rule, std::string_view typed,
                                     const std::string& range);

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
