#pragma once
#include <optional>
#include <string>
#include <vector>

#include "EdsTypes.h"

namespace korvane {

class CParamSet;

// A parameter a transfer leaves out because the link to the drive has no form for its value.
struct NotCarriedParam {
  std::string name;
  ESecondaryType type = DT_UNKNOWN;
};

// The names of `names` whose values the link carries, in their order; the others go to
// `notCarried`. Decided from the data sheet's data type (LinkCarries), before anything is
// queued, so that a whole-set transfer goes past a value the link cannot carry instead of
// stopping at it. Without a link kind (the demo drive answers everything itself) and for
// names the set does not know, nothing is left out.
std::vector<std::string> KeepCarried(const CParamSet& set, const std::vector<std::string>& names,
                                     std::optional<int> linkKind, std::vector<NotCarriedParam>& notCarried);

// Why the link cannot carry a value of this type, in the program's language.
std::string NotCarriedReason(ESecondaryType type, int linkKind);

// The message a window shows after a transfer that left parameters out: one line per
// parameter with its long name, data type and the reason. Empty when nothing was left out.
std::string NotCarriedText(const CParamSet& set, const std::vector<NotCarriedParam>& notCarried, bool toDrive,
                           int linkKind, const std::string& language);

}  // namespace korvane
