// The check of a whole set before it is written to a drive.
#include <gtest/gtest.h>

#include <map>

#include "CommsSettings.h"
#include "DocTestSupport.h"
#include "ParamScaling.h"
#include "WriteCheck.h"

using namespace korvane;
using namespace korvane::testing;

namespace {

// Checks which values CheckValuesForDrive refuses before a write, and what it says about them.
// SetUp writes one data sheet to a temporary directory, scans it and makes a set for drive {5, 1,
// 1.0}. The tests call Check, which passes the names of the set's values for one kind of link and
// returns the problems found. One test looks at data types, the other changes values first and
// looks at ranges and enumeration entries.
class WriteCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected texts, such as "999.0 s", use a decimal point, so the locale is fixed first.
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
    ASSERT_TRUE(library.Scan(dir.Path() + "/"));
    set = std::make_unique<CParamSet>(&library);
    set->CreateForDrive({5, 1, 1.0});
  }

  // The problems by name, for the names a write of the whole set sends.
  std::map<std::string, WriteProblem> Check(int linkKind) {
    std::vector<std::string> names;
    for (const auto& [name, value] : set->GetValues()) names.push_back(name);
    std::map<std::string, WriteProblem> found;
    for (const WriteProblem& p : CheckValuesForDrive(*set, names, linkKind, "English")) found[p.name] = p;
    return found;
  }

  // The set is given a pointer to the library, so it is declared after it: members are destroyed
  // in reverse order, the set first.
  TempDir dir;
  CEdsLibrary library;
  std::unique_ptr<CParamSet> set;
};

}  // namespace

TEST_F(WriteCheckTest, LinksCarryTheirDataTypes) {
  struct Case {
    int kind;
    // In alphabetical order, because Check returns a map sorted by name.
    std::vector<std::string> refused;
  } cases[] = {
      {COMMS_KIND_MODBUS_TCP, {"Precise"}},
      {COMMS_KIND_SERIAL, {"Precise"}},
      {COMMS_KIND_MESHLANE, {"Counter", "Gain", "Precise"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> refused;
    for (const auto& [name, problem] : Check(c.kind)) {
      refused.push_back(name);
      EXPECT_NE(problem.allowed.find(c.kind == COMMS_KIND_MESHLANE ? "Meshlane does not carry" : "no link carries"),
                std::string::npos)
          << problem.allowed;
    }
    EXPECT_EQ(refused, c.refused) << c.kind;
  }
}

TEST_F(WriteCheckTest, ValuesOutsideTheirRangeOrEntriesAreListed) {
  set->SetValueFromUser("AccelTime", 999.0);  // 0.1 to 600.0 s
  set->SetValueFromUser("Mode", 5);           // entries 0 and 1
  set->SetValueFromUser("Ratio", 10);         // the maximum itself is allowed
  set->SetValueFromUser("DcBus", 99999);      // read-only: never sent, never checked
  auto found = Check(COMMS_KIND_MODBUS_TCP);
  // Precise is refused on this link for its data type. Without it, a count of two also proves that
  // Ratio at its maximum and the read-only DcBus were not reported.
  found.erase("Precise");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found["AccelTime"].value, "999.0 s");
  EXPECT_EQ(found["AccelTime"].allowed, RangeText(*set, "AccelTime", "English") + " s");
  EXPECT_EQ(found["Mode"].value, "5");
  EXPECT_EQ(found["Mode"].allowed, "one of 0 Speed, 1 Torque");
}
