/*
 * Picks the display language at start-up and converts between language names, catalog codes and
 * dialog indexes. ClassifySystemLanguage reduces the system's language name to a class, which
 * ChooseDisplayLanguage compares with the class stored by its previous run to see whether a stored
 * override still holds. The class of a supported language is its display name itself, so it can
 * serve as the decision unchanged.
 */
#include "LanguageChoice.h"

#include "SettingsStore.h"

namespace korvane {

namespace {
constexpr const char* kSection = "UserSettings";
}

std::string ClassifySystemLanguage(const std::string& name) {
  if (name.find("English") != std::string::npos) return kLangEnglish;
  if (name.find("German") != std::string::npos) return kLangGerman;
  if (name.find("Spanish") != std::string::npos) return kLangSpanish;
  return kNonSupportedLanguage;
}

bool IsDisplayLanguage(const std::string& name) {
  return name == kLangEnglish || name == kLangGerman || name == kLangSpanish;
}

std::string LanguageForSelectAnswer(int answer) {
  if (answer == 1) return kLangGerman;
  if (answer == 2) return kLangSpanish;
  return kLangEnglish;
}

LanguageDecision ChooseDisplayLanguage(ISettingsStore& settings, const std::string& systemClass,
                                       const std::function<int()>& askUser) {
  const std::string last = settings.GetString(kSection, kLastSysLangSetting, kNoLanguage);
  // The old value must be read before this write, or the comparison below would never see a change
  // of system language.
  settings.SetString(kSection, kLastSysLangSetting, systemClass);

  LanguageDecision decision;
  if (last == systemClass) {
    const std::string stored = settings.GetString(kSection, kOverrideLanguageSetting, kNoLanguage);
    // Anything but the three names (an empty value, a hand edit) is no override: taking it
    // would leave the program without a language at every later start.
    if (IsDisplayLanguage(stored)) decision.language = stored;
  }
  if (decision.language.empty()) {
    // An override does not survive a change of system language.
    settings.SetString(kSection, kOverrideLanguageSetting, kNoLanguage);
    if (systemClass != kNonSupportedLanguage) {
      decision.language = systemClass;
    } else {
      decision.askedUser = true;
      // An answer of 2 stores Spanish, so the next start with the same system class takes it
      // without asking. An empty `askUser` counts as answer 0, English.
      decision.language = LanguageForSelectAnswer(askUser ? askUser() : 0);
      settings.SetString(kSection, kOverrideLanguageSetting, decision.language);
    }
  }
  return decision;
}

std::string CatalogCode(const std::string& language) {
  if (language == kLangGerman) return "de";
  if (language == kLangSpanish) return "es";
  return "";
}

// The numbering differs from LanguageForSelectAnswer, where 1 is German and 2 is Spanish, so the
// two kinds of index must not be mixed.
std::string LanguageForOptionIndex(int index) {
  switch (index) {
    case 1: return kLangSpanish;
    case 2: return kLangGerman;
    default: return kLangEnglish;
  }
}

int OptionIndexForLanguage(const std::string& language) {
  if (language == kLangSpanish) return 1;
  if (language == kLangGerman) return 2;
  return 0;
}

bool OverrideNeedsRestart(const std::string& chosen, const std::string& displayLanguage) {
  return IsDisplayLanguage(chosen) && chosen != displayLanguage;
}

}  // namespace korvane
