#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Characters a number value may have between its brackets. The writer never makes a
// longer one; a longer one is refused with its line rather than read in part.
inline constexpr size_t kKpfMaxNumberChars = 98;

// Single-line texts of a parameter file: "]" becomes "/1" and "/" becomes "/0".
std::string EscapeKpfText(std::string_view text);
// The reverse, as the loader applies it to the seven descriptive texts: "/1" gives "]",
// "/0" gives "/", "/" with any other character (or at the end) is dropped with it.
std::string UnescapeKpfText(std::string_view text);

// A multi-line text as the bracketed pieces of a block: line feed, carriage return and
// backslash become "\n", "\r" and "\\", then the single-line escaping, then pieces of
// at most 50 characters. An empty text is one empty piece.
std::vector<std::string> EncodeKpfBlock(std::string_view text);
inline constexpr size_t kKpfBlockPiece = 50;
// Joined block pieces back to text: "\n", "\r" and "\\" are undone; false for a
// backslash followed by anything else (or nothing). "/" escapes are left for
// UnescapeKpfText.
bool DecodeKpfBlockEscapes(std::string_view joined, std::string& text);

}  // namespace korvane
