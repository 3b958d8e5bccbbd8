/*
 * Waits by polling: a condition is tested, then the thread sleeps, until it holds or time is up.
 */
#include "WaitInterface.h"

#include <chrono>
#include <thread>

#include "ChannelHolder.h"

namespace korvane {

void CSleepingWaiter::WaitMs(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool CSleepingWaiter::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Asked before the clock is read, so a time-out of 0 still tests the condition once.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    WaitMs(pollMs_);
  }
}

IWaiter& SleepingWaiter() {
  static CSleepingWaiter waiter;
  return waiter;
}

bool WaitForDroppedChannels(CChannelHolder& holder, IWaiter& waiter, int timeoutMs) {
  return waiter.WaitUntil(
      [&holder] {
        // Freeing is part of the condition, so each poll frees ended channels before counting.
        holder.FreeEndedChannels();
        return holder.RetiredCount() == 0;
      },
      timeoutMs);
}

}  // namespace korvane
