#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "CommsRequest.h"
#include "DriveIdentity.h"

namespace korvane {

class CParamInfo;
class CParamSet;

// The drive demo mode pretends to be connected to: no identification is made for it.
inline constexpr DriveIdentity kDemoDriveIdentity{4, 1, 3.7};

// Uniform 32-bit draws; the session's demo answers and invented values come from it.
using RandomSource = std::function<uint32_t()>;
// A source seeded from the system's entropy.
RandomSource MakeRandomSource();
RandomSource MakeRandomSource(uint32_t seed);

// The pretend drive of demo mode: reads wait in a last-in-first-out list and are answered
// with invented values, nine calls in ten; writes are never simulated.
class CDemoDrive {
 public:
  explicit CDemoDrive(RandomSource random);

  // Keeps a copy of the description, so an answer never refers to a sheet that has gone.
  void Append(const CParamInfo& param);
  size_t Size() const { return queue_.size(); }

  // Takes the newest waiting read when the draw allows and fills `request` with its answer.
  bool Answer(const CParamSet* statusSet, CCommsRequest& request);

  // The invented value of a parameter, using the status window's set for its data sheet
  // (roles) and model (ranges). Without a set, numerical parameters read 0.
  double SimulatedValue(const CParamInfo& param, const CParamSet* statusSet);

  void SetRandomSource(RandomSource random) { random_ = std::move(random); }

 private:
  uint32_t Draw() { return random_(); }

  RandomSource random_;
  std::deque<std::unique_ptr<CParamInfo>> queue_;
};

}  // namespace korvane
