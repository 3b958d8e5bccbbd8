#pragma once
#include <cstdint>
#include <string>

#include "CommsSettings.h"
#include "DrivePrompts.h"

namespace korvane {

// Connections typed as text (a command line, a script): turned into what the Drive
// Connection dialog would hand over. Every function gives false and a short reason for the
// user on text it cannot take.

// "HOST[:PORT]": an IPv4 address, a host name, or an IPv6 address ("::1", or "[::1]:502"
// with a port). The address comes back numeric, as the links take it (they never look names
// up themselves: that could stall their worker). A name is looked up as IPv4 first.
bool ParseHostPort(const std::string& text, uint16_t defaultPort, std::string& address, uint16_t& port,
                   std::string& error);

// "COM1".."COM10" (any case) or a device path (anything with a "/"). A path is served as port
// 1 with that device; `device` is empty for a COM name.
bool ParseSerialTarget(const std::string& text, int& port, std::string& device, std::string& error);

// "none", "odd", "even" (any case) and back.
bool ParseParityName(const std::string& text, ESerialParity& parity);
const char* ParityName(ESerialParity parity);

// The checks of a drive address and a retry count typed as numbers; the reason on failure.
bool CheckDriveAddress(int address, std::string& error);
bool CheckRetries(int retries, std::string& error);

// Why the serial device of a choice cannot be opened; empty when it can or the choice is
// not serial.
std::string SerialDeviceProblem(const DriveConnectionChoice& choice);

// Which connection, for messages: "Modbus/TCP 127.0.0.1:502 unit 10", "the demo drive", ...
// `serialName` is how the user named the serial port.
std::string DescribeConnection(const DriveConnectionChoice& choice, const std::string& serialName);

}  // namespace korvane
