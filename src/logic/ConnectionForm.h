#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DrivePrompts.h"

namespace korvane {

class ISettingsStore;

inline constexpr const char* kCommsSettingsSection = "COMMS_SETTINGS";
inline constexpr uint16_t kDefaultTcpPort = 502;
inline constexpr uint16_t kDefaultMeshlanePort = 48556;
inline constexpr int kIpHistoryEntries = 5;

struct IpHistoryEntry {
  std::string address;
  uint16_t port = 0;
  bool operator==(const IpHistoryEntry&) const = default;
};

// One network page's address list: up to five addresses, newest first, each with its port.
struct IpHistory {
  std::vector<IpHistoryEntry> entries;
  uint16_t defaultPort = 0;
  // The entries as written back after OK with `address` and `port` in the fields: the
  // current one first, then every other entry in its old order.
  std::vector<IpHistoryEntry> AfterUse(const std::string& address, uint16_t port) const;
};

// A link's time-out (milliseconds) and retries as typed in the dialog's Advanced part.
struct LinkTimingText {
  std::string timeoutMs;
  std::string retries;
  bool operator==(const LinkTimingText&) const = default;
};

// What the Advanced part shows before the user changes it: the time-outs the links use on
// their own, and one retry (what the windows have always asked for).
LinkTimingText DefaultLinkTiming(int kind);
inline constexpr int kMinLinkTimeoutMs = 10;
inline constexpr int kMaxLinkTimeoutMs = 60000;
inline constexpr int kMaxLinkRetries = 15;

// The fields of the Drive Connection dialog's three pages, as texts the way they are typed.
struct ConnectionForm {
  int kind = 0;  // 0 serial, 1 Modbus/TCP, 2 Meshlane
  // Serial page.
  std::string serialDriveAddress = "10";
  // "Com<n>", or a device path typed or picked from the system's devices ("/dev/pts/3",
  // "/dev/serial/by-id/...").
  std::string serialPort = "Com1";
  std::string baudRate = "9600";
  int parityIndex = 2;  // entry of the list None, Odd, Even
  // Modbus/TCP page.
  IpHistory tcpHistory{{}, kDefaultTcpPort};
  std::string tcpAddress;
  std::string tcpPort = "502";
  std::string tcpDriveAddress = "10";
  // Meshlane page.
  IpHistory meshlaneHistory{{}, kDefaultMeshlanePort};
  std::string meshlaneAddress;
  std::string meshlanePort = "48556";
  // Advanced: each connection type's time-out and retries, indexed by `kind`.
  LinkTimingText timing[3] = {DefaultLinkTiming(0), DefaultLinkTiming(1), DefaultLinkTiming(2)};
};

// The parity list in the display language ("None", "Odd", "Even") and the baud list.
std::vector<std::string> ParityEntries();
std::vector<std::string> BaudEntries();

// Reads the stored values; the address fields show the newest history entry.
ConnectionForm LoadConnectionForm(const ISettingsStore& settings);
// Stores every page's fields and the connection type (OK confirms all three pages).
void SaveConnectionForm(ISettingsStore& settings, const ConnectionForm& form);

// A typed value the dialog refuses, with the page and field it is in and the text to show.
struct FormProblem {
  int page = 0;
  std::string field;  // "serialDriveAddress", "baudRate", "tcpAddress", ...
  std::string message;
};
// Checks what OK would use: drive addresses 1..247 (or "demo" on the serial page), ports
// 1..65535, a baud rate that is a positive number and an address on a network page. Only the
// page in use is checked (the others are stored as they are); nothing when all is well.
std::optional<FormProblem> CheckConnectionForm(const ConnectionForm& form);

// What the session gets after OK.
DriveConnectionChoice ChoiceFromForm(const ConnectionForm& form);

// "Com5" -> 5; 0 for anything else.
int PortNumberFromText(const std::string& text);
// A serial port text that names a device itself ("/dev/ttyUSB0", "/dev/pts/3").
bool IsDevicePath(const std::string& text);
// The serial ports to offer: "Com<n>" for each number whose device exists, sorted as text
// (Com1, Com10, Com2, ...).
std::vector<std::string> SerialPortNames(const std::vector<int>& existingPorts);

// A serial device the system has. `number` is the port number it serves as (Com<number>), 0
// for a device no port number maps to; a stable alias (/dev/serial/by-id/...) has `aliasOf`,
// the device it stands for.
struct SerialPortOffer {
  int number = 0;
  std::string device;
  std::string description;  // the adapter, as the system describes it
  std::string aliasOf;
};
// One entry of the port list: what it shows and what it selects ("Com5" or a device path).
struct SerialPortEntry {
  std::string text;
  std::string value;
  bool operator==(const SerialPortEntry&) const = default;
};
// The port list: first the Com ports (sorted as text) with their device and description, then
// every other device by its path, sorted, each with its description (an alias with the device
// it stands for).
std::vector<SerialPortEntry> SerialPortEntries(const std::vector<SerialPortOffer>& offers);

}  // namespace korvane
