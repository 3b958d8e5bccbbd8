/*
 * Exercises the demo mode, in which a pretend drive answers queued reads with made-up values. The
 * fixture builds a small sheet and a parameter set, connects the session through a scripted dialog
 * with the demo choice, and feeds it random numbers a test can dictate. Queue tests go through
 * CDriveSession: QueueDriveRead adds to a list and NextCompletion takes one answer at a time.
 * Value tests ask a CDemoDrive directly, with a fixed seed, so that a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "CDriveSession.h"
#include "ChannelHolder.h"
#include "ScriptedPrompts.h"
#include "TestSheet.h"

using namespace korvane;
using namespace korvane::testing;

namespace {

// Draws from a script, then from a seeded engine.
struct ScriptedRandom {
  std::deque<uint32_t> script;
  RandomSource fallback = MakeRandomSource(12345);
  // Scripted numbers are used up first. Afterwards the seeded engine takes over, so a test has to
  // script only the draws it cares about.
  uint32_t operator()() {
    if (script.empty()) return fallback();
    const uint32_t v = script.front();
    script.pop_front();
    return v;
  }
};

class DemoTest : public ::testing::Test {
 protected:
  // The demo choice has to be set before the dialog runs, as the dialog is what puts the session
  // into demo mode. The random source captures the fixture, so a script assigned later in a test
  // still reaches the session.
  DemoTest() : session(holder, &messages, &prompts) {
    sheet = MakeSheet(
        {
            {"DIR", READ_WRITE, 41000, true},
            {"SMIN", READ_WRITE, 41001, false, -500, 500, DT_SIGNED_INT16},
            {"SMAX", READ_WRITE, 41002, false, -500, 500, DT_SIGNED_INT16},
            {"TMIN", READ_WRITE, 41003, false, -500, 500, DT_SIGNED_INT16},
            {"TMAX", READ_WRITE, 41004, false, -500, 500, DT_SIGNED_INT16},
            {"STATUS", READ_ONLY, 41005, true},
            {"R50", READ_ONLY, 41006, false, 0, 50},
            {"FLAT", READ_ONLY, 41007, false, 5, 5},
            {"TENTHS", READ_ONLY, 41008, false, 0, 500, DT_UNSIGNED_INT16, 10.0, "%.1f"},
            {"MODE", READ_WRITE, 41009, true},
            {"WO", WRITE_ONLY, 41010},
        },
        {{SYS_DIRECTION_LIMIT, "DIR"},
         {SYS_MIN_SPEED_LIMIT, "SMIN"},
         {SYS_MAX_SPEED_LIMIT, "SMAX"},
         {SYS_MIN_TORQUE_LIMIT, "TMIN"},
         {SYS_MAX_TORQUE_LIMIT, "TMAX"},
         {SYS_DRIVE_STATUS, "STATUS"}});
    set = MakeSet(*sheet);
    prompts.choice.demo = true;
    EXPECT_TRUE(session.RunConnectionDialog());
    session.SetDemoParamSet(set.get());
    session.SetRandomSource([this] { return random(); });
  }

  const CParamInfo* P(const char* name) const { return sheet->FindParam(name); }

  CChannelHolder holder;
  ScriptedMessages messages;
  ScriptedDrivePrompts prompts;
  std::unique_ptr<CEdsFile> sheet;
  std::unique_ptr<CParamSet> set;
  ScriptedRandom random;
  // Declared last, so it is built after the objects it is given and destroyed before them.
  CDriveSession session;
};

}  // namespace

TEST_F(DemoTest, ReadsAreAnsweredLastInFirstOut) {
  // Queueing reports false (there is no requester), yet the pretend drive answers.
  EXPECT_FALSE(session.QueueDriveRead(P("R50"), 1));
  EXPECT_FALSE(session.QueueDriveRead(P("TMAX"), 1));
  EXPECT_FALSE(session.QueueDriveRead(P("DIR"), 1));
  EXPECT_FALSE(session.IsBusy());
  EXPECT_EQ(session.CountOutstanding(), 3);

  // The first draw of a call decides whether it answers. 7 releases DIR, 0 gives an empty call, 3
  // releases TMAX and 9 releases R50, which leaves 1 for R50's random value; DIR and TMAX have
  // fixed values and use no second draw.
  random.script = {7, 0, 3, 9, 1};  // draw 0: nothing this time
  CCommsRequest r;
  ASSERT_EQ(session.NextCompletion(r), 1);
  EXPECT_EQ(r.tag, "DIR");
  EXPECT_EQ(session.NextCompletion(r), 0);
  // An empty call removes nothing: TMAX and R50 are both still waiting.
  EXPECT_EQ(session.CountOutstanding(), 2);
  ASSERT_EQ(session.NextCompletion(r), 1);
  EXPECT_EQ(r.tag, "TMAX");
  EXPECT_DOUBLE_EQ(r.value, 150);
  ASSERT_EQ(session.NextCompletion(r), 1);
  EXPECT_EQ(r.tag, "R50");
  EXPECT_TRUE(r.isRead);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.owner, 0);
  // The answer does not carry the register, although R50 has 41006 in the sheet.
  EXPECT_EQ(r.reg, 0);
  EXPECT_EQ(r.driveAddress, 0);
  EXPECT_EQ(r.dataType, DT_UNSIGNED_INT16);
  EXPECT_EQ(session.CountOutstanding(), 0);
  EXPECT_EQ(session.NextCompletion(r), 0);
}

// Each round queues a read first, so an empty result comes from the draw and not from an empty
// list. Of 20000 calls about 2000 should be empty; the limits of 1600 and 2400 leave ample room
// for chance.
TEST_F(DemoTest, AboutOneCallInTenAnswersNothing) {
  int empty = 0;
  const int calls = 20000;
  CCommsRequest r;
  for (int i = 0; i < calls; ++i) {
    session.QueueDriveRead(P("R50"), 0);
    if (session.NextCompletion(r) == 0) ++empty;
    session.FlushRequests();  // leaves the demo list alone
  }
  EXPECT_GT(empty, calls * 8 / 100);
  EXPECT_LT(empty, calls * 12 / 100);
}

TEST_F(DemoTest, FixedValuesByRole) {
  struct Case {
    const char* name;
    double value;
  } cases[] = {{"DIR", 0}, {"SMIN", -100}, {"SMAX", 100}, {"TMIN", -150}, {"TMAX", 150}, {"MODE", 0}};
  CDemoDrive demo(MakeRandomSource(7));
  // Repeated 20 times to show that chance plays no part in these values.
  for (const auto& c : cases)
    for (int i = 0; i < 20; ++i) EXPECT_DOUBLE_EQ(demo.SimulatedValue(*P(c.name), set.get()), c.value) << c.name;
}

TEST_F(DemoTest, RandomValuesStayInTheirRanges) {
  CDemoDrive demo(MakeRandomSource(99));
  std::map<std::string, std::map<double, int>> seen;
  // 5000 draws over at most 50 different values give about 100 hits each, enough for the checks
  // below to expect every value to turn up.
  for (int i = 0; i < 5000; ++i)
    for (const char* name : {"STATUS", "R50", "FLAT", "TENTHS"}) ++seen[name][demo.SimulatedValue(*P(name), set.get())];

  // Drive status: whole numbers 1..25, every one of them turns up.
  EXPECT_EQ(seen["STATUS"].size(), 25u);
  EXPECT_EQ(seen["STATUS"].begin()->first, 1);
  EXPECT_EQ(seen["STATUS"].rbegin()->first, 25);
  // Displayed range 0..50: whole numbers 0..49.
  EXPECT_EQ(seen["R50"].size(), 50u);
  EXPECT_EQ(seen["R50"].begin()->first, 0);
  // The maximum itself is not reached: 0 to 50 yields 50 values, the highest being 49.
  EXPECT_EQ(seen["R50"].rbegin()->first, 49);
  // Maximum not above the minimum: always the minimum.
  EXPECT_EQ(seen["FLAT"].size(), 1u);
  EXPECT_EQ(seen["FLAT"].begin()->first, 5);
  // The displayed range counts, not the raw one: raw 0..500 shows as 0..50.0.
  EXPECT_EQ(seen["TENTHS"].rbegin()->first, 49);
  for (const auto& [v, n] : seen["TENTHS"]) EXPECT_EQ(v, static_cast<int>(v));
}

TEST_F(DemoTest, WithoutStatusSetNumbersReadZero) {
  CDemoDrive demo(MakeRandomSource(1));
  EXPECT_DOUBLE_EQ(demo.SimulatedValue(*P("R50"), nullptr), 0);
  // TMAX reads 150 when the set is there to tell its role; without one even this fixed value
  // becomes 0.
  EXPECT_DOUBLE_EQ(demo.SimulatedValue(*P("TMAX"), nullptr), 0);
}

TEST_F(DemoTest, WritesAreNotSimulatedAndQueueOutlivesSheet) {
  // A write reports false like a read does, but adds nothing to the list.
  EXPECT_FALSE(session.QueueDriveWrite(4, P("SMAX"), 5, false, 0));
  EXPECT_EQ(session.CountOutstanding(), 0);
  session.QueueDriveRead(P("R50"), 0);
  // The list keeps its own copies, so it can be answered after the sheet has gone.
  session.SetDemoParamSet(nullptr);
  // The session is told to forget the set before it is destroyed, and the set goes before the
  // sheet it was made from.
  set.reset();
  sheet.reset();
  // Any draw but 0 would do; it rules out the empty call.
  random.script = {1};
  CCommsRequest r;
  ASSERT_EQ(session.NextCompletion(r), 1);
  EXPECT_EQ(r.tag, "R50");
}

// The demo list is separate from a requester's requests, so neither flushing, aborting nor a new
// demo connection empties it.
TEST_F(DemoTest, QueueSurvivesReconnectionAndFlush) {
  session.QueueDriveRead(P("R50"), 0);
  session.QueueDriveRead(P("DIR"), 0);
  session.FlushRequests();
  EXPECT_EQ(session.AskAbortRequests(false), 1);  // nothing of a requester outstanding
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(session.RunConnectionDialog());  // demo again
  EXPECT_EQ(session.CountOutstanding(), 2);
}
