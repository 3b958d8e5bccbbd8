/*
 * Answers questions about a finished conversion record: finding a parameter's entry, telling
 * whether its value changed, counting the actions and putting them into words. The keyword
 * functions map enumerators to fixed texts, and ActionSummary joins them with the counts, relying
 * on the actions being numbered from 0 without gaps.
 */
#include "ConversionRecord.h"

namespace korvane {

// Searches in order and returns the first match, or null. The pointer is into `entries`, so it is
// valid only until that vector is changed.
const CConversionEntry* CConversionRecord::Find(std::string_view name) const {
  for (const CConversionEntry& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

bool CConversionEntry::ChangesValue() const {
  switch (action) {
    case EConvertAction::CLAMPED:
    case EConvertAction::SPECIAL:
    case EConvertAction::ENUMERATION: return true;
    // A default replaces something only if the source had a value; a parameter new in the
    // destination has not changed.
    case EConvertAction::DEFAULT: return source.has_value();
    default: return false;
  }
}

std::array<int, kConvertActionCount> CConversionRecord::CountActions() const {
  std::array<int, kConvertActionCount> counts{};
  // The action is used as the index, so kConvertActionCount must grow with the enumeration or this
  // writes past the array.
  for (const CConversionEntry& e : entries) ++counts[static_cast<int>(e.action)];
  return counts;
}

const char* ActionKeyword(EConvertAction action) {
  switch (action) {
    case EConvertAction::CARRIED: return "carried";
    case EConvertAction::CARRIED_RAW: return "carried-raw";
    case EConvertAction::CLAMPED: return "clamped";
    case EConvertAction::SPECIAL: return "special";
    case EConvertAction::ENUMERATION: return "enumeration";
    case EConvertAction::DEFAULT: return "default";
    case EConvertAction::DROPPED: return "dropped";
  }
  return "";
}

const char* ReasonKeyword(EDefaultReason reason) {
  switch (reason) {
    case EDefaultReason::NONE: return "";
    case EDefaultReason::NOT_IN_SOURCE: return "not-in-source";
    case EDefaultReason::CONST_OR_WRITE_ONLY: return "const-or-write-only";
    case EDefaultReason::SOURCE_SYSTEM: return "source-system";
    case EDefaultReason::HIDDEN_OR_SYSTEM: return "hidden-or-system";
    case EDefaultReason::NO_ENUMERATION: return "no-enumeration";
  }
  return "";
}

const char* BoundKeyword(EClampBound bound) {
  switch (bound) {
    case EClampBound::NONE: return "";
    case EClampBound::MAXIMUM: return "maximum";
    case EClampBound::MINIMUM: return "minimum";
  }
  return "";
}

const char* MappingKeyword(EEnumMapping mapping) {
  switch (mapping) {
    case EEnumMapping::NONE: return "";
    case EEnumMapping::BY_TEXT: return "by-text";
    case EEnumMapping::BY_NUMBER: return "by-number";
  }
  return "";
}

std::string TextWithUnit(const CConversionEntry::Side& side) {
  return side.unit.empty() ? side.text : side.text + " " + side.unit;
}

std::string ActionSummary(const CConversionRecord& record) {
  const auto counts = record.CountActions();
  std::string text;
  // Actions with a count of 0 are listed too, so the summary has the same seven parts for every
  // record.
  for (int i = 0; i < kConvertActionCount; ++i) {
    if (i) text += ", ";
    text += std::string(ActionKeyword(static_cast<EConvertAction>(i))) + " " + std::to_string(counts[i]);
  }
  return text;
}

}  // namespace korvane
