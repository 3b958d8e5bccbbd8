// korvane-cli eds install | remove | report: the maintenance tool's plan for scripts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>

#include "CliExit.h"
#include "CliRunner.h"
#include "EdsLibrary.h"
#include "EdsMaintenance.h"
#include "NumericLocale.h"
#include "ProgramVersion.h"

namespace korvane::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Fails the test when `from` is missing, since the edited sheet would otherwise equal the original
// and prove nothing.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  const size_t pos = s.find(from);
  EXPECT_NE(pos, std::string::npos) << from;
  if (pos != std::string::npos) s.replace(pos, from.size(), to);
  return s;
}

// Maps file names to full contents, so comparing two snapshots shows files that were added,
// removed, renamed or changed.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = ReadFile(e.path().string());
  return files;
}

// A data-sheet folder holding the ZV Vector 3.7 sheet (EDS version 2), and a folder of
// incoming sheets.
class EdsMaintain : public ::testing::Test {
 protected:
  // Runs before each test on a new temporary directory, so every test starts with exactly one
  // installed sheet and may change the folder freely.
  void SetUp() override {
    fs::create_directories(eds);
    fs::create_directories(incoming);
    sheet = ReadFile((SourceDir() / "EDS/zv-vector-sw3.7.kpe").string());
    WriteFile(eds + "zv-vector-sw3.7.kpe", sheet);
  }
  // The name may include a subfolder, which is created first. That lets two incoming files share
  // one file name, as "a/" and "b/" do below.
  std::string Incoming(const std::string& name, const std::string& text) {
    fs::create_directories(fs::path(incoming + name).parent_path());
    WriteFile(incoming + name, text);
    return incoming + name;
  }
  // Changes only the EDS version, so the result competes with the installed sheet for the same
  // drive type and software version.
  std::string WithEdsVersion(int v) const {
    return Replace(sheet, "EDSVersion=[2]", "EDSVersion=[" + std::to_string(v) + "]");
  }

  // Must stay ahead of the two paths: members are initialised in order of declaration, and both
  // paths are built from it.
  TempDir tmp;
  // Ends in a slash because the tests append file names directly.
  std::string eds = tmp.Path() + "/EDS/";
  std::string incoming = tmp.Path() + "/in/";
  std::string sheet;
};

TEST_F(EdsMaintain, InstallUnderATakenNameGetsOneThenTwo) {
  // Same file name, other software versions, so that each one is kept.
  const std::string a =
      Incoming("a/zv-vector-sw3.7.kpe", Replace(sheet, "SoftwareVersion=[3.7]", "SoftwareVersion=[3.8]"));
  const std::string b =
      Incoming("b/zv-vector-sw3.7.kpe", Replace(sheet, "SoftwareVersion=[3.7]", "SoftwareVersion=[3.9]"));
  CommandResult r = RunCli({"eds", "install", a, "--eds-dir", eds, "--json"});
  ASSERT_EQ(r.exitCode, kExitOk) << r.err;
  json j = json::parse(r.out);
  ASSERT_EQ(j["installed"].size(), 1u);
  // The number is added to the end of the name before the extension: "zv-vector-sw3.7" is taken,
  // so this becomes "zv-vector-sw3.71". The next one finds that taken too and gets 2.
  EXPECT_EQ(j["installed"][0]["installedAs"], eds + "zv-vector-sw3.71.kpe");
  EXPECT_EQ(j["installed"][0]["moved"], false);
  // Without --move the incoming file is copied and stays where it was.
  EXPECT_TRUE(fs::exists(a));

  r = RunCli({"eds", "install", b, "--move", "--eds-dir", eds});
  ASSERT_EQ(r.exitCode, kExitOk) << r.err;
  EXPECT_NE(r.out.find("moved " + b + " as " + eds + "zv-vector-sw3.72.kpe"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(b));
  struct stat st;
  ASSERT_EQ(stat((eds + "zv-vector-sw3.72.kpe").c_str(), &st), 0);
  // The mask drops the file type bits. 0444 means that an installed sheet can be read by everyone
  // and written by no one.
  EXPECT_EQ(st.st_mode & 0777, 0444u);

  r = RunCli({"eds", "list", "--eds-dir", eds, "--json"});
  const json list = json::parse(r.out);
  ASSERT_EQ(list["driveTypes"].size(), 1u);
  // Software 3.7, 3.8 and 3.9 are all indexed, so the added digits changed only file names and no
  // sheet displaced another.
  EXPECT_EQ(list["driveTypes"][0]["versions"].size(), 3u);
}

TEST_F(EdsMaintain, OlderEdsVersionNeedsYes) {
  const std::string older = Incoming("older.kpe", WithEdsVersion(1));
  const auto before = Snapshot(eds);
  CommandResult r = RunCli({"eds", "install", older, "--eds-dir", eds, "--json"});
  EXPECT_EQ(r.exitCode, kExitUsage);
  EXPECT_NE(r.err.find("[50076]"), std::string::npos) << r.err;
  EXPECT_EQ(json::parse(r.out)["error"]["message"], 50076);
  // The refusal must come before any change to the folder, so that a script can simply repeat the
  // command with --yes.
  EXPECT_EQ(Snapshot(eds), before);

  r = RunCli({"eds", "install", older, "--yes", "--eds-dir", eds});
  ASSERT_EQ(r.exitCode, kExitOk) << r.err;
  // Consent replaces the sheet: version 1 is now the only file and the installed version 2 is
  // gone.
  EXPECT_EQ(Snapshot(eds), (std::map<std::string, std::string>{{"older.kpe", WithEdsVersion(1)}}));
}

TEST_F(EdsMaintain, NewerEdsVersionReplacesWithoutAsking) {
  const std::string newer = Incoming("newer.kpe", WithEdsVersion(5));
  const CommandResult r = RunCli({"eds", "install", newer, "--eds-dir", eds, "--json"});
  ASSERT_EQ(r.exitCode, kExitOk) << r.err;
  const json j = json::parse(r.out);
  // Version 5 beats the installed 2, so no --yes is needed, but the output still names the file
  // that was removed.
  EXPECT_EQ(j["removed"], json::array({eds + "zv-vector-sw3.7.kpe"}));
  EXPECT_EQ(Snapshot(eds), (std::map<std::string, std::string>{{"newer.kpe", WithEdsVersion(5)}}));
}

TEST_F(EdsMaintain, RefusedInputsAndTheirExitStatus) {
  const std::string junk = Incoming("junk.kpe", "not a data sheet\n");
  // The cases separate input that exists but is refused, which gives kExitUsage, from a file or
  // folder that cannot be found or opened, which gives kExitFile.
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string error;
  } cases[] = {
      {{"eds", "install", junk, "--eds-dir", eds},
       kExitUsage,
       "[6] '" + junk + "' is not a valid electronic data sheet"},
      {{"eds", "install", incoming + "missing.kpe", "--eds-dir", eds}, kExitFile, "no such file"},
      {{"eds", "install", junk, "--eds-dir", tmp.File("nowhere")}, kExitFile, "does not exist"},
      {{"eds", "remove", junk, "--eds-dir", eds}, kExitUsage, "is not a data sheet in use in"},
      {{"eds", "remove", "gone.kpe", "--eds-dir", eds}, kExitFile, "no such file"},
      {{"eds", "report", "-o", tmp.File("no/such/dir.txt"), "--eds-dir", eds},
       kExitFile,
       "[8] Cannot open EDS report file"},
  };
  // One snapshot serves all cases, as none of them may change the folder.
  const auto before = Snapshot(eds);
  for (const Case& c : cases) {
    const CommandResult r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, c.exit) << c.args[1] << " " << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
  EXPECT_EQ(Snapshot(eds), before);
}

