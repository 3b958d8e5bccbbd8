#include "CheckConnection.h"

#include <chrono>
#include <thread>

namespace korvane {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int RunCheckConnection(const std::function<int()>& identifyStep, IDrivePrompts* prompts, const Sleeper& sleep) {
  if (prompts) prompts->SetWaitCursor(true);
  int result = kIdentifyRunning;
  for (int polls = 1;; ++polls) {
    result = identifyStep();
    if (result != kIdentifyRunning) break;
    if (polls >= kQuietIdentifyPolls && prompts) {
      result = prompts->ShowCheckingConnection(identifyStep);
      break;
    }
    sleep(kIdentifyPollMs);
  }
  if (prompts) prompts->SetWaitCursor(false);
  return result;
}

}  // namespace korvane
