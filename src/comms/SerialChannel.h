#pragma once
#include "CommsChannel.h"

namespace korvane {

// Serial Modbus RTU through libkorvane_modbus. The port is opened and closed around every
// request, so it is free between requests.
class CSerialChannel final : public CCommsChannel {
 public:
  explicit CSerialChannel(const CSerialSettings& settings, LinkWait linkWait = {});
  ~CSerialChannel() override;

  // Extra reply time of every transaction, in character times, unless the settings give a
  // time-out.
  static constexpr int kExtraCharacterTimes = 500;
  // The extra reply time, in character times, that waits `timeoutMs` at `baud`;
  // kExtraCharacterTimes when either is not set.
  static int ExtraCharactersFor(int timeoutMs, int baud);

 protected:
  int Execute(CCommsRequest& request) override;
  bool CarriesBlocks() const override { return true; }
  int ReadBlock(int driveAddress, int firstReg, int count, uint16_t* values, int retries) override;

 private:
  int port_;
  int baud_;
  ESerialParity parity_;
  int extraChars_;
};

}  // namespace korvane
