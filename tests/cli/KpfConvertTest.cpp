// korvane-cli kpf convert: the converted file and the account of what became of every value.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CliExit.h"
#include "CliRunner.h"

namespace korvane::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Two versions of one drive's sheet that differ in limits, scalings, units, enumeration
// numbers, special values and parameters (the parameter tests' fixture sheets).
class KpfConvert : public ::testing::Test {
 protected:
  // The two sheets are copied to a directory of their own, so the commands find no others. The
  // source file is made for version 1.0, then given values chosen to need treatment on conversion:
  // AccelTime=250, for instance, lies above the 2.0 maximum of 200.
  void SetUp() override {
    const fs::path sheets = SourceDir() / "tests/params/fixtures/sheets";
    for (const char* name : {"drive7_sw10.kpe", "drive7_sw20.kpe"})
      fs::copy_file(sheets / name, fs::path(eds_.Path()) / name);
    Run({"kpf", "new", "--type", "7", "--model", "2", "--sw", "1.0", "-o", source_}, kExitOk);
    Run({"kpf", "set", source_, "AccelTime=250", "Mode=Torque", "Gain=-7.125"}, kExitOk);
  }

  // The arguments are taken by value, so adding the sheet directory leaves the caller's list as it
  // was. A wrong exit status is recorded but does not stop the test.
  CommandResult Run(std::vector<std::string> args, int expectedExit) {
    args.push_back("--eds-dir");
    args.push_back(eds_.Path());
    CommandResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, expectedExit) << r.output;
    return r;
  }

  // Only builds the arguments, so that a test can add options such as --json before passing them
  // to Run. Type and model stay those of the source; the software version alone changes.
  std::vector<std::string> Convert(const std::string& out) {
    return {"kpf", "convert", source_, "--type", "7", "--model", "2", "--sw", "2.0", "-o", out};
  }

  TempDir eds_;
  TempDir files_;
  // Must stay declared after files_, since members are initialised in declaration order and this
  // path is built from that directory.
  const std::string source_ = files_.File("source.kpf");
};

TEST_F(KpfConvert, JsonRecordMatchesTheWrittenFile) {
  const std::string out = files_.File("converted.kpf");
  std::vector<std::string> args = Convert(out);
  args.push_back("--json");
  const CommandResult r = Run(args, kExitOk);
  const json j = json::parse(r.out);
  EXPECT_EQ(j["file"], out);
  EXPECT_EQ(j["to"]["softwareVersion"], 2.0);
  std::map<std::string, json> byName;
  // A failed emplace means the record lists a parameter twice, which the map would otherwise hide.
  for (const json& p : j["parameters"]) EXPECT_TRUE(byName.emplace(p["name"].get<std::string>(), p).second);

  struct Expected {
    const char* name;
    const char* action;
    // A nullptr here stands for JSON null: the action needs no further explanation.
    json detail;  // the key that carries the detail and its value
    const char* detailKey;
  } expected[] = {
      {"MotorPoles", "carried", false, "rounded"},        {"Gain", "carried", true, "rounded"},
      {"Current", "carried-raw", nullptr, "reason"},      {"AccelTime", "clamped", "maximum", "bound"},
      {"Timeout", "special", nullptr, "reason"},          {"Mode", "enumeration", "by-text", "mapping"},
      {"NewParam", "default", "not-in-source", "reason"}, {"FwBuild", "default", "const-or-write-only", "reason"},
      {"Status", "default", "source-system", "reason"},   {"Coarse", "dropped", nullptr, "reason"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    // Stops before the lookup below, which would insert an empty entry for a name the record
    // lacks.
    ASSERT_EQ(byName.count(e.name), 1u);
    const json& p = byName[e.name];
    EXPECT_EQ(p["action"], e.action);
    EXPECT_EQ(p[e.detailKey], e.detail);
  }
  EXPECT_EQ(byName["AccelTime"]["source"]["text"], "250.0");
  EXPECT_EQ(byName["AccelTime"]["destination"]["text"], "200.0");
  EXPECT_EQ(byName["AccelTime"]["destination"]["unit"], "s");
  // A special value is matched by its meaning, not its number: what version 1.0 stores as 0 is 255
  // in version 2.0.
  EXPECT_EQ(byName["Timeout"]["source"]["raw"], 0.0);
  EXPECT_EQ(byName["Timeout"]["destination"]["raw"], 255.0);
  EXPECT_TRUE(byName["Coarse"]["destination"].is_null());
  EXPECT_TRUE(byName["NewParam"]["source"].is_null());

  // The counts add up to the entries, and every value the record gives is in the file.
  int total = 0;
  for (const auto& [action, n] : j["counts"].items()) total += n.get<int>();
  EXPECT_EQ(total, static_cast<int>(j["parameters"].size()));
  EXPECT_EQ(j["counts"]["dropped"], 11);  // the source sheet's test parameters
  const json shown = json::parse(Run({"kpf", "show", out, "--json"}, kExitOk).out);
  // Counts the comparisons actually made, so that an empty or wholly skipped list cannot pass
  // unnoticed.
  int compared = 0;
  for (const json& v : shown["values"]) {
    const json& p = byName[v["name"].get<std::string>()];
    if (p["destination"].is_null()) continue;
    // Texts: a file keeps each value as its text (2.47 shown as "2.5" reads back as 2.5).
    EXPECT_EQ(p["destination"]["text"], v["text"]) << v["name"];
    ++compared;
  }
  EXPECT_GT(compared, 5);
}

TEST_F(KpfConvert, TextListsWhatIsNotAPlainCarryThenTheCounts) {
  const CommandResult r = Run(Convert(files_.File("converted.kpf")), kExitOk);
  std::istringstream lines(r.out);
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  ASSERT_GE(all.size(), 3u);
  // The space after the name keeps a longer name with the same beginning from matching. A
  // parameter that is not listed gives an empty text, which the MotorPoles check relies on.
  auto lineOf = [&](const std::string& name) -> std::string {
    for (const std::string& l : all)
      if (l.rfind(name + " ", 0) == 0) return l;
    return "";
  };
  EXPECT_NE(lineOf("AccelTime").find("clamped"), std::string::npos) << r.out;
  EXPECT_NE(lineOf("AccelTime").find("maximum"), std::string::npos) << r.out;
  // Gain is carried too, but it is listed because its value was rounded; MotorPoles came over
  // unchanged and is left out.
  EXPECT_NE(lineOf("Gain").find("rounded"), std::string::npos) << r.out;
  EXPECT_NE(lineOf("Timeout").find("0 -> 255"), std::string::npos) << r.out;
  EXPECT_EQ(lineOf("MotorPoles"), "") << "a plain carry is not listed";
  // The counts are the last line of the output and begin with the carried ones.
  EXPECT_EQ(all.back().rfind("carried ", 0), 0u) << all.back();
  EXPECT_NE(all.back().find("dropped 11"), std::string::npos) << all.back();
}

}  // namespace
}  // namespace korvane::test
