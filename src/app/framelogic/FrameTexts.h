#pragma once
#include <string>

namespace korvane {

class CEdsFile;
struct CModelInfo;

// The main frame's two windows; the value is the window's place in the frame's stack.
enum class EFrameWindow : int { PARAMS = 0, STATUS = 1 };

// The title part of one window: "Korvane", then " - " and the file description when there
// is one, then model name, model size (with the display decimal separator) and "SW" with
// the sheet's software version (always with a point), then the limp-mode text.
std::string ComposeTitlePart(const CEdsFile* sheet, const CModelInfo* model, const std::string* fileDescription,
                             bool limp);
// The same from the parts (sheet version instead of the sheet), for callers and tests
// without a data sheet object.
std::string ComposeTitlePart(double softwareVersion, const CModelInfo* model, const std::string* fileDescription,
                             bool limp);

// The frame title: the current window's title part, " - " and "Parameters" or "Status".
std::string ComposeFrameTitle(const std::string& titlePart, EFrameWindow window);

// Status-bar pane 1: "Range = <range>\t\tDefault = <default>", each part only when its
// text is not empty.
std::string ComposeRangeDefaultText(const std::string& range, const std::string& defaultText);

// The warning that a data sheet lacks the display language, for the named window.
std::string ComposeLanguageWarning(const std::string& windowName);

}  // namespace korvane
