#pragma once
#include <string>

namespace korvane {
class CParamInfo;
class CParamSet;
}  // namespace korvane

namespace korvane::cli {

// A parameter name as typed: the exact name, else the one name that matches ignoring case.
// False with the reason (and the nearest names as suggestions) otherwise; `unknownText`
// starts the message for a name that matches nothing.
bool ResolveParamName(const CParamSet& set, const std::string& typed, const std::string& unknownText, std::string& name,
                      std::string& error);

// A value as typed at a terminal, made into what the parameter editors accept: the
// parameter's own unit after a number is dropped, an enumeration value may be given by its
// number, value names match ignoring case. False with advice for a decimal comma, another
// unit or a text that is no number.
bool PrepareValueText(const CParamSet& set, const CParamInfo& param, const std::string& language,
                      const std::string& typed, std::string& text, std::string& error);

}  // namespace korvane::cli
