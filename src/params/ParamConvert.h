#pragma once
#include <memory>

#include "ConversionRecord.h"
#include "DriveIdentity.h"
#include "ParamSet.h"

namespace korvane {

class IUserPrompts;

// What happens when no data sheet fits the destination of a conversion (or the one
// that fits cannot be read). The user-interface layer offers a substitute model or
// software version and, when the user takes one, builds `set` for it.
class IMissingSheetHandler {
 public:
  virtual ~IMissingSheetHandler() = default;
  // `failure` is what CreateForDrive threw for `identity`. True when `set` has been
  // built after all.
  virtual bool HandleFailedMatch(const CKPFException& failure, const DriveIdentity& identity, CParamSet& set) = 0;
};

// A new set for `identity` carrying the source's values over by system name, or null
// when no destination set could be made. The caller keeps or replaces the new set's
// file information. `missing` and `prompts` may be null (nothing is asked then). When
// `record` is given it receives the account of what happened to every parameter (it is
// left empty when no set is made).
std::unique_ptr<CParamSet> ConvertSet(const CParamSet& source, const DriveIdentity& identity, CEdsLibrary* library,
                                      IMissingSheetHandler* missing, IUserPrompts* prompts,
                                      CConversionRecord* record = nullptr);

// The same from the bare values read from a file (no sheet of their own): only normal
// parameters are carried over.
std::unique_ptr<CParamSet> ConvertValues(const CParamMap& values, const DriveIdentity& identity, CEdsLibrary* library,
                                         IMissingSheetHandler* missing, IUserPrompts* prompts,
                                         CConversionRecord* record = nullptr);

// After a conversion: the file's descriptive texts and dates travel with its values into the
// converted set, which keeps its own drive identity, format numbers and limp state.
void CarryFileTexts(const CParamFileInfo& from, CParamFileInfo& to);

// Whether two scaling formulas are the same: per operand the link flag, the constant
// (for constants) and the link text.
bool SameScaling(const CScalingFormula& a, const CScalingFormula& b);

}  // namespace korvane
