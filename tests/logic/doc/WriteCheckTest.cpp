// The check of a whole set before it is written to a drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "CommsSettings.h"
#include "DocTestSupport.h"
#include "LinkCarriage.h"
#include "MessageIds.h"
#include "ParamScaling.h"
#include "Strings.h"
#include "WriteCheck.h"

using namespace korvane;
using namespace korvane::testing;

namespace {

// Makes a set from a sheet with three added parameters whose types differ in which links can carry
// them.
class WriteCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected texts, such as "999.0 s", need a decimal point.
    SetNumericLocaleTo(ENumericLocale::ENGLISH);
    SheetSpec spec = DocSheet(1.0, {{1, "0.75", "Small"}});
    SheetParam precise = Named("Precise");
    precise.reg = 41030, precise.type = "FLOAT64", precise.format = "%.3f";
    SheetParam counter = Named("Counter");
    counter.reg = 41032, counter.type = "UNSIGNED_INT32", counter.max = 100000;
    SheetParam gain = Named("Gain");
    gain.reg = 41034, gain.type = "FLOAT32", gain.format = "%.2f";
    spec.params.push_back(precise);
    spec.params.push_back(counter);
    spec.params.push_back(gain);
    WriteText(dir.File("doc_10.kpe"), SheetText(spec));
    // A failed ASSERT in SetUp keeps the test body from running without a set.
    ASSERT_TRUE(library.Scan(dir.Path() + "/"));
    set = std::make_unique<CParamSet>(&library);
    set->CreateForDrive({5, 1, 1.0});
  }

  // The problems by name, for the names a write of the whole set sends.
  std::map<std::string, WriteProblem> Check(int linkKind) {
    std::vector<std::string> names;
    for (const auto& [name, value] : set->GetValues()) names.push_back(name);
    std::map<std::string, WriteProblem> found;
    // Keyed by name, so a second problem with the same name would replace the first.
    for (const WriteProblem& p : CheckValuesForDrive(*set, names, linkKind, "English")) found[p.name] = p;
    return found;
  }

  // Members are destroyed in reverse order: the set goes before the library it was made with, and
  // the library before the directory.
  TempDir dir;
  CEdsLibrary library;
  std::unique_ptr<CParamSet> set;
};

}  // namespace

TEST_F(WriteCheckTest, LinksCarryTheirDataTypes) {
  struct Case {
    std::optional<int> kind;  // none: the demo drive
    // In the order of the names passed in, which follows the set's values, not the order in which
    // the sheet lists them.
    std::vector<std::string> notCarried;
  } cases[] = {
      {COMMS_KIND_MODBUS_TCP, {"Precise"}},
      {COMMS_KIND_SERIAL, {"Precise"}},
      {COMMS_KIND_MESHLANE, {"Counter", "Gain", "Precise"}},
      {std::nullopt, {}},
  };
  std::vector<std::string> names;
  for (const auto& [name, value] : set->GetValues()) names.push_back(name);
  names.push_back("NoSuchName");  // left to the transfer, which skips unknown names itself
  for (const Case& c : cases) {
    std::vector<NotCarriedParam> left;
    // The carried names are returned and the others are added to left, which therefore starts
    // empty for each link.
    const std::vector<std::string> carried = KeepCarried(*set, names, c.kind, left);
    std::vector<std::string> leftNames;
    for (const NotCarriedParam& p : left) {
      leftNames.push_back(p.name);
      EXPECT_EQ(p.type, set->FindParamInfo(p.name)->GetSecondaryType());
    }
    EXPECT_EQ(leftNames, c.notCarried) << c.kind.value_or(-1);
    // Every name is either kept, in its order, or left out.
    std::vector<std::string> kept;
    for (const std::string& n : names)
      if (std::find(leftNames.begin(), leftNames.end(), n) == leftNames.end()) kept.push_back(n);
    EXPECT_EQ(carried, kept) << c.kind.value_or(-1);
    // Nothing the transfer leaves out is refused by the check of the values sent.
    if (c.kind) {
      for (const WriteProblem& p : CheckValuesForDrive(*set, names, *c.kind, "English"))
        EXPECT_EQ(std::find(leftNames.begin(), leftNames.end(), p.name), leftNames.end()) << p.name;
    }
  }
}

TEST_F(WriteCheckTest, NotCarriedTextNamesEachParameterWithItsTypeAndReason) {
  const std::vector<NotCarriedParam> left = {{"Counter", DT_UNSIGNED_INT32}, {"Precise", DT_FLOAT64}};
  const std::string text = NotCarriedText(*set, left, false, COMMS_KIND_MESHLANE, "English");
  // The heading, an empty line, then one line per parameter with long name, type and reason. The
  // reason depends on the type as well as the link: FLOAT64 is carried by no link, while
  // UNSIGNED_INT32 fails on this one only for its size.
  EXPECT_EQ(text, LoadString(MSG_NOT_CARRIED_READ) +
                      "\n\nCounter long (UNSIGNED_INT32): " + LoadString(STR_MESHLANE_16_BIT_ONLY) +
                      "\nPrecise long (FLOAT64): " + LoadString(STR_NO_LINK_CARRIES_TYPE));
  // rfind with position 0 tests the start of the text, so only the write heading is compared.
  EXPECT_EQ(
      NotCarriedText(*set, left, true, COMMS_KIND_MODBUS_TCP, "English").rfind(LoadString(MSG_NOT_CARRIED_WRITE), 0),
      0u);
  // With nothing left out there is no text at all, not a heading alone.
  EXPECT_EQ(NotCarriedText(*set, {}, true, COMMS_KIND_MESHLANE, "English"), "");
}

TEST_F(WriteCheckTest, ValuesOutsideTheirRangeOrEntriesAreListed) {
  set->SetValueFromUser("AccelTime", 999.0);  // 0.1 to 600.0 s
  set->SetValueFromUser("Mode", 5);           // entries 0 and 1
  set->SetValueFromUser("Ratio", 10);         // the maximum itself is allowed
  set->SetValueFromUser("DcBus", 99999);      // read-only: never sent, never checked
  auto found = Check(COMMS_KIND_MODBUS_TCP);
  // Erasing a name that is not there does nothing, so the count below covers the range checks
  // alone.
  found.erase("Precise");
  // Asserted before the lookups, because operator[] on a map adds an empty entry for a missing
  // name.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found["AccelTime"].value, "999.0 s");
  // The range carries no unit of its own here; the check adds it after the text, as it does for
  // the value.
  EXPECT_EQ(found["AccelTime"].allowed, RangeText(*set, "AccelTime", "English") + " s");
  // 5 matches no entry of Mode, so the bare number is shown and the allowed text lists the entries
  // with their numbers.
  EXPECT_EQ(found["Mode"].value, "5");
  EXPECT_EQ(found["Mode"].allowed, "one of 0 Speed, 1 Torque");
}
