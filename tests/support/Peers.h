#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Paths.h"
#include "Process.h"
#include "TempDir.h"

namespace korvane::test {

// True when the tests run in CI (the environment variable CI is set, e.g. CI=true).
bool InCi();

// Runs `probe` (bounded); "" when it exits 0, else one line naming what does not work and the
// Debian package that provides it.
std::string ProbeProblem(const std::vector<std::string>& probe, const std::string& what, const std::string& package);

// The pymodbus peers need its server and client modules, which import serial_asyncio.
// "" when they load; the answer is found once per test program.
std::string PymodbusProblem();

// A test whose peer program is missing is skipped with the reason; in CI it fails instead, so
// that a machine without the peer never passes by skipping. `problem` is "" when the peer works.
#define KORVANE_REQUIRE_PEER(problem)                                               \
  do {                                                                              \
    const std::string korvanePeerProblem_ = (problem);                              \
    if (!korvanePeerProblem_.empty()) {                                             \
      if (::korvane::test::InCi()) FAIL() << korvanePeerProblem_ << " (CI is set)"; \
      GTEST_SKIP() << korvanePeerProblem_;                                          \
    }                                                                               \
  } while (0)

// A pseudo-terminal pair made by socat: bytes written to one end come out of the other.
class PtyPair {
 public:
  PtyPair() = default;
  ~PtyPair();
  bool Create();
  const std::string& Master() const { return a_; }  // the end the link opens
  const std::string& Peer() const { return b_; }    // the end the peer opens

 private:
  TempDir dir_;
  std::string a_, b_;
  Process socat_;
};

}  // namespace korvane::test
