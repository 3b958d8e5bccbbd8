#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "ScriptedChannel.h"

namespace korvane {
namespace {

using test::Eventually;
using test::MakeRequest;
using test::ScriptedChannel;

// Drains completed requests of an owner in the order TakeResult gives them.
std::vector<CCommsRequest> TakeAll(CCommsChannel& channel, int owner) {
  std::vector<CCommsRequest> out;
  CCommsRequest r;
  while (channel.TakeResult(owner, r, true) == 1) out.push_back(r);
  return out;
}

TEST(CommsChannel, FrontRequestsOvertakeOlderPendingOnes) {
  ScriptedChannel channel(true, 0);
  ASSERT_TRUE(channel.IsConnected());
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "A"), 0));
  ASSERT_TRUE(channel.WaitStarted(1));  // A is being executed
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "B"), 0));
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "C"), 0));
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "D"), 1));
  channel.Allow(4);
  ASSERT_TRUE(Eventually([&] { return channel.CountPending(0) == 0; }));
  std::vector<std::string> order;
  for (const auto& r : channel.Started()) order.push_back(r.tag);
  EXPECT_EQ(order, (std::vector<std::string>{"A", "D", "B", "C"}));
  // Completion keeps queue order: D (at the front) first, then A, B, C.
  std::vector<std::string> taken;
  for (const auto& r : TakeAll(channel, 1)) taken.push_back(r.tag);
  EXPECT_EQ(taken, (std::vector<std::string>{"D", "A", "B", "C"}));
}

TEST(CommsChannel, SameTagOutcomesGoToRequestsInQueueOrder) {
  ScriptedChannel channel(true, 0);
  channel.SetBehaviour([](CCommsRequest& r, int n) {
    r.value = n * 10;
    return n == 1 ? 5 : 0;
  });
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "X"), 0));
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "X"), 0));
  channel.Allow(2);
  ASSERT_TRUE(Eventually([&] { return channel.CountPending(0) == 0; }));
  const auto taken = TakeAll(channel, 1);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].status, 5);
  EXPECT_EQ(taken[0].value, 0.0);  // a failed read keeps its value
  EXPECT_EQ(taken[1].status, 0);
  EXPECT_EQ(taken[1].value, 20.0);
}

TEST(CommsChannel, WriteKeepsItsValueAndReadGetsTheValueRead) {
  ScriptedChannel channel;
  channel.SetBehaviour([](CCommsRequest& r, int) {
    r.value = 77;
    return 0;
  });
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "W", false, 12.5), 0));
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "R"), 0));
  ASSERT_TRUE(Eventually([&] { return channel.CountPending(0) == 0; }));
  const auto taken = TakeAll(channel, 1);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].value, 12.5);
  EXPECT_EQ(taken[1].value, 77.0);
}

TEST(CommsChannel, OutcomeOfARemovedRequestIsDropped) {
  ScriptedChannel channel(true, 0);
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "P", false, 1.0), 0));
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(2, "Q"), 0));
  ASSERT_TRUE(channel.WaitStarted(1));
  channel.RemoveRequests(1);
  // The client queues the same parameter again: the new request must really be executed,
  // not completed with the outcome of the one removed while it ran.
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "P", false, 2.0), 0));
  channel.Allow(1);
  ASSERT_TRUE(channel.WaitStarted(2));  // Q, whose owner was not removed
  EXPECT_EQ(channel.CountPending(1), 1);
  channel.Allow(2);
  ASSERT_TRUE(Eventually([&] { return channel.CountPending(0) == 0; }));
  const auto started = channel.Started();
  ASSERT_EQ(started.size(), 3u);
  EXPECT_EQ(started[1].tag, "Q");
  EXPECT_EQ(started[2].tag, "P");
  EXPECT_EQ(started[2].value, 2.0);
  EXPECT_EQ(TakeAll(channel, 1).size(), 1u);
}

