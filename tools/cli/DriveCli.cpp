// The drive connection shared by the drive commands: options, prompts without windows, the
// session, and bounded waits for the requests it queues.
#include "DriveCli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>

#include "CliCommon.h"
#include "CliWording.h"
#include "CommsStatus.h"
#include "ConnectionText.h"
#include "InstallPaths.h"
#include "MissingSheet.h"
#include "NumericLocale.h"
#include "ParamScaling.h"
#include "ParamTransfer.h"
#include "StatusModel.h"
#include "Strings.h"
#include "TransferController.h"
#include "WriteHistory.h"

namespace korvane::cli {

// The options are bound by reference, so `o` must outlive the parsing of the command line. Ranges
// and combinations are not checked here but in MakeConnectionChoice.
void AddDriveOptions(CLI::App& cmd, DriveOptions& o) {
  cmd.add_option("--tcp", o.tcp, "drive on Modbus/TCP at HOST[:PORT] (default port 502)")->group("Connection");
  cmd.add_option("--meshlane", o.meshlane, "drive on Meshlane at HOST[:PORT] (default port 48556)")
      ->group("Connection");
  cmd.add_option("--serial", o.serial, "drive on serial Modbus RTU at COMn or a device path")->group("Connection");
  cmd.add_option("--baud", o.baud, "serial baud rate (default 9600)")->group("Connection");
  cmd.add_option("--parity", o.parity, "serial parity: none, odd or even (default even)")->group("Connection");
  cmd.add_option("--address", o.address, "drive address / unit id (default 10; Meshlane uses none)")
      ->group("Connection");
  cmd.add_option("--retries", o.retries, "extra attempts after a failed request (default 1)")->group("Connection");
  cmd.add_flag("--demo", o.demo, "no drive: the built-in demo drive answers reads")->group("Connection");
  cmd.add_option("--eds-dir", o.edsDir, "data-sheet directory (default: the installation's)")->group("Connection");
  cmd.add_flag("--block-reads", o.blockReads,
               "read parameters whose registers follow each other with one request (Modbus; for slow serial lines)")
      ->group("Connection");
  cmd.add_flag("--verbose,-v", o.verbose,
               "log on stderr the replies the link set aside because they did not answer the request (bad CRC, "
               "another slave address, an answer to another request)")
      ->group("Connection");
}

// Checks the options and turns them into the choice the session works with. The checks shared by
// all connections come first, and `choice` is not touched until they pass; after a later failure
// it may be partly filled and must not be used.
bool MakeConnectionChoice(const DriveOptions& o, DriveConnectionChoice& choice, std::string& error) {
  // Each condition adds 0 or 1: --tcp with --demo makes 2 and no option at all makes 0, and both
  // are refused.
  const int ways = !o.tcp.empty() + !o.meshlane.empty() + !o.serial.empty() + (o.demo ? 1 : 0);
  if (ways != 1) {
    error = "give exactly one of --tcp, --meshlane, --serial or --demo";
    return false;
  }
  if (!CheckDriveAddress(o.address, error)) {
    // The reason is built by the check, and the option with its value is put in front so that the
    // user sees which one to change.
    error = FormatC("--address %d: ", o.address) + error;
    return false;
  }
  if (!CheckRetries(o.retries, error)) {
    error = FormatC("--retries %d: ", o.retries) + error;
    return false;
  }
  choice = DriveConnectionChoice{};
  if (o.demo) {
    choice.demo = true;
    return true;
  }
  if (!o.tcp.empty()) {
    choice.kind = COMMS_KIND_MODBUS_TCP;
    choice.tcpDriveAddress = o.address;
    return ParseHostPort(o.tcp, CNetSettings::kDefaultModbusTcpPort, choice.tcpAddress, choice.tcpPort, error);
  }
  if (!o.meshlane.empty()) {
    choice.kind = COMMS_KIND_MESHLANE;
    return ParseHostPort(o.meshlane, CNetSettings::kDefaultMeshlanePort, choice.meshlaneAddress, choice.meshlanePort,
                         error);
  }
  choice.kind = COMMS_KIND_SERIAL;
  choice.serialDriveAddress = o.address;
  // Baud rate and parity are looked at for a serial drive only; the other connections have
  // returned by now.
  if (o.baud <= 0) {
    error = FormatC("--baud %d: not a baud rate", o.baud);
    return false;
  }
  choice.baudRate = o.baud;
  if (!ParseParityName(o.parity, choice.parity)) {
    error = "--parity " + o.parity + ": give none, odd or even";
    return false;
  }
  if (!ParseSerialTarget(o.serial, choice.serialPort, choice.serialDevice, error)) {
    error = "--serial " + o.serial + ": " + error;
    return false;
  }
  return true;
}

// Nobody can answer a box here. One with just an OK button counts as acknowledged; any other gets
// IDCANCEL, so a question is never taken as agreed to.
int CCliMessages::ShowMessageBox(int number, const MessageBoxSpec& box) {
  PrintError(CliMessageText(number, box.text) + FormatC(" (message %d)", number));
  return box.flags == MB_OK ? IDOK : IDCANCEL;
}

int CCliMessages::ShowDontShowAgain(int messageNumber, int, int, bool* dontShowAgain) {
  // Cleared so that the message is shown again the next time.
  if (dontShowAgain) *dontShowAgain = false;
  PrintError(CliMessageText(messageNumber, LoadString(messageNumber)) + FormatC(" (message %d)", messageNumber));
  return IDOK;
}

// The options have already settled the connection, so the session gets that choice at once, as if
// a dialog had been confirmed.
bool CCliDrivePrompts::RunConnectionDialog(DriveConnectionChoice& choice) {
  choice = choice_;
  return true;
}

// Waits in steps of kIdentifyPollMs until the poll reports something other than kIdentifyRunning
// or the limit given to the constructor has passed.
int CCliDrivePrompts::ShowCheckingConnection(const std::function<int()>& poll) {
  PrintError("waiting for the drive to answer...");
  const auto end = std::chrono::steady_clock::now() + limit_;
  for (;;) {
    waiter_.WaitMs(kIdentifyPollMs);
    const int r = poll();
    if (r != kIdentifyRunning) return r;
    // Tested after the poll, so an answer that arrives during the last step still counts.
    if (std::chrono::steady_clock::now() >= end) {
      // Identify reads this flag through TimedOut() to tell silence from other failures.
      timedOut_ = true;
      return kCheckCancelled;
    }
  }
}

// Builds the chain from the bottom up: the prompts, the session that uses them, the document on
// the session and the library, and the controller on the document. Nothing is sent to the drive
// and no option error is reported yet; Identify does both.
CDriveContext::CDriveContext(const DriveOptions& options) : options_(options) {
  std::string error;
  if (!MakeConnectionChoice(options_, choice_, error)) {
    // Checked again by the caller before anything else; keep the choice harmless meanwhile.
    choice_ = DriveConnectionChoice{};
    choice_.kind = -1;
  }
  prompts_ = std::make_unique<CCliDrivePrompts>(choice_, std::chrono::milliseconds(IdentifyBudgetMs(options_.retries)));
  session_ = std::make_unique<CDriveSession>(holder_, &messages_, prompts_.get());
  session_->SetBlockReads(options_.blockReads);
  // The document asks nothing and shows nothing: each failure is said by this context.
  ParamDocServices services;
  services.library = &library_;
  services.session = session_.get();
  services.history = UserWriteHistory();
  doc_ = std::make_unique<CParamDoc>(services);
  // The run controls never ask the drive to store what they write.
  doc_->Drive().SetRequestOptions(options_.retries, false);
  controller_ = std::make_unique<CTransferController>(*doc_, nullptr, nullptr);
}

CDriveContext::~CDriveContext() {
  // Taken down in reverse, because the controller refers to the document and the document holds a
  // plain pointer to the session.
  controller_.reset();
  doc_.reset();
  session_.reset();
}

// The longest silence Transfer accepts. It grows with --retries, so that the extra attempts of a
// slow request are not mistaken for a stall.
std::chrono::milliseconds CDriveContext::QuietLimit() const {
  return std::chrono::milliseconds(RequestBudgetMs(options_.retries));
}

std::string CDriveContext::Describe() const { return DescribeConnection(choice_, options_.serial); }

// Goes from local checks to the drive, so that a bad option, directory or device is named without
// waiting for an answer. Each failure prints its own message and sets the exit status; a caller
// only has to stop on false.
bool CDriveContext::Identify(DriveIdentity& identity) {
  std::string error;
  DriveConnectionChoice unused;
  // Repeated for its error text alone; choice_ was already filled from the same options in the
  // constructor.
  if (!MakeConnectionChoice(options_, unused, error)) {
    PrintError(error);
    SetExitStatus(kExitUsage);
    return false;
  }
  const std::string dir = options_.edsDir.empty() ? GetEdsDir() : options_.edsDir;
  if (!CheckEdsDir(dir)) return false;
  // A device that cannot be opened would only show as a drive that does not answer.
  if (const std::string problem = SerialDeviceProblem(choice_); !problem.empty()) {
    PrintError(problem);
    SetExitStatus(kExitComms);
    return false;
  }
  // "eds" becomes "eds/". The empty case is tested first because back() is undefined on an empty
  // string, and a lone slash would name the root directory.
  library_.Scan(dir.empty() || dir.back() == '/' ? dir : dir + "/");

  if (!session_->RunConnectionDialog()) {
    PrintError("cannot set up the connection: " + Describe());
    SetExitStatus(kExitComms);
    return false;
  }
  if (session_->IsDemoMode()) {
    // The demo drive always is this one.
    identity = kDemoDriveIdentity;
    return true;
  }
  if (!session_->CheckDrive(true, options_.retries, &identity)) {
    const int result = session_->GetLastCheckResult();
    // After a timeout the prompt could return only kCheckCancelled, which does not say why, so the
    // flag decides the wording.
    if (prompts_->TimedOut()) {
      PrintError(FormatC("identification failed: no answer within %lld s from ",
                         static_cast<long long>(IdentifyBudgetMs(options_.retries) / 1000)) +
                 Describe());
    } else {
      PrintError("identification failed at " + Describe() + ": " + StatusText(result));
    }
    SetExitStatus(kExitComms);
    return false;
  }
  // Rounded to one decimal before the data sheet is looked up, so that a version arriving as
  // 4.0999 counts as 4.1.
  identity.softwareVersion = RoundToTenth(identity.softwareVersion);
  return true;
}

// Identifies the drive, makes the parameter set for it and settles the language. Members that use
// the set, such as ReadIntoSet and ValueWithUnit, need this to have succeeded first.
bool CDriveContext::Open() {
  DriveIdentity identity;
  if (!Identify(identity)) return false;
  if (!doc_->Files().MakeSetForDrive(identity)) {
    // The document only answers that it could not; the set made again says why.
    std::string what = "the data sheet cannot be used";
    try {
      // A throwaway set, built for the exception it raises. Should it raise none, the general text
      // above stands.
      CParamSet(&library_).CreateForDrive(identity);
    } catch (const CKPFException& e) {
      const std::optional<EMissingKind> missing = e.Missing();
      what = missing ? std::string("no data sheet supports this ") + MissingKindText(*missing)
                     : FormatC("the data sheet cannot be used (error %d/%d)", static_cast<int>(e.code), e.subCode);
    }
    PrintError(what + FormatC(" (drive type %d, model %d, software version %.1f)", identity.driveTypeCode,
                              identity.modelCode, identity.softwareVersion));
    SetExitStatus(kExitNoSheet);
    return false;
  }
  const CEdsFile* sheet = Set().GetEdsFile();
  // A sheet without the wanted language falls back to the first one it lists; one that lists none
  // leaves the language as it is. This comes before SetDisplayLanguage so that the document and
  // the labels agree.
  if (sheet && !sheet->SupportsLanguage(language_) && !sheet->GetSupportedLanguages().empty()) {
    language_ = sheet->GetSupportedLanguages().front();
  }
  doc_->SetDisplayLanguage(language_);
  session_->SetDemoParamSet(&Set());
  return true;
}

std::string CDriveContext::Label(const std::string& name) const {
  // Works without a set too, since ParamLabel accepts a null pointer.
  return ParamLabel(doc_->GetParamSet(), name, language_);
}

std::string CDriveContext::ValueWithUnit(const std::string& name) const {
  return korvane::ValueWithUnit(*doc_->GetParamSet(), name, language_);
}

void CDriveContext::Fail(const std::string& text, const std::string& brief) {
  // In quiet mode nothing is printed and the exit status stays as it was; the text is kept for the
  // caller, in the brief form when there is one.
  if (quiet_) {
    lastFailure_ = brief.empty() ? text : brief;
    return;
  }
  PrintError(text);
  SetExitStatus(kExitComms);
}

void LogSetAside(const DriveOptions& o, const std::string& tag, int status, const SetAsideReplies& setAside) {
  if (!o.verbose) return;
  const std::string text = SetAsideLogText(tag, status, setAside);
  if (!text.empty()) PrintNote(text);
}

// Queues the whole batch, waits for its end and sorts the result into done, not queued or failed.
// The failure is reported here through Fail, so callers need not print it again. `items` must not
// be empty, because the queue error names one of them.
CDriveContext::ETransferEnd CDriveContext::Transfer(const std::vector<NamedTransfer>& items, bool toDrive) {
  const char* verb = toDrive ? "write" : "read";
  // The demo drive answers reads that were queued on no channel.
  const bool started = controller_->StartNamed(items, toDrive);
  // The demo drive is left out of the count check, since its queue count says nothing about
  // success.
  if (!started || (!session_->IsDemoMode() && controller_->GetQueued() < controller_->GetMeantCount())) {
    // With 3 requests queued out of 5, items[3] is the first that did not get in. If the start
    // itself failed, the first item is named.
    const size_t first = started ? static_cast<size_t>(controller_->GetQueued()) : 0;
    // Drops what did get queued, so that no part of a failed batch is sent after the error has
    // been reported.
    session_->FlushRequests();
    Fail(std::string("cannot queue the ") + verb + " of " + items[first].name + ": the connection is closed (" +
             Describe() + ")",
         "the connection is closed");
    return ETransferEnd::NOT_QUEUED;
  }
  const int result = controller_->WaitForEnd(waiter_, static_cast<int>(QuietLimit().count()));
  const TransferOutcome& outcome = doc_->Drive().GetTransferOutcome();
  // Logged before the result is judged, so --verbose shows these replies for successful transfers
  // as well.
  for (const TransferOutcome::SetAside& s : outcome.setAside) cli::LogSetAside(options_, s.name, s.status, s.replies);
  // The end of the wait alone is no proof of success; the completed count must also reach the
  // number meant.
  if (result == 0 && outcome.completed >= controller_->GetMeantCount()) return ETransferEnd::DONE;
  session_->FlushRequests();
  // A named parameter tells the user most, so it takes precedence over the stall and
  // lost-connection texts.
  if (!outcome.failedName.empty()) {
    Fail(CommsErrorText(outcome.failedStatus, Label(outcome.failedName), outcome.failedSetAside, Describe()),
         outcome.failedName + ": " + StatusText(outcome.failedStatus) + ReceivedInsteadText(outcome.failedSetAside));
  } else if (result == CTransferController::kTransferStalled) {
    // Whole seconds, rounded down: a limit of 2500 ms is shown as 2 s.
    const std::string what = FormatC("the drive stopped answering: no reply within %lld s",
                                     static_cast<long long>(QuietLimit().count() / 1000));
    Fail(what + " (" + Describe() + ")", what);
  } else {
    // The requests were dropped with no answer: the channel is gone.
    Fail("the connection was lost (" + Describe() + ")", "the connection was lost");
  }
  return ETransferEnd::FAILED;
}

bool CDriveContext::ReadIntoSet(const std::vector<std::string>& names) {
  // Linked scaling operands first, so every value converts with the drive's own operands.
  const CParamSet& set = Set();
  std::vector<NamedTransfer> reads;
  for (const std::string& n : TransferOrder(set, names)) {
    const CParamInfo* p = set.FindParamInfo(n);
    // TransferOrder can add operands the caller did not ask for. An unreadable parameter is an
    // error if it was asked for and is passed over otherwise.
    const bool requested = std::find(names.begin(), names.end(), n) != names.end();
    if (!p || !p->IsReadable()) {
      if (requested) {
        PrintError("'" + n + "' cannot be read: its access is " +
                   (p ? AccessTypeKeyword(p->GetAccess()) : std::string("unknown")));
        SetExitStatus(kExitUsage);
        return false;
      }
      continue;  // a constant operand: the sheet's value stands
    }
    reads.push_back({n, std::nullopt});
  }
  // With nothing to read the call succeeds without starting a transfer.
  return reads.empty() || Transfer(reads, false) == ETransferEnd::DONE;
}

// Sends the values in the order given. False means an error was reported, but not that the drive
// is unchanged: writes completed before a failure stay in effect.
bool CDriveContext::WriteAll(const std::vector<Write>& writes) {
  if (session_->IsDemoMode()) {
    PrintError("the demo drive only answers reads; nothing was written");
    SetExitStatus(kExitUsage);
    return false;
  }
  std::vector<NamedTransfer> items;
  for (const Write& w : writes) {
    // The whole list is checked before anything is queued, so one parameter that is not writable
    // stops the command with the drive untouched.
    if (!w.param->IsWritable()) {
      PrintError("cannot queue the write of " + w.param->GetSystemName() + ": its access is " +
                 AccessTypeKeyword(w.param->GetAccess()));
      SetExitStatus(kExitComms);
      return false;
    }
    items.push_back({w.param->GetSystemName(), w.raw});
  }
  if (items.empty()) return true;
  const ETransferEnd end = Transfer(items, true);
  if (end == ETransferEnd::DONE) return true;
  // The count tells how far a broken batch got. It is left out for a single write, where the
  // failure says it all, and for a batch that was not fully queued.
  if (end == ETransferEnd::FAILED && writes.size() > 1)
    PrintError(FormatC("wrote %d of %zu parameters", doc_->Drive().GetTransferOutcome().completed, writes.size()));
  return false;
}

}  // namespace korvane::cli
