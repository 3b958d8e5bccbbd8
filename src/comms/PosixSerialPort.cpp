#include "PosixSerialPort.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "SerialDevices.h"

extern "C" int korvane_serial_configure(int fd, int baud, int parity);

namespace korvane {

namespace {

class PosixSerialPort : public IRtuPort {
 public:
  explicit PosixSerialPort(int fd) : fd_(fd) {}
  ~PosixSerialPort() override {
    int dtr = TIOCM_DTR;
    ioctl(fd_, TIOCMBIC, &dtr);
    tcflush(fd_, TCIOFLUSH);
    if (rs485Changed_) ioctl(fd_, TIOCSRS485, &rs485Saved_);
    // Exclusivity outlives this descriptor while someone else keeps the device open.
    ioctl(fd_, TIOCNXCL);
    close(fd_);
  }

  // Raises DTR and puts the driver into RS-485 mode with RTS while sending. Devices without
  // modem lines or RS-485 support (a pseudo-terminal) refuse these; that is not an error.
  void Prepare() {
    int dtr = TIOCM_DTR;
    ioctl(fd_, TIOCMBIS, &dtr);
    serial_rs485 rs{};
    if (ioctl(fd_, TIOCGRS485, &rs) == 0) {
      rs485Saved_ = rs;
      rs.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
      rs.flags &= ~static_cast<__u32>(SER_RS485_RTS_AFTER_SEND);
      if (ioctl(fd_, TIOCSRS485, &rs) == 0) rs485Changed_ = true;
    }
    tcflush(fd_, TCIOFLUSH);
  }

  int OutputQueued() override {
    int n = 0;
    return ioctl(fd_, TIOCOUTQ, &n) == 0 ? n : 0;
  }
  int InputWaiting() override {
    int n = 0;
    return ioctl(fd_, FIONREAD, &n) == 0 ? n : 0;
  }
  bool ReadByte(uint8_t& byte) override {
    for (;;) {
      const ssize_t r = read(fd_, &byte, 1);
      if (r == 1) return true;
      if (r < 0 && errno == EINTR) continue;
      return false;
    }
  }
  bool Write(const uint8_t* data, size_t length) override {
    // The descriptor is non-blocking so that a device that stops taking bytes fails the write
    // instead of hanging the caller.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    size_t done = 0;
    while (done < length) {
      const ssize_t w = write(fd_, data + done, length - done);
      if (w > 0) {
        done += static_cast<size_t>(w);
        continue;
      }
      if (w < 0 && errno == EINTR) continue;
      if (w < 0 && errno != EAGAIN) return false;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(left.count()));
    }
    return true;
  }
  void PurgeInput() override { tcflush(fd_, TCIFLUSH); }
  void ClearError() override { tcflush(fd_, TCOFLUSH); }
  void WaitForInput(int timeoutMs) override {
    pollfd p{fd_, POLLIN, 0};
    const int r = poll(&p, 1, timeoutMs);
    // A hung-up line reports at once; do not let the caller spin on it.
    if (r > 0 && !(p.revents & POLLIN)) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 5)));
  }

 private:
  int fd_;
  bool rs485Changed_ = false;
  serial_rs485 rs485Saved_{};
};

}  // namespace

std::unique_ptr<IRtuPort> OpenPosixSerialPort(const std::string& path, int baud, int parity) {
  if (path.empty() || baud <= 0) return nullptr;
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // Exclusive: TIOCEXCL keeps other (unprivileged) openers out, the lock other cooperating ones.
  if (!isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0 || korvane_serial_configure(fd, baud, parity) != 0) {
    close(fd);
    return nullptr;
  }
  ioctl(fd, TIOCEXCL);
  auto port = std::make_unique<PosixSerialPort>(fd);
  port->Prepare();
  return port;
}

std::unique_ptr<IRtuPort> PosixSerialPortFactory::Open(int portNumber, int baud, int parity) {
  return OpenPosixSerialPort(DeviceFor(portNumber), baud, parity);
}

bool PosixSerialPortFactory::SetDevice(int portNumber, const std::string& device) {
  if (portNumber < 1 || portNumber > 10) return false;
  std::lock_guard<std::mutex> guard(lock_);
  devices_[portNumber] = device;
  return true;
}

std::string PosixSerialPortFactory::DeviceFor(int portNumber) const {
  std::string configured;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (portNumber >= 1 && portNumber <= 10) configured = devices_[portNumber];
  }
  return ResolveSerialDevice(portNumber, configured);
}

}  // namespace korvane
