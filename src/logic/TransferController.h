#pragma once
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "LinkCarriage.h"

namespace korvane {

enum class EDriveBinding;
class CParamDoc;
class CParamInfo;
class IUserPrompts;
class IWaiter;

// Where a running transfer shows itself: the progress bar of the status bar and the timer
// that polls the transfer (the parameter window's 30 ms timer, or a loop of a program).
class ITransferProgress {
 public:
  virtual ~ITransferProgress() = default;
  // Show the progress bar and start polling.
  virtual void TransferStarted() = 0;
  virtual void TransferProgress(int percent) = 0;
  // Stop polling and remove the bar. `result` is 0, or -1 after a communications error
  // or when the drive refused to store a value.
  virtual void TransferEnded(int result) = 0;
};

// How long one request may take with every attempt it is given (`retries` after the first):
// 4 s an attempt, more than any link's reply time-out with its turn-round, and 2 s to spare.
constexpr int RequestBudgetMs(int retries) { return 2000 + (retries + 1) * 4000; }
// The identification of a drive is two requests (type and model, then software version).
constexpr int IdentifyBudgetMs(int retries) { return 2 * RequestBudgetMs(retries); }
// How long a transfer may see no request complete before it counts as stalled: as long as one
// request may take, and never less than 30 s.
constexpr int TransferStallMs(int retries) { return std::max(30000, RequestBudgetMs(retries)); }

// Names of the rows a transfer command works on, taken when the command needs them (after
// the drive check, which may have replaced the set and with it the rows).
using TransferRows = std::function<std::vector<std::string>()>;

// One parameter named by a program that transfers single parameters. A write sends `raw`
// when it is given (a write-only parameter has no value in the set), else the set's value.
struct NamedTransfer {
  std::string name;
  std::optional<double> raw;
};

// What a transfer did, as its end is reported to the user.
enum class ETransferKind { READ, WRITE, COMPARE };
struct TransferSummary {
  ETransferKind kind = ETransferKind::READ;
  int done = 0;   // parameters read or written
  int total = 0;  // parameters the command meant to transfer
  // Ended before its work was done: by a communications error (at `failedName`, the
  // parameter's name for the user) or by Stop Comms (no name).
  bool stopped = false;
  std::string failedName;
  std::vector<std::string> notStored;  // written, but the drive refused to store them
  int differences = 0;                 // a comparison: the parameters that differ
};

// The line the status bar shows when a transfer ends: "Read 175 parameters", "Wrote 135
// parameters; 2 not stored: A, B", "Read 12 of 175 parameters; stopped at C". Each thing
// worth saying beyond the count is one clause after "; ".
std::string TransferResultText(const TransferSummary& summary);
// The progress of a transfer in parameters: "12 of 175".
std::string TransferCountText(int done, int total);

// The transfer commands of the parameter list, without the list: queueing, progress and
// the end of a transfer. The view calls Poll from its timer; a command-line program calls
// it in a loop until it answers 0 or less.
class CTransferController {
 public:
  static constexpr int kTimerId = 14;
  static constexpr int kTimerPeriodMs = 30;

  CTransferController(CParamDoc& doc, IUserPrompts* messages, ITransferProgress* progress)
      : doc_(doc), messages_(messages), progress_(progress) {}

  // Selected To Drive / From Drive. False when nothing was started (busy, no connection and
  // the user declined or the connection failed, the drive check failed, or before a write the
  // check replaced the open set).
  bool StartSelected(const TransferRows& selected, bool toDrive);
  // All To Drive / All From Drive over the shown rows, completed by the document's
  // TransferNames and put into transfer order.
  bool StartAll(const TransferRows& shown, bool toDrive);
  // Compare with Drive: reads the shown rows, in transfer order, into the document's drive
  // copy; the document's values stay. False when nothing was started (busy, another transfer
  // running, no set, or the drive check failed).
  bool StartCompare(const TransferRows& shown);
  // Exactly the named parameters, in the order given, of a document already bound to the
  // drive: no drive check, nothing added from TransferNames, and a system parameter named
  // here is transferred too. CONST parameters are skipped (their value is the sheet's).
  // False with nothing queued when the document is busy or has no set, or when a name is
  // unknown or its access forbids the direction.
  bool StartNamed(const std::vector<NamedTransfer>& items, bool toDrive);
  // One parameter's transfer, weighted 2 for a write and 1 for a read whether or not the
  // request could be queued. Parameters that IsTransferred refuses are skipped.
  void QueueOne(const CParamInfo& info, bool toDrive);
  // Whether a list transfer moves this parameter in that direction: not CONST and system
  // parameters, nor reads of write-only and writes of read-only parameters.
  static bool IsTransferred(const CParamInfo& info, bool toDrive);

