#pragma once

namespace korvane {

class ISettingsStore;

// "UserSettings" value of the Block reads choice of the User Options dialog.
inline constexpr const char* kBlockReadsSetting = "BlockReads";

// Whether parameter reads go to the drive in register blocks: off unless the user chose it.
bool LoadBlockReadsSetting(const ISettingsStore& settings);
void StoreBlockReadsSetting(ISettingsStore& settings, bool on);

}  // namespace korvane
