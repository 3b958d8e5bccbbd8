#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane {

// Cuts a Modbus/TCP byte stream into frames (MBAP header and PDU) by the header's length.
class SimMbapFramer {
 public:
  enum ETake { TAKE_NONE, TAKE_FRAME, TAKE_BROKEN };

  void Push(const uint8_t* data, size_t length) { buffer_.insert(buffer_.end(), data, data + length); }
  // TAKE_BROKEN: a length no Modbus frame can have; the stream cannot be followed any more.
  // Frames with a protocol id other than 0 are skipped.
  ETake Take(std::vector<uint8_t>& frame);

 private:
  std::vector<uint8_t> buffer_;
};

}  // namespace korvane
