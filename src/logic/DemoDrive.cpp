/*
 * Plays the part of a connected drive by answering queued reads with made-up values. Append stores
 * clones, Answer pops one and fills a successful read request, and SimulatedValue picks the number
 * from the parameter's role or range. Chance enters through the one random source, so a fixed seed
 * and the same calls repeat the same answers.
 */
#include "DemoDrive.h"

#include <cmath>
#include <random>

#include "CommsParamRef.h"
#include "EdsFile.h"
#include "ParamInfo.h"
#include "ParamSet.h"

namespace korvane {

RandomSource MakeRandomSource(uint32_t seed) {
  // The engine is shared because std::function copies its target: copies of the source continue
  // one sequence instead of each replaying it.
  auto engine = std::make_shared<std::mt19937>(seed);
  return [engine] { return static_cast<uint32_t>((*engine)()); };
}

RandomSource MakeRandomSource() {
  std::random_device device;
  return MakeRandomSource(device());
}

CDemoDrive::CDemoDrive(RandomSource random) : random_(random ? std::move(random) : MakeRandomSource()) {}

void CDemoDrive::Append(const CParamInfo& param) { queue_.push_back(param.Clone()); }

bool CDemoDrive::Answer(const CParamSet* statusSet, CCommsRequest& request) {
  // An empty queue returns before drawing. A draw divisible by ten leaves the read queued for a
  // later call.
  if (queue_.empty() || Draw() % 10 == 0) return false;
  std::unique_ptr<CParamInfo> param = std::move(queue_.back());
  queue_.pop_back();
  request = CCommsRequest{};
  request.owner = 0;
  request.tag = param->GetSystemName();
  request.isRead = true;
  request.dataType = CommsDataType(param->GetSecondaryType());
  request.driveAddress = 0;
  request.reg = 0;
  request.value = SimulatedValue(*param, statusSet);
  request.retries = 0;
  request.status = 0;
  return true;
}

double CDemoDrive::SimulatedValue(const CParamInfo& param, const CParamSet* statusSet) {
  const CEdsFile* sheet = statusSet ? statusSet->GetEdsFile() : nullptr;
  if (sheet) {
    struct Fixed {
      int role;
      double value;
    };
    static constexpr Fixed kFixed[] = {{SYS_DIRECTION_LIMIT, 0},
                                       {SYS_MIN_SPEED_LIMIT, -100},
                                       {SYS_MAX_SPEED_LIMIT, 100},
                                       {SYS_MIN_TORQUE_LIMIT, -150},
                                       {SYS_MAX_TORQUE_LIMIT, 150}};
    const std::string& name = param.GetSystemName();
    for (const Fixed& f : kFixed) {
      if (sheet->GetSystemInfo().IsRoleAssigned(f.role) && sheet->GetRoleParam(f.role) == name) return f.value;
    }
    if (sheet->GetSystemInfo().IsRoleAssigned(SYS_DRIVE_STATUS) && sheet->GetRoleParam(SYS_DRIVE_STATUS) == name) {
      // The remainder is 0 to 24, so the status value is 1 to 25.
      return 1.0 + static_cast<double>(Draw() % 25);
    }
  }
  if (!param.IsNumerical()) return 0.0;
  if (!statusSet) return 0.0;
  const double lo = statusSet->GetMin(param.GetSystemName());
  const double hi = statusSet->GetMax(param.GetSystemName());
  // Whole steps from the minimum; a span below one step leaves the minimum.
  const double span = std::floor(hi - lo - 1.0);
  // The comparisons are negated so that a NaN limit also ends here.
  if (!(hi > lo) || !(span >= 0.0) || !std::isfinite(span)) return lo;
  // With limits 0 and 50 the span is 49, giving 50 steps and values 0 to 49. The cap keeps the
  // conversion in range, and at 2^32 steps the modulo leaves a 32-bit draw unchanged.
  const uint64_t steps = span >= 4294967295.0 ? 4294967296ULL : static_cast<uint64_t>(span) + 1;
  return lo + static_cast<double>(static_cast<uint64_t>(Draw()) % steps);
}

}  // namespace korvane
