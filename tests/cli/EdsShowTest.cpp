// korvane-cli eds show --json of the shipped sheets: the facts the sheets were written to
// carry, read back through the reader and the JSON output.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "CliExit.h"
#include "CliRunner.h"

namespace korvane::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The exit status is checked with EXPECT, so a failed command still reaches the parse; output that
// is not JSON then throws, and the test fails on the exception as well.
json Show(const fs::path& file) {
  const CommandResult r = RunCli({"eds", "show", "--json", file.string()});
  EXPECT_EQ(r.exitCode, kExitOk) << file << ": " << r.err;
  return json::parse(r.out);
}

// The result points into the given sheet, so the sheet must be a named object that outlives it. An
// unknown name gives nullptr, which the version test below also uses to show that a parameter is
// absent.
const json* FindParam(const json& sheet, const std::string& name) {
  for (const json& p : sheet["parameters"]) {
    if (p["name"] == name) return &p;
  }
  return nullptr;
}

// The rows of kSheets fill these fields by position, so a new or moved field has to be changed in
// every row too. The driveType also forms the high byte of the DriveId default.
struct SheetFacts {
  const char* file;
  int driveType;
  const char* typeName;
  double softwareVersion;
  std::vector<std::string> languages;
  // The order matters: the position of a size gives its model number, counted from 1.
  std::vector<std::string> modelSizes;
  // Parameter counts by displayType. They are compared exactly, so adding a parameter to a sheet
  // means changing its row.
  int normal, hidden, system;
  const char* limitType;
  std::set<int> unassignedRoles;  // besides 0, which is never assigned
  int versionRegister;            // the software-version register the identification reads
  // The encoding differs between drives. The compact drive puts the two digits in hexadecimal
  // places, so 2.5 is 0x25, which is 37 in decimal; the other two count tenths in decimal, so
  // there 37 means 3.7.
  int versionRaw;                 // its value as the drive encodes it
  int storeRegister;              // EEPROM store register
};

const SheetFacts kSheets[] = {
    {"zc-compact-sw2.0.kpe",
     1,
     "Zentrik ZC Compact",
     2.0,
     {"English", "German", "Spanish"},
     {"0.37kW", "0.75kW", "1.5kW", "2.2kW"},
     119,
     7,
     6,
     "UPPER_AND_LOWER",
     {4, 5, 13, 14, 20},
     40620,
     0x20,
     40102},
    {"zc-compact-sw2.5.kpe",
     1,
     "Zentrik ZC Compact",
     2.5,
     {"English", "German", "Spanish"},
     {"0.37kW", "0.75kW", "1.5kW", "2.2kW", "4.0kW"},
     137,
     7,
     6,
     "UPPER_AND_LOWER",
     {4, 5, 13, 14, 20},
     40620,
     0x25,
     40102},
    {"zc-compact-sw3.0.kpe",
     1,
     "Zentrik ZC Compact Plus",
     3.0,
     {"English", "German", "Spanish"},
     {"0.4kW", "0.75kW", "1.5kW", "2.2kW", "4.0kW", "5.5kW"},
     153,
     7,
     6,
     "UPPER_AND_LOWER",
     {4, 5, 13, 14, 20},
     40620,
     0x30,
     40102},
    {"zv-vector-sw3.5.kpe",
     4,
     "Zentrik ZV Vector",
     3.5,
     {"English", "German"},
     {"4kW", "5.5kW", "7.5kW", "11kW", "15kW"},
     161,
     7,
     7,
     "UPPER_AND_LOWER",
     {},
     40140,
     35,
     40885},
    {"zv-vector-sw3.7.kpe",
     4,
     "Zentrik ZV Vector",
     3.7,
     {"English", "German", "Spanish"},
     {"4kW", "5.5kW", "7.5kW", "11kW", "15kW", "22kW"},
     171,
     7,
     7,
     "UPPER_AND_LOWER",
     {},
     40140,
     37,
     40885},
    {"zp-pump-sw1.2.kpe",
     3,
     "Zentrik ZP Pump and Fan",
     1.2,
     {"English", "Spanish"},
     {"7.5kW", "11kW", "18.5kW", "22kW"},
     161,
     7,
     6,
     "UPPER_ONLY",
     {4, 5, 8, 13, 14, 15},
     40940,
     12,
     40885},
};

// GoogleTest finds this overload through the namespace of SheetFacts and uses it wherever it
// prints the parameter; without it the struct would appear as a dump of its bytes.
void PrintTo(const SheetFacts& f, std::ostream* os) { *os << f.file; }

