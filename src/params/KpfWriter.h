#pragma once
#include <string>
#include <string_view>

#include "ParamSet.h"

namespace korvane {

// The parameter-file text of a set, after the given header comment. Numbers use "."
// whatever the numeric locale. Lines end in CR LF.
std::string BuildKpfText(const CParamSet& set, const std::string& headerComment);

// The plain text report written instead of a parameter file for a ".txt" path, with the
// numeric locale in force.
std::string BuildKpfReport(const CParamSet& set);

// Replaces the file at `path` with `contents` without ever leaving it half written: the
// text goes to a new file in the same directory, which is flushed to the disk and then
// renamed over the old one. On failure the old file is untouched and no temporary file
// is left behind. Answers KPF_WRITE_OK, KPF_WRITE_OPEN_FAILED or KPF_WRITE_FAILED.
EKPFWriteResult WriteFileReplacing(const std::string& path, std::string_view contents);

}  // namespace korvane