  // One timer tick: the outstanding count, or 0 / -1 when the transfer has ended (-1: a
  // request failed, or the drive did not store every value written).
  int Poll();
  // Polls until the transfer ends, waiting `pollMs` between polls with `waiter` (a program
  // without a timer). Answers as Poll at the end, or kTransferStalled when the outstanding
  // count stood still for `stallMs`: the requests are then still queued.
  static constexpr int kTransferStalled = -2;
  // With `stopAsked`: once it answers true, the transfer is ended between requests (what is
  // under way finishes, a write with its store request) and, when nothing failed meanwhile,
  // the answer is kTransferStopped.
  static constexpr int kTransferStopped = -3;
  int WaitForEnd(IWaiter& waiter, int stallMs, const std::function<bool()>& stopAsked = {});
  // The parameters queued by the current command, in queue order; the first GetTransferOutcome
  // ().completed of them are done, since completions are taken in that order.
  const std::vector<std::string>& GetQueuedNames() const { return queuedNames_; }

  bool IsRunning() const { return running_; }
  bool IsAllFromDriveRunning() const { return allFromDrive_; }
  bool IsAllToDriveRunning() const { return allToDrive_; }
  bool IsCompareRunning() const { return compare_; }
  int GetTotal() const { return total_; }
  // Parameters done so far and the parameters the command meant to transfer.
  int GetDoneCount() const;
  int GetMeantCount() const { return meant_; }
  // The last transfer as it stands (after its end: as it ended).
  TransferSummary Summary() const;
  // Requests queued by the current command (for reports).
  int GetQueued() const { return static_cast<int>(queuedNames_.size()); }
  // The parameters the current (or last) command left out because the link cannot carry
  // their values. When its transfer ends without an error the user is told which and why.
  const std::vector<NotCarriedParam>& GetNotCarried() const { return notCarried_; }

  // 100 - trunc(outstanding / total * 100), kept within 0..100.
  static int ProgressPercent(int outstanding, int total);

 private:
  // After the drive check: whether the transfer goes on. A write does not when the check
  // replaced the open set with one the user has not chosen to write; that is said.
  bool GoOnAfterCheck(EDriveBinding binding, bool toDrive);
  void Begin();
  // Queues the named parameters (unknown names skipped) for a new transfer and starts it.
  void QueueAndBegin(const std::vector<std::string>& names, bool toDrive);
  // Forgets the last command's counts, names and outcome: a transfer of `kind` starts.
  void NewTransfer(ETransferKind kind);
  // One request the command means to make, counted in GetMeantCount and weighted in the total
  // whether or not it could be queued; a write sends `raw` when it is given.
  void QueueRequest(const std::string& name, bool toDrive, const std::optional<double>& raw = std::nullopt);

  CParamDoc& doc_;
  IUserPrompts* messages_;
  ITransferProgress* progress_;
  int total_ = 0;
  int meant_ = 0;                         // requests the command tried to queue
  std::vector<std::string> queuedNames_;  // those that were queued, in queue order
  bool running_ = false;
  bool allFromDrive_ = false;
  bool allToDrive_ = false;
  bool compare_ = false;
  ETransferKind kind_ = ETransferKind::READ;
  bool stopped_ = false;  // the last transfer was ended by an error or by Stop Comms
  bool toDrive_ = false;
  std::vector<NotCarriedParam> notCarried_;
  std::optional<int> linkKind_;
};

}  // namespace korvane
