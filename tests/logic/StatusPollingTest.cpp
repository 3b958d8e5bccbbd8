/*
 * Plays scripted event sequences against CStatusPolling and checks, after every step, the decision
 * returned, the state and whether values count as stale or live. The test tells it how many
 * requests are outstanding and how each one ended, and gets back what to do. A tick is BeginTick,
 * OnCompletion for each answer, then EndTick. A failure while polling leads to LOST, an answered
 * probe from there to RESELECTING, and Reselected then goes back to POLLING or LOST.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StatusPolling.h"

using namespace korvane;

namespace {

// One thing that happens to the polling, what the window must do about it and where the
// polling stands afterwards.
enum class EEvent { START, STOP, PROBING, BEGIN_TICK, COMPLETION, PROBE_ANSWER, END_TICK, RESELECTED };

// The fields are filled by position. ok is used by completions, probe answers and RESELECTED, and
// outstanding by the tick events and completions; the other events ignore them.
struct Step {
  EEvent event;
  bool ok = true;       // completion: status 0; reselected: the drive was identified
  int outstanding = 0;  // requests of ours still outstanding (after the completion was taken)
  int expect = -1;      // the decision, as the number of its enumerator; -1 for events without one
  EPollState state;
  bool stale = false;
};

// Lets the four decision enums share the one expect field, since an enum class does not turn into
// an int by itself. The numbers of different enums can coincide, so a number means something only
// together with its event.
template <typename E>
constexpr int Is(E e) {
  return static_cast<int>(e);
}

// The steps run in order on one object, so an expectation depends on the steps before it, and a
// step put in between can change the later ones.
struct Scenario {
  const char* name;
  std::vector<Step> steps;
};

using S = EPollState;
using T = ETickStart;
using C = ECompletionStep;
using End = ETickEnd;

// In the first scenario two answers are outstanding when the tick begins. The first leaves 1 and
// is just stored; the second leaves 0, so it is stored and the next batch goes out. When that
// batch is answered within the tick, 0 are outstanding again but the tick has had its batch, so
// the answer is only stored. The next tick begins with 0 outstanding and runs a batch at once.
const Scenario kScenarios[] = {
    {"one batch per tick, a second one on the next tick",
     {
         {EEvent::START, true, 0, -1, S::POLLING},
         {EEvent::BEGIN_TICK, true, 2, Is(T::TAKE_COMPLETIONS), S::POLLING},
         {EEvent::COMPLETION, true, 1, Is(C::STORE), S::POLLING},
         {EEvent::COMPLETION, true, 0, Is(C::STORE_AND_BATCH), S::POLLING},
         // The batch was answered within the same tick: the next one waits.
         {EEvent::COMPLETION, true, 0, Is(C::STORE), S::POLLING},
         {EEvent::END_TICK, true, 0, Is(End::NOTHING), S::POLLING},
         {EEvent::BEGIN_TICK, true, 0, Is(T::RUN_BATCH), S::POLLING},
         {EEvent::COMPLETION, true, 0, Is(C::STORE), S::POLLING},
     }},
    {"the last answer comes in after the tick took its completions: a batch, never a probe",
     {
         {EEvent::START, true, 0, -1, S::POLLING},
         {EEvent::BEGIN_TICK, true, 1, Is(T::TAKE_COMPLETIONS), S::POLLING},
         {EEvent::END_TICK, true, 0, Is(End::NOTHING), S::POLLING},
         {EEvent::BEGIN_TICK, true, 0, Is(T::RUN_BATCH), S::POLLING},
         // The late answer, taken with the new batch outstanding.
         {EEvent::COMPLETION, true, 3, Is(C::STORE), S::POLLING},
     }},
    {"a batch due is not queued beside requests still outstanding",
     {
         {EEvent::START, true, 0, -1, S::POLLING},
         {EEvent::BEGIN_TICK, true, 0, Is(T::TAKE_COMPLETIONS), S::POLLING},
         {EEvent::END_TICK, true, 0, Is(End::NOTHING), S::POLLING},
         {EEvent::BEGIN_TICK, true, 2, Is(T::TAKE_COMPLETIONS), S::POLLING},
         {EEvent::COMPLETION, true, 0, Is(C::STORE_AND_BATCH), S::POLLING},
     }},
    {"a failed read loses the drive; probes until it answers; identified again, polled again",
     {
         {EEvent::START, true, 0, -1, S::POLLING},
         {EEvent::BEGIN_TICK, true, 4, Is(T::TAKE_COMPLETIONS), S::POLLING},
         {EEvent::COMPLETION, false, 3, Is(C::LINK_LOST), S::LOST, true},
         {EEvent::END_TICK, true, 0, Is(End::PROBE), S::LOST, true},
         {EEvent::BEGIN_TICK, true, 0, Is(T::TAKE_COMPLETIONS), S::LOST, true},
         {EEvent::PROBE_ANSWER, false, 0, Is(C::IGNORE), S::LOST, true},
         {EEvent::END_TICK, true, 0, Is(End::PROBE), S::LOST, true},
         {EEvent::END_TICK, true, 1, Is(End::NOTHING), S::LOST, true},
         {EEvent::PROBE_ANSWER, true, 0, Is(C::RESELECT), S::RESELECTING, true},
         // Requests still on their way are waited for and their answers dropped.
         {EEvent::BEGIN_TICK, true, 1, Is(T::DRAIN), S::RESELECTING, true},
         {EEvent::COMPLETION, true, 0, Is(C::IGNORE), S::RESELECTING, true},
         {EEvent::END_TICK, true, 0, Is(End::NOTHING), S::RESELECTING, true},
         {EEvent::BEGIN_TICK, true, 0, Is(T::RESELECT), S::RESELECTING, true},
         // Polling again; the values stay stale until the drive's first answer.
         {EEvent::RESELECTED, true, 0, -1, S::POLLING, true},
         {EEvent::BEGIN_TICK, true, 20, Is(T::TAKE_COMPLETIONS), S::POLLING, true},
         {EEvent::COMPLETION, true, 19, Is(C::STORE), S::POLLING, false},
     }},
    {"a probe that fails while polling loses the drive (it is not ignored)",
     {
         {EEvent::START, true, 0, -1, S::POLLING},
         {EEvent::PROBE_ANSWER, false, 0, Is(C::LINK_LOST), S::LOST, true},
         {EEvent::END_TICK, true, 0, Is(End::PROBE), S::LOST, true},
     }},
    {"a probe answered while polling is no news",
     {
         {EEvent::START, true, 0, -1, S::POLLING},
         {EEvent::PROBE_ANSWER, true, 3, Is(C::IGNORE), S::POLLING},
     }},
    {"the drive answers a probe but is gone again when it is identified: probing goes on",
     {
         {EEvent::PROBING, true, 0, -1, S::LOST, true},
         {EEvent::PROBE_ANSWER, true, 0, Is(C::RESELECT), S::RESELECTING, true},
         {EEvent::BEGIN_TICK, true, 0, Is(T::RESELECT), S::RESELECTING, true},
         {EEvent::RESELECTED, false, 0, -1, S::LOST, true},
         {EEvent::END_TICK, true, 0, Is(End::PROBE), S::LOST, true},
     }},
    {"stopped (another window is active): nothing is queued and nothing counts as lost",
     {
         {EEvent::START, true, 0, -1, S::POLLING},
         {EEvent::STOP, true, 0, -1, S::STOPPED},
         {EEvent::END_TICK, true, 0, Is(End::NOTHING), S::STOPPED},
         {EEvent::COMPLETION, false, 0, Is(C::IGNORE), S::STOPPED},
         {EEvent::BEGIN_TICK, true, 0, Is(T::TAKE_COMPLETIONS), S::STOPPED},
     }},
};

TEST(StatusPollingTest, DecisionsOfTheWindowsPolling) {
  for (const Scenario& scenario : kScenarios) {
    // A new object per scenario, so no state carries over.
    CStatusPolling polling;
    for (size_t i = 0; i < scenario.steps.size(); ++i) {
      const Step& step = scenario.steps[i];
      // Stays -1 for events that return no decision, which matches the default of expect.
      int got = -1;
      switch (step.event) {
        case EEvent::START: polling.Start(); break;
        case EEvent::STOP: polling.Stop(); break;
        case EEvent::PROBING: polling.StartProbing(); break;
        case EEvent::BEGIN_TICK: got = Is(polling.BeginTick(step.outstanding)); break;
        // The first argument tells a read's completion from a probe's. It matters while polling:
        // an answered read is stored, an answered probe is ignored.
        case EEvent::COMPLETION: got = Is(polling.OnCompletion(false, step.ok, step.outstanding)); break;
        case EEvent::PROBE_ANSWER: got = Is(polling.OnCompletion(true, step.ok, step.outstanding)); break;
        case EEvent::END_TICK: got = Is(polling.EndTick(step.outstanding)); break;
        case EEvent::RESELECTED: polling.Reselected(step.ok); break;
      }
      const std::string where = std::string(scenario.name) + ", step " + std::to_string(i);
      EXPECT_EQ(got, step.expect) << where;
      EXPECT_EQ(polling.State(), step.state) << where;
      EXPECT_EQ(polling.ValuesStale(), step.stale) << where;
      // Live is derived, not listed: after RESELECTED the state is POLLING but the values are
      // still stale, so they are not live until the first answer. In the stopped scenario they are
      // neither stale nor live.
      EXPECT_EQ(polling.ValuesLive(), step.state == S::POLLING && !step.stale) << where;
    }
  }
}

}  // namespace
