#pragma once
#include <string>

namespace korvane {

// Device path of serial port number 1..10 when nothing else is configured:
// 1-4 /dev/ttyS0-3, 5-8 /dev/ttyUSB0-3, 9-10 /dev/ttyACM0-1. Empty outside 1..10.
std::string DefaultSerialDevice(int port);

// The path port `port` opens: $KORVANE_COM<port> when set and not empty, else `configured`
// when not empty, else the default.
std::string ResolveSerialDevice(int port, const std::string& configured = {});

}  // namespace korvane
