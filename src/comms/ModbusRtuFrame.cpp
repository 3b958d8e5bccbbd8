#include "ModbusRtuFrame.h"

#include "CommsStatus.h"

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

int64_t RtuReplyWindowMs(int64_t characterTimes, int baud) {
  if (baud <= 0) return 0;
  return characterTimes * 11000 / baud;
}

void RtuReply::Start(const std::vector<uint8_t>& request, size_t capacity) {
  request_ = request;
  buffer_.assign(capacity, 0);
  received_ = 0;
  echo_ = true;
}

size_t RtuReply::ReplyPartLength() const {
  if (!echo_) return received_;
  return received_ > request_.size() ? received_ - request_.size() : 0;
}

const uint8_t* RtuReply::ReplyPart() const { return echo_ ? buffer_.data() + request_.size() : buffer_.data(); }

size_t RtuReply::ExpectedLength() const {
  const size_t part = ReplyPartLength();
  const uint8_t* reply = ReplyPart();
  size_t expected = 8;
  if (part > 3 && reply[1] == 3) expected = static_cast<size_t>(reply[2]) + 5;
  if (part > 2 && (reply[1] & 0x80)) expected = 5;
  if (echo_) expected += request_.size();
  return expected;
}

bool RtuReply::Push(uint8_t byte) {
  if (received_ >= buffer_.size()) return false;
  if (echo_ && received_ < request_.size() && byte != request_[received_]) echo_ = false;
  buffer_[received_++] = byte;
  return true;
}

int RtuReply::Finish(uint16_t* dest, int remaining) {
  // A reply cut off by a full buffer never reached its length; its CRC cannot be trusted
  // and its byte count may point past the buffer.
  if (received_ < ExpectedLength()) return COMMS_NO_REPLY;
  if (echo_) {
    const size_t skip = request_.size();
    std::memmove(buffer_.data(), buffer_.data() + skip, received_ - skip);
    received_ -= skip;
    echo_ = false;
  }
  const size_t expected = ExpectedLength();
  if (ModbusCrc16(buffer_.data(), expected) != 0) return COMMS_NO_REPLY;
  // Exception code 0 does not exist; taking it as a code would report success.
  if (buffer_[1] & 0x80) return buffer_[2] != 0 ? buffer_[2] : COMMS_NO_REPLY;
  if (buffer_[1] == 3 && buffer_[2] >= 2) {
    const int values = buffer_[2] / 2;
    for (int i = 0; i < values; ++i) {
      if (remaining <= 0) return COMMS_TOO_MANY_VALUES;
      *dest++ = static_cast<uint16_t>(buffer_[3 + 2 * i] << 8 | buffer_[4 + 2 * i]);
      --remaining;
    }
  }
  // Registers asked for and not in the reply would read as whatever the caller had there.
  if (buffer_[1] == 3 && remaining > 0) return COMMS_TOO_FEW_VALUES;
  return COMMS_OK;
}

}  // namespace korvane