TEST_F(EdsMaintain, RemoveByPathOrName) {
  WriteFile(eds + "zv-vector-sw3.5.kpe", ReadFile((SourceDir() / "EDS/zv-vector-sw3.5.kpe").string()));
  // A bare name is looked up in the data-sheet folder; the second removal gives the full path
  // instead.
  CommandResult r = RunCli({"eds", "remove", "zv-vector-sw3.5.kpe", "--eds-dir", eds, "--json"});
  ASSERT_EQ(r.exitCode, kExitOk) << r.err;
  EXPECT_EQ(json::parse(r.out)["removed"], json::array({eds + "zv-vector-sw3.5.kpe"}));
  r = RunCli({"eds", "remove", eds + "zv-vector-sw3.7.kpe", "--eds-dir", eds});
  ASSERT_EQ(r.exitCode, kExitOk) << r.err;
  EXPECT_TRUE(Snapshot(eds).empty());
}

// The command writes the report the maintenance dialog writes: the same composition over the
// same folder, byte for byte, at the minute named in its heading.
TEST_F(EdsMaintain, ReportIsTheMaintenanceToolsReport) {
  WriteFile(eds + "junk.kpe", "not a data sheet\n");
  WriteFile(eds + "old.kpe", WithEdsVersion(1));  // loses to the installed one: unused
  const std::string out = tmp.File("report.txt");
  const CommandResult r = RunCli({"eds", "report", "-o", out, "--eds-dir", eds, "--json"});
  ASSERT_EQ(r.exitCode, kExitOk) << r.err;
  EXPECT_EQ(json::parse(r.out)["file"], out);
  const std::string written = ReadFile(out);

  std::smatch m;
  // The time comes from the report itself, so the comparison does not depend on the clock moving
  // to the next minute in between.
  ASSERT_TRUE(std::regex_search(written, m, std::regex(R"(Generated (\d\d)-([A-Za-z]+)-(\d{4}) (\d\d):(\d\d)\r\n)")))
      << written;
  // std::tm counts months from 0 and years from 1900, so March 2024 is stored as 2 and 124.
  std::tm when{};
  when.tm_mday = std::stoi(m[1]);
  for (int month = 1; month <= 12; ++month)
    if (MonthName(month, ENumericLocale::ENGLISH) == m[2].str()) when.tm_mon = month - 1;
  when.tm_year = std::stoi(m[3]) - 1900;
  when.tm_hour = std::stoi(m[4]);
  when.tm_min = std::stoi(m[5]);
  CEdsLibrary library;
  library.Scan(eds);
  EXPECT_EQ(written, ComposeEdsReport(library, eds, GetProgramVersion(), when, "."));
  // Equality alone would hold if both reports lacked these sections, so their presence is checked
  // separately. The 35 dashes match the length of the heading above them.
  EXPECT_NE(written.find("Unused Electronic data sheet files\r\n"), std::string::npos);
  EXPECT_NE(written.find("Invalid Electronic data sheet files\r\n" + std::string(35, '-') + "\r\n" + eds + "junk.kpe"),
            std::string::npos);
}

}  // namespace
}  // namespace korvane::test
