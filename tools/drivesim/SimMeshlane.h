#pragma once
#include <cstddef>
#include <cstdint>

namespace korvane {

class SimDrive;
class SimFaults;

inline constexpr size_t kMeshlaneDatagramSize = 16;
inline constexpr uint8_t kMeshlaneMarker = 0x81;

// Answers one Meshlane datagram in `reply` (16 bytes). False when the datagram is not a
// Meshlane request (wrong size or marker): such datagrams are ignored. A request the drive
// cannot carry out gets a failed reply (command + 0x21, error code in byte 6; 0xFF for a
// command it does not know) with the Modbus exception numbering: 1 unknown command,
// 2 register not held or not writable, 3 wrong length byte or value refused.
bool SimHandleMeshlane(SimDrive& drive, const SimFaults& faults, const uint8_t* request, size_t length, uint8_t* reply);

}  // namespace korvane
