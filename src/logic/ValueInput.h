#pragma once
#include <string>

namespace korvane {

class CParamInfo;
class CParamSet;

// A value the user typed for one parameter of `set`: a number or the name of one of its
// values, checked against the limits as the parameter editors check it. Parameters the set
// holds no value for (write-only ones) get the same rules: a value name, or a number within
// the limits. False with the reason for the user.
bool ParseTypedValue(const CParamSet& set, const CParamInfo& param, const std::string& language,
                     const std::string& text, double& value, std::string& error);

// The raw value to send for an engineering value accepted above. A parameter the set holds
// takes the value first (so that parameters scaled by it convert with it).
double RawForTypedValue(CParamSet& set, const CParamInfo& param, double value);

// A whole text as a finite number in "." notation; false for anything else.
bool ParseStrictNumber(const std::string& text, double& value);

}  // namespace korvane
