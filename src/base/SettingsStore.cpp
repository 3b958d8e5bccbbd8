/*
 * Stores every setting as text under section and name, integers included, so a value written one
 * way can be read the other. Integer reads go through a strict parser, and a text it rejects
 * counts as absent.
 */
#include "SettingsStore.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace korvane {

bool ParseSettingInt(const std::string& text, int* value) {
  if (text.empty()) return false;
  // strtol sets errno on overflow but never clears it, so an old error would look like a failure
  // here.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // An end still at the start means no digits were read.
  if (errno != 0 || end == text.c_str()) return false;
  while (*end == ' ') ++end;
  // "12 " passes because trailing spaces were skipped, "12a" does not. The range test matters
  // where long is wider than int.
  if (*end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

std::string CMemorySettings::GetString(const std::string& section, const std::string& name,
                                       const std::string& def) const {
  auto s = values_.find(section);
  if (s == values_.end()) return def;
  auto v = s->second.find(name);
  return v == s->second.end() ? def : v->second;
}

int CMemorySettings::GetInt(const std::string& section, const std::string& name, int def) const {
  int v = 0;
  if (!Has(section, name) || !ParseSettingInt(GetString(section, name, ""), &v)) return def;
  return v;
}

void CMemorySettings::SetString(const std::string& section, const std::string& name, const std::string& value) {
  values_[section][name] = value;
}

void CMemorySettings::SetInt(const std::string& section, const std::string& name, int value) {
  values_[section][name] = std::to_string(value);
}

void CMemorySettings::Remove(const std::string& section, const std::string& name) {
  auto s = values_.find(section);
  // Looked up with find, since operator[] would create the missing section.
  if (s != values_.end()) s->second.erase(name);
}

bool CMemorySettings::Has(const std::string& section, const std::string& name) const {
  auto s = values_.find(section);
  return s != values_.end() && s->second.count(name) != 0;
}

}  // namespace korvane
