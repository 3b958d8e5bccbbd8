// The record a conversion gives of every parameter, checked together with the values it
// describes, over pairs of small data sheets that differ in one parameter.
#include <functional>
#include <optional>
#include <set>

#include "DocSheets.h"
#include "ParamConvert.h"
#include "ParamScaling.h"
#include "ParamsFixture.h"

namespace korvane::test {
namespace {

using korvane::testing::SheetParam;
using korvane::testing::SheetSpec;
using korvane::testing::SheetText;

// Converts values between two small data sheets that differ in the parameter "P" and compares the
// conversion record with the resulting set. The first helpers make a SheetParam, Sheet puts it
// beside two fixed system parameters, and SheetPair writes both sheets and indexes them. The table
// tests run ConvertSet or ConvertValues on their rows and hand the outcome to CheckEntry. The last
// two tests look at the record over larger sheets and at the record left when no set could be
// made.
SheetParam Num(long def, long min, long max, const char* format, const char* unit, const char* divider) {
  SheetParam p;
  p.name = "P";
  p.def = def, p.min = min, p.max = max, p.format = format, p.unit = unit;
  // The raw value is divided by this operand: with "[10]", raw 125 reads as 12.5. The default,
  // minimum and maximum are raw as well, so a maximum of 2000 means 200.0.
  p.scaling[3] = divider;
  return p;
}

// The default is the number of an entry, not its position in the list; the conversion falls back
// to it when a source value finds no matching entry.
SheetParam Enum(long def, std::vector<std::pair<int, std::string>> entries) {
  SheetParam p;
  p.name = "P";
  p.enumerated = true;
  p.def = def;
  p.entries = std::move(entries);
  return p;
}

// Takes the parameter by value, so the change is made to a copy and a shared one such as tenths
// stays as it was for the other rows.
SheetParam With(SheetParam p, const std::function<void(SheetParam&)>& change) {
  change(p);
  return p;
}

// Drive type 5, model 1 "A"; the sheets differ in software version and in the parameter "P".
SheetSpec Sheet(double softwareVersion, const std::optional<SheetParam>& p) {
  SheetSpec s;
  s.softwareVersion = softwareVersion;
  s.models = {{1, "A", "Small"}};
  // Without "P" in one of the sheets, the conversion has to report it as missing from the source
  // or drop it.
  if (p) s.params.push_back(*p);
  SheetParam status;
  status.name = "Status", status.display = "SYSTEM", status.access = "READ_ONLY", status.max = 10;
  SheetParam start;
  start.name = "StartCmd", start.display = "SYSTEM", start.access = "WRITE_ONLY", start.max = 1;
  s.params.push_back(status);
  s.params.push_back(start);
  return s;
}

// Type and model are the same for both identities; the software version alone tells which of the
// two sheets is meant.
const DriveIdentity kSource{5, 1, 1.0};
const DriveIdentity kDestination{5, 1, 2.0};

// The rows fill these fields by position, so a field added or moved here shifts the meaning of the
// values in both tables.
struct Case {
  const char* what;
  std::optional<SheetParam> from;  // "P" in the source sheet; none: not there
  std::optional<SheetParam> to;    // "P" in the destination sheet
  // Set conversion: the source's raw value of P (none: its default). File conversion: the
  // value the file holds for P (none: the file holds none).
  std::optional<double> value;
  EConvertAction action;
  // A {} in a row sets an enum field to zero and does not take the default written here, so the
  // rows mean NONE only as long as NONE is the zero enumerator.
  EDefaultReason reason = EDefaultReason::NONE;
  EClampBound bound = EClampBound::NONE;
  EEnumMapping mapping = EEnumMapping::NONE;
  bool rounded = false;
  const char* sourceText = nullptr;  // with unit; null: no source value recorded
  const char* destText = nullptr;    // null: no destination value recorded
  std::optional<double> destValue = std::nullopt;
  std::optional<double> sourceRaw = std::nullopt;  // checked when given
  std::optional<double> destRaw = std::nullopt;
};

// Both sheets written to a directory and indexed by one library.
struct SheetPair {
  // Uses EXPECT because the fatal ASSERT macros return from the function and cannot be used in a
  // constructor.
  SheetPair(const std::optional<SheetParam>& from, const std::optional<SheetParam>& to) {
    WriteAll(dir.File("source.kpe"), SheetText(Sheet(1.0, from)));
    WriteAll(dir.File("destination.kpe"), SheetText(Sheet(2.0, to)));
    EXPECT_TRUE(library.ScanFiles({dir.File("source.kpe"), dir.File("destination.kpe")}));
  }
  TempDir dir;
  CEdsLibrary library;
};

// Compares the entry for "P" with the row and then with the destination set, so that a record
// which agrees with the row but not with the set still fails. A failed ASSERT leaves this function
// only; the caller's loop goes on.
void CheckEntry(const Case& c, const CConversionRecord& record, const CParamSet& dest) {
  const CConversionEntry* e = record.Find("P");
  ASSERT_NE(e, nullptr);
  // Compared as keywords, so a failure prints words instead of enum numbers.
  EXPECT_STREQ(ActionKeyword(e->action), ActionKeyword(c.action));
  EXPECT_STREQ(ReasonKeyword(e->reason), ReasonKeyword(c.reason));
  EXPECT_STREQ(BoundKeyword(e->bound), BoundKeyword(c.bound));
  EXPECT_STREQ(MappingKeyword(e->mapping), MappingKeyword(c.mapping));
  EXPECT_EQ(e->rounded, c.rounded);
  // A plain carry needs both: the action CARRIED and no rounding. 12.34 s becoming 12.3 s is
  // CARRIED but not plain.
  EXPECT_EQ(e->IsPlainCarry(), c.action == EConvertAction::CARRIED && !c.rounded);
  // Presence is settled before the value is read, since the checks below dereference the optional.
  ASSERT_EQ(e->source.has_value(), c.sourceText != nullptr);
  if (c.sourceText) {
    EXPECT_EQ(TextWithUnit(*e->source), c.sourceText);
  }
  ASSERT_EQ(e->destination.has_value(), c.destText != nullptr);
  if (c.destText) {
    EXPECT_EQ(TextWithUnit(*e->destination), c.destText);
    // The record tells what the set holds.
    EXPECT_DOUBLE_EQ(e->destination->value, dest.GetValue("P"));
    EXPECT_EQ(e->destination->text, ValueText(dest, "P", "English"));
  }
  if (c.destValue) {
    EXPECT_DOUBLE_EQ(dest.GetValue("P"), *c.destValue);
  }
  if (c.sourceRaw) {
    // The rows that give a raw value also give a source text, so the ASSERT above has already made
    // sure that the source is there.
    EXPECT_EQ(e->source->raw, c.sourceRaw);
  }
  if (c.destRaw) {
    EXPECT_EQ(e->destination->raw, c.destRaw);
    EXPECT_DOUBLE_EQ(dest.GetRawForDrive("P"), *c.destRaw);
  }
  // A dropped parameter does not exist in the destination set, so there is no value to ask for.
  // Otherwise the entry has the long name, even when the source sheet lacks "P".
  if (c.action == EConvertAction::DROPPED) {
    EXPECT_FALSE(dest.IsParam("P"));
  } else {
    EXPECT_EQ(e->longName, "P long");
  }
}

class ConversionRecordTest : public ParamsTest {};

// Set conversion starts from raw values. Scaling that differs under the same unit keeps the value:
// raw 1234 by 100 is 12.34 s, which "%.1f" rounds to 12.3 s. When the unit differs too, the raw
// number is kept: 624 by 20 is 31.20 A, and the same 624 by 100 reads as 6.24 %.
TEST_F(ConversionRecordTest, EveryActionOfASetConversion) {
  // The maximum is 300.0 s, so raw 2500 is valid here and exceeds the limit only in a destination
  // sheet whose maximum is 2000.
  const SheetParam tenths = Num(50, 0, 3000, "%.1f", "s", "[10]");
  // Enumerations are matched by text first: "Torque" moves from 1 to 0. If the text is unknown,
  // the number decides: 2 turns from "Position" into "Vector". With neither, 3 "Off" ends at the
  // default 1. A text found under its old number counts as CARRIED. The access and display rows
  // show that a value within range is still replaced by the default, and that a write-only
  // destination records no value.
  const Case cases[] = {
      {"same scaling", tenths, tenths, 125, EConvertAction::CARRIED, {}, {}, {}, false, "12.5 s", "12.5 s", 12.5},
      {"finer source, same unit",
       Num(50, 0, 30000, "%.2f", "s", "[100]"),
       tenths,
       1234,
       EConvertAction::CARRIED,
       {},
       {},
       {},
       true,
       "12.34 s",
       "12.3 s",
       12.3},
      {"scaling and unit differ",
       Num(200, 0, 800, "%.2f", "A", "[20]"),
       Num(2000, 0, 8000, "%.2f", "%", "[100]"),
       624,
       EConvertAction::CARRIED_RAW,
       {},
       {},
       {},
       false,
       "31.20 A",
       "6.24 %",
       6.24,
       624.0,
       624.0},
      {"above the new maximum",
       tenths,
       Num(50, 0, 2000, "%.1f", "s", "[10]"),
       2500,
       EConvertAction::CLAMPED,
       {},
       EClampBound::MAXIMUM,
       {},
       false,
       "250.0 s",
       "200.0 s",
       200.0},
      {"below the new minimum",
       Num(40, 0, 100, "%.0f", "V", "[1]"),
       Num(40, 20, 100, "%.0f", "V", "[1]"),
       5,
       EConvertAction::CLAMPED,
       {},
       EClampBound::MINIMUM,
       {},
       false,
       "5 V",
       "20 V",
       20.0},
      {"special value renumbered",
       With(Num(0, 0, 500, "%.1f", "s", "[10]"),
            [](auto& p) {
              p.specials = {{0, "OFF"}};
            }),
       With(Num(255, 0, 255, "%.1f", "s", "[10]"),
            [](auto& p) {
              // The name OFF is followed, not the number: raw 0 becomes raw 255, which is the
              // value 25.5 after the division by 10.
              p.specials = {{255, "OFF"}};
            }),
       0,
       EConvertAction::SPECIAL,
       {},
       {},
       {},
       false,
       "OFF",
       "OFF",
       25.5,
       0.0,
       255.0},
      {"special value, same number",
       With(tenths,
            [](auto& p) {
              p.specials = {{0, "OFF"}};
            }),
       With(tenths,
            [](auto& p) {
              // OFF has the same number in both sheets, so the action is CARRIED and not SPECIAL.
              p.specials = {{0, "OFF"}};
            }),
       0,
       EConvertAction::CARRIED,
       {},
       {},
       {},
       false,
       "OFF",
       "OFF",
       0.0},
      {"enumeration text under another number",
       Enum(0, {{0, "Speed"}, {1, "Torque"}}),
       Enum(1, {{1, "Speed"}, {0, "Torque"}}),
       1,
       EConvertAction::ENUMERATION,
       {},
       {},
       EEnumMapping::BY_TEXT,
       false,
       "Torque",
       "Torque",
       0.0},
      {"enumeration text under its number",
       Enum(0, {{0, "Speed"}, {1, "Torque"}}),
       Enum(0, {{0, "Speed"}, {1, "Torque"}, {2, "Vector"}}),
       1,
       EConvertAction::CARRIED,
       {},
       {},
       {},
       false,
       "Torque",
       "Torque",
       1.0},
      {"enumeration kept by number",
       Enum(0, {{0, "Speed"}, {2, "Position"}}),
       Enum(0, {{0, "Speed"}, {2, "Vector"}}),
       2,
       EConvertAction::ENUMERATION,
       {},
       {},
       EEnumMapping::BY_NUMBER,
       false,
       "Position",
       "Vector",
       2.0},
      {"enumeration with neither",
       Enum(0, {{0, "Speed"}, {3, "Off"}}),
       Enum(1, {{1, "Speed"}, {2, "Vector"}}),
       3,
       EConvertAction::DEFAULT,
       EDefaultReason::NO_ENUMERATION,
       {},
       {},
       false,
       "Off",
       "Speed",
       1.0},
      {"not in the source",
       std::nullopt,
       Num(6, 0, 10, "%.0f", "NO_UNIT", "[1]"),
       std::nullopt,
       EConvertAction::DEFAULT,
       EDefaultReason::NOT_IN_SOURCE,
       {},
       {},
       false,
       nullptr,
       "6",
       6.0},
      {"constant in the destination",
       Num(17, 0, 9999, "%.0f", "NO_UNIT", "[1]"),
       With(Num(18, 0, 9999, "%.0f", "NO_UNIT", "[1]"), [](auto& p) { p.access = "CONST"; }),
       17,
       EConvertAction::DEFAULT,
       EDefaultReason::CONST_OR_WRITE_ONLY,
       {},
       {},
       false,
       "17",
       "18",
       18.0},
      {"write-only in the destination",
       Num(1, 0, 9, "%.0f", "NO_UNIT", "[1]"),
       With(Num(0, 0, 9, "%.0f", "NO_UNIT", "[1]"), [](auto& p) { p.access = "WRITE_ONLY"; }),
       4,
       EConvertAction::DEFAULT,
       EDefaultReason::CONST_OR_WRITE_ONLY,
       {},
       {},
       false,
       "4",
       nullptr},
      {"a system parameter of the source",
       With(Num(0, 0, 9, "%.0f", "NO_UNIT", "[1]"), [](auto& p) { p.display = "SYSTEM"; }),
       Num(3, 0, 9, "%.0f", "NO_UNIT", "[1]"),
       7,
       EConvertAction::DEFAULT,
       EDefaultReason::SOURCE_SYSTEM,
       {},
       {},
       false,
       "7",
       "3",
       3.0},
      {"read-only values carry",
       With(Num(0, 0, 1000, "%.0f", "V", "[1]"), [](auto& p) { p.access = "READ_ONLY"; }),
       With(Num(0, 0, 1000, "%.0f", "V", "[1]"), [](auto& p) { p.access = "READ_ONLY"; }),
       560,
       EConvertAction::CARRIED,
       {},
       {},
       {},
       false,
       "560 V",
       "560 V",
       560.0},
      {"unknown to the destination",
       tenths,
       std::nullopt,
       70,
       EConvertAction::DROPPED,
       {},
       {},
       {},
       false,
       "7.0 s",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the sets, so the library they use is destroyed after them.
    SheetPair sheets(c.from, c.to);
    auto source = MakeSet(sheets.library, kSource);
    // The value is raw here. Without one, the source keeps its default, or has no "P" at all.
    if (c.value) source->SetValueFromDrive("P", *c.value);
    CConversionRecord record;
    // No handler for a missing sheet and no prompts are passed; both sheets are in the library, so
    // a set is expected.
    auto dest = ConvertSet(*source, kDestination, &sheets.library, nullptr, nullptr, &record);
    ASSERT_NE(dest, nullptr);
    EXPECT_FALSE(record.fromFile);
    CheckEntry(c, record, *dest);
    // The sheets' system parameters are accounted for too.
    ASSERT_NE(record.Find("Status"), nullptr);
    EXPECT_EQ(record.Find("Status")->reason, EDefaultReason::SOURCE_SYSTEM);
    ASSERT_NE(record.Find("StartCmd"), nullptr);
    // StartCmd is a system parameter in the source and write-only in the destination; the
    // write-only reason is the one recorded.
    EXPECT_EQ(record.Find("StartCmd")->reason, EDefaultReason::CONST_OR_WRITE_ONLY);
    // P, Status and StartCmd: a dropped "P" still has its entry.
    EXPECT_EQ(record.entries.size(), 3u);
  }
}

// File conversion starts from scaled values without a unit, so the source texts are bare numbers:
// 250 is compared with the maximum 2000 by 10 and becomes 200.0 s. Enumerations go by number only,
// as a file value brings no text: 3 is not an entry, so the default 0 is taken. Hidden parameters
// get their default.
TEST_F(ConversionRecordTest, EveryActionOfAFileConversion) {
  const SheetParam tenths = Num(50, 0, 2000, "%.1f", "s", "[10]");
  // The source sheet has no "P" in these rows, because the values come from the map and not from a
  // set.
  const Case cases[] = {
      {"a value in range",
       std::nullopt,
       tenths,
       12.5,
       EConvertAction::CARRIED,
       {},
       {},
       {},
       false,
       "12.5",
       "12.5 s",
       12.5},
      {"a value finer than the sheet",
       std::nullopt,
       tenths,
       12.34,
       EConvertAction::CARRIED,
       {},
       {},
       {},
       true,
       "12.34",
       "12.3 s",
       12.3},
      {"above the maximum",
       std::nullopt,
       tenths,
       250,
       EConvertAction::CLAMPED,
       {},
       EClampBound::MAXIMUM,
       {},
       false,
       "250",
       "200.0 s",
       200.0},
      {"an enumeration by its number",
       std::nullopt,
       Enum(0, {{0, "Speed"}, {1, "Torque"}}),
       1,
       EConvertAction::CARRIED,
       {},
       {},
       {},
       false,
       "1",
       "Torque",
       1.0},
      {"an enumeration number the sheet lacks",
       std::nullopt,
       Enum(0, {{0, "Speed"}, {1, "Torque"}}),
       3,
       EConvertAction::DEFAULT,
       EDefaultReason::NO_ENUMERATION,
       {},
       {},
       false,
       "3",
       "Speed",
       0.0},
      {"hidden",
       std::nullopt,
       With(Num(12, 0, 100, "%.0f", "NO_UNIT", "[1]"), [](auto& p) { p.display = "HIDDEN"; }),
       77,
       EConvertAction::DEFAULT,
       EDefaultReason::HIDDEN_OR_SYSTEM,
       {},
       {},
       false,
       "77",
       "12",
       12.0},
      {"constant",
       std::nullopt,
       With(Num(18, 0, 9999, "%.0f", "NO_UNIT", "[1]"), [](auto& p) { p.access = "CONST"; }),
       99,
       EConvertAction::DEFAULT,
       EDefaultReason::CONST_OR_WRITE_ONLY,
       {},
       {},
       false,
       "99",
       "18",
       18.0},
      {"not in the file",
       std::nullopt,
       tenths,
       std::nullopt,
       EConvertAction::DEFAULT,
       EDefaultReason::NOT_IN_SOURCE,
       {},
       {},
       false,
       nullptr,
       "5.0 s",
       5.0},
      {"unknown to the sheet", std::nullopt, std::nullopt, 5, EConvertAction::DROPPED, {}, {}, {}, false, "5", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SheetPair sheets(c.from, c.to);
    CParamMap values;
    // Without a value the map stays empty, which is the case of a parameter that is not in the
    // file.
    if (c.value) values["P"] = *c.value;
    CConversionRecord record;
    auto dest = ConvertValues(values, kDestination, &sheets.library, nullptr, nullptr, &record);
    ASSERT_NE(dest, nullptr);
    EXPECT_TRUE(record.fromFile);
    CheckEntry(c, record, *dest);
    // Tests whether a raw value is present, not whether it is nonzero; a recorded raw 0 would fail
    // as well.
    EXPECT_FALSE(record.Find("P")->source && record.Find("P")->source->raw) << "a file holds no register values";
  }
}

// Over the fixture sheets that differ in many ways: one entry per parameter of either sheet.
TEST_F(ConversionRecordTest, AccountsForEveryParameterOfBothSheets) {
  auto library = MakeLibrary({"drive7_sw10.kpe", "drive7_sw20.kpe"});
  auto source = MakeSet(*library, Drive7(2));
  CConversionRecord record;
  auto dest = ConvertSet(*source, Drive7(2, 2.0), library.get(), nullptr, nullptr, &record);
  ASSERT_NE(dest, nullptr);
  // Names from the normal, hidden and system maps of both sheets; a set, because a parameter found
  // in both sheets must be expected once.
  std::set<std::string> expected;
  for (const CEdsFile* sheet : {source->GetEdsFile(), dest->GetEdsFile()})
    for (const CEdsFile::ParamMap* map :
         {&sheet->GetNormalParams(), &sheet->GetHiddenParams(), &sheet->GetSystemParams()})
      for (const auto& entry : *map) expected.insert(entry.first);
  std::set<std::string> recorded;
  // insert reports false for a name it already holds, so a second entry for the same parameter
  // fails here and is not hidden by the comparison below.
  for (const CConversionEntry& e : record.entries) EXPECT_TRUE(recorded.insert(e.name).second) << e.name;
  EXPECT_EQ(recorded, expected);
  EXPECT_EQ(record.Find("Coarse")->action, EConvertAction::DROPPED);
  // Timeout is left at its source default OFF, which has another raw number in the destination
  // sheet.
  EXPECT_EQ(record.Find("Timeout")->action, EConvertAction::SPECIAL);
  EXPECT_EQ(record.Find("Current")->action, EConvertAction::CARRIED_RAW);
  const auto counts = record.CountActions();
  int total = 0;
  for (int n : counts) total += n;
  // Equal sums mean that the counts leave out no entry and count none twice.
  EXPECT_EQ(total, static_cast<int>(record.entries.size()));
  // rfind from position 0 can match only at the start, so this asks whether the summary begins
  // with "carried ".
  EXPECT_EQ(ActionSummary(record).rfind("carried ", 0), 0u);
  // The counts are indexed by the integer value of the action.
  EXPECT_NE(ActionSummary(record).find("dropped " + std::to_string(counts[static_cast<int>(EConvertAction::DROPPED)])),
            std::string::npos);
}

TEST_F(ConversionRecordTest, NoSetNoRecord) {
  auto library = MakeLibrary({"drive7_sw10.kpe"});
  auto source = MakeSet(*library, Drive7(2));
  CConversionRecord record;
  // A leftover entry, so that the last check proves the record is emptied even when no set is
  // made.
  record.entries.push_back({});
  // The library holds no sheet for drive type 42 and there is no handler to offer a substitute, so
  // the result is null.
  EXPECT_EQ(ConvertSet(*source, DriveIdentity{42, 1, 1.0}, library.get(), nullptr, nullptr, &record), nullptr);
  EXPECT_TRUE(record.entries.empty());
}

}  // namespace
}  // namespace korvane::test
