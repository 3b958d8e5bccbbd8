#pragma once
#include <string>
#include <vector>

#include "EdsTypes.h"

namespace korvane {

class CParamInfo;
class CParamSet;

// One value of a set that must not go to the drive as it is.
struct WriteProblem {
  std::string name;     // system name
  std::string value;    // the value as the set holds it, with its unit
  std::string allowed;  // what would be accepted: a range or the value names
};

// Whether a link carries a parameter of this data type at all: no link carries FLOAT64,
// and Meshlane carries no 32-bit or floating-point value.
bool LinkCarries(int linkKind, ESecondaryType type);

// Whether a write of the whole set would send this parameter (what the All To Drive
// transfer skips: constants, system parameters, read-only ones).
bool IsSentToDrive(const CParamInfo& param);

// Checks the values of `names` that a write would send, before anything is sent: every
// number within its range for the set's model, every enumeration value one of its entries.
// Values the link cannot carry are not checked: the transfer leaves them out and lists them
// (KeepCarried). Empty when all of them may be written.
std::vector<WriteProblem> CheckValuesForDrive(const CParamSet& set, const std::vector<std::string>& names, int linkKind,
                                              const std::string& language);

}  // namespace korvane
