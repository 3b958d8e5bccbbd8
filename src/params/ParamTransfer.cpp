/*
 * Builds the name lists for moving a parameter set to or from a drive. One function takes the
 * names from the set's sheet; the other walks scaling links depth first with its own stack and
 * puts out a name once its operands are done.
 */
#include "ParamTransfer.h"

#include <set>

#include "ParamScaling.h"
#include "ParamSet.h"

namespace korvane {

std::vector<std::string> TransferNames(const CParamSet& set, bool toDrive) {
  std::vector<std::string> names;
  const CEdsFile* sheet = set.GetEdsFile();
  if (!sheet) return names;
  for (const auto& entry : sheet->GetNormalParams()) names.push_back(entry.first);
  if (!toDrive)
    for (const auto& entry : sheet->GetHiddenParams()) names.push_back(entry.first);
  return names;
}

std::vector<std::string> TransferOrder(const CParamSet& set, const std::vector<std::string>& names) {
  std::vector<std::string> result;
  result.reserve(names.size());
  std::set<std::string, std::less<>> entered;  // marked on entry, so a cycle stops
  struct Frame {
    std::string name;
    int next = 0;  // next operand to look at
  };
  // Iterative, so a long chain of links in a sheet cannot exhaust the stack.
  std::vector<Frame> stack;
  for (const std::string& start : names) {
    if (!entered.insert(start).second) continue;
    stack.push_back(Frame{start, 0});
    while (!stack.empty()) {
      Frame& top = stack.back();
      const CParamInfo* info = set.FindParamInfo(top.name);
      const CNumerParamInfo* numer = NumerOf(info);
      bool descended = false;
      while (numer && top.next < 4) {
        // The index moves on before a push, so the parameter resumes at its next operand. With A
        // linking to B, the list A, B comes out as B, A.
        const CScalingOperand& op = numer->GetScaling().Operand(top.next++);
        if (op.isLink && entered.insert(op.link).second) {
          stack.push_back(Frame{op.link, 0});  // invalidates `top`
          descended = true;
          break;
        }
      }
      if (descended) continue;
      // Names without numeric scaling skip the operand loop and still land here.
      result.push_back(std::move(stack.back().name));
      stack.pop_back();
    }
  }
  return result;
}

}  // namespace korvane
