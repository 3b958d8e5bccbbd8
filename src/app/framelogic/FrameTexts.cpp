/*
 * Composes the main frame's texts: window titles, the range and default text, and the language
 * warning. Fixed words come from LoadString and the rest from the arguments, and nothing is kept
 * between calls. A title part is made first, and ComposeFrameTitle then appends the name of the
 * window shown.
 */
#include "FrameTexts.h"

#include "EdsFile.h"
#include "EdsHeader.h"
#include "MessageIds.h"
#include "NumericLocale.h"
#include "Radix.h"
#include "Strings.h"

namespace korvane {

namespace {

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
  // An empty search text would match at every position and the loop would never end.
  if (what.empty()) return text;
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

}  // namespace

std::string ComposeTitlePart(double softwareVersion, const CModelInfo* model, const std::string* fileDescription,
                             bool limp) {
  std::string title = LoadString(STR_KORVANE);
  if (fileDescription && !fileDescription->empty()) title += " - " + *fileDescription;
  if (model) {
    title += " - " + model->name;
    // A size such as "1.5" reads "1,5" where the decimal separator is a comma.
    title += " - " + ReplaceAll(model->size, ".", RadixText());
    // The version is formatted like any number shown, then given its point back: a
    // software version reads "3.7" in every language.
    const std::string radix = RadixText();
    std::string version = FormatDouble("%.1f", softwareVersion);
    if (radix != ".") version = ReplaceAll(version, radix, ".");
    title += " - " + LoadString(STR_SW) + version;
  }
  if (limp) title += " - " + LoadString(STR_LIMP_MODE);
  return title;
}

std::string ComposeTitlePart(const CEdsFile* sheet, const CModelInfo* model, const std::string* fileDescription,
                             bool limp) {
  // Without a data sheet there is no version to show, so no model part either.
  return ComposeTitlePart(sheet ? sheet->GetSoftwareVersion() : 0.0, sheet ? model : nullptr, fileDescription, limp);
}

std::string ComposeFrameTitle(const std::string& titlePart, EFrameWindow window) {
  return titlePart + " - " + LoadString(window == EFrameWindow::STATUS ? STR_STATUS : STR_PARAMETERS);
}

std::string ComposeRangeDefaultText(const std::string& range, const std::string& defaultText) {
  std::string text;
  // The two tabs belong to the range part, so a default shown alone has none in front.
  if (!range.empty()) text = LoadString(STR_RANGE_LABEL) + range + "\t\t";
  if (!defaultText.empty()) text += LoadString(STR_DEFAULT_LABEL) + defaultText;
  return text;
}

std::string ComposeLanguageWarning(const std::string& windowName) {
  std::string text = LoadString(MSG_LANGUAGE_NOT_IN_SHEET);
  text = ReplaceAll(text, "TABNAME", windowName);
  return ReplaceAll(text, "LANGNAME", LoadString(STR_LANGUAGE_NAME));
}

}  // namespace korvane
