/*
 * Turns the parameters of a set into rows that can be sorted, searched, filtered and compared with
 * a drive, keeping no state between calls. Sorting runs from ListSortKey, the text of a cell,
 * through NaturalSortKey, its byte form, to SortRowsOnKeys, which orders the row pointers.
 * NaturalCompare gives the same order without keys, so a change to its rules must be made in the
 * key builders too. A search takes its row order from SearchVisitOrder and tests the texts of each
 * visited row with FindTextMatches.
 */
#include "ParamListLogic.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "MessageIds.h"
#include "ParamInfo.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "Strings.h"

namespace korvane {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // tolower is undefined for negative values other than EOF, so bytes above 0x7F go through
    // unsigned char first.
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Digit runs compared by value without converting them: a run longer than any integer type
// still orders correctly. Leading zeros do not count.
int CompareDigitRuns(std::string_view a, std::string_view b) {
  while (!a.empty() && a.front() == '0') a.remove_prefix(1);
  while (!b.empty() && b.front() == '0') b.remove_prefix(1);
  // With the zeros gone the longer run is the larger number: "0012" against "9" is two digits
  // against one. Runs of equal length order as text.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Cuts the leading run of digits, or of non-digits, off `text` and returns it as a view into the
// same characters. The run is empty when the text begins with the other kind, so callers can
// alternate the two kinds without looking ahead.
std::string_view TakeRun(std::string_view& text, bool digits) {
  size_t i = 0;
  while (i < text.size() && IsDigit(text[i]) == digits) ++i;
  std::string_view run = text.substr(0, i);
  text.remove_prefix(i);
  return run;
}

}  // namespace

std::string LowerText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Each round takes a letter run and then a digit run from both texts, which shortens a non-empty
// text by at least one character, so the loop ends. "1.2" against "1.10" ties on "1" and "." and
// is settled by 2 before 10. "A1B" comes before "A1" when ascending, because "A1" runs out first.
int NaturalCompare(std::string_view a, std::string_view b, bool ascending) {
  const int sign = ascending ? 1 : -1;
  for (;;) {
    if (a.empty() && b.empty()) return 0;
    // An empty text sorts after any other when ascending.
    if (a.empty()) return sign;
    if (b.empty()) return -sign;
    const int letters = CompareNoCase(TakeRun(a, false), TakeRun(b, false));
    if (letters != 0) return sign * letters;
    const int numbers = CompareDigitRuns(TakeRun(a, true), TakeRun(b, true));
    if (numbers != 0) return sign * numbers;
  }
}

namespace {

// Key bytes: a letter run is its lower-case bytes (0x00/0x01 and 0xFE/0xFF escaped with a
// second byte) closed by 0x00, so that a shorter run sorts first; a digit run is its length
// without leading zeros (four bytes, high first) and those digits; the end of the text is 0xFF,
// above the first byte of any run, so that the text that runs out sorts last.
void AppendLetterKey(std::string& key, std::string_view run) {
  for (const char ch : run) {
    const auto c = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(ch)));
    // 0x00 becomes 0x01 0x01 and 0x01 becomes 0x01 0x02, so neither is mistaken for the closing
    // 0x00 and both still sort below 0x02.
    if (c <= 0x01) {
      key += '\x01';
      key += static_cast<char>(c + 1);
    } else if (c >= 0xFE) {
      // 0xFF becomes 0xFE 0x02, which keeps it below the 0xFF that marks the end of the text.
      key += '\xFE';
      key += static_cast<char>(c - 0xFE + 1);
    } else {
      key += static_cast<char>(c);
    }
  }
  key += '\0';
}

void AppendDigitKey(std::string& key, std::string_view run) {
  while (!run.empty() && run.front() == '0') run.remove_prefix(1);
  const auto n = static_cast<uint32_t>(run.size());
  // The high byte goes first so that comparing bytes compares the lengths as numbers.
  for (int shift = 24; shift >= 0; shift -= 8) key += static_cast<char>((n >> shift) & 0xFF);
  key.append(run);
}

}  // namespace

// Follows the rounds of NaturalCompare and writes both runs even when one is empty, so that two
// keys stay in step. "1.10" gives an empty letter run, length 1 and "1", then "." closed by 0x00,
// length 2 and "10", then 0xFF.
std::string NaturalSortKey(std::string_view text) {
  std::string key;
  key.reserve(text.size() + 8);
  while (!text.empty()) {
    AppendLetterKey(key, TakeRun(text, false));
    AppendDigitKey(key, TakeRun(text, true));
  }
  key += '\xFF';
  return key;
}