class SampleSheet : public ::testing::TestWithParam<SheetFacts> {
 protected:
  // GoogleTest builds a new fixture for each test, so the command runs again for every pairing of
  // test and sheet, and no test sees changes another made to sheet_.
  void SetUp() override { sheet_ = Show(SourceDir() / "EDS" / GetParam().file); }
  json sheet_;
};

TEST_P(SampleSheet, HeaderModelsAndCounts) {
  const SheetFacts& f = GetParam();
  const json& h = sheet_["header"];
  EXPECT_EQ(h["specNumber"], 2.0);
  EXPECT_EQ(h["driveType"], f.driveType);
  EXPECT_EQ(h["driveTypeName"], f.typeName);
  EXPECT_DOUBLE_EQ(h["softwareVersion"].get<double>(), f.softwareVersion);
  EXPECT_EQ(h["protocol"], "MODBUS");
  EXPECT_EQ(h["languages"].get<std::vector<std::string>>(), f.languages);
  // The loop below indexes both lists by the same i, so a differing length has to end the test
  // here.
  ASSERT_EQ(h["models"].size(), f.modelSizes.size());
  for (size_t i = 0; i < f.modelSizes.size(); ++i) {
    EXPECT_EQ(h["models"][i]["model"], i + 1);
    EXPECT_EQ(h["models"][i]["modelSize"], f.modelSizes[i]);
  }
  std::map<std::string, int> counts;
  // A kind that does not occur in the sheet reads as 0 from the map and so fails against its
  // expected count.
  for (const json& p : sheet_["parameters"]) ++counts[p["displayType"].get<std::string>()];
  EXPECT_EQ(counts["NORMAL"], f.normal);
  EXPECT_EQ(counts["HIDDEN"], f.hidden);
  EXPECT_EQ(counts["SYSTEM"], f.system);
  EXPECT_EQ(sheet_["system"]["limitType"], f.limitType);
}

TEST_P(SampleSheet, IdentityAndStoreRegisters) {
  const SheetFacts& f = GetParam();
  const json* id = FindParam(sheet_, "DriveId");
  ASSERT_NE(id, nullptr);
  EXPECT_EQ((*id)["modbusAddress"], 40613);
  EXPECT_EQ((*id)["displayType"], "SYSTEM");
  EXPECT_EQ((*id)["secondaryType"], "UNSIGNED_INT16");
  for (const json& m : sheet_["header"]["models"]) {
    // The identification value holds the drive type in the high byte and the model number in the
    // low byte. Type 4 with model 2 gives 4 * 256 + 2 = 1026. The default is looked up by size
    // text, so each model must have its own entry.
    EXPECT_EQ((*id)["default"][m["modelSize"].get<std::string>()], f.driveType * 256 + m["model"].get<int>());
  }
  const json* version = FindParam(sheet_, "SoftwareVersion");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ((*version)["modbusAddress"], f.versionRegister);
  EXPECT_EQ((*version)["secondaryType"], "UNSIGNED_INT16");
  // The default is an object keyed by model size; its first entry is the one compared.
  EXPECT_EQ((*version)["default"].begin().value(), f.versionRaw);
  const json* store = FindParam(sheet_, "EepromStore");
  ASSERT_NE(store, nullptr);
  EXPECT_EQ((*store)["modbusAddress"], f.storeRegister);
  EXPECT_EQ((*store)["access"], "WRITE_ONLY");
}

