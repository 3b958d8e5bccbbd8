#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DrivePrompts.h"
#include "ScriptedMessages.h"
#include "WaitInterface.h"

namespace korvane::testing {

// Records every wait and naps `napMs` instead, so the waits of a test cost next to nothing.
class RecordingWaiter : public IWaiter {
 public:
  explicit RecordingWaiter(int napMs = 0) : napMs_(napMs) {}
  void WaitMs(int ms) override {
    waits.push_back(ms);
    if (napMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(napMs_));
  }
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs) override {
    for (int waited = 0;; waited += 1) {
      if (done()) return true;
      if (waited >= timeoutMs) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::vector<int> waits;

 private:
  int napMs_;
};

// The drive dialogs: the connection dialog answers with a scripted choice (or Cancel),
// and the Checking Connection dialog ticks its poll until it ends or until the script
// says the user cancels after a number of ticks.
class ScriptedDrivePrompts : public IDrivePrompts {
 public:
  bool RunConnectionDialog(DriveConnectionChoice& out) override {
    ++connectionDialogs;
    if (!confirm || confirms == 0) return false;
    if (confirms > 0) --confirms;
    out = choice;
    return true;
  }
  void SetWaitCursor(bool on) override { cursorChanges.push_back(on); }
  int ShowCheckingConnection(const std::function<int()>& poll) override {
    ++dialogsShown;
    for (int tick = 1;; ++tick) {
      if (onTick) onTick(tick);
      const int r = poll();
      ++dialogTicks;
      if (r != kIdentifyRunning) return r;
      if (cancelAfterTicks > 0 && tick >= cancelAfterTicks) return kCheckCancelled;
      if (maxTicks > 0 && tick >= maxTicks) return kCheckCancelled;
      // Real dialogs tick every 100 ms; a short nap lets a channel's worker get on.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  bool confirm = true;
  int confirms = -1;  // OKs left before the dialog is cancelled; -1 for no end
  DriveConnectionChoice choice;
  int cancelAfterTicks = 0;  // 0: never cancels
  int maxTicks = 10000;      // keeps a broken test from spinning forever
  std::function<void(int tick)> onTick;

  int connectionDialogs = 0;
  int dialogsShown = 0;
  int dialogTicks = 0;
  std::vector<bool> cursorChanges;
};

}  // namespace korvane::testing
