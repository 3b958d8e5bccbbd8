#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// A minimum, maximum, default or absolute scaled maximum: one constant for every model
// size ("Min=" ...) or a table by model size ("MinTable:" ...). Kept as one value type
// with the two forms, so records that hold it stay copyable and compact.
class CModelValue {
 public:
  using Table = std::vector<std::pair<std::string, double>>;  // sorted by model size, no repeats

  CModelValue() = default;  // constant 0.0
  static CModelValue Constant(double value);
  // entries need not be sorted; for a size listed twice the first value stays.
  static CModelValue FromTable(Table entries);

  bool IsTable() const { return isTable_; }
  double GetConstant() const { return constant_; }  // 0.0 for a table
  const Table& GetTable() const { return table_; }  // empty for a constant

  // The value for a model size. A size a table does not hold gives 0.0; callers only
  // pass sizes from the sheet's own model list.
  double GetValue(std::string_view modelSize) const;
  // Like GetValue, but tells whether a table held the size (a constant always does).
  bool FindValue(std::string_view modelSize, double& value) const;

  bool operator==(const CModelValue& other) const = default;

 private:
  bool isTable_ = false;
  double constant_ = 0.0;
  Table table_;
};

}  // namespace korvane
