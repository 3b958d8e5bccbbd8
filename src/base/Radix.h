#pragma once
#include <string>

namespace korvane {

// The decimal separator shown to the user. "NO_RADIX" until start-up sets it from
// STR_RADIX_POINT of the active texts.
std::string RadixText();
void SetRadixText(const std::string& radix);

// Every occurrence of RadixText() replaced by ".".
std::string RadixToDot(const std::string& text);
// Every "." replaced by RadixText().
std::string DotToRadix(const std::string& text);

}  // namespace korvane
