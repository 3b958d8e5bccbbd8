/*
 * Keeps one drive's parameter values in engineering units, with the leased sheet that describes
 * them and the accompanying file information. CreateForDrive looks the drive up in the library,
 * leases its sheet, builds the value map, passes all of it to Adopt and then applies the defaults.
 * After that, values come in raw from a drive or in engineering units from a user, and go out
 * through GetRawForDrive. The setters refuse a name that is not in the map and never add one.
 * Scaling can read other values of the same set, so linked operands must be set before the
 * parameters that use them.
 */
#include "ParamSet.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <initializer_list>
#include <set>

#include "NumericLocale.h"
#include "ParamScaling.h"
#include "ParamTransfer.h"
#include "Radix.h"
#include "ReadNumber.h"

namespace korvane {

// The lease already held is given back before the other is taken over, and the source is emptied
// so that one lease is not released twice. The self test matters because Reset would otherwise
// drop the sheet being assigned.
CSheetLease& CSheetLease::operator=(CSheetLease&& other) noexcept {
  if (this != &other) {
    Reset();
    library_ = other.library_;
    sheet_ = other.sheet_;
    other.sheet_ = nullptr;
  }
  return *this;
}

// Can be called repeatedly: once the pointer is cleared, a further call releases nothing.
void CSheetLease::Reset() {
  if (sheet_ && library_) library_->ReleaseSheet(sheet_);
  sheet_ = nullptr;
}

bool HasStoredAccess(EAccessType access) {
  return access == READ_WRITE || access == READ_ONLY || access == ACCESS_CONST;
}

namespace {

// Walks the given maps (each in key order) together and calls `visit` once per distinct
// name that has a stored access in at least one of them, in ascending order.
template <typename Visit>
void ForEachStoredName(std::initializer_list<const CEdsFile::ParamMap*> maps, Visit visit) {
  struct Cursor {
    CEdsFile::ParamMap::const_iterator it, end;
  };
  std::vector<Cursor> cursors;
  for (const CEdsFile::ParamMap* m : maps) cursors.push_back({m->begin(), m->end()});
  for (;;) {
    // Each round picks the smallest key under the cursors, then advances every cursor standing on
    // it, so a name found in several maps is visited once. This relies on the maps sharing the
    // ordering of the string comparison used here.
    const std::string* lowest = nullptr;
    for (const Cursor& c : cursors)
      if (c.it != c.end && (!lowest || c.it->first < *lowest)) lowest = &c.it->first;
    if (!lowest) return;
    // The key stays valid while the cursors move on: map nodes do not move.
    const std::string& name = *lowest;
    bool stored = false;
    const CParamInfo* first = nullptr;
    for (Cursor& c : cursors)
      if (c.it != c.end && c.it->first == name) {
        stored |= HasStoredAccess(c.it->second->GetAccess());
        // The description passed on comes from the earliest map in the argument list that has the
        // name, whichever map made it count as stored.
        if (!first) first = c.it->second.get();
        ++c.it;
      }
    if (stored) visit(name, first);
  }
}

}  // namespace

std::vector<std::string> StoredParamNames(const CEdsFile& sheet) {
  std::vector<std::string> names;
  names.reserve(sheet.GetNormalParams().size() + sheet.GetHiddenParams().size());
  ForEachStoredName({&sheet.GetNormalParams(), &sheet.GetHiddenParams()},
                    [&](const std::string& name, const CParamInfo*) { names.push_back(name); });
  return names;
}

// The entries point at keys and descriptions inside the sheet, so the result must not outlive the
// caller's hold on that sheet.
std::vector<StoredParam> StoredParams(const CEdsFile& sheet) {
  std::vector<StoredParam> params;
  params.reserve(sheet.GetNormalParams().size() + sheet.GetHiddenParams().size());
  ForEachStoredName({&sheet.GetNormalParams(), &sheet.GetHiddenParams()},
                    [&](const std::string& name, const CParamInfo* info) {
                      params.push_back({&name, info});
                    });
  return params;
}

// Counts the system parameters too, unlike the two lists above. The result matches the number of
// values CreateForDrive puts in the map.
size_t ValueMapSize(const CEdsFile& sheet) {
  size_t n = 0;
  ForEachStoredName({&sheet.GetNormalParams(), &sheet.GetHiddenParams(), &sheet.GetSystemParams()},
                    [&](const std::string&, const CParamInfo*) { ++n; });
  return n;
}

std::string NowDateText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return FormatC("%02d-", local.tm_mday) + MonthName(local.tm_mon + 1, GetNumericLocale()) +
         FormatC("-%d %02d:%02d", local.tm_year + 1900, local.tm_hour, local.tm_min);
}

