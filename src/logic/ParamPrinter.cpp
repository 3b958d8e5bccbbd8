/*
 * Lays out the parameters of a set as printed pages. SetSource names the set, BuildPrintList
 * filters and sorts its parameters into entries_, and Paginate and PrintPage work from that list,
 * so it must be rebuilt after the set or the selection settings change. Vertical positions are
 * mostly counted in text lines and turned into device units for drawing. PageStarts and PrintPage
 * wrap entries with the same arguments and reserve the same lines for headers and footer, so a
 * change to one needs the matching change to the other.
 */
#include "ParamPrinter.h"

#include <algorithm>
#include <cmath>

#include "EdsFile.h"
#include "MessageIds.h"
#include "NumericLocale.h"
#include "ParamInfo.h"
#include "ParamListLogic.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "PlainText.h"
#include "Radix.h"
#include "Strings.h"

namespace korvane {

namespace {

// One character of UTF-8 text: its bytes (a lone byte that is not valid UTF-8 counts alone).
size_t CharLength(std::string_view text, size_t at) { return std::max<size_t>(1, Utf8SequenceLength(text, at)); }

// Widths count characters and not bytes, so a two-byte UTF-8 letter is one element. CharLength
// answers at least 1, which keeps the loop moving on invalid bytes.
std::vector<std::string> SplitChars(std::string_view text) {
  std::vector<std::string> out;
  for (size_t at = 0; at < text.size();) {
    const size_t n = CharLength(text, at);
    out.emplace_back(text.substr(at, n));
    at += n;
  }
  return out;
}

// The first `count` characters of a text.
std::string FirstChars(std::string_view text, size_t count) {
  size_t at = 0;
  for (size_t k = 0; k < count && at < text.size(); ++k) at += CharLength(text, at);
  return std::string(text.substr(0, at));
}

// A line under construction: its characters (TABs kept, they mark field ends and print
// nothing) and its column count, which follows the layout rules rather than the length.
struct Line {
  std::vector<std::string> chars;
  long columns = 0;
  // Set for a line begun by Break, not for one after a newline; Finish right-aligns only such
  // lines.
  bool beganAtBreak = false;
};

// Builds the lines of one text: Take for each character, then End once. In field mode a TAB closes
// a column of fixed width and is preceded by padding; otherwise it stays in the text and is just a
// place to break. Break cuts a line that is too wide and carries the rest over to the next.
class Wrapper {
 public:
  Wrapper(int width, bool fieldMode, bool align) : width_(width), fieldMode_(fieldMode), align_(align) {}

  void Take(const std::string& c) {
    if (c == "\r") return;
    if (c == "\n") {
      Finish();
      line_ = Line{};
      // The first line starts at 0 columns, a line after a newline at 1, so it breaks one
      // character sooner: at width 5 on the sixth character instead of the seventh.
      line_.columns = 1;
      return;
    }
    // Tested before the character is added, so a break happens only when more text follows. With
    // width 5, "ab cdefg" has 6 columns after the "e"; the "f" then cuts at the space, giving "ab"
    // and "cdefg".
    if (line_.columns > width_) Break();
    if (fieldMode_ && c == "\t" && fieldsClosed_ < 4) {
      const int w = kEntryFieldWidths[fieldsClosed_];
      // A text that fills its field exactly still gets a space before the next one ("1.07 DC bus
      // voltage", not "1.07DC bus voltage"); only the one-character marker column has none.
      const bool full = fieldsClosed_ == 0 ? fieldColumns_ > w : fieldColumns_ >= w;
      // For a later field of width 8, "1.07" counts 5 columns with its opening TAB and gets 3
      // spaces; a text of 7 characters counts 8, is full and gets one.
      long padding = full ? 1 : std::max(0L, w - fieldColumns_);
      for (; padding > 0; --padding) {
        line_.chars.emplace_back(" ");
        // Padding raises the count to one past the width at most, which is enough for the next
        // character to break the line.
        if (line_.columns <= width_) ++line_.columns;
      }
      line_.chars.emplace_back("\t");
      ++line_.columns;
      ++fieldsClosed_;
      fieldColumns_ = 1;  // the opening TAB is the field's first column
      return;
    }
    line_.chars.push_back(c);
    ++line_.columns;
    ++fieldColumns_;
  }

  // Finish stores a line even for an empty text, so the result has at least one; MainHeaderLines
  // relies on that. The lines are moved out, so a Wrapper serves a single text.
  std::vector<std::string> End() {
    Finish();
    return std::move(lines_);
  }

