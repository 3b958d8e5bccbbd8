/*
 * Polls an identification step to its end, quietly at first and then through the cancellable
 * prompt, which takes over the polling.
 */
#include "CheckConnection.h"

namespace korvane {

int RunCheckConnection(const std::function<int()>& identifyStep, IDrivePrompts* prompts, IWaiter& waiter,
                       const std::function<bool()>& answerIn) {
  if (prompts) prompts->SetWaitCursor(true);
  int result = kIdentifyRunning;
  for (int polls = 1;;) {
    result = identifyStep();
    if (result != kIdentifyRunning) break;
    // The first step runs before any nap, so the prompt opens at the 30th step, after 29 counted
    // naps.
    if (polls >= kQuietIdentifyPolls && prompts) {
      result = prompts->ShowCheckingConnection(identifyStep);
      break;
    }
    if (!answerIn) {
      waiter.WaitMs(kIdentifyPollMs);
      ++polls;
    } else if (!waiter.WaitUntil(answerIn, kIdentifyPollMs)) {
      ++polls;
    }
  }
  if (prompts) prompts->SetWaitCursor(false);
  return result;
}

}  // namespace korvane
