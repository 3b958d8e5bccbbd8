/*
 * Separates out the parameters a link cannot transfer and builds the message that names them.
 * KeepCarried splits a list by asking LinkCarries about each known type, and NotCarriedText writes
 * one line for each refused entry with the reason from NotCarriedReason. Both need the same link
 * kind, or the reasons will not fit the split.
 */
#include "LinkCarriage.h"

#include "CommsSettings.h"
#include "MessageIds.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "Strings.h"
#include "WriteCheck.h"

namespace korvane {

std::vector<std::string> KeepCarried(const CParamSet& set, const std::vector<std::string>& names,
                                     std::optional<int> linkKind, std::vector<NotCarriedParam>& notCarried) {
  // Without a link kind nothing is filtered. `notCarried` is only appended to, so entries from an
  // earlier call stay in it.
  if (!linkKind) return names;
  std::vector<std::string> carried;
  carried.reserve(names.size());
  for (const std::string& name : names) {
    const CParamInfo* info = set.FindParamInfo(name);
    // A name the set does not know has no type to check, so it stays in the list.
    if (info && !LinkCarries(*linkKind, info->GetSecondaryType())) {
      notCarried.push_back({name, info->GetSecondaryType()});
      continue;
    }
    carried.push_back(name);
  }
  return carried;
}

std::string NotCarriedReason(ESecondaryType type, int linkKind) {
  // FLOAT64 has no register form on any link; Meshlane moves one 16-bit register per request.
  if (type != DT_FLOAT64 && linkKind == COMMS_KIND_MESHLANE) return LoadString(STR_MESHLANE_16_BIT_ONLY);
  return LoadString(STR_NO_LINK_CARRIES_TYPE);
}

std::string NotCarriedText(const CParamSet& set, const std::vector<NotCarriedParam>& notCarried, bool toDrive,
                           int linkKind, const std::string& language) {
  if (notCarried.empty()) return {};
  std::string text = LoadString(toDrive ? MSG_NOT_CARRIED_WRITE : MSG_NOT_CARRIED_READ) + "\n";
  for (const NotCarriedParam& p : notCarried)
    text += "\n" + LongNameOf(set, p.name, language) + " (" + SecondaryTypeKeyword(p.type) +
            "): " + NotCarriedReason(p.type, linkKind);
  return text;
}

}  // namespace korvane
