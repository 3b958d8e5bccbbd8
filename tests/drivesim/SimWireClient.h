// Raw Modbus/TCP, Meshlane and RTU clients for the simulator's end-to-end tests: bytes out,
// bytes in, every wait bounded.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "SimWire.h"

namespace korvane::simtest {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Long enough for a loaded machine to answer; a reply that is not due must stay away this long.
constexpr int kReplyMs = 3000;
constexpr int kSilenceMs = 300;

inline Bytes WithCrc(Bytes frame) {
  const uint16_t crc = SimCrc16(frame.data(), frame.size());
  frame.push_back(static_cast<uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<uint8_t>(crc >> 8));
  return frame;
}

// Reads until `n` bytes have arrived or the time is up; returns what arrived.
inline Bytes ReadBytes(int fd, size_t n, int timeoutMs) {
  Bytes got;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (got.size() < n) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    uint8_t buf[512];
    const ssize_t r = read(fd, buf, std::min(sizeof buf, n - got.size()));
    if (r <= 0) break;
    got.insert(got.end(), buf, buf + r);
  }
  return got;
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A socket of `type` connected to `port` on the loopback address; -1 when that fails.
inline int ConnectLoopback(int type, int port) {
  const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

inline int ConnectTcp(int port) {
  const int fd = ConnectLoopback(SOCK_STREAM, port);
  const int one = 1;
  if (fd >= 0) setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

inline int ConnectUdp(int port) { return ConnectLoopback(SOCK_DGRAM, port); }

inline int OpenSerial(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  termios tio{};
  tcgetattr(fd, &tio);
  cfmakeraw(&tio);
  tcsetattr(fd, TCSANOW, &tio);
  return fd;
}

inline bool Send(int fd, const Bytes& bytes) {
  return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

inline Bytes RecvDatagram(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return {};
  uint8_t buf[64];
  const ssize_t n = recv(fd, buf, sizeof buf, 0);
  return n > 0 ? Bytes(buf, buf + n) : Bytes{};
}

inline Bytes Datagram(Bytes b) {
  b.resize(16);
  return b;
}

// Modbus/TCP read request for one register (transaction bytes as given).
inline Bytes TcpRead(uint8_t t0, uint8_t t1, uint8_t unit, long reg, uint16_t count = 1) {
  const uint16_t a = static_cast<uint16_t>(reg - 40001);
  return {t0,
          t1,
          0,
          0,
          0,
          6,
          unit,
          3,
          static_cast<uint8_t>(a >> 8),
          static_cast<uint8_t>(a & 0xFF),
          static_cast<uint8_t>(count >> 8),
          static_cast<uint8_t>(count & 0xFF)};
}

inline Bytes TcpWrite(uint8_t t0, long reg, uint16_t value, uint8_t unit = 1) {
  const uint16_t a = static_cast<uint16_t>(reg - 40001);
  return {t0,
          0,
          0,
          0,
          0,
          9,
          unit,
          16,
          static_cast<uint8_t>(a >> 8),
          static_cast<uint8_t>(a & 0xFF),
          0,
          1,
          2,
          static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value & 0xFF)};
}

}  // namespace korvane::simtest
