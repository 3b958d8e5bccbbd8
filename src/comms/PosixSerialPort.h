#pragma once
#include <mutex>
#include <string>

#include "RtuPort.h"

namespace korvane {

// Serial ports on termios devices: exclusive open, raw 8 data bits, the given parity and baud
// rate (rates without a termios constant through the kernel's arbitrary-rate interface), no
// flow control, DTR raised while open, RTS while sending through RS-485 mode where the driver
// has it, both queues purged on open and close.
class PosixSerialPortFactory : public IRtuPortFactory {
 public:
  std::unique_ptr<IRtuPort> Open(int portNumber, int baud, int parity) override;

  // Device for a port number (1..10); empty restores the default. KORVANE_COM<n> still wins.
  bool SetDevice(int portNumber, const std::string& device);
  std::string DeviceFor(int portNumber) const;

 private:
  mutable std::mutex lock_;
  std::string devices_[11];
};

// Opens one device with the line settings above; null on any failure.
std::unique_ptr<IRtuPort> OpenPosixSerialPort(const std::string& path, int baud, int parity);

}  // namespace korvane
