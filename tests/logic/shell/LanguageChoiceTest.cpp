/*
 * Checks how the display language is chosen at start from the system language, the class stored at
 * the last start and the user's stored override. ChooseDisplayLanguage reads both settings, calls
 * the dialog callback only when neither source gives a language, and writes both back, so each
 * start depends on the one before.
 */
#include <gtest/gtest.h>

#include "LanguageChoice.h"
#include "SettingsStore.h"

namespace korvane {
namespace {

// The language may stand anywhere in the name: "Swiss German" ends with it and "English (United
// Kingdom)" begins with it.
TEST(LanguageChoice, SystemLanguageClasses) {
  const std::pair<const char*, const char*> cases[] = {
      {"English", "English"},         {"English (United Kingdom)", "English"},
      {"German", "German"},           {"Swiss German", "German"},
      {"Spanish", "Spanish"},         {"French", "NON_SUPPORTED_LANGUAGE"},
      {"", "NON_SUPPORTED_LANGUAGE"},
  };
  for (const auto& [name, cls] : cases) EXPECT_EQ(ClassifySystemLanguage(name), cls) << name;
}

// The decision table: stored last system class L, stored override O, current class S.
TEST(LanguageChoice, DecisionTable) {
  // An override counts only while the system class is the same as last time. With English stored,
  // override German and system Spanish, the class has changed, so the result is Spanish and the
  // override is reset.
  struct Case {
    const char* last;  // nullptr: nothing stored (first start)
    const char* override_;
    const char* system;
    // 1 is German and 2 is Spanish, unlike the order of the user options, where Spanish is 1. Rows
    // that expect no dialog hold an unused 0.
    int dialogAnswer;  // what the Language Select dialog answers if it is shown
    const char* language;
    bool asked;
    const char* overrideAfter;
  } cases[] = {
      {"English", "German", "English", 0, "German", false, "German"},
      {"English", "NO_LANGUAGE", "English", 0, "English", false, "NO_LANGUAGE"},
      {"NON_SUPPORTED_LANGUAGE", "NO_LANGUAGE", "NON_SUPPORTED_LANGUAGE", 1, "German", true, "German"},
      {"NON_SUPPORTED_LANGUAGE", "Spanish", "NON_SUPPORTED_LANGUAGE", 1, "Spanish", false, "Spanish"},
      {"English", "German", "Spanish", 0, "Spanish", false, "NO_LANGUAGE"},
      {"English", "German", "NON_SUPPORTED_LANGUAGE", 2, "Spanish", true, "Spanish"},
      // First start: an override left from somewhere is ignored and reset.
      {nullptr, "German", "English", 0, "English", false, "NO_LANGUAGE"},
      // The close box of the dialog means English.
      {nullptr, nullptr, "NON_SUPPORTED_LANGUAGE", -1, "English", true, "English"},
      // An empty or unknown stored override is no override.
      {"German", "", "German", 0, "German", false, "NO_LANGUAGE"},
      {"NON_SUPPORTED_LANGUAGE", "", "NON_SUPPORTED_LANGUAGE", 2, "Spanish", true, "Spanish"},
      {"English", "Klingon", "English", 0, "English", false, "NO_LANGUAGE"},
  };
  for (const Case& c : cases) {
    CMemorySettings settings;
    // A null leaves the key absent, which is a different case from an empty string stored under
    // it.
    if (c.last) settings.SetString("UserSettings", "LastSysLang", c.last);
    if (c.override_) settings.SetString("UserSettings", "OverrideAppLanguage", c.override_);
    int asked = 0;
    const LanguageDecision d = ChooseDisplayLanguage(settings, c.system, [&] {
      ++asked;
      return c.dialogAnswer;
    });
    SCOPED_TRACE(std::string(c.last ? c.last : "-") + "/" + (c.override_ ? c.override_ : "-") + "/" + c.system);
    EXPECT_EQ(d.language, c.language);
    EXPECT_EQ(d.askedUser, c.asked);
    // Counts real calls, so askedUser cannot claim a dialog that never ran or hide one that did.
    EXPECT_EQ(asked, c.asked ? 1 : 0);
    // The current class must be stored in every row, as the next start compares against it. The
    // default "?" makes a missing key fail.
    EXPECT_EQ(settings.GetString("UserSettings", "LastSysLang", "?"), c.system);
    EXPECT_EQ(settings.GetString("UserSettings", "OverrideAppLanguage", "?"), c.overrideAfter);
  }
}

// The first call stores the answer 1 as the override German. The second finds the class unchanged
// and that override in place, so it has no need to ask.
TEST(LanguageChoice, SecondStartOnAnUnsupportedSystemAsksNoMore) {
  CMemorySettings settings;
  int asked = 0;
  auto dialog = [&] {
    ++asked;
    return 1;
  };
  EXPECT_EQ(ChooseDisplayLanguage(settings, "NON_SUPPORTED_LANGUAGE", dialog).language, "German");
  EXPECT_EQ(ChooseDisplayLanguage(settings, "NON_SUPPORTED_LANGUAGE", dialog).language, "German");
  EXPECT_EQ(asked, 1);
}

TEST(LanguageChoice, UserOptionsListAndRestart) {
  // Going from language to index and back must return the same language.
  for (const char* lang : {"English", "Spanish", "German"})
    EXPECT_EQ(LanguageForOptionIndex(OptionIndexForLanguage(lang)), lang);
  EXPECT_EQ(OptionIndexForLanguage("Spanish"), 1);  // English, Spanish, German
  EXPECT_TRUE(OverrideNeedsRestart("German", "English"));
  EXPECT_FALSE(OverrideNeedsRestart("English", "English"));
  // An empty choice is no override and asks for no restart.
  EXPECT_FALSE(OverrideNeedsRestart("", "English"));
  EXPECT_EQ(CatalogCode("German"), "de");
  EXPECT_EQ(CatalogCode("Spanish"), "es");
  EXPECT_EQ(CatalogCode("English"), "");
}

}  // namespace
}  // namespace korvane
