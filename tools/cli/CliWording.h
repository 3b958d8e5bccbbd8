#pragma once
#include <string>

namespace korvane::cli {

// The command-line wording of a numbered message whose desktop text speaks of windows,
// dialogs or questions; other messages keep their text on one line. The number is shown
// beside it by the caller, so the desktop text can still be looked up.
std::string CliMessageText(int number, const std::string& desktopText);

// A failed drive request in command-line words: an exception reply by its Modbus meaning,
// a missing answer as such; `parameter` names the parameter ("Long name [Name]").
std::string CommsFailureText(int status, const std::string& parameter);

}  // namespace korvane::cli
