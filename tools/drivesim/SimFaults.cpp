#include "SimFaults.h"

#include "SimDrive.h"

namespace korvane {

SimFaults::SimFaults(SimFaultConfig config) : config_(std::move(config)), rng_(config_.seed) {
  for (const auto& [reg, code] : config_.exceptions) byAddress_[SimDrive::WireAddress(reg)] = code;
  for (const auto& [reg, kind] : config_.misreplies) misreplyByAddress_[SimDrive::WireAddress(reg)] = kind;
}

bool SimFaults::Draw(double rate) {
  if (rate <= 0.0) return false;
  if (rate >= 1.0) return true;
  return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < rate;
}

bool SimFaults::DropNow() { return Draw(config_.dropRate); }

bool SimFaults::BadCrcNow() { return Draw(config_.badCrcRate); }

int SimFaults::ExceptionFor(uint16_t start, int count) const {
  if (byAddress_.empty()) return 0;
  for (int k = 0; k < count; ++k) {
    auto it = byAddress_.find(static_cast<uint16_t>(start + k));
    if (it != byAddress_.end()) return it->second;
  }
  return 0;
}

SimMisreply SimFaults::MisreplyFor(uint16_t start, int count) const {
  for (int k = 0; k < count && !misreplyByAddress_.empty(); ++k) {
    auto it = misreplyByAddress_.find(static_cast<uint16_t>(start + k));
    if (it != misreplyByAddress_.end()) return it->second;
  }
  return SimMisreply::NONE;
}

}  // namespace korvane
