#pragma once

namespace korvane {

// Where the status window's link to the drive stands.
enum class EPollState {
  STOPPED,      // not polling: the window is not active, or has no drive yet
  POLLING,      // reads go round, one batch after the other
  LOST,         // a request failed: "Not Connected", probing with "Drive Id" polls
  RESELECTING,  // a probe was answered: the drive is identified again once nothing is outstanding
};

// What a tick does before it takes completions.
enum class ETickStart {
  TAKE_COMPLETIONS,  // go on as usual
  RUN_BATCH,         // a batch that fell due on the previous tick: queue it first
  DRAIN,             // waiting to identify the drive again: drop what comes in, end the tick
  RESELECT,          // nothing outstanding any more: identify the drive again now
};

// What the window does with one completion.
enum class ECompletionStep {
  STORE,            // a value read (or a write done): store and show it
  STORE_AND_BATCH,  // the last outstanding answer: queue the next batch, then store
  IGNORE,           // a probe that failed while probing, or an answer nobody waits for
  RESELECT,         // a probe was answered: end the tick and identify the drive again
  LINK_LOST,        // a request failed: drop the rest, show "Not Connected", probe
};

// What a tick does after its completions.
enum class ETickEnd {
  NOTHING,
  PROBE,  // queue a "Drive Id" poll
};

// The status window's polling as decisions, without windows or a drive: when a batch is
// queued, when the drive counts as lost, when it is probed and when it is identified again.
// The window reports what happened (a tick, a completion, how many requests are still
// outstanding) and acts on the answer.
//
// One chain of batches runs while polling: a batch is queued only when nothing of ours is
// outstanding, at most one per tick; one that falls due after the tick's own waits for the
// next tick. A probe is never sent while polling: its answer would be taken for the drive
// coming back (and its failure for nothing at all), so polling would stall with the last
// values on screen. Every failure while polling, a probe's too, loses the link.
class CStatusPolling {
 public:
  EPollState State() const { return state_; }
  bool IsPolling() const { return state_ == EPollState::POLLING; }
  // The values on screen came before the drive went silent, and none has come since.
  bool ValuesStale() const { return stale_; }
  // Values taken now are the drive's current ones (for the trend: anything else is a gap).
  bool ValuesLive() const { return state_ == EPollState::POLLING && !stale_; }

  // Polling starts with a full read (already queued by the window).
  void Start();
  void Stop();
  // No drive answers (a failed read, connect or check): probe until one does. Whatever is on
  // screen is stale from now on.
  void StartProbing();

  ETickStart BeginTick(int outstanding);
  ECompletionStep OnCompletion(bool driveIdPoll, bool ok, int outstandingAfter);
  ETickEnd EndTick(int outstanding);
  // The drive was identified again (true: polling starts again) or not (probing goes on).
  void Reselected(bool ok);

 private:
  EPollState state_ = EPollState::STOPPED;
  bool stale_ = false;
  bool batchThisTick_ = false;
  bool batchDue_ = false;
};

}  // namespace korvane
