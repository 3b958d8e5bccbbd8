#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CommsChannel.h"

namespace korvane::test {

// A channel whose link is the test: Execute records the request and waits for a permit from
// the test before it returns the outcome the test chose.
class ScriptedChannel : public CCommsChannel {
 public:
  explicit ScriptedChannel(bool linkOpens = true, int permits = 1 << 20)
      : CCommsChannel(CCommsSettings(99)), linkOpens_(linkOpens), permits_(permits) {
    StartWorker();
  }
  ~ScriptedChannel() override { StopWorker(); }

  // Outcome of an execution; the default succeeds and reads 100 + the execution's number.
  void SetBehaviour(std::function<int(CCommsRequest&, int)> behaviour) {
    std::lock_guard<std::mutex> guard(m_);
    behaviour_ = std::move(behaviour);
  }
  void Allow(int n) {
    std::lock_guard<std::mutex> guard(m_);
    permits_ += n;
    cv_.notify_all();
  }
  // Waits (up to 5 s) until `n` executions have started.
  bool WaitStarted(size_t n) {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return started_.size() >= n; });
  }
  // Waits (up to 5 s) until `n` executions have returned their outcome.
  bool WaitFinished(int n) {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return finished_ >= n; });
  }
  std::vector<CCommsRequest> Started() {
    std::lock_guard<std::mutex> guard(m_);
    return started_;
  }
  // Makes Execute hang until the channel aborts it; `seen` is set then (it outlives us).
  void HangUntilAbort(std::atomic<bool>* seen) {
    std::lock_guard<std::mutex> guard(m_);
    hang_ = true;
    abortSeen_ = seen;
  }

 protected:
  bool OpenLink() override {
    if (!linkOpens_) return false;
    return CCommsChannel::OpenLink();
  }
  int Execute(CCommsRequest& request) override {
    std::unique_lock<std::mutex> lock(m_);
    started_.push_back(request);
    const int number = static_cast<int>(started_.size());
    cv_.notify_all();
    if (hang_) {
      while (!AbortRequested()) cv_.wait_for(lock, std::chrono::milliseconds(10));
      if (abortSeen_) *abortSeen_ = true;
      return -1;
    }
    // A stopping channel aborts a worker still waiting for its permit.
    while (permits_ <= 0) {
      if (AbortRequested()) return -1;
      cv_.wait_for(lock, std::chrono::milliseconds(10));
    }
    --permits_;
    int status = 0;
    if (behaviour_) {
      status = behaviour_(request, number);
    } else if (request.isRead) {
      request.value = 100 + number;
    }
    ++finished_;
    cv_.notify_all();
    return status;
  }

 private:
  bool linkOpens_;
  std::mutex m_;
  std::condition_variable cv_;
  int permits_;
  int finished_ = 0;
  bool hang_ = false;
  std::atomic<bool>* abortSeen_ = nullptr;
  std::vector<CCommsRequest> started_;
  std::function<int(CCommsRequest&, int)> behaviour_;
};

// Polls `done` every millisecond for up to 5 s.
inline bool Eventually(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline CCommsRequest MakeRequest(int owner, const std::string& tag, bool isRead = true, double value = 0.0) {
  CCommsRequest r;
  r.owner = owner;
  r.tag = tag;
  r.isRead = isRead;
  r.dataType = 7;
  r.driveAddress = 1;
  r.reg = 40001;
  r.value = value;
  return r;
}

}  // namespace korvane::test
