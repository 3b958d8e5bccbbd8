/*
 * Keeps an in-memory catalogue of sheet files and, apart from it, a cache of fully parsed sheets.
 * A scan collects paths, reads just the header of each file and sorts the results into index_
 * (drive type, then software version) or a problem list. Lookups and drive matching read index_,
 * so they find nothing until a scan has filled it. Loading goes from a matched entry to its path
 * and from there into cache_, which is keyed by path and counts the users of each sheet. A rescan
 * replaces index_ but not cache_, so a loaded sheet can outlive the entry it was found through.
 */
#include "EdsLibrary.h"

#include <algorithm>
#include <filesystem>

#include "EdsReader.h"

namespace korvane {

namespace {

// Compares the last four characters after lowering A to Z by hand, so the result does not depend
// on the locale: "X.KPE" and "x.Kpe" both match, and so does a file named just ".kpe".
bool HasSheetExtension(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return ext == ".kpe";
}

CEdsSummary SummaryOf(const CEdsHeader& h, const std::string& path) {
  CEdsSummary s;
  s.driveTypeNumber = h.driveTypeNumber;
  s.softwareVersion = h.softwareVersion;
  s.specNumber = h.specNumber;
  s.edsVersion = h.edsVersion;
  s.creationDate = h.creationDate;
  s.path = path;
  return s;
}

CDriveTypeInfo DriveTypeOf(const CEdsHeader& h) {
  CDriveTypeInfo info;
  info.number = h.driveTypeNumber;
  info.name = h.driveTypeName;
  info.softwareVersion = h.softwareVersion;
  return info;
}

}  // namespace

// An empty directory means the current one, and the paths then carry no prefix; otherwise one '/'
// joins directory and name. If the directory cannot be opened, ScanFiles still runs on an empty
// list, which clears the old index and returns false.
bool CEdsLibrary::Scan(const std::string& directory) {
  std::string dir = directory;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::vector<std::string> paths;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir.empty() ? std::filesystem::path(".") : std::filesystem::path(dir), ec);
  const std::filesystem::directory_iterator end;
  // increment(ec) reports a failure through ec instead of throwing; the loop then ends and the
  // paths gathered so far are still scanned.
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!HasSheetExtension(name)) continue;
    // A separate error code keeps a failed type query from ending the loop. is_directory gives
    // false on an error, so such a name stays in the list and the reader decides what becomes of
    // it.
    std::error_code typeError;
    if (it->is_directory(typeError)) continue;
    paths.push_back(dir + name);
  }
  return ScanFiles(paths);
}

// Starts from empty lists, so results do not mix with those of an earlier scan. The order of the
// paths matters: of two sheets with equal type, software version and sheet revision, the earlier
// one keeps the index entry.
bool CEdsLibrary::ScanFiles(const std::vector<std::string>& paths) {
  index_.clear();
  invalid_.clear();
  unsupported_.clear();
  old_.clear();
  unused_.clear();
  bool anyRead = false;
  CEdsReader reader;
  for (const std::string& path : paths) {
    CEdsHeader header;
    switch (reader.ReadHeader(path, header)) {
      case EDS_LOAD_OK:
        InsertIntoIndex(header, path);
        anyRead = true;
        break;
      case EDS_LOAD_SPEC_UNKNOWN: unsupported_.insert(path); break;
      case EDS_LOAD_SPEC_OLD: old_.insert(path); break;
      default:  // rejected, or the file could not be opened
        invalid_.insert(path);
        break;
    }
  }
  return anyRead;
}

