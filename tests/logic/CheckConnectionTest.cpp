#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ChannelHolder.h"
#include "CheckConnection.h"
#include "CommsClient.h"
#include "CommsParamRef.h"
#include "DataTypePacking.h"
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

// A waiter whose naps end at once when the answer is in and otherwise run their full time,
// recorded instead of slept.
struct AnswerWaiter : IWaiter {
  void WaitMs(int ms) override { fullNaps.push_back(ms); }
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs) override {
    if (done()) {
      ++earlyNaps;
      return true;
    }
    fullNaps.push_back(timeoutMs);
    return false;
  }
  std::vector<int> fullNaps;
  int earlyNaps = 0;
};

// With a way to see an answer come in, the quiet polls follow the drive: a nap ends when the
// answer is there and only naps without one count toward the dialog.
TEST(CheckConnection, NapsEndWhenTheAnswerIsIn) {
  struct Case {
    int answerAt;    // the poll that answers
    int answerSeen;  // from this poll on, the answer is in before the next poll (0: never)
    bool dialogShown;
    int fullNaps;
    int earlyNaps;
  } cases[] = {
      {1, 0, false, 0, 0},     // answered at once
      {3, 1, false, 0, 2},     // a quick drive: both steps of the identification follow at once
      {12, 11, false, 10, 1},  // ten quiet naps, then the answer ends the eleventh early
      {30, 29, false, 28, 1},  // an answer that comes in on the last quiet nap needs no window
      {40, 39, true, 29, 0},   // a silent drive still gets the dialog after its 30 quiet polls
  };
  for (const auto& c : cases) {
    FakeIdentification ident{c.answerAt, 0};
    ScriptedDrivePrompts prompts;
    AnswerWaiter waiter;
    const auto answerIn = [&] { return c.answerSeen > 0 && ident.polls >= c.answerSeen; };
    EXPECT_EQ(RunCheckConnection(std::ref(ident), &prompts, waiter, answerIn), 0) << c.answerAt;
    EXPECT_EQ(prompts.dialogsShown, c.dialogShown ? 1 : 0) << c.answerAt;
    EXPECT_EQ(static_cast<int>(waiter.fullNaps.size()), c.fullNaps) << c.answerAt;
    for (int ms : waiter.fullNaps) EXPECT_EQ(ms, 100);
    EXPECT_EQ(waiter.earlyNaps, c.earlyNaps) << c.answerAt;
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

// A dropped channel whose worker waits for a reply is kept until the worker has seen its
// stop, and freed by the wait for dropped channels.
TEST(WaitInterface, DroppedChannelsAreFreedOnceTheirWorkersEnd) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 4), 0);  // connections are taken by the backlog and never answered
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length), 0);

  CChannelHolder holder;
  CCommsChannel* channel = holder.GetChannel(CNetSettings(COMMS_KIND_MODBUS_TCP, "127.0.0.1", ntohs(addr.sin_port)));
  ASSERT_NE(channel, nullptr);
  ASSERT_TRUE(channel->IsConnected());
  CCommsClient client(channel, 1);
  ASSERT_TRUE(client.ReadParam(CommsParamRef{"A", 0, 40001, COMMS_UNSIGNED_INT16}, 3, 0));
  holder.Reset();
  EXPECT_EQ(holder.GetCurrent(), nullptr);
  CSleepingWaiter waiter(1);
  EXPECT_TRUE(WaitForDroppedChannels(holder, waiter, 20000));
  EXPECT_EQ(holder.RetiredCount(), 0u);
  close(listener);
}
