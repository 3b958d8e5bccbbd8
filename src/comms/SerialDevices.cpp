#include "SerialDevices.h"

#include <cstdlib>

namespace korvane {

std::string DefaultSerialDevice(int port) {
  if (port >= 1 && port <= 4) return "/dev/ttyS" + std::to_string(port - 1);
  if (port >= 5 && port <= 8) return "/dev/ttyUSB" + std::to_string(port - 5);
  if (port >= 9 && port <= 10) return "/dev/ttyACM" + std::to_string(port - 9);
  return {};
}

std::string ResolveSerialDevice(int port, const std::string& configured) {
  if (port < 1 || port > 10) return {};
  const std::string name = "KORVANE_COM" + std::to_string(port);
  if (const char* env = std::getenv(name.c_str()); env && *env) return env;
  if (!configured.empty()) return configured;
  return DefaultSerialDevice(port);
}

}  // namespace korvane
