#pragma once
#include <cstddef>
#include <cstdint>

namespace korvane {

// Modbus RTU CRC-16 (start 0xFFFF, reflected polynomial 0xA001), table driven; 0 over an
// intact frame that ends with its CRC low byte first.
uint16_t SimCrc16(const uint8_t* data, size_t length);

}  // namespace korvane
