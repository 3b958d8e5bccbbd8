#pragma once
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "SettingsStore.h"

class QSettings;

namespace korvane {

// Per-user settings in an INI file (organisation "Zentrik", application "Korvane"), one
// group per section.
class CQtSettings : public ISettingsStore {
 public:
  CQtSettings();
  // A settings file at an explicit path (tests, portable set-ups).
  explicit CQtSettings(const QString& iniPath);
  ~CQtSettings() override;

  std::string GetString(const std::string& section, const std::string& name, const std::string& def) const override;
  int GetInt(const std::string& section, const std::string& name, int def) const override;
  void SetString(const std::string& section, const std::string& name, const std::string& value) override;
  void SetInt(const std::string& section, const std::string& name, int value) override;
  void Remove(const std::string& section, const std::string& name) override;

  void Sync();
  QString FileName() const;

 private:
  std::unique_ptr<QSettings> settings_;
};

// The machine-wide "Last KPE Update" value, from the read-only system-scope settings
// file (organisation "Zentrik Electronics Ltd", application "Korvane"); the environment
// variable KORVANE_SYSTEM_SETTINGS names another file. Nothing when absent.
std::optional<std::string> ReadLastDataSheetUpdateValue();
// The value formatted for display, or "Never".
std::string GetLastDataSheetUpdateText();

}  // namespace korvane
