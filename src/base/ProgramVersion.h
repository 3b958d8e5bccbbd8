#pragma once
#include <string>

namespace korvane {

// Four-part version of this build, "%d.%d.%d.%d".
std::string GetProgramVersion();

}  // namespace korvane
