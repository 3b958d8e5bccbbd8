// Arbitrary datagrams from the drive as the replies to a connection check and to reads and
// writes with retries.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "CommsStatus.h"
#include "MeshlaneExchange.h"

namespace {

// Each receive takes the next datagram of the input: a length byte (0 = time-out, 255 = a
// receive error), then that many bytes.
class FuzzDatagrams : public korvane::IDatagramIo {
 public:
  FuzzDatagrams(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Send(const uint8_t*, size_t length) override { return length == 16; }
  int Receive(uint8_t* out, size_t capacity, int) override {
    if (pos_ >= size_) return 0;
    const size_t n = data_[pos_++];
    if (n == 0) return 0;
    if (n == 255) return -ECONNREFUSED;
    const size_t take = n < size_ - pos_ ? n : size_ - pos_;
    const size_t copy = take < capacity ? take : capacity;
    std::memcpy(out, data_ + pos_, copy);
    pos_ += take;
    return copy > 0 ? static_cast<int>(copy) : 0;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// The results a Meshlane exchange may end with; a request the link cannot carry (a value or
// register too large for the protocol) is refused unsent.
bool Documented(int r) {
  using namespace korvane;
  return r == COMMS_OK || r == COMMS_NO_REPLY || r == COMMS_BAD_MESHLANE_REPLY || r == COMMS_NOT_SENT_OR_BAD_REPLY ||
         r == COMMS_CHECK_REFUSED || r == COMMS_VALUE_NOT_CARRIED || r == COMMS_REGISTER_OUT_OF_RANGE || r > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  FuzzDatagrams io(data + 2, size - 2);
  uint32_t sequence = static_cast<uint32_t>(data[0]) << 16;
  if (!Documented(korvane::MeshlaneConnectionCheck(io, sequence, 0))) __builtin_trap();
  for (int i = 0; i < 3; ++i) {
    korvane::CCommsRequest r;
    r.isRead = (data[1] >> i) & 1;
    r.dataType = (data[1] >> 3) % 11;
    r.reg = 40613;
    r.value = -7;
    r.retries = data[1] & 3;
    if (!Documented(korvane::MeshlaneExecute(io, sequence, r, 0))) __builtin_trap();
  }
  return 0;
}
