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

// One request/reply exchange: increments `sequence`, sends the datagram and waits for the
// matching reply, skipping late answers to earlier requests. Returns 0 (for a read the value in
// *readValue), a drive error code, -1 (no reply within `timeoutMs`), -11 (wrong marker, length
// or command), -12 (bad command or not sent), -14 (connection check state not 2), or
// kMeshlaneSocketErrorBase + errno for a receive error.
int MeshlaneExchange(IDatagramIo& io, uint32_t& sequence, int command, int reg, uint16_t value,
                     uint16_t* readValue, int timeoutMs = 2000);

// A request of the queue: the exchanges with retries (on -1, 253 and 255). Reads of 32-bit and
// floating-point types send nothing and give 0.
int MeshlaneExecute(IDatagramIo& io, uint32_t& sequence, CCommsRequest& request, int timeoutMs = 2000,
                    const std::atomic<bool>* abort = nullptr);

// The connection check with one retry.
int MeshlaneConnectionCheck(IDatagramIo& io, uint32_t& sequence, int timeoutMs = 2000);

}  // namespace korvane
