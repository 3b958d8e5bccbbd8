/*
 * Writes rows of text as CSV or as aligned plain text. Rows may differ in length, and an empty
 * table gives an empty string. CSV keeps line breaks inside quoted fields, while the text form
 * flattens them to spaces.
 */
#include "ReportTable.h"

#include <algorithm>

#include "PlainText.h"

namespace korvane {

namespace {

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    // A quote inside a quoted field is doubled: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Characters, not bytes: a German or Spanish text would otherwise push its columns apart.
size_t Columns(const std::string& text) {
  size_t n = 0;
  for (size_t at = 0; at < text.size(); ++n) {
    const size_t len = Utf8SequenceLength(text, at);
    // A length of 0 still moves on one byte, counted as one column, so the loop always ends.
    at += len ? len : 1;
  }
  return n;
}

// Line breaks inside a cell would break the columns.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

}  // namespace

std::string TableAsCsv(const ReportRows& rows) {
  std::string out;
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i) out += ',';
      out += CsvField(row[i]);
    }
    out += "\r\n";
  }
  return out;
}

std::string TableAsText(const ReportRows& rows) {
  std::vector<size_t> widths;
  for (const auto& row : rows)
    for (size_t i = 0; i < row.size(); ++i) {
      // Columns are met in order, so adding one width at a time is enough, even when a later row
      // is longer.
      if (widths.size() <= i) widths.push_back(0);
      widths[i] = std::max(widths[i], Columns(OneLine(row[i])));
    }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      const std::string cell = OneLine(row[i]);
      line += cell;
      // Cannot go below zero, because the first pass measured the same flattened cell; the 2 is
      // the gap between columns.
      if (i + 1 < row.size()) line += std::string(widths[i] - Columns(cell) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

}  // namespace korvane