// subCode is read as a missing kind only for this failure code. The switch lets through just the
// known kinds, so another number yields no kind instead of an invalid enumerator.
std::optional<EMissingKind> CKPFException::Missing() const {
  if (code != EKpfFailure::NO_SHEET_FOR_DRIVE) return std::nullopt;
  switch (static_cast<EMissingKind>(subCode)) {
    case EMissingKind::DRIVE_TYPE:
    case EMissingKind::SOFTWARE_VERSION:
    case EMissingKind::MODEL: return static_cast<EMissingKind>(subCode);
  }
  return std::nullopt;
}

CParamSet::~CParamSet() = default;

// The checks run from drive type to version to model, so the exception names the first thing that
// is missing. They come before the sheet is loaded, so these throws have nothing to release.
void CParamSet::CreateForDrive(const DriveIdentity& identity) {
  if (!library_) throw CKPFException(EMissingKind::DRIVE_TYPE);
  const double version = RoundToTenth(identity.softwareVersion);
  const std::optional<CDriveTypeInfo> type = library_->GetDriveTypeInfo(identity.driveTypeCode);
  if (!type) throw CKPFException(EMissingKind::DRIVE_TYPE);
  if (!library_->HasSheet(identity.driveTypeCode, version)) throw CKPFException(EMissingKind::SOFTWARE_VERSION);
  const std::optional<CModelInfo> model = library_->GetModel(identity.driveTypeCode, version, identity.modelCode);
  if (!model) throw CKPFException(EMissingKind::MODEL);

  const CEdsFile* loaded = nullptr;
  const EEdsLoadResult result = library_->LoadSheet(identity.driveTypeCode, version, loaded);
  if (result != EDS_LOAD_OK && result != EDS_LOAD_SHARED) {
    // No lease owns the sheet yet at this point, so a sheet handed out despite the failure has to
    // be released by hand before throwing.
    if (loaded) library_->ReleaseSheet(loaded);
    if (result == EDS_LOAD_NO_SHEET)
      throw CKPFException(EKpfFailure::SHEET_NOT_LOADED, result, type->name, version, model->size);
    throw CKPFException(EKpfFailure::SHEET_NOT_LOADED, result);
  }
  // From here on the lease releases the sheet if anything below throws. The plain pointer stays
  // usable after the lease is moved into the set, because the move does not release the sheet.
  CSheetLease lease(library_, loaded);

  CParamFileInfo info;
  info.driveTypeCode = loaded->GetDriveTypeNumber();
  info.modelCode = model->number;
  info.softwareVersion = version;
  info.creationDate = NowDateText();
  info.lastModified = info.creationDate;
  info.dataSheetVersion = loaded->GetEdsVersion();

  CParamMap values;
  for (const CEdsFile::ParamMap* map :
       {&loaded->GetNormalParams(), &loaded->GetHiddenParams(), &loaded->GetSystemParams()})
    for (const auto& [name, param] : *map)
      if (HasStoredAccess(param->GetAccess())) values.emplace(name, 0.0);

  // Defaults can be computed only after this, as they need the sheet, the model size and the value
  // map in place.
  Adopt(std::move(lease), std::move(info), std::move(values), false);
  SetAllDefaults();
}

// Assigning the lease releases the previous sheet, so descriptions obtained from FindParamInfo
// earlier must not be used afterwards. The model size is refreshed last because it is derived from
// the new sheet and file information.
void CParamSet::Adopt(CSheetLease sheet, CParamFileInfo info, CParamMap values, bool described) {
  sheet_ = std::move(sheet);
  fileInfo_ = std::move(info);
  values_ = std::move(values);
  described_ = described;
  RefreshModelSize();
}

// The size selects the model's default and limits. The library is asked first, then the sheet's
// own model list; if neither knows the model, the size stays empty.
void CParamSet::RefreshModelSize() {
  modelSize_.clear();
  if (std::optional<CModelInfo> model = GetModelInfo())
    modelSize_ = model->size;
  else if (const CEdsFile* sheet = sheet_.Get())
    if (const CModelInfo* m = sheet->FindModel(fileInfo_.modelCode)) modelSize_ = m->size;
}

// A loaded sheet takes precedence over the code in the file information, which serves only while
// there is no sheet.
uint8_t CParamSet::GetDriveTypeCode() const {
  const CEdsFile* sheet = sheet_.Get();
  return sheet ? sheet->GetDriveTypeNumber() : fileInfo_.driveTypeCode;
}

std::optional<CModelInfo> CParamSet::GetModelInfo() const {
  if (!library_) return std::nullopt;
  return library_->GetModel(GetDriveTypeCode(), fileInfo_.softwareVersion, fileInfo_.modelCode);
}

