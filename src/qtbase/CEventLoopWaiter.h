#pragma once
#include <functional>

#include "WaitInterface.h"

namespace korvane {

// Waits through the event loop: windows keep painting and timers keep running meanwhile;
// user input waits until the wait is over, so no command can start in between.
class CEventLoopWaiter : public IWaiter {
 public:
  void WaitMs(int ms) override;
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs) override;
};
// One shared waiter for the user-interface thread.
IWaiter& EventLoopWaiter();

}  // namespace korvane
