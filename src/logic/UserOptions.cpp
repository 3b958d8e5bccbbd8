/*
 * Keeps the block-read choice in the settings store as 1 or 0; any stored number but 1 loads as
 * off.
 */
#include "UserOptions.h"

#include "SettingsStore.h"

namespace korvane {

namespace {
constexpr const char* kSection = "UserSettings";
}  // namespace

bool LoadBlockReadsSetting(const ISettingsStore& settings) {
  return settings.GetInt(kSection, kBlockReadsSetting, 0) == 1;
}

void StoreBlockReadsSetting(ISettingsStore& settings, bool on) {
  settings.SetInt(kSection, kBlockReadsSetting, on ? 1 : 0);
}

}  // namespace korvane
