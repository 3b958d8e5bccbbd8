/*
 * Converts between a double and the 16-bit registers that carry it, and decides beforehand whether
 * a type fits at a register. CheckCarried comes before any traffic; PackValue then serves writes
 * and UnpackValue reads. Out-of-range integers wrap to their low bits, while out-of-range floats
 * become infinity. The functions keep no state.
 */
#include "DataTypePacking.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "CommsStatus.h"

namespace korvane {

namespace {

// The low `bits` bits of the value truncated toward zero, for any finite magnitude.
uint32_t LowBits(double value, int bits) {
  // NaN and infinity give 0, since fmod would turn an infinity into NaN, which has no defined
  // integer cast.
  if (!std::isfinite(value)) return 0;
  const double modulus = std::ldexp(1.0, bits);
  const double truncated = std::trunc(value);
  // fmod keeps the sign and is exact, so the cast cannot overflow.
  const auto low = static_cast<int64_t>(std::fmod(truncated, modulus));
  // The mask yields two's complement: with 16 bits, -1.7 truncates to -1 and gives 65535, and
  // 70000 gives 4464.
  return static_cast<uint32_t>(static_cast<uint64_t>(low) & (static_cast<uint64_t>(modulus) - 1));
}

// 0x12345678 becomes 0x5678, then 0x1234. Join32 relies on the same order, so the two must change
// together.
void Split32(uint32_t value, uint16_t (&registers)[kMaxValueRegisters]) {
  registers[0] = static_cast<uint16_t>(value & 0xFFFF);
  registers[1] = static_cast<uint16_t>(value >> 16);
}

uint32_t Join32(const uint16_t* registers) { return uint32_t{registers[0]} | uint32_t{registers[1]} << 16; }

}  // namespace

int DataTypeRegisters(int dataType) {
  switch (dataType) {
    case COMMS_ENUM:
    case COMMS_BOOL:
    case COMMS_SIGNED_INT8:
    case COMMS_UNSIGNED_INT8:
    case COMMS_SIGNED_INT16:
    case COMMS_UNSIGNED_INT16: return 1;
    case COMMS_FLOAT32:
    case COMMS_SIGNED_INT32:
    case COMMS_UNSIGNED_INT32: return 2;
    case COMMS_FLOAT64: return 4;
    default: return 0;
  }
}

// The last register counts too: a two-register value at 105536 with that as lastRegister would end
// at 105537 and is refused.
int CheckCarried(int dataType, int reg, int maxRegisters, int lastRegister) {
  const int count = DataTypeRegisters(dataType);
  // FLOAT64 occupies registers but has no encoding here: reading it would give a made-up 0.
  if (count == 0 || dataType == COMMS_FLOAT64 || count > maxRegisters) return COMMS_VALUE_NOT_CARRIED;
  // In 64-bit arithmetic: a register near INT_MAX must not wrap into the range.
  if (reg < kFirstRegister || int64_t{reg} + count - 1 > lastRegister) return COMMS_REGISTER_OUT_OF_RANGE;
  return COMMS_OK;
}

bool PackValue(int dataType, double value, uint16_t (&registers)[kMaxValueRegisters]) {
  // Clears all four registers before the type is examined, so those a type does not use hold 0.
  std::memset(registers, 0, sizeof registers);
  switch (dataType) {
    case COMMS_ENUM:
    case COMMS_BOOL:
    case COMMS_UNSIGNED_INT8:
    case COMMS_SIGNED_INT16:
    case COMMS_UNSIGNED_INT16: registers[0] = static_cast<uint16_t>(LowBits(value, 16)); return true;
    // Keeps the upper byte 0: -5 is sent as 0x00FB, and UnpackValue restores the sign from the low
    // byte.
    case COMMS_SIGNED_INT8: registers[0] = static_cast<uint16_t>(LowBits(value, 8)); return true;
    case COMMS_SIGNED_INT32:
    case COMMS_UNSIGNED_INT32: Split32(LowBits(value, 32), registers); return true;
    case COMMS_FLOAT32: {
      float f;
      // Values beyond float's range are sorted out before the cast, because converting them
      // directly is undefined behaviour.
      if (std::isnan(value)) {
        f = std::nanf("");
      } else if (value > FLT_MAX) {
        f = INFINITY;
      } else if (value < -FLT_MAX) {
        f = -INFINITY;
      } else {
        f = static_cast<float>(value);
      }
      uint32_t bits;
      // Copies the bit pattern, not the number: 1.0 is 0x3F800000, sent as 0x0000, then 0x3F80.
      std::memcpy(&bits, &f, sizeof bits);
      Split32(bits, registers);
      return true;
    }
    default: return false;
  }
}

double UnpackValue(int dataType, const uint16_t* registers) {
  switch (dataType) {
    case COMMS_ENUM:
    case COMMS_UNSIGNED_INT16: return registers[0];
    case COMMS_BOOL: return registers[0] != 0 ? 1.0 : 0.0;
    case COMMS_SIGNED_INT8: return static_cast<int8_t>(registers[0] & 0xFF);
    case COMMS_UNSIGNED_INT8: return registers[0] & 0xFF;
    case COMMS_SIGNED_INT16: return static_cast<int16_t>(registers[0]);
    case COMMS_SIGNED_INT32: return static_cast<int32_t>(Join32(registers));
    case COMMS_UNSIGNED_INT32: return Join32(registers);
    case COMMS_FLOAT32: {
      const uint32_t bits = Join32(registers);
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
    default: return 0.0;
  }
}

}  // namespace korvane
