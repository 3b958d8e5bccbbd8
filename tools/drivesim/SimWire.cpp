/*
 * Computes the Modbus RTU checksum from a table built at compile time, and the time an exchange
 * occupies a serial line.
 */
#include "SimWire.h"

#include <array>
#include <cmath>

namespace korvane {

namespace {

constexpr std::array<uint16_t, 256> MakeCrcTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t crc = static_cast<uint16_t>(i);
    for (int b = 0; b < 8; ++b)
      crc = (crc & 1u) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001u) : static_cast<uint16_t>(crc >> 1);
    table[i] = crc;
  }
  return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

uint16_t SimCrc16(const uint8_t* data, size_t length) {
  uint16_t crc = 0xFFFF;
  // One table step replaces eight single-bit steps per byte.
  for (size_t i = 0; i < length; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ data[i]) & 0xFFu]);
  return crc;
}

long long SimRtuLineMicros(size_t requestBytes, size_t replyBytes, int baud) {
  if (baud <= 0) return 0;
  const double character = 11.0 * 1e6 / baud;
  // At 9600 baud a character takes about 1145.8 us, so 8 request and 7 reply bytes give 17187.5 +
  // 4010.4, rounded to 21198.
  const double silence = baud > 19200 ? 1750.0 : 3.5 * character;
  return std::llround(static_cast<double>(requestBytes + replyBytes) * character + silence);
}

}  // namespace korvane
