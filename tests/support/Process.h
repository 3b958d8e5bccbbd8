#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace korvane::test {

// Where a child's stderr goes.
enum class Stderr {
  kInherit,  // the test's own stderr, so the peer's complaints show in the test log
  kDiscard,
  kMerge,  // into the stdout pipe, read with the other lines
};

// A child process whose stdout the test reads line by line. Its stdin is a pipe that is
// closed when it is stopped (some peers end on that). Stopped with SIGTERM, then SIGKILL when
// it does not end within 5 s, by Stop() or the destructor; always reaped. Every wait is bounded.
class Process {
 public:
  Process() = default;
  ~Process() { Stop(); }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Starts argv (argv[0] looked up on PATH) with extraEnv ("NAME=value") added to the
  // environment. False when it cannot be started.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
             Stderr err = Stderr::kInherit);
  // Starts argv and waits for a line that starts with readyPrefix. False otherwise, with the
  // reason and what the program printed in `error`; the program is stopped then.
  bool StartUntil(const std::vector<std::string>& argv, const std::string& readyPrefix, std::string& error,
                  int timeoutMs = 10000, Stderr err = Stderr::kDiscard);

  // Next stdout line within timeoutMs; false on time-out or end of output.
  bool ReadLine(std::string& line, int timeoutMs);
  // Reads lines until one starts with prefix; false when none came within timeoutMs.
  bool WaitForLine(const std::string& prefix, int timeoutMs);
  // Reads lines until "READY <n>" (the test peers' ready line); n, or -1 when none came.
  int WaitReady(int timeoutMs);
  // Lines that arrive within timeoutMs (stops early after `max` lines).
  std::vector<std::string> CollectLines(int timeoutMs, size_t max = 1000);
  // Every line read so far.
  const std::vector<std::string>& Lines() const { return lines_; }
  // The word after "key " in the lines read so far ("tcp 40123" -> "40123"), or "".
  std::string Value(const std::string& key) const;

  // Sends `signal` and waits up to 5 s, then kills. The exit code, 128 + signal when a signal
  // ended it, or -1 when it had to be killed or was not running.
  int Stop(int signal = 15 /* SIGTERM */);
  void Pause();   // SIGSTOP: the peer stops answering, its sockets stay open
  void Resume();  // SIGCONT
  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  bool paused_ = false;
  std::string pending_;
  std::vector<std::string> lines_;
};

struct CommandResult {
  int exitCode = -1;   // 128 + signal when a signal ended it; -1: could not start or did not end in time
  std::string out;     // stdout
  std::string err;     // stderr
  std::string output;  // both, in the order they arrived
};

// Runs a program to its end with a bound on its time (then it is killed); stdin is /dev/null.
CommandResult RunCommand(const std::vector<std::string>& argv, int timeoutMs);

// The exit code and both outputs, for the message of a failed check.
std::string Describe(const CommandResult& r);

}  // namespace korvane::test
