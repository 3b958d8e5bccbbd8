// korvane-cli drive read / write / get / set: parameter files and single parameters, through
// the parameter document and the transfer controller of the desktop program, with every
// question of the document answered by the command's options.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <thread>

#include "CDriveSession.h"
#include "ChannelHolder.h"
#include "CliCommon.h"
#include "CliInput.h"
#include "CliInterrupt.h"
#include "CliProgress.h"
#include "CliWording.h"
#include "ConnectionText.h"
#include "ConversionOutput.h"
#include "DemoDrive.h"
#include "DriveCli.h"
#include "DriveInfo.h"
#include "DriveTransfer.h"
#include "EdsJson.h"
#include "EdsLibrary.h"
#include "FileAccess.h"
#include "InstallPaths.h"
#include "LinkCarriage.h"
#include "MessageIds.h"
#include "MissingSheet.h"
#include "NumericLocale.h"
#include "ParamDoc.h"
#include "ParamListLogic.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "Radix.h"
#include "SettingsStore.h"
#include "StatusModel.h"
#include "StatusTexts.h"
#include "Strings.h"
#include "TransferController.h"
#include "ValueInput.h"
#include "WaitInterface.h"
#include "WriteCheck.h"
#include "WriteHistory.h"

namespace korvane {

namespace {

using cli::DriveOptions;
using cli::PrintError;
using cli::SetExitStatus;

// How often the command takes finished requests: far below the window's 30 ms, so that a
// command-line transfer does not wait on its own timer.
constexpr int kPollMs = 2;

// "A, B, C".
std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

struct TransferOptions {
  DriveOptions drive;
  bool toDrive = false;
  // read
  bool all = false;
  std::vector<std::string> names;
  std::string output;
  std::string file;  // read: existing file to read into; write: the file to send
  bool json = false;
  bool quiet = false;  // no progress line
  bool force = false;  // -o may replace an existing file
  // binding answers
  bool convert = false;
  bool newFile = false;
  // write
  bool yes = false;
  bool verify = false;
  bool save = false;
  bool defaults = false;  // write the data sheet's defaults instead of a file
  // single parameters (drive get / drive set)
  bool allowDemo = false;  // the demo drive answers reads
  bool noStore = false;    // writes without the EEPROM store request
  std::vector<std::string> assignments;
  // A command working on several drives: the drive that must answer, and no outcome on
  // stdout (it prints its own table).
  std::optional<DriveIdentity> expected;
  bool report = true;
};

// The document's questions, answered from the options; messages as lines on stderr.
class CCliDocPrompts : public IUserPrompts, public IParamDocPrompts {
 public:
  explicit CCliDocPrompts(const TransferOptions& o) : o_(o) {}

  void SetSavePath(std::string path) { savePath_ = std::move(path); }
  int ErrorsShown() const { return errors_; }
  // The exit status of the worst message shown, or `otherwise` when none was.
  int ExitStatus(int otherwise) const { return status_ ? status_ : otherwise; }
  // The drive answered but no data sheet supports it.
  bool NoSheet() const { return noSheet_; }

  int ShowMessageBox(int number, const MessageBoxSpec& box) override {
    int answer = IDCANCEL;
    const char* hint = nullptr;
    switch (number) {
      case MSG_SAVE_CHANGES:  // save changes to the file that is being left: never behind the user's back
        return IDNO;
      case MSG_DIFFERENT_TYPES:
        // A file of another drive type has nothing to send to this drive.
        answer = o_.newFile && !o_.toDrive ? IDOK : IDCANCEL;
        hint = o_.toDrive ? "the file was made for another drive type and cannot be written to this drive"
                          : "the file was made for another drive type; give --new to start a new file for this drive";
        break;
      case MSG_SHEET_VERSION_LOWER:
      case MSG_SHEET_VERSION_HIGHER:
        answer = o_.convert ? IDOK : IDCANCEL;
        hint = "give --convert to convert the file to the data sheet found on this system";
        break;
      case MSG_OVERWRITE_ALL:
        answer = o_.yes ? IDOK : IDCANCEL;
        hint = "give --yes to overwrite the drive's values";
        break;
      case MSG_NOT_CARRIED_READ:
      case MSG_NOT_CARRIED_WRITE:
        // The command lists them itself (ReportNotCarried), one line each.
        return IDOK;
      case MSG_COMMS_ERROR_TIMEOUT:
      case MSG_COMMS_ERROR_OTHER:
      case MSG_VALUES_NOT_STORED:
        // The command names the parameter, the link and how far it got, and each store that
        // did not succeed with its status in words (ReportStop).
        ++errors_;
        status_ = std::max(status_, cli::kExitComms);
        return IDOK;
      default:
        if (box.flags == MB_OK) {
          Print(number, box);
          return IDOK;
        }
        break;
    }
    if (answer == IDOK) {
      if (number != MSG_OVERWRITE_ALL) Note(cli::CliMessageText(number, box.text) + " -> yes");
      return IDOK;
    }
    Print(number, box);
    if (hint) PrintError(hint);
    return answer;
  }

  int ShowDontShowAgain(int, int, int, bool* dontShowAgain) override {
    // No file is open: the command works on a new default-filled one.
    if (dontShowAgain) *dontShowAgain = false;
    return IDOK;
  }

  int RunNoEdsDialog(const CNoEdsOffer& offer, int&) override {
    std::string text = std::string("no data sheet supports this ") + MissingKindText(offer.kind) +
                       FormatC(" (drive type %d, model %d, software version %.1f)", offer.identity.driveTypeCode,
                               offer.identity.modelCode, offer.identity.softwareVersion);
    if (!offer.choices.empty()) {
      text += "; the library has";
      for (const CNoEdsChoice& c : offer.choices) text += " [" + c.text + "]";
    }
    PrintError(text);
    ++errors_;
    noSheet_ = true;
    status_ = std::max(status_, cli::kExitNoSheet);
    return IDOK;
  }

  bool AskOpenPath(const std::string&, const std::string&, std::string&) override { return false; }
  bool AskSavePath(const std::string&, const std::string&, const std::string&, std::string& path) override {
    if (savePath_.empty()) return false;
    path = savePath_;
    return true;
  }
  bool ChooseDrive(const DriveChooserRequest&, DriveIdentity&) override { return false; }
  int AskDifferentDrive(const std::string& subject) override {
    if (o_.convert) {
      Note("the drive's " + subject + " differ from the file's: converting the file (--convert)");
      return DIFFERENT_CONVERT;
    }
    if (o_.newFile && !o_.toDrive) {
      Note("the drive's " + subject + " differ from the file's: starting a new file (--new)");
      return DIFFERENT_NEW_FILE;
    }
    PrintError("the " + subject + " of the drive and of the file differ; give --convert to convert the file" +
               (o_.toDrive ? std::string(" and write its values") : " or --new to start a new file for this drive"));
    ++errors_;
    status_ = std::max(status_, cli::kExitUsage);
    return DIFFERENT_CANCEL;
  }
  bool RunDriveInfoDialog(CDriveInfoForm& form) override {
    // The texts stay as they are; a text a file brought in too long cannot be fixed here.
    if (form.focusControl != 0) return false;
    return true;
  }
  void ShowTextLimit(int controlId, int limit) override {
    PrintError(FormatC("the %s in the file is longer than %d characters",
                       controlId == IDC_DRIVE_NAME ? "drive name" : "serial number", limit));
  }

