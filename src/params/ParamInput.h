#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class CParamSet;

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

// What a range edit accepts: special-value names, then numbers within the bounds.
struct RangeRule {
  std::vector<std::string> names;  // compared ignoring case
  double minimum = 0.0;
  double maximum = 0.0;
  // 1: minimum..maximum; 0: also -maximum..-minimum; anything else: nothing is valid.
  int rangeMode = 1;
  // 0: any sign; 1: x >= 0; 2: x <= 0.
  int signRule = 0;
  std::string separator = ".";  // the display decimal separator
  std::string unit;             // may follow the number; empty: nothing may
};

// What is wrong with a typed text, so that the user can be told.
enum class ERangeText {
  VALID,
  OTHER_SEPARATOR,  // a number with the decimal separator the display does not use
  WRONG_UNIT,       // a number followed by a text that is not the unit
  NOT_A_NUMBER,
  OUT_OF_RANGE  // a number outside the range or against the sign rule
};

// A text as the number editor takes it: blanks around it and the unit after the number are
// dropped (SplitTypedNumber) before the number is checked.
ERangeText CheckRangeText(const RangeRule& rule, std::string_view text);
bool IsValidRangeText(const RangeRule& rule, std::string_view text);
// The number of a text that CheckRangeText reads as a number (its unit left out).
double RangeTextNumber(const RangeRule& rule, std::string_view text);

// The same rule for a text that is the number alone, as a value is given in a file or on a
// command line: an accepted name (ignoring case), or digits with at most one decimal
// separator `radix`, a leading "+", or a leading "-" when the minimum is below 0; the number
// read must lie in min..max.
bool IsValidRangeText(std::string_view text, double minimum, double maximum, std::string_view radix,
                      const std::vector<std::string>& acceptedNames);

// Whether `text` names one of `names`, ignoring case; the index of the first, or -1.
int FindNameNoCase(const std::vector<std::string>& names, std::string_view text);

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
