/*
 * Builds the header and rows of a CSV log of status values, one field per column after the time.
 * Header and rows walk the same column list, and a drive status column takes three fields in both,
 * so the two must be given the same columns. Values are matched to columns by position. No line
 * end is added.
 */
#include "StatusCsv.h"

#include <ctime>

#include "EdsFile.h"
#include "NumericLocale.h"
#include "ParamScaling.h"
#include "ParamSet.h"

namespace korvane {

std::string CsvTimestamp(std::chrono::system_clock::time_point time) {
  const std::time_t t = std::chrono::system_clock::to_time_t(time);
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  // The second remainder keeps the result in 0..999 for times before the epoch: -250 gives 750.
  const int ms = static_cast<int>(((sinceEpoch % 1000) + 1000) % 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  return FormatC("%04d-%02d-%02dT%02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                 tm.tm_min, tm.tm_sec, ms);
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string StatusCsvHeader(const CParamSet& set, const std::vector<StatusColumn>& columns,
                            const std::string& language) {
  std::string line = "time";
  for (const StatusColumn& c : columns) {
    const std::string unit = UnitText(set, c.name, language);
    // The unit joins the label inside one field, as in "Speed [rpm]", and the whole is quoted if
    // it needs to be.
    line += "," + CsvField(unit.empty() ? c.label : std::string(c.label) + " [" + unit + "]");
    if (c.role == SYS_DRIVE_STATUS) line += ",status-text,status-group";
  }
  return line;
}

std::string StatusCsvRow(const CParamSet& set, const std::vector<StatusColumn>& columns, const std::string& language,
                         const std::string& time, const std::vector<double>* values) {
  std::string line = time;
  const CEdsFile* sheet = set.GetEdsFile();
  for (size_t i = 0; i < columns.size(); ++i) {
    const StatusColumn& c = columns[i];
    const bool status = c.role == SYS_DRIVE_STATUS;
    if (!values || i >= values->size()) {
      // A missing value, or no values at all, leaves empty fields, three for a status column, so
      // later columns stay under their headings.
      line += status ? ",,," : ",";
      continue;
    }
    const double v = (*values)[i];
    const CParamInfo* p = set.FindParamInfo(c.name);
    // Always in English number format, whatever the language, as the number is written without
    // CsvField; a parameter not in the set falls back to %g.
    line += "," + FormatDouble(p ? p->GetDisplayFormat().c_str() : "%g", v, ENumericLocale::ENGLISH);
    if (status) {
      line += "," + CsvField(FormatValue(set, c.name, v, language)) + ",";
      line += sheet ? PanelStatusGroupName(PanelStatusGroup(*sheet, v)) : "none";
    }
  }
  return line;
}

// Gives one value per column in column order, as StatusCsvRow expects.
std::vector<double> StatusColumnValues(const CParamSet& set, const std::vector<StatusColumn>& columns) {
  std::vector<double> out;
  out.reserve(columns.size());
  for (const StatusColumn& c : columns) out.push_back(set.GetValue(c.name));
  return out;
}

}  // namespace korvane
