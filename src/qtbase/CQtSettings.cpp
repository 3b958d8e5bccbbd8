/*
 * Stores settings by section and name in an INI file through QSettings, and reads the machine-wide
 * data sheet update value from a separate file. Getters fall back to the caller's default, while
 * the update value is optional and is turned into display text by a formatter.
 */
#include "CQtSettings.h"

#include <QSettings>

#include "InstallFiles.h"
#include "QtText.h"

namespace korvane {

namespace {
// QSettings treats the slash as a group separator, so section "A" and name "B" give "A/B", stored
// as B in group A.
QString Key(const std::string& section, const std::string& name) {
  return ToQString(section) + QLatin1Char('/') + ToQString(name);
}
}  // namespace

CQtSettings::CQtSettings()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zentrik"),
                                            QStringLiteral("Korvane"))) {}

CQtSettings::CQtSettings(const QString& iniPath)
    : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

// Defined here, where QSettings is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
CQtSettings::~CQtSettings() = default;

std::string CQtSettings::GetString(const std::string& section, const std::string& name, const std::string& def) const {
  const QVariant v = settings_->value(Key(section, name));
  if (!v.isValid()) return def;
  return FromQString(v.toString());
}

int CQtSettings::GetInt(const std::string& section, const std::string& name, int def) const {
  const QVariant v = settings_->value(Key(section, name));
  if (!v.isValid()) return def;
  int value = 0;
  // Text that does not parse gives the same default as a missing key, so callers cannot tell the
  // two apart.
  if (!ParseSettingInt(FromQString(v.toString()), &value)) return def;
  return value;
}

void CQtSettings::SetString(const std::string& section, const std::string& name, const std::string& value) {
  settings_->setValue(Key(section, name), ToQString(value));
}

void CQtSettings::SetInt(const std::string& section, const std::string& name, int value) {
  settings_->setValue(Key(section, name), value);
}

void CQtSettings::Remove(const std::string& section, const std::string& name) { settings_->remove(Key(section, name)); }

// Writes pending changes out and picks up changes other programs made to the file.
void CQtSettings::Sync() { settings_->sync(); }

QString CQtSettings::FileName() const { return settings_->fileName(); }

std::optional<std::string> ReadLastDataSheetUpdateValue() {
  // An unset and an empty variable both lead to the system-scope file.
  const QByteArray overridePath = qgetenv("KORVANE_SYSTEM_SETTINGS");
  std::unique_ptr<QSettings> s;
  if (!overridePath.isEmpty())
    s = std::make_unique<QSettings>(QString::fromLocal8Bit(overridePath), QSettings::IniFormat);
  else
    s = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::SystemScope,
                                    QStringLiteral("Zentrik Electronics Ltd"), QStringLiteral("Korvane"));
  // Only the system file is consulted: no fallback to the user's own settings.
  s->setFallbacksEnabled(false);
  const QVariant v = s->value(QStringLiteral("Last KPE Update"));
  if (!v.isValid()) return std::nullopt;
  return FromQString(v.toString());
}

std::string GetLastDataSheetUpdateText() {
  return FormatLastDataSheetUpdate(ReadLastDataSheetUpdateValue(), GetNumericLocale());
}

}  // namespace korvane