 private:
  void Note(const std::string& text) { PrintError(text); }
  void Print(int number, const MessageBoxSpec& box) {
    ++errors_;
    status_ = std::max(status_, cli::ExitForMessage(number));
    PrintError(cli::CliMessageText(number, box.text) + FormatC(" (message %d)", number));
  }

  const TransferOptions& o_;
  std::string savePath_;
  int errors_ = 0;
  int status_ = 0;
  bool noSheet_ = false;
};

// The transfer's progress on stderr when it is a terminal: the count and percentage on one
// line, rewritten as requests complete and cleared when the transfer ends.
class CCliProgress : public ITransferProgress {
 public:
  CCliProgress() : tty_(isatty(STDERR_FILENO) != 0), line_(stderr) {}
  // What the line counts: the document's completed parameters of the controller's queued.
  void Attach(const CParamDoc* doc, const CTransferController* controller, bool quiet) {
    doc_ = doc;
    controller_ = controller;
    quiet_ = quiet;
  }
  void SetDirection(bool toDrive) { toDrive_ = toDrive; }
  void TransferStarted() override { Draw(); }
  void TransferProgress(int) override { Draw(); }
  void TransferEnded(int) override { line_.Clear(); }
  void Clear() { line_.Clear(); }

 private:
  void Draw() {
    if (!doc_ || !controller_) return;
    const int total = controller_->GetQueued();
    if (!cli::ShowTransferProgress(tty_, quiet_, total)) return;
    const int done = doc_->Drive().GetTransferOutcome().completed;
    if (done == lastDone_ && total == lastTotal_ && line_.Shown()) return;
    lastDone_ = done;
    lastTotal_ = total;
    line_.Update(cli::ProgressText(toDrive_, done, total));
  }

  bool tty_;
  cli::CProgressLine line_;
  const CParamDoc* doc_ = nullptr;
  const CTransferController* controller_ = nullptr;
  bool quiet_ = false;
  bool toDrive_ = false;
  int lastDone_ = -1, lastTotal_ = -1;
};

// The identification waits without a window, polling far more often than the dialog's
// 100 ms: a command waits only for the drive.
class CCliIdentifyWait : public IDrivePrompts {
 public:
  CCliIdentifyWait(DriveConnectionChoice choice, std::chrono::milliseconds limit) : choice_(choice), limit_(limit) {}
  bool RunConnectionDialog(DriveConnectionChoice& choice) override {
    choice = choice_;
    return true;
  }
  void SetWaitCursor(bool) override {}
  int ShowCheckingConnection(const std::function<int()>& poll) override {
    int r = kIdentifyRunning;
    // A signal ends the wait: nothing has been transferred yet.
    if (!waiter_.WaitUntil(
            [&] {
              r = poll();
              return r != kIdentifyRunning || cli::Interrupted();
            },
            static_cast<int>(limit_.count())) ||
        r == kIdentifyRunning)
      return kCheckCancelled;
    return r;
  }

 private:
  DriveConnectionChoice choice_;
  std::chrono::milliseconds limit_;
  CSleepingWaiter waiter_{kPollMs};
};

// Everything a transfer command works with, wired as the desktop program wires it.
class CTransferRun {
 public:
  explicit CTransferRun(const TransferOptions& o) : o_(o), prompts_(o) {}
  ~CTransferRun() {
    controller_.reset();
    doc_.reset();
    session_.reset();
  }

  bool Setup();
  // Identifies the drive and binds the document to it; false after saying why.
  bool Bind();
  // With an expected drive: identifies the drive and refuses another one (false after saying
  // so) before anything is transferred. True at once without one.
  bool CheckExpected();
  bool IdentityDiffers() const { return identityDiffers_; }
  // Whether the drive was asked for its identity: a run that ended before (its file did not
  // load, its link could not be set up) says nothing about whether the drive is there.
  bool IdentifyAsked() const { return identifyAsked_; }
  // The drive's identity once it answered its identification.
  std::optional<DriveIdentity> Identified() const;
  bool Transfer(bool toDrive, const TransferRows& rows, bool all);
  // Compare with Drive: the rows read into the document's drive copy.
  bool Compare(const TransferRows& rows);
  // Exactly these parameters (drive get / set); a failure is reported like a transfer's.
  bool TransferNamed(bool toDrive, const std::vector<NamedTransfer>& items);
  int LinkKind() const { return choice_.kind; }
  // After a transfer: one line on stderr for each parameter it left out because the link
  // cannot carry its value ("not read: ..." / "not written: ..."); answers their names.
  std::vector<std::string> ReportNotCarried(bool toDrive) const;
  bool IsDemo() const { return choice_.demo; }
  // Language of value texts: English unless the drive's sheet has no English texts.
  const std::string& Language() const { return language_; }
  CParamDoc& Doc() { return *doc_; }
  CCliDocPrompts& Prompts() { return prompts_; }
  std::string Describe() const;

 private:
  const TransferOptions& o_;
  CCliDocPrompts prompts_;
  DriveConnectionChoice choice_;
  std::unique_ptr<CCliIdentifyWait> drivePrompts_;
  CEdsLibrary library_;
  CChannelHolder holder_;
  CMemorySettings settings_;
  std::unique_ptr<CDriveSession> session_;
  std::unique_ptr<CParamDoc> doc_;
  CCliProgress progress_;
  std::unique_ptr<CTransferController> controller_;
  // A command waits only for the drive: the quiet identification polls are short.
  struct ShortWaiter : CSleepingWaiter {
    ShortWaiter() : CSleepingWaiter(kPollMs) {}
    void WaitMs(int) override { CSleepingWaiter::WaitMs(kPollMs); }
  } shortWaits_;

  void Unbound();
  // "Long name [Name]" in the language of value texts.
  std::string Label(const std::string& name) const { return cli::ParamLabel(doc_->GetParamSet(), name, language_); }
  // False after saying so when a signal asked the command to end before `step` began.
  bool StopBefore(const std::string& step);
  void ReportStop(bool toDrive, const std::string& why, int exitStatus);
  int Finish(bool toDrive);
  int StallMs() const;

