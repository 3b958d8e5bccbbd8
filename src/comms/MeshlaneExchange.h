#pragma once
#include <atomic>
#include <cstdint>

#include "CommsRequest.h"
#include "NetIo.h"

namespace korvane {

enum EMeshlaneCommand : int {
  MESHLANE_CONNECTION_CHECK = 0x82,
  MESHLANE_READ_REGISTER = 0x84,
  MESHLANE_WRITE_REGISTER = 0x86,
};

inline constexpr int kMeshlaneDatagram = 16;
inline constexpr uint8_t kMeshlaneMarker = 0x81;
// Socket error numbers are reported above the range of the drive's own error codes.
inline constexpr int kMeshlaneSocketErrorBase = 10000;
// The register field is 16 bits: registers above this cannot be named.
inline constexpr int kMeshlaneLastRegister = 0xFFFF;

// One request/reply exchange: increments `sequence`, sends the datagram and waits for the
// matching reply until `timeoutMs` after sending, dropping late and repeated answers to earlier
// requests (counted in `setAside->stray` when given). Returns COMMS_OK (for a read the
// value in *readValue), a drive error code, COMMS_NO_REPLY (none within `timeoutMs`),
// COMMS_BAD_MESHLANE_REPLY (wrong marker, length or command), COMMS_NOT_SENT_OR_BAD_REPLY (bad
// command or not sent), COMMS_CHECK_REFUSED (connection check state not 2), or
// kMeshlaneSocketErrorBase + errno for a receive error.
int MeshlaneExchange(IDatagramIo& io, uint32_t& sequence, int command, int reg, uint16_t value, uint16_t* readValue,
                     int timeoutMs = 2000, SetAsideReplies* setAside = nullptr);

// A request of the queue: the exchanges with retries (on COMMS_NO_REPLY, 253 and 255), at most
// AttemptsFor(retries); the answers they dropped are counted in `request.setAside`. One exchange carries one 16-bit
// register: values of two or more registers are refused with COMMS_VALUE_NOT_CARRIED and registers outside 40001..65535
// with COMMS_REGISTER_OUT_OF_RANGE, without sending anything.
int MeshlaneExecute(IDatagramIo& io, uint32_t& sequence, CCommsRequest& request, int timeoutMs = 2000,
                    const std::atomic<bool>* abort = nullptr);

// The connection check with one retry.
int MeshlaneConnectionCheck(IDatagramIo& io, uint32_t& sequence, int timeoutMs = 2000);

}  // namespace korvane
