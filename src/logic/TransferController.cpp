/*
 * Runs one transfer of parameter values with the drive, as a read, a write or a comparison, from
 * the first checks to the closing message. The Start methods check that a transfer may begin,
 * reset the counts through NewTransfer, queue one request per name and call Begin. The caller then
 * calls Poll until it returns zero or less, or leaves that to WaitForEnd. Whether a transfer is
 * complete follows from three counts: requests meant, requests queued and requests the drive
 * object reports as completed. The text functions word a TransferSummary for the user.
 */
#include "TransferController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "CDriveSession.h"
#include "MessageIds.h"
#include "ParamDoc.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "Strings.h"
#include "UserPrompts.h"
#include "WaitInterface.h"

namespace korvane {

int CTransferController::ProgressPercent(int outstanding, int total) {
  if (total <= 0) return 0;
  // The outstanding share is cut to a whole percent before the subtraction: 1 of 3 outstanding is
  // 33, so 67 is shown. More outstanding than the total, such as 5 of 4, would give -25 and is
  // held at 0.
  const double done = 100.0 - std::trunc(static_cast<double>(outstanding) / total * 100.0);
  return done < 0.0 ? 0 : done > 100.0 ? 100 : static_cast<int>(done);
}

namespace {

// "Read 12 of 175 parameters": the count, then the word that fits the total.
std::string CountedText(int done, int total, int many, int one) {
  // The total picks the singular or plural text, not the count done. A full count stands alone,
  // "175" rather than "175 of 175".
  return ReplaceFirst(LoadString(total == 1 ? one : many), "%1",
                      done == total ? std::to_string(done) : TransferCountText(done, total));
}

// A few names for one line; the message box lists them all.
std::string NameList(const std::vector<std::string>& names) {
  constexpr size_t kShown = 3;
  std::string text;
  for (size_t i = 0; i < names.size() && i < kShown; ++i) text += (i ? ", " : "") + names[i];
  if (names.size() > kShown) text += ", ...";
  return text;
}

}  // namespace

std::string TransferCountText(int done, int total) {
  return ReplaceFirst(ReplaceFirst(LoadString(STR_COUNT_OF_TOTAL), "%1", std::to_string(done)), "%2",
                      std::to_string(total));
}

// The parts follow a fixed order, joined by "; ": the count, the differences of a comparison, the
// values not stored, then the stop.
std::string TransferResultText(const TransferSummary& s) {
  std::string text;
  switch (s.kind) {
    case ETransferKind::READ: text = CountedText(s.done, s.total, STR_RESULT_READ, STR_RESULT_READ_ONE); break;
    case ETransferKind::WRITE: text = CountedText(s.done, s.total, STR_RESULT_WROTE, STR_RESULT_WROTE_ONE); break;
    case ETransferKind::COMPARE:
      text = CountedText(s.done, s.total, STR_RESULT_COMPARED, STR_RESULT_COMPARED_ONE);
      // Differences are only known of a comparison that read everything.
      if (!s.stopped)
        text += "; " + (s.differences == 0
                            ? LoadString(STR_RESULT_NO_DIFFERENCES)
                            : ReplaceFirst(LoadString(STR_RESULT_DIFFER), "%1", std::to_string(s.differences)));
      break;
  }
  // The names go in last, so a "%1" within a parameter name is not taken for a placeholder.
  if (!s.notStored.empty())
    text +=
        "; " + ReplaceFirst(ReplaceFirst(LoadString(STR_RESULT_NOT_STORED), "%1", std::to_string(s.notStored.size())),
                            "%2", NameList(s.notStored));
  // An empty failedName means the transfer ended early without a failing request, so there is no
  // parameter to point to.
  if (s.stopped)
    text += "; " + (s.failedName.empty() ? LoadString(STR_RESULT_STOPPED)
                                         : ReplaceFirst(LoadString(STR_RESULT_STOPPED_AT), "%1", s.failedName));
  return text;
}

int CTransferController::GetDoneCount() const { return doc_.Drive().GetTransferOutcome().completed; }

// May be called during a transfer or after it, since the counts stay until the next NewTransfer.
// It does not fill in `differences`, which TransferResultText reads for a comparison that was not
// stopped.
TransferSummary CTransferController::Summary() const {
  TransferSummary s;
  s.kind = kind_;
  s.done = GetDoneCount();
  s.total = meant_;
  // stopped_ keeps the result of the previous transfer until Poll sees the end of this one, so it
  // counts only when nothing is running.
  s.stopped = !running_ && stopped_;
  const TransferOutcome& out = doc_.Drive().GetTransferOutcome();
  const std::string& language = doc_.GetDisplayLanguage();
  const CParamSet* set = doc_.GetParamSet();
  // Without a set there are no long names to look up, and the system name is shown.
  auto name = [&](const std::string& n) { return set ? LongNameOf(*set, n, language) : n; };
  if (!out.failedName.empty()) s.failedName = name(out.failedName);
  for (const TransferOutcome::Unstored& u : out.unstored) s.notStored.push_back(name(u.name));
  return s;
}

// Constants and system entries move in neither direction. Otherwise a write leaves out read-only
// values and a read leaves out write-only ones.
bool CTransferController::IsTransferred(const CParamInfo& info, bool toDrive) {
  const EAccessType access = info.GetAccess();
  if (access == ACCESS_CONST || info.GetDisplayType() == DISPLAY_SYSTEM) return false;
  return toDrive ? access != READ_ONLY : access != WRITE_ONLY;
}

// Adds to the counts of the current transfer without resetting them; a value that does not move
// leaves them as they were.
void CTransferController::QueueOne(const CParamInfo& info, bool toDrive) {
  if (IsTransferred(info, toDrive)) QueueRequest(info.GetSystemName(), toDrive);
}

void CTransferController::QueueRequest(const std::string& name, bool toDrive, const std::optional<double>& raw) {
  // Counted before the attempt to queue, so a request that is turned down leaves fewer queued than
  // meant and Poll does not call the transfer complete.
  ++meant_;
  bool queued = false;
  if (toDrive) {
    // A given raw value is written as it is passed in; otherwise the name alone is queued.
    queued = raw ? doc_.Drive().QueueWriteRaw(name, *raw) : doc_.Drive().QueueWrite(name);
    total_ += 2;  // the write and its store request
  } else {
    queued = doc_.Drive().QueueRead(name);
    total_ += 1;
  }
  if (queued) queuedNames_.push_back(name);
}

// Must run before the first QueueRequest, because it clears the counts that requests add to and
// the outcome that Poll and Summary read.
void CTransferController::NewTransfer(ETransferKind kind) {
  kind_ = kind;
  toDrive_ = kind == ETransferKind::WRITE;
  total_ = 0;
  meant_ = 0;
  queuedNames_.clear();
  notCarried_.clear();
  doc_.Drive().ResetTransferOutcome();
}

// Called even when nothing was queued; the next Poll that finds nothing outstanding then ends the
// transfer in the usual way.
void CTransferController::Begin() {
  running_ = true;
  if (progress_) progress_->TransferStarted();
}

void CTransferController::QueueAndBegin(const std::vector<std::string>& names, bool toDrive) {
  // StartCompare must have set compare_ by now, since a comparison queues plain reads and only
  // this flag tells it from a read.
  NewTransfer(compare_ ? ETransferKind::COMPARE : toDrive ? ETransferKind::WRITE : ETransferKind::READ);
  const CDriveSession* session = doc_.Drive().GetSession();
  // Kept for the message at the end, so that it names the link the values were checked against
  // even if the session has changed by then.
  linkKind_ = session ? session->GetLinkKind() : std::nullopt;
  if (const CParamSet* set = doc_.GetParamSet()) {
    // Only what the command moves at all is checked against the link: a read-only value
    // the link cannot carry is not "left out" of a write.
    std::vector<std::string> moved;
    moved.reserve(names.size());
    for (const std::string& name : names)
      if (const CParamInfo* info = set->FindParamInfo(name); info && IsTransferred(*info, toDrive))
        moved.push_back(name);
    // Names the link cannot carry are collected in notCarried_ and never raise meant_, so a
    // transfer can be complete without them.
    for (const std::string& name : KeepCarried(*set, moved, linkKind_, notCarried_)) QueueRequest(name, toDrive);
  }
  Begin();
}

// A read may go on with a new or converted set, since it fills whatever set is now shown; only a
// refused check stops it.
bool CTransferController::GoOnAfterCheck(EDriveBinding binding, bool toDrive) {
  if (!toDrive) return binding != EDriveBinding::REFUSED;
  if (WriteMayFollow(binding)) return true;
  // The check replaced the set the user meant to write: the new one is shown, not sent.
  if (binding == EDriveBinding::NEW_SET) ShowMessage(messages_, MSG_NEW_SET_NOT_WRITTEN, MT_INFORMATION, 0);
  if (binding == EDriveBinding::CONVERTED) ShowMessage(messages_, MSG_CONVERTED_NOT_WRITTEN, MT_INFORMATION, 0);
  return false;
}

bool CTransferController::StartSelected(const TransferRows& selected, bool toDrive) {
  if (doc_.Drive().IsBusy()) return false;
  const EDriveCheck purpose = toDrive ? EDriveCheck::BEFORE_WRITE : EDriveCheck::BIND;
  // What is written is what was selected: a conversion the user agrees to write keeps the
  // names while the rows are rebuilt for the converted set. Reads take the rows after the check.
  std::vector<std::string> names;
  if (toDrive && selected) names = selected();
  EDriveBinding binding = EDriveBinding::REFUSED;
  if (!doc_.Drive().IsConnected()) {
    if (ShowMessage(messages_, MSG_NO_CONNECTION, MT_WARNING, STR_WARNING, MB_OKCANCEL) != IDOK) return false;
    // Connecting checks the drive.
    binding = doc_.Drive().ConnectAndBind(purpose);
  } else {
    binding = doc_.Drive().CheckDrive(purpose);
  }
  // Nothing has been counted or queued up to here, so a refusal leaves the previous transfer's
  // summary intact.
  if (!GoOnAfterCheck(binding, toDrive)) return false;
  if (!toDrive && selected) names = selected();
  QueueAndBegin(names, toDrive);
  return true;
}

// All names are checked before anything is queued, so one unknown or unsuitable name refuses the
// whole list. Constants pass the check but are skipped. No drive check is made here, unlike in the
// other Start methods.
bool CTransferController::StartNamed(const std::vector<NamedTransfer>& items, bool toDrive) {
  const CParamSet* set = doc_.GetParamSet();
  if (!set || doc_.Drive().IsBusy() || running_) return false;
  for (const NamedTransfer& item : items) {
    const CParamInfo* info = set->FindParamInfo(item.name);
    if (!info) return false;
    const EAccessType access = info->GetAccess();
    if (access != ACCESS_CONST && !(toDrive ? info->IsWritable() : info->IsReadable())) return false;
  }
  NewTransfer(toDrive ? ETransferKind::WRITE : ETransferKind::READ);
  // The lookup cannot fail here, as the loop above has returned for any unknown name.
  for (const NamedTransfer& item : items)
    if (set->FindParamInfo(item.name)->GetAccess() != ACCESS_CONST) QueueRequest(item.name, toDrive, item.raw);
  Begin();
  return true;
}

bool CTransferController::StartAll(const TransferRows& shown, bool toDrive) {
  // A full transfer in either direction blocks a second one until Poll clears the flag at its end.
  // The flag is set only after the question and the drive check, so a refusal there leaves it
  // clear.
  if (allFromDrive_ || allToDrive_) return false;
  if (toDrive && ShowMessage(messages_, MSG_OVERWRITE_ALL, MT_WARNING, STR_WARNING, MB_OKCANCEL) != IDOK) return false;
  if (!GoOnAfterCheck(doc_.Drive().CheckDrive(toDrive ? EDriveCheck::BEFORE_WRITE : EDriveCheck::BIND), toDrive))
    return false;
  (toDrive ? allToDrive_ : allFromDrive_) = true;

  std::vector<std::string> names = shown ? shown() : std::vector<std::string>();
  // With 10 rows shown and 175 names to transfer, the names that are not among the rows are added
  // behind them. TransferOrder then puts the whole list in order.
  const std::vector<std::string> transfer = doc_.Drive().TransferNames(toDrive);
  // With a group shown, the names outside it are transferred too.
  if (transfer.size() > names.size()) {
    const std::unordered_set<std::string> rows(names.begin(), names.end());
    for (const std::string& name : transfer)
      if (!rows.count(name)) names.push_back(name);
  }
  QueueAndBegin(doc_.Drive().TransferOrder(names), toDrive);
  return true;
}

bool CTransferController::StartCompare(const TransferRows& shown) {
  if (running_ || doc_.Drive().IsBusy() || !doc_.HasSet()) return false;
  // The drive copy is started only after the drive check has passed.
  if (!doc_.Drive().CheckConnectedDrive() || !doc_.Drive().StartDriveCopy()) return false;
  // Set after all checks, because only the end of a transfer clears it: left on by a refused
  // start, it would turn the next read into a comparison.
  compare_ = true;
  QueueAndBegin(doc_.Drive().TransferOrder(shown ? shown() : std::vector<std::string>()), false);
  return true;
}

// Returns the number of requests still outstanding, 0 when the transfer ended, and -1 also when
// values were read or written but could not be stored in the drive.
int CTransferController::Poll() {
  int outstanding = doc_.Drive().ProcessCompletions();
  if (outstanding > 0) {
    if (progress_) progress_->TransferProgress(ProgressPercent(outstanding, total_));
    return outstanding;
  }
  // Cleared before TransferEnded is called, so that a Summary taken there can already report a
  // stop.
  running_ = false;
  // Values the drive will lose at its next power cycle: the transfer did not do its job.
  if (doc_.Drive().ReportUnstored()) outstanding = -1;
  // Complete when every request the command meant to queue was queued and completed
  // (Stop Comms drops the queued requests without an error).
  const int queued = GetQueued();
  // With 10 meant but only 9 queued and 9 completed, the transfer is not complete, yet it does not
  // count as stopped either, because every queued request was answered.
  const bool complete = outstanding != -1 && queued == meant_ && doc_.Drive().GetTransferOutcome().completed >= queued;
  stopped_ =
      !doc_.Drive().GetTransferOutcome().failedName.empty() || doc_.Drive().GetTransferOutcome().completed < queued;
  // The window looks at the compared values when the transfer ends.
  if (compare_) doc_.Drive().EndDriveCopy(complete);
  if (progress_) progress_->TransferEnded(outstanding);
  // Stamped only when complete.
  if (complete) {
    if (allFromDrive_) doc_.Drive().FinishTransfer(false);
    if (allToDrive_) doc_.Drive().FinishTransfer(true);
  }
  // The flags are cleared only now because the steps above still read them.
  allFromDrive_ = false;
  allToDrive_ = false;
  compare_ = false;
  // After an error its message says enough; otherwise the user learns what was left out.
  if (outstanding != -1 && !notCarried_.empty() && linkKind_ && doc_.GetParamSet()) {
    const int message = toDrive_ ? MSG_NOT_CARRIED_WRITE : MSG_NOT_CARRIED_READ;
    ShowMessageText(messages_, message,
                    NotCarriedText(*doc_.GetParamSet(), notCarried_, toDrive_, *linkKind_, doc_.GetDisplayLanguage()),
                    MT_WARNING, LoadString(STR_WARNING));
  }
  return outstanding;
}

int CTransferController::WaitForEnd(IWaiter& waiter, int stallMs, const std::function<bool()>& stopAsked) {
  int result = kTransferStalled;
  // No outstanding count can equal this, so the first poll with requests left always counts as a
  // change and starts the stall time.
  int last = -2;
  bool stopped = false;
  auto lastChange = std::chrono::steady_clock::now();
  waiter.WaitUntil(
      [&] {
        // The stop is passed on once. Polling then continues, so that what is still under way can
        // finish and Poll can close the transfer.
        if (!stopped && stopAsked && stopAsked()) {
          stopped = true;
          doc_.Drive().StopTransferBetweenRequests();
        }
        const int n = Poll();
        const auto now = std::chrono::steady_clock::now();
        if (n <= 0) {
          // An error outranks the stop: -1 is returned as it is, even if the user had asked to
          // stop.
          result = stopped && n == 0 ? kTransferStopped : n;
          return true;
        }
        // Only a changed count restarts the stall time. With stallMs at 5000, going from 8 to 7
        // allows another five seconds, while staying at 8 for longer ends the wait.
        if (n != last) {
          last = n;
          lastChange = now;
          return false;
        }
        return now - lastChange > std::chrono::milliseconds(stallMs);
      },
      std::numeric_limits<int>::max());
  // Still kTransferStalled unless a poll returned zero or less, so a stall, or a waiter that gives
  // up by itself, needs no assignment.
  return result;
}

}  // namespace korvane