 private:
  void Break() {
    auto& cs = line_.chars;
    long at = -1;
    // In field mode only a TAB is a regular place to cut, so that the unfinished field moves down
    // in one piece.
    for (long k = static_cast<long>(cs.size()) - 1; k >= 0; --k) {
      if (cs[k] == "\t" || (!fieldMode_ && cs[k] == " ")) {
        at = k;
        break;
      }
    }
    size_t keep = 0, resume = 0;
    if (at >= 0) {
      keep = static_cast<size_t>(at);
      resume = keep + 1;
    } else if (!fieldMode_) {
      // A negative width, from margins wider than the page, counts as 0; cast to size_t it would
      // become huge.
      keep = resume = std::min(cs.size(), static_cast<size_t>(std::max(width_, 0)));
    } else {
      // No TAB is left on the line when one field alone outgrows it. It is cut at its first space
      // if that lies within the width, else at the width.
      const auto space = std::find(cs.begin(), cs.end(), std::string(" "));
      const size_t first = static_cast<size_t>(space - cs.begin());
      if (space != cs.end() && first < static_cast<size_t>(std::max(width_, 0))) {
        keep = first;
        resume = first + 1;  // the space is dropped
      } else {
        keep = resume = std::min(cs.size(), static_cast<size_t>(std::max(width_, 0)));
      }
    }
    Line next;
    next.chars.assign(cs.begin() + static_cast<long>(resume), cs.end());
    // The count restarts from the characters carried over; the padding and TABs before the cut no
    // longer matter.
    next.columns = static_cast<long>(next.chars.size());
    next.beganAtBreak = true;
    cs.resize(keep);
    Finish();
    line_ = std::move(next);
  }

  void Finish() {
    std::string text;
    size_t length = 0;
    for (const std::string& c : line_.chars) {
      if (c == "\t" && fieldMode_) continue;  // a field end prints nothing
      text += c;
      ++length;
    }
    // A continuation shorter than the width is filled from the left: 3 characters at width 10 get
    // 7 spaces in front.
    if (align_ && line_.beganAtBreak && length < static_cast<size_t>(std::max(width_, 0)))
      text.insert(0, static_cast<size_t>(width_) - length, ' ');
    lines_.push_back(std::move(text));
  }

