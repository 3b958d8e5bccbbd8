#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "EdsLibrary.h"
#include "ParamSet.h"

namespace korvane {

// Result of the header rule and of a whole reading.
enum EKPFParseResult : int {
  KPF_PARSE_FAILED = 0,
  KPF_PARSE_OK = 1,
  KPF_PARSE_FILE_ERROR = 2,
  KPF_PARSE_UNSUPPORTED = 4
};

struct KpfParseOutput {
  CParamFileInfo info;  // texts as in the file ("/" escapes still in place)
  CParamMap values;
  // When the data sheet named by the header cannot be acquired: the library's answer.
  int sheetResult = EDS_LOAD_OK;
  // On success: the sheet the values were read against (one use, to be released).
  CSheetLease sheet;
  std::vector<std::string> errors;  // innermost first
  // The line the reading stopped at (0 when it did not fail) and, for a value the reader
  // refuses outright, what was wrong with it ("AccelTime: ...").
  int errorLine = 0;
  std::string problem;
};

// The parameter-file parser: header, then (with the data sheet the header names) the
// values, then the end of the input. Stops at the first failing rule.
EKPFParseResult ParseKpf(std::string_view contents, CEdsLibrary* library, KpfParseOutput& out);

}  // namespace korvane
