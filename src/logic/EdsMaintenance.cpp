/*
 * Plans changes to the folder of installed data sheets and carries them out together. Open
 * rebuilds the shown drives and versions from the library's index; AddFiles and Remove then edit
 * that view together with the pending additions and removals, which are keyed by file path. Apply
 * installs the additions, deletes the removals, writes the report if a path was set, and empties
 * the plan. Properties and CheckAll are different: when the user agrees, they delete an installed
 * sheet that does not load at once, without waiting for Apply. The free functions compute
 * checksums, choose install names and compose the report text.
 */
#include "EdsMaintenance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "EdsFile.h"
#include "EdsLibrary.h"
#include "EdsReader.h"
#include "FileAccess.h"
#include "InstallFiles.h"
#include "MessageIds.h"
#include "MissingSheet.h"
#include "NumericLocale.h"
#include "ProgramVersion.h"
#include "Radix.h"
#include "Strings.h"
#include "UserPrompts.h"

namespace korvane {

namespace {

namespace fs = std::filesystem;

constexpr const char* kEol = "\r\n";
// Why the reader refused a sheet, as the command-line check says it ("... - on or about line N"),
// indented under the file's name; empty when the reader recorded nothing.
std::string RejectionReason(const std::string& file) {
  // A separate reader parses the file again just for its diagnostics; the sheet it may produce is
  // discarded.
  CEdsReader reader;
  std::unique_ptr<CEdsFile> sheet;
  reader.ReadSheet(file, sheet);
  if (reader.Diagnostics().empty()) return std::string();
  // The first diagnostic is the one shown. Its trailing line ends are stripped so that the
  // returned text ends in exactly one newline.
  std::string reason = reader.Diagnostics().front();
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  return "    " + reason + "\n";
}

// The report is a file, written with the English numeric locale whatever the display language.
constexpr const char* kReportRadix = ".";

// Any stat failure counts as absent, so a dangling symbolic link or a folder that may not be
// searched gives false too.
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The message text has an "X" where the path belongs; the newline added after the path puts the
// rest of the message on the next line.
std::string WithPath(int number, const std::string& path) { return ReplaceFirst(LoadString(number), "X", path + "\n"); }

// A message without a place for the path: the path goes on a line of its own below it.
std::string WithLine(int number, const std::string& path) { return LoadString(number) + "\n" + path; }

// Formats with one decimal, then swaps the point for the wanted separator: 2.0 with "," gives
// "2,0".
std::string Tenth(double value, const std::string& radix) {
  std::string text = FormatC("%.1f", value);
  const size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, radix);
  return text;
}

// The underline has one character per byte of the title, so the two line up for plain ASCII text.
void Heading(std::string& out, const std::string& text, char underline) {
  out += text + kEol + std::string(text.size(), underline) + kEol;
}

// One tab-separated report line. Versions and date come from the library's summary, but size and
// checksum are read from the disk now, so a file that has vanished since the scan shows "FILE
// ERROR" and checksum 0.
std::string FileLine(const std::string& typeName, const CEdsSummary& s, const std::string& radix) {
  std::string line = typeName + "\tSW Version-" + Tenth(s.softwareVersion, radix) + "\tEDS Version-" +
                     Tenth(s.edsVersion, radix) + "\tEDS Spec-" + Tenth(s.specNumber, radix) + "\tCreation Date " +
                     s.creationDate + "\t";
  struct stat st;
  if (stat(s.path.c_str(), &st) == 0)
    line += FormatC("File Size %d Bytes", static_cast<int>(st.st_size));
  else
    line += "FILE ERROR";
  line += FormatC("\tCheckSum %d", EdsFileChecksum(s.path));
  return line + kEol;
}

// Copies without ever replacing a file; false when the destination could not be written.
bool CopyNew(const std::string& from, const std::string& to) {
  // The error_code overload reports failure without throwing, and copy_options::none makes an
  // existing destination an error instead of overwriting it.
  std::error_code ec;
  return fs::copy_file(from, to, fs::copy_options::none, ec) && !ec;
}

// Moves by giving the file a second name and dropping the first, and falls back to copy and
// delete. An existing destination is left alone on both ways.
bool MoveNew(const std::string& from, const std::string& to) {
  struct stat st;
  // The mask 07777 keeps the permission bits and drops the file type that st_mode also holds.
  if (stat(from.c_str(), &st) == 0) chmod(from.c_str(), (st.st_mode & 07777) | S_IWUSR);
  // rename() would replace a file that appeared since the name was chosen; link() does not.
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return true;
  }
  // link() fails when the name is taken, which ends the move here, but also across file systems,
  // where a copy can still work.
  if (Exists(to) || !CopyNew(from, to)) return false;
  unlink(from.c_str());  // the sheet is installed; a source that cannot go stays where it was
  return true;
}

