/*
 * Checks the lookups on a data sheet once it is in memory, and the small value types beneath it.
 * The sheet tests change a SheetText, read it through Load and query the resulting CEdsFile for
 * parameters, units, models and groups. The others build CSystemInfo, CModelValue and CStringTable
 * directly, or call the keyword, register and rounding functions, so they need no sheet. Much of
 * this is about what a lookup gives for duplicates and for names, sizes or languages that aren't
 * there.
 */
#include <gtest/gtest.h>

#include "DriveIdentity.h"
#include "EdsFile.h"
#include "EdsReader.h"
#include "NumericLocale.h"
#include "SheetText.h"
#include "StringTable.h"

namespace korvane {
namespace {

using test::EnumParam;
using test::NumParam;
using test::SheetText;

// Uses EXPECT because ASSERT can't be used in a function that returns a value. The sheet may
// therefore be null, and callers check it before use.
std::unique_ptr<CEdsFile> Load(const SheetText& s) {
  CEdsReader reader;
  std::unique_ptr<CEdsFile> sheet;
  EXPECT_EQ(reader.ReadSheetText(s.Text(), sheet), EDS_LOAD_OK) << testing::PrintToString(reader.Diagnostics());
  return sheet;
}

// A name in several maps: the normal one wins, then hidden, then system.
TEST(EdsFile, NameSearchOrderIsNormalHiddenSystem) {
  // Speed gets a hidden double at 40999 beside its normal 40100, and X exists as system 40001 and
  // hidden 40002. The system X is added first, so a lookup that went by file order would give
  // 40001.
  SheetText s;
  test::ParamText hiddenSpeed = NumParam("Speed");
  hiddenSpeed.display = "HIDDEN";
  hiddenSpeed.modbus = "[40999]";
  test::ParamText systemX = SheetText::SystemParam("X");
  systemX.modbus = "[40001]";
  test::ParamText hiddenX = NumParam("X");
  hiddenX.display = "HIDDEN";
  hiddenX.modbus = "[40002]";
  s.params.push_back(hiddenSpeed);
  s.params.push_back(systemX);
  s.params.push_back(hiddenX);
  const auto sheet = Load(s);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->FindParam("Speed")->GetModbusAddress(), 40100);
  EXPECT_EQ(sheet->FindParam("Speed")->GetDisplayType(), DISPLAY_NORMAL);
  EXPECT_EQ(sheet->FindParam("X")->GetModbusAddress(), 40002);
  // Naming the display type goes straight to that map and reaches the X that the plain search
  // hides.
  EXPECT_EQ(sheet->FindParam(DISPLAY_SYSTEM, "X")->GetModbusAddress(), 40001);
  // Asks the system map itself, so it is true even though the plain search finds the hidden X.
  EXPECT_TRUE(sheet->IsSystemParam("X"));
  EXPECT_FALSE(sheet->IsSystemParam("Speed"));
  EXPECT_TRUE(sheet->IsSystemParam("Status"));
  EXPECT_TRUE(sheet->IsParam("Status"));
  EXPECT_FALSE(sheet->IsParam("speed"));  // case matters
  EXPECT_EQ(sheet->FindParam("Nothing"), nullptr);
  EXPECT_EQ(sheet->GetHiddenParams().size(), 2u);
  // Three added to the sheet's own Speed, Mode and Status. A name in two maps counts twice.
  EXPECT_EQ(sheet->GetParamCount(), 6u);
}

// Names compare by byte value, so capitals come before small letters: B, Mode, Speed, a, b. Status
// is a system parameter and stays out of the normal map.
TEST(EdsFile, MapsIterateInByteOrder) {
  SheetText s;
  s.params = {NumParam("b"),    NumParam("B"), NumParam("a"), EnumParam("Mode"), SheetText::SystemParam("Status"),
              NumParam("Speed")};
  const auto sheet = Load(s);
  ASSERT_NE(sheet, nullptr);
  std::vector<std::string> names;
  for (const auto& [name, info] : sheet->GetNormalParams()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "Mode", "Speed", "a", "b"}));
}

