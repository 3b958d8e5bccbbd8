#pragma once
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ConversionRecord.h"
#include "DriveIdentity.h"
#include "MissingSheet.h"
#include "ParamDocInterfaces.h"
#include "ParamDocRecentFiles.h"
#include "ParamPrinter.h"
#include "SavePath.h"  // the names of saves, completed as the document completes them
#include "SetAsideReplies.h"

namespace korvane {

class CDriveSession;
class CEdsLibrary;
class CFileLock;
class CParamSet;
class CKPFException;
class ISettingsStore;
class IUserPrompts;

// Settings of the document, all in the "UserSettings" section.
inline constexpr const char* kDocSettingsSection = "UserSettings";
inline constexpr const char* kLastLoadDirSetting = "LastLoadKPFDir";
inline constexpr const char* kLastSaveDirSetting = "LastSaveKPFDir";
inline constexpr const char* kAlwaysCreateSetting = "AlwaysCreateCnctFile";
inline constexpr const char* kNoInitDir = "NO_INIT_DIR";
// 0: the conversion report is not shown after a conversion (it stays in the File menu).
inline constexpr const char* kShowConversionReportSetting = "ShowConversionReport";

// Retries of the document's identification, reads and writes.
inline constexpr int kDocRequestRetries = 1;

// Why the connected drive is checked. Before a write the check must not end in values being
// written that the user never chose: a set it makes in place of the open one is shown, not sent.
enum class EDriveCheck { BIND, BEFORE_WRITE };

// What the drive check did with the open set.
enum class EDriveBinding {
  REFUSED,             // no drive, no data sheet, or the user declined: nothing changed
  KEPT,                // the open set fits the drive
  NEW_SET,             // a new default-filled set for the drive replaced it
  CONVERTED,           // the set was converted for the drive
  CONVERTED_TO_WRITE,  // converted before a write, and the user chose to write the result
};

// Whether a write may follow a check that ended so: only with the set the user meant to write.
bool WriteMayFollow(EDriveBinding binding);

// What the transfer under way has done so far, for the reports of its end.
struct TransferOutcome {
  struct Unstored {
    std::string name;
    int status = 0;
  };
  struct SetAside {
    std::string name;
    int status = 0;
    SetAsideReplies replies;
  };
  int completed = 0;       // parameters read or written without error
  std::string failedName;  // the request that stopped the transfer; empty when none did
  int failedStatus = 0;
  SetAsideReplies failedSetAside;  // what the link received instead of its answer
  // Requests for which the link received replies that did not answer them (a log for users
  // chasing a noisy or shared line).
  std::vector<SetAside> setAside;
  // Written, but the drive refused the store request: lost at its next power cycle.
  std::vector<Unstored> unstored;
};

// What the document works with. Everything but the library may be null: without a session
// there is no drive, without prompts every question is answered with Cancel.
struct ParamDocServices {
  CEdsLibrary* library = nullptr;
  CDriveSession* session = nullptr;
  IUserPrompts* messages = nullptr;
  IParamDocPrompts* prompts = nullptr;
  ISettingsStore* settings = nullptr;
  IParamDocFrame* frame = nullptr;
};

// The document of the parameter window: at most one parameter set, the file commands, the
// binding of the set to the connected drive and the document's half of every transfer.
// User-interface thread only. Every failure leaves the set, the path and the modified flag
// as they were.
class CParamDoc {
 public:
  explicit CParamDoc(const ParamDocServices& services);
  ~CParamDoc();
  CParamDoc(const CParamDoc&) = delete;
  CParamDoc& operator=(const CParamDoc&) = delete;

  void AddObserver(IParamDocObserver* observer);
  void RemoveObserver(IParamDocObserver* observer);
  // Language of the names in messages and menus ("English" until set).
  void SetDisplayLanguage(std::string language) { displayLanguage_ = std::move(language); }
  const std::string& GetDisplayLanguage() const { return displayLanguage_; }
  // The print engine of the document's set; its settings last as long as the document.
  CParamPrinter& Printer() {
    printer_.SetSource(GetParamSet(), displayLanguage_);
    return printer_;
  }

