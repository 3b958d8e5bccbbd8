/*
 * Builds a parameter set for another drive and fills it by name, from a full source set or from
 * bare file values. Both conversions create the destination first, then walk its parameters in
 * link order, since writing a scaled value needs the parameters its scaling refers to in place.
 * For each parameter one rule picks the value and notes the outcome, which is kept when the caller
 * asked for a record. The destination side of that record is filled in last, from the finished
 * set.
 */
#include "ParamConvert.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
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

// The inner catch gives the handler its chance to build the set another way; a handler that is
// absent or declines ends in null with no message from here. The outer catch also covers what the
// handler itself throws, and turns a std::exception into a message and null.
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
  // DestinationOrder dereferences the sheet, so a set without one must not leave here.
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

// Works on the value already written to the set, so value and limits are compared in the same user
// units. With a range of 0 to 50, 60 becomes 50 and -3 becomes 0; the maximum is tested first.
EClampBound ClampToRange(CParamSet& dest, const std::string& name) {
  const double value = dest.GetValue(name);
  const double max = dest.GetMax(name);
  if (value > max) {
    dest.SetValueFromUser(name, max);
    return EClampBound::MAXIMUM;
  }
  const double min = dest.GetMin(name);
  // Written as a negated comparison so that NaN, which fails ordered comparisons, ends at the
  // minimum instead of passing as in range.
  if (!(value >= min)) {
    dest.SetValueFromUser(name, min);
    return EClampBound::MINIMUM;
  }
  return EClampBound::NONE;
}

// Whether bringing a value to the destination's precision and resolution changed it (beyond
// the last bits of the arithmetic).
bool Changed(double from, double to) { return std::fabs(to - from) > 1e-9 * std::max(1.0, std::fabs(from)); }

// What happened to one parameter, filled in as the rules run; without a record nothing is.
using Outcome = CConversionEntry;

// Tries a named special value by its English text, then the value in user units, then the raw
// number. `to` must be numerical, because its AsNumer() is dereferenced; `from` may be an
// enumeration.
void ConvertNumerical(const CParamSet& source, CParamSet& dest, const std::string& name, const CParamInfo& from,
                      const CParamInfo& to, Outcome& outcome) {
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
      // A different number is written raw and skips the clamping below, so a special value outside
      // the normal limits survives. Say "Off" is 5 in the source and 7 here: 7 is written. Equal
      // numbers go on to the ordinary path.
      if (raw != target) {
        dest.SetValueFromDrive(name, target);
        outcome.action = EConvertAction::SPECIAL;
        return;
      }
    }
  }
  dest.SetValueFromUser(name, source.GetValue(name));
  const bool sameScaling = from.AsNumer() && SameScaling(from.AsNumer()->GetScaling(), to.AsNumer()->GetScaling());
  // The raw number replaces the user value only when scaling and unit both differ. A time of 5.0 s
  // stays 5.0 s under another scaling in seconds, even if raw 500 becomes 50; if the destination
  // counts in Hz, raw 500 is copied instead. A source without numerical scaling counts as
  // differing.
  if (!sameScaling && UnitText(from, kEnglish) != UnitText(to, kEnglish)) {
    dest.SetValueFromDrive(name, source.GetRawForDrive(name));
    outcome.action = EConvertAction::CARRIED_RAW;
  }
  // Clamping comes after either write, and its action replaces CARRIED_RAW. Rounding is judged
  // only for values carried in user units, as a raw copy has different units on the two sides.
  outcome.bound = ClampToRange(dest, name);
  if (outcome.bound != EClampBound::NONE)
    outcome.action = EConvertAction::CLAMPED;
  else if (outcome.action == EConvertAction::CARRIED)
    outcome.rounded = Changed(source.GetValue(name), dest.GetValue(name));
}

// English text decides before the number, because two sheets may number the same choice
// differently: "Ramp" at 2 in the source and 3 here gives 3. An equal number leaves the action as
// it was.
void ConvertEnumerated(const CParamSet& source, CParamSet& dest, const std::string& name, const CParamInfo& from,
                       const CParamInfo& to, Outcome& outcome) {
  const std::string text = ValueText(source, name, kEnglish);
  for (const CEnumEntry& e : to.GetEntries())
    if (EnglishText(e) == text) {
      dest.SetValueFromDrive(name, e.value);
      if (e.value != source.GetValue(name)) {
        outcome.action = EConvertAction::ENUMERATION;
        outcome.mapping = EEnumMapping::BY_TEXT;
      }
      return;
    }
  // Without a text match the source entry's number is tried. It stays 0 when the source is no
  // enumeration or has no entry with that text, so entry 0 is then the candidate.
  double number = 0.0;
  if (from.IsEnumerated())
    for (const CEnumEntry& e : from.GetEntries())
      if (EnglishText(e) == text) {
        number = e.value;
        break;
      }
  if (to.FindEntry(number)) {
    dest.SetValueFromDrive(name, number);
    outcome.action = EConvertAction::ENUMERATION;
    outcome.mapping = EEnumMapping::BY_NUMBER;
  } else {
    dest.SetDefaults({name});
    outcome.action = EConvertAction::DEFAULT;
    outcome.reason = EDefaultReason::NO_ENUMERATION;
  }
}

