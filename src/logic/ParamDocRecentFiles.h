#pragma once
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class ISettingsStore;

// The recent-file list of the parameter files: at most five paths, the most recent first,
// kept in the settings so that it survives the program.
class CParamDocRecentFiles {
 public:
  static constexpr size_t kMaxEntries = 5;
  static constexpr const char* kSection = "Recent File List";

  explicit CParamDocRecentFiles(ISettingsStore* settings);

  const std::vector<std::string>& Entries() const { return entries_; }
  std::optional<std::string> Entry(size_t index) const;
  // Moves an existing entry to the front, or adds it there and drops the oldest.
  void Add(const std::string& path);
  void Remove(size_t index);

 private:
  void Store() const;

  ISettingsStore* settings_;
  std::vector<std::string> entries_;
};

}  // namespace korvane
