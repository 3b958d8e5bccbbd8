#include "ModbusTcpTransaction.h"

#include "DataTypePacking.h"
#include "ModbusRtuFrame.h"

namespace korvane {

std::vector<uint8_t> BuildModbusTcpFrame(uint16_t transaction, const CCommsRequest& request, int count,
                                         const uint16_t* values) {
  const uint16_t address = RegisterToAddress(static_cast<unsigned int>(request.reg));
  const int length = request.isRead ? 6 : 2 * count + 7;
  std::vector<uint8_t> frame = {
      static_cast<uint8_t>(transaction & 0xFF), static_cast<uint8_t>(transaction >> 8),
      0, 0,
      static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF),
      static_cast<uint8_t>(request.driveAddress),
      static_cast<uint8_t>(request.isRead ? 3 : 16),
      static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF),
      static_cast<uint8_t>((count >> 8) & 0xFF), static_cast<uint8_t>(count & 0xFF),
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

int ModbusTcpTransaction(IStreamIo& io, uint16_t& transaction, CCommsRequest& request) {
  const int count = DataTypeRegisters(request.dataType);
  uint16_t values[kMaxValueRegisters] = {};
  // A type without a register encoding has nothing to send; writing zeros would change the drive.
  if (!request.isRead && !PackValue(request.dataType, request.value, values)) return -12;

  // Whatever is still waiting belongs to an earlier transaction (a reply that came too late
  // or was rejected half-read); left there it would be taken for this reply's header.
  io.DiscardInput();
  ++transaction;
  const std::vector<uint8_t> frame = BuildModbusTcpFrame(transaction, request, count, values);
  if (!io.Send(frame.data(), frame.size())) return -12;

  uint8_t header[6];
  if (!io.ReceiveExact(header, sizeof header)) return -10;
  if (header[0] != frame[0] || header[1] != frame[1] || header[2] != 0 || header[3] != 0) return -10;

  const size_t length = static_cast<size_t>(header[4]) << 8 | header[5];
  std::vector<uint8_t> body(length);
  if (length > 0 && !io.ReceiveExact(body.data(), length)) return -12;
  io.ReplyTaken();
  if (length < 2) return -12;
  if (body[0] != frame[6]) return -12;

  const uint8_t function = body[1];
  if (function == 0x83 || function == 0x90) {
    // Code 0 is no exception code; taking it as one would report success.
    if (length < 3 || body[2] == 0) return -12;
    return body[2];
  }
  if (!request.isRead) {
    if (function != 16 || length != 6) return -12;
    if (body[2] != frame[8] || body[3] != frame[9] || body[4] != frame[10] || body[5] != frame[11]) return -12;
    return 0;
  }
  if (function != 3 || length < 3) return -12;
  const size_t byteCount = body[2];
  if (length != byteCount + 3 || byteCount % 2 != 0 || byteCount != 2 * static_cast<size_t>(count)) return -12;
  for (int i = 0; i < count; ++i) {
    values[i] = static_cast<uint16_t>(body[3 + 2 * i] << 8 | body[4 + 2 * i]);
  }
  request.value = UnpackValue(request.dataType, values);
  return 0;
}

}  // namespace korvane