// Only marks the outcome. The destination value is not written and stays as it is, so a caller
// that has to reset a value calls SetDefaults itself.
void KeepDefault(Outcome& outcome, EDefaultReason reason) {
  outcome.action = EConvertAction::DEFAULT;
  outcome.reason = reason;
}

std::string LongName(const CParamInfo& info) {
  std::string text;
  info.GetLongName(kEnglish, text);
  return text;
}

// A parameter's value in a set, or none when the set holds none (write-only).
std::optional<CConversionEntry::Side> SideOf(const CParamSet& set, const std::string& name) {
  if (!set.HasValue(name)) return std::nullopt;
  CConversionEntry::Side side;
  side.value = set.GetValue(name);
  side.raw = set.GetRawForDrive(name);
  side.text = ValueText(set, name, kEnglish);
  // A special value's name stands without the unit.
  const CParamInfo* info = set.FindParamInfo(name);
  int k;
  const bool special = info && info->IsNumerical() && TruncateToInt32(*side.raw, k) && info->FindEntry(k);
  if (!special) side.unit = UnitText(set, name, kEnglish);
  return side;
}

// A value read from a file without its sheet: the number as the file holds it.
CConversionEntry::Side FileSide(double value) {
  CConversionEntry::Side side;
  side.value = value;
  side.text = FormatDouble("%.10g", value, ENumericLocale::ENGLISH);
  return side;
}

// Collects the outcomes; a name the sheets list twice keeps its last outcome.
class CRecorder {
 public:
  explicit CRecorder(CConversionRecord* record) : record_(record) {}
  void Add(Outcome outcome) {
    if (!record_) return;
    // The size is taken before the entry is appended, so it is the position a new entry will get.
    // A name already present keeps its place and gets the new content.
    const auto [it, added] = index_.emplace(outcome.name, record_->entries.size());
    if (added)
      record_->entries.push_back(std::move(outcome));
    else
      record_->entries[it->second] = std::move(outcome);
  }
  bool Has(const std::string& name) const { return index_.count(name) != 0; }
  // The destination texts once every value is in place (scalings link to other values).
  void FinishDestination(const CParamSet& dest) {
    if (!record_) return;
    CScopedNumericLocale english(ENumericLocale::ENGLISH);
    for (CConversionEntry& e : record_->entries)
      if (e.action != EConvertAction::DROPPED) e.destination = SideOf(dest, e.name);
  }
  bool Active() const { return record_ != nullptr; }

 private:
  CConversionRecord* record_;
  std::map<std::string, size_t> index_;
};

Outcome Start(const std::string& name, const CParamInfo& to) {
  Outcome outcome;
  outcome.name = name;
  outcome.longName = LongName(to);
  return outcome;
}

}  // namespace

bool SameScaling(const CScalingFormula& a, const CScalingFormula& b) {
  // Constants are compared exactly, with no tolerance. A link's constant is ignored, but link
  // texts are compared even where both operands are constants.
  for (int i = 0; i < 4; ++i) {
    const CScalingOperand& x = a.Operand(i);
    const CScalingOperand& y = b.Operand(i);
    if (x.isLink != y.isLink || x.link != y.link) return false;
    if (!x.isLink && x.constant != y.constant) return false;
  }
  return true;
}

