/*
 * Decides from the buffered bytes where a request ends, then checks its CRC, which comes to zero
 * when run over a frame that includes its own CRC bytes. Callers repeat Take() until TAKE_NONE,
 * since one read can bring several frames.
 */
#include "SimRtuFramer.h"

#include "SimWire.h"

namespace korvane {

namespace {
constexpr size_t kMaxFrame = 256;
}

long SimRtuFramer::Expected() const {
  if (buffer_.size() < 2) return 0;
  const uint8_t function = buffer_[1];
  if (function >= 1 && function <= 6) return 8;
  // Seven bytes up to and including the byte count, then the data and two CRC bytes: two registers
  // give a count of 4 and a frame of 13.
  if (function == 15 || function == 16) return buffer_.size() >= 7 ? 9 + long{buffer_[6]} : 0;
  return -1;
}

SimRtuFramer::ETake SimRtuFramer::Discard() {
  buffer_.clear();
  return TAKE_DISCARDED;
}

SimRtuFramer::ETake SimRtuFramer::Take(bool silence, std::vector<uint8_t>& frame) {
  if (buffer_.empty()) return TAKE_NONE;
  const long expected = Expected();
  if (expected > 0) {
    if (buffer_.size() < static_cast<size_t>(expected)) return silence ? Discard() : TAKE_NONE;
    if (SimCrc16(buffer_.data(), expected) != 0) return Discard();
    frame.assign(buffer_.begin(), buffer_.begin() + expected);
    buffer_.erase(buffer_.begin(), buffer_.begin() + expected);
    return TAKE_FRAME;
  }
  if (expected == 0) return silence ? Discard() : TAKE_NONE;
  if (buffer_.size() > kMaxFrame) return Discard();
  if (!silence) return TAKE_NONE;
  if (buffer_.size() < 4 || SimCrc16(buffer_.data(), buffer_.size()) != 0) return Discard();
  frame.swap(buffer_);
  buffer_.clear();
  return TAKE_FRAME;
}

}  // namespace korvane
