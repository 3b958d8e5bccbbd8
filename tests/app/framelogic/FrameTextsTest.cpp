/*
 * Checks the texts shown around the main frame: the window title, the range and default pane of
 * the status bar, and the language warning. A title is built in two steps, a part from version,
 * model, description and limp state, and then the window's name put after it. The separator and
 * locale are shared state set through free functions, so the title cases change them only through
 * a guard object.
 */
#include <gtest/gtest.h>

#include "EdsHeader.h"
#include "FrameTexts.h"
#include "NumericLocale.h"
#include "Radix.h"

namespace korvane {
namespace {

// Display separator and number formatting as a German or English start-up leaves them.
class DisplayRadix {
 public:
  // The old values are taken in the initialiser list, before the body overwrites them.
  DisplayRadix(const char* radix, ENumericLocale locale) : radix_(RadixText()), locale_(GetNumericLocale()) {
    SetRadixText(radix);
    SetNumericLocaleTo(locale);
  }
  ~DisplayRadix() {
    SetRadixText(radix_);
    SetNumericLocaleTo(locale_);
  }

 private:
  std::string radix_;
  ENumericLocale locale_;
};

TEST(FrameTitle, ComposedFromModelVersionDescriptionAndLimpMode) {
  const CModelInfo mk2{2, "Mk2", "7.5"};
  const std::string empty, pump = "Pump 3, north hall";
  struct Case {
    const char* radix;
    ENumericLocale locale;
    const CModelInfo* model;
    // Null and empty descriptions both add nothing to the title. A null model also drops the size
    // and the version.
    const std::string* description;
    bool limp;
    EFrameWindow window;
    const char* title;
  } cases[] = {
      {".", ENumericLocale::ENGLISH, &mk2, &empty, false, EFrameWindow::PARAMS,
       "Korvane - Mk2 - 7.5 - SW3.7 - Parameters"},
      // The size follows the display separator, the version keeps its point.
      {",", ENumericLocale::GERMAN, &mk2, &empty, false, EFrameWindow::PARAMS,
       "Korvane - Mk2 - 7,5 - SW3.7 - Parameters"},
      {".", ENumericLocale::ENGLISH, &mk2, &pump, true, EFrameWindow::PARAMS,
       "Korvane - Pump 3, north hall - Mk2 - 7.5 - SW3.7 - ** LIMP MODE ** - Parameters"},
      {".", ENumericLocale::ENGLISH, nullptr, nullptr, false, EFrameWindow::PARAMS, "Korvane - Parameters"},
      {".", ENumericLocale::ENGLISH, &mk2, nullptr, false, EFrameWindow::STATUS,
       "Korvane - Mk2 - 7.5 - SW3.7 - Status"},
  };
  for (const Case& c : cases) {
    // Lives for one pass, so each case's setting is undone before the next.
    DisplayRadix radix(c.radix, c.locale);
    const std::string part = ComposeTitlePart(3.7, c.model, c.description, c.limp);
    EXPECT_EQ(ComposeFrameTitle(part, c.window), c.title);
  }
}

TEST(FrameTitle, WithoutDataSheetNoModelPartIsShown) {
  const CModelInfo mk2{2, "Mk2", "7.5"};
  const std::string description = "spare";
  EXPECT_EQ(ComposeTitlePart(static_cast<const CEdsFile*>(nullptr), &mk2, &description, false), "Korvane - spare");
}

TEST(StatusBarTexts, RangeAndDefaultParts) {
  // A range brings its two tabs even with no default after it; a default alone has none.
  struct Case {
    const char* range;
    const char* def;
    const char* pane;
  } cases[] = {
      {"0.0 - 50.0 Hz", "10.0 Hz", "Range = 0.0 - 50.0 Hz\t\tDefault = 10.0 Hz"},
      {"", "10.0 Hz", "Default = 10.0 Hz"},
      {"0 - 3", "", "Range = 0 - 3\t\t"},
      {"", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ComposeRangeDefaultText(c.range, c.def), c.pane) << c.range << "|" << c.def;
}

TEST(LanguageWarning, NamesTheWindowEverywhereAndTheLanguage) {
  const std::string text = ComposeLanguageWarning("Status");
  EXPECT_EQ(text.find("TABNAME"), std::string::npos);
  EXPECT_EQ(text.find("LANGNAME"), std::string::npos);
  // The text names the window twice.
  const auto first = text.find("Status");
  // Must stop here on a miss: npos + 1 wraps to 0, and the next search would start over.
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(text.find("Status", first + 1), std::string::npos);
  EXPECT_NE(text.find("English"), std::string::npos);
}

}  // namespace
}  // namespace korvane
