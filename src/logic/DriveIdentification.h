#pragma once
#include <cstdint>
#include <optional>

namespace korvane {

// Drive Id value = drive type code * 256 + model code.
struct DecodedDriveId {
  uint8_t driveTypeCode = 0;
  uint8_t modelCode = 0;
};
DecodedDriveId DecodeDriveId(double value);

// The software version register packs major and minor digits in base 16 for drive
// types 1, 2 and 5 and in base 10 for the others; type 0 has no version.
std::optional<double> DecodeSoftwareVersion(uint8_t driveTypeCode, double value);

}  // namespace korvane
