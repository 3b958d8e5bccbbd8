/*
 * Splits packed register values by division and remainder: one into a drive type and model code,
 * the other into a software version whose base depends on that type code.
 */
#include "DriveIdentification.h"

#include <cmath>

#include "DriveIdentity.h"

namespace korvane {

namespace {
// Integer part of a register value, kept in range so that odd inputs cannot overflow.
int64_t IntegerPart(double v) {
  if (!std::isfinite(v)) return 0;
  if (v > 1e15) return static_cast<int64_t>(1e15);
  if (v < -1e15) return static_cast<int64_t>(-1e15);
  return static_cast<int64_t>(v);
}
}  // namespace

DecodedDriveId DecodeDriveId(double value) {
  const int64_t type = IntegerPart(value / 256.0);
  // What remains after the type's share is removed: 1284 gives type 5 and model 1284 - 1280 = 4.
  const int64_t model = IntegerPart(value - static_cast<double>(type) * 256.0);
  return {static_cast<uint8_t>(type), static_cast<uint8_t>(model)};
}

std::optional<double> DecodeSoftwareVersion(uint8_t driveTypeCode, double value) {
  if (driveTypeCode == 0) return std::nullopt;
  const bool hex = driveTypeCode == 1 || driveTypeCode == 2 || driveTypeCode == 5;
  const double base = hex ? 16.0 : 10.0;
  const int64_t major = IntegerPart(value / base);
  // For value 35, type 5 gives 2 and 3, so 2.3; type 3 gives 3.5.
  const int64_t minor = IntegerPart(value - static_cast<double>(major) * base);
  return RoundToTenth(static_cast<double>(major) + static_cast<double>(minor) * 0.1);
}

}  // namespace korvane
