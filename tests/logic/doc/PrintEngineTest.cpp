// The parameter list's print engine: wrapping, pagination, page measures and the drawn page,
// against fixed metrics.
#include <gtest/gtest.h>

#include <ctime>

#include "DocTestSupport.h"
#include "ParamPrinter.h"

using namespace korvane;
using namespace korvane::testing;

namespace {

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// In field mode the TABs split marker, screen text, long name and value. The marker takes one
// column, the screen text is padded to 4 and the long name to 39, and a text that fills its column
// gets one space after it. "P2" and "Long" therefore get 2 and 35 spaces.
TEST(PrintWrap, EntryFieldsAndBreaks) {
  const std::string name39 = "Acceleration time to the maximum speed.";  // 39 characters
  ASSERT_EQ(name39.size(), 39u);
  struct Case {
    const char* what;
    std::string text;
    int width;
    bool field, align;
    std::vector<std::string> lines;
  };
  // A field entry stays on one line up to two characters less than the width: at 56, 54 characters
  // fit and 55 do not. The value then goes to a line of its own, where 45 spaces and the 11
  // characters of "12345.6 rpm" fill all 56 columns. In plain mode a final line feed leaves an
  // empty last line.
  const Case cases[] = {
      {"modified, short screen text padded to 4",
       "#\tP2\tLong\t12.5 s",
       80,
       true,
       true,
       {"#P2  Long" + Repeat(' ', 35) + "12.5 s"}},
      {"unmodified: a space for the marker",
       "\tP2\tLong\t1 s",
       80,
       true,
       true,
       {" P2  Long" + Repeat(' ', 35) + "1 s"}},
      {"screen text of 4 keeps a space before the long name",
       "\t1.10\tName\t1 ",
       80,
       true,
       true,
       {" 1.10 Name" + Repeat(' ', 35) + "1 "}},
      {"screen text of 5 gets one space",
       "\t1.101\tName\t1 ",
       80,
       true,
       true,
       {" 1.101 Name" + Repeat(' ', 35) + "1 "}},
      {"long name of 39 keeps a space before the value",
       "\tP1\t" + name39 + "\t7 A",
       80,
       true,
       true,
       {" P1  " + name39 + " 7 A"}},
      // 1 + 4 + 39 + 10 = 54 characters at 56 per line: one line.
      {"54 characters at 56",
       "#\t1.1\tName\t1234.5 rpm",
       56,
       true,
       true,
       {"#1.1 Name" + Repeat(' ', 35) + "1234.5 rpm"}},
      // One more: value and unit move to a second line, right-aligned.
      {"55 characters at 56",
       "#\t1.1\tName\t12345.6 rpm",
       56,
       true,
       true,
       {"#1.1 Name" + Repeat(' ', 35), Repeat(' ', 45) + "12345.6 rpm"}},
      {"plain: breaks at the last space", "The quick brown fox", 10, false, false, {"The quick", "brown fox"}},
      {"plain: no space, cut after the width", "abcdefghijkl", 5, false, false, {"abcde", "fghij", "kl"}},
      {"plain: line feeds end lines, returns are skipped", "one\r\ntwo\n", 20, false, false, {"one", "two", ""}},
      {"empty text: one empty line", "", 20, false, false, {""}},
      {"field mode without TABs breaks at the first space", "ab cdefgh", 5, true, true, {"ab", "cdefgh"}},
      {"characters, not bytes",
       "#\tÜ1\tDrehzahl\t5 1/min",
       80,
       true,
       true,
       {"#Ü1  Drehzahl" + Repeat(' ', 31) + "5 1/min"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapText(c.text, c.width, c.field, c.align), c.lines) << c.what;
}

TEST(PrintPagination, PageStarts) {
  struct Case {
    const char* what;
    std::vector<int> lines;
    // The lines for entries on page one. It can be negative, when margins and headers need more
    // than the page has.
    long room;
    int mainHeaderLines;
    bool mainHeader;
    // The index of the first entry on each page, so its size is the number of pages. Even an empty
    // list has one page, starting at 0.
    std::vector<size_t> starts;
  };
  // An entry goes on the current page while the lines before it are fewer than the room. With {2,
  // 2, 1} and room 3 the second entry starts after 2 lines and stays whole on page one, so page
  // two starts at index 2. With the main header on, page one takes 2 entries and later pages 2 + 3
  // = 5, which gives 0, 2, 7.
  const Case cases[] = {
      {"fits on one page", {1, 1}, 3, 0, false, {0}},
      {"one more than a page", {1, 1, 1, 1}, 3, 0, false, {0, 3}},
      {"an exact fill adds no empty page", {1, 1, 1}, 3, 0, false, {0}},
      {"exact fill of a later page", {1, 1, 1, 1, 1, 1}, 3, 0, false, {0, 3}},
      {"later pages have the main header's room too", std::vector<int>(10, 1), 2, 3, true, {0, 2, 7}},
      {"main header off: the same room on every page", std::vector<int>(10, 1), 2, 3, false, {0, 2, 4, 6, 8}},
      {"an entry is never split", {2, 2, 1}, 3, 0, false, {0, 2}},
      {"no room: one page", {1, 1, 1}, -2, 0, false, {0}},
      {"no entries", {}, 5, 0, false, {0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PaginateEntries(c.lines, c.room, c.mainHeaderLines, c.mainHeader), c.starts) << c.what;

  // A long list takes as many pages as it needs (the page table grows).
  const std::vector<size_t> many = PaginateEntries(std::vector<int>(250, 1), 2, 0, false);
  // 250 entries at 2 per page make 125 pages, the last one starting at 248. The size is asserted
  // first because back() needs a vector that is not empty.
  ASSERT_EQ(many.size(), 125u);
  EXPECT_EQ(many.back(), 248u);
}

// The footer's date names the month in the program's language and keeps the 12-hour clock.
TEST(PrintFooter, TheDateInEachLanguage) {
  // Builds the time from local clock fields, as mktime reads them.
  const auto at = [](int hour, int minute) {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 11 is December.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 7;
    t.tm_hour = hour;
    t.tm_min = minute;
    // A negative value leaves it to mktime whether daylight saving time applies.
    t.tm_isdst = -1;
    return std::mktime(&t);
  };
  // Only the month's name changes with the language; AM and PM stay. The last two cases are the
  // edges of the 12-hour clock: 0:05 is 12:05 AM and 12:00 is 12:00 PM.
  const struct {
    std::time_t when;
    ENumericLocale locale;
    const char* text;
  } cases[] = {
      {at(15, 58), ENumericLocale::ENGLISH, "07 December 2026, 03:58 PM."},
      {at(15, 58), ENumericLocale::GERMAN, "07 Dezember 2026, 03:58 PM."},
      {at(15, 58), ENumericLocale::SPANISH, "07 diciembre 2026, 03:58 PM."},
      {at(0, 5), ENumericLocale::ENGLISH, "07 December 2026, 12:05 AM."},
      {at(12, 0), ENumericLocale::GERMAN, "07 Dezember 2026, 12:00 PM."},
  };
  for (const auto& c : cases) EXPECT_EQ(FooterTimeText(c.when, c.locale), c.text);
}

TEST(PrintMeasure, MarginsInDeviceUnitsAndLines) {
  PrintMetrics metrics;
  metrics.lineHeight = 50;
  metrics.averageWidth = 25;
  metrics.pageWidth = 4800;
  metrics.pageHeight = 6600;
  metrics.dotsPerInchX = 600;
  PrintSettings settings;
  PageMeasure m = MeasurePage(metrics, settings);
  EXPECT_EQ(m.linesPerPage, 132);
  EXPECT_EQ(m.leftOffset, 472);  // 20 mm at 600 dpi = 472.44
  EXPECT_EQ(m.rightOffset, 472);
  EXPECT_EQ(m.topLines, 10);  // 472 / 50 rounded up
  EXPECT_EQ(m.bottomLines, 10);
  // Both side margins come off the width before the division: 3856 / 25 = 154.24, so 154 whole
  // characters fit.
  EXPECT_EQ(m.charsPerLine, (4800 - 944) / 25);
  settings.leftMargin = 0;
  settings.topMargin = 0;
  // The measure is a result of its own that does not follow the settings, so it has to be taken
  // again after a change. A margin of 0 must give 0 lines, with nothing added by the rounding up.
  m = MeasurePage(metrics, settings);
  EXPECT_EQ(m.leftOffset, 0);
  EXPECT_EQ(m.topLines, 0);
}

// Records what a page draws, with one device unit per character and 10 per line.
class RecordingCanvas : public IPrintCanvas {
 public:
  struct Text {
    int x, y;
    std::string text;
  };
  // Left open to the tests, which change the page height before they paginate.
  PrintMetrics metrics{10, 1, 1000, 600, 254};  // 1 mm = 10 units
  PrintMetrics Metrics() const override { return metrics; }
  // One unit per byte lets a test work out right-aligned positions from the length of the text.
  int TextWidth(const std::string& text) const override { return static_cast<int>(text.size()); }
  void DrawText(int x, int y, const std::string& text) override { texts.push_back({x, y, text}); }
  void DrawLine(int, int y1, int, int) override { rules.push_back(y1); }
  // Looks for a part of a drawn text, so a test need not know the position or the padding around
  // it.
  bool Shows(const std::string& part) const {
    for (const Text& t : texts) {
      if (t.text.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<Text> texts;
  std::vector<int> rules;
};

// The printer here is separate from the document's own one and knows only the set it was last
// given.
class PrintDoc : public DocFixture {
 protected:
  // Has to run before the printer is used, as it makes the set and hands it over. It checks with
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  CParamSet& Set() {
    EXPECT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
    printer.SetSource(doc->GetParamSet(), "English");
    return *doc->GetParamSet();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const CParamInfo* p : printer.Entries()) names.push_back(p->GetSystemName());
    return names;
  }
  CParamPrinter printer;
};

TEST_F(PrintDoc, TheThreeListsAndTheEntryText) {
  CParamSet& set = Set();
  // Moves Speed off its default, which puts it in the list of option 1 and gives it the "#" mark.
  ASSERT_TRUE(set.SetValueFromUser("Speed", 1200));
  // -1 stands for an option outside the three lists and must give an empty list.
  for (int option : {0, 1, 2, -1}) {
    printer.Settings().option = option;
    // A changed option shows in the entries only after the list is built again.
    printer.BuildPrintList();
    const std::vector<std::string> expected =
        option == 0   ? std::vector<std::string>{"AccelTime", "Speed", "Ratio", "Mode", "DcBus", "FwBuild", "SaveCmd"}
        : option == 1 ? std::vector<std::string>{"Speed"}
        : option == 2 ? std::vector<std::string>{"AccelTime", "Speed", "Ratio", "Mode", "SaveCmd"}
                      : std::vector<std::string>{};
    EXPECT_EQ(Names(), expected) << "option " << option;
  }
  printer.Settings().option = 0;
  printer.BuildPrintList();
  // The TAB-separated text that WrapText lays out in field mode: marker, screen text, long name,
  // then value with unit. An unmodified entry keeps its first TAB with nothing before it.
  EXPECT_EQ(printer.EntryText(*set.FindParamInfo("Speed")), "#\t1.02\tSpeed long\t1200 rpm");
  EXPECT_EQ(printer.EntryText(*set.FindParamInfo("Ratio")), "\t1.03\tRatio long\t2 ") << "no unit: value and a space";
}

// "Favourites only" narrows each of the three lists to the favourites of the set's drive type,
// as the document keeps them; names its sheet lacks print nothing.
TEST_F(PrintDoc, FavouritesOnlyNarrowsTheChosenList) {
  CParamSet& set = Set();
  ASSERT_TRUE(set.SetValueFromUser("Speed", 1200));
  // AccelTime is set by the user as well but is no favourite of type 5, so option 1 must still
  // print Speed alone.
  ASSERT_TRUE(set.SetValueFromUser("AccelTime", 7));
  // Added in another order than the one expected below: favourites filter the list and do not sort
  // it. "Gone" is a name that the sheet lacks.
  doc->Favourites().Add(5, {"Mode", "Speed", "DcBus", "Gone"});
  doc->Favourites().Add(4, {"AccelTime"});  // another drive type's
  struct Case {
    int option;
    std::vector<std::string> printed;
  };
  const Case cases[] = {
      {0, {"Speed", "Mode", "DcBus"}},
      {1, {"Speed"}},
      {2, {"Speed", "Mode"}},
  };
  for (const Case& c : cases) {
    // The document's own printer is used here, since the favourites are kept by the document.
    CParamPrinter& engine = doc->Printer();
    engine.Settings().option = c.option;
    engine.Settings().favouritesOnly = true;
    engine.BuildPrintList();
    std::vector<std::string> names;
    for (const CParamInfo* p : engine.Entries()) names.push_back(p->GetSystemName());
    EXPECT_EQ(names, c.printed) << "option " << c.option;
  }
  // Without favourites the list is empty: one page with the headers only.
  doc->Favourites().Remove(5, {"Mode", "Speed", "DcBus", "Gone"});
  // The settings of the last case still hold, so favourites only is on while there are none left.
  doc->Printer().BuildPrintList();
  EXPECT_TRUE(doc->Printer().Entries().empty());
}

TEST_F(PrintDoc, ScreenTextsInNaturalOrderThenLongNames) {
  // Screen texts "1.10", "1.2", "1.2" and an empty one: 1.2 (by long name) before 1.10, the
  // empty one last. Set through a sheet of the library with these screen texts.
  SheetSpec spec = DocSheet(4.0, {{1, "1", "One"}});
  // Natural order compares runs of digits as numbers, so 2 comes before 10; as plain text "1.10"
  // would come before "1.2".
  const std::pair<const char*, const char*> params[] = {
      {"Zeta", "1.2"}, {"Alpha", "1.10"}, {"Beta", "1.2"}, {"Omega", ""}};
  int reg = 41101;
  for (const auto& [name, screen] : params) {
    SheetParam p = Named(name);
    p.screen = screen;
    p.reg = reg++;
    spec.params.push_back(p);
  }
  WriteText(sheetDir_->Path() + "/doc_40.kpe", SheetText(spec));
  // The sheet was written after the library was filled, so a new scan is needed before version 4.0
  // can be found.
  ASSERT_TRUE(library.Scan(sheetDir_->Path()));
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 4.0}));
  // The document has a new set now, and this printer has to be pointed at it.
  printer.SetSource(doc->GetParamSet(), "English");
  printer.BuildPrintList();
  std::vector<std::string> ours;
  for (const std::string& name : Names()) {
    // The sheet brings its own parameters too; only the four added here matter for the order.
    if (name == "Alpha" || name == "Beta" || name == "Zeta" || name == "Omega") ours.push_back(name);
  }
  EXPECT_EQ(ours, (std::vector<std::string>{"Beta", "Zeta", "Alpha", "Omega"}));
  EXPECT_EQ(Names().back(), "Omega") << "an empty screen text comes last";
}

TEST_F(PrintDoc, PageOneWithHeadersAndFooter) {
  CParamSet& set = Set();
  set.GetFileInfo().description = "Pump 3";
  set.GetFileInfo().limpModel = "2";
  printer.BuildPrintList();
  RecordingCanvas canvas;
  canvas.metrics.pageHeight = 2000;  // 200 lines: everything on one page
  // Paginating comes before PrintPage, which needs to know where the pages start and how many
  // there are.
  ASSERT_EQ(printer.Paginate(canvas), 1);
  printer.PrintPage(canvas, 1, 0);
  ASSERT_FALSE(canvas.texts.empty());
  // Page header on the top-margin line (20 mm = 200 units = 20 lines).
  EXPECT_EQ(canvas.texts[0].text, "Small  0.75  SW1.0  LMS  ");
  EXPECT_EQ(canvas.texts[0].y, 200);
  EXPECT_EQ(canvas.texts[1].text, "Pump 3");
  // Page width 1000 less the 200 units of margin and the 6 characters of "Pump 3" puts the text at
  // 794.
  EXPECT_EQ(canvas.texts[1].x, 1000 - 200 - 6) << "ends at the right margin";
  // The header says what the mark in front of an entry means, on the line under the rule.
  EXPECT_EQ(canvas.texts[2].text, "# = value differs from the default");
  EXPECT_EQ(canvas.texts[2].y, 210);
  EXPECT_TRUE(canvas.Shows("Serial Number:"));
  EXPECT_TRUE(canvas.Shows("Parameter Values:"));
  EXPECT_TRUE(canvas.Shows("Page  1  Of  1"));
}

TEST_F(PrintDoc, MarginsThatLeaveNoLineForEntriesAreNoticed) {
  Set();
  printer.BuildPrintList();
  RecordingCanvas canvas;
  canvas.metrics.pageHeight = 1000;  // 100 lines; margins 20 + 20, headers 3 + 3, main header 19
  // 100 lines less 40 for margins, 6 for headers and 19 for the main header leave 35.
  EXPECT_TRUE(printer.HasRoomForEntries(canvas));
  printer.Settings().topMargin = 40;
  printer.Settings().bottomMargin = 40;
  // Margins of 40 + 40 lines leave 100 - 80 - 6 - 19 = -5 lines, so no entry fits.
  EXPECT_FALSE(printer.HasRoomForEntries(canvas));
  printer.Settings().mainHeader = false;
  // Without the main header's 19 lines there are 14 left again.
  EXPECT_TRUE(printer.HasRoomForEntries(canvas));
}

TEST_F(PrintDoc, EveryEntryIsDrawnOnExactlyOnePage) {
  Set();
  printer.BuildPrintList();
  RecordingCanvas canvas;
  // 20 + 20 mm margins and 3 + 3 header lines leave 4 lines per page for the 7 entries.
  canvas.metrics.pageHeight = 500;
  printer.Settings().mainHeader = false;
  const int pages = printer.Paginate(canvas);
  // 4 lines per page for 7 one-line entries: 4 on the first page and 3 on the second.
  ASSERT_EQ(pages, 2);
  std::vector<std::string> drawn;
  for (int page = 1; page <= pages; ++page) {
    // A canvas for each page keeps the texts apart, with the same metrics as the pagination so
    // that the page starts still apply.
    RecordingCanvas one;
    one.metrics = canvas.metrics;
    printer.PrintPage(one, page, 0);
    for (const auto& t : one.texts) {
      // The long names of the test parameters end in " long", which tells entry lines from header
      // and footer lines.
      if (t.text.find(" long") != std::string::npos) drawn.push_back(t.text);
    }
    EXPECT_TRUE(one.Shows("Page  " + std::to_string(page) + "  Of  2"));
  }
  EXPECT_EQ(drawn.size(), printer.Entries().size());
}

}  // namespace