  int width_;
  bool fieldMode_;
  bool align_;
  Line line_;
  // Counts over the whole text, not per line: neither a break nor a newline resets it, and it
  // stops at the four fields that have a width.
  int fieldsClosed_ = 0;
  long fieldColumns_ = 0;
  std::vector<std::string> lines_;
};

// An inch is 2540 hundredths of a millimetre: 20 mm at 300 dots per inch is 20 * 100 * 300 / 2540
// = 236.2, rounded to 236.
long MillimetresToUnits(int mm, int dotsPerInch) {
  return std::lround(static_cast<double>(mm) * 100.0 * dotsPerInch / 2540.0);
}

long CeilDiv(long a, long b) { return b <= 0 ? 0 : (a + b - 1) / b; }

}  // namespace

// Side margins stay in device units, while top and bottom margins are rounded up to whole lines:
// 236 units at a line height of 50 make 5 lines. Line height and character width are raised to at
// least 1 because they are divisors.
PageMeasure MeasurePage(const PrintMetrics& metrics, const PrintSettings& settings) {
  PageMeasure m;
  m.lineHeight = std::max(1, metrics.lineHeight);
  m.pageHeight = metrics.pageHeight;
  m.pageWidth = metrics.pageWidth;
  m.linesPerPage = m.pageHeight / m.lineHeight;
  m.leftOffset = static_cast<int>(MillimetresToUnits(settings.leftMargin, metrics.dotsPerInchX));
  m.rightOffset = static_cast<int>(MillimetresToUnits(settings.rightMargin, metrics.dotsPerInchX));
  m.topLines = static_cast<int>(CeilDiv(MillimetresToUnits(settings.topMargin, metrics.dotsPerInchX), m.lineHeight));
  m.bottomLines =
      static_cast<int>(CeilDiv(MillimetresToUnits(settings.bottomMargin, metrics.dotsPerInchX), m.lineHeight));
  m.charsPerLine = (m.pageWidth - m.leftOffset - m.rightOffset) / std::max(1, metrics.averageWidth);
  return m;
}

std::vector<std::string> WrapText(std::string_view text, int width, bool fieldMode, bool align) {
  Wrapper wrapper(width, fieldMode, align);
  for (const std::string& c : SplitChars(text)) wrapper.Take(c);
  return wrapper.End();
}

// Returns the index of the first entry of each page. The entry that reaches or passes `room` still
// belongs to its page and the next one opens a new page. Five one-line entries with room 2 and a
// 19-line main header give {0, 2}: the second page has room 21. An empty list gives {0}, one page.
std::vector<size_t> PaginateEntries(const std::vector<int>& entryLines, long room, int mainHeaderLines,
                                    bool mainHeader) {
  std::vector<size_t> starts{0};
  long used = 0;
  bool firstEnd = true;
  for (size_t i = 0; i < entryLines.size(); ++i) {
    used += entryLines[i];
    // A page without room (negative) never ends: everything stays on page 1.
    if (room >= 0 && used >= room) {
      if (firstEnd && mainHeader) room += mainHeaderLines;  // later pages have no main header
      firstEnd = false;
      starts.push_back(i + 1);
      used = 0;
    }
  }
  // The last entry filled its page: no empty page after it.
  if (starts.size() > 1 && starts.back() == entryLines.size()) starts.pop_back();
  return starts;
}

std::string FooterTimeText(std::time_t when, ENumericLocale locale) {
  std::tm local{};
  localtime_r(&when, &local);
  // "%d %B %Y, %I:%M %p." with the month named in the program's locale (strftime would name it
  // in the process's C locale: English on a German page).
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  // Hours 0 and 12 are both written as 12, so five past midnight is 12:05 AM. tm_mon counts from
  // 0, hence the + 1.
  return FormatC("%02d ", local.tm_mday) + MonthName(local.tm_mon + 1, locale) +
         FormatC(" %04d, %02d:%02d %s.", local.tm_year + 1900, hour12, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
}

CParamPrinter::CParamPrinter(KeyCompare compare) : compare_(std::move(compare)) {
  // By default the list's natural order: "1.2" before "1.10".
  if (!compare_) compare_ = [](std::string_view a, std::string_view b) { return NaturalCompare(a, b, true); };
}

// Keeps only the pointer, so the set must stay alive while it is the source. entries_ is left as
// it was until BuildPrintList runs.
void CParamPrinter::SetSource(const CParamSet* set, std::string displayLanguage) {
  set_ = set;
  displayLanguage_ = std::move(displayLanguage);
}

std::string CParamPrinter::ChoosePrintLanguage() const {
  const CEdsFile* sheet = set_ ? set_->GetEdsFile() : nullptr;
  if (!sheet) return "English";
  const auto& languages = sheet->GetSupportedLanguages();
  return std::find(languages.begin(), languages.end(), displayLanguage_) != languages.end() ? displayLanguage_
                                                                                            : "English";
}

void CParamPrinter::BuildPrintList() {
  entries_.clear();
  printLanguage_ = ChoosePrintLanguage();
  const CEdsFile* sheet = set_ ? set_->GetEdsFile() : nullptr;
  if (!sheet) return;
  for (const auto& [name, info] : sheet->GetNormalParams()) {
    bool admit = false;
    // 0 takes each parameter, 1 those that differ from their default, 2 those with a screen text
    // that are neither read-only nor constant; another value takes none. The favourites setting
    // can only narrow the choice.
    switch (settings_.option) {
      case 0: admit = true; break;
      case 1: admit = set_->IsNonDefault(name); break;
      case 2:
        admit = !info->GetScreen().empty() && info->GetAccess() != READ_ONLY && info->GetAccess() != ACCESS_CONST;
        break;
      default: break;
    }
    if (admit && settings_.favouritesOnly)
      admit = std::find(favourites_.begin(), favourites_.end(), name) != favourites_.end();
    // The data sheet owns the parameters, so entries_ must not be used after the sheet is gone.
    if (admit) entries_.push_back(info.get());
  }
  const auto compare = [this](std::string_view a, std::string_view b) {
    return compare_ ? compare_(a, b) : a.compare(b);
  };
  const std::string language = printLanguage_;
  std::stable_sort(entries_.begin(), entries_.end(), [&](const CParamInfo* a, const CParamInfo* b) {
    const std::string& sa = a->GetScreen();
    const std::string& sb = b->GetScreen();
    // Parameters with a screen text come before those without; then the screen decides, and the
    // long name when the screens are the same text. Full ties keep the order of the sheet.
    if (!sa.empty() && sb.empty()) return true;
    if (sa.empty() != sb.empty()) return false;
    if (sa != sb) return compare(sa, sb) < 0;
    std::string la, lb;
    a->GetLongName(language, la);
    b->GetLongName(language, lb);
    return compare(la, lb) < 0;
  });
}

// Builds the field-mode input of WrapText: mark, screen and long name each closed by a TAB, then
// value and unit as the open last part. A changed 1.07 reading 540 V becomes "#", TAB, "1.07",
// TAB, its name, TAB, "540 V". The language is printLanguage_, so the callers choose it first.
std::string CParamPrinter::EntryText(const CParamInfo& info) const {
  const std::string& name = info.GetSystemName();
  std::string text = set_ && set_->IsNonDefault(name) ? "#" : "";
  text += "\t" + info.GetScreen() + "\t";
  std::string longName;
  info.GetLongName(printLanguage_, longName);
  text += longName + "\t";
  text += set_ ? ValueText(*set_, name, printLanguage_) : std::string();
  std::string unit;
  if (!info.GetUnit(printLanguage_, unit) || unit == "NO_UNIT") unit.clear();
  // Cut by characters, so a multi-byte one is not split.
  text += " " + FirstChars(unit, 16);
  return text;
}

std::string CParamPrinter::PageHeaderText() const {
  if (!set_) return std::string();
  std::string text;
  if (const auto model = set_->GetModelInfo()) text += model->name + "  " + DotToRadix(model->size) + "  ";
  const CEdsFile* sheet = set_->GetEdsFile();
  text += LoadString(STR_SW) + RadixToDot(FormatDouble("%.1f", sheet ? sheet->GetSoftwareVersion() : 0.0)) + "  ";
  const CParamFileInfo& info = set_->GetFileInfo();
  // Any text other than exactly "OFF" adds the mark.
  if (info.limpModel != "OFF") text += "LMS  ";
  if (info.limpSoftwareVersion != "OFF") text += "LSV  ";
  return text;
}

int CParamPrinter::MainHeaderLines(int charsPerLine) const {
  if (!set_) return 14 + 5;
  const CParamFileInfo& info = set_->GetFileInfo();
  // Fixed lines of the block PrintPage draws: six section titles, six blank lines after the
  // sections, one line for the serial number and the title of the parameter list, 6 + 6 + 1 + 1 =
  // 14. The wrapped lines of the other five texts are added; without a set each of them is one
  // empty line, hence 14 + 5 above.
  int lines = 14;
  for (const std::string* text :
       {&info.location, &info.motorManufacturer, &info.motorModel, &info.motorWiring, &info.comments})
    lines += static_cast<int>(WrapText(*text, charsPerLine, false, false).size());
  return lines;
}

// With 60 lines, margins of 5 lines each, page header and footer and a 19-line main header this is
// 60 - 10 - 6 - 19 = 25, and 44 on later pages. It can be negative on small paper, which
// PaginateEntries answers with a single page.
long CParamPrinter::RoomOnFirstPage(const PageMeasure& m) const {
  long room = static_cast<long>(m.linesPerPage) - m.topLines - m.bottomLines;
  if (settings_.pageHeader) room -= 3;
  if (settings_.pageFooter) room -= 3;
  if (settings_.mainHeader) room -= MainHeaderLines(m.charsPerLine);
  return room;
}

std::vector<size_t> CParamPrinter::PageStarts(const PageMeasure& m) const {
  std::vector<int> lines;
  lines.reserve(entries_.size());
  for (const CParamInfo* info : entries_)
    lines.push_back(static_cast<int>(WrapText(EntryText(*info), m.charsPerLine, true, true).size()));
  return PaginateEntries(lines, RoomOnFirstPage(m), MainHeaderLines(m.charsPerLine), settings_.mainHeader);
}

// Returns at least 1, even for an empty list. It counts what BuildPrintList last collected.
int CParamPrinter::Paginate(IPrintCanvas& canvas) {
  const PageMeasure m = MeasurePage(canvas.Metrics(), settings_);
  printLanguage_ = ChoosePrintLanguage();
  return static_cast<int>(PageStarts(m).size());
}

bool CParamPrinter::HasRoomForEntries(IPrintCanvas& canvas) {
  if (entries_.empty()) return true;
  const PageMeasure m = MeasurePage(canvas.Metrics(), settings_);
  printLanguage_ = ChoosePrintLanguage();
  // With less than one line PrintPage would reach its limit before the first entry and leave the
  // entries out.
  return RoomOnFirstPage(m) >= 1;
}

// `page` counts from 1. A number past the last page draws the headers and footer without entries.
// The page starts are worked out afresh on each call, so pages can be drawn in any order.
void CParamPrinter::PrintPage(IPrintCanvas& canvas, int page, std::time_t when) {
  const PageMeasure m = MeasurePage(canvas.Metrics(), settings_);
  printLanguage_ = ChoosePrintLanguage();
  const int lh = m.lineHeight;
  const int right = m.pageWidth - m.rightOffset;
  // In lines from the top of the page; multiplied by lh when drawn.
  long y = m.topLines;
  if (settings_.pageHeader) {
    canvas.DrawText(m.leftOffset, static_cast<int>(y * lh), PageHeaderText());
    const std::string description = set_ ? set_->GetFileInfo().description : std::string();
    canvas.DrawText(right - canvas.TextWidth(description), static_cast<int>(y * lh), description);
    canvas.DrawLine(m.leftOffset, static_cast<int>((y + 1) * lh), right, static_cast<int>((y + 1) * lh));
    // Under the rule, what the mark in front of an entry means.
    const std::string note = LoadString(STR_PRINT_MARK_NOTE);
    canvas.DrawText(right - canvas.TextWidth(note), static_cast<int>((y + 1) * lh), note);
    // The same 3 lines that RoomOnFirstPage takes off for the page header.
    y += 3;
  }
  if (page == 1 && settings_.mainHeader) {
    // Stands in when there is no set. It has to live as long as `sections`, which points into it.
    const CParamFileInfo empty;
    const CParamFileInfo& info = set_ ? set_->GetFileInfo() : empty;
    const std::pair<int, const std::string*> sections[] = {
        {STR_SERIAL_NUMBER, &info.serialNumber},
        {STR_LOCATION, &info.location},
        {STR_MOTOR_MANUFACTURER, &info.motorManufacturer},
        {STR_MOTOR_MODEL, &info.motorModel},
        {STR_MOTOR_WIRING, &info.motorWiring},
        {STR_COMMENTS, &info.comments},
    };
    long py = y * lh;
    // Draws an underlined title, the wrapped text and a blank line, moving py down by the number
    // of text lines plus 2. MainHeaderLines counts on that.
    auto section = [&](int titleId, const std::string& text) {
      const std::string title = LoadString(titleId);
      canvas.DrawText(m.leftOffset, static_cast<int>(py), title);
      py += lh;
      canvas.DrawLine(m.leftOffset, static_cast<int>(py - 5), m.leftOffset + canvas.TextWidth(title),
                      static_cast<int>(py - 5));
      for (const std::string& line : WrapText(text, m.charsPerLine, false, false)) {
        canvas.DrawText(m.leftOffset, static_cast<int>(py), line);
        py += lh;
      }
      py += lh;
    };
    for (const auto& [id, text] : sections) section(id, *text);
    // The list is the body of the last section: its title only.
    const std::string title = LoadString(STR_PARAMETER_VALUES);
    canvas.DrawText(m.leftOffset, static_cast<int>(py), title);
    canvas.DrawLine(m.leftOffset, static_cast<int>(py + lh - 5), m.leftOffset + canvas.TextWidth(title),
                    static_cast<int>(py + lh - 5));
    // Moves to the line after the list title by the counted height, not by py, to stay in step
    // with the pagination.
    y += MainHeaderLines(m.charsPerLine);
  }
  // In the example of 60 lines this is 60 - 5 - 3 = 52. The list on page 1 begins at 5 + 3 + 19 =
  // 27, which leaves the 25 lines of RoomOnFirstPage.
  const long limit = static_cast<long>(m.linesPerPage) - m.bottomLines - (settings_.pageFooter ? 3 : 0);
  const std::vector<size_t> starts = PageStarts(m);
  if (page >= 1 && static_cast<size_t>(page) <= starts.size()) {
    // `starts` is indexed from 0, so starts[page] is where the following page begins.
    const size_t end = static_cast<size_t>(page) < starts.size() ? starts[page] : entries_.size();
    // The limit is tested before an entry, not before each of its lines: an entry once begun is
    // drawn whole, just as PaginateEntries keeps it on the page it overfills.
    for (size_t i = starts[page - 1]; i < end && y < limit; ++i) {
      for (const std::string& line : WrapText(EntryText(*entries_[i]), m.charsPerLine, true, true)) {
        canvas.DrawText(m.leftOffset, static_cast<int>(y * lh), line);
        ++y;
      }
    }
  }
  if (settings_.pageFooter) {
    const int footerY = m.pageHeight - (m.bottomLines + 1) * lh;
    canvas.DrawLine(m.leftOffset, footerY, right, footerY);
    canvas.DrawText(m.leftOffset, footerY + lh, FooterTimeText(when, GetNumericLocale()));
    const std::string pages = LoadString(STR_PAGE) + "  " + std::to_string(page) + "  " + LoadString(STR_OF) + "  " +
                              std::to_string(starts.size());
    canvas.DrawText(right - canvas.TextWidth(pages), footerY + lh, pages);
  }
}

}  // namespace korvane
