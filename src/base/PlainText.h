#pragma once
#include <cstddef>
#include <string_view>

namespace korvane {

// Bytes of the UTF-8 character that starts at `at`; 0 when no valid character starts there.
size_t Utf8SequenceLength(std::string_view text, size_t at);

// Equal when they differ only in the case of ASCII letters.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace korvane
