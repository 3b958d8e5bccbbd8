#pragma once
#include <functional>

namespace korvane {

class CChannelHolder;

// How the logic waits without knowing where it runs: a command-line program sleeps, the
// windows keep their event loop turning. Waits never hold a lock.
class IWaiter {
 public:
  virtual ~IWaiter() = default;
  virtual void WaitMs(int ms) = 0;
  // Waits until `done` answers true, asking it again every few milliseconds, or until
  // `timeoutMs` has passed. True when it answered true.
  virtual bool WaitUntil(const std::function<bool()>& done, int timeoutMs) = 0;
};

// Waiting by sleeping the calling thread, for programs without an event loop.
class CSleepingWaiter : public IWaiter {
 public:
  explicit CSleepingWaiter(int pollMs = 5) : pollMs_(pollMs) {}
  void WaitMs(int ms) override;
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs) override;

 private:
  int pollMs_;
};

// One shared sleeping waiter.
IWaiter& SleepingWaiter();

// Waits until the channels the holder has dropped have stopped their workers and are freed.
// True when none is left.
bool WaitForDroppedChannels(CChannelHolder& holder, IWaiter& waiter, int timeoutMs);

}  // namespace korvane
