#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane {

// Modbus RTU CRC-16 (start 0xFFFF, reflected polynomial 0xA001, no final XOR), bit by bit.
// Over a frame that includes its own CRC (low byte first) an intact frame gives 0.
uint16_t ModbusCrc16(const uint8_t* data, size_t length);

// Wire address of a register in 4xxxx numbering: register - 40001, low 16 bits.
uint16_t RegisterToAddress(unsigned int reg);

// Function 3 request: address, 3, start, count, CRC (8 bytes).
std::vector<uint8_t> BuildRtuReadFrame(uint8_t slave, unsigned int reg, int count);
// Function 16 request: address, 16, start, count, byte count, values high byte first, CRC.
std::vector<uint8_t> BuildRtuWriteFrame(uint8_t slave, unsigned int reg, int count, const uint16_t* values);

// Reply window in milliseconds for a transaction of the given number of character times,
// one 11-bit character taking 11000 / baud ms (integer arithmetic).
int64_t RtuReplyWindowMs(int64_t characterTimes, int baud);
inline int64_t RtuReadWindowMs(int count, int extra, int baud) {
  return RtuReplyWindowMs(2 * int64_t{count} + 28 + extra, baud);
}
inline int64_t RtuWriteWindowMs(int count, int extra, int baud) {
  return RtuReplyWindowMs(4 * int64_t{count} + 29 + extra, baud);
}

// Collects the reply of one transaction byte by byte. While the received bytes still equal the
// request just sent they may be a local echo (two-wire adapters hear themselves); the echo is
// stripped once the reply is complete.
class RtuReply {
 public:
  RtuReply() = default;
  // Starts a transaction: request copy and the buffer capacity for the reply.
  void Start(const std::vector<uint8_t>& request, size_t capacity);

  // Number of bytes the reply (plus echo, while it may be one) is expected to have.
  size_t ExpectedLength() const;
  size_t Received() const { return received_; }
  bool Complete() const { return received_ >= ExpectedLength(); }
  bool Full() const { return received_ >= buffer_.size(); }
  bool EchoFlag() const { return echo_; }

  // Stores one byte; false when the buffer was full and the byte was dropped.
  bool Push(uint8_t byte);

  // Ends the transaction: strips an echo, checks CRC and exception, stores read values at
  // `dest` (at most `remaining`). Returns 0, an exception code, -1 (CRC / incomplete), -4 (more
  // values than `remaining`) or -5 (a read reply with fewer).
  int Finish(uint16_t* dest, int remaining);

  // The reply bytes after Finish (echo removed), for diagnostics and tests.
  const uint8_t* Data() const { return buffer_.data(); }

 private:
  size_t ReplyPartLength() const;
  const uint8_t* ReplyPart() const;

  std::vector<uint8_t> request_;
  std::vector<uint8_t> buffer_;
  size_t received_ = 0;
  bool echo_ = false;
};

}  // namespace korvane
