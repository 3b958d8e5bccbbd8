#pragma once
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DriveIdentity.h"
#include "EdsFile.h"
#include "EdsLibrary.h"
#include "FileAccess.h"
#include "NumericLocale.h"

namespace korvane {

// The value map of a set: system name -> engineering value, bytewise ascending.
// One entry (`CParam`) is exactly a name and a value.
using CParamMap = std::map<std::string, double, std::less<>>;
using CParam = CParamMap::value_type;

// The descriptive record stored with the values in a parameter file.
struct CParamFileInfo {
  uint8_t driveTypeCode = 0;
  uint8_t modelCode = 0;
  double softwareVersion = 0.0;
  std::string driveTypeName;
  std::string modelSize;
  std::string creationDate;
  std::string lastModified;
  std::string lastFromDrive = "0";
  std::string lastToDrive = "0";
  std::string limpSoftwareVersion = "OFF";
  std::string limpModel = "OFF";
  double fileFormatNumber = 1.0;
  double dataSheetFormatNumber = 2.0;
  double dataSheetVersion = 0.0;
  std::string description;
  std::string serialNumber;
  std::string location;
  std::string comments;
  std::string motorManufacturer;
  std::string motorModel;
  std::string motorWiring;

  DriveIdentity GetIdentity() const { return DriveIdentity{driveTypeCode, modelCode, softwareVersion}; }
  bool operator==(const CParamFileInfo& other) const = default;
};

// What a parameter-set or parameter-file operation failed at: the code of a CKPFException.
// The values are the error numbers the command line shows ("error 4/2").
enum class EKpfFailure : int {
  SHEET_FORMAT = 0,        // the file's data sheet format number is not 2.0, 1.0 or 1.1
  NO_SHEET_FOR_DRIVE = 1,  // CreateForDrive: the library has no sheet; sub-code: what is missing
  VALUES_MISMATCH = 2,     // the file's values do not match its data sheet
  NOT_READ = 3,            // the reader refused the file; sub-code: its EKPFParseResult
  SHEET_NOT_LOADED = 4,    // the sheet cannot be acquired; sub-code: the library's EEdsLoadResult
  SAVE_FAILED = 5          // SaveToFile; sub-code: the writer's EKPFWriteResult
};

// Error record of parameter-set and parameter-file operations: what failed and, where the
// code has one, the reason as the sub-code. EDS_LOAD_NO_SHEET (no sheet for the file's drive)
// carries the drive description in the texts and the number.
class CKPFException : public std::exception {
 public:
  CKPFException(EKpfFailure code, int subCode) : code(code), subCode(subCode) {}
  CKPFException(EKpfFailure code, int subCode, std::string text1, double number, std::string text2)
      : code(code), subCode(subCode), text1(std::move(text1)), number(number), text2(std::move(text2)) {}
  // No sheet for a drive: NO_SHEET_FOR_DRIVE with what is missing as the sub-code.
  explicit CKPFException(EMissingKind missing)
      : code(EKpfFailure::NO_SHEET_FOR_DRIVE), subCode(static_cast<int>(missing)) {}
  const char* what() const noexcept override { return "CKPFException"; }
  // What is missing for a NO_SHEET_FOR_DRIVE failure; none for any other.
  std::optional<EMissingKind> Missing() const;

  EKpfFailure code;
  int subCode;
  std::string text1;    // drive type name (EDS_LOAD_NO_SHEET)
  double number = 0.0;  // software version (EDS_LOAD_NO_SHEET)
  std::string text2;    // model size (EDS_LOAD_NO_SHEET)
  // Where and why, when known: the line of the file the reader stopped at (0: none) and
  // the reason in English (what the reader refused, or the system's answer to a read or
  // a write). The numbered message stays the one for the code.
  int line = 0;
  std::string detail;
};

// A file or platform error outside the record above (the path cannot be used at all).
class CKPFFileError : public std::exception {
 public:
  explicit CKPFFileError(std::string path) : path(std::move(path)) {}
  const char* what() const noexcept override { return "CKPFFileError"; }
  std::string path;
};

// Writer results.
enum EKPFWriteResult : int {
  KPF_WRITE_NO_SHEET = 0,
  KPF_WRITE_OPEN_FAILED = 1,
  KPF_WRITE_FAILED = 2,
  KPF_WRITE_OK = 3
};

// Holds one use of a library sheet and gives it back exactly once.
class CSheetLease {
 public:
  CSheetLease() = default;
  CSheetLease(CEdsLibrary* library, const CEdsFile* sheet) : library_(library), sheet_(sheet) {}
  ~CSheetLease() { Reset(); }
  CSheetLease(CSheetLease&& other) noexcept : library_(other.library_), sheet_(other.sheet_) { other.sheet_ = nullptr; }
  CSheetLease& operator=(CSheetLease&& other) noexcept;
  CSheetLease(const CSheetLease&) = delete;
  CSheetLease& operator=(const CSheetLease&) = delete;

  const CEdsFile* Get() const { return sheet_; }
  CEdsLibrary* Library() const { return library_; }
  void Reset();

 private:
  CEdsLibrary* library_ = nullptr;
  const CEdsFile* sheet_ = nullptr;
};

// The sheet found for a file has another EDS version than the file was written with.
// The catcher owns the file information and the values; the sheet is released when the
// last copy of the exception is gone, or earlier with ReleaseSheet.
class CEDSVersionException : public std::exception {
 public:
  CEDSVersionException(std::shared_ptr<CSheetLease> lease, CParamFileInfo info, CParamMap values)
      : fileInfo(std::move(info)), values(std::move(values)), lease_(std::move(lease)) {}
  const char* what() const noexcept override { return "CEDSVersionException"; }

