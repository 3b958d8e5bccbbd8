#pragma once
#include <string>

namespace korvane {

class CParamInfo;

// A request status as words: "no reply in time", "exception 2 (illegal data address)".
std::string StatusText(int status);

// A numbered text on one line: line breaks become spaces, runs of spaces one.
std::string OneLine(std::string text);

// The names of an enumerated parameter's entries in `language`, joined by ", " (for the
// message that a typed name is none of them).
std::string EntryNames(const CParamInfo& param, const std::string& language);

}  // namespace korvane