TEST(EdsFile, EnumeratedParameterFormatAndUnit) {
  const auto sheet = Load(SheetText());
  ASSERT_NE(sheet, nullptr);
  const CParamInfo* mode = sheet->FindParam("Mode");
  EXPECT_EQ(mode->GetDisplayFormat(), "%.0f");
  // An enumerated parameter reports the same placeholder whatever the language, even one the sheet
  // doesn't know.
  for (const char* language : {"English", "German", "Klingon"}) {
    std::string unit;
    EXPECT_TRUE(mode->GetUnit(language, unit));
    EXPECT_EQ(unit, "NO_UNIT");
  }
  const CParamInfo* speed = sheet->FindParam("Speed");
  std::string unit;
  EXPECT_TRUE(speed->GetUnit("German", unit));
  EXPECT_EQ(unit, "U/min");
  // A numeric parameter has units by language, and a missing one is a failure, not a fallback to
  // another language.
  EXPECT_FALSE(speed->GetUnit("Spanish", unit));
}

TEST(EdsFile, HeaderAndGroupLookups) {
  SheetText s;
  // G2 stands before G1 to show that groups aren't sorted. The space and the trailing comma in
  // G1's list must not produce extra members, and Speed may belong to both groups.
  s.groups =
      "GroupInformation:\n"
      "Group[G2]GroupName:[English]=[Motor][German]=[Motor]Members([Speed])\n"
      "Group[G1]GroupName:[English]=[Control][German]=[Steuerung]Members([Mode] [Speed],)\n";
  const auto sheet = Load(s);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetDriveTypeNumber(), 5);
  EXPECT_EQ(sheet->GetProtocol(), "MODBUS");
  EXPECT_TRUE(sheet->SupportsLanguage("German"));
  EXPECT_FALSE(sheet->SupportsLanguage("german"));
  ASSERT_NE(sheet->FindModel(2), nullptr);
  EXPECT_EQ(sheet->FindModel(2)->size, "B");
  EXPECT_EQ(sheet->FindModel(3), nullptr);

  ASSERT_EQ(sheet->GetGroups().size(), 2u);
  EXPECT_EQ(sheet->GetGroups()[0].first, "G2");  // file order
  const auto g1 = sheet->FindGroup("G1");
  ASSERT_TRUE(g1.has_value());
  EXPECT_EQ(g1->members, (std::vector<std::string>{"Mode", "Speed"}));
  EXPECT_FALSE(sheet->FindGroup("G3").has_value());
  std::string index;
  // Searches the names of one language: "Steuerung" leads to G1 in German and to nothing in
  // English.
  EXPECT_TRUE(sheet->FindGroupByName("Steuerung", "German", index));
  EXPECT_EQ(index, "G1");
  EXPECT_FALSE(sheet->FindGroupByName("Steuerung", "English", index));
}

TEST(SystemInfo, DirectionSettingComparesTheFormattedValue) {
  // The value is turned into text and compared with each entry. 1.0 becomes "1", which isn't "01",
  // so the second entry matches; a comparison as numbers would have stopped at the first.
  CSystemInfo::DirectionArray directions{"01", "1", "NO_ENUM"};
  const CSystemInfo info({}, {}, directions, {}, UPPER_ONLY);
  EXPECT_EQ(info.GetDirectionSetting(1.0), DIRECTION_FORWARD_ONLY);
  EXPECT_EQ(info.GetDirectionSetting(1.4), DIRECTION_FORWARD_ONLY);  // "%.0f" gives "1"
  EXPECT_EQ(info.GetDirectionSetting(0.0), DIRECTION_NONE);
  EXPECT_EQ(info.GetDirectionSetting(2.0), DIRECTION_NONE);
}