std::string ListUnitText(const CParamSet& set, const CParamInfo& info, std::string_view language) {
  if (info.GetPrimaryType() == TYPE_NUMERICAL && !info.GetEntries().empty()) {
    const std::string value = ValueText(set, info.GetSystemName(), language);
    std::string name;
    // The English name is tried only where the entry has none in `language`.
    for (const CEnumEntry& e : info.GetEntries())
      if ((e.texts.Find(language, name) || e.texts.Find("English", name)) && name == value) return std::string();
  }
  return UnitText(info, language);
}

std::optional<std::string> DriveDifferenceText(const CParamSet& doc, const CParamSet& drive, const CParamInfo& info,
                                               std::string_view language) {
  const std::string& name = info.GetSystemName();
  if (!info.IsReadable() || !info.IsWritable()) return std::nullopt;
  // A value missing on either side is no difference.
  if (!doc.HasValue(name) || !drive.HasValue(name)) return std::nullopt;
  const std::string docText = ValueText(doc, name, language);
  const std::string driveText = ValueText(drive, name, language);
  const double docRaw = doc.GetRawForDrive(name);
  const double driveRaw = drive.GetRawForDrive(name);
  // Scaling there and back may leave a last-digit trace on an equal register value.
  const double tolerance = 1e-9 * std::max(1.0, std::max(std::fabs(docRaw), std::fabs(driveRaw)));
  // Both tests must agree: a register difference too small for the text still counts, and the
  // returned text then looks like the document's own. The tolerance grows with the value, 5e-5 for
  // a raw 50000, and is 1e-9 for values up to 1.
  if (docText == driveText && std::fabs(docRaw - driveRaw) <= tolerance) return std::nullopt;
  // The unit is judged by the drive's value, which may show as a special-value name where the
  // document's does not.
  const std::string unit = ListUnitText(drive, info, language);
  return unit.empty() ? driveText : driveText + " " + unit;
}

ReportRows ComparisonRows(const CParamSet& doc, const CParamSet& drive, const std::vector<const CParamInfo*>& rows,
                          const std::map<const CParamInfo*, std::string>& differences,
                          const std::function<bool(const std::string&)>& driveHolds, std::string_view language) {
  ReportRows table;
  table.push_back({LoadString(STR_COLUMN_SCREEN), LoadString(STR_COLUMN_DESCRIPTION), LoadString(STR_COLUMN_VALUE),
                   LoadString(STR_COLUMN_DRIVE), LoadString(STR_COLUMN_UNIT), LoadString(STR_COLUMN_DIFFERS)});
  for (const CParamInfo* info : rows) {
    const std::string& name = info->GetSystemName();
    // An empty `driveHolds` function leaves the drive column empty in each row.
    table.push_back({info->GetScreen(), ListSortKey(doc, *info, kColDescription, language),
                     ValueText(doc, name, language),
                     driveHolds && driveHolds(name) ? ValueText(drive, name, language) : std::string(),
                     ListUnitText(doc, *info, language), differences.count(info) ? "1" : "0"});
  }
  return table;
}

std::string ListSortKey(const CParamSet& set, const CParamInfo& info, int column, std::string_view language) {
  std::string text;
  switch (column) {
    case kColAccess: return std::to_string(static_cast<int>(info.GetAccess()));
    case kColScreen: return info.GetScreen();
    case kColDescription:
      if (!info.GetLongName(language, text)) info.GetLongName("English", text);
      return text;
    case kColValue: return ValueText(set, info.GetSystemName(), language);
    // The parameter's own unit, even where ListUnitText leaves the cell empty.
    case kColUnit: return UnitText(info, language);
    // An empty text sorts last when ascending, so changed values come first.
    case kColModified: return set.IsNonDefault(info.GetSystemName()) ? "#" : "";
    default: return text;
  }
}

void SortListRows(std::vector<const CParamInfo*>& rows, const CParamSet& set, int column, bool ascending,
                  std::string_view language) {
  // Keys once per row, in a form that compares as plain bytes.
  std::unordered_map<const CParamInfo*, std::string> keys;
  keys.reserve(rows.size());
  // Building a key means looking up and formatting a value, so it is done once per row and not in
  // each comparison.
  for (const CParamInfo* info : rows) keys.emplace(info, NaturalSortKey(ListSortKey(set, *info, column, language)));
  SortRowsOnKeys(
      rows, [&keys](const CParamInfo* info) -> const std::string& { return keys.at(info); }, ascending);
}

// Only the addresses of the keys are kept, so `keyOf` must return references that stay valid until
// the sort is done. Descending order swaps the operands instead of reversing the result, which
// leaves rows with equal keys in their incoming order both ways.
void SortRowsOnKeys(std::vector<const CParamInfo*>& rows,
                    const std::function<const std::string&(const CParamInfo*)>& keyOf, bool ascending) {
  std::vector<std::pair<const std::string*, const CParamInfo*>> keyed;
  keyed.reserve(rows.size());
  for (const CParamInfo* info : rows) keyed.emplace_back(&keyOf(info), info);
  if (ascending)
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return *x.first < *y.first; });
  else
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return *y.first < *x.first; });
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = keyed[i].second;
}