const CParamInfo* CParamSet::FindParamInfo(std::string_view systemName) const {
  const CEdsFile* sheet = sheet_.Get();
  return sheet ? sheet->FindParam(systemName) : nullptr;
}

bool CParamSet::IsParam(std::string_view systemName) const { return FindParamInfo(systemName) != nullptr; }

bool CParamSet::IsSystemParam(std::string_view systemName) const {
  const CEdsFile* sheet = sheet_.Get();
  return sheet && sheet->IsSystemParam(systemName);
}

// 0 also stands for a name without a value, so a caller that must tell the two apart cannot do it
// from this result.
double CParamSet::GetValue(std::string_view systemName) const {
  const auto it = values_.find(systemName);
  return it == values_.end() ? 0.0 : it->second;
}

bool CParamSet::SetValueFromDrive(std::string_view systemName, double raw) {
  const auto it = values_.find(systemName);
  // A non-finite register value (a float pattern such as NaN) would poison every
  // comparison and cannot be written to a file.
  if (it == values_.end() || !std::isfinite(raw)) return false;
  // The operands in force now decide the stored value. It is not rescaled if a linked parameter
  // changes later, so when reading a whole drive the linked parameters have to come first.
  const double value = RawToEngineering(*this, systemName, raw);
  if (value == it->second) return false;
  it->second = value;
  return true;
}

bool CParamSet::SetValueFromUser(std::string_view systemName, double value) {
  const CParamInfo* info = FindParamInfo(systemName);
  const auto it = values_.find(systemName);
  if (!info || it == values_.end() || !std::isfinite(value)) return false;
  // An enumerated value is stored without rounding and reported as set even if it was the same
  // before. For other parameters true means that the stored value changed. The limits play no part
  // in either case.
  if (info->IsEnumerated()) {
    it->second = value;
    return true;
  }
  const double rounded = RoundEngineering(*this, systemName, value);
  if (rounded == it->second) return false;
  it->second = rounded;
  return true;
}

bool CParamSet::SetToDefault(std::string_view systemName) {
  const auto it = values_.find(systemName);
  if (it == values_.end()) return false;
  const double def = GetDefault(systemName);
  if (def == it->second) return false;
  it->second = def;
  return true;
}

std::vector<std::string> CParamSet::SetDefaults(const std::vector<std::string>& names) {
  // A default that scales through a link depends on the linked value, so operands are
  // defaulted first: parameters without links (nothing depends on their order), then
  // the linked ones in link order. Only the names asked for are touched.
  std::vector<bool> changed(names.size(), false);
  std::vector<std::string> linked;
  // The keys are views into the strings of names, which therefore must stay unchanged until the
  // function returns.
  std::map<std::string_view, size_t> linkedAt;
  for (size_t i = 0; i < names.size(); ++i) {
    if (HasScalingLinks(FindParamInfo(names[i]))) {
      // Only the first occurrence of a repeated linked name is recorded, and its index later holds
      // the result for all of them.
      if (linkedAt.emplace(names[i], i).second) linked.push_back(names[i]);
    } else {
      changed[i] = SetToDefault(names[i]);
    }
  }
  if (!linked.empty()) {
    // Suppose A has raw default 50 and is divided by B, which goes from 10 to its default 100.
    // With B set first, A becomes 0.5; the other way round it would be stored as 5. Names in the
    // order that were not asked for are skipped.
    for (const std::string& name : TransferOrder(*this, linked)) {
      const auto at = linkedAt.find(name);
      if (at != linkedAt.end()) changed[at->second] = SetToDefault(name);
    }
  }
  std::vector<std::string> result;
  std::set<std::string_view> listed;
  for (size_t i = 0; i < names.size(); ++i) {
    // A name given twice counts where it was given first.
    const auto at = linkedAt.find(names[i]);
    const bool didChange = at != linkedAt.end() ? changed[at->second] : changed[i];
    // The result follows the order of names, not the order of setting. Repeating an unlinked name
    // does no harm: its second SetToDefault finds nothing to change, and the first occurrence is
    // the one listed.
    if (didChange && listed.insert(names[i]).second) result.push_back(names[i]);
  }
  return result;
}

std::vector<std::string> CParamSet::SetAllDefaults() {
  std::vector<std::string> names;
  if (const CEdsFile* sheet = sheet_.Get()) {
    for (const auto& entry : sheet->GetNormalParams()) names.push_back(entry.first);
    for (const auto& entry : sheet->GetHiddenParams()) names.push_back(entry.first);
  }
  return SetDefaults(names);
}

