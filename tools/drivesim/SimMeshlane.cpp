/*
 * Turns one fixed-size datagram into a read or write of a single drive register and builds the
 * answer in the caller's buffer. Configured faults are consulted before the drive, so an injected
 * code hides the drive's own answer and keeps a write from happening.
 */
#include "SimMeshlane.h"

#include <cstring>

#include "SimDrive.h"
#include "SimFaults.h"

namespace korvane {

bool SimHandleMeshlane(SimDrive& drive, const SimFaults& faults, const uint8_t* request, size_t length,
                       uint8_t* reply) {
  if (length != kMeshlaneDatagramSize || request[3] != kMeshlaneMarker) return false;
  std::memset(reply, 0, kMeshlaneDatagramSize);
  std::memcpy(reply, request, 3);  // the sequence number comes back unchanged
  reply[3] = kMeshlaneMarker;
  const uint8_t command = request[5];
  const long reg = (long{request[6]} << 8) | request[7];
  const uint16_t addr = SimDrive::WireAddress(reg);
  // Byte 4 stays 0 from the memset; a failed read, 0x84, comes back as 0xA5.
  auto fail = [&](int code) {
    reply[5] = static_cast<uint8_t>(command + 0x21);
    reply[6] = static_cast<uint8_t>(code);
    return true;
  };
  switch (command) {
    case 0x82:
      // Byte 4 counts itself, the command and the data: 2 here, 4 with a register, 6 with a
      // register and a value.
      if (request[4] != 2) return fail(3);
      reply[4] = 3;
      reply[5] = 0x83;
      reply[6] = 2;  // ready
      return true;
    case 0x84: {
      if (request[4] != 4) return fail(3);
      // WireAddress keeps only 16 bits, so a lower number would wrap: 40000 would become address
      // 65535.
      if (reg < 40001) return fail(2);
      if (int code = faults.ExceptionFor(addr, 1)) return fail(code);
      if (!drive.Holds(addr)) return fail(2);
      const uint16_t value = drive.Get(addr);
      reply[4] = 4;
      reply[5] = 0x85;
      reply[6] = static_cast<uint8_t>(value >> 8);
      reply[7] = static_cast<uint8_t>(value & 0xFF);
      return true;
    }
    case 0x86: {
      if (request[4] != 6) return fail(3);
      if (reg < 40001) return fail(2);
      if (int code = faults.ExceptionFor(addr, 1)) return fail(code);
      const uint16_t value = static_cast<uint16_t>((request[8] << 8) | request[9]);
      if (int code = drive.Write(addr, &value, 1)) return fail(code);
      reply[4] = 2;
      reply[5] = 0x87;
      return true;
    }
    default:
      reply[5] = 0xFF;
      reply[6] = 1;
      return true;
  }
}

}  // namespace korvane
