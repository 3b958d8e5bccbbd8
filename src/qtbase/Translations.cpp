#include "Translations.h"

#include <QCoreApplication>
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
}  // namespace

void InstallStringTranslationHook() {
  SetTranslationHook([](int id, const char* english) -> std::string {
    if (!ActiveTranslator()) return std::string();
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
  bool ok = true;
  if (!languageCode.isEmpty() && languageCode != QLatin1String("en")) {
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QStringLiteral("korvane_") + languageCode, directory)) {
      QCoreApplication::installTranslator(translator.get());
      active = std::move(translator);
    } else {
      ok = false;
    }
  }
  InstallStringTranslationHook();
  SetRadixText(LoadString(STR_RADIX_POINT));
  return ok;
}

bool LoadLanguageCatalog(const QString& languageCode) {
  return LoadLanguageCatalog(languageCode, ToQString(GetResDllDir()));
}

}  // namespace korvane
