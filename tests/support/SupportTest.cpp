// The shared test helpers: a missing peer fails in CI and skips elsewhere; children are
// always ended and reaped within their bound.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>

#include "Peers.h"
#include "Process.h"
#include "TempDir.h"

namespace korvane::test {
namespace {

const char* const kNoSuchModule = "the Python module korvane_no_such_module";

// A function of its own, so that Results can call it through a plain pointer and intercept what it
// reports.
void RequireMissingPeer() {
  KORVANE_REQUIRE_PEER(
      ProbeProblem({"/usr/bin/python3", "-c", "import korvane_no_such_module"}, kNoSuchModule, "python3-korvane-none"));
}

void RequireWorkingPeer() {
  KORVANE_REQUIRE_PEER(ProbeProblem({"/usr/bin/python3", "-c", "pass"}, "python3", "python3"));
}

// Sets CI for one test, restoring what was there.
class CiVariable : public ::testing::Test {
 protected:
  // The value is copied because a later setenv may invalidate the pointer from getenv. had_ keeps
  // an unset CI apart from an empty one, so TearDown can restore either.
  void SetUp() override {
    const char* v = getenv("CI");
    had_ = v != nullptr;
    if (had_) saved_ = v;
  }
  void TearDown() override {
    if (had_) {
      setenv("CI", saved_.c_str(), 1);
    } else {
      unsetenv("CI");
    }
  }
  // The kinds of result the call reported, in order.
  static std::vector<::testing::TestPartResult::Type> Results(void (*call)()) {
    ::testing::TestPartResultArray results;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
      // While the reporter is in scope, results go to the array and not to the running test;
      // otherwise the expected fatal failure would fail the test itself.
      call();
    }
    std::vector<::testing::TestPartResult::Type> types;
    for (int i = 0; i < results.size(); ++i) types.push_back(results.GetTestPartResult(i).type());
    return types;
  }

