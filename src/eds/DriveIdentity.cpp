/*
 * Rounds by way of text, so the result is what "%.1f" prints: 2.34 becomes 2.3.
 */
#include "DriveIdentity.h"

#include "NumericLocale.h"
#include "ReadNumber.h"

namespace korvane {

double RoundToTenth(double value) { return ReadNumber(FormatDouble("%.1f", value)); }

}  // namespace korvane
