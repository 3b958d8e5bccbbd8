#include "ModbusRtuFrame.h"

#include "CommsStatus.h"

#include <algorithm>
#include <cstring>

namespace korvane {

uint16_t ModbusCrc16(const uint8_t* data, size_t length) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      if (crc & 1u) {
        crc = static_cast<uint16_t>((crc >> 1) ^ 0xA001u);
      } else {
        crc = static_cast<uint16_t>(crc >> 1);
      }
    }
  }
  return crc;
}

uint16_t RegisterToAddress(unsigned int reg) { return static_cast<uint16_t>(reg - 40001u); }

namespace {

void AppendCrc(std::vector<uint8_t>& frame) {
  const uint16_t crc = ModbusCrc16(frame.data(), frame.size());
  frame.push_back(static_cast<uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<uint8_t>(crc >> 8));
}

void AppendHeader(std::vector<uint8_t>& frame, uint8_t slave, uint8_t function, unsigned int reg, int count) {
  const uint16_t address = RegisterToAddress(reg);
  frame.push_back(slave);
  frame.push_back(function);
  frame.push_back(static_cast<uint8_t>(address >> 8));
  frame.push_back(static_cast<uint8_t>(address & 0xFF));
  frame.push_back(static_cast<uint8_t>((count >> 8) & 0xFF));
  frame.push_back(static_cast<uint8_t>(count & 0xFF));
}

}  // namespace

std::vector<uint8_t> BuildRtuReadFrame(uint8_t slave, unsigned int reg, int count) {
  std::vector<uint8_t> frame;
  frame.reserve(8);
  AppendHeader(frame, slave, 3, reg, count);
  AppendCrc(frame);
  return frame;
}

std::vector<uint8_t> BuildRtuWriteFrame(uint8_t slave, unsigned int reg, int count, const uint16_t* values) {
  std::vector<uint8_t> frame;
  frame.reserve(2 * static_cast<size_t>(count) + 9);
  AppendHeader(frame, slave, 16, reg, count);
  frame.push_back(static_cast<uint8_t>((2 * count) & 0xFF));
  for (int i = 0; i < count; ++i) {
    frame.push_back(static_cast<uint8_t>(values[i] >> 8));
    frame.push_back(static_cast<uint8_t>(values[i] & 0xFF));
  }
  AppendCrc(frame);
  return frame;
}

namespace {
// Milliseconds of one character at 1 baud: 11 bits.
constexpr int64_t kCharacterMsAtOneBaud = 11000;
}  // namespace

int64_t RtuReplyWindowMs(int64_t characterTimes, int baud) {
  if (baud <= 0) return 0;
  return characterTimes * kCharacterMsAtOneBaud / baud;
}

int64_t RtuCharacterTimes(int64_t ms, int baud) {
  if (baud <= 0) return 0;
  return (ms * baud + kCharacterMsAtOneBaud - 1) / kCharacterMsAtOneBaud;
}

void RtuReply::Start(const std::vector<uint8_t>& request) {
  request_ = request;
  // The frame being counted (an echo ahead of it included) and, before it, enough of what
  // came earlier to hold the longest answer.
  buffer_.assign(request.size() + 2 * kMaxRtuFrame, 0);
  received_ = 0;
  frameStart_ = 0;
  echo_ = true;
  answered_ = false;
  otherCount_.clear();
  setAside_ = {};
}

size_t RtuReply::ReplyPartLength() const {
  const size_t front = received_ - frameStart_;
  if (!echo_) return front;
  return front > request_.size() ? front - request_.size() : 0;
}

const uint8_t* RtuReply::ReplyPart() const { return buffer_.data() + frameStart_ + (echo_ ? request_.size() : 0); }

size_t RtuReply::ExpectedLength() const {
  const size_t part = ReplyPartLength();
  const uint8_t* reply = ReplyPart();
  size_t expected = 8;
  // Reads of coils, inputs and registers carry a byte count; the other functions a slave may
  // answer someone else with are eight bytes long.
  if (part > 3 && reply[1] >= 1 && reply[1] <= 4) expected = static_cast<size_t>(reply[2]) + 5;
  if (part > 2 && (reply[1] & 0x80)) expected = 5;
  if (echo_) expected += request_.size();
  return expected;
}

