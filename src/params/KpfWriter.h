#pragma once
#include <string>
#include <string_view>

#include "ParamSet.h"

namespace korvane {

// The parameter-file text of a set, after the given header comment. Numbers use "."
// whatever the numeric locale. Lines end in CR LF.
std::string BuildKpfText(const CParamSet& set, const std::string& headerComment);

// The comment every parameter file the program writes begins with: the program and its version.
std::string ParamFileHeaderComment();

// The plain text report written instead of a parameter file for a ".txt" path, with the
// numeric locale in force.
std::string BuildKpfReport(const CParamSet& set);

}  // namespace korvane
