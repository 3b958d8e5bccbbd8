#pragma once
#include "CommsChannel.h"

namespace korvane {

// Serial Modbus RTU through libkorvane_modbus. The port is opened and closed around every
// request, so it is free between requests.
class CSerialChannel final : public CCommsChannel {
 public:
  explicit CSerialChannel(const CSerialSettings& settings);
  ~CSerialChannel() override;

  // Settings parity (0 odd, 1 even, 2 none) to the link's code (1 odd, 2 even, 0 none).
  static int LinkParity(int settingsParity);
  // Extra reply time of every transaction, in character times.
  static constexpr int kExtraCharacterTimes = 500;

 protected:
  int Execute(CCommsRequest& request) override;

 private:
  int port_;
  int baud_;
  int parity_;
};

}  // namespace korvane
