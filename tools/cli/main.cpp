/*
 * Runs the command-line tool and holds the state its commands share: the exit status, the
 * collected error texts and the JSON switches. The main function registers the commands and hands
 * the arguments to the parser, and the work of a command happens inside that parse call. Problems
 * come back through the error and exit-status functions, which main then turns into a JSON error
 * object and the status of the process. The file checks report a problem themselves and return
 * false, so their caller has only to stop. Error texts are collected only while JSON errors are
 * switched on, so that switch must be set before parsing.
 */
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <new>

#include <filesystem>

#include <regex>
#include <vector>

#include "CliCommon.h"
#include "CliInterrupt.h"
#include "DriveCommands.h"
#include "EdsJson.h"
#include "FileAccess.h"
#include "MessageIds.h"
#include "ProgramVersion.h"

namespace korvane::cli {

namespace {
int g_exitStatus = kExitOk;
bool g_jsonErrors = false;
bool g_jsonPrinted = false;
std::vector<std::string> g_errors;
CErrorWatch* g_watch = nullptr;  // the innermost

// A status without a case of its own is either an interrupt, as IsInterruptExitStatus decides, or
// "none".
const char* ExitKind(int status) {
  switch (status) {
    case kExitDiffers: return "differences";
    case kExitUsage: return "usage";
    case kExitFile: return "file";
    case kExitComms: return "communication";
    case kExitNoSheet: return "no-data-sheet";
    default: return IsInterruptExitStatus(status) ? "interrupted" : "none";
  }
}

// The message number a line carries: "[50016] ..." or "... (message 50038)".
int MessageNumberIn(const std::string& line) {
  // The bracketed form counts only at the start of the line, the other form anywhere. The
  // expression is static so that it is compiled once.
  static const std::regex number(R"(^\[(\d{5})\]|\(message (\d{5})\))");
  std::smatch m;
  if (!std::regex_search(line, m, number)) return 0;
  // Just one of the two groups has matched, and five digits cannot overflow an int.
  return std::stoi(m[1].matched ? m[1].str() : m[2].str());
}
}  // namespace

void SetJsonErrors(bool on) { g_jsonErrors = on; }
void NoteJsonPrinted() { g_jsonPrinted = true; }
bool JsonPrinted() { return g_jsonPrinted; }
// Collects without printing, because main calls this after the parser has already printed the
// message.
void NoteParseError(const std::string& text) {
  if (g_jsonErrors) g_errors.push_back(text);
}

// Gives an empty string when nothing was collected, and main then prints no object. The text is
// the first line, while the number comes from the first line that carries one, so the two can stem
// from different lines.
std::string ErrorJson(int status) {
  if (g_errors.empty()) return {};
  Json lines = Json::array();
  int number = 0;
  for (const std::string& e : g_errors) {
    lines.push_back(e);
    if (!number) number = MessageNumberIn(e);
  }
  Json error;
  error["message"] = number ? Json(number) : Json(nullptr);
  error["text"] = g_errors.front();
  error["what"] = ExitKind(status);
  error["exitStatus"] = status;
  error["lines"] = std::move(lines);
  // Error texts may hold file names that are not valid UTF-8; with the replace handler such bytes
  // are substituted, where the default handler would throw.
  return Json{{"error", std::move(error)}}.dump(2, ' ', false, Json::error_handler_t::replace);
}

void SetExitStatus(int status) {
  // The highest status wins, so a later, lower one cannot hide it. The numeric order of the exit
  // constants therefore matters.
  if (status > g_exitStatus) g_exitStatus = status;
}

int GetExitStatus() { return g_exitStatus; }

void PrintNote(const std::string& text) { std::cerr << "korvane-cli: " << text << '\n'; }

void PrintError(const std::string& text) {
  PrintNote(text);
  if (g_jsonErrors) g_errors.push_back(text);
  // Every open watch gets the text, from the innermost outwards, so an outer watch also sees what
  // happened inside a nested one.
  for (CErrorWatch* w = g_watch; w; w = w->outer_) w->errors_.push_back(text);
}

// Watches form a stack linked through outer_. They must be destroyed in the reverse order of their
// creation, as scoped locals are, or g_watch would point to one that is gone.
CErrorWatch::CErrorWatch() : outer_(g_watch) { g_watch = this; }
CErrorWatch::~CErrorWatch() { g_watch = outer_; }

// A number that is not listed counts as a usage error, so a new file or communication message
// needs its own case here.
int ExitForMessage(int number) {
  switch (number) {
    case MSG_NO_SHEET_FOR_FILE:
    case MSG_CORRUPT_SHEET: return kExitNoSheet;
    case MSG_FILE_ERROR:
    case MSG_OPEN_FOR_WRITING:
    case MSG_SAVE_FAILED: return kExitFile;
    case MSG_NO_DRIVE_AT_ADDRESS:
    case MSG_COMMS_CHANNEL_FAILED:
    case MSG_CONNECTION_REFUSED:
    case MSG_NO_ROUTE_TO_HOST:
    case MSG_CONNECT_TIMED_OUT:
    case MSG_NO_ANSWER_FROM_ADDRESS:
    case MSG_NO_ANSWER_FROM_DRIVE:
    case MSG_LINK_FAILED:
    case MSG_COMMS_ERROR_TIMEOUT:
    case MSG_COMMS_ERROR_OTHER:
    case MSG_VALUES_NOT_STORED: return kExitComms;
    default: return kExitUsage;
  }
}

bool CheckInputFile(const std::string& path) {
  // The namespace must be spelled out: the bare name would find this function itself.
  const FileReadResult check = korvane::CheckInputFile(path);
  if (check.Ok()) return true;
  PrintError("'" + path + "': " + FileReadProblem(check));
  SetExitStatus(kExitFile);
  return false;
}

// The lock object belongs to the caller, so it can outlast this call.
bool LockForUpdate(const std::string& path, CFileLock& lock) {
  const FileWriteResult locked = lock.Acquire(path, kWriterWaitMs);
  if (locked.Ok()) return true;
  PrintError("'" + path + "': " + FileWriteProblem(locked));
  SetExitStatus(kExitFile);
  return false;
}

bool CheckEdsDir(const std::string& dir) {
  std::error_code ec;
  // With the error code passed in, a path that cannot be examined counts as no directory and does
  // not throw.
  if (std::filesystem::is_directory(dir, ec)) return true;
  PrintError("data-sheet directory '" + dir + "' does not exist or is not a directory");
  SetExitStatus(kExitFile);
  return false;
}

// "pump" becomes "pump.kpf", while "pump.kpf", "pump.txt" and an empty name stay as typed.
std::string ParamFileName(const std::string& typed) {
  const auto endsWith = [&](const std::string& suffix) {
    return typed.size() >= suffix.size() && typed.compare(typed.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  if (typed.empty() || endsWith(".kpf") || endsWith(".txt")) return typed;
  return typed + ".kpf";
}

namespace {

// Writing back to the file the command read is no overwrite of another file.
bool IsTheInput(const std::string& path, const std::string& input) {
  std::error_code ec;
  // Compares the files and not the spelling, so "a.kpf" and "./a.kpf" are the same. A failed
  // comparison counts as different files.
  return !input.empty() && std::filesystem::equivalent(path, input, ec);
}

}  // namespace

bool CheckOverwrite(const std::string& path, bool force, const std::string& input) {
  std::error_code ec;
  if (force || !std::filesystem::exists(path, ec) || IsTheInput(path, input)) return true;
  PrintError("'" + path + "' already exists; give --force to replace it");
  SetExitStatus(kExitFile);
  return false;
}

// Does not look whether the file exists; it only says whether an existing one would have to be
// refused.
bool OutputMustBeNew(const std::string& path, bool force, const std::string& input) {
  return !force && !IsTheInput(path, input);
}

void AddForceOption(CLI::App& cmd, bool& force) {
  cmd.add_flag("--force", force, "replace the output file when it already exists");
}

}  // namespace korvane::cli

namespace korvane {
void AddKpfCommands(CLI::App& app);
}  // namespace korvane
namespace korvane {
void AddDriveTransferCommands(CLI::App& app);
void AddDriveScanCommand(CLI::App& app);
void AddPlantCommands(CLI::App& app);
void AddHistoryCommand(CLI::App& app);
}  // namespace korvane

int main(int argc, char** argv) {
  CLI::App app{"Korvane command-line tool: data sheets, parameter files and drives without the desktop program",
               "korvane-cli"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "korvane-cli " + korvane::GetProgramVersion(),
                       "print the program version and exit");
  korvane::AddEdsCommands(app);
  korvane::AddKpfCommands(app);
  korvane::AddDriveCommands(app);
  korvane::AddDriveTransferCommands(app);
  korvane::AddDriveScanCommand(app);
  korvane::AddPlantCommands(app);
  korvane::AddHistoryCommand(app);

  namespace cli = korvane::cli;
  // The arguments are searched by hand before parsing, because a parse error can come before the
  // option itself is handled.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--json") cli::SetJsonErrors(true);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // The help and version requests derive from ParseError, so they must be caught before it, or
    // asking for help would end as a usage error.
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);  // prints the message and the usage hint
    // The value that app.exit returns is dropped in favour of the tool's own numbering.
    cli::SetExitStatus(cli::kExitUsage);
    cli::NoteParseError(e.what());
  } catch (const std::bad_alloc&) {
    // The readers refuse oversized input before reading it; this is the last guard.
    cli::PrintError("out of memory");
    cli::SetExitStatus(cli::kExitFile);
  }
  // A failed command gives a JSON object on stdout too, unless it printed its own document.
  if (const int status = cli::GetExitStatus(); status != cli::kExitOk && !cli::JsonPrinted()) {
    const std::string error = cli::ErrorJson(status);
    if (!error.empty()) std::cout << error << "\n";
  }
  std::cout.flush();
  return cli::GetExitStatus();
}
