#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace korvane::e2e {

// Where the built programs and sample sheets are: $KORVANE_BUILD_DIR, else the build
// directory this test was configured for.
std::string BuildDir();
std::string CliBinary();
std::string SimBinary();
std::string SampleEdsDir();  // with a trailing "/"

struct RunResult {
  int exitCode = -1;  // -1: did not end in time and was killed
  std::string out;
  std::string err;
};

// Runs a program to its end with a bound on its time; stdout and stderr apart.
RunResult Run(const std::vector<std::string>& argv, int timeoutMs);

// A child whose stdout is read line by line (the simulator, the pymodbus server).
// Always stopped when the object goes; every wait is bounded.
class Peer {
 public:
  Peer() = default;
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Starts the program and waits until a line starting with `readyPrefix` arrives.
  bool Start(const std::vector<std::string>& argv, const std::string& readyPrefix, std::string& error,
             int timeoutMs = 10000);
  void Stop();
  void Pause();   // SIGSTOP: the peer stops answering, sockets stay open
  void Resume();  // SIGCONT
  const std::vector<std::string>& Lines() const { return lines_; }
  // The word after "key " in the lines printed so far ("tcp 40123" -> "40123").
  std::string Value(const std::string& key) const;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int in_ = -1;
  bool paused_ = false;
  std::vector<std::string> lines_;
};

// The simulator serving a sheet on Modbus/TCP, Meshlane and an RTU pseudo-terminal.
struct SimDrive {
  Peer peer;
  int tcpPort = 0;
  int meshlanePort = 0;
  std::string pty;
  int driveType = -1, model = -1;
  double version = -1;

  bool Start(const std::string& sheet, const std::vector<std::string>& extra, std::string& error);
  // Connection options for the CLI: "tcp", "meshlane" or "serial".
  std::vector<std::string> Connect(const std::string& protocol, int address = 10) const;
};

}  // namespace korvane::e2e