  const CEdsFile* GetSheet() const { return lease_ ? lease_->Get() : nullptr; }
  CEdsLibrary* GetLibrary() const { return lease_ ? lease_->Library() : nullptr; }
  void ReleaseSheet() {
    if (lease_) lease_->Reset();
  }

  CParamFileInfo fileInfo;
  CParamMap values;

 private:
  std::shared_ptr<CSheetLease> lease_;
};

// The values of one drive's parameters with the data sheet that describes them and the
// file information. User-interface thread only.
class CParamSet {
 public:
  explicit CParamSet(CEdsLibrary* library) : library_(library) {}
  virtual ~CParamSet();
  CParamSet(const CParamSet&) = delete;
  CParamSet& operator=(const CParamSet&) = delete;

  // Building and storing.
  void CreateForDrive(const DriveIdentity& identity);
  void LoadFromFile(const std::string& path);
  // The same from file contents in memory (the path only names the file in messages).
  void LoadFromText(std::string_view contents);
  void SaveToFile(const std::string& path, const std::string& headerComment);
  // The same with a say in how the file is written: whether it must be new, how long to
  // wait for another writer, a lock the caller holds for a read-change-write.
  void SaveToFile(const std::string& path, const std::string& headerComment, const FileWriteOptions& options);
  void CopyFileInfo(const CParamFileInfo& other) { fileInfo_ = other; }
  // Texts the parser recorded during the last load (innermost first); the program shows none.
  const std::vector<std::string>& GetParseErrors() const { return parseErrors_; }

  // Data sheet and identity.
  const CEdsFile* GetEdsFile() const { return sheet_.Get(); }
  CEdsLibrary* GetLibrary() const { return library_; }
  const CParamFileInfo& GetFileInfo() const { return fileInfo_; }
  CParamFileInfo& GetFileInfo() { return fileInfo_; }
  bool IsDescribed() const { return described_; }
  void SetDescribed(bool described) { described_ = described; }
  uint8_t GetDriveTypeCode() const;
  std::optional<CModelInfo> GetModelInfo() const;
  const std::string& GetModelSize() const { return modelSize_; }
  const CParamInfo* FindParamInfo(std::string_view systemName) const;
  bool IsParam(std::string_view systemName) const;
  bool IsSystemParam(std::string_view systemName) const;

  // Values, engineering units.
  const CParamMap& GetValues() const { return values_; }
  bool HasValue(std::string_view systemName) const { return values_.find(systemName) != values_.end(); }
  double GetValue(std::string_view systemName) const;
  bool SetValueFromDrive(std::string_view systemName, double raw);
  bool SetValueFromUser(std::string_view systemName, double value);
  bool SetToDefault(std::string_view systemName);
  // Applied with every linked scaling operand before the parameters that use it; the
  // answer lists the changed names in the order given.
  std::vector<std::string> SetDefaults(const std::vector<std::string>& names);
  std::vector<std::string> SetAllDefaults();
  double GetDefault(std::string_view systemName) const;
  double GetMin(std::string_view systemName) const;
  double GetMax(std::string_view systemName) const;
  bool IsNonDefault(std::string_view systemName) const;
  double GetRawForDrive(std::string_view systemName) const;

  // Limp mode: the drive's real model or software version, kept while the set uses a sheet
  // for a substitute. SetLimp records the value for MODEL or SOFTWARE_VERSION (0: off);
  // ClearLimp without a kind clears both.
  uint8_t GetLimpModel() const;
  double GetLimpSoftwareVersion() const;
  bool IsLimpMode() const;
  void SetLimp(EMissingKind kind, double value);
  void ClearLimp(EMissingKind kind);
  void ClearLimp();

  void StampTransfer(bool toDrive);

  // Installs a complete new content (used by loading and by conversion): the sheet
  // lease, the file information and the values. The previous sheet is released.
  void Adopt(CSheetLease sheet, CParamFileInfo info, CParamMap values, bool described);

 private:
  void RefreshModelSize();

  CSheetLease sheet_;
  CParamMap values_;
  CParamFileInfo fileInfo_;
  bool described_ = false;
  CEdsLibrary* library_;
  std::string modelSize_;
  std::vector<std::string> parseErrors_;
};

// Names of the parameters a parameter file stores for a sheet: the distinct names of the
// normal and hidden maps whose access is READ_WRITE, READ_ONLY or CONST, ascending.
std::vector<std::string> StoredParamNames(const CEdsFile& sheet);
// The same names with the parameter a name lookup in the sheet gives (normal before hidden).
struct StoredParam {
  const std::string* name;
  const CParamInfo* info;
};
std::vector<StoredParam> StoredParams(const CEdsFile& sheet);
// Distinct names of all three maps with such an access: the keys a complete value map holds.
size_t ValueMapSize(const CEdsFile& sheet);
bool HasStoredAccess(EAccessType access);

// "%d-%B-%Y %H:%M" of the current local time, month names of the numeric locale.
std::string NowDateText();

// Sets the numeric locale for the lifetime of the object.
class CScopedNumericLocale {
 public:
  explicit CScopedNumericLocale(ENumericLocale locale) : previous_(GetNumericLocale()) { SetNumericLocaleTo(locale); }
  ~CScopedNumericLocale() { SetNumericLocaleTo(previous_); }
  CScopedNumericLocale(const CScopedNumericLocale&) = delete;
  CScopedNumericLocale& operator=(const CScopedNumericLocale&) = delete;

 private:
  ENumericLocale previous_;
};

}  // namespace korvane
