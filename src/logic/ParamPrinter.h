#pragma once
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "NumericLocale.h"

namespace korvane {

class CEdsFile;
class CParamInfo;
class CParamSet;

// What a page offers, in device units: the height of a line of the current font (with its
// leading), its average character width, the printable area and the horizontal resolution.
struct PrintMetrics {
  int lineHeight = 1;
  int averageWidth = 1;
  int pageWidth = 0;
  int pageHeight = 0;
  int dotsPerInchX = 96;
};

// Where the drawing goes: a printer, a preview page, or a recording in tests.
class IPrintCanvas {
 public:
  virtual ~IPrintCanvas() = default;
  virtual PrintMetrics Metrics() const = 0;
  virtual int TextWidth(const std::string& text) const = 0;
  virtual void DrawText(int x, int y, const std::string& text) = 0;
  virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
};

// Print settings. They live as long as the program and are written nowhere.
struct PrintSettings {
  bool pageHeader = true;
  bool mainHeader = true;
  bool pageFooter = true;
  int option = 0;               // 0 all, 1 modified, 2 modifiable screen-list parameters; else none
  bool favouritesOnly = false;  // of that list only the user's favourites (SetFavourites)
  int leftMargin = 20;          // millimetres, 0..50
  int rightMargin = 20;
  int topMargin = 20;
  int bottomMargin = 20;
};

// The page measured for the current font and the margins.
struct PageMeasure {
  int lineHeight = 1;
  int pageHeight = 0;
  int pageWidth = 0;
  int linesPerPage = 0;
  int charsPerLine = 0;
  int leftOffset = 0;
  int rightOffset = 0;
  int topLines = 0;
  int bottomLines = 0;
};
PageMeasure MeasurePage(const PrintMetrics& metrics, const PrintSettings& settings);

// Field widths of an entry line: marker, screen text, long name, value.
inline constexpr int kEntryFieldWidths[4] = {1, 5, 40, 5};

// Breaks a text into lines of at most `width` columns. Field mode lays the first four
// TAB-separated fields out at the entry widths; `align` right-aligns the lines a break began.
std::vector<std::string> WrapText(std::string_view text, int width, bool fieldMode, bool align);

// Page starts of a list whose entries take `entryLines` lines each, with `room` lines for
// entries on page 1 and `room + mainHeaderLines` on every later page when the main header is
// on. An entry is never split; the entry that fills the room ends its page. A list that fills
// its last page exactly gets no empty page after it. Always at least one page (start 0).
std::vector<size_t> PaginateEntries(const std::vector<int>& entryLines, long room, int mainHeaderLines,
                                    bool mainHeader);

// The footer's date: "%d %B %Y, %I:%M %p." with the month named in `locale`.
std::string FooterTimeText(std::time_t when, ENumericLocale locale);

// The print engine of a parameter document: the list of parameters to print, pagination and
// the drawing of each page. Nothing is cached between pages.
class CParamPrinter {
 public:
  using KeyCompare = std::function<int(std::string_view, std::string_view)>;
  // `compare` orders screen texts and names; the list's natural order when empty.
  explicit CParamPrinter(KeyCompare compare = {});

  PrintSettings& Settings() { return settings_; }
  const PrintSettings& Settings() const { return settings_; }

  // The document whose set is printed; null prints nothing.
  void SetSource(const CParamSet* set, std::string displayLanguage);
  // The names of the user's favourites for the set's drive type, for "favourites only".
  void SetFavourites(std::vector<std::string> names) { favourites_ = std::move(names); }
  // Rebuilds the parameters to print and the print language from the set and the option.
  void BuildPrintList();
  const std::vector<const CParamInfo*>& Entries() const { return entries_; }
  const std::string& PrintLanguage() const { return printLanguage_; }

  // Page count (at least 1) for the canvas's page.
  int Paginate(IPrintCanvas& canvas);
  // False when the margins and headers leave page 1 no line for entries while there are
  // entries to print: the print would show none of them.
  bool HasRoomForEntries(IPrintCanvas& canvas);
  // Draws page `page` (from 1). `when` is the footer's time.
  void PrintPage(IPrintCanvas& canvas, int page, std::time_t when);

  // One entry's text: marker, TAB, screen text, TAB, long name, TAB, value, space, unit.
  std::string EntryText(const CParamInfo& info) const;
  // The page header's left text.
  std::string PageHeaderText() const;
  // Lines of the main header: 14 plus the wrapped lines of its texts.
  int MainHeaderLines(int charsPerLine) const;

 private:
  std::string ChoosePrintLanguage() const;
  long RoomOnFirstPage(const PageMeasure& m) const;
  std::vector<size_t> PageStarts(const PageMeasure& m) const;

  KeyCompare compare_;
  PrintSettings settings_;
  const CParamSet* set_ = nullptr;
  std::string displayLanguage_;
  std::vector<std::string> favourites_;
  std::vector<const CParamInfo*> entries_;
  std::string printLanguage_;
};

}  // namespace korvane
