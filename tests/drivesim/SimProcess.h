#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

// The built korvane-drivesim, started as a child process for one test and always stopped
// again. Every wait is bounded.
class SimProcess {
 public:
  SimProcess() = default;
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;
  ~SimProcess();

  static std::string Binary();

  // Starts the simulator with `args` (the sheet is added unless args name one) and waits for
  // its "ready" line. False with the reason (and whatever it printed) otherwise.
  bool Start(const std::vector<std::string>& args, std::string& error);
  // Sends the signal and waits for the exit; the exit code, 128 + signal when killed by one,
  // or -1 when it did not end in time (then it is killed).
  int Stop(int signal);

  int TcpPort() const { return Endpoint("tcp"); }
  int MeshlanePort() const { return Endpoint("meshlane"); }
  std::string PtyPath() const;
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  int Endpoint(const char* kind) const;

  pid_t pid_ = -1;
  int out_ = -1;
  std::vector<std::string> lines_;
};

struct CommandResult {
  int exitCode = -1;  // -1: did not end in time (killed)
  std::string output;  // stdout and stderr together
};

// Runs a program to its end, with a bound on the time it may take.
CommandResult RunCommand(const std::vector<std::string>& argv, int timeoutMs);

// A helper peer (socat, ...) running beside a test, its output discarded. Stopped with
// SIGTERM (then SIGKILL) when the object goes.
class BackgroundProcess {
 public:
  explicit BackgroundProcess(const std::vector<std::string>& argv);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;
  bool Running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// Bytes as "01 03 ..." for failure messages.
std::string HexBytes(const std::vector<uint8_t>& bytes);

}  // namespace korvane
