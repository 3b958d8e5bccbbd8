#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace korvane {

class CEdsFile;
class CEdsLibrary;
class IUserPrompts;

// Sum of the bytes, each taken as a signed 8-bit value, in a 32-bit signed integer that
// wraps around.
int32_t EdsChecksum(const std::string& bytes);
// The checksum of a file's bytes; 0 when the file cannot be opened.
int32_t EdsFileChecksum(const std::string& path);

// Where a sheet is installed: the EDS folder + the source's file name, or, when that name
// is taken, the name without its extension followed by 1, 2, 3 ... and ".kpe".
std::string InstallDestination(const std::string& edsDir, const std::string& source,
                               const std::function<bool(const std::string&)>& exists);

// The text of the EDS report (lines end in CR LF) for the library as it stands, with the
// sizes and checksums read from the disk now. `radix` is the decimal separator of the
// version numbers; `now` the local time of the heading.
std::string ComposeEdsReport(const CEdsLibrary& library, const std::string& edsDir, const std::string& programVersion,
                             const std::tm& now, const std::string& radix);

// True when files can be created and deleted in the folder.
bool IsFolderWritable(const std::string& dir);

// The maintenance tool's plan: which drives the EDS folder supports as the user sees them,
// the sheets to add and remove and the report to write. Nothing on the disk changes until
// Apply (the dialog's OK); dropping the plan (Cancel) changes nothing. Messages and
// questions go through `prompts`.
class CEdsMaintenance {
 public:
  // Drive type -> software version -> sheet path.
  using DriveMap = std::map<uint8_t, std::map<double, std::string>>;
  // The tree as shown: drive types in the order they were added, each with its versions.
  struct TreeType {
    uint8_t number = 0;
    std::string name;
    std::vector<double> versions;
  };

  enum class ERemove { REMOVED, IN_USE, DECLINED, NOT_FOUND };
  enum class EProperties { SHOWN, CORRUPT_KEPT, CORRUPT_REMOVED, NOT_FOUND };

  struct AddResult {
    std::vector<std::string> accepted;  // pending additions made by this call
    std::vector<std::string> refused;   // older sheets the user did not want to replace newer ones
    std::vector<std::string> invalid;   // not usable data sheets
  };
  struct Installed {
    std::string source;
    std::string destination;
    bool moved = false;
  };
  struct ApplyResult {
    bool done = false;  // false: nothing was changed (the folder cannot be changed)
    std::vector<Installed> installed;
    std::vector<std::string> missing;  // sources gone before they could be installed
    std::vector<std::string> failed;   // sources that could not be copied or moved
    std::vector<std::string> removed;
    std::vector<std::string> notRemoved;
    bool reportWritten = false;
    bool reportFailed = false;
  };

  // `edsDir` ends with a path separator.
  CEdsMaintenance(CEdsLibrary& library, std::string edsDir, IUserPrompts* prompts);

  // Fills the drive map and the tree from the library's index.
  void Open();

  const DriveMap& Drives() const { return drives_; }
  const std::vector<TreeType>& Tree() const { return tree_; }
  const std::map<std::string, bool>& PendingAdditions() const { return additions_; }
  const std::set<std::string>& PendingRemovals() const { return removals_; }
  const std::string& EdsDir() const { return edsDir_; }
  // Empty when the tree has no such version.
  std::string SheetPath(uint8_t driveType, double version) const;
  bool HasChanges() const { return !additions_.empty() || !removals_.empty() || !reportPath_.empty(); }

  // Add Files for the chosen files: reads each, decides whether it may be added (an older
  // EDS version than the sheet it replaces asks first), lists files that are no data
  // sheets, and asks whether the sources are to be removed once they are installed.
  AddResult AddFiles(const std::vector<std::string>& files);

  // Remove of one version: refused while a parameter set uses the sheet, else asked.
  ERemove Remove(uint8_t driveType, double version);

  // Reads the sheet of a version for its properties; `show` gets it while it is loaded.
  // A sheet that does not read is offered for removal, at once.
  EProperties Properties(uint8_t driveType, double version, const std::function<void(const CEdsFile&)>& show);

  // Reads every sheet of the drive map; offers to remove those that do not read; rescans
  // the folder and rebuilds the tree. Answers the sheets that did not read.
  std::vector<std::string> CheckAll();

  void SetReportPath(const std::string& path) { reportPath_ = path; }
  const std::string& ReportPath() const { return reportPath_; }

  // OK: additions (ascending source path), removals (ascending path), then the report.
  // When additions or removals are pending and the EDS folder cannot be changed, says so and
  // changes nothing. `now` is the report's time (the current local time when null).
  ApplyResult Apply(const std::tm* now = nullptr);

 private:
  void AddToTree(uint8_t driveType, const std::string& name, double version);
  void RemoveFromTree(uint8_t driveType, double version);
  void DropFromDriveMap(uint8_t driveType, double version);
  // The sheet at `path` leaves the plan: queued for removal when it is installed, withdrawn
  // when it is itself a pending addition.
  void Supersede(const std::string& path);
  void Withdraw(const std::string& path);
  void BuildTree();
  bool InEdsDir(const std::string& path) const;
  bool Decide(const CEdsFile& sheet, const std::string& path);

  CEdsLibrary& library_;
  std::string edsDir_;
  IUserPrompts* prompts_;
  DriveMap drives_;
  std::vector<TreeType> tree_;
  std::map<std::string, bool> additions_;  // source path -> remove the source once installed
  struct AddedSheet {
    uint8_t driveType = 0;
    std::string name;
    double version = 0.0;
  };
  std::map<std::string, AddedSheet> addedSheets_;  // what each pending addition is, for the tree
  std::set<std::string> removals_;
  std::string reportPath_;
};

}  // namespace korvane
