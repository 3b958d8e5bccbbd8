#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "StatusModel.h"

namespace korvane {

class CParamSet;

// The status values as CSV, one form for the command line's watch log and the trend view's
// export: "time", then one column per status value with its unit in brackets; the status is
// followed by its text and its group name. Numbers always use "." as decimal point.

// Local time with milliseconds: "2026-12-15T22:34:23.123".
std::string CsvTimestamp(std::chrono::system_clock::time_point time);
// A field quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

std::string StatusCsvHeader(const CParamSet& set, const std::vector<StatusColumn>& columns,
                            const std::string& language);
// One row; values[i] belongs to columns[i]. Without values (the drive did not answer) the
// row has the time and empty fields.
std::string StatusCsvRow(const CParamSet& set, const std::vector<StatusColumn>& columns, const std::string& language,
                         const std::string& time, const std::vector<double>* values);
// The values the set holds for the columns, in column order.
std::vector<double> StatusColumnValues(const CParamSet& set, const std::vector<StatusColumn>& columns);

}  // namespace korvane