double CParamSet::GetDefault(std::string_view systemName) const {
  const CParamInfo* info = FindParamInfo(systemName);
  if (!info) return 0.0;
  // Scaled afresh with the current operands, so the default of a parameter with links moves when a
  // linked value changes.
  return RawToEngineering(*this, info, info->GetDefault(modelSize_));
}

double CParamSet::GetMin(std::string_view systemName) const {
  const CParamInfo* info = FindParamInfo(systemName);
  if (!info || !info->AsNumer()) return 0.0;
  // Limits are what the user sees and types against: brought to the display precision even
  // where a value read from the drive keeps its exact form.
  return RoundEngineering(*this, info, RawToEngineering(*this, info, info->AsNumer()->GetMin(modelSize_)));
}

double CParamSet::GetMax(std::string_view systemName) const {
  const CParamInfo* info = FindParamInfo(systemName);
  if (!info || !info->AsNumer()) return 0.0;
  return RoundEngineering(*this, info, RawToEngineering(*this, info, info->AsNumer()->GetMax(modelSize_)));
}

bool CParamSet::IsNonDefault(std::string_view systemName) const {
  // Exact comparison works because SetToDefault stores the very number GetDefault returns. A
  // parameter with links can turn non-default without being touched, when its operand changes.
  return GetValue(systemName) != GetDefault(systemName);
}

double CParamSet::GetRawForDrive(std::string_view systemName) const {
  double raw = EngineeringToRaw(*this, systemName, GetValue(systemName));
  const CParamInfo* info = FindParamInfo(systemName);
  if (!info || !info->AsNumer()) return raw;
  const double rawMin = info->AsNumer()->GetMin(modelSize_);
  const double rawMax = info->AsNumer()->GetMax(modelSize_);
  // A value shown at a limit may convert one step outside it; such a value is the limit.
  if (raw < rawMin) {
    // With a divider of 3, one decimal and a raw minimum of 7, GetMin rounds 2.333 to 2.0, which
    // converts to 6. A raw 6 is therefore the shown minimum and is sent as 7. A raw 5 lies below
    // even that and is passed on unchanged.
    if (EngineeringToRaw(*this, systemName, GetMin(systemName)) <= raw) raw = rawMin;
  } else if (raw > rawMax) {
    if (EngineeringToRaw(*this, systemName, GetMax(systemName)) >= raw) raw = rawMax;
  }
  return raw;
}

uint8_t CParamSet::GetLimpModel() const {
  const std::string& text = fileInfo_.limpModel;
  if (text == "OFF") return 0;
  // Leading decimal integer, as the C library reads it; only the low 8 bits matter.
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Unsigned arithmetic wraps without undefined behaviour, so a long run of digits still leaves
  // the correct low 8 bits: 300 gives 44. Text without digits gives 0, the same as OFF.
  unsigned value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<unsigned>(text[i] - '0');
  // Negating in unsigned form keeps the two's complement byte, so -1 gives 255.
  if (negative) value = 0u - value;
  return static_cast<uint8_t>(value & 0xFFu);
}

double CParamSet::GetLimpSoftwareVersion() const {
  if (fileInfo_.limpSoftwareVersion == "OFF") return 0.0;
  return ReadNumber(fileInfo_.limpSoftwareVersion);
}

bool CParamSet::IsLimpMode() const { return GetLimpModel() != 0 || GetLimpSoftwareVersion() != 0.0; }

// A value of 0 switches the entry off, as does a model number that does not fit 32 bits. A model
// is truncated and a version kept to one decimal, with a dot whatever the locale. The drive type
// has no such entry and is ignored.
void CParamSet::SetLimp(EMissingKind kind, double value) {
  int model = 0;
  if (kind == EMissingKind::MODEL)
    fileInfo_.limpModel = value != 0.0 && TruncateToInt32(value, model) ? RadixToDot(FormatC("%d", model)) : "OFF";
  else if (kind == EMissingKind::SOFTWARE_VERSION)
    fileInfo_.limpSoftwareVersion = value != 0.0 ? RadixToDot(FormatDouble("%.1f", value)) : "OFF";
}

void CParamSet::ClearLimp(EMissingKind kind) {
  if (kind == EMissingKind::MODEL) fileInfo_.limpModel = "OFF";
  if (kind == EMissingKind::SOFTWARE_VERSION) fileInfo_.limpSoftwareVersion = "OFF";
}

void CParamSet::ClearLimp() {
  ClearLimp(EMissingKind::MODEL);
  ClearLimp(EMissingKind::SOFTWARE_VERSION);
}

// True stamps the last transfer to the drive, false the last one from it; the other stamp is left
// alone.
void CParamSet::StampTransfer(bool toDrive) {
  (toDrive ? fileInfo_.lastToDrive : fileInfo_.lastFromDrive) = NowDateText();
}

}  // namespace korvane