// Keeps one sheet per drive type and software version, the one with the highest edsVersion. For
// example, revisions 1.0, 1.2 and 1.1 arriving in that order leave 1.2 indexed and put 1.0, then
// 1.1, into unused_.
void CEdsLibrary::InsertIntoIndex(const CEdsHeader& header, const std::string& path) {
  const uint8_t type = header.driveTypeNumber;
  const double version = header.softwareVersion;
  VersionEntry fresh{SummaryOf(header, path), header.models};

  auto typeIt = index_.find(type);
  if (typeIt == index_.end()) {
    DriveTypeEntry entry;
    entry.info = DriveTypeOf(header);
    entry.versions.emplace(version, std::move(fresh));
    index_.emplace(type, std::move(entry));
    return;
  }
  DriveTypeEntry& entry = typeIt->second;
  // The key is a double compared exactly. The reader has already reduced the version to one
  // decimal, so sheets for one version meet under the same key.
  auto versionIt = entry.versions.find(version);
  if (versionIt == entry.versions.end()) {
    // The drive type is named after its highest software version.
    if (version > entry.info.softwareVersion) entry.info = DriveTypeOf(header);
    entry.versions.emplace(version, std::move(fresh));
    return;
  }
  VersionEntry& indexed = versionIt->second;
  // Written as a negated "greater" so that an equal revision, or one that is not a number, also
  // loses to the sheet already indexed.
  if (!(header.edsVersion > indexed.summary.edsVersion)) {
    unused_.push_back(fresh.summary);
    return;
  }
  // The old summary has to be saved before `indexed` is overwritten.
  unused_.push_back(indexed.summary);
  // The replaced sheet may be the one that named the drive type. Its successor can carry a
  // different name, so the info is taken afresh.
  if (version == entry.info.softwareVersion) entry.info = DriveTypeOf(header);
  indexed = std::move(fresh);
}

// The pointer refers into index_ and is good until the next scan, which clears the map. Null
// stands for an unknown type as well as an unknown version.
const CEdsLibrary::VersionEntry* CEdsLibrary::FindVersion(uint8_t driveType, double softwareVersion) const {
  const auto typeIt = index_.find(driveType);
  if (typeIt == index_.end()) return nullptr;
  const auto versionIt = typeIt->second.versions.find(softwareVersion);
  if (versionIt == typeIt->second.versions.end()) return nullptr;
  return &versionIt->second;
}

std::optional<CDriveTypeInfo> CEdsLibrary::GetDriveTypeInfo(uint8_t driveType) const {
  const auto it = index_.find(driveType);
  if (it == index_.end()) return std::nullopt;
  return it->second.info;
}

bool CEdsLibrary::HasSheet(uint8_t driveType, double softwareVersion) const {
  return FindVersion(driveType, softwareVersion) != nullptr;
}

bool CEdsLibrary::GetSummary(uint8_t driveType, double softwareVersion, CEdsSummary& summary) const {
  const VersionEntry* v = FindVersion(driveType, softwareVersion);
  if (!v) return false;
  summary = v->summary;
  return true;
}

bool CEdsLibrary::GetSheetPath(uint8_t driveType, double softwareVersion, std::string& path) const {
  const VersionEntry* v = FindVersion(driveType, softwareVersion);
  if (!v) return false;
  path = v->summary.path;
  return true;
}

// Model numbers are unique within a sheet that loaded, so the first match is the only one.
std::optional<CModelInfo> CEdsLibrary::GetModel(uint8_t driveType, double softwareVersion, uint8_t model) const {
  const VersionEntry* v = FindVersion(driveType, softwareVersion);
  if (!v) return std::nullopt;
  for (const CModelInfo& m : v->models)
    if (m.number == model) return m;
  return std::nullopt;
}

std::vector<uint8_t> CEdsLibrary::GetDriveTypes() const {
  std::vector<uint8_t> out;
  out.reserve(index_.size());
  // std::map iterates in key order, which gives the ascending result.
  for (const auto& [type, entry] : index_) out.push_back(type);
  return out;
}

std::vector<double> CEdsLibrary::GetSoftwareVersions(uint8_t driveType) const {
  std::vector<double> out;
  const auto it = index_.find(driveType);
  if (it == index_.end()) return out;
  for (const auto& [version, entry] : it->second.versions) out.push_back(version);
  return out;
}

std::vector<CModelInfo> CEdsLibrary::GetModels(uint8_t driveType, double softwareVersion) const {
  const VersionEntry* v = FindVersion(driveType, softwareVersion);
  return v ? v->models : std::vector<CModelInfo>();
}

size_t CEdsLibrary::GetSoftwareVersionCount(uint8_t driveType) const {
  const auto it = index_.find(driveType);
  return it == index_.end() ? 0 : it->second.versions.size();
}

