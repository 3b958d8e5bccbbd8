// Arbitrary bytes from the line as the reply to a read or write of the RTU master, arriving in
// pieces between waits, with or without the clock running out.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "ModbusRtuFrame.h"
#include "RtuMaster.h"

namespace {

struct Feed {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  std::deque<uint8_t> waiting;
  uint32_t clock = 0;
  bool echo = false;
};

class FuzzPort : public korvane::IRtuPort {
 public:
  explicit FuzzPort(Feed& feed) : feed_(feed) {}
  int OutputQueued() override { return 0; }
  int InputWaiting() override { return static_cast<int>(feed_.waiting.size()); }
  bool ReadByte(uint8_t& byte) override {
    if (feed_.waiting.empty()) return false;
    byte = feed_.waiting.front();
    feed_.waiting.pop_front();
    return true;
  }
  bool Write(const uint8_t* data, size_t length) override {
    if (feed_.echo) feed_.waiting.insert(feed_.waiting.end(), data, data + length);
    return true;
  }
  void PurgeInput() override { feed_.waiting.clear(); }
  void ClearError() override {}
  // Each wait lets the next piece arrive: a length byte, then that many bytes. Time passes.
  void WaitForInput(int timeoutMs) override {
    feed_.clock += static_cast<uint32_t>(timeoutMs > 0 ? timeoutMs : 1);
    if (feed_.pos >= feed_.size) return;
    const size_t n = feed_.data[feed_.pos++] % 32;
    for (size_t i = 0; i < n && feed_.pos < feed_.size; ++i) feed_.waiting.push_back(feed_.data[feed_.pos++]);
  }

 private:
  Feed& feed_;
};

class FuzzFactory : public korvane::IRtuPortFactory {
 public:
  explicit FuzzFactory(Feed& feed) : feed_(feed) {}
  std::unique_ptr<korvane::IRtuPort> Open(int, int, int) override { return std::make_unique<FuzzPort>(feed_); }

 private:
  Feed& feed_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  Feed feed;
  feed.data = data + 3;
  feed.size = size - 3;
  const bool write = data[0] & 1;
  feed.echo = data[0] & 2;
  const int count = data[1] % 8;
  const int baud = (data[2] & 1) ? 9600 : 115200;
  FuzzFactory factory(feed);
  korvane::RtuMaster master(factory, [&feed] { return feed.clock; });
  const int h = master.Open(1, baud, 2, data[2] >> 1);
  uint16_t values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const int result = write ? master.Write(h, 1, 40613, count, values) : master.Read(h, 1, 40613, count, values);
  // Whatever arrived, the transaction ends with one of the documented results.
  if (result < -5 || result > 255 || result == -3) __builtin_trap();
  master.Close(h);
  return 0;
}
