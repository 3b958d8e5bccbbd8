#include "WriteCheck.h"

#include "CommsParamRef.h"
#include "CommsSettings.h"
#include "CommsStatus.h"
#include "DataTypePacking.h"
#include "DisplayFormat.h"
#include "NumericLocale.h"
#include "ParamScaling.h"
#include "ParamSet.h"

namespace korvane {

bool LinkCarries(int linkKind, ESecondaryType type) {
  // The links' own rule: Meshlane carries one register per request, the Modbus links two.
  const int maxRegisters = linkKind == COMMS_KIND_MESHLANE ? 1 : 2;
  return CheckCarried(CommsDataType(type), kFirstRegister, maxRegisters, kLastRegister) != COMMS_VALUE_NOT_CARRIED;
}

bool IsSentToDrive(const CParamInfo& param) {
  const EAccessType access = param.GetAccess();
  return access != ACCESS_CONST && access != READ_ONLY && param.GetDisplayType() != DISPLAY_SYSTEM;
}

std::vector<WriteProblem> CheckValuesForDrive(const CParamSet& set, const std::vector<std::string>& names, int linkKind,
                                              const std::string& language) {
  std::vector<WriteProblem> problems;
  for (const std::string& name : names) {
    const CParamInfo* p = set.FindParamInfo(name);
    if (!p || !IsSentToDrive(*p) || !set.HasValue(name)) continue;
    const double value = set.GetValue(name);
    const std::string unit = UnitText(set, name, language);
    const auto withUnit = [&](const std::string& text) { return unit.empty() ? text : text + " " + unit; };
    // A value the link cannot carry is left out of the transfer, which says so.
    if (!LinkCarries(linkKind, p->GetSecondaryType())) continue;
    if (p->IsEnumerated()) {
      bool known = false;
      std::string entries;
      for (const CEnumEntry& e : p->GetEntries()) {
        known = known || e.value == value;
        entries += (entries.empty() ? "" : ", ") + FormatC("%d ", e.value) +
                   std::string(e.texts.Lookup(language).value_or(""));
      }
      if (!known) problems.push_back({name, FormatC("%g", value), "one of " + entries});
      continue;
    }
    // The limits are those of the set's model, with the scaling operands the set holds.
    if (!(value >= set.GetMin(name) && value <= set.GetMax(name)))
      problems.push_back(
          {name, withUnit(FileValueText(p->GetDisplayFormat(), value)), withUnit(RangeText(set, name, language))});
  }
  return problems;
}

}  // namespace korvane