// The position of a list gives the status: off, running, limiting, fault. 5 is in the first,
// second and fourth lists, and the first wins. Values must match exactly, so 7.5 belongs to none.
TEST(SystemInfo, StatusGroupIsTheFirstThatHoldsTheValue) {
  CSystemInfo::StatusGroupArray groups{std::vector<double>{1, 5}, std::vector<double>{5, 6}, std::vector<double>{7},
                                       std::vector<double>{5, 8}};
  const CSystemInfo info({}, {}, {}, groups, UPPER_AND_LOWER);
  EXPECT_EQ(info.GetStatusGroup(5.0), STATUS_OFF);
  EXPECT_EQ(info.GetStatusGroup(6.0), STATUS_RUNNING);
  EXPECT_EQ(info.GetStatusGroup(7.0), STATUS_LIMITING);
  EXPECT_EQ(info.GetStatusGroup(8.0), STATUS_FAULT);
  EXPECT_EQ(info.GetStatusGroup(7.5), STATUS_NONE);
}

// Every slot is filled, the quick status one too, yet that role still reads as unassigned. Indexes
// of -1 and 23 give the same placeholder instead of reaching outside the array.
TEST(SystemInfo, QuickStatusAndIndexesOutsideTheRangeAreUnassigned) {
  CSystemInfo::RoleArray roles;
  roles.fill("P1");
  const CSystemInfo info(roles, {}, {}, {}, UPPER_ONLY);
  EXPECT_EQ(info.GetRoleParam(SYS_QUICK_STATUS), "NO_IDX");
  EXPECT_FALSE(info.IsRoleAssigned(SYS_QUICK_STATUS));
  EXPECT_EQ(info.GetRoleParam(SYS_DRIVE_STATUS), "P1");
  EXPECT_EQ(info.GetRoleParam(-1), "NO_IDX");
  EXPECT_EQ(info.GetRoleParam(23), "NO_IDX");
  EXPECT_STREQ(SysParamRoleName(SYS_DIRECTION_LIMIT), "Direction limit");
  EXPECT_STREQ(SysParamRoleName(SYS_INVERTER_TEMPERATURE), "Inverter Temperature");
  EXPECT_STREQ(SysParamRoleName(23), "");
}

TEST(ModelValue, TableAndConstant) {
  const CModelValue table = CModelValue::FromTable({{"B", 2.0}, {"A", 1.0}, {"B", 3.0}});
  EXPECT_TRUE(table.IsTable());
  EXPECT_EQ(table.GetValue("A"), 1.0);
  EXPECT_EQ(table.GetValue("B"), 2.0);  // the first entry for a size stays
  EXPECT_EQ(table.GetValue("C"), 0.0);
  double v = 7.0;
  // GetValue gives 0.0 for an unknown size, which looks like a real zero; FindValue tells the two
  // apart.
  EXPECT_FALSE(table.FindValue("C", v));
  const CModelValue constant = CModelValue::Constant(4.5);
  // A constant ignores the size.
  EXPECT_EQ(constant.GetValue("anything"), 4.5);
}

TEST(StringTable, LookupOfPresentEmptyAndMissingLanguages) {
  // Languages come out sorted, so English is at index 0 although German is given first. For a
  // repeated language the last text stays, the reverse of the model table, where the first entry
  // does.
  const CStringTable t = CStringTable::FromPairs({{"German", ""}, {"English", "Speed"}, {"English", "Rate"}});
  ASSERT_EQ(t.Size(), 2u);
  EXPECT_EQ(t.LanguageAt(0), "English");
  EXPECT_EQ(t.TextAt(0), "Rate");  // the later entry for a language replaces the earlier
  EXPECT_TRUE(t.Contains("English"));
  EXPECT_TRUE(t.Contains("German"));  // an empty text is still a text
  EXPECT_EQ(t.Lookup("German"), std::optional<std::string_view>(""));
  EXPECT_FALSE(t.Contains("Spanish"));
  EXPECT_FALSE(t.Lookup("Spanish").has_value());
  EXPECT_FALSE(CStringTable().Contains("English"));
}

