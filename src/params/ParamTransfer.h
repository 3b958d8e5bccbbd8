#pragma once
#include <string>
#include <vector>

namespace korvane {

class CParamSet;

// Names for an "All" transfer: to the drive the normal parameters, from the drive the
// normal then the hidden ones, each in key order.
std::vector<std::string> TransferNames(const CParamSet& set, bool toDrive);

// The list with every parameter placed after the parameters its scaling links to
// (offset, base, multiplier, divider), in list order otherwise. Linked names missing
// from the list are added. A link cycle is cut where it closes.
std::vector<std::string> TransferOrder(const CParamSet& set, const std::vector<std::string>& names);

}  // namespace korvane
