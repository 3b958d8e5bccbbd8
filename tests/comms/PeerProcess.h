#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace korvane::test {

// A child process whose stdout the test reads line by line. Stopped (SIGTERM, then SIGKILL)
// by Stop() or the destructor.
class PeerProcess {
 public:
  PeerProcess() = default;
  ~PeerProcess() { Stop(); }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});
  // Next stdout line within timeoutMs; false on time-out or end of output.
  bool ReadLine(std::string& line, int timeoutMs);
  // Reads lines until "READY <n>"; returns n, or -1 when none came within timeoutMs.
  int WaitReady(int timeoutMs);
  // Lines that arrive within timeoutMs (stops early after `max` lines).
  std::vector<std::string> CollectLines(int timeoutMs, size_t max = 1000);
  void Stop();
  bool Running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
};

// Directory of the peer programs and of this folder's scripts.
std::string PeersDir();
std::string ScriptsDir();
bool HavePymodbus();

// A pseudo-terminal pair made by socat: bytes written to one end come out of the other.
class PtyPair {
 public:
  PtyPair() = default;
  ~PtyPair();
  bool Create();
  const std::string& Master() const { return a_; }  // the end the link opens
  const std::string& Peer() const { return b_; }    // the end the peer opens

 private:
  std::string dir_, a_, b_;
  PeerProcess socat_;
};

}  // namespace korvane::test
