/*
 * Finds out whether the outside programs a test needs will work, and sets up a linked pair of
 * pseudo-terminals. Probes run as bounded child commands whose failure is turned into a one-line
 * reason.
 */
#include "Peers.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace korvane::test {

bool InCi() {
  const char* ci = std::getenv("CI");
  // An empty value, "false" and "0" all count as not being in CI.
  return ci != nullptr && *ci != '\0' && std::strcmp(ci, "false") != 0 && std::strcmp(ci, "0") != 0;
}

std::string ProbeProblem(const std::vector<std::string>& probe, const std::string& what, const std::string& package) {
  const CommandResult r = RunCommand(probe, 30000);
  if (r.exitCode == 0) return {};
  std::string reason = what + " does not work (install the Debian package " + package + ")";
  const size_t nl = r.err.find_last_not_of('\n');
  if (nl != std::string::npos) {
    // The last line of its complaint says why, e.g. the module that is missing.
    const std::string last = r.err.substr(0, nl + 1);
    // Trailing newlines were cut first, or this would pick an empty line. With just one line
    // find_last_of returns npos, and npos + 1 wraps to 0, so the whole line is taken.
    reason += ": " + last.substr(last.find_last_of('\n') + 1);
  }
  return reason;
}

std::string PymodbusProblem() {
  static const std::string problem =
      ProbeProblem({"/usr/bin/python3", "-c", "import pymodbus.server, pymodbus.client, pymodbus.datastore"},
                   "pymodbus", "python3-pymodbus and python3-serial-asyncio");
  return problem;
}

PtyPair::~PtyPair() { socat_.Stop(); }

bool PtyPair::Create() {
  a_ = dir_.File("a");
  b_ = dir_.File("b");
  if (!socat_.Start({"socat", "pty,raw,echo=0,link=" + a_, "pty,raw,echo=0,link=" + b_})) return false;
  // socat creates the links some time after it starts, so both are looked for up to 500 times, 10
  // ms apart, about 5 s.
  for (int i = 0; i < 500; ++i) {
    struct stat st;
    if (stat(a_.c_str(), &st) == 0 && stat(b_.c_str(), &st) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace korvane::test