// A moved or copied file brings its source's permissions along, so the mode is set outright:
// readable by everyone, writable by no one. The sheet can still be deleted later, since that
// depends on the folder's permissions and not on the file's.
void MakeReadOnly(const std::string& path) {
  chmod(path.c_str(), 0644);
  chmod(path.c_str(), 0444);
}

}  // namespace

int32_t EdsChecksum(const std::string& bytes) {
  uint32_t sum = 0;  // unsigned arithmetic wraps like the 32-bit signed sum it stands for
  // The cast through signed char gives the same sum whether plain char is signed or not. Byte 0xFF
  // counts as -1 and is added as 0xFFFFFFFF, so the bytes 01 FF sum to 0.
  for (char c : bytes) sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
  return static_cast<int32_t>(sum);
}

int32_t EdsFileChecksum(const std::string& path) {
  std::string bytes;
  // The 0 for an unreadable file looks the same as the sum of an empty one; callers cannot tell
  // them apart by this value.
  if (!ReadInputFile(path, bytes).Ok()) return 0;
  return EdsChecksum(bytes);
}

std::string InstallDestination(const std::string& edsDir, const std::string& source,
                               const std::function<bool(const std::string&)>& exists) {
  const std::string name = FileName(source);
  const std::string first = edsDir + name;
  if (!exists(first)) return first;
  // Cuts four characters, the length of ".kpe". With "/eds/drive.kpe" taken, the candidates are
  // "/eds/drive1.kpe", "/eds/drive2.kpe" and so on until one is free. The name is free only at the
  // moment of asking, which is why MoveNew and CopyNew still refuse to overwrite.
  const std::string stem = first.substr(0, first.size() >= 4 ? first.size() - 4 : 0);
  for (int n = 1;; ++n) {
    const std::string candidate = stem + std::to_string(n) + ".kpe";
    if (!exists(candidate)) return candidate;
  }
}

std::string ComposeEdsReport(const CEdsLibrary& library, const std::string& edsDir, const std::string& programVersion,
                             const std::tm& now, const std::string& radix) {
  std::string out;
  // std::tm counts months from 0 and years from 1900: tm_mday 5, tm_mon 2 and tm_year 124 give
  // "05-", month 3 for MonthName, and "-2024".
  Heading(out,
          "Korvane Version " + programVersion + " EDS Report - Generated " + FormatC("%02d-", now.tm_mday) +
              MonthName(now.tm_mon + 1, ENumericLocale::ENGLISH) +
              FormatC("-%04d %02d:%02d", now.tm_year + 1900, now.tm_hour, now.tm_min),
          '=');
  out += kEol;
  out += "Working From - " + edsDir + kEol;
  out += "EDS Parser Version " + Tenth(2.0, radix) + kEol;
  out += "KPF Parser Version " + Tenth(1.0, radix) + kEol;
  out += kEol;

  Heading(out, "Working Electronic data sheet files", '-');
  for (const auto& [number, entry] : library.GetIndex())
    for (const auto& [version, v] : entry.versions) out += FileLine(entry.info.name, v.summary, radix);
  out += kEol;

  Heading(out, "Unused Electronic data sheet files", '-');
  for (const CEdsSummary& s : library.GetUnusedFiles()) {
    // A type the library does not know leaves the name column empty; the line is still written,
    // with its path below it.
    const std::optional<CDriveTypeInfo> type = library.GetDriveTypeInfo(s.driveTypeNumber);
    out += FileLine(type ? type->name : std::string(), s, radix);
    out += "\t" + s.path + kEol;
  }
  out += kEol;

  // The lists are std::set, so the paths come out sorted and without duplicates.
  auto paths = [&out](const char* title, const std::set<std::string>& list) {
    Heading(out, title, '-');
    for (const std::string& p : list) out += p + kEol;
  };
  paths("Old Specification Electronic data sheet files", library.GetOldFiles());
  out += kEol;
  paths("Invalid Electronic data sheet files", library.GetInvalidFiles());
  out += kEol;
  paths("Unsupported Electronic data sheet files", library.GetUnsupportedFiles());
  return out;
}

