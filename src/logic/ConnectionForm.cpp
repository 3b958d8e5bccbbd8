/*
 * Carries the connection dialog's values as text between the settings store, the fields and the
 * choice a connection is made from. LoadConnectionForm fills a form from stored values or
 * defaults, CheckConnectionForm reports the first field that will not do, and ChoiceFromForm and
 * SaveConnectionForm then convert or store it. These last two read addresses and ports leniently,
 * so the check must come before them. Arrays indexed by kind share one order: 0 serial, 1
 * Modbus/TCP, 2 Meshlane. The remaining functions build the serial port list and tell Com names
 * from device paths.
 */
#include "ConnectionForm.h"

#include <algorithm>
#include <cctype>

#include "MessageIds.h"
#include "NumericLocale.h"
#include "SettingsStore.h"
#include "Strings.h"

namespace korvane {

namespace {

constexpr const char* kSection = kCommsSettingsSection;
// Passed as the default when reading, so getting it back means that no baud rate was stored;
// LoadConnectionForm then takes 9600.
constexpr const char* kNoBaud = "NO_LAST_BAUDRATE";
constexpr const char* kNoParity = "NO_LAST_PARITY";
// A device path typed or picked for the serial page; the Com text beside it stays as it was.
constexpr const char* kSerialDeviceKey = "MBCP_DEVICE";
// The key prefix of each connection type's values, indexed by kind.
constexpr const char* kKindPrefix[3] = {"MBCP_", "MBTCP_", "MLUDP_"};

// Empty parts are kept: "a,,b" split at a comma gives three parts, and an empty text gives one
// empty part. The separator must not be empty, as the search would then match without moving
// forward and the loop would not end.
std::vector<std::string> SplitList(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + separator.size();
  }
  return parts;
}

std::string Trimmed(const std::string& text) {
  // Both ends stop where they meet, so a text of blanks alone gives an empty one. The casts below
  // matter because isspace is undefined for negative char values.
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

// The whole text as a decimal number in [low, high]; nothing otherwise.
std::optional<long> NumberIn(const std::string& text, long low, long high) {
  const std::string t = Trimmed(text);
  // Nine digits stay below 1000000000, which fits even a 32-bit long, so the loop needs no
  // overflow test. Leading zeros count toward the nine.
  if (t.empty() || t.size() > 9) return std::nullopt;
  long value = 0;
  for (char c : t) {
    // A sign or a decimal point is refused here too, so "-5" and "1.5" give nothing.
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

// The decimal number at the start of a text, 0 when there is none (as the fields are read
// after they were checked).
long LeadingNumber(const std::string& text) {
  const std::string t = Trimmed(text);
  long value = 0;
  for (char c : t) {
    // At the limit of 100000000 one more digit gives at most 1000000009, still within 32 bits.
    // "502 x" gives 502 and "x502" gives 0.
    if (!std::isdigit(static_cast<unsigned char>(c)) || value > 100000000) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

IpHistory LoadHistory(const ISettingsStore& settings, const char* addressKey, const char* portKey,
                      uint16_t defaultPort) {
  IpHistory h{{}, defaultPort};
  for (int i = 0; i < kIpHistoryEntries; ++i) {
    const std::string address = settings.GetString(kSection, addressKey + std::to_string(i), "");
    // An empty slot is skipped and does not end the list, so later entries still come in and move
    // up.
    if (address.empty()) continue;
    const int port = settings.GetInt(kSection, portKey + std::to_string(i), defaultPort);
    // The range is tested before the value is narrowed to 16 bits, where a stored 65537 would turn
    // into port 1.
    h.entries.push_back({address, static_cast<uint16_t>(port >= 1 && port <= 65535 ? port : defaultPort)});
  }
  return h;
}

// Slot numbers follow the list order, so slot 0 gets the entry that LoadConnectionForm later puts
// into the address field.
void SaveHistory(ISettingsStore& settings, const char* addressKey, const char* portKey,
                 const std::vector<IpHistoryEntry>& entries) {
  for (size_t i = 0; i < entries.size() && i < static_cast<size_t>(kIpHistoryEntries); ++i) {
    settings.SetString(kSection, addressKey + std::to_string(i), entries[i].address);
    settings.SetInt(kSection, portKey + std::to_string(i), entries[i].port);
  }
}

}  // namespace

LinkTimingText DefaultLinkTiming(int kind) {
  // Serial: half a second after the request has gone (the link's own wait at 9600 baud);
  // Modbus/TCP and Meshlane: the links' own reply time-outs.
  static constexpr int kDefaultTimeoutMs[3] = {500, 3000, 2000};
  // A kind outside 0 to 2 gets the serial time-out, which keeps the index inside the array. The
  // retry text is the same for all kinds.
  return {std::to_string(kDefaultTimeoutMs[kind >= 0 && kind <= 2 ? kind : 0]), "1"};
}

// Returns a new list and leaves the history itself unchanged. Entries are matched by address
// alone, so an address keeps just its latest port: with A:502 and B:502 stored, using B at 5020
// gives B:5020, A:502. An empty address puts nothing in front, and the oldest entries beyond the
// limit fall off.
std::vector<IpHistoryEntry> IpHistory::AfterUse(const std::string& address, uint16_t port) const {
  std::vector<IpHistoryEntry> out;
  if (!address.empty()) out.push_back({address, port});
  for (const auto& e : entries)
    if (e.address != address) out.push_back(e);
  if (out.size() > static_cast<size_t>(kIpHistoryEntries)) out.resize(kIpHistoryEntries);
  return out;
}

std::vector<std::string> ParityEntries() {
  return SplitList(LoadString(STR_PARITY_LIST), LoadString(STR_EMPTY_LIST_2));
}
std::vector<std::string> BaudEntries() {
  return SplitList(LoadString(STR_BAUD_RATE_LIST), LoadString(STR_EMPTY_LIST_2));
}

ConnectionForm LoadConnectionForm(const ISettingsStore& settings) {
  ConnectionForm f;
  const int kind = settings.GetInt(kSection, "LastProtocol", 0);
  // The kind indexes arrays of three later on, so a stored value out of range falls back to the
  // serial page.
  f.kind = kind >= 0 && kind <= 2 ? kind : 0;
  f.serialDriveAddress = std::to_string(settings.GetInt(kSection, "MBCP_DRIVE_ADDR", 10));
  f.serialPort = settings.GetString(kSection, "MBCP_COMM_PORT", "Com1");
  const std::string device = settings.GetString(kSection, kSerialDeviceKey, "");
  // A stored device path wins over the Com text, which is why saving a Com port has to clear the
  // device key.
  if (IsDevicePath(device)) f.serialPort = device;
  const std::string baud = settings.GetString(kSection, "MBCP_BAUDRATE", kNoBaud);
  f.baudRate = baud == kNoBaud ? "9600" : baud;
  const std::string parity = settings.GetString(kSection, "MBCP_PARITY", kNoParity);
  const auto entries = ParityEntries();
  // The fallback index 2 below is even parity in the order that ChoiceFromForm uses.
  const auto it = std::find(entries.begin(), entries.end(), parity);
  // A text stored in another display language is no entry here: the default.
  f.parityIndex = it == entries.end() ? 2 : static_cast<int>(it - entries.begin());
  f.tcpDriveAddress = std::to_string(settings.GetInt(kSection, "MBTCP_DRIVE_ADDR", 10));
  f.tcpHistory = LoadHistory(settings, "MBTCP_IP_ADDR_", "MBTCP_IP_PORT_", kDefaultTcpPort);
  f.meshlaneHistory = LoadHistory(settings, "MLUDP_IP_ADDR_", "MLUDP_IP_PORT_", kDefaultMeshlanePort);
  // The first entry is the one used last. Without any history the address and port fields keep the
  // form's own initial values.
  if (!f.tcpHistory.entries.empty()) {
    f.tcpAddress = f.tcpHistory.entries.front().address;
    f.tcpPort = std::to_string(f.tcpHistory.entries.front().port);
  }
  if (!f.meshlaneHistory.entries.empty()) {
    f.meshlaneAddress = f.meshlaneHistory.entries.front().address;
    f.meshlanePort = std::to_string(f.meshlaneHistory.entries.front().port);
  }
  // Time-out and retries stay text, so a bad stored value shows up in its field and is refused by
  // the check.
  for (int kind = 0; kind < 3; ++kind) {
    const std::string prefix = kKindPrefix[kind];
    const LinkTimingText defaults = DefaultLinkTiming(kind);
    f.timing[kind].timeoutMs = settings.GetString(kSection, prefix + "TIMEOUT_MS", defaults.timeoutMs);
    f.timing[kind].retries = settings.GetString(kSection, prefix + "RETRIES", defaults.retries);
  }
  return f;
}

// Writes the values of all three pages whichever kind is chosen, so a page not in use keeps what
// was typed there.
void SaveConnectionForm(ISettingsStore& settings, const ConnectionForm& f) {
  settings.SetInt(kSection, "LastProtocol", f.kind);
  settings.SetInt(kSection, "MBCP_DRIVE_ADDR",
                  Trimmed(f.serialDriveAddress) == "demo" ? 0 : static_cast<int>(LeadingNumber(f.serialDriveAddress)));
  // A device path is kept beside the Com text, which stays for settings that know only that.
  const std::string port = Trimmed(f.serialPort);
  if (IsDevicePath(port)) {
    settings.SetString(kSection, kSerialDeviceKey, port);
  } else {
    settings.SetString(kSection, "MBCP_COMM_PORT", port);
    // Without this an earlier device path would hide the Com port at the next load.
    settings.SetString(kSection, kSerialDeviceKey, "");
  }
  settings.SetString(kSection, "MBCP_BAUDRATE", Trimmed(f.baudRate));
  const auto parities = ParityEntries();
  // An index outside the list leaves the stored parity as it was.
  if (f.parityIndex >= 0 && f.parityIndex < static_cast<int>(parities.size()))
    settings.SetString(kSection, "MBCP_PARITY", parities[f.parityIndex]);
  settings.SetInt(kSection, "MBTCP_DRIVE_ADDR", static_cast<int>(LeadingNumber(f.tcpDriveAddress)));
  SaveHistory(settings, "MBTCP_IP_ADDR_", "MBTCP_IP_PORT_",
              f.tcpHistory.AfterUse(Trimmed(f.tcpAddress), static_cast<uint16_t>(LeadingNumber(f.tcpPort))));
  SaveHistory(
      settings, "MLUDP_IP_ADDR_", "MLUDP_IP_PORT_",
      f.meshlaneHistory.AfterUse(Trimmed(f.meshlaneAddress), static_cast<uint16_t>(LeadingNumber(f.meshlanePort))));
  for (int kind = 0; kind < 3; ++kind) {
    const std::string prefix = kKindPrefix[kind];
    settings.SetString(kSection, prefix + "TIMEOUT_MS", Trimmed(f.timing[kind].timeoutMs));
    settings.SetString(kSection, prefix + "RETRIES", Trimmed(f.timing[kind].retries));
  }
}

// Looks only at the page of the chosen kind and stops at the first problem, whose page and field
// name tell the caller where it lies.
std::optional<FormProblem> CheckConnectionForm(const ConnectionForm& f) {
  auto problem = [](int page, const char* field, int message) { return FormProblem{page, field, LoadString(message)}; };
  // A drive address outside the Modbus range would address another drive or every drive.
  switch (f.kind) {
    case 0: {
      // The word demo excuses the drive address and the port, but the baud rate and the link
      // timing are still checked.
      const bool demo = Trimmed(f.serialDriveAddress) == "demo";
      if (!demo && !NumberIn(f.serialDriveAddress, 1, 247))
        return problem(0, "serialDriveAddress", MSG_BAD_DRIVE_ADDRESS);
      const std::string port = Trimmed(f.serialPort);
      // Com12 passes as 12. A text without the exact prefix "Com" is handed on as an empty one,
      // which NumberIn refuses, so "com1" and "1" fail.
      if (!demo && !IsDevicePath(port) && !NumberIn(port.rfind("Com", 0) == 0 ? port.substr(3) : "", 1, 15))
        return problem(0, "serialPort", MSG_BAD_SERIAL_PORT);
      if (!NumberIn(f.baudRate, 1, 4000000)) return problem(0, "baudRate", MSG_BAD_BAUD_RATE);
      break;
    }
    case 1:
      if (Trimmed(f.tcpAddress).empty()) return problem(1, "tcpAddress", MSG_NO_DRIVE_HOST);
      if (!NumberIn(f.tcpDriveAddress, 1, 247)) return problem(1, "tcpDriveAddress", MSG_BAD_DRIVE_ADDRESS);
      if (!NumberIn(f.tcpPort, 1, 65535)) return problem(1, "tcpPort", MSG_BAD_PORT_NUMBER);
      break;
    case 2:
      if (Trimmed(f.meshlaneAddress).empty()) return problem(2, "meshlaneAddress", MSG_NO_DRIVE_HOST);
      if (!NumberIn(f.meshlanePort, 1, 65535)) return problem(2, "meshlanePort", MSG_BAD_PORT_NUMBER);
      break;
  }
  // The test guards the index into the timing array; these two fields come after the page's own.
  if (f.kind >= 0 && f.kind <= 2) {
    const LinkTimingText& t = f.timing[f.kind];
    if (!NumberIn(t.timeoutMs, kMinLinkTimeoutMs, kMaxLinkTimeoutMs))
      return problem(f.kind, "timeout", MSG_BAD_LINK_TIMEOUT);
    if (!NumberIn(t.retries, 0, kMaxLinkRetries)) return problem(f.kind, "retries", MSG_BAD_LINK_RETRIES);
  }
  return std::nullopt;
}

DriveConnectionChoice ChoiceFromForm(const ConnectionForm& f) {
  DriveConnectionChoice c;
  c.kind = f.kind;
  c.demo = Trimmed(f.serialDriveAddress) == "demo";
  c.serialDriveAddress = c.demo ? 0 : static_cast<int>(LeadingNumber(f.serialDriveAddress));
  const std::string port = Trimmed(f.serialPort);
  if (IsDevicePath(port)) {
    // The device serves as port 1, as a device named on the command line does.
    c.serialPort = 1;
    c.serialDevice = port;
  } else {
    c.serialPort = PortNumberFromText(port);
  }
  c.baudRate = static_cast<int>(LeadingNumber(f.baudRate));
  static constexpr ESerialParity kParities[] = {PARITY_NONE, PARITY_ODD, PARITY_EVEN};  // the list's order
  // An index outside the list becomes even parity, the same default that loading uses.
  c.parity = f.parityIndex >= 0 && f.parityIndex < 3 ? kParities[f.parityIndex] : PARITY_EVEN;
  c.tcpAddress = Trimmed(f.tcpAddress);
  c.tcpPort = static_cast<uint16_t>(LeadingNumber(f.tcpPort));
  c.tcpDriveAddress = static_cast<int>(LeadingNumber(f.tcpDriveAddress));
  c.meshlaneAddress = Trimmed(f.meshlaneAddress);
  c.meshlanePort = static_cast<uint16_t>(LeadingNumber(f.meshlanePort));
  for (int kind = 0; kind < 3; ++kind) {
    // Values the check would refuse (a page not in use) leave the link's own.
    const auto timeout = NumberIn(f.timing[kind].timeoutMs, kMinLinkTimeoutMs, kMaxLinkTimeoutMs);
    const auto retries = NumberIn(f.timing[kind].retries, 0, kMaxLinkRetries);
    // Time-out 0 and retries -1 mean that nothing was set. Retries cannot use 0 for this, because
    // no retries at all is a valid setting.
    c.timing[kind] = {timeout ? static_cast<int>(*timeout) : 0, retries ? static_cast<int>(*retries) : -1};
  }
  return c;
}

// "Com7" gives 7; "Com" alone or any other text gives 0. The upper limit of 15 is not tested here.
int PortNumberFromText(const std::string& text) {
  if (text.rfind("Com", 0) != 0) return 0;
  return static_cast<int>(LeadingNumber(text.substr(3)));
}

// Only the leading slash counts; whether the device exists is not looked at.
bool IsDevicePath(const std::string& text) { return !text.empty() && text[0] == '/'; }

// Puts the numbered ports first, under their Com names, and then the devices without a number,
// sorted by path. Each entry pairs a descriptive text with the bare value: port 1 on /dev/ttyS0
// described as UART gives "Com1  (/dev/ttyS0, UART)" with the value "Com1".
std::vector<SerialPortEntry> SerialPortEntries(const std::vector<SerialPortOffer>& offers) {
  std::vector<SerialPortEntry> entries;
  std::vector<int> numbers;
  for (const SerialPortOffer& o : offers)
    if (o.number > 0) numbers.push_back(o.number);
  for (const std::string& name : SerialPortNames(numbers)) {
    const int n = PortNumberFromText(name);
    std::string text = name;
    for (const SerialPortOffer& o : offers) {
      // The first offer with this number supplies the details and the loop then stops, so two
      // offers for one number still make one entry.
      if (o.number != n) continue;
      text += "  (" + o.device;
      if (!o.description.empty()) text += ", " + o.description;
      text += ")";
      break;
    }
    entries.push_back({text, name});
  }
  std::vector<SerialPortEntry> devices;
  for (const SerialPortOffer& o : offers) {
    if (o.number > 0 || o.device.empty()) continue;
    // The alias comes before the description, with a comma only when both are there; with neither,
    // the path stands without brackets.
    std::string detail = o.aliasOf;
    if (!o.description.empty()) detail += (detail.empty() ? "" : ", ") + o.description;
    devices.push_back({detail.empty() ? o.device : o.device + "  (" + detail + ")", o.device});
  }
  // std::unique removes only neighbours that are equal, so the devices must be sorted by the same
  // value first.
  std::sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) { return a.value < b.value; });
  devices.erase(
      std::unique(devices.begin(), devices.end(), [](const auto& a, const auto& b) { return a.value == b.value; }),
      devices.end());
  entries.insert(entries.end(), devices.begin(), devices.end());
  return entries;
}

// Numbers outside 1 to 15, the range that CheckConnectionForm accepts, are left out.
std::vector<std::string> SerialPortNames(const std::vector<int>& existingPorts) {
  std::vector<std::string> names;
  for (int n : existingPorts)
    if (n >= 1 && n <= 15) names.push_back(FormatC("Com%d", n));
  // The names are ordered as text, so Com10 comes before Com2. Sorting also brings duplicates
  // together for the next step.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace korvane
