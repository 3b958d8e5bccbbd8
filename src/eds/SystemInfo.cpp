/*
 * Holds which parameters play the drive's roles and turns raw drive values into a direction
 * setting or a status group. Lookups that return a reference answer a bad index with a
 * function-local static, so the reference stays valid after the call.
 */
#include "SystemInfo.h"

#include "NumericLocale.h"

namespace korvane {

// The status groups start empty, so GetStatusGroup answers STATUS_NONE for every value.
CSystemInfo::CSystemInfo() {
  roles_.fill(kNoIdx);
  directions_.fill(kNoEnum);
}

CSystemInfo::CSystemInfo(RoleArray roles, AbsMaxArray absMax, DirectionArray directions, StatusGroupArray statusGroups,
                         ELimitType limitType)
    : roles_(std::move(roles)),
      absMax_(std::move(absMax)),
      directions_(std::move(directions)),
      statusGroups_(std::move(statusGroups)),
      limitType_(limitType) {
  // Quick Status is never taken from the file.
  roles_[SYS_QUICK_STATUS] = kNoIdx;
}

const std::string& CSystemInfo::GetRoleParam(int role) const {
  static const std::string noIdx = kNoIdx;
  if (role < 0 || role >= SYS_ROLE_COUNT) return noIdx;
  return roles_[static_cast<size_t>(role)];
}

bool CSystemInfo::IsRoleAssigned(int role) const { return GetRoleParam(role) != kNoIdx; }

const CModelValue& CSystemInfo::GetAbsScaledMax(int which) const {
  static const CModelValue zero;
  if (which < 0 || which >= ABS_SCALED_MAX_COUNT) return zero;
  return absMax_[static_cast<size_t>(which)];
}

double CSystemInfo::GetAbsScaledMax(int which, std::string_view modelSize) const {
  return GetAbsScaledMax(which).GetValue(modelSize);
}

// Formatting rounds to a whole number first, so 1.2 becomes "1" and matches a direction text "1".
// The position of the matching text is the setting; "NO_ENUM" equals no formatted number.
int CSystemInfo::GetDirectionSetting(double value) const {
  // The texts are compared as written, so "01" never matches the value 1.
  const std::string text = FormatC("%.0f", value);
  for (size_t i = 0; i < directions_.size(); ++i)
    if (directions_[i] == text) return static_cast<int>(i);
  return DIRECTION_NONE;
}

// Values are compared exactly, and a value listed in two groups belongs to the earlier one.
int CSystemInfo::GetStatusGroup(double value) const {
  for (size_t g = 0; g < statusGroups_.size(); ++g)
    for (double v : statusGroups_[g])
      if (v == value) return static_cast<int>(g);
  return STATUS_NONE;
}

}  // namespace korvane
