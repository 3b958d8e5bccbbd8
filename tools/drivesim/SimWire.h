#pragma once
#include <cstddef>
#include <cstdint>

namespace korvane {

// Modbus RTU CRC-16 (start 0xFFFF, reflected polynomial 0xA001), table driven; 0 over an
// intact frame that ends with its CRC low byte first.
uint16_t SimCrc16(const uint8_t* data, size_t length);

// How long one exchange keeps a real RTU line busy at `baud` (11 bits per character): the
// request's characters, the silent interval that ends it (3.5 characters; a fixed 1.75 ms
// above 19200 baud) and the reply's characters. Microseconds; 0 when `baud` is not positive.
long long SimRtuLineMicros(size_t requestBytes, size_t replyBytes, int baud);

}  // namespace korvane
