#pragma once
#include <cstdint>

namespace korvane {

// What a connected drive (or a parameter file) says it is.
struct DriveIdentity {
  uint8_t driveTypeCode = 0;
  uint8_t modelCode = 0;
  double softwareVersion = 0.0;  // one decimal place

  bool operator==(const DriveIdentity& other) const = default;
};

// Reduces a version to one decimal: formatted with "%.1f" in the current numeric locale
// and read back with the program's decimal reader.
double RoundToTenth(double value);

}  // namespace korvane
