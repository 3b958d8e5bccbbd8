#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include <filesystem>

#include "CliCommon.h"
#include "DriveCommands.h"
#include "HeapPages.h"
#include "MessageIds.h"

namespace korvane::cli {

namespace {
int g_exitStatus = kExitOk;
}

void SetExitStatus(int status) {
  if (status > g_exitStatus) g_exitStatus = status;
}

int GetExitStatus() { return g_exitStatus; }

void PrintError(const std::string& text) { std::cerr << "korvane-cli: " << text << '\n'; }

int ExitForMessage(int number) {
  switch (number) {
    case MSG_NO_SHEET_FOR_FILE:
    case MSG_CORRUPT_SHEET: return kExitNoSheet;
    case MSG_FILE_ERROR:
    case MSG_OPEN_FOR_WRITING:
    case MSG_SAVE_FAILED: return kExitFile;
    case MSG_NO_DRIVE_AT_ADDRESS:
    case MSG_COMMS_CHANNEL_FAILED:
    case MSG_COMMS_ERROR_TIMEOUT:
    case MSG_COMMS_ERROR_OTHER:
    case MSG_VALUES_NOT_STORED: return kExitComms;
    default: return kExitUsage;
  }
}

bool CheckInputFile(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) return true;
  PrintError("'" + path + "': " + (std::filesystem::exists(path, ec) ? "not a regular file" : "no such file"));
  SetExitStatus(kExitFile);
  return false;
}

bool CheckEdsDir(const std::string& dir) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;
  PrintError("data-sheet directory '" + dir + "' does not exist or is not a directory");
  SetExitStatus(kExitFile);
  return false;
}

}  // namespace korvane::cli

namespace korvane {
void AddKpfCommands(CLI::App& app);
}  // namespace korvane
namespace korvane {
void AddDriveTransferCommands(CLI::App& app);
}  // namespace korvane

int main(int argc, char** argv) {
  korvane::UseHugeHeapPages();
  CLI::App app{"Korvane command-line tool: data sheets, parameter files and drives without the desktop program",
               "korvane-cli"};
  app.require_subcommand(1);
  korvane::AddEdsCommands(app);
  korvane::AddKpfCommands(app);
  korvane::AddDriveCommands(app);
  korvane::AddDriveTransferCommands(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);  // prints the message and the usage hint
    return korvane::cli::kExitUsage;
  }
  std::cout.flush();
  return korvane::cli::GetExitStatus();
}