// Length of the frame that answers the request with success.
size_t RtuReply::AnswerLength() const {
  if (request_.size() < 6) return 0;
  if (request_[1] == 3) return 2 * static_cast<size_t>(request_[4] << 8 | request_[5]) + 5;
  return 8;
}

bool RtuReply::Answers(const uint8_t* frame, size_t length) const {
  if (length < 5 || frame[0] != request_[0] || ModbusCrc16(frame, length) != 0) return false;
  // Exception code 0 does not exist; taking it as a code would report success.
  if (length == 5 && frame[1] == (request_[1] | 0x80)) return frame[2] != 0;
  if (length != AnswerLength() || frame[1] != request_[1]) return false;
  if (frame[1] == 3) return frame[2] == length - 5;
  // A write is answered with the register and quantity it was sent.
  return std::memcmp(frame + 2, request_.data() + 2, 4) == 0;
}

void RtuReply::Drop(size_t count) {
  std::memmove(buffer_.data(), buffer_.data() + count, received_ - count);
  received_ -= count;
  frameStart_ -= std::min(count, frameStart_);
}

// The frame being counted is complete and is not the answer: count it, and count the next one
// from its end. Its bytes stay for a while: if it was misread (its first byte was noise), the
// answer may have begun inside it.
void RtuReply::SetAsideFront() {
  const size_t expected = ExpectedLength();
  const size_t skip = echo_ ? request_.size() : 0;
  const uint8_t* frame = buffer_.data() + frameStart_ + skip;
  const size_t length = expected - skip;
  if (ModbusCrc16(frame, length) != 0) {
    ++setAside_.badCrc;
  } else if (frame[0] != request_[0]) {
    ++setAside_.foreignAddress;
  } else {
    if (request_[1] == 3 && frame[1] == 3) otherCount_.assign(frame, frame + length);
    ++setAside_.stray;
  }
  frameStart_ += expected;
  echo_ = false;
}

void RtuReply::Push(uint8_t byte) {
  if (answered_) return;
  // Keeps the longest answer's worth of bytes; the frame being counted is never longer.
  if (received_ == buffer_.size()) Drop(received_ - kMaxRtuFrame);
  if (echo_ && received_ < request_.size() && byte != request_[received_]) echo_ = false;
  buffer_[received_++] = byte;

  // The answer is recognised by its last byte, wherever it starts: bytes of a damaged frame
  // ahead of it cannot hide it by making the frame being counted look longer than it is.
  for (const size_t length : {AnswerLength(), size_t{5}}) {
    if (received_ < length || !Answers(buffer_.data() + received_ - length, length)) continue;
    const size_t start = received_ - length;
    if (start > frameStart_ && !(echo_ && start == request_.size())) ++setAside_.badCrc;
    Drop(start);
    echo_ = false;
    answered_ = true;
    return;
  }
  while (received_ > frameStart_ && received_ - frameStart_ >= ExpectedLength()) SetAsideFront();
}

int RtuReply::Result(uint16_t* dest) const {
  if (!answered_) return COMMS_NO_REPLY;
  if (buffer_[1] & 0x80) return buffer_[2];
  if (buffer_[1] == 3) {
    for (int i = 0; i < buffer_[2] / 2; ++i)
      dest[i] = static_cast<uint16_t>(buffer_[3 + 2 * i] << 8 | buffer_[4 + 2 * i]);
  }
  return COMMS_OK;
}

int RtuReply::TimedOut(uint16_t* dest, int remaining) {
  if (received_ > frameStart_ && !(echo_ && received_ <= request_.size())) ++setAside_.cutShort;
  received_ = frameStart_ = 0;
  if (otherCount_.empty()) return COMMS_NO_REPLY;
  // The slave did answer the read, with another number of registers: a drive that reads no
  // blocks of this size says so this way.
  const int byteCount = otherCount_[2];
  const int stored = std::min(byteCount / 2, remaining);
  for (int i = 0; i < stored; ++i)
    dest[i] = static_cast<uint16_t>(otherCount_[3 + 2 * i] << 8 | otherCount_[4 + 2 * i]);
  return byteCount > 2 * remaining ? COMMS_TOO_MANY_VALUES : COMMS_TOO_FEW_VALUES;
}

}  // namespace korvane
