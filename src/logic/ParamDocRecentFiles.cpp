/*
 * Keeps the recent paths in memory as the working list and mirrors them to numbered settings
 * entries. The constructor loads them once; Add and Remove change the list and then call Store,
 * which rewrites the slots. Without settings the list works in memory only.
 */
#include "ParamDocRecentFiles.h"

#include <algorithm>

#include "SettingsStore.h"

namespace korvane {

namespace {
std::string EntryName(size_t i) { return "File" + std::to_string(i + 1); }
}  // namespace

CParamDocRecentFiles::CParamDocRecentFiles(ISettingsStore* settings) : settings_(settings) {
  if (!settings_) return;
  for (size_t i = 0; i < kMaxEntries; ++i) {
    std::string path = settings_->GetString(kSection, EntryName(i), "");
    // Gaps and duplicates are dropped, so File2 becomes entry 0 when File1 is missing.
    if (!path.empty() && std::find(entries_.begin(), entries_.end(), path) == entries_.end())
      entries_.push_back(std::move(path));
  }
}

std::optional<std::string> CParamDocRecentFiles::Entry(size_t index) const {
  if (index >= entries_.size()) return std::nullopt;
  return entries_[index];
}

void CParamDocRecentFiles::Add(const std::string& path) {
  if (path.empty()) return;
  entries_.erase(std::remove(entries_.begin(), entries_.end(), path), entries_.end());
  entries_.insert(entries_.begin(), path);
  if (entries_.size() > kMaxEntries) entries_.resize(kMaxEntries);
  Store();
}

void CParamDocRecentFiles::Remove(size_t index) {
  if (index >= entries_.size()) return;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  Store();
}

void CParamDocRecentFiles::Store() const {
  if (!settings_) return;
  // Slots past the end are removed, or a dropped path would return on the next load.
  for (size_t i = 0; i < kMaxEntries; ++i) {
    if (i < entries_.size())
      settings_->SetString(kSection, EntryName(i), entries_[i]);
    else
      settings_->Remove(kSection, EntryName(i));
  }
}

}  // namespace korvane
