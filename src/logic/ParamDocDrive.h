#pragma once
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DriveIdentity.h"
#include "ParamDocInterfaces.h"
#include "SetAsideReplies.h"
#include "WriteHistory.h"

namespace korvane {

class CDriveSession;
class CParamDoc;
class CParamSet;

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

// The drive side of a parameter document (see ParamDoc.h): the check that binds the set to
// the connected drive, the document's half of every transfer (queueing, completions, the
// outcome) and the copy that Compare with Drive reads into.
class CParamDocDrive {
 public:
  CParamDocDrive(CParamDoc& doc, const ParamDocServices& services);
  ~CParamDocDrive();
  CParamDocDrive(const CParamDocDrive&) = delete;
  CParamDocDrive& operator=(const CParamDocDrive&) = delete;

  bool IsConnected() const;
  bool IsBusy() const;
  CDriveSession* GetSession() const { return services_.session; }
  bool DriveDiffers() const { return driveDiffers_; }
  const std::deque<std::string>& PendingReads() const { return pendingReads_; }
  const std::deque<std::string>& PendingWrites() const { return pendingWrites_; }

  void OnStopComms();
  // Ends a transfer between requests (a program asked to stop): what is under way finishes,
  // with the store request of a write, and is taken as usual; the rest is dropped.
  void StopTransferBetweenRequests();
  // Before a save of the parameter window's set: asks whether requests under way may be
  // abandoned (and drops them when the user says so). False when the user refused the save.
  bool AbandonRequestsForSave();

  // ConnectAndBind runs the connection dialog and then the check; a connection it made is
  // dropped again when the check refuses the drive.
  bool ConnectDrive() { return ConnectAndBind(EDriveCheck::BIND) != EDriveBinding::REFUSED; }
  EDriveBinding ConnectAndBind(EDriveCheck purpose);
  bool CheckConnectedDrive() { return CheckDrive(EDriveCheck::BIND) != EDriveBinding::REFUSED; }
  EDriveBinding CheckDrive(EDriveCheck purpose);
  bool BindToDrive(const DriveIdentity& drive) { return Bind(drive, EDriveCheck::BIND) != EDriveBinding::REFUSED; }
  EDriveBinding Bind(const DriveIdentity& drive, EDriveCheck purpose);

  // Transfers.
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

 private:
  friend class CParamDoc;
  // The set is about to be replaced: what was queued for it and the copy of it go.
  void ForgetSet();
  void ClearPending();
  // Takes every completion there is: 0, or -1 after a communications error (reported).
  int TakeCompletions(CDriveSession* session);
  // A value the drive answered with or took: the comparison's copy follows it, and it is the
  // value before of the next write of that parameter to the same drive.
  void NoteDriveValue(const std::string& name, double raw);
  // Which connection and drive the requests go to now (the known values belong to one).
  std::string DriveKey() const;
  // A write the drive took: recorded in the history once its store request has an answer.
  void NoteWritten(const CParamInfo& info, double raw);
  // Records the writes still waiting for their store's answer, with that outcome.
  void FinishAwaitingStores(EStoreOutcome outcome, const std::string& reason);
  void UpdateDriveDiffers(const DriveIdentity& drive);

  CParamDoc& doc_;
  ParamDocServices services_;
  // The values read by the last Compare with Drive; it borrows the set's data sheet.
  std::unique_ptr<CParamSet> driveCopy_;
  std::set<std::string> driveCopyNames_;  // the parameters the copy holds the drive's value of
  bool readingIntoCopy_ = false;
  std::deque<std::string> pendingWrites_;
  std::deque<std::string> pendingReads_;
  // Register of each write queued with a store request -> its name: a refused store
  // names only the register.
  std::map<int, std::string> storeRegisters_;
  TransferOutcome outcome_;
  // The raw values the drive was last seen to hold (read or written), for the drive `knownFor_`.
  std::map<std::string, double> driveValues_;
  std::string knownFor_;
  // Writes taken by the drive whose store request has not answered yet, with its register.
  struct AwaitingStore {
    WriteHistoryEntry entry;
    int reg = 0;
  };
  std::vector<AwaitingStore> awaitingStores_;
  bool driveDiffers_ = false;
  int requestRetries_ = kDocRequestRetries;
  bool storeWrites_ = true;
};

}  // namespace korvane
