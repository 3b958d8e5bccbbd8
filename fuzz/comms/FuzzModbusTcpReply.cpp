// Arbitrary bytes from the TCP connection as the replies to two Modbus/TCP transactions and a
// block read.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "CommsStatus.h"
#include "ModbusTcpTransaction.h"

namespace {

// Each send lets a piece of the input arrive: a 16-bit length, then that many bytes.
class FuzzStream : public korvane::IStreamIo {
 public:
  FuzzStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Send(const uint8_t*, size_t) override {
    if (pos_ + 2 > size_) return true;
    size_t n = static_cast<size_t>(data_[pos_] << 8 | data_[pos_ + 1]);
    pos_ += 2;
    for (; n > 0 && pos_ < size_; --n) incoming_.push_back(data_[pos_++]);
    return true;
  }
  bool ReceiveExact(uint8_t* out, size_t length) override {
    if (incoming_.size() < length) {
      incoming_.clear();
      return false;
    }
    for (size_t i = 0; i < length; ++i) {
      out[i] = incoming_.front();
      incoming_.pop_front();
    }
    return true;
  }
  bool DiscardInput() override {
    incoming_.clear();
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  std::deque<uint8_t> incoming_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  FuzzStream io(data + 2, size - 2);
  uint16_t transaction = static_cast<uint16_t>(data[0] << 8);
  for (int i = 0; i < 2; ++i) {
    korvane::CCommsRequest r;
    r.isRead = (data[1] >> i) & 1;
    r.dataType = (data[1] >> 2) % 11;
    r.driveAddress = 1;
    r.reg = 40001 + (data[1] >> 6);
    r.value = 1234.5;
    const int result = korvane::ModbusTcpTransaction(io, transaction, r);
    // One of the documented results; a value the link cannot carry is refused unsent.
    using namespace korvane;
    if (result != COMMS_OK && result != COMMS_BAD_REPLY_HEADER && result != COMMS_NOT_SENT_OR_BAD_REPLY &&
        result != COMMS_VALUE_NOT_CARRIED && result != COMMS_REGISTER_OUT_OF_RANGE && (result < 1 || result > 255))
      __builtin_trap();
  }
  // Then a block read of 1..64 registers.
  uint16_t values[64];
  const int count = 1 + (data[0] & 63);
  const int result = korvane::ModbusTcpReadRegisters(io, transaction, 1, 40001, count, values);
  using namespace korvane;
  if (result != COMMS_OK && result != COMMS_BAD_REPLY_HEADER && result != COMMS_NOT_SENT_OR_BAD_REPLY &&
      result != COMMS_TOO_MANY_VALUES && result != COMMS_TOO_FEW_VALUES && (result < 1 || result > 255))
    __builtin_trap();
  return 0;
}