TEST_P(SampleSheet, RolesPointAtParametersOfTheRightKind) {
  const SheetFacts& f = GetParam();
  const json& roles = sheet_["system"]["roles"];
  // Roles are keyed by their number as text, "0" to "22". Role 0 is the fixed "no parameter"
  // entry, which is why the loop starts at 1.
  ASSERT_EQ(roles.size(), 23u);
  EXPECT_EQ(roles["0"], "NO_IDX");
  for (int r = 1; r < 23; ++r) {
    const std::string name = roles[std::to_string(r)];
    // A role the drive lacks must be marked NO_IDX explicitly. The check works both ways: a role
    // missing from unassignedRoles has to name a parameter that exists in the sheet.
    if (f.unassignedRoles.count(r)) {
      EXPECT_EQ(name, "NO_IDX") << "role " << r;
      continue;
    }
    const json* p = FindParam(sheet_, name);
    ASSERT_NE(p, nullptr) << "role " << r << ": " << name;
    // Commands, setpoints and limits are written; everything the gauges show is only read.
    static const std::set<int> kWritten{1, 2, 3, 4, 6, 8, 10, 11, 13, 15, 16};
    EXPECT_EQ((*p)["access"], kWritten.count(r) ? "READ_WRITE" : "READ_ONLY") << "role " << r << ": " << name;
  }
  // Drive status: every value the drive reports is named and sorted into exactly one group.
  const json* status = FindParam(sheet_, roles["22"]);
  ASSERT_NE(status, nullptr);
  // A set drops repeats while members counts every entry, so the two sizes differ as soon as a
  // value is listed twice. Groups {1, 2} and {2, 3} would give 3 distinct values but 4 members.
  std::set<int> grouped;
  size_t members = 0;
  for (const auto& [group, values] : sheet_["system"]["statusGroups"].items()) {
    for (const json& v : values) grouped.insert(v.get<int>());
    members += values.size();
  }
  EXPECT_EQ(grouped.size(), members) << "a status value is in two groups";
  std::set<int> enumerated;
  for (const json& e : (*status)["enumerations"]) enumerated.insert(e["value"].get<int>());
  // Equality catches both directions: a status value that has a text but no group, and a grouped
  // value that has no text.
  EXPECT_EQ(grouped, enumerated);
  // The direction texts name enumerations of the Direction limit parameter.
  const json* direction = FindParam(sheet_, roles["6"]);
  ASSERT_NE(direction, nullptr);
  for (const json& d : sheet_["system"]["directions"]) {
    bool found = false;
    // The directions are stored as text and the enumeration values as numbers, so each number is
    // turned into text before comparing: the value 1 matches the direction "1".
    for (const json& e : (*direction)["enumerations"]) found |= std::to_string(e["value"].get<int>()) == d;
    EXPECT_TRUE(found) << d;
  }
}

// Size of a value in 16-bit Modbus registers. The 8-bit types, BOOL and ENUM still take a whole
// register, so they fall through to 1.
int Registers(const std::string& type) {
  if (type == "FLOAT32" || type == "SIGNED_INT32" || type == "UNSIGNED_INT32") return 2;
  if (type == "FLOAT64") return 4;
  return 1;
}

