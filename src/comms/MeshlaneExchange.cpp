#include "MeshlaneExchange.h"

#include <cstring>

#include "DataTypePacking.h"

namespace korvane {

namespace {

// Late answers skipped in one exchange before it counts as a time-out: each restarts the wait,
// so a peer repeating old answers must not hold the worker forever.
constexpr int kMaxStaleReplies = 16;

bool Retryable(int result) { return result == -1 || result == 253 || result == 255; }

}  // namespace

int MeshlaneExchange(IDatagramIo& io, uint32_t& sequence, int command, int reg, uint16_t value,
                     uint16_t* readValue, int timeoutMs) {
  uint8_t length;
  uint8_t replyLength;
  switch (command) {
    case MESHLANE_CONNECTION_CHECK:
      length = 2;
      replyLength = 3;
      break;
    case MESHLANE_READ_REGISTER:
      length = 4;
      replyLength = 4;
      break;
    case MESHLANE_WRITE_REGISTER:
      length = 6;
      replyLength = 2;
      break;
    default:
      return -12;
  }
  ++sequence;
  uint8_t request[kMeshlaneDatagram] = {};
  request[0] = static_cast<uint8_t>(sequence >> 16);
  request[1] = static_cast<uint8_t>(sequence >> 8);
  request[2] = static_cast<uint8_t>(sequence);
  request[3] = kMeshlaneMarker;
  request[4] = length;
  request[5] = static_cast<uint8_t>(command);
  if (command != MESHLANE_CONNECTION_CHECK) {
    request[6] = static_cast<uint8_t>((reg >> 8) & 0xFF);
    request[7] = static_cast<uint8_t>(reg & 0xFF);
  }
  if (command == MESHLANE_WRITE_REGISTER) {
    request[8] = static_cast<uint8_t>(value >> 8);
    request[9] = static_cast<uint8_t>(value & 0xFF);
  }
  if (!io.Send(request, sizeof request)) return -12;

  for (int stale = 0;; ++stale) {
    uint8_t reply[kMeshlaneDatagram] = {};
    const int got = io.Receive(reply, sizeof reply, timeoutMs);
    if (got == 0) return -1;
    if (got < 0) return kMeshlaneSocketErrorBase - got;
    if (std::memcmp(reply, request, 3) != 0) {
      if (stale >= kMaxStaleReplies) return -1;
      continue;
    }
    if (reply[3] != kMeshlaneMarker) return -11;
    if (reply[5] == command + 1) {
      if (reply[4] != replyLength) return -11;
      if (command == MESHLANE_CONNECTION_CHECK && reply[6] != 2) return -14;
      if (command == MESHLANE_READ_REGISTER && readValue) *readValue = static_cast<uint16_t>(reply[6] << 8 | reply[7]);
      return 0;
    }
    if (reply[5] == command + 0x21 || reply[5] == 0xFF) {
      // Error code 0 would read as success.
      return reply[6] != 0 ? reply[6] : -11;
    }
    return -11;
  }
}

int MeshlaneExecute(IDatagramIo& io, uint32_t& sequence, CCommsRequest& request, int timeoutMs,
                    const std::atomic<bool>* abort) {
  const int attempts = request.retries < 0 ? 1 : request.retries + 1;
  const auto aborted = [abort] { return abort && abort->load(std::memory_order_relaxed); };
  if (request.isRead) {
    switch (request.dataType) {
      case COMMS_FLOAT32:
      case COMMS_FLOAT64:
      case COMMS_SIGNED_INT32:
      case COMMS_UNSIGNED_INT32:
        // One 16-bit register per exchange cannot carry these.
        request.value = 0.0;
        return 0;
      default:
        break;
    }
    int result = -1;
    uint16_t raw = 0;
    for (int attempt = 0; attempt < attempts; ++attempt) {
      if (attempt > 0 && aborted()) break;
      result = MeshlaneExchange(io, sequence, MESHLANE_READ_REGISTER, request.reg, 0, &raw, timeoutMs);
      if (!Retryable(result)) break;
    }
    if (result == 0) {
      const uint16_t registers[kMaxValueRegisters] = {raw, 0, 0, 0};
      request.value = UnpackValue(request.dataType, registers);
    }
    return result;
  }
  uint16_t registers[kMaxValueRegisters];
  if (!PackValue(request.dataType, request.value, registers)) return -12;
  int result = -1;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0 && aborted()) break;
    result = MeshlaneExchange(io, sequence, MESHLANE_WRITE_REGISTER, request.reg, registers[0], nullptr, timeoutMs);
    if (!Retryable(result)) break;
  }
  return result;
}

int MeshlaneConnectionCheck(IDatagramIo& io, uint32_t& sequence, int timeoutMs) {
  int result = -1;
  for (int attempt = 0; attempt < 2; ++attempt) {
    result = MeshlaneExchange(io, sequence, MESHLANE_CONNECTION_CHECK, 0, 0, nullptr, timeoutMs);
    if (!Retryable(result)) break;
  }
  return result;
}

}  // namespace korvane
