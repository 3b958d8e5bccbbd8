#pragma once
#include <functional>
#include <string>

namespace korvane {

class ISettingsStore;

inline constexpr const char* kLangEnglish = "English";
inline constexpr const char* kLangGerman = "German";
inline constexpr const char* kLangSpanish = "Spanish";
inline constexpr const char* kNoLanguage = "NO_LANGUAGE";
inline constexpr const char* kNonSupportedLanguage = "NON_SUPPORTED_LANGUAGE";
inline constexpr const char* kLastSysLangSetting = "LastSysLang";
inline constexpr const char* kOverrideLanguageSetting = "OverrideAppLanguage";

// The class of the system language from its English name ("German", "English (United
// Kingdom)", "French"): one of the three language names or "NON_SUPPORTED_LANGUAGE".
std::string ClassifySystemLanguage(const std::string& englishLanguageName);

bool IsDisplayLanguage(const std::string& name);

// What the start-up choice decided.
struct LanguageDecision {
  std::string language;  // one of the three names
  bool askedUser = false;
};

// Decides the display language from the stored values and the system class, updating
// "LastSysLang" and "OverrideAppLanguage". `askUser` runs the Language Select dialog and
// answers 0 (English), 1 (German) or 2 (Spanish). Only the three names or
// "NO_LANGUAGE" are ever stored; a stored value that is none of them counts as none.
LanguageDecision ChooseDisplayLanguage(ISettingsStore& settings, const std::string& systemClass,
                                       const std::function<int()>& askUser);

// The language of a Language Select answer (anything but 1 and 2 is English: the dialog's
// default button and its close box both mean English).
std::string LanguageForSelectAnswer(int answer);

// Catalog code of a display language: "de", "es", or "" for English.
std::string CatalogCode(const std::string& language);

// The User Options list: display texts in the order English, Spanish, German, and the
// language of each index.
std::string LanguageForOptionIndex(int index);
int OptionIndexForLanguage(const std::string& language);

// What OK in the User Options dialog does with the chosen entry: true when the program
// must close (after the user confirmed) and the override be stored.
bool OverrideNeedsRestart(const std::string& chosen, const std::string& displayLanguage);

}  // namespace korvane
