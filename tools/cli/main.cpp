#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "CliCommon.h"
#include "DriveCommands.h"
#include "HeapPages.h"

namespace korvane::cli {

namespace {
int g_exitStatus = kExitOk;
}

void SetExitStatus(int status) {
  if (status > g_exitStatus) g_exitStatus = status;
}

int GetExitStatus() { return g_exitStatus; }

void PrintError(const std::string& text) { std::cerr << "korvane-cli: " << text << '\n'; }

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
