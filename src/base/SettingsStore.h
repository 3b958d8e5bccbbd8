#pragma once
#include <map>
#include <string>

namespace korvane {

// Per-user settings: sections ("UserSettings", "MainWndRect", "ParamListColWidths",
// "COMMS_SETTINGS", ...) holding named values. Reads take the default when the value is
// absent or, for integers, not a whole number.
class ISettingsStore {
 public:
  virtual ~ISettingsStore() = default;
  virtual std::string GetString(const std::string& section, const std::string& name, const std::string& def) const = 0;
  virtual int GetInt(const std::string& section, const std::string& name, int def) const = 0;
  virtual void SetString(const std::string& section, const std::string& name, const std::string& value) = 0;
  virtual void SetInt(const std::string& section, const std::string& name, int value) = 0;
  virtual void Remove(const std::string& section, const std::string& name) = 0;
};

// Parses a stored integer text; false when it is not a whole decimal number in range.
bool ParseSettingInt(const std::string& text, int* value);

// Settings held in memory (tests, and programs that keep nothing between runs).
class CMemorySettings : public ISettingsStore {
 public:
  std::string GetString(const std::string& section, const std::string& name, const std::string& def) const override;
  int GetInt(const std::string& section, const std::string& name, int def) const override;
  void SetString(const std::string& section, const std::string& name, const std::string& value) override;
  void SetInt(const std::string& section, const std::string& name, int value) override;
  void Remove(const std::string& section, const std::string& name) override;

  bool Has(const std::string& section, const std::string& name) const;

 private:
  std::map<std::string, std::map<std::string, std::string>> values_;
};

}  // namespace korvane
