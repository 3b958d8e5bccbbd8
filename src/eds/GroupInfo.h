#pragma once
#include <string>
#include <vector>

#include "StringTable.h"

namespace korvane {

// A named subset of the normal parameters, offered as a filter of the parameter list.
struct CGroupInfo {
  std::string index;                 // unique within the sheet
  CStringTable names;                // language -> group name
  std::vector<std::string> members;  // system names of normal parameters, file order, no repeats

  bool operator==(const CGroupInfo& other) const = default;
};

}  // namespace korvane
