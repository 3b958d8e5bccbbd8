#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class CParamSet;

// The number editor's validity rule for a plain range (not mirrored at zero, either sign): an accepted name
// (ignoring case), or digits with at most one decimal separator `radix`, a leading "+",
// or a leading "-" when the minimum is below 0; the number read must lie in min..max.
bool IsValidRangeText(std::string_view text, double minimum, double maximum, std::string_view radix,
                      const std::vector<std::string>& acceptedNames);

// How a typed number and what follows it read.
enum class ETypedNumber {
  NUMBER,           // a number alone, or followed by the parameter's own unit ("7 s", "7s")
  OTHER_SEPARATOR,  // a number written with the other decimal separator ("5,5" where "." is shown)
  WRONG_UNIT,       // a number followed by a text that is not the parameter's unit
  NOT_A_NUMBER
};

struct TypedNumber {
  ETypedNumber kind = ETypedNumber::NOT_A_NUMBER;
  std::string number;  // the number as typed, without blanks and unit
};

// A value typed as a number for a parameter: blanks around it are dropped, and so is the
// parameter's `unit` after the number (with or without a blank; compared exactly). `radix`
// is the decimal separator the user is shown; a number with the other one of "." and ","
// is told apart, so that the user can be told which one to use. The unit is looked at
// before the separator.
TypedNumber SplitTypedNumber(std::string_view text, std::string_view radix, std::string_view unit);

enum EUserValueStatus {
  USER_VALUE_OK = 0,
  USER_VALUE_UNKNOWN_PARAM,  // the sheet has no such parameter
  USER_VALUE_READ_ONLY,      // READ_ONLY or CONST (MSG_READ_ONLY_PARAMETER)
  USER_VALUE_NOT_STORED,     // WRITE_ONLY: the set holds no value for it
  USER_VALUE_OUT_OF_RANGE,   // invalid or outside the limits (MSG_VALUE_OUT_OF_RANGE)
  USER_VALUE_UNKNOWN_ENUM    // no enumeration of that name
};

struct UserValue {
  EUserValueStatus status = USER_VALUE_OK;
  double value = 0.0;  // engineering value to store
};

// A value typed for a parameter as the parameter list's editors take it: a numerical
// parameter accepts the name of a special value in `language` (its displayed number
// is stored) or a number within the minimum and maximum texts; an enumerated parameter
// accepts the name of one of its enumerations in `language` (exact, else ignoring case).
UserValue ParseUserValue(const CParamSet& set, std::string_view name, std::string_view text, std::string_view language,
                         std::string_view radix);

}  // namespace korvane
