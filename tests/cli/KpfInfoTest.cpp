// korvane-cli kpf info, the --force rule and the ".kpf" rule of every command that writes a
// parameter file, and --version.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "CliExit.h"
#include "CliRunner.h"
#include "EdsLibrary.h"
#include "NumericLocale.h"
#include "ParamSet.h"

namespace korvane::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The file information as the parameter-file loader reads it, not through the program.
CParamFileInfo LoadInfo(const std::string& path) {
  CEdsLibrary library;
  library.Scan(SampleEdsDir());
  CScopedNumericLocale english(ENumericLocale::ENGLISH);
  CParamSet set(&library);
  set.LoadFromFile(path);
  return set.GetFileInfo();
}

class KpfInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_.File("plant.kpf");
    const CommandResult r = Kpf({"new", "--type", "4", "--model", "1", "--sw", "3.7", "-o", file_});
    ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  }
  TempDir dir_;
  std::string file_;
};

// Every text with what the file format escapes ("]" and "/", and in the blocks line breaks
// and backslashes), with what looks like escapes, comments and numbers, reads back as set.
TEST_F(KpfInfo, EveryFieldRoundTripsWithCharactersThatNeedEscaping) {
  struct Field {
    const char* option;
    const char* key;
    std::string CParamFileInfo::*member;
    std::string text;
  } fields[] = {
      {"--description", "description", &CParamFileInfo::description, "Pump ]2[ /0 /1 // end"},
      // 30 characters: the limit itself.
      {"--serial", "serialNumber", &CParamFileInfo::serialNumber, "SN/" + std::string(27, 'x')},
      {"--location", "location", &CParamFileInfo::location,
       "Hall 3\r\nBay ]7[ /* not a comment */\nback\\slash \\n literal\r" + std::string(60, ']') + "\\"},
      {"--comments", "comments", &CParamFileInfo::comments,
       "Größe: 0.75 kW\n\n" + std::string(120, '/') + "\nlast line ]"},
      {"--motor-manufacturer", "motorManufacturer", &CParamFileInfo::motorManufacturer, "[12.5]"},
      {"--motor-model", "motorModel", &CParamFileInfo::motorModel, "M/0]" + std::string(45, ']')},
      {"--motor-wiring", "motorWiring", &CParamFileInfo::motorWiring, "Star / Delta ]"},
  };
  std::vector<std::string> args{"info", file_, "--json"};
  for (const Field& f : fields) args.insert(args.end(), {f.option, f.text});
  CommandResult r = Kpf(args);
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  json j = json::parse(r.out);
  EXPECT_EQ(j["file"], file_);
  EXPECT_EQ(j["changed"].size(), 7u) << r.out;

  r = Kpf({"info", file_, "--json"});
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  j = json::parse(r.out);
  EXPECT_FALSE(j.contains("changed"));  // shown, not set
  const CParamFileInfo loaded = LoadInfo(file_);
  for (const Field& f : fields) {
    SCOPED_TRACE(f.option);
    EXPECT_EQ(j["fileInfo"][f.key], f.text);
    EXPECT_EQ(loaded.*f.member, f.text);
  }
  // Escaped as the format writes single-line texts.
  const std::string written = ReadFile(file_);
  EXPECT_NE(written.find("\r\nDescription=[Pump /12[ /00 /01 /0/0 end]\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\r\nMotorWiring=[Star /0 Delta /1]\r\n"), std::string::npos) << written;

  // Setting one text keeps the others.
  r = Kpf({"info", file_, "--motor-wiring", "Delta"});
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  const CParamFileInfo again = LoadInfo(file_);
  EXPECT_EQ(again.motorWiring, "Delta");
  EXPECT_EQ(again.location, loaded.location);
  EXPECT_EQ(again.description, loaded.description);

  // Text output: every label, multi-line texts one line each.
  r = Kpf({"info", file_});
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  for (const char* label : {"Description:", "Serial number:", "Location:\n  Hall 3\n  Bay ]7[", "Comments:\n  Größe",
                            "Motor manufacturer:   [12.5]\n", "Motor model:", "Motor wiring:         Delta\n"})
    EXPECT_NE(r.out.find(label), std::string::npos) << label << " in\n" << r.out;
}

