#include "ModbusTcpTransaction.h"

#include "DataTypePacking.h"
#include "ModbusRtuFrame.h"
#include "ReadBlocks.h"

namespace korvane {

std::vector<uint8_t> BuildModbusTcpFrame(uint16_t transaction, const CCommsRequest& request, int count,
                                         const uint16_t* values) {
  const uint16_t address = RegisterToAddress(static_cast<unsigned int>(request.reg));
  const int length = request.isRead ? 6 : 2 * count + 7;
  std::vector<uint8_t> frame = {
      static_cast<uint8_t>(transaction & 0xFF),
      static_cast<uint8_t>(transaction >> 8),
      0,
      0,
      static_cast<uint8_t>(length >> 8),
      static_cast<uint8_t>(length & 0xFF),
      static_cast<uint8_t>(request.driveAddress),
      static_cast<uint8_t>(request.isRead ? 3 : 16),
      static_cast<uint8_t>(address >> 8),
      static_cast<uint8_t>(address & 0xFF),
      static_cast<uint8_t>((count >> 8) & 0xFF),
      static_cast<uint8_t>(count & 0xFF),
  };
  if (!request.isRead) {
    frame.push_back(static_cast<uint8_t>((2 * count) & 0xFF));
    for (int i = 0; i < count; ++i) {
      frame.push_back(static_cast<uint8_t>(values[i] >> 8));
      frame.push_back(static_cast<uint8_t>(values[i] & 0xFF));
    }
  }
  return frame;
}

namespace {

// How far back a late reply's transaction may lie: replies to requests given up on within the
// last few transactions are read past; anything else is a faulty peer.
constexpr int kLateTransactions = 16;

// Sends the request and receives the reply meant for it into `body` (unit, function and
// data). COMMS_OK when a reply of the drive's unit is there that is no exception; otherwise the
// exception code or the failure.
int Exchange(IStreamIo& io, uint16_t& transaction, const CCommsRequest& request, int count, const uint16_t* values,
             std::vector<uint8_t>& frame, std::vector<uint8_t>& body) {
  // Whatever is still waiting belongs to an earlier transaction (a reply that came too late
  // or was rejected half-read); left there it would be taken for this reply's header.
  if (!io.DiscardInput()) return COMMS_NOT_SENT_OR_BAD_REPLY;
  ++transaction;
  frame = BuildModbusTcpFrame(transaction, request, count, values);
  if (!io.Send(frame.data(), frame.size())) return COMMS_NOT_SENT_OR_BAD_REPLY;

  size_t length = 0;
  for (int skipped = 0;; ++skipped) {
    uint8_t header[6];
    if (!io.ReceiveExact(header, sizeof header)) return COMMS_BAD_REPLY_HEADER;
    if (header[2] != 0 || header[3] != 0) {
      // No Modbus/TCP header: nothing that follows can be found again on this stream.
      io.OutOfStep();
      return COMMS_BAD_REPLY_HEADER;
    }
    length = static_cast<size_t>(header[4]) << 8 | header[5];
    if (header[0] == frame[0] && header[1] == frame[1]) break;
    // The reply to a request that timed out may still come, during a later transaction: read
    // past it and wait on for this one's.
    const auto id = static_cast<uint16_t>(header[0] | header[1] << 8);
    const auto behind = static_cast<uint16_t>(transaction - id);
    if (behind == 0 || behind > kLateTransactions || skipped >= kLateTransactions) return COMMS_BAD_REPLY_HEADER;
    std::vector<uint8_t> late(length);
    if (length > 0 && !io.ReceiveExact(late.data(), length)) return COMMS_BAD_REPLY_HEADER;
  }

  body.assign(length, 0);
  if (length > 0 && !io.ReceiveExact(body.data(), length)) return COMMS_NOT_SENT_OR_BAD_REPLY;
  io.ReplyTaken();
  if (length < 2) return COMMS_NOT_SENT_OR_BAD_REPLY;
  if (body[0] != frame[6]) return COMMS_NOT_SENT_OR_BAD_REPLY;

  const uint8_t function = body[1];
  if (function & 0x80) {
    // Only the exception to this request's function answers it. Code 0 is no exception code;
    // taking it as one would report success.
    if (function != (frame[7] | 0x80) || length < 3 || body[2] == 0) return COMMS_NOT_SENT_OR_BAD_REPLY;
    return body[2];
  }
  return COMMS_OK;
}

}  // namespace

int ModbusTcpTransaction(IStreamIo& io, uint16_t& transaction, CCommsRequest& request) {
  const int refused = CheckCarried(request.dataType, request.reg, 2, kLastRegister);
  if (refused != COMMS_OK) return refused;
  const int count = DataTypeRegisters(request.dataType);
  uint16_t values[kMaxValueRegisters] = {};
  if (!request.isRead && !PackValue(request.dataType, request.value, values)) return COMMS_VALUE_NOT_CARRIED;

  std::vector<uint8_t> frame, body;
  const int exchanged = Exchange(io, transaction, request, count, values, frame, body);
  if (exchanged != COMMS_OK) return exchanged;
  const size_t length = body.size();
  const uint8_t function = body[1];
  if (!request.isRead) {
    if (function != 16 || length != 6) return COMMS_NOT_SENT_OR_BAD_REPLY;
    if (body[2] != frame[8] || body[3] != frame[9] || body[4] != frame[10] || body[5] != frame[11]) {
      return COMMS_NOT_SENT_OR_BAD_REPLY;
    }
    return COMMS_OK;
  }
  if (function != 3 || length < 3) return COMMS_NOT_SENT_OR_BAD_REPLY;
  const size_t byteCount = body[2];
  if (length != byteCount + 3 || byteCount % 2 != 0 || byteCount != 2 * static_cast<size_t>(count)) {
    return COMMS_NOT_SENT_OR_BAD_REPLY;
  }
  for (int i = 0; i < count; ++i) {
    values[i] = static_cast<uint16_t>(body[3 + 2 * i] << 8 | body[4 + 2 * i]);
  }
  request.value = UnpackValue(request.dataType, values);
  return COMMS_OK;
}

int ModbusTcpReadRegisters(IStreamIo& io, uint16_t& transaction, int driveAddress, int reg, int count,
                           uint16_t* values) {
  if (count < 1 || count > kMaxBlockRegisters) return COMMS_VALUE_NOT_CARRIED;
  if (reg < kFirstRegister || int64_t{reg} + count - 1 > kLastRegister) return COMMS_REGISTER_OUT_OF_RANGE;
  CCommsRequest request;
  request.isRead = true;
  request.driveAddress = driveAddress;
  request.reg = reg;
  std::vector<uint8_t> frame, body;
  const int exchanged = Exchange(io, transaction, request, count, nullptr, frame, body);
  if (exchanged != COMMS_OK) return exchanged;
  const size_t length = body.size();
  if (body[1] != 3 || length < 3) return COMMS_NOT_SENT_OR_BAD_REPLY;
  const size_t byteCount = body[2];
  // A frame whose own length fields disagree is broken; one that is whole but carries another
  // number of registers than asked for is the drive's answer to a read it does not make.
  if (length != byteCount + 3) return COMMS_NOT_SENT_OR_BAD_REPLY;
  const size_t wanted = 2 * static_cast<size_t>(count);
  if (byteCount != wanted) return byteCount > wanted ? COMMS_TOO_MANY_VALUES : COMMS_TOO_FEW_VALUES;
  for (int i = 0; i < count; ++i) values[i] = static_cast<uint16_t>(body[3 + 2 * i] << 8 | body[4 + 2 * i]);
  return COMMS_OK;
}

}  // namespace korvane
