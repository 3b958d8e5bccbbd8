// korvane-cli eds list: the index of a data-sheet directory and its four problem lists.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CliExit.h"
#include "CliRunner.h"

namespace korvane::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A missing `from` is reported as a test failure and the text comes back unchanged, so an edit
// that no longer fits the sample sheet does not go unnoticed.
std::string ReplaceFirst(std::string s, const std::string& from, const std::string& to) {
  const size_t pos = s.find(from);
  EXPECT_NE(pos, std::string::npos) << from;
  if (pos != std::string::npos) s.replace(pos, from.size(), to);
  return s;
}

// The result points into `list`, so it is valid only as long as that JSON value lives unchanged.
// It is null when the type is not listed.
const json* FindType(const json& list, int number) {
  for (const json& t : list["driveTypes"]) {
    if (t["driveType"] == number) return &t;
  }
  return nullptr;
}

// Without --eds-dir the command scans the installation's EDS directory: in the build tree
// that is build/EDS, where the build stages the shipped sheets.
TEST(EdsList, DefaultDirectoryIndexesEveryShippedSheet) {
  const CommandResult r = RunCli({"eds", "list", "--json"});
  ASSERT_EQ(r.exitCode, kExitOk) << r.err;
  const json j = json::parse(r.out);
  // The trailing slash counts: as paths, "EDS" and "EDS/" compare unequal.
  EXPECT_EQ(fs::path(j["directory"].get<std::string>()), BuildDir() / "EDS/");

  // Versions and modelCounts run in parallel: for type 1, software 2.5 is the second version and
  // has 5 models.
  struct Expected {
    int type;
    const char* name;
    std::vector<double> versions;
    std::vector<size_t> modelCounts;
  };
  const Expected expected[] = {
      {1, "Zentrik ZC Compact Plus", {2.0, 2.5, 3.0}, {4, 5, 6}},  // the name of the newest version
      {3, "Zentrik ZP Pump and Fan", {1.2}, {4}},
      {4, "Zentrik ZV Vector", {3.5, 3.7}, {5, 6}},
  };
  // With the number of types fixed here, finding each expected type below also proves that there
  // are no others.
  ASSERT_EQ(j["driveTypes"].size(), std::size(expected));
  for (const Expected& e : expected) {
    const json* t = FindType(j, e.type);
    ASSERT_NE(t, nullptr) << e.type;
    EXPECT_EQ((*t)["driveTypeName"], e.name);
    ASSERT_EQ((*t)["versions"].size(), e.versions.size());
    // Compares by position, so the versions must be listed in ascending order.
    for (size_t i = 0; i < e.versions.size(); ++i) {
      const json& v = (*t)["versions"][i];
      EXPECT_DOUBLE_EQ(v["softwareVersion"].get<double>(), e.versions[i]);
      EXPECT_EQ(v["models"].size(), e.modelCounts[i]);
      EXPECT_TRUE(fs::exists(v["file"].get<std::string>())) << v["file"];
    }
  }
  // The demo drive (type 4, model 1, software 3.7) finds its sheet.
  const json& demo = (*FindType(j, 4))["versions"][1];
  EXPECT_EQ(demo["models"][0]["model"], 1);
  EXPECT_EQ(demo["models"][0]["modelSize"], "4kW");
  for (const char* list : {"invalid", "unsupported", "old", "unused"}) EXPECT_TRUE(j[list].empty()) << list;
}

TEST(EdsList, UnusableFilesGoToTheirProblemLists) {
  TempDir dir;
  const std::string good = ReadFile(SourceDir() / "EDS" / "zc-compact-sw2.0.kpe");
  // Writes one file and returns its path in the form in which the command is expected to report
  // it.
  const auto put = [&](const char* name, const std::string& text) {
    WriteFile(fs::path(dir.Path()) / name, text);
    return (fs::path(dir.Path()) / name).string();
  };
  const std::string indexed = put("compact-2.0.kpe", good);
  // Same drive type and software version as the indexed sheet, so the EDS version decides: 3 is
  // indexed and 2 goes to the unused list.
  const std::string older = put("compact-2.0-older.kpe", ReplaceFirst(good, "EDSVersion=[3]", "EDSVersion=[2]"));
  const std::string broken = put("broken.kpe", ReplaceFirst(good, "DriveTypeNumber=[1]", "DriveTypeNumber=[one]"));
  const std::string old = put("old.kpe", ReplaceFirst(good, "EDSSpecNumber=[2.0]", "EDSSpecNumber=[1.0]"));
  const std::string unknown = put("future.kpe", ReplaceFirst(good, "EDSSpecNumber=[2.0]", "EDSSpecNumber=[3.0]"));
  // Only the header is read while scanning: a broken body still gets indexed.
  const std::string body = put("pump-bad-body.kpe", ReplaceFirst(ReadFile(SourceDir() / "EDS" / "zp-pump-sw1.2.kpe"),
                                                                 "Access=[READ_ONLY]", "Access=[NEVER]"));
  // Has no .kpe extension and must appear in no list, not even among the invalid files.
  put("notes.txt", "not a data sheet");

  const CommandResult r = RunCli({"eds", "list", "--json", "--eds-dir", fs::path(dir.Path()).string()});
  ASSERT_EQ(r.exitCode, kExitOk) << r.err;
  const json j = json::parse(r.out);
  // Whole arrays are compared, so a file that also turned up in a second list would fail the test.
  EXPECT_EQ(j["invalid"], json::array({broken}));
  EXPECT_EQ(j["old"], json::array({old}));
  EXPECT_EQ(j["unsupported"], json::array({unknown}));
  ASSERT_EQ(j["unused"].size(), 1u);
  EXPECT_EQ(j["unused"][0]["file"], older);
  EXPECT_EQ(j["unused"][0]["edsVersion"], 2.0);
  ASSERT_EQ(j["driveTypes"].size(), 2u);
  EXPECT_EQ((*FindType(j, 1))["versions"][0]["file"], indexed);
  EXPECT_EQ((*FindType(j, 3))["versions"][0]["file"], body);
  // The full check reads the body too and rejects the very file that the scan has just indexed.
  EXPECT_EQ(RunCli({"eds", "check", body}).exitCode, kExitUsage);

  const CommandResult text = RunCli({"eds", "list", "--eds-dir", fs::path(dir.Path()).string()});
  EXPECT_EQ(text.exitCode, kExitOk);
  // Heading, count and first file are matched as one string, which ties each file to its own list.
  for (const std::string& line : {"Invalid files (1)\n  " + broken, "Old format number (1)\n  " + old,
                                  "Unsupported format number (1)\n  " + unknown, "Unused files (1)\n  " + older}) {
    EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
  }
}

TEST(EdsList, EmptyDirectoryIsNotAnError) {
  TempDir dir;
  const CommandResult r = RunCli({"eds", "list", "--eds-dir", fs::path(dir.Path()).string()});
  // An empty folder is a valid answer for a script; only the text says that nothing was found.
  EXPECT_EQ(r.exitCode, kExitOk);
  EXPECT_NE(r.out.find("no usable data sheet"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace korvane::test
