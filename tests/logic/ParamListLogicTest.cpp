/*
 * Checks the rules behind a parameter list: how texts sort, which rows a search visits and
 * matches, how a typed value is taken or refused, and where the number editor and its list go. In
 * the table-driven suites a struct holds the inputs and the expected result, a TestWithParam
 * fixture hands one struct to the test body, and INSTANTIATE_TEST_SUITE_P supplies the rows. Plain
 * tests and the SearchRows fixture cover cases that need a whole list or several calls in a row. A
 * search starts from the focused row and a direction, and its visiting order decides which match
 * is reported.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MessageIds.h"
#include "ParamListLogic.h"
#include "RangeEntry.h"

namespace korvane {
namespace {

// ---- natural order --------------------------------------------------------------------

struct OrderCase {
  // Texts in this table end at the first zero byte; the test of all pairs uses std::string for
  // texts that contain one.
  const char* a;
  const char* b;
  int ascending;  // sign of NaturalCompare(a, b, true)
};

class NaturalOrder : public ::testing::TestWithParam<OrderCase> {};

// A comparison promises only the sign of its result, not its size, so results are reduced to -1, 0
// or 1 before they are compared.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Swapping the texts and swapping the direction must each flip the sign. Sorting relies on this: a
// comparison that put both texts before each other would break the ordering std::stable_sort
// requires.
TEST_P(NaturalOrder, AscendingAndTheExactReverseDescending) {
  const OrderCase& c = GetParam();
  EXPECT_EQ(Sign(NaturalCompare(c.a, c.b, true)), c.ascending) << c.a << " vs " << c.b;
  EXPECT_EQ(Sign(NaturalCompare(c.b, c.a, true)), -c.ascending) << c.b << " vs " << c.a;
  EXPECT_EQ(Sign(NaturalCompare(c.a, c.b, false)), -c.ascending) << c.a << " vs " << c.b << " descending";
  // The keys are compared byte by byte, with no knowledge of numbers or letter case, so the key
  // itself must carry the natural order. Texts that compare as equal, such as "007" and "7", need
  // identical keys.
  EXPECT_EQ(Sign(NaturalSortKey(c.a).compare(NaturalSortKey(c.b))), c.ascending) << c.a << " vs " << c.b << " keys";
}

// The sort keys order every pair as the comparison does, with bytes that need escaping, runs
// of every kind and texts that run out at every point.
TEST(NaturalOrderKeys, EveryPairOrdersAsTheComparison) {
  // The text with a zero byte needs its explicit length, because a plain literal would end at that
  // byte. "\xFF" and "1" are two literals because a hex escape takes in all hex digits that
  // follow, so "\xFF1" would be read as one escape.
  const std::vector<std::string> texts = {"",
                                          "a",
                                          "A",
                                          "a1",
                                          "a1b",
                                          "a01b",
                                          "a1b2",
                                          "a10",
                                          "1",
                                          "01",
                                          "0",
                                          "00",
                                          "10",
                                          "9",
                                          "-5",
                                          "5 Hz",
                                          "5Hz",
                                          "P1.2",
                                          "P1.10",
                                          "1.25",
                                          "1.5",
                                          "x",
                                          "\xC3\xA4nderung",
                                          "\xC3\x84nderung",
                                          "z",
                                          std::string("a\0b", 3),
                                          std::string("a\x01", 2),
                                          "a\xFE",
                                          "a\xFF",
                                          "\xFF",
                                          "\xFF"
                                          "1",
                                          "123456789012345678901234567890",
                                          "123456789012345678901234567891",
                                          "#"};
  // Each text also meets itself and meets every other text in both orders, so ties and reversed
  // pairs are covered. PrintToString makes unprintable bytes readable in a failure message.
  for (const std::string& a : texts)
    for (const std::string& b : texts)
      EXPECT_EQ(Sign(NaturalSortKey(a).compare(NaturalSortKey(b))), Sign(NaturalCompare(a, b, true)))
          << ::testing::PrintToString(a) << " vs " << ::testing::PrintToString(b);
}

// Texts are compared run by run, and a digit run counts as a whole number. "1.5" therefore comes
// before "1.25", because 5 is less than 25; the point does not make a decimal fraction. Leading
// zeros do not count, so "x08" comes before "x9", and letter case does not count either.
INSTANTIATE_TEST_SUITE_P(Cases, NaturalOrder,
                         ::testing::Values(OrderCase{"P2", "P10", -1}, OrderCase{"1.5", "1.25", -1},
                                           OrderCase{"1.2", "1.10", -1}, OrderCase{"1.9", "1.10", -1},
                                           // the shorter text runs out after equal runs: empty sorts last
                                           OrderCase{"P1", "P1.2", 1},
                                           // one letter run compared as a whole
                                           OrderCase{"Ab", "Abc", -1}, OrderCase{"5", "-5", -1}, OrderCase{"", "", 0},
                                           OrderCase{"", "a", 1}, OrderCase{"", "0", 1}, OrderCase{"abc", "ABC", 0},
                                           OrderCase{"p2", "P10", -1}, OrderCase{"007", "7", 0},
                                           OrderCase{"x08", "x9", -1},
                                           // digit runs beyond any integer type still compare by value
                                           OrderCase{"P123456789012345678901", "P123456789012345678902", -1},
                                           OrderCase{"99999999999999999999999", "100000000000000000000000", -1},
                                           OrderCase{"A00000000000000000000000000001", "A1", 0}, OrderCase{"B", "a", 1},
                                           OrderCase{"#", "", -1}));

TEST(NaturalOrderSort, ScreensSortNaturallyAndEmptyLast) {
  std::vector<std::string> texts = {"1.10", "", "P10", "1.2", "P2", "1.9"};
  // The comparator must be a strict "less than". With <= 0 it would call equal texts less than
  // each other, which std::stable_sort does not allow.
  std::stable_sort(texts.begin(), texts.end(),
                   [](const std::string& a, const std::string& b) { return NaturalCompare(a, b, true) < 0; });
  EXPECT_EQ(texts, (std::vector<std::string>{"1.2", "1.9", "1.10", "P2", "P10", ""}));
  std::stable_sort(texts.begin(), texts.end(),
                   [](const std::string& a, const std::string& b) { return NaturalCompare(a, b, false) < 0; });
  // Descending order reverses the whole comparison, so the empty text moves to the front instead
  // of staying last.
  EXPECT_EQ(texts, (std::vector<std::string>{"", "P10", "P2", "1.10", "1.9", "1.2"}));
}

// ---- search ---------------------------------------------------------------------------

struct VisitCase {
  // A focus of -1 means that no row has the focus.
  int rows, focus;
  bool down, selectAll;
  std::vector<int> visits;
};

class SearchVisits : public ::testing::TestWithParam<VisitCase> {};

TEST_P(SearchVisits, EachRowOnceAndTheVisitEnds) {
  const VisitCase& c = GetParam();
  // The whole sequence is compared, so a row visited twice, a missing row and a visit that goes on
  // too long all fail.
  EXPECT_EQ(SearchVisitOrder(c.rows, c.focus, c.down, c.selectAll), c.visits);
}

// With the focus on row 1 of 4, a downward search visits 2, 3, 0 and then 1, so the focused row
// comes last and a repeated search moves on to the next match. With select-all the focused row
// comes first: 1, 2, 3, 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchVisits,
    ::testing::Values(VisitCase{0, -1, true, false, {}}, VisitCase{4, 1, true, false, {2, 3, 0, 1}},
                      VisitCase{4, 1, false, false, {0, 3, 2, 1}}, VisitCase{4, 1, true, true, {1, 2, 3, 0}},
                      VisitCase{4, 1, false, true, {1, 0, 3, 2}},
                      // no focus: downwards from the top, upwards from row 0 round the end
                      VisitCase{4, -1, true, false, {0, 1, 2, 3}}, VisitCase{4, -1, false, false, {0, 3, 2, 1}},
                      // starting at the end in the search direction
                      VisitCase{4, 3, true, false, {0, 1, 2, 3}}, VisitCase{4, 0, false, false, {0, 3, 2, 1}},
                      VisitCase{3, 2, true, true, {2, 0, 1}},
                      // one row: downwards without select-all wraps at once and visits nothing
                      VisitCase{1, 0, true, false, {}}, VisitCase{1, 0, true, true, {0}},
                      VisitCase{1, 0, false, false, {0}}, VisitCase{1, -1, true, false, {0}}));

// The needle is the text searched for and the field is the text it is looked for in; swapping them
// changes the result.
struct MatchCase {
  const char* needle;
  const char* field;
  bool matchCase, wholeWord, expected;
};

class FindMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FindMatching, Table) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(FindTextMatches(c.needle, c.field, c.matchCase, c.wholeWord), c.expected)
      << '"' << c.needle << "\" in \"" << c.field << '"';
}

// A hyphen does not end a word but a space does: as a whole word, "speed" is found in "max speed
// limit" and not in "max-speed". An empty needle matches any field in these rows, even an empty
// one, until whole words are asked for; then it matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindMatching,
    ::testing::Values(
        MatchCase{"speed", "Motor Speed", false, false, true}, MatchCase{"speed", "Motor Speed", true, false, false},
        MatchCase{"Speed", "Motor Speed", true, false, true}, MatchCase{"speed", "Speedy motor", false, true, false},
        // a later whole-word occurrence after a partial one still counts
        MatchCase{"speed", "speedy speed", false, true, true}, MatchCase{"speed", "max speed limit", false, true, true},
        MatchCase{"speed", "max-speed", false, true, false}, MatchCase{"", "anything", false, false, true},
        MatchCase{"", "", false, false, true}, MatchCase{"", "a b", false, true, false},
        MatchCase{"", "", false, true, false}, MatchCase{"x", "", false, false, false}));

// GoogleTest builds a new fixture for each test, so options changed in one test do not reach the
// next.
class SearchRows : public ::testing::Test {
 protected:
  // The row texts are fetched through a callback by row number, so the search needs only the row
  // count and not the list itself.
  SearchOutcome Search(const std::string& text, int focus, bool down, bool selectAll) {
    return SearchListRows(static_cast<int>(rows_.size()), focus, text, down, selectAll, options_,
                          [this](int r) { return rows_[r]; });
  }
  // The last field marks a row as modified, here rows 1 and 3. "speed" occurs in rows 0 and 2 and
  // "ramp" in rows 2 and 3, so each filter changes which row is found.
  std::vector<FindRowTexts> rows_ = {
      {"P1", "Motor speed", "100", "rpm", false},
      {"P2", "Max torque", "50", "%", true},
      {"P3", "Speed ramp", "2.0", "s", false},
      {"P4", "Ramp mode", "Linear", "NO_UNIT", true},
  };
  FindOptions options_;
};

TEST_F(SearchRows, DownUpAndSelectAll) {
  // The search starts below the focus: row 1 does not match and row 2 does. Row 0 contains "speed"
  // too but would come up only after the wrap.
  EXPECT_EQ(Search("Speed", 0, true, false).found, 2);
  EXPECT_EQ(Search("speed", 2, true, false).found, 0);  // wraps
  EXPECT_EQ(Search("speed", 2, false, false).found, 0);
  // Select-all starts on the focused row and collects the matches in the order visited. "found"
  // then holds the last of them, row 2, not the first. Row 2 is spelled "Speed", so case is
  // ignored by default.
  const SearchOutcome all = Search("speed", 0, true, true);
  EXPECT_EQ(all.matches, (std::vector<int>{0, 2}));
  EXPECT_EQ(all.found, 2);
  EXPECT_EQ(Search("absent", 1, true, false).found, -1);
}

// Each option stays set for the checks after it, so the order of these lines matters; a check
// moved elsewhere would run with other options.
TEST_F(SearchRows, FieldsAndModifiedFilters) {
  options_.descriptions = false;
  EXPECT_EQ(Search("speed", -1, true, false).found, -1);
  options_.values = true;
  EXPECT_EQ(Search("linear", -1, true, false).found, 3);
  options_.units = true;
  EXPECT_EQ(Search("no_unit", -1, true, false).found, 3);
  options_.descriptions = true;
  options_.unmodified = false;
  // Only the modified rows 1 and 3 are left, and neither contains "speed". Searching for "ramp"
  // from row 0 then passes over row 2, which is unmodified, and finds row 3.
  EXPECT_EQ(Search("speed", 3, true, true).matches, std::vector<int>{});
  EXPECT_EQ(Search("ramp", 0, true, false).found, 3);
  options_.unmodified = true;
  options_.modified = false;
  // With the modified rows left out instead, row 2 is the only one that contains "ramp".
  EXPECT_EQ(Search("ramp", 0, true, false).found, 2);
  options_.matchCase = true;
  // With case respected, "Speed ramp" in row 2 no longer counts, which leaves row 0.
  EXPECT_EQ(Search("speed", -1, true, true).matches, std::vector<int>{0});
}

// Pushing a text that is already in the history moves it to the front, so "speed" is held once
// although it was pushed twice.
TEST(FindHistory, MostRecentFirstWithoutRepeats) {
  std::deque<std::string> h;
  PushFindHistory(h, "speed");
  PushFindHistory(h, "ramp");
  PushFindHistory(h, "speed");
  EXPECT_EQ(h, (std::deque<std::string>{"speed", "ramp"}));
}

// Part of a text is enough: "p1" matches the screen number "P12" and "lin" the value "Linear". An
// empty filter lets the row through.
TEST(ListFilter, ScreenNameOrValueIgnoringCase) {
  const FindRowTexts row{"P12", "Motor Speed", "Linear", "rpm", false};
  EXPECT_TRUE(FilterMatches("", row));
  EXPECT_TRUE(FilterMatches("p1", row));
  EXPECT_TRUE(FilterMatches("SPEED", row));
  EXPECT_TRUE(FilterMatches("lin", row));
  EXPECT_FALSE(FilterMatches("rpm", row));  // the unit is not looked at
  EXPECT_FALSE(FilterMatches("torque", row));
}

// ---- what a refused text is told -----------------------------------------------------

// A parameter of 0.0..3000.0 s (unit "s"), typed with the separator of the display language.
struct TypedCase {
  // The separator and the unit belong to the rule, not to the typed text, so the same text can be
  // valid in one row and refused in another: "5,5" passes with a comma as separator and fails with
  // a point.
  const char* separator;
  const char* unit;
  const char* text;
  ERangeText outcome;
  int message;    // the message shown when Enter is pressed; 0 when the value is taken
  double number;  // the number taken
};

class TypedValueTexts : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedValueTexts, Table) {
  const TypedCase& c = GetParam();
  RangeRule rule;
  // A name stands for a value and may be typed in place of a number. In the table "OFF" gives 0.0,
  // so names are matched without regard to case.
  rule.names = {"Off"};
  rule.minimum = 0.0;
  rule.maximum = 3000.0;
  rule.separator = c.separator;
  rule.unit = c.unit;
  const ERangeText outcome = CheckRangeText(rule, c.text);
  EXPECT_EQ(outcome, c.outcome);
  // A text is valid exactly when there is no message for it. If the two disagreed, a text could be
  // refused without a reason or accepted with an error.
  EXPECT_EQ(IsValidRangeText(rule, c.text), c.message == 0);
  const RangeTextMessage m = MessageForRangeText(outcome, rule, c.text, "0.0..3000.0 s");
  EXPECT_EQ(m.number, c.message);
  // The number is asked for only when the text is valid; for refused texts the number in the table
  // is a filler.
  if (c.message == 0) {
    EXPECT_DOUBLE_EQ(RangeTextNumber(rule, c.text), c.number);
  }
  // Only a number out of range, or no number at all, is told the range.
  const bool namesRange = m.text.find("Range = 0.0..3000.0 s") != std::string::npos;
  // This works both ways: the range must appear for these two messages and must not appear for the
  // others, such as a wrong unit, where it would not explain the refusal.
  EXPECT_EQ(namesRange, c.message == MSG_VALUE_OUT_OF_RANGE || c.message == MSG_NOT_A_NUMBER) << m.text;
}

// The unit is taken off before the number is read, so the 3 in "m3/h" does not spoil "7 m3/h".
// Units respect case, so "7 S" is refused where "7 s" is accepted. Exponents are not accepted:
// "1e2" is not a number here, although 100 would be within the range.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedValueTexts,
    ::testing::Values(TypedCase{".", "s", "5.5", ERangeText::VALID, 0, 5.5},
                      TypedCase{".", "s", "5,5", ERangeText::OTHER_SEPARATOR, MSG_WRONG_DECIMAL_SEPARATOR, 0},
                      TypedCase{",", "s", "5,5", ERangeText::VALID, 0, 5.5},
                      TypedCase{",", "s", "5.5", ERangeText::OTHER_SEPARATOR, MSG_WRONG_DECIMAL_SEPARATOR, 0},
                      TypedCase{".", "s", "7 s", ERangeText::VALID, 0, 7.0},
                      TypedCase{".", "s", "7s", ERangeText::VALID, 0, 7.0},
                      TypedCase{",", "s", " 7,25 s ", ERangeText::VALID, 0, 7.25},
                      TypedCase{".", "m3/h", "7 m3/h", ERangeText::VALID, 0, 7.0},  // digits in the unit
                      TypedCase{".", "s", "7 min", ERangeText::WRONG_UNIT, MSG_WRONG_UNIT, 0},
                      TypedCase{".", "s", "7 S", ERangeText::WRONG_UNIT, MSG_WRONG_UNIT, 0},
                      TypedCase{".", "", "7 s", ERangeText::WRONG_UNIT, MSG_NO_UNIT, 0},
                      // the unit is looked at first: a wrong unit is said before a wrong separator
                      TypedCase{".", "s", "5,5 min", ERangeText::WRONG_UNIT, MSG_WRONG_UNIT, 0},
                      TypedCase{".", "s", "5,5 s", ERangeText::OTHER_SEPARATOR, MSG_WRONG_DECIMAL_SEPARATOR, 0},
                      TypedCase{".", "s", "-1", ERangeText::OUT_OF_RANGE, MSG_VALUE_OUT_OF_RANGE, 0},
                      TypedCase{".", "s", "3000.1", ERangeText::OUT_OF_RANGE, MSG_VALUE_OUT_OF_RANGE, 0},
                      TypedCase{".", "s", "3001 s", ERangeText::OUT_OF_RANGE, MSG_VALUE_OUT_OF_RANGE, 0},
                      TypedCase{".", "s", "abc", ERangeText::NOT_A_NUMBER, MSG_NOT_A_NUMBER, 0},
                      TypedCase{".", "s", "", ERangeText::NOT_A_NUMBER, MSG_NOT_A_NUMBER, 0},
                      TypedCase{".", "s", "5 5", ERangeText::NOT_A_NUMBER, MSG_NOT_A_NUMBER, 0},
                      TypedCase{".", "s", "1e2", ERangeText::NOT_A_NUMBER, MSG_NOT_A_NUMBER, 0},
                      TypedCase{".", "s", "s", ERangeText::NOT_A_NUMBER, MSG_NOT_A_NUMBER, 0},
                      TypedCase{".", "s", "OFF", ERangeText::VALID, 0, 0.0}));

// The separator message shows the number as it should have been typed.
TEST(TypedValueTexts, SeparatorMessageNamesTheSeparatorAndTheNumber) {
  // The separator is left unset at first, and the first message shows that it is then a point.
  RangeRule rule;
  rule.maximum = 100;
  rule.unit = "s";
  // The example in the message drops the unit and swaps the separator, so "5,5 s" becomes 5.5.
  EXPECT_NE(MessageForRangeText(ERangeText::OTHER_SEPARATOR, rule, "5,5 s", "").text.find("\".\", as in 5.5."),
            std::string::npos);
  rule.separator = ",";
  // With a comma as separator the same happens in the other direction: 5.5 is shown as 5,5.
  EXPECT_NE(MessageForRangeText(ERangeText::OTHER_SEPARATOR, rule, "5.5", "").text.find("\",\", as in 5,5."),
            std::string::npos);
  EXPECT_NE(MessageForRangeText(ERangeText::WRONG_UNIT, rule, "5 min", "").text.find("is s."), std::string::npos);
}

// ---- number editor placement ----------------------------------------------------------

TEST(NumberEditorPlacement, WithoutAndWithSpecialValues) {
  // The first three numbers are left, top and right, so the panel is 230 - 100 = 130 wide. A row
  // of 16 makes it 16 + 2 = 18 high. The 0 is the number of special values, and without any there
  // is no button.
  NumberEditorLayout l = LayoutNumberEditor(100, 40, 230, 16, 0, false, 400);
  EXPECT_EQ(l.panel, (EditorRect{100, 40, 130, 18}));
  EXPECT_EQ(l.edit, (EditorRect{2, 3, 123, 13}));
  EXPECT_EQ(l.button, EditorRect{});
  l = LayoutNumberEditor(100, 40, 230, 16, 3, false, 400);
  // Three special values bring in a button 20 wide, and the edit field gives up 15 of its 123
  // pixels. The button ends at 108 + 20 = 128, 2 pixels before the panel's right edge.
  EXPECT_EQ(l.edit, (EditorRect{2, 3, 108, 13}));
  EXPECT_EQ(l.button, (EditorRect{108, 3, 20, 13}));
  // The list has not been opened, so its rectangle stays empty although special values exist.
  EXPECT_EQ(l.list, EditorRect{});
}

struct PlaceCase {
  int top, count, parentHeight;
  bool above;
};

class SpecialListPlacement : public ::testing::TestWithParam<PlaceCase> {};

// The list needs 16 pixels for each entry. With three entries it needs 48: a top of 334 gives 334
// + 18 + 48 = 400, which just fits a parent of 400, while 335 gives 401 and sends the list above.
TEST_P(SpecialListPlacement, BelowWhenItFitsElseAbove) {
  const PlaceCase& c = GetParam();
  const NumberEditorLayout l = LayoutNumberEditor(10, c.top, 110, 16, c.count, true, c.parentHeight);
  const int listHeight = c.count * 16;
  EXPECT_EQ(l.listAbove, c.above);
  // The panel grows by the list's height on whichever side the list opens, because the list is
  // placed inside the panel.
  EXPECT_EQ(l.panel.height, 18 + listHeight);
  if (c.above) {
    // The panel moves up by the list's height and the edit field moves down by the same amount
    // within it. The field so stays at top + 3 in the parent, just as when the list is below, and
    // does not jump when the list opens.
    EXPECT_EQ(l.panel.y, c.top - listHeight);
    EXPECT_EQ(l.list, (EditorRect{0, 0, 100, listHeight}));
    EXPECT_EQ(l.edit.y, listHeight + 3);
    EXPECT_EQ(l.button.y, listHeight + 3);
  } else {
    EXPECT_EQ(l.panel.y, c.top);
    // Below, the list starts at 18, right under the row that holds the edit field and the button.
    // Its coordinates are relative to the panel, not to the parent.
    EXPECT_EQ(l.list, (EditorRect{0, 18, 100, listHeight}));
    EXPECT_EQ(l.edit.y, 3);
  }
}

// The panel's bottom (top + 18) plus the list must fit in the parent's height.
INSTANTIATE_TEST_SUITE_P(Cases, SpecialListPlacement,
                         ::testing::Values(PlaceCase{100, 3, 400, false}, PlaceCase{334, 3, 400, false},
                                           PlaceCase{335, 3, 400, true}, PlaceCase{380, 2, 400, true},
                                           PlaceCase{0, 30, 400, true}));

}  // namespace
}  // namespace korvane
