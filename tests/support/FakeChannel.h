#pragma once
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "CommsChannel.h"
#include "CommsClient.h"

namespace korvane::testing {

// A drive as a register table behind a real channel and worker thread. Reads answer from the
// table (unknown registers answer exception 2), writes store into it, and a register can be
// made to fail with a status. With Hold() the link stalls until Release(), so that requests
// stay pending.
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

  // The register holds `value`; a `status` other than 0 makes every request for it fail with
  // that status, 0 clears such a failure.
  void Set(int reg, double value, int status = 0) {
    std::lock_guard<std::mutex> g(m_);
    values_[reg] = value;
    if (status != 0) {
      failures_[reg] = status;
    } else {
      failures_.erase(reg);
    }
  }
  // Every request for the register fails with `status`; its value stays.
  void Fail(int reg, int status) {
    std::lock_guard<std::mutex> g(m_);
    failures_[reg] = status;
  }
  // Identity registers: Drive Id = type * 256 + model; the version packed in base 16 for
  // types 1, 2 and 5 and in base 10 for the others.
  void SetIdentity(int type, int model, double version) {
    Set(40613, type * 256 + model);
    const int major = static_cast<int>(version);
    const int minor = static_cast<int>((version - major) * 10 + 0.5);
    const int base = (type == 1 || type == 2 || type == 5) ? 16 : 10;
    Set(CCommsClient::SoftwareVersionRegister(type), major * base + minor);
  }
  // The link goes down: nothing more can be queued.
  void DropLink() { CloseLink(); }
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
  // The register's value, 0 when it has none.
  double Get(int reg) {
    std::lock_guard<std::mutex> g(m_);
    const auto it = values_.find(reg);
    return it == values_.end() ? 0.0 : it->second;
  }
  bool Has(int reg) {
    std::lock_guard<std::mutex> g(m_);
    return values_.count(reg) != 0;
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
    if (const auto f = failures_.find(request.reg); f != failures_.end()) return f->second;
    if (!request.isRead) {
      values_[request.reg] = request.value;
      return 0;
    }
    const auto it = values_.find(request.reg);
    if (it == values_.end()) return 2;
    request.value = it->second;
    return 0;
  }

 private:
  bool opens_;
  int linkError_;
  std::mutex m_;
  std::condition_variable cv_;
  bool held_ = false;
  std::map<int, double> values_;
  std::map<int, int> failures_;
  std::vector<CCommsRequest> executed_;
};

}  // namespace korvane::testing
