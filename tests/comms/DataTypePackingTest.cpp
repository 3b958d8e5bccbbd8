/*
 * Pins the conversion between a double and 16-bit registers in both directions, with 32-bit values
 * stored low half first. The two directions are not exact inverses: an unsigned 8-bit 300 packs to
 * 0x012C but unpacks as 44, and a bool packs 2.9 as 2 while any of its nonzero registers here
 * unpacks to 1. For a type without an encoding, packing returns false and unpacking gives 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DataTypePacking.h"

namespace korvane {
namespace {

struct PackCase {
  int type;
  double value;
  uint16_t r0, r1;
};

TEST(DataTypePacking, ValuesToRegisters) {
  // Integers are truncated and then cut to their low bits: 70000.99 becomes 70000, or 0x00011170,
  // giving 0x1170 and 0x0001, and 65541 is 65536 + 5, giving 5. 1e20 is a multiple of 65536, so
  // its low 16 bits are 0.
  const PackCase cases[] = {
      {COMMS_FLOAT32, 1.5, 0x0000, 0x3FC0},  // IEEE single, low half first
      {COMMS_FLOAT32, -2.0, 0x0000, 0xC000},
      {COMMS_SIGNED_INT16, -3.7, 0xFFFD, 0},  // truncation toward zero
      {COMMS_SIGNED_INT16, -0.9, 0x0000, 0},
      {COMMS_UNSIGNED_INT16, 65535.9, 0xFFFF, 0},
      {COMMS_UNSIGNED_INT16, 65541, 0x0005, 0},  // low 16 bits
      {COMMS_ENUM, 7.9, 7, 0},
      {COMMS_BOOL, 2.9, 2, 0},             // truncated, not reduced to 0/1
      {COMMS_SIGNED_INT8, -1, 0x00FF, 0},  // low byte only
      {COMMS_SIGNED_INT8, 300, 0x002C, 0},
      {COMMS_UNSIGNED_INT8, 300, 0x012C, 0},  // low 16 bits
      {COMMS_SIGNED_INT32, -2, 0xFFFE, 0xFFFF},
      {COMMS_SIGNED_INT32, 70000.99, 0x1170, 0x0001},
      {COMMS_UNSIGNED_INT32, 4294967295.0, 0xFFFF, 0xFFFF},
      {COMMS_UNSIGNED_INT32, 4294967296.0 + 3, 0x0003, 0x0000},
      {COMMS_SIGNED_INT16, 1e20, 0x0000, 0},  // huge magnitudes keep their low bits
      {COMMS_SIGNED_INT16, NAN, 0x0000, 0},
  };
  for (const PackCase& c : cases) {
    // The 0xAAAA filling makes an expected r1 of 0 prove that PackValue clears the second
    // register, even for one-register types.
    uint16_t regs[kMaxValueRegisters] = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
    ASSERT_TRUE(PackValue(c.type, c.value, regs)) << c.type << " " << c.value;
    EXPECT_EQ(regs[0], c.r0) << c.type << " " << c.value;
    EXPECT_EQ(regs[1], c.r1) << c.type << " " << c.value;
  }
}

TEST(DataTypePacking, Float32BeyondSingleRangeBecomesInfinity) {
  uint16_t regs[kMaxValueRegisters];
  ASSERT_TRUE(PackValue(COMMS_FLOAT32, 1e300, regs));
  EXPECT_TRUE(std::isinf(UnpackValue(COMMS_FLOAT32, regs)));
}

struct UnpackCase {
  int type;
  uint16_t r0, r1;
  double value;
};

TEST(DataTypePacking, RegistersToValues) {
  const UnpackCase cases[] = {
      {COMMS_UNSIGNED_INT16, 0xFFFD, 0, 65533},
      {COMMS_SIGNED_INT16, 0xFFFD, 0, -3},
      {COMMS_ENUM, 0x8001, 0, 32769},
      {COMMS_BOOL, 5, 0, 1},
      {COMMS_BOOL, 0, 0, 0},
      {COMMS_SIGNED_INT8, 0xAB80, 0, -128},  // low byte, signed
      {COMMS_UNSIGNED_INT8, 0x012C, 0, 44},
      {COMMS_SIGNED_INT32, 0xFFFE, 0xFFFF, -2},
      {COMMS_UNSIGNED_INT32, 0xFFFE, 0xFFFF, 4294967294.0},
      {COMMS_UNSIGNED_INT32, 0x1170, 0x0001, 70000},
      {COMMS_FLOAT32, 0x0000, 0x3FC0, 1.5},
      {COMMS_FLOAT64, 0x1234, 0x5678, 0},  // no encoding: always 0
      {42, 0x1234, 0x5678, 0},
  };
  for (const UnpackCase& c : cases) {
    // The last two registers are nonzero so that a conversion reading past r1 would give a wrong
    // value.
    const uint16_t regs[kMaxValueRegisters] = {c.r0, c.r1, 0x1111, 0x2222};
    EXPECT_EQ(UnpackValue(c.type, regs), c.value) << c.type;
  }
}

TEST(DataTypePacking, RegisterCountsAndTypesWithoutEncoding) {
  // Indexed by type number; 10 and -1 lie just outside the list and count 0 registers.
  const int counts[] = {1, 2, 4, 1, 1, 1, 1, 1, 2, 2};
  for (int type = 0; type < 10; ++type) EXPECT_EQ(DataTypeRegisters(type), counts[type]) << type;
  EXPECT_EQ(DataTypeRegisters(10), 0);
  EXPECT_EQ(DataTypeRegisters(-1), 0);
  uint16_t regs[kMaxValueRegisters] = {1, 2, 3, 4};
  EXPECT_FALSE(PackValue(COMMS_FLOAT64, 1.0, regs));
  EXPECT_FALSE(PackValue(11, 1.0, regs));
}

}  // namespace
}  // namespace korvane
