#include "CheckConnection.h"

namespace korvane {

int RunCheckConnection(const std::function<int()>& identifyStep, IDrivePrompts* prompts, IWaiter& waiter) {
  if (prompts) prompts->SetWaitCursor(true);
  int result = kIdentifyRunning;
  for (int polls = 1;; ++polls) {
    result = identifyStep();
    if (result != kIdentifyRunning) break;
    if (polls >= kQuietIdentifyPolls && prompts) {
      result = prompts->ShowCheckingConnection(identifyStep);
      break;
    }
    waiter.WaitMs(kIdentifyPollMs);
  }
  if (prompts) prompts->SetWaitCursor(false);
  return result;
}

}  // namespace korvane