// A stopped transfer ends between requests: a write that has run or is running keeps its
// store request, nothing else of the owner's that has not started runs, and other owners'
// requests are left alone.
TEST(CommsChannel, RemovingUnstartedRequestsKeepsAWriteWithItsStore) {
  struct Case {
    const char* name;
    bool stopWhileWriteRuns;  // else once the write has completed and the other owner's request runs
    int writeStatus;
    bool writeTaken;  // the write's outcome was taken before the stop
    std::vector<std::string> started;
  };
  const Case cases[] = {
      {"write running", true, 0, false, {"W1", "X", "S1"}},
      {"write done", false, 0, false, {"W1", "X", "S1"}},
      {"write done and taken", false, 0, true, {"W1", "X", "S1"}},
      {"write failed", false, 3, false, {"W1", "X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedChannel channel(true, 0);
    channel.SetBehaviour([&](CCommsRequest& r, int) { return r.tag == "W1" ? c.writeStatus : 0; });
    const auto store = [](const char* tag) {
      CCommsRequest r = MakeRequest(1, tag, false);
      r.withPrevious = true;
      return r;
    };
    ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "W1", false, 1.0), 0));
    ASSERT_TRUE(channel.QueueRequest(MakeRequest(2, "X"), 0));
    ASSERT_TRUE(channel.QueueRequest(store("S1"), 0));
    ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "W2", false, 2.0), 0));
    ASSERT_TRUE(channel.QueueRequest(store("S2"), 0));
    if (c.stopWhileWriteRuns) {
      ASSERT_TRUE(channel.WaitStarted(1));
    } else {
      channel.Allow(1);
      ASSERT_TRUE(channel.WaitStarted(2));  // X runs; S1 has not started
    }
    CCommsRequest taken;
    if (c.writeTaken) {
      ASSERT_EQ(channel.TakeResult(1, taken, true), 1);
    }
    channel.RemoveUnstarted(1);
    channel.Allow(10);
    ASSERT_TRUE(Eventually([&] { return channel.CountPending(0) == 0; }));
    std::vector<std::string> started;
    for (const auto& r : channel.Started()) started.push_back(r.tag);
    EXPECT_EQ(started, c.started);
  }
}

TEST(CommsChannel, CountingSeesOnlyPendingRequests) {
  ScriptedChannel channel(true, 0);
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "A"), 0));
  ASSERT_TRUE(channel.WaitStarted(1));
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "B"), 0));
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(2, "C"), 0));
  EXPECT_EQ(channel.CountPending(0), 3);
  EXPECT_EQ(channel.CountPending(1), 2);
  EXPECT_EQ(channel.CountPending(2), 1);
  EXPECT_EQ(channel.CountPending(3), 0);
  channel.Allow(1);
  ASSERT_TRUE(Eventually([&] { return channel.CountPending(0) == 2; }));  // A completed, not taken
  EXPECT_EQ(channel.CountPending(1), 1);
  // Removing owner 1's requests (A completed, B pending) leaves C alone.
  channel.RemoveRequests(1);
  EXPECT_EQ(channel.CountPending(1), 0);
  EXPECT_EQ(channel.CountPending(0), 1);
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "D"), 0));
  EXPECT_EQ(channel.CountPending(1), 1);
  EXPECT_EQ(channel.CountPending(0), 2);
  channel.RemoveRequests(0);
  EXPECT_EQ(channel.CountPending(0), 0);
  EXPECT_EQ(channel.CountPending(2), 0);
  CCommsRequest r;
  EXPECT_EQ(channel.TakeResult(1, r, true), 0);
  channel.Allow(10);
}

TEST(CommsChannel, TakeResultLooksOnlyAtCompletedRequestsOfItsOwner) {
  ScriptedChannel channel(true, 0);
  CCommsRequest r;
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "A"), 0));
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(2, "B"), 0));
  EXPECT_EQ(channel.TakeResult(1, r, true), 0);  // only pending ones
  channel.Allow(2);
  ASSERT_TRUE(Eventually([&] { return channel.CountPending(0) == 0; }));
  EXPECT_EQ(channel.TakeResult(3, r, true), 0);
  ASSERT_EQ(channel.TakeResult(2, r, false), 1);
  EXPECT_EQ(r.tag, "B");
  ASSERT_EQ(channel.TakeResult(2, r, true), 1);  // still there after a peek
  EXPECT_EQ(channel.TakeResult(2, r, true), 0);
  ASSERT_EQ(channel.TakeResult(1, r, true), 1);
  EXPECT_EQ(r.tag, "A");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.value, 101.0);
}

TEST(CommsChannel, QueuedRequestsStartPending) {
  ScriptedChannel channel(true, 0);
  CCommsRequest done = MakeRequest(1, "A");
  done.status = 0;
  ASSERT_TRUE(channel.QueueRequest(done, 0));
  CCommsRequest r;
  EXPECT_EQ(channel.TakeResult(1, r, true), 0);
  EXPECT_EQ(channel.CountPending(1), 1);
  channel.Allow(1);
}

