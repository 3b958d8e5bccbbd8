#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane {

// Cuts the bytes arriving on the serial line into request frames. The length of the
// function codes a master normally sends follows from the frame itself; anything else ends
// when the line goes quiet. A frame with a bad CRC is dropped with whatever is buffered.
class SimRtuFramer {
 public:
  enum ETake { TAKE_NONE, TAKE_FRAME, TAKE_DISCARDED };

  void Push(const uint8_t* data, size_t length) { buffer_.insert(buffer_.end(), data, data + length); }
  // `silence`: the line has been quiet for at least a frame gap since the last byte.
  ETake Take(bool silence, std::vector<uint8_t>& frame);
  size_t Buffered() const { return buffer_.size(); }

 private:
  // Frame length by function code; 0 while not yet known, -1 for a frame that ends with silence.
  long Expected() const;
  ETake Discard();

  std::vector<uint8_t> buffer_;
};

}  // namespace korvane
