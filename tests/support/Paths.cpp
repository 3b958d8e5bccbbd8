/*
 * Gives the tests their paths: the source and build trees come from the environment or from
 * compiled-in defaults, and the programs and sample sheets are located inside the build tree.
 */
#include "Paths.h"

#include <cstdlib>

namespace korvane::test {

namespace {

std::filesystem::path EnvPath(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  // A variable that is set but empty counts as unset.
  return (v != nullptr && *v != '\0') ? std::filesystem::path(v) : std::filesystem::path(fallback);
}

}  // namespace

std::filesystem::path SourceDir() { return EnvPath("KORVANE_SOURCE_DIR", KORVANE_SUPPORT_SOURCE_DIR); }
std::filesystem::path BuildDir() { return EnvPath("KORVANE_BUILD_DIR", KORVANE_SUPPORT_BUILD_DIR); }
std::string CliBinary() { return (BuildDir() / "bin" / "korvane-cli").string(); }
std::string SimBinary() { return (BuildDir() / "bin" / "korvane-drivesim").string(); }
std::string PeersDir() { return (BuildDir() / "bin").string(); }
std::string SampleEdsDir() { return (BuildDir() / "EDS").string() + "/"; }

}  // namespace korvane::test
