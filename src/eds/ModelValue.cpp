/*
 * Holds either one constant for all model sizes or a table sorted by size, which lookups search by
 * binary search with exact, case-sensitive matching.
 */
#include "ModelValue.h"

#include <algorithm>

namespace korvane {

namespace {
bool SizeLess(const std::pair<std::string, double>& a, std::string_view b) { return std::string_view(a.first) < b; }
}  // namespace

CModelValue CModelValue::Constant(double value) {
  CModelValue v;
  v.constant_ = value;
  return v;
}

CModelValue CModelValue::FromTable(Table entries) {
  CModelValue v;
  v.isTable_ = true;
  // Stable so that, for a size listed twice, the first entry is the one kept.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // std::unique drops only adjacent repeats, so the sort must come first: B=2, A=1, B=3 ends as
  // A=1, B=2.
  entries.erase(
      std::unique(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
      entries.end());
  v.table_ = std::move(entries);
  return v;
}

bool CModelValue::FindValue(std::string_view modelSize, double& value) const {
  if (!isTable_) {
    value = constant_;
    return true;
  }
  const auto it = std::lower_bound(table_.begin(), table_.end(), modelSize, SizeLess);
  // lower_bound may stop at the next larger size, so equality is checked.
  if (it == table_.end() || it->first != modelSize) return false;
  value = it->second;
  return true;
}

double CModelValue::GetValue(std::string_view modelSize) const {
  double value = 0.0;
  // A missing size looks the same as a stored 0.0; FindValue tells them apart.
  return FindValue(modelSize, value) ? value : 0.0;
}

}  // namespace korvane
