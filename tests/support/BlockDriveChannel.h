#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CommsChannel.h"
#include "CommsStatus.h"
#include "DataTypePacking.h"

namespace korvane::test {

// A drive behind a channel that reads register blocks. Holds every request until released, so
// that a test can queue a whole batch first; records what went on the wire.
class BlockDriveChannel : public CCommsChannel {
 public:
  BlockDriveChannel() : CCommsChannel(CCommsSettings(98)) { StartWorker(); }
  ~BlockDriveChannel() override {
    Release();
    StopWorker();
  }

  void Hold(uint16_t reg, uint16_t value) {
    std::lock_guard<std::mutex> guard(m_);
    registers_[reg] = value;
  }
  // Blocks longer than this are refused with exception 3; `blockStatus`, when not 0, is what
  // every block read ends with.
  void SetMaxBlock(int n) {
    std::lock_guard<std::mutex> guard(m_);
    maxBlock_ = n;
  }
  void SetBlockStatus(int status) {
    std::lock_guard<std::mutex> guard(m_);
    blockStatus_ = status;
  }
  // Requests with this tag wait for their own release.
  void HoldTag(const std::string& tag) {
    std::lock_guard<std::mutex> guard(m_);
    heldTag_ = tag;
  }
  void Release() {
    std::lock_guard<std::mutex> guard(m_);
    released_ = true;
    cv_.notify_all();
  }
  void ReleaseTag() {
    std::lock_guard<std::mutex> guard(m_);
    heldTag_.clear();
    cv_.notify_all();
  }
  std::vector<std::string> Wire() {
    std::lock_guard<std::mutex> guard(m_);
    return wire_;
  }

 protected:
  bool CarriesBlocks() const override { return true; }

  int Execute(CCommsRequest& request) override {
    std::unique_lock<std::mutex> lock(m_);
    Wait(lock, request.tag);
    wire_.push_back(request.tag);
    const int count = DataTypeRegisters(request.dataType);
    uint16_t regs[kMaxValueRegisters] = {};
    if (!request.isRead) {
      PackValue(request.dataType, request.value, regs);
      for (int i = 0; i < count; ++i) registers_[static_cast<uint16_t>(request.reg + i)] = regs[i];
      return COMMS_OK;
    }
    for (int i = 0; i < count; ++i) {
      const auto it = registers_.find(static_cast<uint16_t>(request.reg + i));
      if (it == registers_.end()) return 2;
      regs[i] = it->second;
    }
    request.value = UnpackValue(request.dataType, regs);
    return COMMS_OK;
  }

  int ReadBlock(int, int firstReg, int count, uint16_t* values, int) override {
    std::unique_lock<std::mutex> lock(m_);
    Wait(lock, std::string());
    wire_.push_back("block " + std::to_string(firstReg) + "+" + std::to_string(count));
    if (count > maxBlock_) return 3;
    if (blockStatus_ != 0) return blockStatus_;
    for (int i = 0; i < count; ++i) {
      const auto it = registers_.find(static_cast<uint16_t>(firstReg + i));
      if (it == registers_.end()) return 2;  // a register of no parameter: never asked for
      values[i] = it->second;
    }
    return COMMS_OK;
  }

 private:
  void Wait(std::unique_lock<std::mutex>& lock, const std::string& tag) {
    while (!AbortRequested() && !(released_ && (heldTag_.empty() || tag != heldTag_)))
      cv_.wait_for(lock, std::chrono::milliseconds(10));
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::map<uint16_t, uint16_t> registers_;
  int maxBlock_ = 125;
  int blockStatus_ = 0;
  bool released_ = false;
  std::string heldTag_;
  std::vector<std::string> wire_;
};

}  // namespace korvane::test