TEST_P(SampleSheet, RegistersTextsGroupsAndLinksAreConsistent) {
  const SheetFacts& f = GetParam();
  std::map<int, std::string> used;
  std::map<std::string, std::string> displayOf;
  // This has to be a pass of its own before the main loop, because a scaling link may name a
  // parameter that comes later in the sheet.
  for (const json& p : sheet_["parameters"]) displayOf[p["name"]] = p["displayType"];
  for (const json& p : sheet_["parameters"]) {
    const std::string name = p["name"];
    const int first = p["modbusAddress"];
    const int n = Registers(p["secondaryType"]);
    EXPECT_NE(p["secondaryType"], "FLOAT64") << name << ": no register encoding";
    EXPECT_GE(first, 40001) << name;
    // The last register counts, not the first: a 32-bit value at 49998 ends at 49999 and fits,
    // while one at 49999 would spill over to 50000.
    EXPECT_LE(first + n - 1, 49999) << name;
    for (int r = first; r < first + n; ++r) {
      // When the register is taken, emplace leaves the map alone and returns the existing entry,
      // so the message can name the parameter that claimed it first.
      const auto [it, fresh] = used.emplace(r, name);
      EXPECT_TRUE(fresh) << name << " and " << it->second << " share register " << r;
    }
    for (const char* table : {"longName", "help", "helpExt"}) {
      EXPECT_EQ(p[table].size(), f.languages.size()) << name << " " << table;
    }
    for (const std::string& lang : f.languages) {
      EXPECT_FALSE(p["longName"][lang].get<std::string>().empty()) << name << " " << lang;
      // Empty help is accepted for hidden and system parameters; their tables must still have one
      // entry per language, as checked above.
      if (p["displayType"] == "NORMAL") {
        EXPECT_FALSE(p["help"][lang].get<std::string>().empty()) << name << " has no help in " << lang;
      }
    }
    if (p.contains("scaling")) {
      for (const json& op : p["scaling"]) {
        if (!op.contains("link")) continue;
        const std::string target = op["link"];
        // This uses count and stops the test on a miss, because displayOf[target] would insert an
        // empty text for an unknown name, and that would pass the comparison with "SYSTEM".
        ASSERT_TRUE(displayOf.count(target)) << name << " links to missing " << target;
        EXPECT_NE(displayOf[target], "SYSTEM") << name << " links to a system parameter";
      }
    }
  }
  for (const json& g : sheet_["groups"]) {
    EXPECT_EQ(g["names"].size(), f.languages.size());
    // A member that is no parameter of the sheet yields an empty text here and so fails the same
    // comparison as a hidden or system one.
    for (const json& m : g["members"]) EXPECT_EQ(displayOf[m.get<std::string>()], "NORMAL") << m;
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, SampleSheet, ::testing::ValuesIn(kSheets),
                         [](const ::testing::TestParamInfo<SheetFacts>& info) {
                           // Test names may hold only letters, digits and underscores, and must be
                           // unique within the suite. The file "zc-compact-sw2.0.kpe" becomes
                           // "zc_compact_sw2_0_kpe".
                           std::string n = info.param.file;
                           for (char& c : n) {
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char can have.
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return n;
                         });

// A few parameters, value by value.
TEST(SampleSheetValues, DemoDriveSheet) {
  const json s = Show(SourceDir() / "EDS" / "zv-vector-sw3.7.kpe");
  const json* current = FindParam(s, "MotorRatedCurrent");
  ASSERT_NE(current, nullptr);
  EXPECT_EQ((*current)["modbusAddress"], 40152);
  // Defaults and limits are raw register values keyed by model size: 81 stands for 8.1 A, and the
  // 410 below for 41.0 A.
  EXPECT_EQ((*current)["default"]["4kW"], 81);  // raw 0.1 A
  EXPECT_EQ((*current)["default"]["22kW"], 410);
  EXPECT_EQ((*current)["min"]["4kW"], 16);
  EXPECT_EQ((*current)["max"]["22kW"], 615);
  EXPECT_EQ((*current)["scaling"][3], json({{"constant", 10.0}}));
  EXPECT_EQ((*current)["unit"]["German"], "A");

  const json* limit = FindParam(s, "CurrentLimit");
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ((*limit)["scaling"], json::parse(R"([{"constant":0.0},{"constant":1.0},
                                                  {"link":"MotorRatedCurrent"},{"constant":1000.0}])"));
  const json* threshold = FindParam(s, "RelayCurrentThreshold");
  ASSERT_NE(threshold, nullptr);
  EXPECT_EQ((*threshold)["scaling"][2]["link"], "DriveRatedCurrent");
  EXPECT_EQ((*FindParam(s, "DriveRatedCurrent"))["access"], "CONST");

  const json* restarts = FindParam(s, "AutoRestartAttempts");
  ASSERT_NE(restarts, nullptr);
  EXPECT_EQ((*restarts)["secondaryType"], "UNSIGNED_INT8");
  ASSERT_EQ((*restarts)["specialValues"].size(), 2u);
  EXPECT_EQ((*restarts)["specialValues"][0]["value"], 0);
  EXPECT_EQ((*restarts)["specialValues"][0]["texts"]["English"], "Off");
  EXPECT_EQ((*restarts)["specialValues"][1]["texts"]["Spanish"], "Ilimitados");

  const json* status = FindParam(s, "DriveStatus");
  ASSERT_NE(status, nullptr);
  // The demo drive reports status values 1 to 25; each must have a text.
  EXPECT_EQ((*status)["enumerations"].size(), 26u);
  EXPECT_EQ((*status)["enumerations"][25]["texts"]["German"], "Sicher abgeschaltetes Moment");
  EXPECT_EQ(s["system"]["absoluteScaledMax"]["Motor Current"]["22kW"], 92.0);
  EXPECT_EQ(s["system"]["absoluteScaledMax"]["Bus Voltage"]["4kW"], 900.0);
}

TEST(SampleSheetValues, CompactDriveShowsFrequencyAsSpeedThroughThePoleCount) {
  const json s = Show(SourceDir() / "EDS" / "zc-compact-sw3.0.kpe");
  // Synchronous speed is 120 times the frequency divided by the pole count, so 50 Hz with 4 poles
  // gives 1500 rpm. The scaling therefore has to link to MotorPoles and cannot be made of
  // constants alone.
  for (const char* name : {"MotorSpeed", "KeyboardSpeed", "MinSpeedLimit", "MaxSpeedLimit", "PresetSpeed7"}) {
    const json* p = FindParam(s, name);
    ASSERT_NE(p, nullptr) << name;
    EXPECT_EQ((*p)["scaling"][1], json({{"constant", 12.0}})) << name;
    EXPECT_EQ((*p)["scaling"][3], json({{"link", "MotorPoles"}})) << name;
    EXPECT_EQ((*p)["unit"]["English"], "rpm") << name;
  }
  EXPECT_EQ((*FindParam(s, "MotorPoles"))["default"]["0.4kW"], 4);
}

// Newer software versions of one drive type add parameters and models; one model changed
// its size text.
TEST(SampleSheetValues, CompactVersionsGrow) {
  const json v20 = Show(SourceDir() / "EDS" / "zc-compact-sw2.0.kpe");
  const json v25 = Show(SourceDir() / "EDS" / "zc-compact-sw2.5.kpe");
  const json v30 = Show(SourceDir() / "EDS" / "zc-compact-sw3.0.kpe");
  EXPECT_LT(v20["parameters"].size(), v25["parameters"].size());
  EXPECT_LT(v25["parameters"].size(), v30["parameters"].size());
  // Absence in one version and presence in the next pins down the version that introduced the
  // parameter, which the sizes alone would not show.
  EXPECT_EQ(FindParam(v20, "PidKp"), nullptr);
  EXPECT_NE(FindParam(v25, "PidKp"), nullptr);
  EXPECT_EQ(FindParam(v25, "IPAddress1"), nullptr);
  EXPECT_NE(FindParam(v30, "IPAddress1"), nullptr);
  EXPECT_EQ(v25["header"]["models"][0]["modelSize"], "0.37kW");
  EXPECT_EQ(v30["header"]["models"][0]["modelSize"], "0.4kW");
  // The model number stays the same although its size text went from 0.37kW to 0.4kW, so sizes
  // cannot be used to match models across versions.
  EXPECT_EQ(v30["header"]["models"][0]["model"], v25["header"]["models"][0]["model"]);
}

// Across all shipped sheets: every role is played somewhere and every data type that has
// a register encoding is used.
TEST(SampleSheetValues, TogetherTheSheetsCoverEveryRoleAndDataType) {
  std::set<int> roles;
  std::set<std::string> types;
  bool full = false;
  for (const fs::path& file : SampleSheets()) {
    const json s = Show(file);
    for (const auto& [role, name] : s["system"]["roles"].items()) {
      // Role 0 is NO_IDX in the shipped sheets, so it never enters the set, and the expected set
      // below likewise starts at 1.
      if (name != "NO_IDX") roles.insert(std::stoi(role));
    }
    for (const json& p : s["parameters"]) types.insert(p["secondaryType"]);
    // One sheet of this size is enough. By the counts in kSheets, compact 2.5 just reaches it with
    // 137 + 7 + 6 = 150, while compact 2.0 has 132.
    full |= s["parameters"].size() >= 150;
  }
  EXPECT_TRUE(full);
  std::set<int> allRoles;
  for (int r = 1; r < 23; ++r) allRoles.insert(r);
  EXPECT_EQ(roles, allRoles);
  // The sets must be equal, so a sheet that brings in another type, such as FLOAT64, fails here
  // too.
  EXPECT_EQ(types, (std::set<std::string>{"ENUM", "FLOAT32", "BOOL", "SIGNED_INT8", "UNSIGNED_INT8", "SIGNED_INT16",
                                          "UNSIGNED_INT16", "SIGNED_INT32", "UNSIGNED_INT32"}));
}

TEST(EdsShow, PlainTextUsesTheChosenLanguage) {
  const fs::path file = SourceDir() / "EDS" / "zv-vector-sw3.7.kpe";
  const CommandResult de = RunCli({"eds", "show", file.string(), "--lang", "German"});
  EXPECT_EQ(de.exitCode, kExitOk);
  EXPECT_NE(de.out.find("MotorRatedCurrent  \"Motornennstrom\""), std::string::npos);
  // Without --lang the names come out in English.
  const CommandResult en = RunCli({"eds", "show", file.string()});
  EXPECT_NE(en.out.find("MotorRatedCurrent  \"Motor rated current\""), std::string::npos);
  // The pump sheet has no German texts.
  const CommandResult none =
      RunCli({"eds", "show", (SourceDir() / "EDS" / "zp-pump-sw1.2.kpe").string(), "--lang", "German"});
  // A language the sheet lacks is a usage error that names the language; the command does not fall
  // back to another one.
  EXPECT_EQ(none.exitCode, kExitUsage);
  EXPECT_NE(none.err.find("German"), std::string::npos);
}

}  // namespace
}  // namespace korvane::test
