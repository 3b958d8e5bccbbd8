/*
 * Builds a drive sheet and a parameter set in memory, so that tests need no sheet files or
 * library. MakeSheet turns each TestParam into an enumerated or a numeric parameter and assigns
 * the roles; MakeSet then adopts that sheet with zero for its stored values. The set is given the
 * sheet's address, so the caller keeps the sheet alive as long as the set.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "EdsFile.h"
#include "ParamSet.h"

namespace korvane::testing {

struct TestParam {
  std::string name;
  EAccessType access = READ_WRITE;
  int reg = 41000;
  bool enumerated = false;
  double min = 0, max = 100;
  ESecondaryType type = DT_UNSIGNED_INT16;
  double divider = 1.0;
  std::string format = "%.0f";
  std::string dividerLink = "";  // the divider is this parameter's value instead of `divider`
  std::string unit = "rpm";
};

// A drive type 4, version 3.7 sheet with one model (number 1, size "S1"), built in memory.
inline std::unique_ptr<CEdsFile> MakeSheet(const std::vector<TestParam>& params,
                                           const std::vector<std::pair<int, std::string>>& roles,
                                           const CSystemInfo::StatusGroupArray& statusGroups = {},
                                           const CSystemInfo::AbsMaxArray& absMax = {}) {
  CEdsFile::ParamMap normal;
  for (const TestParam& p : params) {
    ParamCommon common;
    common.systemName = p.name;
    common.access = p.access;
    common.modbusAddress = p.reg;
    common.longNames = CStringTable::FromPairs({{"English", p.name + " long"}});
    // An enumerated parameter takes only its name, access and register from TestParam. Its entries
    // are fixed at 0 Zero and 1 One; range, divider, format and unit are ignored.
    if (p.enumerated) {
      normal[p.name] = std::make_unique<CEnumParamInfo>(
          common, std::vector<CEnumEntry>{{0, CStringTable::FromPairs({{"English", "Zero"}})},
                                          {1, CStringTable::FromPairs({{"English", "One"}})}});
    } else {
      CNumerParamInfo::Details d;
      d.secondaryType = p.type;
      d.minimum = CModelValue::Constant(p.min);
      d.maximum = CModelValue::Constant(p.max);
      d.displayFormat = p.format;
      d.scaling.divider =
          p.dividerLink.empty() ? CScalingOperand::Constant(p.divider) : CScalingOperand::Link(p.dividerLink);
      d.units = CStringTable::FromPairs({{"English", p.unit}});
      normal[p.name] = std::make_unique<CNumerParamInfo>(common, d);
    }
  }
  CSystemInfo::RoleArray roleArray;
  // Roles the caller does not list stay unassigned. The role number is the index, so it has to be
  // within the array, and a role listed twice keeps its last name.
  roleArray.fill(kNoIdx);
  for (const auto& [role, name] : roles) roleArray[role] = name;
  CEdsHeader header;
  header.edsVersion = 1.0;
  header.specNumber = 2.0;
  header.languages = {"English"};
  header.driveTypeNumber = 4;
  header.driveTypeName = "Test drive";
  header.softwareVersion = 3.7;
  header.models = {CModelInfo{1, "Model one", "S1"}};
  return std::make_unique<CEdsFile>(header, std::move(normal), CEdsFile::ParamMap{}, CEdsFile::ParamMap{},
                                    CSystemInfo(roleArray, absMax, {"0", "1", "2"}, statusGroups, UPPER_AND_LOWER),
                                    CEdsFile::GroupList{});
}

// A set over an in-memory sheet (no library), model 1.
inline std::unique_ptr<CParamSet> MakeSet(const CEdsFile& sheet) {
  auto set = std::make_unique<CParamSet>(nullptr);
  CParamFileInfo info;
  // Type and version are taken from the sheet itself, so the set always matches what MakeSheet
  // wrote.
  info.driveTypeCode = sheet.GetDriveTypeNumber();
  info.modelCode = 1;
  info.softwareVersion = sheet.GetSoftwareVersion();
  // Parameters without stored access get no entry here.
  CParamMap values;
  for (const auto& [name, p] : sheet.GetNormalParams())
    if (HasStoredAccess(p->GetAccess())) values[name] = 0.0;
  set->Adopt(CSheetLease(nullptr, &sheet), info, values, false);
  return set;
}

}  // namespace korvane::testing
