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
};

// Serial Modbus RTU. Parity code: 0 odd, 1 even, 2 none.
class CSerialSettings : public CCommsSettings {
 public:
  CSerialSettings() : CCommsSettings(COMMS_KIND_SERIAL) {}
  CSerialSettings(int port, int baudRate, int parity)
      : CCommsSettings(COMMS_KIND_SERIAL), port(port), baudRate(baudRate), parity(parity) {}
  std::unique_ptr<CCommsSettings> Clone() const override { return std::make_unique<CSerialSettings>(*this); }

  int port = 1;
  int baudRate = 9600;
  int parity = 2;
};

// Modbus/TCP (kind 1) or Meshlane (kind 2): the drive's address as typed, and the port.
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
