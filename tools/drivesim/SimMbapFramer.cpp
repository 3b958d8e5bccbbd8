/*
 * Pushed bytes pile up in one buffer, and each Take cuts at most one whole frame off its front.
 */
#include "SimMbapFramer.h"

namespace korvane {

SimMbapFramer::ETake SimMbapFramer::Take(std::vector<uint8_t>& frame) {
  for (;;) {
    if (buffer_.size() < 6) return TAKE_NONE;
    const size_t rest = (size_t{buffer_[4]} << 8) | buffer_[5];
    // Nothing is erased here, so later calls return TAKE_BROKEN as well.
    if (rest < 2 || rest > 254) return TAKE_BROKEN;
    if (buffer_.size() < 6 + rest) return TAKE_NONE;
    const bool modbus = buffer_[2] == 0 && buffer_[3] == 0;
    if (modbus) frame.assign(buffer_.begin(), buffer_.begin() + 6 + rest);
    buffer_.erase(buffer_.begin(), buffer_.begin() + 6 + rest);
    if (modbus) return TAKE_FRAME;
  }
}

}  // namespace korvane
