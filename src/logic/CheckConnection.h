#pragma once
#include <functional>

#include "DrivePrompts.h"
#include "WaitInterface.h"

namespace korvane {

// A quick drive is identified without any window: the identification is polled this many
// times, 100 ms apart, before the Checking Connection dialog appears.
inline constexpr int kQuietIdentifyPolls = 30;
inline constexpr int kIdentifyPollMs = 100;

// Waits for an identification: polls `identifyStep` quietly, then lets the prompts show
// the cancellable wait dialog. Returns the step's final answer, or kCheckCancelled.
// Without prompts it keeps polling quietly until the step ends.
// With `answerIn` (true once an answer waits to be taken) a nap between quiet polls ends as
// soon as the answer is in, and only the naps that ran their full 100 ms count toward the
// dialog: a drive that answers at once is not kept waiting, a silent one still gets its
// 30 quiet polls.
int RunCheckConnection(const std::function<int()>& identifyStep, IDrivePrompts* prompts,
                       IWaiter& waiter = SleepingWaiter(), const std::function<bool()>& answerIn = nullptr);

}  // namespace korvane