// Case is ignored, but the whole keyword must match: a trailing space, a shortened READ or
// UNSIGNED_INT without its width gives the unknown value.
TEST(Keywords, ParseIgnoringCase) {
  EXPECT_EQ(ParseDisplayType("hidden"), DISPLAY_HIDDEN);
  EXPECT_EQ(ParseDisplayType("HIDDEN "), DISPLAY_UNKNOWN);
  EXPECT_EQ(ParsePrimaryType("Enumerated"), TYPE_ENUMERATED);
  EXPECT_EQ(ParseAccessType("const"), ACCESS_CONST);
  EXPECT_EQ(ParseAccessType("READ"), ACCESS_UNKNOWN);
  EXPECT_EQ(ParseSecondaryType("unsigned_int32"), DT_UNSIGNED_INT32);
  EXPECT_EQ(ParseSecondaryType("UNSIGNED_INT"), DT_UNKNOWN);
  EXPECT_EQ(ParseLimitType("upper_only"), UPPER_ONLY);
  EXPECT_EQ(ParseLimitType(""), LIMIT_UNKNOWN);
  EXPECT_TRUE(IsReadable(READ_ONLY));
  EXPECT_FALSE(IsReadable(WRITE_ONLY));
  EXPECT_TRUE(IsWritable(WRITE_ONLY));
  EXPECT_FALSE(IsWritable(ACCESS_CONST));
  // A constant is neither readable nor writable by these functions, so callers need to handle it
  // as a case of its own.
  EXPECT_FALSE(IsReadable(ACCESS_CONST));
}

// A register holds 16 bits, so a 32-bit type takes two and a 64-bit type four. An unknown type
// takes 0 and has no span, which callers must check before using the limits.
TEST(Keywords, RegistersAndSpans) {
  EXPECT_EQ(RegisterCount(DT_ENUM), 1);
  EXPECT_EQ(RegisterCount(DT_FLOAT32), 2);
  EXPECT_EQ(RegisterCount(DT_FLOAT64), 4);
  EXPECT_EQ(RegisterCount(DT_UNSIGNED_INT32), 2);
  EXPECT_EQ(RegisterCount(DT_UNKNOWN), 0);
  double lo = 0, hi = 0;
  ASSERT_TRUE(SecondaryTypeSpan(DT_SIGNED_INT16, lo, hi));
  EXPECT_EQ(lo, -32768.0);
  EXPECT_EQ(hi, 32767.0);
  ASSERT_TRUE(SecondaryTypeSpan(DT_BOOL, lo, hi));
  EXPECT_EQ(hi, 1.0);
  EXPECT_FALSE(SecondaryTypeSpan(DT_UNKNOWN, lo, hi));
}

TEST(DriveIdentity, RoundToTenthInEveryLocale) {
  // The locale outlives this test, so it is put back at the end. The checks between are EXPECTs,
  // which can't return early and skip that.
  const ENumericLocale before = GetNumericLocale();
  for (ENumericLocale locale : {ENumericLocale::ENGLISH, ENumericLocale::GERMAN}) {
    SetNumericLocaleTo(locale);
    // EXPECT_EQ compares doubles exactly: the result must be the very value of the literal 2.4,
    // not one close to it.
    EXPECT_EQ(RoundToTenth(2.36), 2.4);
    EXPECT_EQ(RoundToTenth(3.04), 3.0);
    EXPECT_EQ(RoundToTenth(-1.26), -1.3);
  }
  SetNumericLocaleTo(before);
  // Type, model and software version all take part in equality; each line below changes one of
  // them.
  const DriveIdentity a{5, 1, 2.0};
  EXPECT_EQ(a, (DriveIdentity{5, 1, 2.0}));
  EXPECT_NE(a, (DriveIdentity{5, 2, 2.0}));
  EXPECT_NE(a, (DriveIdentity{5, 1, 2.1}));
  EXPECT_NE(a, (DriveIdentity{6, 1, 2.0}));
}

}  // namespace
}  // namespace korvane
