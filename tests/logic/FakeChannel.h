#pragma once
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "CommsChannel.h"

namespace korvane::testing {

// A channel whose link is a register table in memory. Reads answer from the table
// (unknown registers answer exception 2), writes store into it, and a register can be
// scripted to fail with a status. With Hold() the link stalls until Release(), so that
// requests stay pending.
class FakeChannel : public CCommsChannel {
 public:
  struct Answer {
    int status = 0;
    double value = 0.0;
  };

  // A link that does not open keeps `linkError` as the reason.
  explicit FakeChannel(const CCommsSettings& settings, bool opens = true, int linkError = 0)
      : CCommsChannel(settings), opens_(opens), linkError_(linkError) {
    StartWorker();
  }
  ~FakeChannel() override {
    Release();
    StopWorker();
  }

  void Set(int reg, double value, int status = 0) {
    std::lock_guard<std::mutex> g(m_);
    table_[reg] = {status, value};
  }
  void Hold() {
    std::lock_guard<std::mutex> g(m_);
    held_ = true;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> g(m_);
      held_ = false;
    }
    cv_.notify_all();
  }
  std::vector<CCommsRequest> Executed() {
    std::lock_guard<std::mutex> g(m_);
    return executed_;
  }
  double Get(int reg) {
    std::lock_guard<std::mutex> g(m_);
    return table_[reg].value;
  }

 protected:
  bool OpenLink() override {
    if (opens_) return CCommsChannel::OpenLink();
    SetLinkError(linkError_);
    return false;
  }
  int Execute(CCommsRequest& request) override {
    std::unique_lock<std::mutex> g(m_);
    // Bounded, so that a forgotten Release cannot hang the suite.
    cv_.wait_for(g, std::chrono::seconds(10), [this] { return !held_; });
    executed_.push_back(request);
    auto it = table_.find(request.reg);
    if (!request.isRead) {
      if (it != table_.end() && it->second.status != 0) return it->second.status;
      table_[request.reg].value = request.value;
      return 0;
    }
    if (it == table_.end()) return 2;
    if (it->second.status != 0) return it->second.status;
    request.value = it->second.value;
    return 0;
  }

 private:
  bool opens_;
  int linkError_;
  std::mutex m_;
  std::condition_variable cv_;
  bool held_ = false;
  std::map<int, Answer> table_;
  std::vector<CCommsRequest> executed_;
};

}  // namespace korvane::testing
