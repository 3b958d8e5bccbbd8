#include "ParamConvert.h"

#include <string>
#include <vector>

#include "MessageIds.h"
#include "ParamScaling.h"
#include "ParamTransfer.h"
#include "UserPrompts.h"

namespace korvane {

namespace {

constexpr const char* kEnglish = "English";

std::string EnglishText(const CEnumEntry& entry) {
  std::string text;
  entry.texts.Find(kEnglish, text);
  return text;
}

std::unique_ptr<CParamSet> MakeDestination(const DriveIdentity& identity, CEdsLibrary* library,
                                           IMissingSheetHandler* missing, IUserPrompts* prompts) {
  auto dest = std::make_unique<CParamSet>(library);
  CScopedNumericLocale english(ENumericLocale::ENGLISH);
  try {
    try {
      dest->CreateForDrive(identity);
    } catch (const CKPFException& failure) {
      if (!missing || !missing->HandleFailedMatch(failure, identity, *dest)) return nullptr;
    }
  } catch (const std::exception&) {
    ShowMessage(prompts, MSG_DEST_SHEET_PARSE_ERROR, MT_ERROR, 0);
    return nullptr;
  }
  if (!dest->GetEdsFile()) return nullptr;
  return dest;
}

// Every destination parameter, each after the parameters its scaling links to.
std::vector<std::string> DestinationOrder(const CParamSet& dest) {
  std::vector<std::string> names;
  const CEdsFile* sheet = dest.GetEdsFile();
  for (const CEdsFile::ParamMap* map :
       {&sheet->GetNormalParams(), &sheet->GetHiddenParams(), &sheet->GetSystemParams()})
    for (const auto& entry : *map) names.push_back(entry.first);
  return TransferOrder(dest, names);
}

void ClampToRange(CParamSet& dest, const std::string& name) {
  const double value = dest.GetValue(name);
  const double max = dest.GetMax(name);
  if (value > max) {
    dest.SetValueFromUser(name, max);
    return;
  }
  const double min = dest.GetMin(name);
  if (!(value >= min)) dest.SetValueFromUser(name, min);
}

void ConvertNumerical(const CParamSet& source, CParamSet& dest, const std::string& name, const CParamInfo& from,
                      const CParamInfo& to) {
  if (from.IsNumerical() && !from.GetEntries().empty()) {
    const double raw = source.GetRawForDrive(name);
    int k;
    const CEnumEntry* special = TruncateToInt32(raw, k) ? from.FindEntry(k) : nullptr;
    if (special) {
      const std::string text = EnglishText(*special);
      double target = 0.0;
      for (const CEnumEntry& e : to.GetEntries())
        if (EnglishText(e) == text) {
          target = e.value;
          break;
        }
      if (raw != target) {
        dest.SetValueFromDrive(name, target);
        return;
      }
    }
  }
  dest.SetValueFromUser(name, source.GetValue(name));
  const bool sameScaling = from.AsNumer() && SameScaling(from.AsNumer()->GetScaling(), to.AsNumer()->GetScaling());
  if (!sameScaling && UnitText(from, kEnglish) != UnitText(to, kEnglish))
    dest.SetValueFromDrive(name, source.GetRawForDrive(name));
  ClampToRange(dest, name);
}

void ConvertEnumerated(const CParamSet& source, CParamSet& dest, const std::string& name, const CParamInfo& from,
                       const CParamInfo& to) {
  const std::string text = ValueText(source, name, kEnglish);
  for (const CEnumEntry& e : to.GetEntries())
    if (EnglishText(e) == text) {
      dest.SetValueFromDrive(name, e.value);
      return;
    }
  double number = 0.0;
  if (from.IsEnumerated())
    for (const CEnumEntry& e : from.GetEntries())
      if (EnglishText(e) == text) {
        number = e.value;
        break;
      }
  if (to.FindEntry(number))
    dest.SetValueFromDrive(name, number);
  else
    dest.SetDefaults({name});
}

}  // namespace

bool SameScaling(const CScalingFormula& a, const CScalingFormula& b) {
  for (int i = 0; i < 4; ++i) {
    const CScalingOperand& x = a.Operand(i);
    const CScalingOperand& y = b.Operand(i);
    if (x.isLink != y.isLink || x.link != y.link) return false;
    if (!x.isLink && x.constant != y.constant) return false;
  }
  return true;
}

std::unique_ptr<CParamSet> ConvertSet(const CParamSet& source, const DriveIdentity& identity, CEdsLibrary* library,
                                      IMissingSheetHandler* missing, IUserPrompts* prompts) {
  std::unique_ptr<CParamSet> dest = MakeDestination(identity, library, missing, prompts);
  if (!dest) return nullptr;
  for (const std::string& name : DestinationOrder(*dest)) {
    const CParamInfo* to = dest->FindParamInfo(name);
    const CParamInfo* from = source.FindParamInfo(name);
    if (!to || !from) continue;
    const EAccessType access = to->GetAccess();
    if (access == ACCESS_CONST || access == WRITE_ONLY || source.IsSystemParam(name)) continue;
    if (to->IsEnumerated())
      ConvertEnumerated(source, *dest, name, *from, *to);
    else
      ConvertNumerical(source, *dest, name, *from, *to);
  }
  return dest;
}

std::unique_ptr<CParamSet> ConvertValues(const CParamMap& values, const DriveIdentity& identity, CEdsLibrary* library,
                                         IMissingSheetHandler* missing, IUserPrompts* prompts) {
  std::unique_ptr<CParamSet> dest = MakeDestination(identity, library, missing, prompts);
  if (!dest) return nullptr;
  for (const std::string& name : DestinationOrder(*dest)) {
    const CParamInfo* to = dest->FindParamInfo(name);
    if (!to || to->GetDisplayType() != DISPLAY_NORMAL || to->GetAccess() == ACCESS_CONST) continue;
    const auto it = values.find(name);
    if (it == values.end()) continue;
    if (to->IsEnumerated()) {
      int v;
      if (TruncateToInt32(it->second, v) && to->FindEntry(v))
        dest->SetValueFromDrive(name, v);
      else
        dest->SetDefaults({name});
    } else {
      dest->SetValueFromUser(name, it->second);
      ClampToRange(*dest, name);
    }
  }
  return dest;
}

}  // namespace korvane