size_t CEdsLibrary::GetModelCount(uint8_t driveType, double softwareVersion) const {
  const VersionEntry* v = FindVersion(driveType, softwareVersion);
  return v ? v->models.size() : 0;
}

// The cache key is the path text as given: two spellings of one file are read and counted
// separately. cache_ keeps ownership, so the plain pointer handed out lasts until
// UnloadUnusedSheets removes the entry or the library is destroyed.
EEdsLoadResult CEdsLibrary::LoadSheet(const std::string& path, const CEdsFile*& sheet) {
  sheet = nullptr;
  const auto it = cache_.find(path);
  if (it != cache_.end()) {
    ++it->second.useCount;
    sheet = it->second.sheet.get();
    return EDS_LOAD_SHARED;
  }
  std::unique_ptr<CEdsFile> loaded;
  CEdsReader reader;
  const EEdsLoadResult result = reader.ReadSheet(path, loaded);
  if (result != EDS_LOAD_OK) return result;
  // Taken before the move, which leaves `loaded` empty. The sheet itself stays at the same address
  // inside the cache.
  sheet = loaded.get();
  cache_.emplace(path, CacheEntry{std::move(loaded), 1});
  return EDS_LOAD_OK;
}

EEdsLoadResult CEdsLibrary::LoadSheet(uint8_t driveType, double softwareVersion, const CEdsFile*& sheet) {
  sheet = nullptr;
  const VersionEntry* v = FindVersion(driveType, softwareVersion);
  if (!v) return EDS_LOAD_NO_SHEET;
  const std::string path = v->summary.path;
  return LoadSheet(path, sheet);
}

// Callers hold just the sheet's address, so the cache is searched by pointer, not by path. An
// entry that reaches 0 stays cached, and the next LoadSheet of its path returns it without reading
// the file.
void CEdsLibrary::ReleaseSheet(const CEdsFile* sheet) {
  if (!sheet) return;
  for (auto& [path, entry] : cache_)
    if (entry.sheet.get() == sheet) {
      --entry.useCount;
      return;
    }
}

int CEdsLibrary::GetUseCount(const std::string& path) const {
  const auto it = cache_.find(path);
  return it == cache_.end() ? 0 : it->second.useCount;
}

bool CEdsLibrary::IsLoaded(const std::string& path) const { return cache_.count(path) != 0; }

// Erasing an entry destroys its sheet, so pointers to released sheets must no longer be in use.
// erase returns the next iterator because the erased one cannot be advanced.
void CEdsLibrary::UnloadUnusedSheets() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->second.useCount == 0)
      it = cache_.erase(it);
    else
      ++it;
  }
}

// Narrows down by type, then version, then model, and names the first level that fails. `model`
// and `path` are written on a full match only, and either may be null.
std::optional<EMissingKind> CEdsLibrary::MatchDrive(const DriveIdentity& drive, CModelInfo* model,
                                                    std::string* path) const {
  const auto typeIt = index_.find(drive.driveTypeCode);
  if (typeIt == index_.end()) return EMissingKind::DRIVE_TYPE;
  const auto versionIt = typeIt->second.versions.find(drive.softwareVersion);
  if (versionIt == typeIt->second.versions.end()) return EMissingKind::SOFTWARE_VERSION;
  const VersionEntry& v = versionIt->second;
  for (const CModelInfo& m : v.models)
    if (m.number == drive.modelCode) {
      if (model) *model = m;
      if (path) *path = v.summary.path;
      return std::nullopt;
    }
  return EMissingKind::MODEL;
}

// Two results must be checked: an empty return means that the drive matched, not that the sheet
// loaded. If an uncached file vanished after the scan, the return is empty while loadResult is
// EDS_LOAD_FILE_ERROR and `sheet` is null.
std::optional<EMissingKind> CEdsLibrary::LoadSheetForDrive(const DriveIdentity& drive, EEdsLoadResult& loadResult,
                                                           const CEdsFile*& sheet, CModelInfo* model) {
  sheet = nullptr;
  loadResult = EDS_LOAD_NO_SHEET;
  std::string path;
  const std::optional<EMissingKind> missing = MatchDrive(drive, model, &path);
  if (missing) return missing;
  loadResult = LoadSheet(path, sheet);
  return missing;
}

}  // namespace korvane
