#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "EdsTypes.h"

namespace korvane {

class CEdsFile;

// What the simulated drive needs of one data sheet and model, flattened so the drive can be
// built by hand in tests as well as from a loaded sheet. All values are raw drive values
// except the absolute scaled maxima (engineering units).
struct SimOperand {
  bool isLink = false;
  double constant = 0.0;
  std::string link;  // system name when isLink
};

struct SimParam {
  std::string name;
  bool enumerated = false;
  EAccessType access = READ_WRITE;
  long reg = 0;  // first register, 4xxxx numbering
  ESecondaryType type = DT_UNSIGNED_INT16;
  double rawDefault = 0.0;
  double rawMin = 0.0;  // numerical parameters; min > max means "no range"
  double rawMax = -1.0;
  std::vector<int32_t> enumValues;  // enumerated parameters; empty means "any value"
  // English texts of enumValues, in the same order (may be empty when built by hand).
  std::vector<std::string> enumTexts;
  // ((raw + offset) * base * multiplier) / divider
  std::array<SimOperand, 4> scaling{SimOperand{false, 0.0, {}}, SimOperand{false, 1.0, {}}, SimOperand{false, 1.0, {}},
                                    SimOperand{false, 1.0, {}}};
};

struct SimSheet {
  uint8_t driveType = 0;
  double softwareVersion = 0.0;
  uint8_t modelNumber = 0;
  std::string modelSize;
  // Search order of a name lookup: the first entry with the name wins.
  std::vector<SimParam> params;
  std::array<std::string, SYS_ROLE_COUNT> roles;  // "" or "NO_IDX": unassigned
  std::array<std::vector<double>, STATUS_GROUP_COUNT> statusGroups;
  std::array<double, ABS_SCALED_MAX_COUNT> absScaledMax{};
  ELimitType limitType = UPPER_AND_LOWER;
  std::array<std::string, 3> directions{"NO_ENUM", "NO_ENUM", "NO_ENUM"};
};

// Flattens a loaded sheet for one of its models. False (with a reason) when the sheet has no
// model with that number.
bool SimSheetFromEds(const CEdsFile& eds, int modelNumber, SimSheet& sheet, std::string& error);

}  // namespace korvane
