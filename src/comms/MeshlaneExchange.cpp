#include "MeshlaneExchange.h"

#include <cstring>

#include "DataTypePacking.h"

namespace korvane {

namespace {

// Late answers skipped in one exchange before it counts as a time-out. The wait has its own
// deadline; this only bounds a transport whose clock does not move (scripted and fuzzed ones).
constexpr int kMaxStaleReplies = 1000;

bool Retryable(int result) { return result == COMMS_NO_REPLY || result == 253 || result == 255; }

}  // namespace

int MeshlaneExchange(IDatagramIo& io, uint32_t& sequence, int command, int reg, uint16_t value, uint16_t* readValue,
                     int timeoutMs, SetAsideReplies* setAside) {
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
    default: return COMMS_NOT_SENT_OR_BAD_REPLY;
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
  if (!io.Send(request, sizeof request)) return COMMS_NOT_SENT_OR_BAD_REPLY;

  // Late and repeated answers to earlier requests are dropped without restarting the wait: a
  // peer sending one now and then must not keep the request waiting for ever.
  const int64_t deadline = io.NowMs() + timeoutMs;
  for (int stale = 0;; ++stale) {
    const int64_t left = deadline - io.NowMs();
    if (left <= 0 || stale > kMaxStaleReplies) return COMMS_NO_REPLY;
    uint8_t reply[kMeshlaneDatagram] = {};
    const int got = io.Receive(reply, sizeof reply, static_cast<int>(left));
    if (got == 0) return COMMS_NO_REPLY;
    if (got < 0) return kMeshlaneSocketErrorBase - got;
    if (std::memcmp(reply, request, 3) != 0) {
      if (setAside) ++setAside->stray;
      continue;
    }
    if (reply[3] != kMeshlaneMarker) return COMMS_BAD_MESHLANE_REPLY;
    if (reply[5] == command + 1) {
      if (reply[4] != replyLength) return COMMS_BAD_MESHLANE_REPLY;
      if (command == MESHLANE_CONNECTION_CHECK && reply[6] != 2) return COMMS_CHECK_REFUSED;
      if (command == MESHLANE_READ_REGISTER && readValue) *readValue = static_cast<uint16_t>(reply[6] << 8 | reply[7]);
      return COMMS_OK;
    }
    if (reply[5] == command + 0x21 || reply[5] == 0xFF) {
      // Error code 0 would read as success.
      return reply[6] != 0 ? reply[6] : COMMS_BAD_MESHLANE_REPLY;
    }
    return COMMS_BAD_MESHLANE_REPLY;
  }
}

int MeshlaneExecute(IDatagramIo& io, uint32_t& sequence, CCommsRequest& request, int timeoutMs,
                    const std::atomic<bool>* abort) {
  // Sending the low half of a wide value would change the drive and report success; reading
  // one register of it would give a made-up value.
  const int refused = CheckCarried(request.dataType, request.reg, 1, kMeshlaneLastRegister);
  if (refused != COMMS_OK) return refused;
  const int attempts = AttemptsFor(request.retries);
  const auto aborted = [abort] { return abort && abort->load(std::memory_order_relaxed); };
  uint16_t registers[kMaxValueRegisters] = {};
  if (!request.isRead && !PackValue(request.dataType, request.value, registers)) return COMMS_VALUE_NOT_CARRIED;
  const int command = request.isRead ? MESHLANE_READ_REGISTER : MESHLANE_WRITE_REGISTER;
  int result = COMMS_NO_REPLY;
  uint16_t raw = 0;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0 && aborted()) break;
    result = MeshlaneExchange(io, sequence, command, request.reg, registers[0], &raw, timeoutMs, &request.setAside);
    if (!Retryable(result)) break;
  }
  if (request.isRead && result == COMMS_OK) {
    registers[0] = raw;
    request.value = UnpackValue(request.dataType, registers);
  }
  return result;
}

int MeshlaneConnectionCheck(IDatagramIo& io, uint32_t& sequence, int timeoutMs) {
  int result = COMMS_NO_REPLY;
  for (int attempt = 0; attempt < 2; ++attempt) {
    result = MeshlaneExchange(io, sequence, MESHLANE_CONNECTION_CHECK, 0, 0, nullptr, timeoutMs);
    if (!Retryable(result)) break;
  }
  return result;
}

}  // namespace korvane
