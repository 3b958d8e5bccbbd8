/*
 * Turns one model of a loaded data sheet into a plain SimSheet that owns its strings and numbers,
 * so the CEdsFile need not outlive it. SimSheetFromEds finds the model by number first, since the
 * model's size string then selects the defaults, limits and scaled maxima. The three parameter
 * maps are appended one after another into a single list, and the system settings follow.
 */
#include "EdsFile.h"
#include "SimSheet.h"

namespace korvane {

namespace {

SimOperand Operand(const CScalingOperand& op) {
  SimOperand out;
  out.isLink = op.isLink != 0;
  out.constant = op.constant;
  // A constant operand keeps an empty link, so the name is filled in only where isLink makes it
  // count.
  if (out.isLink) out.link = op.link;
  return out;
}

void AddParams(const CEdsFile::ParamMap& map, const std::string& size, SimSheet& sheet) {
  for (const auto& [name, info] : map) {
    SimParam p;
    p.name = name;
    p.enumerated = info->IsEnumerated();
    p.access = info->GetAccess();
    p.reg = info->GetModbusAddress();
    p.type = info->GetSecondaryType();
    p.rawDefault = info->GetDefault(size);
    // Enumerated parameters never reach the range assignments below, so they keep min 0 above max
    // -1, which stands for "no range".
    if (const CEnumParamInfo* e = info->AsEnum()) {
      for (const CEnumEntry& entry : e->GetEnumerations()) {
        p.enumValues.push_back(entry.value);
        // An entry without an English text still adds an empty string, which keeps enumTexts index
        // for index with enumValues.
        p.enumTexts.emplace_back(entry.texts.Lookup("English").value_or(std::string_view()));
      }
    } else if (const CNumerParamInfo* n = info->AsNumer()) {
      p.rawMin = n->GetMin(size);
      p.rawMax = n->GetMax(size);
      const CScalingFormula& s = n->GetScaling();
      p.scaling = {Operand(s.offset), Operand(s.base), Operand(s.multiplier), Operand(s.divider)};
    }
    sheet.params.push_back(std::move(p));
  }
}

}  // namespace

bool SimSheetFromEds(const CEdsFile& eds, int modelNumber, SimSheet& sheet, std::string& error) {
  const CModelInfo* model = nullptr;
  for (const CModelInfo& m : eds.GetModels()) {
    if (m.number == modelNumber) {
      model = &m;
      break;
    }
  }
  if (model == nullptr) {
    error = "the data sheet has no model " + std::to_string(modelNumber);
    return false;
  }
  // AddParams only appends, so a reused sheet must be emptied first. Doing it after the model
  // search leaves the caller's sheet untouched when the call fails.
  sheet = SimSheet{};
  sheet.driveType = eds.GetDriveTypeNumber();
  sheet.softwareVersion = eds.GetSoftwareVersion();
  sheet.modelNumber = model->number;
  sheet.modelSize = model->size;
  // Same order as the sheet's own name search: normal, hidden, system.
  AddParams(eds.GetNormalParams(), model->size, sheet);
  // The order decides name lookups: a normal parameter hides a hidden or system one of the same
  // name.
  AddParams(eds.GetHiddenParams(), model->size, sheet);
  AddParams(eds.GetSystemParams(), model->size, sheet);
  const CSystemInfo& sys = eds.GetSystemInfo();
  for (int r = 0; r < SYS_ROLE_COUNT; ++r) sheet.roles[r] = sys.GetRoleParam(r);
  sheet.statusGroups = sys.GetStatusGroups();
  for (int i = 0; i < ABS_SCALED_MAX_COUNT; ++i) sheet.absScaledMax[i] = sys.GetAbsScaledMax(i, model->size);
  sheet.limitType = sys.GetLimitType();
  sheet.directions = sys.GetDirectionEnums();
  return true;
}

}  // namespace korvane
