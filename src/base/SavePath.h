#pragma once
#include <string>

namespace korvane {

// True when `text` ends in `suffix`, compared bytewise.
bool EndsWithText(const std::string& text, const std::string& suffix);

// The name a save dialog's answer is written to: kept when it ends in one of the filter's
// extensions ("*.ext" patterns, compared bytewise), else with "." + defaultExtension added.
// The filter is "display|pattern|display|pattern||". The question about overwriting a file
// must be asked about this name.
std::string CompleteSavePath(const std::string& path, const std::string& filter, const std::string& defaultExtension);

}  // namespace korvane
