/*
 * Turns typed connection text into checked values and words a finished choice for messages.
 * ParseHostPort splits the text first, settles the port next and asks the resolver last, so a name
 * lookup, which can block, happens only for text that is otherwise well formed. ParseInt is the
 * shared number reader behind ports and COM numbers, and one parity table serves both directions
 * of that conversion. The code keeps no state between calls, and results travel through the
 * reference parameters.
 */
#include "ConnectionText.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "NumericLocale.h"
#include "SerialAccess.h"
#include "SerialDevices.h"

namespace korvane {

namespace {

// The lambda takes an unsigned char because tolower is undefined for negative values, which a
// plain char can hold for non-ASCII text.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Demanding a leading digit shuts out the spaces and signs strtol would accept, and the check of
// `end` shuts out trailing text such as "502x". `value` changes only on success.
bool ParseInt(const std::string& text, long lo, long hi, long& value) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an older error would otherwise reject a
  // good number.
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  value = v;
  return true;
}

struct Parity {
  const char* name;
  ESerialParity code;
};
// The names must stay lower case, because ParseParityName lowers its input before comparing.
constexpr Parity kParities[] = {{"none", PARITY_NONE}, {"odd", PARITY_ODD}, {"even", PARITY_EVEN}};

// Only inet_pton's verdict matters; the buffer is sized for IPv6 and so holds the shorter IPv4
// form too.
bool Numeric(int family, const std::string& host) {
  unsigned char buf[sizeof(in6_addr)];
  return inet_pton(family, host.c_str(), buf) == 1;
}

// The first address of `family` the name has, as text; empty when it has none.
std::string LookUp(const std::string& host, int family) {
  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return {};
  char buf[INET6_ADDRSTRLEN] = {};
  // The cast follows `family`, which matches the result because the hints limit the lookup to that
  // family.
  const void* where = family == AF_INET
                          ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr)
                          : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(found->ai_addr)->sin6_addr);
  const bool ok = inet_ntop(family, where, buf, sizeof buf) != nullptr;
  // `where` points into the list, so the list is released only after inet_ntop has written the
  // text to `buf`.
  freeaddrinfo(found);
  return ok ? std::string(buf) : std::string();
}

// An IPv6 address in brackets, so that its port stands apart.
std::string HostText(const std::string& address) {
  // For example, "::1" becomes "[::1]", and DescribeConnection can then append ":502" without
  // ambiguity.
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

}  // namespace

bool ParseHostPort(const std::string& text, uint16_t defaultPort, std::string& address, uint16_t& port,
                   std::string& error) {
  std::string host = text;
  std::string portText;
  bool hasPort = false;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    // After the closing bracket only the end of the text or a colon may follow, so "[::1]502" is
    // refused.
    if (close == std::string::npos || (close + 1 < text.size() && text[close + 1] != ':')) {
      error = "'" + text + "': write an IPv6 address as [ADDRESS] or [ADDRESS]:PORT";
      return false;
    }
    host = text.substr(1, close - 1);
    // In "[::1]:502" the bracket closes at index 4 and the port text starts at index 6. A bare
    // "[::1]:" still counts as having a port, and the empty text then fails in ParseInt.
    if (close + 1 < text.size()) {
      hasPort = true;
      portText = text.substr(close + 2);
    }
    if (!Numeric(AF_INET6, host)) {
      error = "'" + text + "': no IPv6 address between the brackets";
      return false;
    }
  } else if (std::count(text.begin(), text.end(), ':') == 1) {
    const size_t colon = text.find(':');
    hasPort = true;
    portText = text.substr(colon + 1);
    host = text.substr(0, colon);
  }
  // More than one colon without brackets: an IPv6 address on its own.
  port = defaultPort;
  if (hasPort) {
    long p = 0;
    if (!ParseInt(portText, 1, 65535, p)) {
      error = "'" + text + "': the port must be a number from 1 to 65535";
      return false;
    }
    port = static_cast<uint16_t>(p);
  }
  if (host.empty()) {
    error = "'" + text + "': no host";
    return false;
  }
  // Numeric addresses are taken as typed and never reach the resolver.
  if (Numeric(AF_INET, host) || Numeric(AF_INET6, host)) {
    address = host;
    return true;
  }
  // A colon left at this point cannot belong to a host name, so the text is refused without a
  // lookup.
  if (host.find(':') != std::string::npos) {
    error = "'" + host + "': not an IPv6 address";
    return false;
  }
  std::string found = LookUp(host, AF_INET);
  if (found.empty()) found = LookUp(host, AF_INET6);
  if (found.empty()) {
    error = "'" + host + "': unknown host";
    return false;
  }
  address = found;
  return true;
}

bool ParseSerialTarget(const std::string& text, int& port, std::string& device, std::string& error) {
  long number = 0;
  // The prefix test runs first, which guarantees substr(3) a valid start. "COM12" fails the range
  // and, having no slash, ends at the error below.
  if (Lower(text).rfind("com", 0) == 0 && ParseInt(text.substr(3), 1, 10, number)) {
    port = static_cast<int>(number);
    device.clear();
    return true;
  }
  if (text.find('/') != std::string::npos) {
    // A device path stands in for port 1, the way a configured port would.
    port = 1;
    device = text;
    return true;
  }
  error = "give COM1 to COM10 or a device path";
  return false;
}

bool ParseParityName(const std::string& text, ESerialParity& parity) {
  const std::string name = Lower(text);
  for (const Parity& p : kParities) {
    if (name == p.name) {
      parity = p.code;
      return true;
    }
  }
  return false;
}

const char* ParityName(ESerialParity parity) {
  for (const Parity& p : kParities)
    if (p.code == parity) return p.name;
  return "unknown";
}

bool CheckDriveAddress(int address, std::string& error) {
  if (address >= 0 && address <= 255) return true;
  error = "a drive address is 0 to 255";
  return false;
}

bool CheckRetries(int retries, std::string& error) {
  if (retries >= 0 && retries <= 100) return true;
  error = "give 0 to 100";
  return false;
}

std::string SerialDeviceProblem(const DriveConnectionChoice& choice) {
  // Demo is tested before the kind, so a demo choice gives no problem even when its kind is
  // serial.
  if (choice.demo || choice.kind != COMMS_KIND_SERIAL) return {};
  return CheckSerialDevice(ResolveSerialDevice(choice.serialPort, choice.serialDevice));
}

std::string DescribeConnection(const DriveConnectionChoice& choice, const std::string& serialName) {
  if (choice.demo) return "the demo drive";
  switch (choice.kind) {
    case COMMS_KIND_MODBUS_TCP:
      // The string from HostText is a temporary that lives until the whole call ends, so its
      // c_str() stays valid while FormatC reads it.
      return FormatC("Modbus/TCP %s:%u unit %d", HostText(choice.tcpAddress).c_str(), choice.tcpPort,
                     choice.tcpDriveAddress);
    case COMMS_KIND_MESHLANE:
      return FormatC("Meshlane %s:%u", HostText(choice.meshlaneAddress).c_str(), choice.meshlanePort);
    case COMMS_KIND_SERIAL:
      return FormatC("serial %s, %d baud, parity %s, address %d", serialName.c_str(), choice.baudRate,
                     ParityName(choice.parity), choice.serialDriveAddress);
    default: return "no connection";
  }
}

}  // namespace korvane
