#pragma once
#include <filesystem>
#include <string>

namespace korvane::test {

// The source and build trees: $KORVANE_SOURCE_DIR / $KORVANE_BUILD_DIR when set (ctest sets
// the build directory), else the trees this test was configured for, so a test binary also
// runs on its own.
std::filesystem::path SourceDir();
std::filesystem::path BuildDir();
std::string CliBinary();     // the built korvane-cli
std::string SimBinary();     // the built korvane-drivesim
std::string PeersDir();      // the built test peers (korvane-faultpeer, korvane-mbserver)
std::string SampleEdsDir();  // the staged sample sheets, with a trailing "/"

}  // namespace korvane::test