// The limits of the drive information dialog; a refused text leaves the file untouched.
TEST_F(KpfInfo, TextsBeyondTheLimitsAreRefused) {
  const std::string before = ReadFile(file_);
  const std::string e = "\xC3\xA9";  // é
  std::string thirtyOne, thirty;
  for (int i = 0; i < 31; ++i) thirtyOne += e;
  for (int i = 0; i < 30; ++i) thirty += e;
  struct Case {
    const char* option;
    std::string text;
    int status;
    const char* says;
  } cases[] = {
      {"--description", std::string(31, 'd'), kExitUsage, "--description: at most 30 characters; the text has 31"},
      {"--serial", thirtyOne, kExitUsage, "--serial: at most 30 characters; the text has 31"},
      {"--serial", thirty, kExitOk, nullptr},
      {"--motor-model", "two\nlines", 2, "--motor-model: a single line"},
      {"--description", "a\rb", 2, "--description: a single line"},
      // Single-line texts without a limit of their own are kept whole by the file.
      {"--motor-manufacturer", std::string(99, 'm'), kExitOk, nullptr},
      {"--motor-wiring", std::string(300, ']'), kExitOk, nullptr},
      {"--comments", std::string(500, ']') + "\n" + std::string(500, '/'), kExitOk, nullptr},  // blocks have no limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.text.substr(0, 40));
    const std::string out = dir_.File("out.kpf");
    fs::remove(out);
    const CommandResult r = Kpf({"info", file_, c.option, c.text, "-o", out});
    EXPECT_EQ(r.exitCode, c.status) << Describe(r);
    if (c.says) {
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
      EXPECT_FALSE(fs::exists(out));
    } else {
      const CParamFileInfo info = LoadInfo(out);
      EXPECT_EQ(info.motorManufacturer + info.motorWiring + info.serialNumber + info.comments, c.text);
    }
    EXPECT_EQ(ReadFile(file_), before);
  }
  const CommandResult r = Kpf({"info", file_, "-o", dir_.File("x.kpf")});
  EXPECT_EQ(r.exitCode, kExitUsage) << Describe(r);  // -o without anything to set
}

// A command that writes a parameter file names it as Save As does (".kpf" unless it ends in
// ".kpf" or ".txt") and replaces an existing file only with --force (exit status 3 without).
TEST_F(KpfInfo, OutputFilesGetTheSameExtensionAndAreNotReplacedWithoutForce) {
  const std::string base = dir_.File("out");
  struct Case {
    const char* label;
    std::vector<std::string> args;  // the output name is appended after -o
  } cases[] = {
      {"new", {"new", "--type", "4", "--model", "1", "--sw", "3.7"}},
      {"set", {"set", file_, "AccelTime=7.5"}},
      {"convert", {"convert", file_, "--type", "4", "--model", "2", "--sw", "3.7"}},
      {"info", {"info", file_, "--description", "copy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(base + ".kpf");
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", base});
    CommandResult r = Kpf(args);
    ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
    EXPECT_TRUE(fs::exists(base + ".kpf"));
    EXPECT_FALSE(fs::exists(base));
    const std::string first = ReadFile(base + ".kpf");

    r = Kpf(args);
    EXPECT_EQ(r.exitCode, kExitFile) << Describe(r);
    EXPECT_NE(r.err.find("'" + base + ".kpf' already exists; give --force to replace it"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(base + ".kpf"), first);

    args.push_back("--force");
    r = Kpf(args);
    EXPECT_EQ(r.exitCode, kExitOk) << Describe(r);
  }
  // The report keeps its own ".txt" and the same rule.
  const std::string report = dir_.File("r.txt");
  EXPECT_EQ(Kpf({"report", file_, "-o", report}).exitCode, kExitOk);
  EXPECT_EQ(Kpf({"report", file_, "-o", report}).exitCode, kExitFile);
  EXPECT_EQ(Kpf({"report", file_, "-o", report, "--force"}).exitCode, kExitOk);
  // Changing the file itself is no overwrite of another file.
  EXPECT_EQ(Kpf({"set", file_, "AccelTime=8"}).exitCode, kExitOk);
  EXPECT_EQ(Kpf({"set", file_, "AccelTime=9", "-o", file_}).exitCode, kExitOk);
  EXPECT_EQ(Kpf({"info", file_, "--serial", "42"}).exitCode, kExitOk);
}

TEST(CliVersion, PrintsTheProgramVersion) {
  const CommandResult r = RunCli({"--version"});
  EXPECT_EQ(r.exitCode, kExitOk) << r.err;
  EXPECT_TRUE(std::regex_match(r.out, std::regex(R"(korvane-cli \d+\.\d+\.\d+\.\d+\n)"))) << r.out;
}

}  // namespace
}  // namespace korvane::test
