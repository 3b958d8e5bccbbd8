/*
 * Keeps the favourite parameter names of each drive type as one bracketed text in the settings.
 * Add and Remove read the stored list back, change that copy and store it only if something
 * changed, while Contains and Names just read. The class caches no list, so every call starts from
 * the settings. Params matches the stored names with a sheet and returns pointers to the sheet's
 * own parameter objects, which the caller does not own.
 */
#include "Favourites.h"

#include <algorithm>
#include <set>

#include "EdsFile.h"
#include "ParamInfo.h"

namespace korvane {

std::string FavouritesText(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += ' ';
    text += '[' + name + ']';
  }
  return text;
}

std::vector<std::string> ParseFavouritesText(std::string_view text) {
  std::vector<std::string> names;
  // Each search resumes just after the last closing bracket, so the blank FavouritesText puts
  // between names is skipped. A "[" inside a name survives: "[a[b]" gives "a[b".
  for (size_t open = text.find('['); open != std::string_view::npos; open = text.find('[', open)) {
    const size_t close = text.find(']', open + 1);
    if (close == std::string_view::npos) break;
    if (close > open + 1) names.emplace_back(text.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  return names;
}

std::vector<const CParamInfo*> FavouriteParams(const CEdsFile& sheet, const std::vector<std::string>& names) {
  // The set holds views into `names`, not copies, so those strings must stay unchanged while it is
  // in use.
  const std::set<std::string_view> wanted(names.begin(), names.end());
  std::vector<const CParamInfo*> params;
  for (const auto& [name, info] : sheet.GetNormalParams())
    if (info->GetDisplayType() == DISPLAY_NORMAL && wanted.count(name)) params.push_back(info.get());
  return params;
}

CFavourites::CFavourites(ISettingsStore* settings) : settings_(settings) {}

std::vector<std::string> CFavourites::Names(int driveType) const {
  return ParseFavouritesText(Settings().GetString(kFavouritesSection, std::to_string(driveType), std::string()));
}

bool CFavourites::Contains(int driveType, std::string_view name) const {
  const std::vector<std::string> names = Names(driveType);
  return std::find(names.begin(), names.end(), name) != names.end();
}

int CFavourites::Add(int driveType, const std::vector<std::string>& names) {
  std::vector<std::string> kept = Names(driveType);
  int added = 0;
  for (const std::string& name : names) {
    // A "]" would end the name early when read back: "a]b" would return as "a".
    if (name.empty() || name.find(']') != std::string::npos) continue;
    // Checked against the growing list, so a name given twice is added and counted once.
    if (std::find(kept.begin(), kept.end(), name) != kept.end()) continue;
    kept.push_back(name);
    ++added;
  }
  if (added) Store(driveType, kept);
  return added;
}

int CFavourites::Remove(int driveType, const std::vector<std::string>& names) {
  std::vector<std::string> kept = Names(driveType);
  const size_t before = kept.size();
  kept.erase(
      std::remove_if(kept.begin(), kept.end(),
                     [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); }),
      kept.end());
  const int removed = static_cast<int>(before - kept.size());
  if (removed) Store(driveType, kept);
  return removed;
}

std::vector<const CParamInfo*> CFavourites::Params(const CEdsFile& sheet) const {
  return FavouriteParams(sheet, Names(sheet));
}

std::vector<std::string> CFavourites::Names(const CEdsFile& sheet) const { return Names(sheet.GetDriveTypeNumber()); }

void CFavourites::Store(int driveType, const std::vector<std::string>& names) {
  const std::string key = std::to_string(driveType);
  // An emptied list takes its key out of the settings instead of leaving a blank entry.
  if (names.empty()) {
    Settings().Remove(kFavouritesSection, key);
  } else {
    Settings().SetString(kFavouritesSection, key, FavouritesText(names));
  }
}

}  // namespace korvane