TEST(CommsChannel, ChannelWhoseLinkNeverOpenedRefusesEverything) {
  ScriptedChannel channel(false);
  CCommsRequest r;
  EXPECT_FALSE(channel.IsConnected());
  EXPECT_FALSE(channel.QueueRequest(MakeRequest(1, "A"), 0));
  EXPECT_EQ(channel.TakeResult(1, r, true), -1);
  EXPECT_EQ(channel.CountPending(0), 0);
}

TEST(CommsChannel, ClientIdsCountUpFromOne) {
  ScriptedChannel channel;
  EXPECT_EQ(channel.NewClientId(), 1);
  EXPECT_EQ(channel.NewClientId(), 2);
  EXPECT_EQ(channel.NewClientId(), 3);
}

TEST(CommsChannel, SettingsAreTheChannelsOwnCopy) {
  ScriptedChannel channel;
  EXPECT_EQ(channel.GetSettings().kind, 99);
}

TEST(CommsChannel, HungLinkIsCutShortAfterTheStopWait) {
  std::atomic<bool> aborted{false};
  auto channel = std::make_unique<ScriptedChannel>();
  channel->HangUntilAbort(&aborted);
  ASSERT_TRUE(channel->QueueRequest(MakeRequest(1, "A"), 0));
  ASSERT_TRUE(channel->WaitStarted(1));
  // The destructor may not free the channel under its worker: after the stop wait it cuts the
  // link's wait short and joins.
  channel.reset();
  EXPECT_TRUE(aborted);
}

TEST(CommsChannel, WaitForResultWakesForItsOwnOwnerOnly) {
  using namespace std::chrono_literals;
  ScriptedChannel channel(true, 0);
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(2, "other"), 0));
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "mine"), 0));
  // Nothing executed yet: the wait runs out.
  EXPECT_FALSE(channel.WaitForResult(1, 20ms));
  // The other owner's request completes; owner 1 still has nothing to take.
  channel.Allow(1);
  EXPECT_TRUE(channel.WaitForResult(2, 5s));
  EXPECT_FALSE(channel.WaitForResult(1, 20ms));
  // A wait already under way when the outcome arrives is woken by it, long before its limit.
  std::thread permit([&] {
    std::this_thread::sleep_for(30ms);
    channel.Allow(1);
  });
  const auto start = std::chrono::steady_clock::now();
  const bool got = channel.WaitForResult(1, 5s);
  const auto waited = std::chrono::steady_clock::now() - start;
  permit.join();
  EXPECT_TRUE(got);
  EXPECT_LT(waited, 4s);
  CCommsRequest r;
  ASSERT_EQ(channel.TakeResult(1, r, true), 1);
  EXPECT_EQ(r.tag, "mine");
}

// An owner's idle listener is told when its last pending request completes or is removed, and
// at once when it has none pending; another owner's requests do not tell it, and a removed
// listener is told nothing more.
TEST(CommsChannel, IdleListenerIsToldWhenTheOwnersLastRequestIsDone) {
  ScriptedChannel channel(true, 0);
  std::atomic<int> told{0};
  channel.SetIdleListener(1, [&] { ++told; });
  EXPECT_EQ(told, 1);
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "A"), 0));
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(2, "other"), 0));
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "B"), 0));
  channel.Allow(2);
  ASSERT_TRUE(channel.WaitFinished(2));
  ASSERT_TRUE(Eventually([&] { return channel.CountPending(2) == 0; }));
  EXPECT_EQ(told, 1) << "told while B was still pending";
  channel.Allow(1);
  ASSERT_TRUE(Eventually([&] { return told == 2; }));
  EXPECT_EQ(channel.CountPending(1), 0);

  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "C"), 0));
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "D"), 0));
  ASSERT_TRUE(channel.WaitStarted(4));  // C is being executed
  channel.RemoveRequests(1);
  EXPECT_EQ(told, 3);

  channel.SetIdleListener(1, {});
  ASSERT_TRUE(channel.QueueRequest(MakeRequest(1, "E"), 0));
  channel.Allow(2);
  ASSERT_TRUE(Eventually([&] { return channel.CountPending(1) == 0; }));
  ASSERT_TRUE(channel.WaitFinished(5));
  EXPECT_EQ(told, 3);
}

TEST(CommsChannel, WaitForResultGivesUpWithoutALink) {
  using namespace std::chrono_literals;
  ScriptedChannel closed(false);
  EXPECT_FALSE(closed.WaitForResult(1, 1s));
}

}  // namespace
}  // namespace korvane
