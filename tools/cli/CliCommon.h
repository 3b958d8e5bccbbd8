#pragma once
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace korvane {
class CFileLock;
class CParamInfo;
}  // namespace korvane

namespace korvane::cli {

// Exit statuses, the same for every command. When a command meets several kinds of
// failure the highest number wins.
inline constexpr int kExitOk = 0;
inline constexpr int kExitDiffers = 1;  // differences found: kpf diff, a verify, a set the drive did not keep
inline constexpr int kExitUsage = 2;    // bad options or input: options, values, a file that does not parse
inline constexpr int kExitFile = 3;     // a file or directory that cannot be read or written (named)
inline constexpr int kExitComms = 4;    // the drive could not be reached or refused a request
inline constexpr int kExitNoSheet = 5;  // no data sheet supports the drive or the file

// The exit status that goes with a numbered message the core shows.
int ExitForMessage(int number);

// False after naming the path (exit status 3) when `path` is not an existing regular file.
bool CheckInputFile(const std::string& path);
// False after naming it (exit status 3) when the data-sheet directory is not a directory.
bool CheckEdsDir(const std::string& dir);

// The name a parameter file is written under: ".kpf" is appended unless the name already
// ends in ".kpf" or ".txt" (a text report), as the desktop program's Save As does.
std::string ParamFileName(const std::string& typed);
// False after naming the path (exit status 3) when `path` exists and `force` is not set.
// Writing back to the file the command read (`input`) is no overwrite of another file.
bool CheckOverwrite(const std::string& path, bool force, const std::string& input = {});
// Whether an output file must be made new: without --force, unless it is the file read.
// The file system checks it again as the file is made, so of two commands racing for one
// new name only one succeeds.
bool OutputMustBeNew(const std::string& path, bool force, const std::string& input = {});
// How long a command waits for another program that is writing the same file.
inline constexpr int kWriterWaitMs = 3000;
// For a command that reads a file and writes it back: the lock on it, held from before the
// reading until after the writing, so that a second such command works on the first one's
// result instead of losing it. False after naming the file (exit status 3) when another
// writer kept it.
bool LockForUpdate(const std::string& path, CFileLock& lock);
// The --force option of a command that writes a file.
void AddForceOption(CLI::App& cmd, bool& force);

// Commands run from CLI11 callbacks; they report their outcome here and main() returns it.
// The worst (highest) status set wins.
void SetExitStatus(int status);
int GetExitStatus();
// The errors printed while it lives (printed as always): a command that works on several
// drives one after another tells by it why one of them failed.
class CErrorWatch {
 public:
  CErrorWatch();
  ~CErrorWatch();
  CErrorWatch(const CErrorWatch&) = delete;
  CErrorWatch& operator=(const CErrorWatch&) = delete;
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  friend void PrintError(const std::string& text);
  std::vector<std::string> errors_;
  CErrorWatch* outer_ = nullptr;
};

// "korvane-cli: <text>" on stderr. With JSON errors on, the lines are also kept for the
// error object main() prints on stdout when the command fails.
void PrintError(const std::string& text);
// "korvane-cli: <text>" on stderr, as a note that is no error (a --verbose line).
void PrintNote(const std::string& text);
void SetJsonErrors(bool on);
// A command printed its JSON document: no error object follows it.
void NoteJsonPrinted();
bool JsonPrinted();
// A command line CLI11 refused (already printed by it).
void NoteParseError(const std::string& text);
// The error object for the lines printed so far (empty when none were) and the exit status.
std::string ErrorJson(int status);

}  // namespace korvane::cli

namespace korvane {

// One registration function per command group, each in its own source file.
void AddEdsCommands(CLI::App& app);

}  // namespace korvane