bool IsFolderWritable(const std::string& dir) {
  std::error_code ec;
  // The access test below would also pass for a regular file with write and execute permission, so
  // the path must first prove to be a folder. A missing path ends here as well.
  if (!fs::is_directory(dir, ec)) return false;
  // Creating and deleting entries needs write and search permission on the folder;
  // a read-only file system refuses even the superuser here.
  return faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

CEdsMaintenance::CEdsMaintenance(CEdsLibrary& library, std::string edsDir, IUserPrompts* prompts)
    : library_(library), edsDir_(std::move(edsDir)), prompts_(prompts) {
  // File names are appended directly to edsDir_ and InEdsDir compares it as a prefix. Without the
  // final slash "/eds" would also match "/eds2/a.kpe". An empty folder stays empty, and InEdsDir
  // then answers false for every path.
  if (!edsDir_.empty() && edsDir_.back() != '/') edsDir_ += '/';
}

// Discards whatever was pending, then shows the library's index as it stands; the folder is not
// scanned here.
void CEdsMaintenance::Open() {
  additions_.clear();
  addedSheets_.clear();
  removals_.clear();
  reportPath_.clear();
  BuildTree();
}

void CEdsMaintenance::BuildTree() {
  drives_.clear();
  tree_.clear();
  for (const auto& [number, entry] : library_.GetIndex()) {
    for (const auto& [version, v] : entry.versions) {
      // A sheet already queued for removal stays out of sight after a rescan.
      if (removals_.count(v.summary.path)) continue;
      drives_[number][version] = v.summary.path;
      AddToTree(number, entry.info.name, version);
    }
  }
  // Pending additions exist only in this plan and not in the index, so they are put back from
  // addedSheets_. They come last so that an addition takes over the entry for its type and
  // version.
  for (const auto& [path, sheet] : addedSheets_) {
    drives_[sheet.driveType][sheet.version] = path;
    AddToTree(sheet.driveType, sheet.name, sheet.version);
  }
}

// Versions are matched as exact doubles, so pass a value taken from the tree or the drive map, not
// one parsed back from rounded text.
std::string CEdsMaintenance::SheetPath(uint8_t driveType, double version) const {
  const auto type = drives_.find(driveType);
  if (type == drives_.end()) return {};
  const auto v = type->second.find(version);
  return v == type->second.end() ? std::string() : v->second;
}

// Compares text only: the path must be spelled with the same folder prefix as edsDir_. Files in
// subfolders count as inside.
bool CEdsMaintenance::InEdsDir(const std::string& path) const {
  return !edsDir_.empty() && path.compare(0, edsDir_.size(), edsDir_) == 0;
}

// Nodes are found by name, so entries that share a name share one node, which keeps the number of
// the first. A version already listed is not added twice.
void CEdsMaintenance::AddToTree(uint8_t driveType, const std::string& name, double version) {
  auto root = std::find_if(tree_.begin(), tree_.end(), [&](const TreeType& t) { return t.name == name; });
  if (root == tree_.end()) root = tree_.insert(tree_.end(), TreeType{driveType, name, {}});
  if (std::find(root->versions.begin(), root->versions.end(), version) == root->versions.end())
    root->versions.push_back(version);
}

// Several nodes can carry the same number under different names, so the search goes on until one
// holds the version. It returns right after erasing, because the erase invalidates the loop's
// iterator.
void CEdsMaintenance::RemoveFromTree(uint8_t driveType, double version) {
  for (auto root = tree_.begin(); root != tree_.end(); ++root) {
    if (root->number != driveType) continue;
    auto v = std::find(root->versions.begin(), root->versions.end(), version);
    if (v == root->versions.end()) continue;
    root->versions.erase(v);
    if (root->versions.empty()) tree_.erase(root);
    return;
  }
}

void CEdsMaintenance::DropFromDriveMap(uint8_t driveType, double version) {
  const auto type = drives_.find(driveType);
  if (type == drives_.end()) return;
  type->second.erase(version);
  // A type without versions is dropped, so each type left in the map has at least one sheet.
  if (type->second.empty()) drives_.erase(type);
}

// Both maps are keyed by the source path and must lose the entry together, or BuildTree would show
// a sheet that Apply no longer installs. The file itself is not touched.
void CEdsMaintenance::Withdraw(const std::string& path) {
  additions_.erase(path);
  addedSheets_.erase(path);
}

void CEdsMaintenance::Supersede(const std::string& path) {
  // Only installed sheets are ever deleted: a pending source lies outside the folder and
  // belongs to the user until OK installs it.
  if (InEdsDir(path) && !additions_.count(path))
    removals_.insert(path);
  else
    Withdraw(path);
}

bool CEdsMaintenance::Decide(const CEdsFile& sheet, const std::string& path) {
  const std::string existing = SheetPath(sheet.GetDriveTypeNumber(), sheet.GetSoftwareVersion());
  // No other sheet holds this type and version, or it is this same file chosen again: nothing is
  // replaced and nothing needs asking.
  if (existing.empty() || existing == path) return true;
  const CEdsFile* old = nullptr;
  const EEdsLoadResult code = library_.LoadSheet(existing, old);
  if (code == EDS_LOAD_OK || code == EDS_LOAD_SHARED) {
    // Only a strictly older EDS version asks first; an equal or newer one replaces without a
    // question. The comparison is made before ReleaseSheet, while the old sheet is still held.
    const bool older = sheet.GetEdsVersion() < old->GetEdsVersion();
    library_.ReleaseSheet(old);
    if (older && ShowMessageText(prompts_, MSG_REPLACE_LATER_SHEET, WithPath(MSG_REPLACE_LATER_SHEET, path), MT_WARNING,
                                 std::string(), MB_YESNO) != IDYES)
      return false;
  }
  // A sheet that no longer reads is replaced the same way: nothing is deleted before OK.
  Supersede(existing);
  return true;
}

CEdsMaintenance::AddResult CEdsMaintenance::AddFiles(const std::vector<std::string>& files) {
  AddResult result;
  for (const std::string& file : files) {
    const CEdsFile* sheet = nullptr;
    const EEdsLoadResult code = library_.LoadSheet(file, sheet);
    // EDS_LOAD_SHARED is a success too, and like EDS_LOAD_OK it must be paired with ReleaseSheet,
    // as done at the end of the loop.
    if (code != EDS_LOAD_OK && code != EDS_LOAD_SHARED) {
      result.invalid.push_back(file);
      continue;
    }
    const uint8_t type = sheet->GetDriveTypeNumber();
    const double version = sheet->GetSoftwareVersion();
    const std::string name = sheet->GetDriveTypeName();
    const bool installedHere = SheetPath(type, version) == file && InEdsDir(file) && !additions_.count(file);
    if (installedHere) {
      // The installed sheet itself: there is nothing to add.
    } else if (Decide(*sheet, file)) {
      // False, keep the source, stands until the question after the loop is answered for all
      // accepted files at once.
      additions_[file] = false;
      addedSheets_[file] = AddedSheet{type, name, version};
      // Updating the map inside the loop lets Decide compare a later file of the same call with
      // this one.
      drives_[type][version] = file;
      AddToTree(type, name, version);
      result.accepted.push_back(file);
    } else {
      result.refused.push_back(file);
    }
    library_.ReleaseSheet(sheet);
  }
  if (!result.invalid.empty()) {
    std::string text = LoadString(STR_INVALID_SHEET_FILES) + "\n";
    for (const std::string& file : result.invalid) text += file + "\n" + RejectionReason(file);
    ShowMessageText(prompts_, STR_INVALID_SHEET_FILES, text, MT_ERROR, std::string());
  }
  if (!result.accepted.empty()) {
    // Deleting the user's files is never what a hasty Enter should do: No is the default.
    const bool removeSources =
        ShowMessage(prompts_, MSG_FILES_ADDED_ON_EXIT, MT_INFORMATION, 0, MB_YESNO | MB_DEFBUTTON2) == IDYES;
    for (const std::string& file : result.accepted) {
      // A later file of the same call may have superseded this one and withdrawn it. Looking it
      // up, instead of assigning through operator[], keeps it from being put back into the plan.
      const auto pending = additions_.find(file);
      if (pending != additions_.end()) pending->second = removeSources;
    }
  }
  return result;
}

CEdsMaintenance::ERemove CEdsMaintenance::Remove(uint8_t driveType, double version) {
  const std::string path = SheetPath(driveType, version);
  if (path.empty()) return ERemove::NOT_FOUND;
  // Checked before the confirmation, so the user is not asked about a sheet that cannot go.
  if (library_.GetUseCount(path) != 0) {
    ShowMessage(prompts_, MSG_FILE_IN_USE, MT_WARNING, 0, MB_OK);
    return ERemove::IN_USE;
  }
  if (ShowMessage(prompts_, MSG_CONFIRM_REMOVE_FILE, MT_WARNING, STR_WARNING, MB_YESNO) != IDYES)
    return ERemove::DECLINED;
  // Only the plan and the view change here; an installed file stays on disk until Apply.
  Supersede(path);
  DropFromDriveMap(driveType, version);
  RemoveFromTree(driveType, version);
  return ERemove::REMOVED;
}

CEdsMaintenance::EProperties CEdsMaintenance::Properties(uint8_t driveType, double version,
                                                         const std::function<void(const CEdsFile&)>& show) {
  const std::string path = SheetPath(driveType, version);
  if (path.empty()) return EProperties::NOT_FOUND;
  library_.UnloadUnusedSheets();
  const CEdsFile* sheet = nullptr;
  const EEdsLoadResult code = library_.LoadSheet(path, sheet);
  if (code == EDS_LOAD_OK || code == EDS_LOAD_SHARED) {
    // The sheet is released right after the call, so `show` must not keep the reference.
    if (show) show(*sheet);
    library_.ReleaseSheet(sheet);
    return EProperties::SHOWN;
  }
  if (ShowMessage(prompts_, MSG_SHEET_CORRUPT_REMOVE, MT_ERROR, STR_ERROR, MB_YESNO) != IDYES)
    return EProperties::CORRUPT_KEPT;
  // An installed sheet is deleted from the disk now, not queued. A pending addition just leaves
  // the plan, and the user's source file stays.
  if (InEdsDir(path) && !additions_.count(path))
    RemoveFileReporting(path, prompts_);
  else
    Withdraw(path);
  DropFromDriveMap(driveType, version);
  RemoveFromTree(driveType, version);
  return EProperties::CORRUPT_REMOVED;
}

std::vector<std::string> CEdsMaintenance::CheckAll() {
  library_.UnloadUnusedSheets();
  std::vector<std::string> bad;
  // Bad paths are collected first and handled after the loop, so the question is asked once for
  // all of them.
  for (const auto& [type, versions] : drives_) {
    for (const auto& [version, path] : versions) {
      const CEdsFile* sheet = nullptr;
      const EEdsLoadResult code = library_.LoadSheet(path, sheet);
      if (code == EDS_LOAD_OK || code == EDS_LOAD_SHARED)
        library_.ReleaseSheet(sheet);
      else
        bad.push_back(path);
    }
  }
  if (bad.empty()) {
    ShowMessage(prompts_, MSG_ALL_SHEETS_VALID, MT_INFORMATION, 0, MB_OK);
    return bad;
  }
  if (ShowMessage(prompts_, MSG_INVALID_SHEETS_FOUND, MT_WARNING, STR_WARNING, MB_YESNO) == IDYES) {
    for (const std::string& path : bad) {
      if (InEdsDir(path) && !additions_.count(path))
        RemoveFileReporting(path, prompts_);
      else
        Withdraw(path);
    }
  }
  // Runs whether or not the user agreed to the removal. BuildTree then merges the fresh index with
  // the plan: queued removals stay hidden and the remaining additions reappear.
  library_.Scan(edsDir_);
  BuildTree();
  return bad;
}

CEdsMaintenance::ApplyResult CEdsMaintenance::Apply(const std::tm* now) {
  ApplyResult result;
  // A report on its own does not need a writable folder. On this early return `done` stays false
  // and the plan is kept, so Apply can be called again.
  if ((!additions_.empty() || !removals_.empty()) && !IsFolderWritable(edsDir_)) {
    // Said before anything is touched, so that the folder is never left half changed.
    ShowMessageText(prompts_, MSG_OPEN_FOR_WRITING, WithLine(MSG_OPEN_FOR_WRITING, edsDir_), MT_ERROR, std::string());
    return result;
  }
  library_.UnloadUnusedSheets();
  // A source that is missing or cannot be installed is reported and recorded, and the loop goes on
  // with the next.
  for (const auto& [source, move] : additions_) {
    if (!Exists(source)) {
      ShowMessageText(prompts_, MSG_FILE_NOT_FOUND, WithPath(MSG_FILE_NOT_FOUND, source), MT_ERROR, std::string());
      result.missing.push_back(source);
      continue;
    }
    // Additions run before removals, so a sheet about to be removed still occupies its name: a new
    // drive.kpe replacing an installed drive.kpe becomes drive1.kpe. Files installed earlier in
    // this loop count as taken too.
    const std::string destination = InstallDestination(edsDir_, source, Exists);
    if (!(move ? MoveNew(source, destination) : CopyNew(source, destination))) {
      ShowMessageText(prompts_, MSG_OPEN_FOR_WRITING, WithLine(MSG_OPEN_FOR_WRITING, destination), MT_ERROR,
                      std::string());
      result.failed.push_back(source);
      continue;
    }
    MakeReadOnly(destination);
    result.installed.push_back({source, destination, move});
  }
  for (const std::string& path : removals_) {
    // A file that is already gone needs no work and appears in neither result list.
    if (!Exists(path)) continue;
    if (RemoveFileReporting(path, prompts_))
      result.removed.push_back(path);
    else
      result.notRemoved.push_back(path);
  }
  if (!reportPath_.empty()) {
    std::tm local{};
    if (now) {
      local = *now;
    } else {
      const std::time_t t = std::time(nullptr);
      localtime_r(&t, &local);
    }
    const std::string text = ComposeEdsReport(library_, edsDir_, GetProgramVersion(), local, kReportRadix);
    std::ofstream out(reportPath_, std::ios::binary | std::ios::trunc);
    // The flush pushes buffered text out before success is decided, so that a write error such as
    // a full disk is noticed here.
    if (out && out.write(text.data(), static_cast<std::streamsize>(text.size())) && out.flush()) {
      result.reportWritten = true;
    } else {
      ShowMessage(prompts_, MSG_CANNOT_OPEN_EDS_REPORT, MT_ERROR, 0, MB_OK);
      result.reportFailed = true;
    }
  }
  // The plan is emptied even when some items failed, so the result's lists are the only record of
  // those. The drive map and tree are not rebuilt here.
  additions_.clear();
  addedSheets_.clear();
  removals_.clear();
  reportPath_.clear();
  result.done = true;
  return result;
}

}  // namespace korvane
