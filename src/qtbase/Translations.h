#pragma once
#include <QString>

namespace korvane {

// Installs the numbered-string hook: LoadString() then looks each number up in the
// translation catalog loaded below, falling back to English.
void InstallStringTranslationHook();

// Loads "korvane_<lang>.qm" ("de", "es") from the translations directory and makes it
// the active catalog; "en" or an empty code removes it. False when the catalog cannot be
// loaded (the texts stay English). Also sets the decimal separator text shown to users.
bool LoadLanguageCatalog(const QString& languageCode);
bool LoadLanguageCatalog(const QString& languageCode, const QString& directory);

}  // namespace korvane