  std::string language_ = "English";
  bool identityDiffers_ = false;
  bool identifyAsked_ = false;
  // SIGINT and SIGTERM are noted, not obeyed, for the whole run.
  cli::CInterruptScope interrupts_;
};

std::string CTransferRun::Describe() const { return DescribeConnection(choice_, o_.drive.serial); }

bool CTransferRun::Setup() {
  std::string error;
  if (!cli::MakeConnectionChoice(o_.drive, choice_, error)) {
    PrintError(error);
    SetExitStatus(cli::kExitUsage);
    return false;
  }
  if (choice_.demo && !o_.allowDemo) {
    PrintError("the demo drive cannot be identified, so files cannot be bound to it; give a real connection");
    SetExitStatus(cli::kExitUsage);
    return false;
  }
  const std::string dir = o_.drive.edsDir.empty() ? GetEdsDir() : o_.drive.edsDir;
  if (!cli::CheckEdsDir(dir)) return false;
  if (const std::string problem = SerialDeviceProblem(choice_); !problem.empty()) {
    PrintError(problem);
    SetExitStatus(cli::kExitComms);
    return false;
  }
  SetNumericLocaleTo(ENumericLocale::ENGLISH);
  SetRadixText(LoadString(STR_RADIX_POINT));
  library_.Scan(dir.empty() || dir.back() == '/' ? dir : dir + "/");

  // The identification may use all its attempts, twice (type and model, then version).
  drivePrompts_ =
      std::make_unique<CCliIdentifyWait>(choice_, std::chrono::milliseconds(IdentifyBudgetMs(o_.drive.retries)));
  session_ = std::make_unique<CDriveSession>(holder_, &prompts_, drivePrompts_.get());
  session_->SetWaiter(&shortWaits_);
  session_->SetBlockReads(o_.drive.blockReads);
  ParamDocServices services;
  services.library = &library_;
  services.session = session_.get();
  services.history = UserWriteHistory();
  services.messages = &prompts_;
  services.prompts = &prompts_;
  services.settings = &settings_;
  doc_ = std::make_unique<CParamDoc>(services);
  doc_->Drive().SetRequestOptions(o_.drive.retries, !o_.noStore);
  controller_ = std::make_unique<CTransferController>(*doc_, &prompts_, &progress_);
  progress_.Attach(doc_.get(), controller_.get(), o_.quiet);
  if (!session_->Connect(choice_)) {
    PrintError("cannot set up the connection: " + Describe());
    SetExitStatus(cli::kExitComms);
    return false;
  }
  return true;
}

// The drive could not be identified or the file not bound to it: the exit status of what
// was shown (no sheet, a refused question), else a communication failure.
void CTransferRun::Unbound() {
  if (StopBefore("the drive was identified; nothing was transferred")) return;
  if (prompts_.ErrorsShown() == 0)
    PrintError("the drive at " + Describe() + " could not be identified or bound to the file");
  SetExitStatus(prompts_.ExitStatus(cli::kExitComms));
}

bool CTransferRun::StopBefore(const std::string& step) {
  if (!cli::Interrupted()) return false;
  const int signal = cli::InterruptSignal();
  PrintError(std::string("stopped by ") + cli::InterruptName(signal) + " before " + step);
  SetExitStatus(cli::InterruptExitStatus(signal));
  return true;
}

bool CTransferRun::Bind() {
  // The demo drive cannot be identified: it always is the one drive the demo plays.
  identifyAsked_ = identifyAsked_ || !choice_.demo;
  const bool bound =
      choice_.demo ? doc_->Files().MakeSetForDrive(kDemoDriveIdentity) : doc_->Drive().CheckConnectedDrive();
  if (!bound || !doc_->GetParamSet()) {
    Unbound();
    return false;
  }
  session_->SetDemoParamSet(doc_->GetParamSet());
  const CEdsFile* sheet = doc_->GetParamSet()->GetEdsFile();
  if (sheet && !sheet->SupportsLanguage(language_) && !sheet->GetSupportedLanguages().empty())
    language_ = sheet->GetSupportedLanguages().front();
  doc_->SetDisplayLanguage(language_);
  return true;
}

bool CTransferRun::CheckExpected() {
  if (!o_.expected || choice_.demo) return true;
  if (StopBefore("the drive was identified; nothing was transferred")) return false;
  DriveIdentity drive;
  identifyAsked_ = true;
  if (!session_->CheckDrive(true, o_.drive.retries, &drive)) {
    Unbound();
    return false;
  }
  drive.softwareVersion = RoundToTenth(drive.softwareVersion);
  const DriveIdentity& want = *o_.expected;
  if (drive.driveTypeCode == want.driveTypeCode && drive.modelCode == want.modelCode &&
      drive.softwareVersion == RoundToTenth(want.softwareVersion))
    return true;
  identityDiffers_ = true;
  PrintError(
      FormatC("the drive at %s is drive type %d, model %d, software version %.1f, not drive type %d, model %d, "
              "software version %.1f; nothing was transferred",
              Describe().c_str(), drive.driveTypeCode, drive.modelCode, drive.softwareVersion, want.driveTypeCode,
              want.modelCode, want.softwareVersion));
  SetExitStatus(cli::kExitDiffers);
  return false;
}

std::optional<DriveIdentity> CTransferRun::Identified() const {
  if (!session_ || choice_.demo || session_->GetLastCheckResult() != 0) return std::nullopt;
  DriveIdentity drive = session_->GetDriveIdentity();
  if (drive.softwareVersion < 0) return std::nullopt;  // never identified
  drive.softwareVersion = RoundToTenth(drive.softwareVersion);
  return drive;
}

int CTransferRun::StallMs() const { return TransferStallMs(o_.drive.retries); }

// How far a transfer that ended early got, and what ended it.
void CTransferRun::ReportStop(bool toDrive, const std::string& why, int exitStatus) {
  const TransferOutcome& out = doc_->Drive().GetTransferOutcome();
  if (!out.failedName.empty()) {
    PrintError(cli::CommsErrorText(out.failedStatus, Label(out.failedName), out.failedSetAside, Describe()));
  }
  std::string text =
      FormatC("%s %d of %d parameters", toDrive ? "wrote" : "read", out.completed, controller_->GetQueued());
  if (!out.failedName.empty())
    text += "; the first that failed: " + out.failedName + " (" + StatusText(out.failedStatus) + ")";
  if (!why.empty()) text += "; " + why;
  PrintError(text);
  // Completions are taken in queue order: the rest of the queue did not arrive.
  const std::vector<std::string>& queued = controller_->GetQueuedNames();
  if (toDrive && out.completed >= 0 && static_cast<size_t>(out.completed) < queued.size())
    PrintError("not written: " + JoinNames({queued.begin() + out.completed, queued.end()}));
  for (const TransferOutcome::Unstored& u : out.unstored) PrintError(cli::UnstoredText(Label(u.name), u.status));
  SetExitStatus(exitStatus);
}

// "not read: Long name [Name] (TYPE): why the link cannot carry it", on stderr.
void PrintNotCarried(const CParamSet& set, const std::string& name, ESecondaryType type, int linkKind,
                     const std::string& language, bool toDrive) {
  PrintError(std::string(toDrive ? "not written: " : "not read: ") + cli::ParamLabel(&set, name, language) + " (" +
             SecondaryTypeKeyword(type) + "): " + NotCarriedReason(type, linkKind));
}

std::vector<std::string> CTransferRun::ReportNotCarried(bool toDrive) const {
  std::vector<std::string> names;
  for (const NotCarriedParam& p : controller_->GetNotCarried()) {
    PrintNotCarried(*doc_->GetParamSet(), p.name, p.type, choice_.kind, language_, toDrive);
    names.push_back(p.name);
  }
  return names;
}

bool CTransferRun::Transfer(bool toDrive, const TransferRows& rows, bool all) {
  if (StopBefore(toDrive ? "writing to the drive" : "reading from the drive")) return false;
  progress_.SetDirection(toDrive);
  const bool started = all ? controller_->StartAll(rows, toDrive) : controller_->StartSelected(rows, toDrive);
  if (!started) {
    Unbound();
    return false;
  }
  return Finish(toDrive) == 0;
}

bool CTransferRun::Compare(const TransferRows& rows) {
  if (StopBefore("reading from the drive")) return false;
  progress_.SetDirection(false);
  if (!controller_->StartCompare(rows)) {
    Unbound();
    return false;
  }
  return Finish(false) == 0;
}

bool CTransferRun::TransferNamed(bool toDrive, const std::vector<NamedTransfer>& items) {
  if (items.empty()) return true;
  if (StopBefore(toDrive ? "writing to the drive" : "reading from the drive")) return false;
  progress_.SetDirection(toDrive);
  if (!controller_->StartNamed(items, toDrive)) {
    PrintError("the transfer could not be started (" + Describe() + ")");
    SetExitStatus(cli::kExitComms);
    return false;
  }
  return Finish(toDrive) == 0;
}

int CTransferRun::Finish(bool toDrive) {
  // The links have their own time-outs; this only guards against a session that stalls. A
  // signal ends the transfer between two requests. The end is told by the channel's worker;
  // the signal and the progress are looked at as often as the window's timer does.
  CSessionIdleWaiter untilIdle(*session_, CTransferController::kTimerPeriodMs);
  const int n = controller_->WaitForEnd(untilIdle, StallMs(), [] { return cli::Interrupted(); });
  progress_.Clear();
  for (const TransferOutcome::SetAside& s : doc_->Drive().GetTransferOutcome().setAside)
    cli::LogSetAside(o_.drive, s.name, s.status, s.replies);
  if (n == 0) return 0;
  if (n == CTransferController::kTransferStalled) {
    doc_->Drive().OnStopComms();
    ReportStop(toDrive, "the drive stopped answering (" + Describe() + ")", cli::kExitComms);
    return n;
  }
  if (n == CTransferController::kTransferStopped) {
    const int signal = cli::InterruptSignal();
    // A read that did not finish leaves the file as it was.
    const bool fileRead = !o_.toDrive && (!o_.output.empty() || !o_.file.empty());
    ReportStop(toDrive,
               std::string("stopped by ") + cli::InterruptName(signal) + (fileRead ? "; the file was not saved" : ""),
               cli::InterruptExitStatus(signal));
    return n;
  }
  ReportStop(toDrive, "", cli::kExitComms);
  return n;
}

// The normal parameters in key order: the list of the parameter window with all parameters.
std::vector<std::string> NormalNames(const CParamDoc& doc) {
  std::vector<std::string> names;
  if (const CParamSet* set = doc.GetParamSet())
    for (const auto& entry : set->GetEdsFile()->GetNormalParams()) names.push_back(entry.first);
  return names;
}

cli::Json DriveJson(const DriveIdentity& id) {
  cli::Json j;
  j["driveType"] = id.driveTypeCode;
  j["model"] = id.modelCode;
  j["softwareVersion"] = id.softwareVersion;
  return j;
}

// What a write did, when the drive holds something else than was sent.
using Difference = cli::ValueDifference;

// The names as typed, each made the sheet's own (case ignored when that is unambiguous);
// false after saying what is wrong with the first that cannot be.
bool ResolveNames(const CParamSet& set, const std::vector<std::string>& typed, std::vector<std::string>& names) {
  names.clear();
  for (const std::string& t : typed) {
    std::string name, error;
    if (!cli::ResolveParamName(set, t, "unknown parameter '" + t + "': the drive's data sheet has no such name", name,
                               error)) {
      PrintError(error);
      SetExitStatus(cli::kExitUsage);
      return false;
    }
    names.push_back(name);
  }
  return true;
}

// The parameters named on the command line, each known to the drive's sheet and
// transferable in the direction asked; false after naming the first that is not.
bool CheckNamed(const CParamSet& set, const std::vector<std::string>& names, bool toDrive) {
  for (const std::string& n : names) {
    const CParamInfo* p = set.FindParamInfo(n);
    if (!p) {
      PrintError("unknown parameter '" + n + "': the drive's data sheet has no such name");
    } else if (toDrive ? !p->IsWritable() : !p->IsReadable()) {
      PrintError("'" + n + "' cannot be " + (toDrive ? "written" : "read") + ": its access is " +
                 AccessTypeKeyword(p->GetAccess()));
    } else {
      continue;
    }
    SetExitStatus(cli::kExitUsage);
    return false;
  }
  return true;
}

// The readable ones of `names` with what their scaling links to, operands first, so that
// every value converts with the drive's own operands.
std::vector<NamedTransfer> ReadsInOrder(const CParamDoc& doc, const std::vector<std::string>& names,
                                        const std::vector<std::string>& leaveOut = {}) {
  std::vector<NamedTransfer> reads;
  for (const std::string& n : doc.Drive().TransferOrder(names)) {
    const CParamInfo* p = doc.GetParamSet()->FindParamInfo(n);
    if (p && p->IsReadable() && std::find(leaveOut.begin(), leaveOut.end(), n) == leaveOut.end())
      reads.push_back({n, std::nullopt});
  }
  return reads;
}

void RunGet(const TransferOptions& o) {
  CTransferRun run(o);
  if (!run.Setup() || !run.Bind()) return;
  CParamDoc& doc = run.Doc();
  const CParamSet& set = *doc.GetParamSet();
  std::vector<std::string> names;
  if (!ResolveNames(set, o.names, names) || !CheckNamed(set, names, false)) return;
  // As drive read does with named parameters: a value the link cannot carry is named and
  // left out before anything is sent, the rest is read; the exit status says it was asked for.
  std::vector<std::string> notCarried;
  for (const std::string& n : names) {
    const CParamInfo& p = *set.FindParamInfo(n);
    if (LinkCarries(run.LinkKind(), p.GetSecondaryType())) continue;
    PrintNotCarried(set, n, p.GetSecondaryType(), run.LinkKind(), run.Language(), false);
    notCarried.push_back(n);
    SetExitStatus(cli::kExitUsage);
  }
  std::erase_if(names, [&](const std::string& n) {
    return std::find(notCarried.begin(), notCarried.end(), n) != notCarried.end();
  });
  if (!run.TransferNamed(false, ReadsInOrder(doc, names, notCarried))) return;
  if (o.json) {
    cli::Json all = cli::Json::array();
    for (const std::string& n : names) all.push_back(cli::ParamValueJson(set, n, run.Language()));
    std::cout << cli::DumpJson(all) << "\n";
    return;
  }
  for (const std::string& n : names) std::cout << n << " = " << ValueWithUnit(set, n, run.Language()) << "\n";
}

void RunSet(const TransferOptions& o) {
  std::vector<std::string> names;
  std::vector<std::string> texts;
  for (const std::string& a : o.assignments) {
    const size_t eq = a.find('=');
    if (eq == std::string::npos || eq == 0) {
      PrintError("'" + a + "': write NAME=VALUE");
      SetExitStatus(cli::kExitUsage);
      return;
    }
    names.push_back(a.substr(0, eq));
    texts.push_back(a.substr(eq + 1));
  }
  CTransferRun run(o);
  if (!run.Setup() || !run.Bind()) return;
  CParamDoc& doc = run.Doc();
  CParamSet& set = *doc.GetParamSet();
  const std::string& language = run.Language();
  std::vector<std::string> typedNames = names;
  if (!ResolveNames(set, typedNames, names) || !CheckNamed(set, names, true)) return;
  if (run.IsDemo()) {
    PrintError("the demo drive only answers reads; nothing was written");
    SetExitStatus(cli::kExitUsage);
    return;
  }
  // Ranges and raw values of linked parameters depend on the drive's current operands. The
  // targets are read too, so that the write history has the value each one had before; those
  // the link cannot carry are refused below, before anything is written.
  std::vector<std::string> notCarried;
  for (const std::string& n : names)
    if (!LinkCarries(run.LinkKind(), set.FindParamInfo(n)->GetSecondaryType())) notCarried.push_back(n);
  if (!run.TransferNamed(false, ReadsInOrder(doc, names, notCarried))) return;

  // Operands among the targets take their new values first, so the parameters using them
  // are checked and converted with those. Nothing is sent until every value is accepted.
  std::vector<NamedTransfer> writes;
  std::map<std::string, std::string> asked;  // what was asked, as the drive's own text
  for (const std::string& n : doc.Drive().TransferOrder(names)) {
    const auto at = std::find(names.begin(), names.end(), n);
    if (at == names.end()) continue;
    const std::string& text = texts[static_cast<size_t>(at - names.begin())];
    const CParamInfo& p = *set.FindParamInfo(n);
    double value = 0;
    std::string error, prepared;
    if (!cli::PrepareValueText(set, p, language, text, prepared, error) ||
        !ParseTypedValue(set, p, language, prepared, value, error)) {
      PrintError(error);
      SetExitStatus(cli::kExitUsage);
      return;
    }
    if (!LinkCarries(run.LinkKind(), p.GetSecondaryType())) {
      PrintError(n + " = " + text + ": a " + SecondaryTypeKeyword(p.GetSecondaryType()) + " value; " +
                 NotCarriedReason(p.GetSecondaryType(), run.LinkKind()) + "; nothing was written");
      SetExitStatus(cli::kExitUsage);
      return;
    }
    const double raw = RawForTypedValue(set, p, value);
    writes.push_back({n, raw});
    asked[n] = set.HasValue(n) ? ValueWithUnit(set, n, language) : FormatC("raw %g", raw);
  }
  if (!run.TransferNamed(true, writes)) return;

  // Read back what the drive now holds.
  std::vector<NamedTransfer> back;
  for (const std::string& n : names)
    if (set.FindParamInfo(n)->IsReadable()) back.push_back({n, std::nullopt});
  if (!run.TransferNamed(false, back)) return;
  if (o.json) {
    cli::Json all = cli::Json::array();
    for (const std::string& n : names) {
      cli::Json j = cli::ParamValueJson(set, n, language);
      j["asked"] = asked[n];
      all.push_back(std::move(j));
    }
    std::cout << cli::DumpJson(all) << "\n";
  } else {
    for (const std::string& n : names) {
      if (set.FindParamInfo(n)->IsReadable())
        std::cout << n << " = " << ValueWithUnit(set, n, language) << "\n";
      else
        std::cout << n << " written\n";
    }
  }
  // A drive may take a write and keep something else (its own limits, a coarser register):
  // that is not success.
  for (const NamedTransfer& w : writes) {
    const CParamInfo& p = *set.FindParamInfo(w.name);
    if (!p.IsReadable() || !set.HasValue(w.name)) continue;
    if (!DriveKeptValue(set, &p, *w.raw, set.GetRawForDrive(w.name))) {
      PrintError(w.name + ": " + asked[w.name] + " was written, but the drive holds " +
                 ValueWithUnit(set, w.name, language));
      SetExitStatus(cli::kExitDiffers);
    }
  }
}

// Saves as the document saves: Save As to the output (".kpf" appended unless it ends in
// ".kpf" or ".txt"), else Save to the document's own path. Answers the path written.
bool SaveDocument(CTransferRun& run, const std::string& output, std::string& written) {
  CParamDoc& doc = run.Doc();
  if (!output.empty()) {
    run.Prompts().SetSavePath(output);
    if (!doc.Files().OnSaveAs()) {
      SetExitStatus(run.Prompts().ExitStatus(cli::kExitFile));
      return false;
    }
    written = EndsWithText(output, ".txt") ? output : doc.GetPath();
    return true;
  }
  if (doc.GetPath().empty()) {
    // A new file made for the drive must not silently replace the file it came from.
    PrintError("the new file has no name yet; give -o FILE to save it");
    SetExitStatus(cli::kExitUsage);
    return false;
  }
  if (!doc.Files().OnSave()) {
    SetExitStatus(run.Prompts().ExitStatus(cli::kExitFile));
    return false;
  }
  written = doc.GetPath();
  return true;
}

// What drive read did, for its output.
struct ReadOutcome {
  std::vector<std::string> names;    // asked for by name, as the drive's sheet spells them
  std::vector<std::string> notRead;  // left out: the link cannot carry their values
  std::string written;               // the file saved
};

// drive read up to the saved file: the drive identified (refused when it is not the one
// expected), the set bound to it, read, and saved when a file was asked for. False after
// saying why; nothing is saved then.
bool ReadAndSave(CTransferRun& run, const TransferOptions& o, ReadOutcome& out) {
  if (!run.Setup()) return false;
  CParamDoc& doc = run.Doc();
  // Read into the file and saved back to it: locked from before it is read, so that another
  // command changing it meanwhile waits instead of having its change overwritten.
  CFileLock lock;
  if (!o.file.empty() && o.output.empty() && !cli::LockForUpdate(o.file, lock)) return false;
  // -o makes a new file unless --force: checked again as it is made, as two commands may race.
  doc.Files().SetSaveRules(
      {cli::kWriterWaitMs, cli::OutputMustBeNew(cli::ParamFileName(o.output), o.force, o.file), &lock});
  if (!o.file.empty() && !doc.Files().LoadPath(o.file)) {
    SetExitStatus(run.Prompts().ExitStatus(cli::kExitUsage));
    return false;
  }
  if (!run.CheckExpected()) return false;
  // The names as typed, made the sheet's own once the drive's sheet is known; a name it
  // lacks gets the nearest names as suggestions.
  std::vector<std::string> unknown;
  std::vector<std::string>& names = out.names;
  const TransferRows rows = [&]() -> std::vector<std::string> {
    if (o.all) return NormalNames(doc);
    names.clear();
    unknown.clear();
    for (const std::string& typed : o.names) {
      const std::string unknownText = "unknown parameter '" + typed + "': the drive's data sheet has no such name";
      std::string name, error;
      if (doc.GetParamSet() && cli::ResolveParamName(*doc.GetParamSet(), typed, unknownText, name, error))
        names.push_back(name);
      else
        unknown.push_back(error.empty() ? unknownText : error);
    }
    return unknown.empty() ? names : std::vector<std::string>();
  };
  const bool ok = run.Transfer(false, rows, o.all);
  for (const std::string& error : unknown) {
    PrintError(error);
    SetExitStatus(cli::kExitUsage);
  }
  if (!ok || !unknown.empty()) return false;  // nothing is written after a failed transfer
  // A whole-set read goes past the values the link cannot carry (the file keeps what it
  // had for them); a parameter asked for by name that could not be read is an error.
  out.notRead = run.ReportNotCarried(false);
  if (!out.notRead.empty() && !o.all) SetExitStatus(cli::kExitUsage);
  const bool save = (!o.output.empty() || !o.file.empty()) && (o.all || out.notRead.empty());
  // SaveDocument sets the exit status when it fails.
  return !save || SaveDocument(run, o.output, out.written);
}

void RunRead(const TransferOptions& o) {
  if (o.all == !o.names.empty()) {
    PrintError("give either --all or the names of the parameters to read");
    SetExitStatus(cli::kExitUsage);
    return;
  }
  if (!o.file.empty() && !cli::CheckInputFile(o.file)) return;
  // Refused before the drive is asked anything: the file would not be written anyway.
  if (!o.output.empty() && !cli::CheckOverwrite(cli::ParamFileName(o.output), o.force, o.file)) return;
  CTransferRun run(o);
  ReadOutcome out;
  if (!ReadAndSave(run, o, out)) return;
  CParamDoc& doc = run.Doc();
  const std::vector<std::string>& names = out.names;
  const std::vector<std::string>& notRead = out.notRead;
  const std::string& written = out.written;
  const auto wasRead = [&](const std::string& n) {
    return std::find(notRead.begin(), notRead.end(), n) == notRead.end();
  };
  const CParamSet& set = *doc.GetParamSet();
  // The values read: the names asked for, or with --all what the file stores.
  std::vector<std::string> shown;
  for (const std::string& n : names)
    if (wasRead(n)) shown.push_back(n);
  if (o.all) {
    for (const auto& [name, value] : set.GetValues())
      if (!set.IsSystemParam(name)) shown.push_back(name);
  }
  if (o.json) {
    cli::Json j;
    j["drive"] = DriveJson(doc.Drive().GetSession()->GetDriveIdentity());
    j["file"] = written.empty() ? cli::Json(nullptr) : cli::Json(written);
    cli::Json params = cli::Json::array();
    for (const std::string& n : shown) params.push_back(cli::ParamValueJson(set, n, "English"));
    j["parameters"] = params;
    j["notRead"] = notRead;
    std::cout << cli::DumpJson(j) << "\n";
    return;
  }
  if (!o.all || written.empty()) {
    for (const std::string& n : shown) {
      const std::string unit = UnitText(set, n, "English");
      std::cout << n << " = " << ValueText(set, n, "English") << (unit.empty() ? "" : " " + unit) << "\n";
    }
  }
  if (!written.empty()) std::cout << "saved " << written << "\n";
  if (!notRead.empty())
    PrintError(FormatC("%zu parameter%s not read: ", notRead.size(), notRead.size() == 1 ? "" : "s") +
               (o.all && !written.empty() ? "the file keeps its values for them; " : "") + "the link to the drive (" +
               run.Describe() + ") cannot carry their values");
}

// Reads back what was written, each parameter after those its scaling depends on, and
// compares the register values. False when the read-back failed; `differences` lists what
// the drive holds otherwise than sent.
bool Verify(CTransferRun& run, const std::vector<std::string>& notWritten, size_t& checked,
            std::vector<Difference>& differences) {
  CParamDoc& doc = run.Doc();
  const CParamSet& set = *doc.GetParamSet();
  std::vector<std::string> names;
  std::map<std::string, std::pair<double, std::string>> sent;
  for (const std::string& n : doc.Drive().TransferOrder(NormalNames(doc))) {
    const CParamInfo* p = set.FindParamInfo(n);
    if (!p || p->GetAccess() != READ_WRITE || p->GetDisplayType() == DISPLAY_SYSTEM) continue;
    if (std::find(notWritten.begin(), notWritten.end(), n) != notWritten.end()) continue;
    names.push_back(n);
    sent[n] = {set.GetRawForDrive(n), ValueText(set, n, "English")};
  }
  if (!run.Transfer(
          false, [&] { return names; }, false))
    return false;
  checked = names.size();
  for (const std::string& n : names) {
    if (DriveKeptValue(set, set.FindParamInfo(n), sent[n].first, set.GetRawForDrive(n))) continue;
    differences.push_back({n, sent[n].second, ValueText(set, n, "English")});  // file, drive
  }
  if (!differences.empty()) SetExitStatus(cli::kExitDiffers);
  return true;
}

// What drive write did, for its output.
struct WriteOutcome {
  const CConversionRecord* conversion = nullptr;  // the document's, when the file was converted
  std::vector<std::string> changed;               // values the conversion changed that were sent
  std::vector<std::string> notWritten;            // left out: the link cannot carry them
  size_t checked = 0;                             // verified
  std::vector<Difference> differences;            // verified, and the drive holds another value
  std::string saved;                              // the file saved with its new stamp
};

// drive write from the loaded file to the verify and the stamped file: the drive identified
// (refused when it is not the one expected), the whole file checked before anything is sent,
// then written with the store requests. False after saying why.
bool WriteAndVerify(CTransferRun& run, const TransferOptions& o, WriteOutcome& out) {
  const bool text = o.report && !o.json;
  if (!run.Setup()) return false;
  CParamDoc& doc = run.Doc();
  // --save writes the date back into the file: locked from before it is read, as drive read does.
  CFileLock lock;
  if (o.save && !cli::LockForUpdate(o.file, lock)) return false;
  doc.Files().SetSaveRules({0, false, &lock});
  if (!o.file.empty() && !doc.Files().LoadPath(o.file)) {
    SetExitStatus(run.Prompts().ExitStatus(cli::kExitUsage));
    return false;
  }
  // Bound first (the set may be converted or made for the drive), then the whole file is
  // checked: nothing is sent unless every value can be.
  if (!run.CheckExpected() || !run.Bind()) return false;
  // A conversion is shown before anything is sent; values it changed (clamped, mapped or
  // defaulted) go to the drive only when confirmed.
  const CConversionRecord* conversion = out.conversion = doc.GetConversionRecord();
  std::vector<std::string>& changed = out.changed;
  if (conversion) {
    // Only what goes to the drive: constants and system parameters are not sent.
    const std::vector<std::string> sent = doc.Drive().TransferNames(true);
    for (const CConversionEntry& e : conversion->entries) {
      const CParamInfo* p = doc.GetParamSet()->FindParamInfo(e.name);
      if (e.ChangesValue() && p && p->IsWritable() && p->GetDisplayType() != DISPLAY_SYSTEM &&
          std::find(sent.begin(), sent.end(), e.name) != sent.end())
        changed.push_back(e.name);
    }
    if (text)
      std::cout << "converted " << o.file << " for the drive at " << run.Describe() << ":\n"
                << cli::ConversionTable(*conversion) << std::flush;
  }
  const std::string changedText =
      FormatC("%zu value%s changed by the conversion", changed.size(), changed.size() == 1 ? " was" : "s were");
  if (!changed.empty() && !o.yes) {
    PrintError(changedText + " (clamped, mapped or defaulted): " + JoinNames(changed) +
               "; give --yes to write the converted values");
    SetExitStatus(cli::kExitUsage);
    return false;
  }
  const std::vector<WriteProblem> problems =
      CheckValuesForDrive(*doc.GetParamSet(), doc.Drive().TransferNames(true), run.LinkKind(), "English");
  if (!problems.empty()) {
    for (const WriteProblem& p : problems) PrintError(p.name + " = " + p.value + ": allowed " + p.allowed);
    PrintError(FormatC("nothing was written: %zu value%s cannot be sent to the drive at ", problems.size(),
                       problems.size() == 1 ? "" : "s") +
               run.Describe());
    SetExitStatus(cli::kExitUsage);
    return false;
  }
  const TransferRows rows = [&] { return NormalNames(doc); };
  if (!run.Transfer(true, rows, true)) return false;  // the file keeps its old stamp
  // The values the link cannot carry were left out: the drive does not hold the file there.
  const std::vector<std::string>& notWritten = out.notWritten = run.ReportNotCarried(true);
  if (!notWritten.empty()) {
    PrintError(FormatC("%zu value%s not written: the link to the drive (", notWritten.size(),
                       notWritten.size() == 1 ? "" : "s") +
               run.Describe() + ") cannot carry them");
    SetExitStatus(cli::kExitDiffers);
  }
  if (text)
    std::cout << (o.defaults ? "defaults written to the drive at " : "written to the drive at ") << run.Describe()
              << (conversion ? "; " + changedText : std::string()) << "\n";

  // The to-drive date is recorded only for a write that is known to have arrived.
  size_t& checked = out.checked;
  std::vector<Difference>& differences = out.differences;
  if (o.verify && !Verify(run, notWritten, checked, differences)) return false;
  // What was sent is the converted file, and that is what the drive is compared with.
  const char* sentSide = conversion ? "converted" : "file";
  if (text) {
    for (const Difference& d : differences)
      std::cout << "differs: " << d.name << ": " << sentSide << " " << d.file << ", drive " << d.drive << "\n";
    if (o.verify)
      std::cout << FormatC("verified %zu parameters%s: %zu differ\n", checked,
                           conversion ? " against the converted values" : "", differences.size());
  }
  std::string& saved = out.saved;
  if (o.save && !notWritten.empty()) {
    PrintError("not saved: the file's values are not all on the drive");
  } else if (o.save && differences.empty()) {
    if (!SaveDocument(run, "", saved)) return false;  // it set the exit status
    if (text) std::cout << "saved " << saved << "\n";
  }
  return true;
}

void RunWrite(const TransferOptions& o) {
  // Defaults go to a drive only when asked for by name; a new default file is not what a
  // file given to write means.
  if (o.newFile) {
    PrintError(
        "--new does not apply to drive write: give --defaults to write the data sheet's defaults, or "
        "--convert to write the file's values to a drive of another model or software version");
    SetExitStatus(cli::kExitUsage);
    return;
  }
  if (o.defaults == !o.file.empty()) {
    PrintError("give either a parameter file or --defaults");
    SetExitStatus(cli::kExitUsage);
    return;
  }
  if (o.defaults && (o.save || o.convert)) {
    PrintError("--save and --convert need a parameter file; --defaults writes no file");
    SetExitStatus(cli::kExitUsage);
    return;
  }
  if (!o.file.empty() && !cli::CheckInputFile(o.file)) return;
  CTransferRun run(o);
  WriteOutcome out;
  if (!WriteAndVerify(run, o, out)) return;
  CParamDoc& doc = run.Doc();
  const CConversionRecord* conversion = out.conversion;
  const char* sentSide = conversion ? "converted" : "file";
  if (o.json) {
    cli::Json j;
    j["drive"] = DriveJson(doc.Drive().GetSession()->GetDriveIdentity());
    j["connection"] = run.Describe();
    j["file"] = o.defaults ? cli::Json(nullptr) : cli::Json(o.file);
    if (conversion) {
      j["conversion"] = cli::ConversionJson(*conversion);
      j["conversion"]["changedValues"] = out.changed;
    } else {
      j["conversion"] = nullptr;
    }
    j["written"] = doc.Drive().GetTransferOutcome().completed;
    j["notWritten"] = out.notWritten;
    if (o.verify) {
      cli::Json list = cli::Json::array();
      for (const Difference& d : out.differences)
        list.push_back({{"name", d.name}, {sentSide, d.file}, {"drive", d.drive}});
      j["verified"] = out.checked;
      j["verifiedAgainst"] = sentSide;
      j["differences"] = std::move(list);
    }
    j["saved"] = out.saved.empty() ? cli::Json(nullptr) : cli::Json(out.saved);
    std::cout << cli::DumpJson(j) << "\n";
  }
}

// Compare with Drive for a file: the drive's values are read into the document's drive copy
// (the file's stay) and each parameter that differs is listed as the parameter window marks
// it. False after saying why.
bool CompareWithFile(CTransferRun& run, const TransferOptions& o, cli::DriveFileResult& result) {
  if (!run.Setup()) return false;
  CParamDoc& doc = run.Doc();
  if (!doc.Files().LoadPath(o.file)) {
    SetExitStatus(run.Prompts().ExitStatus(cli::kExitUsage));
    return false;
  }
  if (!run.CheckExpected() || !run.Compare([&] { return NormalNames(doc); })) return false;
  result.notCarried = run.ReportNotCarried(false);
  const CParamSet& set = *doc.GetParamSet();
  const CParamSet* drive = doc.Drive().GetDriveCopy();
  if (!drive) return false;
  const std::string& language = run.Language();
  for (const std::string& name : NormalNames(doc)) {
    const CParamInfo* info = set.FindParamInfo(name);
    if (!info || !info->IsReadable() || !info->IsWritable() || !doc.Drive().DriveCopyHolds(name)) continue;
    ++result.compared;
    const std::optional<std::string> held = DriveDifferenceText(set, *drive, *info, language);
    if (!held) continue;
    const std::string unit = ListUnitText(set, *info, language);
    result.differences.push_back({name, ValueText(set, name, language) + (unit.empty() ? "" : " " + unit), *held});
  }
  return true;
}

TransferOptions JobOptions(const cli::DriveFileJob& job) {
  TransferOptions o;
  o.drive = job.drive;
  o.expected = job.expected;
  o.report = false;
  return o;
}

// How one drive's operation ended, from the run it went through.
void NoteEnd(const CTransferRun& run, bool done, cli::DriveFileResult& result) {
  result.identity = run.Identified();
  result.connection = run.Describe();
  result.end = done                                      ? cli::EDriveFileEnd::DONE
               : run.IdentityDiffers()                   ? cli::EDriveFileEnd::IDENTITY_DIFFERS
               : !result.identity && run.IdentifyAsked() ? cli::EDriveFileEnd::NOT_IDENTIFIED
                                                         : cli::EDriveFileEnd::FAILED;
}

void AddBindingOptions(CLI::App& cmd, TransferOptions& o) {
  auto* convert = cmd.add_flag("--convert", o.convert,
                               "when the file was made for another model, software version or data-sheet version, "
                               "convert it");
  auto* fresh = cmd.add_flag("--new", o.newFile,
                             "when the file was made for another drive, start a new default-filled file for it");
  convert->excludes(fresh);
}

}  // namespace

namespace cli {

DriveFileResult ReadDriveIntoFile(const DriveFileJob& job) {
  TransferOptions o = JobOptions(job);
  o.all = true;
  o.output = job.file;
  o.force = job.force;
  if (!CheckOverwrite(ParamFileName(o.output), o.force)) {
    DriveFileResult refused;
    refused.end = EDriveFileEnd::FAILED;
    return refused;
  }
  CTransferRun run(o);
  ReadOutcome out;
  DriveFileResult result;
  NoteEnd(run, ReadAndSave(run, o, out), result);
  result.written = out.written;
  result.notCarried = out.notRead;
  return result;
}

DriveFileResult CompareDriveWithFile(const DriveFileJob& job) {
  TransferOptions o = JobOptions(job);
  o.file = job.file;
  DriveFileResult result;
  if (!CheckInputFile(o.file)) return result;
  CTransferRun run(o);
  NoteEnd(run, CompareWithFile(run, o, result), result);
  return result;
}

DriveFileResult WriteFileToDrive(const DriveFileJob& job) {
  TransferOptions o = JobOptions(job);
  o.toDrive = true;
  o.file = job.file;
  o.yes = true;
  o.verify = job.verify;
  DriveFileResult result;
  if (!CheckInputFile(o.file)) return result;
  CTransferRun run(o);
  WriteOutcome out;
  NoteEnd(run, WriteAndVerify(run, o, out), result);
  result.notCarried = std::move(out.notWritten);
  result.compared = out.checked;
  result.differences = std::move(out.differences);
  return result;
}

}  // namespace cli

void AddDriveTransferCommands(CLI::App& app) {
  CLI::App* drive = nullptr;
  try {
    drive = app.get_subcommand("drive");
  } catch (const CLI::OptionNotFound&) {
    drive = app.add_subcommand("drive", "A connected drive");
    drive->require_subcommand(1);
  }

  auto read = std::make_shared<TransferOptions>();
  CLI::App* readCmd = drive->add_subcommand(
      "read", "Read parameters from the drive into a parameter file (a new default-filled one, or --file)");
  readCmd->add_option("names", read->names, "parameter system names (or --all)");
  readCmd->add_flag("--all", read->all, "all parameters, as All From Drive does");
  readCmd->add_option("-o,--output", read->output,
                      "save the file here (\".kpf\" is appended unless it ends in "
                      "\".kpf\" or \".txt\"; \".txt\" writes a text report)");
  readCmd->add_option("--file", read->file, "read into this existing parameter file (saved back unless -o)");
  readCmd->add_flag("--json", read->json, "print JSON");
  cli::AddForceOption(*readCmd, read->force);
  readCmd->add_flag("--quiet", read->quiet, "no progress line on the terminal");
  AddBindingOptions(*readCmd, *read);
  cli::AddDriveOptions(*readCmd, read->drive);
  readCmd->callback([read] { RunRead(*read); });

  auto get = std::make_shared<TransferOptions>();
  get->allowDemo = true;
  CLI::App* getCmd = drive->add_subcommand("get", "Read parameters and print their values");
  getCmd->add_option("names", get->names, "parameter system names")->required();
  cli::AddDriveOptions(*getCmd, get->drive);
  getCmd->add_flag("--json", get->json, "print JSON");
  getCmd->add_flag("--quiet", get->quiet, "no progress line on the terminal");
  getCmd->callback([get] { RunGet(*get); });

  auto set = std::make_shared<TransferOptions>();
  set->toDrive = true;
  set->allowDemo = true;  // refused with its own message: the demo drive answers reads only
  CLI::App* setCmd = drive->add_subcommand("set", "Write parameters (NAME=VALUE) and read them back");
  setCmd->add_option("assignments", set->assignments, "NAME=VALUE, VALUE a number or a value name")->required();
  cli::AddDriveOptions(*setCmd, set->drive);
  setCmd->add_flag("--no-store", set->noStore, "do not ask the drive to keep the values over a power cycle");
  setCmd->add_flag("--json", set->json, "print JSON");
  setCmd->add_flag("--quiet", set->quiet, "no progress line on the terminal");
  setCmd->callback([set] { RunSet(*set); });

  auto write = std::make_shared<TransferOptions>();
  write->toDrive = true;
  CLI::App* writeCmd = drive->add_subcommand(
      "write",
      "Write every parameter of a parameter file (or the data sheet's defaults) to the drive, each with "
      "its store request; values the link cannot carry are listed as not written (exit status 1)");
  writeCmd->add_option("file", write->file, "parameter file");
  writeCmd->add_flag("--defaults", write->defaults,
                     "write the defaults of the drive's data sheet instead of a file (with --yes)");
  writeCmd->add_flag("--yes", write->yes,
                     "confirm overwriting all parameter values on the drive, with the values a conversion "
                     "clamped, mapped or defaulted");
  writeCmd->add_flag("--save", write->save,
                     "save the file with its new last-to-drive date (only after a complete write and verify)");
  writeCmd->add_flag("--verify", write->verify, "read every written parameter back and list the differences");
  writeCmd->add_flag("--json", write->json, "print JSON");
  writeCmd->add_flag("--quiet", write->quiet, "no progress line on the terminal");
  AddBindingOptions(*writeCmd, *write);
  cli::AddDriveOptions(*writeCmd, write->drive);
  writeCmd->callback([write] { RunWrite(*write); });
}

}  // namespace korvane
