#include <gtest/gtest.h>

#include "DriveIdentification.h"
#include "DriveIdentity.h"
#include "NumericLocale.h"

using namespace korvane;

TEST(DecodeDriveId, SplitsTypeAndModel) {
  struct Case {
    double value;
    int type, model;
  } cases[] = {
      {1027, 4, 3},  // 0x0403
      {0, 0, 0},    {255, 0, 255}, {256, 1, 0}, {65535, 255, 255}, {0x0C01, 12, 1},
  };
  for (const auto& c : cases) {
    const DecodedDriveId id = DecodeDriveId(c.value);
    EXPECT_EQ(id.driveTypeCode, c.type) << c.value;
    EXPECT_EQ(id.modelCode, c.model) << c.value;
  }
}

TEST(DecodeSoftwareVersion, BaseDependsOnDriveType) {
  struct Case {
    int type;
    double value;
    double version;
  } cases[] = {
      {4, 37, 3.7},  // base 10
      {1, 37, 2.5},  // 0x25, base 16
      {1, 42, 3.0},  // 0x2A: minor digit 10 carries into the version
      {2, 0x31, 3.1}, {5, 0x20, 2.0}, {3, 12, 1.2}, {6, 99, 9.9}, {200, 41, 4.1}, {4, 0, 0.0},
  };
  for (const auto& c : cases) {
    const auto v = DecodeSoftwareVersion(static_cast<uint8_t>(c.type), c.value);
    ASSERT_TRUE(v.has_value()) << c.type << " " << c.value;
    EXPECT_DOUBLE_EQ(*v, c.version) << c.type << " " << c.value;
  }
}

TEST(DecodeSoftwareVersion, DriveTypeZeroHasNone) { EXPECT_FALSE(DecodeSoftwareVersion(0, 37).has_value()); }

// The version must come out as the value a data sheet's "%.1f" reduction gives, whatever
// the display language's decimal separator is, so the library lookup matches exactly.
TEST(DecodeSoftwareVersion, SameVersionUnderCommaLocale) {
  SetNumericLocaleTo(ENumericLocale::GERMAN);
  const auto v = DecodeSoftwareVersion(4, 37);
  SetNumericLocaleTo(ENumericLocale::ENGLISH);
  ASSERT_TRUE(v.has_value());
  EXPECT_DOUBLE_EQ(*v, 3.7);
  EXPECT_EQ(*v, RoundToTenth(3.7));
}
