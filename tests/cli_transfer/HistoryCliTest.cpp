// The write history that korvane-cli drive set / write leave against the drive simulator, and
// korvane-cli history reading it back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CliExit.h"
#include "DocSheets.h"
#include "Paths.h"
#include "Process.h"
#include "SimProcess.h"
#include "TempDir.h"

using namespace korvane;
using namespace korvane::testing;
using korvane::test::CommandResult;
using korvane::test::SimProcess;
using korvane::test::TempDir;
using Json = nlohmann::json;

namespace {

// Each test gets its own directory, data sheet and history file. Drive needs StartSim to have run
// first, while History and Lines work on the history file alone, so a test can also write that
// file by hand.
class CliHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_ + "/eds");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // sheet before a simulator is started on it.
    std::ofstream(dir_ + "/eds/doc_10.kpe", std::ios::binary)
        << SheetText(DocSheet(1.0, {{1, "0.75", "Small"}, {2, "1.5", "Large"}}));
    // The programs run by this test inherit the variable.
    if (const char* old = std::getenv("KORVANE_HISTORY_FILE")) old_ = old;
    // The old value is copied into old_ before this call, because setenv may change or free the
    // text that getenv pointed to.
    setenv("KORVANE_HISTORY_FILE", history_.c_str(), 1);
  }
  void TearDown() override {
    sim_.reset();
    // An empty old_ stands for a variable that was not set, so it is removed again instead of
    // being left pointing into this test's directory.
    if (old_.empty())
      unsetenv("KORVANE_HISTORY_FILE");
    else
      setenv("KORVANE_HISTORY_FILE", old_.c_str(), 1);
  }

  // sim_ is assigned before the assertion. A failed ASSERT_TRUE leaves only this function, so the
  // test body goes on, with a sim_ that is not null.
  void StartSim(std::vector<std::string> extra = {}) {
    sim_ = std::make_unique<SimProcess>();
    std::string error;
    ASSERT_TRUE(sim_->StartAllLinks(dir_ + "/eds/doc_10.kpe", extra, error)) << error;
  }

  CommandResult Drive(const std::vector<std::string>& args, const std::string& protocol = "tcp") {
    std::vector<std::string> argv{korvane::test::CliBinary(), "drive"};
    argv.insert(argv.end(), args.begin(), args.end());
    for (const std::string& a : sim_->Connect(protocol)) argv.push_back(a);
    argv.insert(argv.end(), {"--eds-dir", dir_ + "/eds", "--quiet"});
    return korvane::test::RunCommand(argv, 90000);
  }

  // No connection or sheet options are passed: the program learns where the history is from the
  // environment variable set in SetUp.
  CommandResult History(const std::vector<std::string>& args) {
    std::vector<std::string> argv{korvane::test::CliBinary(), "history"};
    argv.insert(argv.end(), args.begin(), args.end());
    return korvane::test::RunCommand(argv, 30000);
  }

  // The history file's lines as JSON objects.
  std::vector<Json> Lines() {
    // A missing file gives an empty vector, since getline fails at once. A line that is not whole
    // JSON makes Json::parse throw, which fails the test.
    std::vector<Json> lines;
    std::ifstream in(history_);
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
  }

  TempDir tmp_;
  // Members are initialised in the order they are declared, so tmp_ must stay above dir_, and dir_
  // above history_.
  std::string dir_ = tmp_.Path();
  // SetUp does not create the history subdirectory. The test that writes this file itself has to
  // create it first.
  std::string history_ = dir_ + "/history/write-history.jsonl";
  std::string old_;
  std::unique_ptr<SimProcess> sim_;
};

}  // namespace

