#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DriveIdentity.h"
#include "EdsFile.h"
#include "EdsHeader.h"
#include "EdsTypes.h"

namespace korvane {

// What the index remembers of one sheet file.
struct CEdsSummary {
  uint8_t driveTypeNumber = 0;
  double softwareVersion = 0.0;
  double specNumber = 0.0;
  double edsVersion = 0.0;
  std::string creationDate;
  std::string path;

  bool operator==(const CEdsSummary& other) const = default;
};

// What the index has no sheet for when a drive identity does not match it: the drive type,
// its software version, or its model. Each has its own substitute offer, and a drive worked
// with in place of its own records its real model or software version (the limp record).
// The values are the sub-codes of a parameter set's failure to find a sheet for a drive.
enum class EMissingKind : int { DRIVE_TYPE = 0, SOFTWARE_VERSION = 1, MODEL = 2 };

// The application's catalogue of data sheets: an index built from the headers of every
// sheet in the EDS directory, the files that cannot be used, and a cache of fully
// loaded sheets shared with a use count. User-interface thread only.
class CEdsLibrary {
 public:
  struct VersionEntry {
    CEdsSummary summary;
    std::vector<CModelInfo> models;  // the sheet's order
  };
  struct DriveTypeEntry {
    CDriveTypeInfo info;  // from the sheet with the highest software version of the type
    std::map<double, VersionEntry> versions;
  };
  using Index = std::map<uint8_t, DriveTypeEntry>;

  CEdsLibrary() = default;
  CEdsLibrary(const CEdsLibrary&) = delete;
  CEdsLibrary& operator=(const CEdsLibrary&) = delete;

  // Rebuilds the index and the problem lists from every ".kpe" file of the directory
  // (header reading only); the cache is left alone. True when at least one file read
  // successfully, whether or not it went into the index.
  bool Scan(const std::string& directory);
  // The same over a given list of files, in the given order (Scan enumerates the
  // directory in the order the file system returns it and calls this).
  bool ScanFiles(const std::vector<std::string>& paths);

  // Problem lists of the last scan.
  std::set<std::string> GetInvalidFiles() const { return invalid_; }
  std::set<std::string> GetUnsupportedFiles() const { return unsupported_; }  // unknown spec number
  std::set<std::string> GetOldFiles() const { return old_; }                  // spec number 1.0 / 1.1
  std::vector<CEdsSummary> GetUnusedFiles() const { return unused_; }         // lost to another sheet
  // After the files of a list were removed from the disk.
  void ClearInvalidFiles() { invalid_.clear(); }
  void ClearUnusedAndOldFiles() {
    unused_.clear();
    old_.clear();
  }

  // Index lookups.
  const Index& GetIndex() const { return index_; }
  std::optional<CDriveTypeInfo> GetDriveTypeInfo(uint8_t driveType) const;
  bool HasSheet(uint8_t driveType, double softwareVersion) const;
  bool GetSummary(uint8_t driveType, double softwareVersion, CEdsSummary& summary) const;
  bool GetSheetPath(uint8_t driveType, double softwareVersion, std::string& path) const;
  std::optional<CModelInfo> GetModel(uint8_t driveType, double softwareVersion, uint8_t model) const;

  // Iteration and counts, ascending, for the drive trees.
  std::vector<uint8_t> GetDriveTypes() const;
  std::vector<double> GetSoftwareVersions(uint8_t driveType) const;
  std::vector<CModelInfo> GetModels(uint8_t driveType, double softwareVersion) const;
  size_t GetDriveTypeCount() const { return index_.size(); }
  size_t GetSoftwareVersionCount(uint8_t driveType) const;
  size_t GetModelCount(uint8_t driveType, double softwareVersion) const;

  // Sheet cache. Every successful load (EDS_LOAD_OK or EDS_LOAD_SHARED) must be paired
  // with one ReleaseSheet by its user.
  // EDS_LOAD_SHARED with the cached sheet when loaded before (use count + 1); otherwise
  // the full reading: EDS_LOAD_OK enters the cache with use count 1, any other code
  // (including EDS_LOAD_FILE_ERROR) returns no sheet and caches nothing.
  EEdsLoadResult LoadSheet(const std::string& path, const CEdsFile*& sheet);
  // EDS_LOAD_NO_SHEET when the index has no such entry, else LoadSheet of its path.
  EEdsLoadResult LoadSheet(uint8_t driveType, double softwareVersion, const CEdsFile*& sheet);
  // Use count - 1; a sheet not in the cache is ignored. Destroys nothing.
  void ReleaseSheet(const CEdsFile* sheet);
  int GetUseCount(const std::string& path) const;  // 0 when not loaded
  bool IsLoaded(const std::string& path) const;
  // Removes and destroys every cached sheet with use count 0.
  void UnloadUnusedSheets();
  size_t GetCachedSheetCount() const { return cache_.size(); }

  // Drive matching: exact drive type, software version and model; no nearest-version
  // fallback. The answer is what is missing, none on a match; then `model` and `path`
  // describe it.
  std::optional<EMissingKind> MatchDrive(const DriveIdentity& drive, CModelInfo* model = nullptr,
                                         std::string* path = nullptr) const;
  // MatchDrive, and on a match LoadSheet of the entry's path: `loadResult` is that load's
  // code and `sheet` the sheet on EDS_LOAD_OK / EDS_LOAD_SHARED (to be released).
  std::optional<EMissingKind> LoadSheetForDrive(const DriveIdentity& drive, EEdsLoadResult& loadResult,
                                                const CEdsFile*& sheet, CModelInfo* model = nullptr);

 private:
  struct CacheEntry {
    std::unique_ptr<CEdsFile> sheet;
    int32_t useCount = 0;
  };

  void InsertIntoIndex(const CEdsHeader& header, const std::string& path);
  const VersionEntry* FindVersion(uint8_t driveType, double softwareVersion) const;

  std::map<std::string, CacheEntry> cache_;
  Index index_;
  std::set<std::string> invalid_;
  std::set<std::string> unsupported_;
  std::set<std::string> old_;
  std::vector<CEdsSummary> unused_;
};

}  // namespace korvane
