#pragma once
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ReportTable.h"

namespace korvane {

class CParamInfo;
class CParamSet;

// The parameter list's six columns.
inline constexpr int kColAccess = 0;
inline constexpr int kColScreen = 1;
inline constexpr int kColDescription = 2;
inline constexpr int kColValue = 3;
inline constexpr int kColUnit = 4;
inline constexpr int kColModified = 5;
inline constexpr int kListColumns = 6;

// Natural order of mixed letters and numbers: runs of non-digits compare case-insensitively,
// runs of digits by their value (any length), an empty remainder sorts after a non-empty one
// when ascending. Negative when `a` sorts before `b` in the given direction.
int NaturalCompare(std::string_view a, std::string_view b, bool ascending);
// A byte string whose plain comparison orders texts as NaturalCompare does (ascending);
// equal texts in that order give equal keys. Sorting on these keys costs what sorting the
// texts themselves does.
std::string NaturalSortKey(std::string_view text);

// The text a row sorts by in a column: the access code as a number, screen, long name,
// value text, unit ("NO_UNIT" as empty), "#" for a changed value.
std::string ListSortKey(const CParamSet& set, const CParamInfo& info, int column, std::string_view language);

// The Unit cell: also empty for a numerical parameter whose value shows as one of its
// special-value names.
std::string ListUnitText(const CParamSet& set, const CParamInfo& info, std::string_view language);

// Stable sort of rows on keys made by NaturalSortKey (`keyOf` gives the key of a row).
void SortRowsOnKeys(std::vector<const CParamInfo*>& rows,
                    const std::function<const std::string&(const CParamInfo*)>& keyOf, bool ascending);
// Stable sort of rows on one column's keys.
void SortListRows(std::vector<const CParamInfo*>& rows, const CParamSet& set, int column, bool ascending,
                  std::string_view language);
// Screen, then Description, then Screen again: by screen, equal screens by description.
void DefaultSortListRows(std::vector<const CParamInfo*>& rows, const CParamSet& set, std::string_view language);

// The options the Find dialog keeps between searches.
struct FindOptions {
  bool up = false;
  bool down = true;
  bool matchCase = false;
  bool wholeWord = false;
  bool selectAll = false;
  bool descriptions = true;
  bool screens = true;
  bool units = false;
  bool values = false;
  bool modified = true;
  bool unmodified = true;
};

// Whether `needle` occurs in `field`; without match case the field is lower-cased first (the
// needle is taken as given). A whole-word occurrence has a space or the field's end on each
// side; an empty needle is no word.
bool FindTextMatches(std::string_view needle, std::string_view field, bool matchCase, bool wholeWord);

// Rows a search visits, in order: from the row after the focused one (or the focused one with
// select-all), wrapping around, each row at most once.
std::vector<int> SearchVisitOrder(int rows, int focus, bool down, bool selectAll);

// What a search needs to know about one row.
struct FindRowTexts {
  std::string screen;
  std::string description;
  std::string value;
  std::string unit;
  bool nonDefault = false;
};

struct SearchOutcome {
  int found = -1;            // the row to focus: the first match, or the last one with select-all
  std::vector<int> matches;  // every matching row visited (one without select-all)
};

// Searches for `text` (lower-cased here unless match case is set).
SearchOutcome SearchListRows(int rows, int focus, std::string text, bool down, bool selectAll,
                             const FindOptions& options, const std::function<FindRowTexts(int)>& rowTexts);

// Puts `text` first in a most-recent-first history, dropping an equal older entry.
void PushFindHistory(std::deque<std::string>& history, const std::string& text);

// The quick filter above the list: a row stays when its screen text, name or value text
// contains the filter, ignoring case. An empty filter keeps every row.
bool FilterMatches(std::string_view filter, const FindRowTexts& row);

// Compare with Drive: whether the value read from the drive into `drive` (a copy of the
// document's set, so of the same data sheet) differs from the document's, by the register
// value each would have on the drive or by the text the list shows. Nothing when they agree;
// otherwise the drive's value as the list would show it, with its unit. Only settings the
// file can give the drive count: a read-only value (a measurement, a status) follows the
// drive's work, and its file value is no setting that a write could make true.
std::optional<std::string> DriveDifferenceText(const CParamSet& doc, const CParamSet& drive, const CParamInfo& info,
                                               std::string_view language);

// A comparison as a table for saving: a header, then for each of `rows` its screen text,
// description, the file's value, the drive's value (empty where `driveHolds` says the drive's
// is not known), unit, and "1" for the rows in `differences`, else "0".
ReportRows ComparisonRows(const CParamSet& doc, const CParamSet& drive, const std::vector<const CParamInfo*>& rows,
                          const std::map<const CParamInfo*, std::string>& differences,
                          const std::function<bool(const std::string&)>& driveHolds, std::string_view language);

// Lower-case of the ASCII letters, other bytes unchanged.
std::string LowerText(std::string_view text);

}  // namespace korvane
