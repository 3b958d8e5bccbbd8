// Saving a report table as CSV or as columns of text.
#include <gtest/gtest.h>

#include "ReportTable.h"

namespace korvane {
namespace {

TEST(ReportTable, CsvQuotesOnlyWhatMustBe) {
  const ReportRows rows = {
      {"Parameter", "From", "To"}, {"Gain", "12,5 %", "say \"hi\""}, {"Notes", "two\nlines", ""}, {"Plain", "1", "2"}};
  EXPECT_EQ(TableAsCsv(rows),
            "Parameter,From,To\r\n"
            "Gain,\"12,5 %\",\"say \"\"hi\"\"\"\r\n"
            "Notes,\"two\nlines\",\r\n"
            "Plain,1,2\r\n");
}

TEST(ReportTable, TextColumnsLineUpByCharacters) {
  // "Größe" is five characters in seven bytes; a line break in a cell stays on its line.
  const ReportRows rows = {{"Name", "Aktion", "Wert"}, {"Größe", "übernommen", "a\nb"}, {"X", "", "1"}};
  EXPECT_EQ(TableAsText(rows),
            "Name   Aktion      Wert\n"
            "Größe  übernommen  a b\n"
            "X                  1\n");
}

}  // namespace
}  // namespace korvane