TEST_F(CliHistory, DriveSetAndDriveWriteLeaveOneLinePerValue) {
  StartSim();
  CommandResult r = Drive({"set", "AccelTime=7.0"});
  ASSERT_EQ(r.exitCode, test::kExitOk) << r.err;
  // This second write differs from the first in both link and store option, so one more line
  // covers the serial link text and the wording for a value that was not to be stored.
  r = Drive({"set", "Mode=Torque", "--no-store"}, "serial");
  ASSERT_EQ(r.exitCode, test::kExitOk) << r.err;

  std::vector<Json> lines = Lines();
  // Lines are appended across separate runs of the program: index 0 is the first drive set, index
  // 1 the second.
  ASSERT_EQ(lines.size(), 2u);
  const Json& set = lines[0];
  EXPECT_EQ(set["param"], "AccelTime");
  EXPECT_EQ(set["before"], "5.0 s");  // drive set reads the drive's value first
  EXPECT_EQ(set["written"], "7.0 s");
  EXPECT_EQ(set["store"], "stored");
  // The key itself has to be there with a null value, because looking up a missing key in a const
  // Json is not allowed.
  EXPECT_TRUE(set["storeReason"].is_null());
  EXPECT_TRUE(set["file"].is_null());
  // The port is asked from the running simulator, so the expected text follows whatever port it
  // has.
  EXPECT_EQ(set["link"], "Modbus/TCP 127.0.0.1:" + std::to_string(sim_->TcpPort()) + " unit 10");
  EXPECT_EQ(set["settings"]["kind"], "modbus-tcp");
  EXPECT_EQ(set["settings"]["port"], sim_->TcpPort());
  EXPECT_EQ(set["drive"]["type"], 5);
  EXPECT_EQ(set["drive"]["model"], 1);
  EXPECT_EQ(set["drive"]["typeName"], "Doc Drive");
  const Json& mode = lines[1];
  EXPECT_EQ(mode["param"], "Mode");
  EXPECT_EQ(mode["written"], "Torque");
  EXPECT_EQ(mode["store"], "no store asked");
  EXPECT_EQ(mode["link"], "serial " + sim_->PtyPath() + ", 19200 baud, parity none, address 10");
  EXPECT_EQ(mode["settings"]["baud"], 19200);

  // A whole file: every value written names the file.
  const std::string file = dir_ + "/pump.kpf";
  // The drive still holds the 7.0 set above, so that is the AccelTime the file carries. Reading
  // must add no history line of its own, as the loop below expects each line from index 2 on to
  // name the file.
  r = Drive({"read", "--all", "-o", file});
  ASSERT_EQ(r.exitCode, test::kExitOk) << r.err;
  r = Drive({"write", file, "--yes"});
  ASSERT_EQ(r.exitCode, test::kExitOk) << r.err;
  lines = Lines();
  // Two lines are there from the drive set runs, so more than three means that the file write
  // added at least two.
  ASSERT_GT(lines.size(), 3u);
  bool accel = false;
  for (size_t i = 2; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i]["file"], file) << lines[i].dump();
    EXPECT_EQ(lines[i]["store"], "stored") << lines[i].dump();
    if (lines[i]["param"] == "AccelTime") {
      accel = true;
      // drive write sends the file without reading the drive first: what it held is unknown.
      EXPECT_TRUE(lines[i]["before"].is_null());
      EXPECT_EQ(lines[i]["written"], "7.0 s");
    }
  }
  // Without this flag the test would also pass if the write had left no line for AccelTime.
  EXPECT_TRUE(accel);
}

// The drive takes the value but refuses to keep it: the line says so and why.
TEST_F(CliHistory, ARefusedStoreIsRecordedAsNotStored) {
  // The code after the colon is the one that returns in the expected reason: 40102:4 leads to
  // "exception 4".
  StartSim({"--exception", "40102:4"});
  const CommandResult r = Drive({"set", "AccelTime=8.0"});
  // The command as a whole fails, yet the value did reach the drive, so a history line is still
  // expected.
  EXPECT_EQ(r.exitCode, test::kExitComms) << r.err;
  const std::vector<Json> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["param"], "AccelTime");
  EXPECT_EQ(lines[0]["written"], "8.0 s");
  EXPECT_EQ(lines[0]["store"], "not stored");
  EXPECT_EQ(lines[0]["storeReason"], "exception 4 (drive failure)");
}

