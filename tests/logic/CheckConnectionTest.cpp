#include <gtest/gtest.h>

#include "CheckConnection.h"
#include "ScriptedPrompts.h"

using namespace korvane;
using korvane::testing::RecordingWaiter;
using korvane::testing::ScriptedDrivePrompts;

namespace {
// An identification that answers `result` on poll number `answerAt` (1-based) and is
// still running before that.
struct FakeIdentification {
  int answerAt;
  int result;
  int polls = 0;
  int operator()() { return ++polls >= answerAt ? result : kIdentifyRunning; }
};
}  // namespace

TEST(CheckConnection, QuietPollsThenDialog) {
  struct Case {
    int answerAt;
    int result;
    bool dialogShown;
    int sleeps;  // 100 ms naps before the dialog
    int dialogTicks;
  } cases[] = {
      {1, 0, false, 0, 0},                           // answered at once: no window, no sleep
      {2, 0, false, 1, 0},   {30, 0, false, 29, 0},  // the 30th quiet poll still answers without a window
      {31, 0, true, 29, 1},                          // first dialog tick ends it
      {35, 0, true, 29, 5},  {1, -1, false, 0, 0},   // a failure ends it just the same
      {40, 2, true, 29, 10},                         // exception 2 is the drive's answer, told apart from Cancel
  };
  for (const auto& c : cases) {
    FakeIdentification ident{c.answerAt, c.result};
    ScriptedDrivePrompts prompts;
    RecordingWaiter waiter;
    const int r = RunCheckConnection(std::ref(ident), &prompts, waiter);
    const std::vector<int>& sleeps = waiter.waits;
    EXPECT_EQ(r, c.result) << c.answerAt;
    EXPECT_NE(r, kCheckCancelled) << c.answerAt;
    EXPECT_EQ(prompts.dialogsShown, c.dialogShown ? 1 : 0) << c.answerAt;
    EXPECT_EQ(static_cast<int>(sleeps.size()), c.sleeps) << c.answerAt;
    for (int ms : sleeps) EXPECT_EQ(ms, 100);
    EXPECT_EQ(prompts.dialogTicks, c.dialogTicks) << c.answerAt;
    EXPECT_EQ(prompts.cursorChanges, (std::vector<bool>{true, false})) << c.answerAt;
  }
}

TEST(CheckConnection, CancelInDialogReturnsTheCancelCode) {
  FakeIdentification ident{1000, 0};
  ScriptedDrivePrompts prompts;
  prompts.cancelAfterTicks = 3;
  RecordingWaiter waiter;
  EXPECT_EQ(RunCheckConnection(std::ref(ident), &prompts, waiter), kCheckCancelled);
  EXPECT_EQ(prompts.dialogsShown, 1);
  EXPECT_EQ(prompts.dialogTicks, 3);
  EXPECT_EQ(ident.polls, 33);
  EXPECT_EQ(prompts.cursorChanges, (std::vector<bool>{true, false}));
}

TEST(CheckConnection, WithoutPromptsPollsUntilTheStepEnds) {
  FakeIdentification ident{45, -1};
  RecordingWaiter waiter;
  EXPECT_EQ(RunCheckConnection(std::ref(ident), nullptr, waiter), -1);
  EXPECT_EQ(ident.polls, 45);
  EXPECT_EQ(waiter.waits.size(), 44u);
}
