#pragma once
#include <string>
#include <string_view>

#include "NumericLocale.h"

namespace korvane {

// Decimal places of a display format: the digits after the first "." of the format
// without its last character; without a "." the digits at the start of that rest
// (none, as in "%d" or "%f", gives 0). Saturates at 1000.
int DecimalPlaces(std::string_view format);

// A display format comes from a data sheet, so it is never handed to printf as it is:
// it must hold exactly one conversion, and only floating-point ones are formatted
// directly. An integer conversion ("%d") formats the double as fixed point with the
// given precision (default 0); anything else (no conversion, "%s", "%n", "*", two
// conversions) falls back to "%.<DecimalPlaces>f".
std::string FormatDisplay(std::string_view format, double value);
std::string FormatDisplay(std::string_view format, double value, ENumericLocale locale);

// The value text written into a parameter file: always plain fixed point with a "."
// and no padding or surrounding text, so the number token reads it back. The
// precision is the format's own (6 when it gives none, as printf's %f); exponent
// formats are written in fixed point too.
std::string FileValueText(std::string_view format, double value);

}  // namespace korvane
