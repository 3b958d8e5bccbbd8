#pragma once

namespace korvane {

// The pictures are compiled into the program's static library; a static library's resources
// must be registered by name before first use. Safe to call any number of times.
void InitAppResources();

}  // namespace korvane
