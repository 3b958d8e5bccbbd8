#pragma once
#include <string_view>

namespace korvane {

// The program's one decimal reader: scans from the last character backwards, accepts
// "." or "," as the separator, ignores exponents and trailing text. "1.2.3" gives 2.3,
// "12 A" gives 12, a text without digits gives 0.
double ReadNumber(std::string_view text);

}  // namespace korvane
