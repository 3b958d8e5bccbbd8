#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CDriveSession.h"
#include "ChannelHolder.h"
#include "DrivePrompts.h"
#include "EdsLibrary.h"
#include "ParamDoc.h"
#include "ParamSet.h"
#include "StatusTexts.h"
#include "TransferController.h"
#include "UserPrompts.h"
#include "WaitInterface.h"

namespace CLI {
class App;
}

namespace korvane::cli {

// Connection options shared by every drive command.
struct DriveOptions {
  std::string tcp;       // HOST[:PORT]
  std::string meshlane;  // HOST[:PORT]
  std::string serial;    // COMn or a device path
  int baud = 9600;
  std::string parity = "even";
  int address = 10;
  int retries = 1;
  bool demo = false;
  std::string edsDir;
  bool blockReads = false;
  bool verbose = false;  // log what the link set aside for each request
};
void AddDriveOptions(CLI::App& cmd, DriveOptions& o);

// Turns the options into what the connection dialog would hand over. False with a message
// for contradictory or malformed options.
bool MakeConnectionChoice(const DriveOptions& o, DriveConnectionChoice& choice, std::string& error);
// With --verbose: what the link received for a request and set aside, as a note on stderr.
void LogSetAside(const DriveOptions& o, const std::string& tag, int status, const SetAsideReplies& setAside);

// Message boxes as lines on stderr; questions answer Cancel.
class CCliMessages : public IUserPrompts {
 public:
  int ShowMessageBox(int number, const MessageBoxSpec& box) override;
  int ShowDontShowAgain(int messageNumber, int checkTextNumber, int titleNumber, bool* dontShowAgain) override;
};

// The connection "dialog" answers with the options; the Checking Connection wait polls
// without a window and gives up after a bounded time.
class CCliDrivePrompts : public IDrivePrompts {
 public:
  CCliDrivePrompts(DriveConnectionChoice choice, std::chrono::milliseconds limit) : choice_(choice), limit_(limit) {}
  bool RunConnectionDialog(DriveConnectionChoice& choice) override;
  void SetWaitCursor(bool) override {}
  int ShowCheckingConnection(const std::function<int()>& poll) override;
  bool TimedOut() const { return timedOut_; }

 private:
  DriveConnectionChoice choice_;
  std::chrono::milliseconds limit_;
  bool timedOut_ = false;
  CSleepingWaiter waiter_;
};

// One connected (or demo) drive with the parameter set of its data sheet: what every drive
// command works on. The set is held by a parameter document, and its requests run through the
// document's transfer controller, as the parameter window's transfers do. Errors are printed
// where they happen; the caller only sets the exit status.
class CDriveContext {
 public:
  explicit CDriveContext(const DriveOptions& options);
  ~CDriveContext();

  // Connects and identifies the drive; false after printing why.
  bool Identify(DriveIdentity& identity);
  // Identify, then the parameter set of the drive's data sheet and model.
  bool Open();

  CDriveSession& Session() { return *session_; }
  CEdsLibrary& Library() { return library_; }
  CParamSet& Set() { return *doc_->GetParamSet(); }
  const DriveOptions& Options() const { return options_; }
  const std::string& Language() const { return language_; }
  std::string Describe() const;  // which connection, for messages

  // Reads the parameters (and what their scaling links to, first) and stores the values in
  // the set. False after printing the failure.
  bool ReadIntoSet(const std::vector<std::string>& names);
  // Writes raw values in this order, without the store request. False after printing the
  // failure.
  struct Write {
    const CParamInfo* param;
    double raw;
  };
  bool WriteAll(const std::vector<Write>& writes);

  // Quiet: a failed request is not printed and sets no exit status; LastFailure says what
  // it was, briefly (for a command that shows it in its output and goes on).
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  const std::string& LastFailure() const { return lastFailure_; }

  // "value unit" of a parameter as the set holds it.
  std::string ValueWithUnit(const std::string& name) const;
  // "Long name [Name]".
  std::string Label(const std::string& name) const;

 private:
  // One transfer of exactly these parameters, waited for to its end; a failure is printed.
  enum class ETransferEnd {
    DONE,
    NOT_QUEUED,  // nothing was sent: the connection is closed
    FAILED,      // a request failed, the drive stopped answering or the connection was lost
  };
  ETransferEnd Transfer(const std::vector<NamedTransfer>& items, bool toDrive);
  // Prints `text` and sets exit status 4, or when quiet keeps `brief` (or `text`).
  void Fail(const std::string& text, const std::string& brief = {});
  std::chrono::milliseconds QuietLimit() const;

  DriveOptions options_;
  DriveConnectionChoice choice_;
  CCliMessages messages_;
  std::unique_ptr<CCliDrivePrompts> prompts_;
  CEdsLibrary library_;
  CChannelHolder holder_;
  std::unique_ptr<CDriveSession> session_;
  std::unique_ptr<CParamDoc> doc_;
  std::unique_ptr<CTransferController> controller_;
  std::string language_ = "English";
  bool quiet_ = false;
  std::string lastFailure_;
  CSleepingWaiter waiter_;
};

}  // namespace korvane::cli
