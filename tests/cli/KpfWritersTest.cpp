// Parameter files under korvane-cli when two commands write at once, when a field is longer
// than any the program writes, when the input is no file to read, and when a save fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "CliExit.h"
#include "CliRunner.h"
#include "EdsLibrary.h"
#include "NumericLocale.h"
#include "ParamSet.h"

namespace korvane::test {
namespace {

namespace fs = std::filesystem;

// Runs the commands at the same time; their results in the same order.
std::vector<CommandResult> RunTogether(const std::vector<std::vector<std::string>>& commands) {
  std::vector<CommandResult> results(commands.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < commands.size(); ++i) threads.emplace_back([&, i] { results[i] = RunCli(commands[i]); });
  for (std::thread& t : threads) t.join();
  return results;
}

class KpfWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_.File("plant.kpf");
    const CommandResult r = Kpf({"new", "--type", "4", "--model", "1", "--sw", "3.7", "-o", file_});
    ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  }

  // The set as the program's loader reads it, outside the program.
  std::unique_ptr<CParamSet> Load(const std::string& path) {
    library_.Scan(SampleEdsDir());
    CScopedNumericLocale english(ENumericLocale::ENGLISH);
    auto set = std::make_unique<CParamSet>(&library_);
    set->LoadFromFile(path);
    return set;
  }

  // The file with its first `what` replaced, up to the next "]" when `what` ends in "[";
  // the line it is on.
  int Edit(const std::string& what, const std::string& with) {
    std::string text = ReadFile(file_);
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at == std::string::npos) return 0;
    const size_t end = what.back() == '[' ? text.find(']', at) : at + what.size();
    text.replace(at, end - at, with);
    WriteFile(file_, text);
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  }

  CEdsLibrary library_;
  TempDir dir_;
  std::string file_;
};

// Each read-change-write holds the file's lock, so two of them never work on the same old
// text: both changes land, in every round.
TEST_F(KpfWriters, ConcurrentSetsOfOneFileBothLand) {
  for (int round = 1; round <= 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string accel = std::to_string(round) + ".5", decel = std::to_string(round + 10) + ".5";
    const std::vector<CommandResult> r =
        RunTogether({KpfArgs({"set", file_, "AccelTime=" + accel}), KpfArgs({"set", file_, "DecelTime=" + decel})});
    ASSERT_EQ(r[0].exitCode, kExitOk) << Describe(r[0]);
    ASSERT_EQ(r[1].exitCode, kExitOk) << Describe(r[1]);
    auto set = Load(file_);
    EXPECT_EQ(set->GetValue("AccelTime"), std::stod(accel));
    EXPECT_EQ(set->GetValue("DecelTime"), std::stod(decel));
  }
}

// Without --force a command makes a new file only: of two racing for one name, one wins and
// the other says the file exists; the file is the winner's whole.
TEST_F(KpfWriters, RacingNewFilesWithoutForceOnlyOneWins) {
  const std::string out = dir_.File("new.kpf");
  struct Case {
    const char* label;
    std::vector<std::string> a, b;
  } cases[] = {
      {"kpf new", KpfArgs({"new", "--type", "4", "--model", "1", "--sw", "3.7", "-o", out}),
       KpfArgs({"new", "--type", "4", "--model", "2", "--sw", "3.7", "-o", out})},
      {"kpf convert and kpf set -o",
       KpfArgs({"convert", file_, "--type", "4", "--model", "2", "--sw", "3.7", "-o", out}),
       KpfArgs({"set", file_, "AccelTime=9.5", "-o", out})},
  };
  for (const Case& c : cases) {
    for (int round = 1; round <= 4; ++round) {
      SCOPED_TRACE(std::string(c.label) + " round " + std::to_string(round));
      fs::remove(out);
      const std::vector<CommandResult> r = RunTogether({c.a, c.b});
      const int winners = (r[0].exitCode == kExitOk) + (r[1].exitCode == kExitOk);
      EXPECT_EQ(winners, 1) << Describe(r[0]) << Describe(r[1]);
      for (const CommandResult& one : r)
        if (one.exitCode != kExitOk) {
          EXPECT_EQ(one.exitCode, kExitFile) << Describe(one);
          EXPECT_NE(one.err.find(out), std::string::npos) << one.err;
          EXPECT_NE(one.err.find("exists"), std::string::npos) << one.err;
        }
      EXPECT_NO_THROW(Load(out));
      EXPECT_EQ(std::count_if(fs::directory_iterator(dir_.Path()), fs::directory_iterator(),
                              [](const fs::directory_entry& e) { return e.path().filename().string()[0] == '.'; }),
                0);
    }
  }
}

// A number longer than any the writer makes is refused naming the file, the line and the
// parameter (150 zeros before 12.5 used to load as 0.0); a long text is read whole.
TEST_F(KpfWriters, OverlongFieldsAreRefusedOrReadWhole) {
  const int line = Edit("[AccelTime]\t=\t[", "[AccelTime]\t=\t[" + std::string(150, '0') + "12.5");
  CommandResult r = Kpf({"show", file_});
  EXPECT_EQ(r.exitCode, kExitUsage) << Describe(r);
  EXPECT_NE(r.err.find("'" + file_ + "', line " + std::to_string(line) + ": the value of AccelTime has 154 characters"),
            std::string::npos)
      << r.err;

  ASSERT_EQ(Kpf({"new", "--type", "4", "--model", "1", "--sw", "3.7", "-o", file_, "--force"}).exitCode, kExitOk);
  const std::string comment = std::string(100, 'c') + std::string(54, 'd');
  Edit("Comments:\r\n[]", "Comments:\r\n[" + comment + "]");
  r = Kpf({"set", file_, "AccelTime=7.5"});
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  EXPECT_EQ(Load(file_)->GetFileInfo().comments, comment);
}

// Inputs that are no regular file, or far larger than any sheet or parameter file, are
// refused before anything is read (they used to be read until the memory ran out).
TEST_F(KpfWriters, InputsThatAreNoFileOrTooLargeAreRefusedUpFront) {
  const std::string huge = dir_.File("huge.kpe");
  WriteFile(huge, "");
  ASSERT_EQ(truncate(huge.c_str(), 3LL << 30), 0);  // sparse: takes no room
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"eds", "check", "/dev/zero"}, "'/dev/zero': not a regular file"},
      {{"eds", "check", huge}, "larger than 32 MB"},
      {{"eds", "show", huge}, "larger than 32 MB"},
      {KpfArgs({"show", huge}), "larger than 32 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    const CommandResult r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, kExitFile) << Describe(r);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// A save that fails names the file and the system's reason (here: the file size limit,
// which fails a write as a full disk does).
TEST_F(KpfWriters, FailedSaveNamesThePathAndTheReason) {
  const std::string out = dir_.File("big.kpf");
  std::string command = "trap '' XFSZ; ulimit -f 2; exec '" + CliBinary() +
                        "' kpf new --type 4 --model 1 --sw 3.7 --eds-dir '" + SampleEdsDir() + "' -o '" + out + "'";
  const CommandResult r = RunCommand({"/bin/sh", "-c", command}, 120000);
  EXPECT_EQ(r.exitCode, kExitFile) << Describe(r);
  EXPECT_NE(r.err.find("'" + out + "': " + std::strerror(EFBIG)), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 1);  // plant.kpf only
}

}  // namespace
}  // namespace korvane::test