// The last pass decides; as the sort is stable, rows with equal screens keep the description order
// of the pass before. Rows equal in both stay as they came.
void DefaultSortListRows(std::vector<const CParamInfo*>& rows, const CParamSet& set, std::string_view language) {
  SortListRows(rows, set, kColScreen, true, language);
  SortListRows(rows, set, kColDescription, true, language);
  SortListRows(rows, set, kColScreen, true, language);
}

bool FindTextMatches(std::string_view needle, std::string_view field, bool matchCase, bool wholeWord) {
  const std::string text = matchCase ? std::string(field) : LowerText(field);
  if (needle.empty()) return !wholeWord;
  size_t from = 0;
  while (from <= text.size()) {
    const size_t at = text.find(needle, from);
    if (at == std::string::npos) return false;
    if (!wholeWord) return true;
    const size_t end = at + needle.size();
    const bool spaceBefore = at == 0 || text[at - 1] == ' ';
    const bool spaceAfter = end == text.size() || text[end] == ' ';
    if (spaceBefore && spaceAfter) return true;
    // Moves on by one character so that a later whole word is still found: "x" in "xx x" fails at
    // 0 and 1 and matches at 3.
    from = at + 1;
  }
  return false;
}

// With 5 rows and the focus on row 2, searching down visits 3, 4, 0, 1, 2, so the focused row
// comes last; with select-all it is 2, 3, 4, 0, 1. Searching up visits 1, 0, 4, 3, 2.
std::vector<int> SearchVisitOrder(int rows, int focus, bool down, bool selectAll) {
  std::vector<int> order;
  if (rows <= 0) return order;
  const int step = down ? 1 : -1;
  const int base = focus < 0 ? 0 : focus;
  int n = focus;
  if (!selectAll) n += step;
  // Going up from row 0 the start is held at row 0, which gives 0, 4, 3, 2, 1 for 5 rows. Without
  // a focus (-1) the search starts at row 0 too.
  if (n < 0) n = 0;
  const int stopAt = base + step;
  bool wrapped = false;
  // Every row once at most, so a start at either end still finishes.
  while (static_cast<int>(order.size()) < rows) {
    if (n >= rows || n < 0) {
      if (rows == 1) break;
      n = down ? 0 : rows - 1;
      wrapped = true;
    }
    if (wrapped && n == stopAt) break;
    order.push_back(n);
    n += step;
  }
  return order;
}

// Direction and select-all come from the arguments; the fields of the same names in `options` are
// not read here. `rowTexts` is called once for each visited row.
SearchOutcome SearchListRows(int rows, int focus, std::string text, bool down, bool selectAll,
                             const FindOptions& options, const std::function<FindRowTexts(int)>& rowTexts) {
  SearchOutcome outcome;
  // FindTextMatches lower-cases only the field, so the needle has to be prepared here.
  if (!options.matchCase) text = LowerText(text);
  const bool filterModified = !(options.modified && options.unmodified);
  for (int row : SearchVisitOrder(rows, focus, down, selectAll)) {
    const FindRowTexts t = rowTexts(row);
    // With neither option set no row passes; with both set the filter is off.
    if (filterModified && !(t.nonDefault ? options.modified : options.unmodified)) continue;
    auto in = [&](const std::string& field) {
      return FindTextMatches(text, field, options.matchCase, options.wholeWord);
    };
    const bool match = (options.screens && in(t.screen)) || (options.descriptions && in(t.description)) ||
                       (options.values && in(t.value)) || (options.units && in(t.unit));
    if (!match) continue;
    // Matches are in visiting order, which after a wrap is not ascending. `found` is overwritten
    // at each match, so it ends as the last one with select-all and stays -1 when nothing matches.
    outcome.matches.push_back(row);
    outcome.found = row;
    if (!selectAll) break;
  }
  return outcome;
}

// The history is not shortened here, so its length is up to the caller.
void PushFindHistory(std::deque<std::string>& history, const std::string& text) {
  history.erase(std::remove(history.begin(), history.end(), text), history.end());
  history.push_front(text);
}

bool FilterMatches(std::string_view filter, const FindRowTexts& row) {
  if (filter.empty()) return true;
  const std::string needle = LowerText(filter);
  // The unit is not searched, unlike in the Find dialog's search.
  for (const std::string* field : {&row.screen, &row.description, &row.value})
    if (LowerText(*field).find(needle) != std::string::npos) return true;
  return false;
}

}  // namespace korvane
