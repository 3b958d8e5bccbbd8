#pragma once
#include <cstdint>

namespace korvane {

// Data type codes of requests (the data sheet's secondary types).
enum ECommsDataType : int {
  COMMS_ENUM = 0,
  COMMS_FLOAT32 = 1,
  COMMS_FLOAT64 = 2,
  COMMS_BOOL = 3,
  COMMS_SIGNED_INT8 = 4,
  COMMS_UNSIGNED_INT8 = 5,
  COMMS_SIGNED_INT16 = 6,
  COMMS_UNSIGNED_INT16 = 7,
  COMMS_SIGNED_INT32 = 8,
  COMMS_UNSIGNED_INT32 = 9,
  COMMS_UNKNOWN_TYPE = 10,  // no register form: never carried
};

// Largest number of registers any data type occupies.
inline constexpr int kMaxValueRegisters = 4;

// Registers a value of the type occupies; 0 for unknown types.
int DataTypeRegisters(int dataType);

// Whether a link can carry a value of the type at `reg`: COMMS_OK, COMMS_VALUE_NOT_CARRIED when
// the type has no register form or needs more than `maxRegisters` registers, or
// COMMS_REGISTER_OUT_OF_RANGE when a register of the value lies outside kFirstRegister..
// `lastRegister`. Links check this before anything goes on the wire.
int CheckCarried(int dataType, int reg, int maxRegisters, int lastRegister);

// Packs a value into registers (low 16 bits first for two-register types), truncating toward
// zero. False for types without an encoding (FLOAT64 and unknown types): nothing is written.
bool PackValue(int dataType, double value, uint16_t (&registers)[kMaxValueRegisters]);

// The value of registers read for the type; 0 for FLOAT64 and unknown types. Reads
// DataTypeRegisters(dataType) registers.
double UnpackValue(int dataType, const uint16_t* registers);

}  // namespace korvane