TEST_F(CliHistory, HistoryShowsFiltersAndTellsOfIncompleteSpans) {
  std::filesystem::create_directories(dir_ + "/history");
  // Only the time, parameter and link vary, which are what the filters below select on. dump()
  // without an indent keeps the object on one line, as the file needs one entry per line.
  const auto line = [](const std::string& time, const std::string& param, const std::string& link) {
    return Json{{"time", time},
                {"link", link},
                {"settings", Json::object()},
                {"drive", {{"type", 5}, {"typeName", "Doc Drive"}, {"model", 1}, {"softwareVersion", 1.0}}},
                {"param", param},
                {"before", nullptr},
                {"written", "1.0 s"},
                {"store", "stored"},
                {"storeReason", nullptr},
                {"file", nullptr}}
        .dump();
  };
  {
    // The enclosing block ends the stream's life, so everything is on disk before the program
    // reads the file.
    std::ofstream out(history_);
    out << line("2020-01-01T00:00:00Z", "AccelTime", "Modbus/TCP 127.0.0.1:502 unit 10") << "\n"
        << R"({"time":"2020-01-02T00:00:00Z","incomplete":{"from":"2020-01-01T10:00:00Z","to":"2020-01-01T11:00:00Z","lost":2,"reason":"No space left on device"}})"
        << "\n"
        << "{\"time\":\"2020-01-0\n"  // a line cut short
        << line("2099-01-01T00:00:00Z", "Mode", "serial /dev/ttyUSB0, 9600 baud, parity even, address 3") << "\n";
  }
  CommandResult r = History({});
  ASSERT_EQ(r.exitCode, test::kExitOk) << r.err;
  EXPECT_NE(r.out.find("AccelTime"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Mode"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("incomplete: 2 writes not recorded (No space left on device) since 2020-01-01T10:00:00Z"),
            std::string::npos)
      << r.out;
  // The unreadable line is counted on the error stream and does not change the exit code; the
  // entries around it are still shown.
  EXPECT_NE(r.err.find("1 line of " + history_ + " could not be read"), std::string::npos) << r.err;

  // The gap entry names no link or parameter, so --drive and --param keep it: the lost writes
  // could have matched. Only time removes it. Its span is 10:00 to 11:00, so --since 10:30 still
  // overlaps it but drops AccelTime at 00:00, while 7d drops both 2020 entries and leaves Mode in
  // 2099. The cases also show that letter case does not matter in either filter.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> params;  // the writes shown, in order; "gap" for the gap line
  } cases[] = {
      {{"--drive", "ttyusb0"}, {"gap", "Mode"}},
      {{"--param", "accelTime"}, {"AccelTime", "gap"}},
      {{"--since", "7d"}, {"Mode"}},
      {{"--since", "2020-01-01T10:30"}, {"gap", "Mode"}},
      {{"--drive", "10.9.9.9"}, {"gap"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("--json");
    r = History(args);
    ASSERT_EQ(r.exitCode, test::kExitOk) << r.err;
    std::vector<std::string> params;
    std::istringstream out(r.out);
    // With --json each entry is one object on its own line, so the output can be parsed line by
    // line.
    for (std::string text; std::getline(out, text);) {
      const Json j = Json::parse(text);
      params.push_back(j.contains("incomplete") ? "gap" : j["param"].get<std::string>());
    }
    EXPECT_EQ(params, c.params) << c.args[0] << " " << c.args[1];
  }

  r = History({"--since", "yesterday"});
  EXPECT_EQ(r.exitCode, test::kExitUsage);
  EXPECT_NE(r.err.find("'yesterday'"), std::string::npos) << r.err;
  // The --since is needed here: with --param alone the gap entry would still be shown, and the
  // output would not be just the message.
  r = History({"--param", "NoSuch", "--since", "1d"});
  EXPECT_EQ(r.exitCode, test::kExitOk) << r.err;
  EXPECT_EQ(r.out, "no writes recorded that match (" + history_ + ")\n");
}
