#pragma once
#include <string>

namespace CLI {
class App;
}

namespace korvane {
class CParamInfo;
}

namespace korvane::cli {

// Exit statuses shared by every command group.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the command ran and found a problem (e.g. a rejected sheet)
inline constexpr int kExitUsage = 2;   // bad arguments, or a file or directory that cannot be used

// Commands run from CLI11 callbacks; they report their outcome here and main() returns it.
// The worst (highest) status set wins.
void SetExitStatus(int status);
int GetExitStatus();

// "korvane-cli: <text>" on stderr.
void PrintError(const std::string& text);

}  // namespace korvane::cli

namespace korvane {

// One registration function per command group, each in its own source file.
void AddEdsCommands(CLI::App& app);

}  // namespace korvane
