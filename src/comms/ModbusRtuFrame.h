#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "SetAsideReplies.h"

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
// one 11-bit character (start, 8 data, parity or a second stop bit, stop) taking 11000 / baud ms
// (integer arithmetic).
int64_t RtuReplyWindowMs(int64_t characterTimes, int baud);
// The other way round: the character times that fill `ms` at `baud`, rounded up; 0 for no baud.
int64_t RtuCharacterTimes(int64_t ms, int baud);
inline int64_t RtuReadWindowMs(int count, int extra, int baud) {
  return RtuReplyWindowMs(2 * int64_t{count} + 28 + extra, baud);
}
inline int64_t RtuWriteWindowMs(int count, int extra, int baud) {
  return RtuReplyWindowMs(4 * int64_t{count} + 29 + extra, baud);
}

// Longest frame a reply can announce: address, function, byte count 255, values, CRC.
inline constexpr size_t kMaxRtuFrame = 260;

// Collects the reply of one transaction byte by byte and picks out the frame that answers the
// request: the same slave address, the request's function code (or it with the exception bit
// and a code other than 0), for a read the byte count of the registers asked for, for a write
// the echoed register and quantity, and an intact CRC. Frames ahead of it are set aside and
// counted. While the received bytes still equal the request just sent they may be a local echo
// (two-wire adapters hear themselves); an echo is neither an answer nor counted.
class RtuReply {
 public:
  RtuReply() = default;
  // Starts a transaction for the request just sent.
  void Start(const std::vector<uint8_t>& request);

  // Length the frame at the front of the buffer is expected to have (plus the echo, while
  // the bytes may be one): from its function code and byte count.
  size_t ExpectedLength() const;
  size_t Received() const { return received_; }
  bool EchoFlag() const { return echo_; }
  // The frame answering the request has arrived.
  bool Answered() const { return answered_; }

  // Stores one byte: sets aside a front frame it completes, or ends the wait when it completes
  // the answer.
  void Push(uint8_t byte);

  // After Answered: 0 (read values stored at `dest`, which has room for the count asked for) or
  // the exception code.
  int Result(uint16_t* dest) const;
  // When the time ran out without an answer: -4 or -5 when the slave answered the read with
  // more or fewer registers than asked for (the values up to `remaining` are stored), else -1.
  int TimedOut(uint16_t* dest, int remaining);

  const SetAsideReplies& SetAside() const { return setAside_; }
  // The answer after Answered (echo and frames ahead of it removed), for diagnostics and tests.
  const uint8_t* Data() const { return buffer_.data(); }

 private:
  size_t ReplyPartLength() const;
  const uint8_t* ReplyPart() const;
  size_t AnswerLength() const;
  bool Answers(const uint8_t* frame, size_t length) const;
  void SetAsideFront();
  void Drop(size_t count);

  std::vector<uint8_t> request_;
  std::vector<uint8_t> buffer_;
  size_t received_ = 0;
  size_t frameStart_ = 0;  // where the frame being counted begins
  bool echo_ = false;
  bool answered_ = false;
  // The last intact read reply of the slave with another number of registers.
  std::vector<uint8_t> otherCount_;
  SetAsideReplies setAside_;
};

}  // namespace korvane
