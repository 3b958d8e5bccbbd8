#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace korvane {

enum ECommsKind : int { COMMS_KIND_SERIAL = 0, COMMS_KIND_MODBUS_TCP = 1, COMMS_KIND_MESHLANE = 2 };

// Connection settings; the kind says which variant the object is.
class CCommsSettings {
 public:
  explicit CCommsSettings(int kind) : kind(kind) {}
  virtual ~CCommsSettings() = default;
  virtual std::unique_ptr<CCommsSettings> Clone() const { return std::make_unique<CCommsSettings>(*this); }

  int kind;
  // Time the link waits for the drive's answer to one attempt (Modbus/TCP: also for the
  // connection), in milliseconds; 0 leaves the link's own default.
  int timeoutMs = 0;
  // The time-out to use: the one set, else the link's own `linkDefaultMs`.
  int TimeoutOr(int linkDefaultMs) const { return timeoutMs > 0 ? timeoutMs : linkDefaultMs; }
};

// Serial parity, one coding from the connection page down to the line: the numbers are those
// of the link's exported open call (1 odd, 2 even, anything else none).
enum ESerialParity : int { PARITY_NONE = 0, PARITY_ODD = 1, PARITY_EVEN = 2 };

// Serial Modbus RTU.
class CSerialSettings : public CCommsSettings {
 public:
  CSerialSettings() : CCommsSettings(COMMS_KIND_SERIAL) {}
  CSerialSettings(int port, int baudRate, ESerialParity parity)
      : CCommsSettings(COMMS_KIND_SERIAL), port(port), baudRate(baudRate), parity(parity) {}
  std::unique_ptr<CCommsSettings> Clone() const override { return std::make_unique<CSerialSettings>(*this); }

  int port = 1;
  int baudRate = 9600;
  ESerialParity parity = PARITY_NONE;
};

// Modbus/TCP (COMMS_KIND_MODBUS_TCP) or Meshlane (COMMS_KIND_MESHLANE): the drive's address as typed, and the port.
class CNetSettings : public CCommsSettings {
 public:
  explicit CNetSettings(int kind = COMMS_KIND_MODBUS_TCP)
      : CCommsSettings(kind), port(kind == COMMS_KIND_MESHLANE ? kDefaultMeshlanePort : kDefaultModbusTcpPort) {}
  CNetSettings(int kind, std::string address, uint16_t port)
      : CCommsSettings(kind), address(std::move(address)), port(port) {}
  std::unique_ptr<CCommsSettings> Clone() const override { return std::make_unique<CNetSettings>(*this); }

  static constexpr uint16_t kDefaultModbusTcpPort = 502;
  static constexpr uint16_t kDefaultMeshlanePort = 48556;

  std::string address;
  uint16_t port;
};

}  // namespace korvane
