#pragma once
#include <array>
#include <string>
#include <vector>

#include "EdsTypes.h"
#include "ModelValue.h"

namespace korvane {

// Which parameters control and report the drive.
class CSystemInfo {
 public:
  using RoleArray = std::array<std::string, SYS_ROLE_COUNT>;
  using AbsMaxArray = std::array<CModelValue, ABS_SCALED_MAX_COUNT>;
  using DirectionArray = std::array<std::string, 3>;
  using StatusGroupArray = std::array<std::vector<double>, STATUS_GROUP_COUNT>;

  CSystemInfo();  // every role "NO_IDX", every direction "NO_ENUM", limit type unknown
  CSystemInfo(RoleArray roles, AbsMaxArray absMax, DirectionArray directions, StatusGroupArray statusGroups,
              ELimitType limitType);

  // System name of the parameter playing a role, or "NO_IDX" (also for an index outside 0..22).
  const std::string& GetRoleParam(int role) const;
  bool IsRoleAssigned(int role) const;
  const RoleArray& GetRoles() const { return roles_; }

  // Absolute scaled maximum (engineering units) of one of the five displays.
  const CModelValue& GetAbsScaledMax(int which) const;  // which: EAbsScaledMax
  double GetAbsScaledMax(int which, std::string_view modelSize) const;
  const AbsMaxArray& GetAbsScaledMaxima() const { return absMax_; }

  // Decimal texts of the Direction limit enumeration values: forward and reverse,
  // forward only, reverse only ("NO_ENUM" when not given).
  const DirectionArray& GetDirectionEnums() const { return directions_; }
  // Which direction setting a value of the Direction limit parameter means (EDirectionSetting).
  int GetDirectionSetting(double value) const;

  // Values of the Drive Status parameter per group: Off, Running, Limiting, Fault.
  const StatusGroupArray& GetStatusGroups() const { return statusGroups_; }
  // First group (Off, Running, Limiting, Fault) holding the value (EStatusGroup).
  int GetStatusGroup(double value) const;

  ELimitType GetLimitType() const { return limitType_; }

 private:
  RoleArray roles_;
  AbsMaxArray absMax_;
  DirectionArray directions_;
  StatusGroupArray statusGroups_;
  ELimitType limitType_ = LIMIT_UNKNOWN;
};

}  // namespace korvane