std::unique_ptr<CParamSet> ConvertSet(const CParamSet& source, const DriveIdentity& identity, CEdsLibrary* library,
                                      IMissingSheetHandler* missing, IUserPrompts* prompts, CConversionRecord* record) {
  if (record) *record = CConversionRecord{};
  std::unique_ptr<CParamSet> dest = MakeDestination(identity, library, missing, prompts);
  if (!dest) return nullptr;
  CRecorder recorder(record);
  for (const std::string& name : DestinationOrder(*dest)) {
    const CParamInfo* to = dest->FindParamInfo(name);
    if (!to) continue;
    const CParamInfo* from = source.FindParamInfo(name);
    Outcome outcome = Start(name, *to);
    if (from && recorder.Active()) {
      CScopedNumericLocale english(ENumericLocale::ENGLISH);
      outcome.source = SideOf(source, name);
    }
    // The first matching test below decides. Access is read from the destination sheet but system
    // status from the source, and only parameters that pass all three tests go on to a conversion.
    const EAccessType access = to->GetAccess();
    if (!from)
      KeepDefault(outcome, EDefaultReason::NOT_IN_SOURCE);
    else if (access == ACCESS_CONST || access == WRITE_ONLY)
      KeepDefault(outcome, EDefaultReason::CONST_OR_WRITE_ONLY);
    else if (source.IsSystemParam(name))
      KeepDefault(outcome, EDefaultReason::SOURCE_SYSTEM);
    else if (to->IsEnumerated())
      ConvertEnumerated(source, *dest, name, *from, *to, outcome);
    else
      ConvertNumerical(source, *dest, name, *from, *to, outcome);
    recorder.Add(std::move(outcome));
  }
  if (record) {
    // Names of the source sheet that the destination does not know.
    CScopedNumericLocale english(ENumericLocale::ENGLISH);
    const CEdsFile* sheet = source.GetEdsFile();
    if (sheet)
      for (const CEdsFile::ParamMap* map :
           {&sheet->GetNormalParams(), &sheet->GetHiddenParams(), &sheet->GetSystemParams()})
        for (const auto& [name, info] : *map) {
          // Has() keeps a name that sits in more than one source map from being recorded again.
          if (dest->FindParamInfo(name) || recorder.Has(name)) continue;
          Outcome outcome = Start(name, *source.FindParamInfo(name));
          outcome.action = EConvertAction::DROPPED;
          outcome.source = SideOf(source, name);
          recorder.Add(std::move(outcome));
        }
  }
  recorder.FinishDestination(*dest);
  return dest;
}

// The map holds no texts or scaling, so an enumeration goes by number alone and a numerical value
// is taken in user units.
std::unique_ptr<CParamSet> ConvertValues(const CParamMap& values, const DriveIdentity& identity, CEdsLibrary* library,
                                         IMissingSheetHandler* missing, IUserPrompts* prompts,
                                         CConversionRecord* record) {
  if (record) *record = CConversionRecord{};
  std::unique_ptr<CParamSet> dest = MakeDestination(identity, library, missing, prompts);
  if (!dest) return nullptr;
  if (record) record->fromFile = true;
  CRecorder recorder(record);
  for (const std::string& name : DestinationOrder(*dest)) {
    const CParamInfo* to = dest->FindParamInfo(name);
    if (!to) continue;
    const auto it = values.find(name);
    Outcome outcome = Start(name, *to);
    if (it != values.end() && recorder.Active()) outcome.source = FileSide(it->second);
    if (it == values.end())
      KeepDefault(outcome, EDefaultReason::NOT_IN_SOURCE);
    else if (to->GetDisplayType() != DISPLAY_NORMAL)
      KeepDefault(outcome, EDefaultReason::HIDDEN_OR_SYSTEM);
    else if (to->GetAccess() == ACCESS_CONST)
      KeepDefault(outcome, EDefaultReason::CONST_OR_WRITE_ONLY);
    else if (to->IsEnumerated()) {
      int v;
      if (TruncateToInt32(it->second, v) && to->FindEntry(v)) {
        dest->SetValueFromDrive(name, v);
      } else {
        dest->SetDefaults({name});
        KeepDefault(outcome, EDefaultReason::NO_ENUMERATION);
      }
    } else {
      dest->SetValueFromUser(name, it->second);
      // If 12.34 comes back from the set as 12.3, the entry is marked as rounded; a difference of
      // up to 1e-9, or 1e-9 of the value when that is larger, does not count.
      outcome.bound = ClampToRange(*dest, name);
      if (outcome.bound != EClampBound::NONE)
        outcome.action = EConvertAction::CLAMPED;
      else
        outcome.rounded = Changed(it->second, dest->GetValue(name));
    }
    recorder.Add(std::move(outcome));
  }
  if (record)
    for (const auto& [name, value] : values) {
      if (dest->FindParamInfo(name)) continue;
      Outcome outcome;
      outcome.name = name;
      outcome.action = EConvertAction::DROPPED;
      outcome.source = FileSide(value);
      recorder.Add(std::move(outcome));
    }
  recorder.FinishDestination(*dest);
  return dest;
}

// A text added to CParamFileInfo travels only if it gets a line here; the other fields of `to` are
// left alone.
void CarryFileTexts(const CParamFileInfo& from, CParamFileInfo& to) {
  to.description = from.description;
  to.serialNumber = from.serialNumber;
  to.location = from.location;
  to.comments = from.comments;
  to.motorManufacturer = from.motorManufacturer;
  to.motorModel = from.motorModel;
  to.motorWiring = from.motorWiring;
  to.creationDate = from.creationDate;
  to.lastModified = from.lastModified;
  to.lastFromDrive = from.lastFromDrive;
  to.lastToDrive = from.lastToDrive;
}

}  // namespace korvane
