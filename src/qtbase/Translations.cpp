/*
 * Holds up to two translators for the life of the program, one for its own texts and one for Qt's,
 * and feeds the first to the string hook. Loading a language takes the old translators out, puts
 * the new ones in, then sets the hook. The decimal separator comes last because it is itself a
 * looked-up string.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "InstallPaths.h"
#include "MessageIds.h"
#include "QtText.h"
#include "Radix.h"
#include "Strings.h"

namespace korvane {

namespace {
std::unique_ptr<QTranslator>& ActiveTranslator() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}
// Qt's own texts (standard buttons, file dialogs), from the system's Qt translations.
std::unique_ptr<QTranslator>& QtTranslator() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}
}  // namespace

void InstallStringTranslationHook() {
  SetTranslationHook([](int id, const char* english) -> std::string {
    if (!ActiveTranslator()) return std::string();
    // The number goes in as the disambiguation, so two numbers with the same English text can have
    // different translations.
    const QString t = ActiveTranslator()->translate("KorvaneStrings", english, QByteArray::number(id).constData());
    return t.isEmpty() ? std::string() : FromQString(t);
  });
}

bool LoadLanguageCatalog(const QString& languageCode, const QString& directory) {
  auto& active = ActiveTranslator();
  if (active) {
    QCoreApplication::removeTranslator(active.get());
    active.reset();
  }
  if (auto& qt = QtTranslator()) {
    QCoreApplication::removeTranslator(qt.get());
    qt.reset();
  }
  bool ok = true;
  if (!languageCode.isEmpty() && languageCode != QLatin1String("en")) {
    auto qt = std::make_unique<QTranslator>();
    // Missing Qt texts only leave standard buttons in English: not worth a message.
    if (qt->load(QStringLiteral("qtbase_") + languageCode, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      // installTranslator() takes no ownership; the static pointer that receives the object next
      // keeps it alive.
      QCoreApplication::installTranslator(qt.get());
      QtTranslator() = std::move(qt);
    }
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QStringLiteral("korvane_") + languageCode, directory)) {
      QCoreApplication::installTranslator(translator.get());
      active = std::move(translator);
    } else {
      // The old catalog is already gone and `active` stays null, so the hook returns an empty text
      // for each number.
      ok = false;
    }
  }
  InstallStringTranslationHook();
  // Must follow the loading above, or the separator would still be that of the previous language.
  SetRadixText(LoadString(STR_RADIX_POINT));
  return ok;
}

bool LoadLanguageCatalog(const QString& languageCode) {
  return LoadLanguageCatalog(languageCode, ToQString(GetResDllDir()));
}

}  // namespace korvane