  // State.
  bool HasSet() const { return set_ != nullptr; }
  CParamSet* GetParamSet() { return set_.get(); }
  const CParamSet* GetParamSet() const { return set_.get(); }
  const std::string& GetPath() const { return path_; }
  // The file name of the path, or "Untitled".
  std::string GetTitle() const;
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool modified) { modified_ = modified; }
  bool DriveDiffers() const { return driveDiffers_; }
  const std::deque<std::string>& PendingReads() const { return pendingReads_; }
  const std::deque<std::string>& PendingWrites() const { return pendingWrites_; }
  CParamDocRecentFiles& RecentFiles() { return recent_; }
  bool IsConnected() const;
  bool IsBusy() const;
  CDriveSession* GetSession() const { return services_.session; }
  IMissingSheetHandler* GetMissingSheetHandler() { return &missingFlow_; }

  // File commands. Each answers whether it did what was asked.
  bool OnNew();
  bool OnOpen();
  // A file named by the shell or dropped on the window.
  bool OpenDocument(const std::string& path);
  // A recent-file command (ID_FILE_MRU_FIRST + index); a file that fails to load leaves the list.
  bool OpenRecent(int command);
  bool LoadPath(const std::string& path);
  bool OnClose();
  // Asks to save a modified set: false when the user cancelled or the save failed.
  bool SaveModified();
  bool OnSave();
  bool OnSaveAs();
  // Writes the set to a path (a text report for ".txt") without touching path or flags.
  // `mustBeNew`: the file must not exist (checked as it is made).
  bool SaveToPath(const std::string& path, bool mustBeNew = false);
  // How saves meet other writers of the file. The window waits for nobody (it never
  // sleeps); a program may wait a little, and may have Save As make only new files.
  struct SaveRules {
    int lockWaitMs = 0;
    bool saveAsMustBeNew = false;
    // A lock the caller holds on the open file from before it was read (a read-change-write).
    const CFileLock* heldLock = nullptr;
  };
  void SetSaveRules(const SaveRules& rules) { saveRules_ = rules; }
  bool OnConvert();
  // The record of the conversion that made the open set; null when the set was not converted.
  const CConversionRecord* GetConversionRecord() const { return conversion_.get(); }
  // Shows that record again (the File menu command).
  void OnConversionReport();
  void OnDriveInfo();
  void OnAllDefault();
  void OnStopComms();
  // Ends a transfer between requests (a program asked to stop): what is under way finishes,
  // with the store request of a write, and is taken as usual; the rest is dropped.
  void StopTransferBetweenRequests();
  // A new default-filled set for a drive identity (the missing-data-sheet flow may substitute).
  bool MakeSetForDrive(const DriveIdentity& identity);

  // The drive. ConnectAndBind runs the connection dialog and then the check; a connection
  // it made is dropped again when the check refuses the drive.
  bool ConnectDrive() { return ConnectAndBind(EDriveCheck::BIND) != EDriveBinding::REFUSED; }
  EDriveBinding ConnectAndBind(EDriveCheck purpose);
  bool CheckConnectedDrive() { return CheckDrive(EDriveCheck::BIND) != EDriveBinding::REFUSED; }
  EDriveBinding CheckDrive(EDriveCheck purpose);
  bool BindToDrive(const DriveIdentity& drive) { return Bind(drive, EDriveCheck::BIND) != EDriveBinding::REFUSED; }
  EDriveBinding Bind(const DriveIdentity& drive, EDriveCheck purpose);

