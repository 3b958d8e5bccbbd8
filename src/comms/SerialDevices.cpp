/*
 * Maps port numbers to device paths and lists the stable links that point to such devices.
 * Resolving looks at the environment first, then the configured path, then the fixed default
 * table.
 */
#include "SerialDevices.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace korvane {

std::string DefaultSerialDevice(int port) {
  if (port >= 1 && port <= 4) return "/dev/ttyS" + std::to_string(port - 1);
  if (port >= 5 && port <= 8) return "/dev/ttyUSB" + std::to_string(port - 5);
  if (port >= 9 && port <= 10) return "/dev/ttyACM" + std::to_string(port - 9);
  return {};
}

std::string ResolveSerialDevice(int port, const std::string& configured) {
  // Checked first, so an unknown port number gives an empty path even when `configured` is filled.
  if (port < 1 || port > 10) return {};
  const std::string name = "KORVANE_COM" + std::to_string(port);
  if (const char* env = std::getenv(name.c_str()); env && *env) return env;
  if (!configured.empty()) return configured;
  return DefaultSerialDevice(port);
}

std::vector<SerialDeviceAlias> SerialDeviceAliases(const std::string& dir) {
  namespace fs = std::filesystem;
  std::vector<SerialDeviceAlias> aliases;
  std::error_code ec;
  // The error_code forms keep this from throwing: a missing directory yields an empty list, and an
  // error midway ends the walk with the aliases found so far.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code linkError;
    if (!it->is_symlink(linkError)) continue;
    // canonical() needs an existing target, so a dangling link sets linkError and is skipped
    // without ending the walk.
    const fs::path target = fs::canonical(it->path(), linkError);
    if (linkError) continue;
    aliases.push_back({it->path().string(), target.string()});
  }
  std::sort(aliases.begin(), aliases.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  return aliases;
}

}  // namespace korvane
