#pragma once
#include <string>
#include <vector>

namespace korvane {

// A table of texts (the first row is the header) written for saving: CSV with every field
// quoted where it must be and CRLF line ends, or plain text in columns padded to their
// widest UTF-8 text.
using ReportRows = std::vector<std::vector<std::string>>;
std::string TableAsCsv(const ReportRows& rows);
std::string TableAsText(const ReportRows& rows);

}  // namespace korvane