  // Values and transfers.
  bool ApplyUserValue(const std::string& name, double value);
  void SetSelectedDefaults(const std::vector<std::string>& names);
  std::vector<std::string> TransferNames(bool toDrive) const;
  std::vector<std::string> TransferOrder(const std::vector<std::string>& names) const;
  bool QueueRead(const std::string& name);
  bool QueueWrite(const std::string& name);
  // A write of a raw value given by the caller: a write-only parameter has no value in the set.
  bool QueueWriteRaw(const std::string& name, double raw);
  // Retries of every request the document queues (identification included), and whether
  // writes carry the EEPROM store request. A program may choose; the window keeps the defaults.
  void SetRequestOptions(int retries, bool storeWrites) {
    requestRetries_ = retries;
    storeWrites_ = storeWrites;
  }
  // Requests still outstanding, or -1 after a communications error. A refused store does
  // not stop the transfer; it is recorded in the outcome.
  int ProcessCompletions();
  // Starts a new outcome record; the transfer commands call it before queueing.
  void ResetTransferOutcome();
  const TransferOutcome& GetTransferOutcome() const { return outcome_; }
  // Shows the parameters the drive did not store, if any; true when there were some.
  bool ReportUnstored();
  void FinishTransfer(bool toDrive);
  // Compare with Drive: reads queued from StartDriveCopy on go into a copy of the set made
  // then, so the document keeps its values and its modified state. EndDriveCopy sends reads
  // to the set again; a copy that is not complete (a read failed or was not queued) is
  // dropped. The copy lasts until the next StartDriveCopy or until the set is replaced.
  bool StartDriveCopy();
  void EndDriveCopy(bool complete);
  const CParamSet* GetDriveCopy() const { return readingIntoCopy_ ? nullptr : driveCopy_.get(); }
  bool IsReadingIntoCopy() const { return readingIntoCopy_; }
  // Whether the copy holds what the drive said for a parameter: read by the comparison, and
  // kept up to date by every later read and write of it. A write that failed leaves the
  // drive's value unknown, and the copy no longer claims one.
  bool DriveCopyHolds(const std::string& name) const;

  // Menu and toolbar enabling of the document's commands.
  bool IsCommandEnabled(int command) const;

  // Title parts and Groups menu as the frame shows them; both are pushed to the frame
  // after every change of set.
  ParamDocTitle MakeTitle() const;
  GroupsMenu BuildGroupsMenu() const;
  void RefreshFrame();
  void RefreshTitle();

 private:
  void Notify(int hint, const CParamInfo* info);
  void CancelEdits();
  bool AdoptSheet(const CParamSet& set);
  void ReplaceSet(std::unique_ptr<CParamSet> set);
  void ShowLoadError(const CKPFException& failure, const std::string& path);
  bool InstallConverted(std::unique_ptr<CParamSet> converted, std::unique_ptr<CConversionRecord> record);
  // After a conversion: the report, unless the user has switched it off.
  void ReportConversion();
  void ShowConversionRecord(bool afterConversion);
  void ClearPending();
  // Takes every completion there is: 0, or -1 after a communications error (reported).
  int TakeCompletions(CDriveSession* session);
  // A value the drive answered with or took: the comparison's copy follows it.
  void NoteDriveValue(const std::string& name, double raw);
  void UpdateDriveDiffers(const DriveIdentity& drive);
  std::string InitialFile(const char* setting) const;
  void StoreDirectory(const char* setting, const std::string& path);

  ParamDocServices services_;
  CMissingSheetFlow missingFlow_;
  CParamDocRecentFiles recent_;
  std::vector<IParamDocObserver*> observers_;
  std::string displayLanguage_ = "English";
  CParamPrinter printer_;

  std::string path_;
  bool modified_ = false;
  std::unique_ptr<CParamSet> set_;
  // The values read by the last Compare with Drive; it borrows the set's data sheet.
  std::unique_ptr<CParamSet> driveCopy_;
  std::set<std::string> driveCopyNames_;  // the parameters the copy holds the drive's value of
  bool readingIntoCopy_ = false;
  std::unique_ptr<CConversionRecord> conversion_;  // belongs to set_
  std::deque<std::string> pendingWrites_;
  std::deque<std::string> pendingReads_;
  // Register of each write queued with a store request -> its name: a refused store
  // names only the register.
  std::map<int, std::string> storeRegisters_;
  TransferOutcome outcome_;
  bool driveDiffers_ = false;
  int requestRetries_ = kDocRequestRetries;
  SaveRules saveRules_;
  bool storeWrites_ = true;
};

}  // namespace korvane
