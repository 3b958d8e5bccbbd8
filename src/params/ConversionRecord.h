#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// What a conversion did with one parameter.
enum class EConvertAction {
  CARRIED,      // the engineering value (or enumeration number) carried over
  CARRIED_RAW,  // scaling and unit differ: the register value carried over
  CLAMPED,      // outside the destination's range: set to the bound
  SPECIAL,      // a special value, mapped by its English text to the destination's number
  ENUMERATION,  // mapped by English text to another number, or kept by number
  DEFAULT,      // the destination's default, for the reason recorded
  DROPPED       // in the source, unknown to the destination
};
inline constexpr int kConvertActionCount = 7;

enum class EDefaultReason {
  NONE,
  NOT_IN_SOURCE,
  CONST_OR_WRITE_ONLY,  // in the destination
  SOURCE_SYSTEM,        // a system parameter of the source
  HIDDEN_OR_SYSTEM,     // a file conversion carries normal parameters only
  NO_ENUMERATION        // neither the text nor the number exists in the destination
};

enum class EClampBound { NONE, MAXIMUM, MINIMUM };

enum class EEnumMapping { NONE, BY_TEXT, BY_NUMBER };

// One parameter of the source or the destination. Texts are English, with the unit apart.
struct CConversionEntry {
  std::string name;
  std::string longName;
  EConvertAction action = EConvertAction::CARRIED;
  bool rounded = false;  // carried, and the destination's precision or resolution changed the value
  EClampBound bound = EClampBound::NONE;
  EDefaultReason reason = EDefaultReason::NONE;
  EEnumMapping mapping = EEnumMapping::NONE;

  // Each side: present when the parameter has a value there.
  struct Side {
    double value = 0.0;
    std::optional<double> raw;  // none for a value read from a file without its data sheet
    std::string text;
    std::string unit;
    bool operator==(const Side&) const = default;
  };
  std::optional<Side> source;
  std::optional<Side> destination;

  // A carry that changed nothing the user would see.
  bool IsPlainCarry() const { return action == EConvertAction::CARRIED && !rounded; }
  // The destination holds another value than the source did: clamped to a bound, mapped to
  // another number (a special value or an enumeration), or the default in place of a value
  // the source had. Carries, rounded or raw, keep the value the source meant.
  bool ChangesValue() const;
  bool operator==(const CConversionEntry&) const = default;
};

// The account of one conversion: every parameter of the destination in the order the values
// were carried, then what the destination dropped.
struct CConversionRecord {
  bool fromFile = false;  // values read from a file (another data sheet version), not a set
  std::vector<CConversionEntry> entries;

  const CConversionEntry* Find(std::string_view name) const;
  std::array<int, kConvertActionCount> CountActions() const;
};

// Keywords of the command line and of saved reports (never translated).
const char* ActionKeyword(EConvertAction action);
const char* ReasonKeyword(EDefaultReason reason);
const char* BoundKeyword(EClampBound bound);
const char* MappingKeyword(EEnumMapping mapping);
// The value with its unit, as the parameter list shows it.
std::string TextWithUnit(const CConversionEntry::Side& side);
// "carried 10, carried-raw 1, ..." over every action.
std::string ActionSummary(const CConversionRecord& record);

}  // namespace korvane
