/*
 * Builds scaling operands and looks up a parameter's named values and units. The searches live in
 * the base class and run over whatever list GetEntries returns, so one implementation serves both
 * enumerations and special values.
 */
#include "ParamInfo.h"

namespace korvane {

CScalingOperand CScalingOperand::Constant(double value) {
  CScalingOperand op;
  op.isLink = 0;
  op.constant = value;
  op.link = kNoLink;
  return op;
}

// The constant is set to 0.0 because the defaulted comparison looks at it too: links to the same
// parameter must compare equal.
CScalingOperand CScalingOperand::Link(std::string systemName) {
  CScalingOperand op;
  op.isLink = 1;
  op.constant = 0.0;
  op.link = std::move(systemName);
  return op;
}

const CScalingOperand& CScalingFormula::Operand(int i) const {
  switch (i) {
    case 1: return base;
    case 2: return multiplier;
    case 3: return divider;
    default: return offset;
  }
}

const CEnumEntry* CParamInfo::FindEntry(double value) const {
  // The entry is widened to double, not the value cut to an integer, so 2.5 finds no entry 2.
  for (const CEnumEntry& e : GetEntries())
    if (static_cast<double>(e.value) == value) return &e;
  return nullptr;
}

bool CParamInfo::GetEntryText(double value, std::string_view language, std::string& text) const {
  const CEnumEntry* e = FindEntry(value);
  // The text stays as it was when the entry is missing.
  return e != nullptr && e->texts.Find(language, text);
}

const CEnumParamInfo* CParamInfo::AsEnum() const { return dynamic_cast<const CEnumParamInfo*>(this); }
const CNumerParamInfo* CParamInfo::AsNumer() const { return dynamic_cast<const CNumerParamInfo*>(this); }

bool CEnumParamInfo::GetUnit(std::string_view, std::string& unit) const {
  unit = kNoUnit;
  return true;
}

bool CNumerParamInfo::GetUnit(std::string_view language, std::string& unit) const {
  return details_.units.Find(language, unit);
}

}  // namespace korvane
