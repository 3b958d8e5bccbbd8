#pragma once
#include <string>

namespace korvane {

// The decimal separator shown to the user. "NO_RADIX" until start-up sets it from
// string 50078 of the active texts.
std::string RadixText();
void SetRadixText(const std::string& radix);

// Every occurrence of RadixText() replaced by ".".
std::string RadixToDot(const std::string& text);
// Every "." replaced by RadixText().
std::string DotToRadix(const std::string& text);

}  // namespace korvane
