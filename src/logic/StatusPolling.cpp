#include "StatusPolling.h"

namespace korvane {

void CStatusPolling::Start() {
  state_ = EPollState::POLLING;
  batchThisTick_ = batchDue_ = false;
}

void CStatusPolling::Stop() {
  state_ = EPollState::STOPPED;
  batchThisTick_ = batchDue_ = false;
}

void CStatusPolling::StartProbing() {
  state_ = EPollState::LOST;
  stale_ = true;
  batchThisTick_ = batchDue_ = false;
}

ETickStart CStatusPolling::BeginTick(int outstanding) {
  batchThisTick_ = false;
  if (state_ == EPollState::RESELECTING) return outstanding > 0 ? ETickStart::DRAIN : ETickStart::RESELECT;
  if (!batchDue_) return ETickStart::TAKE_COMPLETIONS;
  batchDue_ = false;
  if (state_ != EPollState::POLLING || outstanding > 0) return ETickStart::TAKE_COMPLETIONS;
  batchThisTick_ = true;
  return ETickStart::RUN_BATCH;
}

ECompletionStep CStatusPolling::OnCompletion(bool driveIdPoll, bool ok, int outstandingAfter) {
  if (state_ == EPollState::RESELECTING) return ECompletionStep::IGNORE;
  if (driveIdPoll) {
    if (ok) {
      // While polling the drive answers the reads anyway; a probe from before is of no news.
      if (state_ == EPollState::POLLING) return ECompletionStep::IGNORE;
      state_ = EPollState::RESELECTING;
      return ECompletionStep::RESELECT;
    }
    if (state_ != EPollState::POLLING) return ECompletionStep::IGNORE;
  }
  if (!ok) {
    if (state_ != EPollState::POLLING) return ECompletionStep::IGNORE;
    StartProbing();
    return ECompletionStep::LINK_LOST;
  }
  if (state_ != EPollState::POLLING) return ECompletionStep::STORE;
  stale_ = false;
  if (outstandingAfter > 0) return ECompletionStep::STORE;
  if (batchThisTick_) {
    batchDue_ = true;
    return ECompletionStep::STORE;
  }
  batchThisTick_ = true;
  return ECompletionStep::STORE_AND_BATCH;
}

ETickEnd CStatusPolling::EndTick(int outstanding) {
  if (outstanding > 0) return ETickEnd::NOTHING;
  switch (state_) {
    case EPollState::LOST: return ETickEnd::PROBE;
    case EPollState::POLLING:
      // Nothing outstanding and no batch on its way: the last answer came in after this
      // tick took its completions (or a read could not be queued). The next tick batches.
      if (!batchDue_) batchDue_ = true;
      return ETickEnd::NOTHING;
    default: return ETickEnd::NOTHING;
  }
}

void CStatusPolling::Reselected(bool ok) {
  if (ok)
    Start();
  else
    StartProbing();
}

}  // namespace korvane
