#pragma once

namespace korvane::cli {

// SIGINT and SIGTERM while a command talks to a drive. For the life of the scope they only
// note the signal: the command stops at the next point where it may (between two requests,
// never between a write and its store request), says what it did and ends with
// InterruptExitStatus. Outside a scope the signals keep their default action.
class CInterruptScope {
 public:
  CInterruptScope();
  ~CInterruptScope();
  CInterruptScope(const CInterruptScope&) = delete;
  CInterruptScope& operator=(const CInterruptScope&) = delete;
};

// The signal noted since the scope began, or 0.
int InterruptSignal();
bool Interrupted();
// "SIGINT" or "SIGTERM".
const char* InterruptName(int signal);
// The shell's status for a command ended by `signal`: 128 + its number.
int InterruptExitStatus(int signal);
// Whether an exit status is one of InterruptExitStatus.
bool IsInterruptExitStatus(int status);

}  // namespace korvane::cli