 private:
  bool had_ = false;
  std::string saved_;
};

using Type = ::testing::TestPartResult::Type;

TEST_F(CiVariable, MissingPeerFailsInCiAndIsSkippedElsewhere) {
  struct Case {
    const char* ci;  // nullptr: unset
    Type expected;
  };
  // Unset, empty and "false" are to count as not being in CI, while "1" counts just as "true"
  // does.
  for (const Case& c : {Case{"true", Type::kFatalFailure}, Case{"1", Type::kFatalFailure}, Case{nullptr, Type::kSkip},
                        Case{"", Type::kSkip}, Case{"false", Type::kSkip}}) {
    if (c.ci) {
      setenv("CI", c.ci, 1);
    } else {
      unsetenv("CI");
    }
    // Comparing whole vectors also proves that exactly one result was reported.
    EXPECT_EQ(Results(&RequireMissingPeer), std::vector<Type>{c.expected}) << "CI=" << (c.ci ? c.ci : "(unset)");
  }
}

TEST_F(CiVariable, WorkingPeerNeitherFailsNorSkips) {
  // CI is set so that a wrongly reported problem would show up as a failure.
  setenv("CI", "true", 1);
  EXPECT_TRUE(Results(&RequireWorkingPeer).empty());
}

TEST(ProbeProblem, NamesTheToolThePackageAndTheReason) {
  const std::string p =
      ProbeProblem({"/usr/bin/python3", "-c", "import korvane_no_such_module"}, kNoSuchModule, "python3-korvane-none");
  EXPECT_NE(p.find(kNoSuchModule), std::string::npos) << p;
  EXPECT_NE(p.find("python3-korvane-none"), std::string::npos) << p;
  // Python's own error text has to come through in the message, not just the fact that the probe
  // failed.
  EXPECT_NE(p.find("ModuleNotFoundError"), std::string::npos) << p;
  // A program that is not there at all is a problem too, not a crash of the test.
  EXPECT_FALSE(ProbeProblem({"/nonexistent/korvane-tool", "-V"}, "tool", "pkg").empty());
}

// Signal 0 delivers nothing and only checks that the pid exists. A zombie still exists for kill,
// so ESRCH means the child has been reaped as well; another error, such as EPERM, does not mean it
// is gone.
bool Gone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

TEST(Process, StopEndsAChildThatIgnoresSigtermAndReapsIt) {
  Process p;
  // The trap is set before "up" is printed, so once that line is read SIGTERM is known to be
  // ignored. The loop keeps the shell alive even if a sleep ends early.
  ASSERT_TRUE(p.Start({"/bin/sh", "-c", "trap '' TERM; echo up; while :; do sleep 1; done"}));
  std::string line;
  ASSERT_TRUE(p.ReadLine(line, 10000));
  EXPECT_EQ(line, "up");
  const pid_t pid = p.Pid();
  EXPECT_EQ(p.Stop(), -1);  // had to be killed
  EXPECT_FALSE(p.Running());
  EXPECT_TRUE(Gone(pid));  // reaped: not even a zombie is left
}

TEST(Process, StopReportsHowTheChildEnded) {
  struct Case {
    const char* script;
    int signal;
    int expected;
  };
  // The first child exits through its handler with 3. Its sleeps are short because a shell runs a
  // trap only after the foreground command returns. The second replaces the shell with sleep, so
  // the signal kills the child itself and the result is 128 plus the signal number.
  for (const Case& c : {Case{"trap 'exit 3' TERM; echo up; while :; do sleep 0.01; done", SIGTERM, 3},
                        Case{"echo up; exec sleep 100", SIGUSR1, 128 + SIGUSR1}}) {
    Process p;
    ASSERT_TRUE(p.Start({"/bin/sh", "-c", c.script}));
    ASSERT_TRUE(p.WaitForLine("up", 10000)) << c.script;
    EXPECT_EQ(p.Stop(c.signal), c.expected) << c.script;
  }
}

TEST(Process, ReadsLinesAndTheirValuesUntilTheReadyLine) {
  Process p;
  std::string error;
  // "READY 17" satisfies the wait for "READY". "late" comes after it and must be left for the next
  // ReadLine.
  ASSERT_TRUE(p.StartUntil({"/bin/sh", "-c", "echo 'tcp 4711'; echo 'READY 17'; echo late; sleep 100"}, "READY", error))
      << error;
  EXPECT_EQ(p.Value("tcp"), "4711");
  EXPECT_EQ(p.Value("udp"), "");
  std::string line;
  ASSERT_TRUE(p.ReadLine(line, 10000));
  EXPECT_EQ(line, "late");
  // Lines keeps what StartUntil consumed as well as what ReadLine returned.
  EXPECT_EQ(p.Lines().size(), 3u);
}

TEST(Process, StartUntilGivesUpOnAChildThatEndsBeforeItIsReady) {
  Process p;
  std::string error;
  EXPECT_FALSE(p.StartUntil({"/bin/sh", "-c", "echo starting; exit 1"}, "ready", error));
  // The reason must include what the child printed before it ended.
  EXPECT_NE(error.find("starting"), std::string::npos) << error;
  EXPECT_FALSE(p.Running());
}

TEST(Process, ChildEndsWhenItsStdinIsClosed) {
  Process p;
  // With SIGTERM ignored, only the end of its input lets cat finish and the shell reach exit 5; a
  // child that had to be killed would give -1.
  ASSERT_TRUE(p.Start({"/bin/sh", "-c", "trap '' TERM; echo up; cat >/dev/null; exit 5"}));
  ASSERT_TRUE(p.WaitForLine("up", 10000));
  EXPECT_EQ(p.Stop(), 5);
}

TEST(RunCommand, KeepsStdoutStderrAndExitStatusApart) {
  const CommandResult r = RunCommand({"/bin/sh", "-c", "echo out; echo err >&2; exit 4"}, 10000);
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(r.out, "out\n");
  EXPECT_EQ(r.err, "err\n");
  // `output` holds both streams; their order is left open.
  EXPECT_NE(r.output.find("out\n"), std::string::npos);
  EXPECT_NE(r.output.find("err\n"), std::string::npos);
}

TEST(RunCommand, KillsAProgramThatOutlivesItsBound) {
  // sleep keeps the output pipes open, so only the bound ends the wait.
  const CommandResult r = RunCommand({"/bin/sh", "-c", "echo started; exec sleep 100"}, 300);
  // -1 marks the killed program, and what it printed before that is kept.
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_EQ(r.out, "started\n");
  // A program that cannot be run gives 127, the status shells use for a command not found.
  EXPECT_EQ(RunCommand({"/nonexistent/program"}, 10000).exitCode, 127);
}

TEST(TempDir, IsRemovedWithItsContents) {
  std::string path;
  {
    // The inner scope runs the destructor before the last check, which is why the path is copied
    // out.
    TempDir dir;
    path = dir.Path();
    ASSERT_TRUE(std::filesystem::is_directory(path));
    std::filesystem::create_directory(dir.File("sub"));
    // A file inside a subdirectory makes sure that removal is recursive.
    WriteFile(dir.File("sub/a.txt"), "text");
    EXPECT_EQ(ReadFile(dir.File("sub/a.txt")), "text");
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace korvane::test
