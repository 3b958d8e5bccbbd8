#include "SimFaults.h"

#include "SimDrive.h"

namespace korvane {

namespace {

// A table by register (4xxxx numbering) keyed by wire address instead.
template <typename T>
std::map<uint16_t, T> ByWireAddress(const std::map<long, T>& byRegister) {
  std::map<uint16_t, T> out;
  for (const auto& [reg, what] : byRegister) out[SimDrive::WireAddress(reg)] = what;
  return out;
}

// What `byAddress` holds for the first of the `count` wire addresses from `start`, else `none`.
template <typename T>
T FirstInRange(const std::map<uint16_t, T>& byAddress, uint16_t start, int count, T none) {
  for (int k = 0; k < count && !byAddress.empty(); ++k) {
    const auto it = byAddress.find(static_cast<uint16_t>(start + k));
    if (it != byAddress.end()) return it->second;
  }
  return none;
}

}  // namespace

SimFaults::SimFaults(SimFaultConfig config)
    : config_(std::move(config)),
      exceptionByAddress_(ByWireAddress(config_.exceptions)),
      misreplyByAddress_(ByWireAddress(config_.misreplies)),
      rng_(config_.seed) {}

bool SimFaults::Draw(double rate) {
  if (rate <= 0.0) return false;
  if (rate >= 1.0) return true;
  return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < rate;
}

bool SimFaults::DropNow() { return Draw(config_.dropRate); }

bool SimFaults::BadCrcNow() { return Draw(config_.badCrcRate); }

int SimFaults::ExceptionFor(uint16_t start, int count) const {
  return FirstInRange(exceptionByAddress_, start, count, 0);
}

SimMisreply SimFaults::MisreplyFor(uint16_t start, int count) const {
  return FirstInRange(misreplyByAddress_, start, count, SimMisreply::NONE);
}

}  // namespace korvane
