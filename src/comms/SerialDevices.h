#pragma once
#include <string>
#include <vector>

namespace korvane {

// Device path of serial port number 1..10 when nothing else is configured:
// 1-4 /dev/ttyS0-3, 5-8 /dev/ttyUSB0-3, 9-10 /dev/ttyACM0-1. Empty outside 1..10.
std::string DefaultSerialDevice(int port);

// The path port `port` opens: $KORVANE_COM<port> when set and not empty, else `configured`
// when not empty, else the default.
std::string ResolveSerialDevice(int port, const std::string& configured = {});

// A stable name of a serial device (the links the system keeps in /dev/serial/by-id, named
// after the adapter and its serial number), and the device it points to.
struct SerialDeviceAlias {
  std::string path;    // /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0
  std::string target;  // /dev/ttyUSB0
  bool operator==(const SerialDeviceAlias&) const = default;
};
// The aliases in `dir`, sorted by path; links that lead nowhere are left out.
std::vector<SerialDeviceAlias> SerialDeviceAliases(const std::string& dir = "/dev/serial/by-id");

}  // namespace korvane
