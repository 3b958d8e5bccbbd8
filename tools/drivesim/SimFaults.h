#pragma once
#include <cstdint>
#include <map>
#include <random>

namespace korvane {

// How an RTU reply is replaced with a frame that does not answer the request.
enum class SimMisreply {
  NONE,
  FUNCTION_6,   // an eight-byte function-6 frame of the drive's address (a write's answer)
  OTHER_SLAVE,  // the right reply, from the next slave address
};

// Misbehaviour the simulator can be told to show, for testing the other side's handling.
struct SimFaultConfig {
  double dropRate = 0.0;                   // share of requests that get no answer at all (0..1)
  double badCrcRate = 0.0;                 // share of RTU replies sent with a broken CRC (0..1)
  int delayMs = 0;                         // every reply leaves this late
  std::map<long, int> exceptions;          // register (4xxxx numbering) -> exception / error code
  bool echo = false;                       // RTU: the line echoes the master's bytes back
  bool stale = false;                      // Meshlane: the previous reply arrives again before each reply
  int maxBlock = 125;                      // Modbus reads of more registers get exception 3
  std::map<long, SimMisreply> misreplies;  // RTU: register (4xxxx numbering) -> replacement of its replies
  uint64_t seed = 1;
};

class SimFaults {
 public:
  explicit SimFaults(SimFaultConfig config = {});

  const SimFaultConfig& Config() const { return config_; }
  // One draw each; a rate of 0 never fires and draws nothing, so runs without faults and
  // runs with one kind of fault stay reproducible for a given seed.
  bool DropNow();
  bool BadCrcNow();
  // The code configured for any register of the wire-address range, 0 when none.
  int ExceptionFor(uint16_t start, int count) const;
  // The replacement configured for any register of the wire-address range.
  SimMisreply MisreplyFor(uint16_t start, int count) const;

 private:
  bool Draw(double rate);

  SimFaultConfig config_;
  std::map<uint16_t, int> exceptionByAddress_;
  std::map<uint16_t, SimMisreply> misreplyByAddress_;
  std::mt19937_64 rng_;
};

}  // namespace korvane
