// A misbehaving drive for tests: speaks just enough Modbus RTU, Modbus/TCP or Meshlane to get
// a request and then answers in the way the mode asks.
//
//   korvane-faultpeer --rtu DEVICE MODE [options]
//   korvane-faultpeer --tcp MODE [options]
//   korvane-faultpeer --udp MODE [options]
// options: --set ADDR=VALUE (register preset; wire address for Modbus, register number for
//          Meshlane), --slave ID (RTU address answered, default 1), --log (print "RX <hex>" for
//          every request received), --port N (TCP/UDP port to serve, default any free one; a
//          restarted peer can take its predecessor's port)
//
// RTU modes:  good echo bad-crc short long huge extra-registers exception silent function-6 (an
//             eight-byte function-6 frame instead of the reply) other-slave (the reply from the
//             next slave address) bad-crc-then-good stray-then-good (a one-register read reply first)
// TCP modes:  good silent close-mid-reply swap-transaction wrong-unit short-body extra-registers
//             trailing-bytes late-body swap-transaction-late-body late (the reply after 4 s,
//             longer than the client waits) flood (the reply, then bytes without end); with
//             "-once" after a TCP mode, only the first reply is faulty
// UDP modes:  good check-state-1 wrong-marker wrong-length wrong-command stale error-253-once
//             error-255 error-2 error-0 silent-after-check silent
//
// Prints "READY <port>" (0 for RTU) once it serves; runs until killed.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t g_stop = 0;
std::map<unsigned, uint16_t> g_registers;
bool g_log = false;
int g_slave = 1;
uint16_t g_port = 0;

void OnSignal(int) { g_stop = 1; }

void Log(const uint8_t* data, size_t n) {
  if (!g_log) return;
  std::string line = "RX";
  char hex[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(hex, sizeof hex, " %02x", data[i]);
    line += hex;
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

uint16_t Crc(const uint8_t* data, size_t n) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int b = 0; b < 8; ++b)
      crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
  }
  return crc;
}

void AppendCrc(std::vector<uint8_t>& f) {
  const uint16_t c = Crc(f.data(), f.size());
  f.push_back(static_cast<uint8_t>(c & 0xFF));
  f.push_back(static_cast<uint8_t>(c >> 8));
}

bool WriteAll(int fd, const uint8_t* data, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Reads exactly n bytes, waiting at most timeoutMs for each; false on error, close or stop.
bool ReadExact(int fd, uint8_t* data, size_t n, int timeoutMs = -1) {
  size_t got = 0;
  while (got < n && !g_stop) {
    pollfd p{fd, POLLIN, 0};
    const int r = poll(&p, 1, timeoutMs < 0 ? 200 : timeoutMs);
    if (r == 0) {
      if (timeoutMs >= 0) return false;
      continue;
    }
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    const ssize_t k = read(fd, data + got, n - got);
    if (k > 0) {
      got += static_cast<size_t>(k);
    } else if (k == 0 || (errno != EAGAIN && errno != EINTR)) {
      if (k == 0 && p.revents & POLLHUP) {
        usleep(10000);  // a pty whose other side is not open yet
        continue;
      }
      return false;
    }
  }
  return got == n;
}

// Register contents from a Modbus function 3/16 PDU; fills the reply PDU.
// Returns false when the PDU asks for an address outside 0..999 (exception 2 then).
bool Serve(const std::vector<uint8_t>& pdu, std::vector<uint8_t>& reply, int extraRegisters = 0) {
  const unsigned start = static_cast<unsigned>(pdu[1] << 8 | pdu[2]);
  const unsigned count = static_cast<unsigned>(pdu[3] << 8 | pdu[4]);
  if (start + count > 1000) return false;
  reply.push_back(pdu[0]);
  if (pdu[0] == 3) {
    const unsigned n = count + static_cast<unsigned>(extraRegisters);
    reply.push_back(static_cast<uint8_t>(2 * n));
    for (unsigned i = 0; i < n; ++i) {
      const uint16_t v = g_registers[start + i];
      reply.push_back(static_cast<uint8_t>(v >> 8));
      reply.push_back(static_cast<uint8_t>(v & 0xFF));
    }
  } else {
    for (unsigned i = 0; i < count && 6 + 2 * i + 1 < pdu.size(); ++i) {
      g_registers[start + i] = static_cast<uint16_t>(pdu[6 + 2 * i] << 8 | pdu[7 + 2 * i]);
    }
    reply.insert(reply.end(), pdu.begin() + 1, pdu.begin() + 5);
  }
  return true;
}

int RunRtu(const char* device, const std::string& mode) {
  const int fd = open(device, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    std::perror("open");
    return 1;
  }
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  std::printf("READY 0\n");
  std::fflush(stdout);
  while (!g_stop) {
    uint8_t head[2];
    if (!ReadExact(fd, head, 2)) {
      if (g_stop) break;
      usleep(10000);
      continue;
    }
    std::vector<uint8_t> frame(head, head + 2);
    if (head[1] == 3) {
      uint8_t rest[6];
      if (!ReadExact(fd, rest, 6, 200)) continue;
      frame.insert(frame.end(), rest, rest + 6);
    } else if (head[1] == 16) {
      uint8_t rest[5];
      if (!ReadExact(fd, rest, 5, 200)) continue;
      frame.insert(frame.end(), rest, rest + 5);
      std::vector<uint8_t> tail(rest[4] + 2u);
      if (!ReadExact(fd, tail.data(), tail.size(), 200)) continue;
      frame.insert(frame.end(), tail.begin(), tail.end());
    } else {
      tcflush(fd, TCIFLUSH);  // not a request we know: resynchronise
      continue;
    }
    Log(frame.data(), frame.size());
    if (Crc(frame.data(), frame.size()) != 0 || frame[0] != g_slave || mode == "silent") continue;

    if (mode == "echo") {
      // Two-wire adapters hear their own transmission byte by byte before the reply.
      for (uint8_t b : frame) {
        WriteAll(fd, &b, 1);
        usleep(300);
      }
    }
    std::vector<uint8_t> reply{frame[0]};
    std::vector<uint8_t> pdu(frame.begin() + 1, frame.end() - 2);
    if (mode == "exception" || !Serve(pdu, reply, mode == "extra-registers" ? 2 : 0)) {
      reply = {frame[0], static_cast<uint8_t>(frame[1] | 0x80), 2};
    }
    if (mode == "huge") {
      // Claims 250 data bytes: far more than the master's reply buffer holds.
      reply = {frame[0], 3, 250};
      reply.resize(253, 0x11);
    }
    if (mode == "function-6") reply = {frame[0], 6, frame[2], frame[3], 0, 0};
    if (mode == "other-slave") reply[0] = static_cast<uint8_t>(frame[0] + 1);
    AppendCrc(reply);
    if (mode == "bad-crc") reply.back() ^= 0x5A;
    if (mode == "short") reply.resize(reply.size() - 2);
    if (mode == "long") reply.insert(reply.end(), 30, 0xEE);
    std::vector<uint8_t> before;
    if (mode == "bad-crc-then-good") {
      before = reply;
      before.back() ^= 0x5A;
    }
    if (mode == "stray-then-good") {
      before = {frame[0], 3, 2, 0x12, 0x34};
      AppendCrc(before);
    }
    if (!before.empty()) WriteAll(fd, before.data(), before.size());
    WriteAll(fd, reply.data(), reply.size());
  }
  close(fd);
  return 0;
}

int Listen(int type, uint16_t* port) {
  const int fd = socket(AF_INET, type, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(*port);
  int one = 1;
  if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
  if (type == SOCK_STREAM && listen(fd, 4) != 0) return -1;
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  return fd;
}

void ServeTcpClient(int fd, const std::string& faultMode) {
  const bool once = faultMode.size() > 5 && faultMode.compare(faultMode.size() - 5, 5, "-once") == 0;
  int served = 0;
  for (;;) {
    const std::string mode = !once ? faultMode : served++ == 0 ? faultMode.substr(0, faultMode.size() - 5) : "good";
    uint8_t header[7];
    if (!ReadExact(fd, header, 7)) return;
    const size_t length = static_cast<size_t>(header[4] << 8 | header[5]);
    if (length < 2 || length > 260) return;
    std::vector<uint8_t> pdu(length - 1);
    if (!ReadExact(fd, pdu.data(), pdu.size(), 1000)) return;
    std::vector<uint8_t> request(header, header + 7);
    request.insert(request.end(), pdu.begin(), pdu.end());
    Log(request.data(), request.size());
    if (mode == "silent") continue;

    std::vector<uint8_t> body;
    if (!Serve(pdu, body, mode == "extra-registers" ? 1 : 0)) body = {static_cast<uint8_t>(pdu[0] | 0x80), 2};
    std::vector<uint8_t> reply = {header[0],
                                  header[1],
                                  0,
                                  0,
                                  static_cast<uint8_t>((body.size() + 1) >> 8),
                                  static_cast<uint8_t>((body.size() + 1) & 0xFF),
                                  header[6]};
    reply.insert(reply.end(), body.begin(), body.end());
    if (mode == "swap-transaction" || mode == "swap-transaction-late-body") std::swap(reply[0], reply[1]);
    if (mode == "late-body" || mode == "swap-transaction-late-body") {
      // The header at once, the rest after a pause longer than the client's wait slices.
      WriteAll(fd, reply.data(), 6);
      usleep(120 * 1000);
      WriteAll(fd, reply.data() + 6, reply.size() - 6);
      continue;
    }
    if (mode == "late") {
      // Sent when the client has given up on it and, likely, sent its next request.
      for (int i = 0; i < 40 && !g_stop; ++i) usleep(100 * 1000);
    }
    if (mode == "flood") {
      WriteAll(fd, reply.data(), reply.size());
      // Until the client gives the connection up.
      const std::vector<uint8_t> noise(4096, 0x5A);
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      while (!g_stop) {
        const ssize_t w = send(fd, noise.data(), noise.size(), MSG_NOSIGNAL);
        if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
          pollfd p{fd, POLLOUT, 0};
          poll(&p, 1, 100);
          continue;
        }
        if (w <= 0) break;
      }
      return;
    }
    if (mode == "wrong-unit") reply[6] ^= 0x01;
    if (mode == "close-mid-reply") {
      WriteAll(fd, reply.data(), 4);
      return;
    }
    if (mode == "short-body") {
      // The header promises one byte more than ever comes.
      WriteAll(fd, reply.data(), reply.size() - 1);
      continue;
    }
    // Bytes past the end the header announces, sent with the reply.
    if (mode == "trailing-bytes") reply.insert(reply.end(), {0x00, 0x07, 0x00, 0x00, 0x00});
    WriteAll(fd, reply.data(), reply.size());
  }
}

int RunTcp(const std::string& mode) {
  uint16_t port = g_port;
  const int listener = Listen(SOCK_STREAM, &port);
  if (listener < 0) return 1;
  std::printf("READY %u\n", port);
  std::fflush(stdout);
  while (!g_stop) {
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    const int client = accept(listener, nullptr, nullptr);
    if (client < 0) continue;
    ServeTcpClient(client, mode);
    close(client);
  }
  close(listener);
  return 0;
}

int RunUdp(const std::string& mode) {
  uint16_t port = g_port;
  const int fd = Listen(SOCK_DGRAM, &port);
  if (fd < 0) return 1;
  std::printf("READY %u\n", port);
  std::fflush(stdout);
  int served = 0;
  while (!g_stop) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    uint8_t in[64];
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    const ssize_t n = recvfrom(fd, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 16 || in[3] != 0x81) continue;
    Log(in, static_cast<size_t>(n));
    const uint8_t command = in[5];
    const unsigned reg = static_cast<unsigned>(in[6] << 8 | in[7]);
    uint8_t out[16] = {in[0], in[1], in[2], 0x81};
    const auto send = [&](const uint8_t* d) { sendto(fd, d, 16, 0, reinterpret_cast<sockaddr*>(&from), fromLen); };
    if (mode == "silent") continue;
    if (command == 0x82) {
      out[4] = 3;
      out[5] = 0x83;
      out[6] = mode == "check-state-1" ? 1 : 2;
      send(out);
      continue;
    }
    if (mode == "silent-after-check") continue;
    ++served;
    const auto fail = [&](uint8_t code) {
      out[5] = static_cast<uint8_t>(command + 0x21);
      out[6] = code;
      send(out);
    };
    if (mode == "error-2") {
      fail(2);
      continue;
    }
    if (mode == "error-0") {
      fail(0);
      continue;
    }
    if (mode == "error-255") {
      fail(255);
      continue;
    }
    if (mode == "error-253-once" && served == 1) {
      fail(253);
      continue;
    }
    if (command == 0x84) {
      out[4] = 4;
      out[5] = 0x85;
      const uint16_t v = g_registers[reg];
      out[6] = static_cast<uint8_t>(v >> 8);
      out[7] = static_cast<uint8_t>(v & 0xFF);
    } else if (command == 0x86) {
      g_registers[reg] = static_cast<uint16_t>(in[8] << 8 | in[9]);
      out[4] = 2;
      out[5] = 0x87;
    } else {
      continue;
    }
    if (mode == "wrong-marker") out[3] = 0x80;
    if (mode == "wrong-length") out[4] = 9;
    if (mode == "wrong-command") out[5] = 0x99;
    if (mode == "stale") {
      // An answer to an earlier request arrives first, with a value that must not be used.
      uint8_t old[16];
      std::memcpy(old, out, 16);
      const uint32_t seq = (uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2]) - 1;
      old[0] = static_cast<uint8_t>(seq >> 16);
      old[1] = static_cast<uint8_t>(seq >> 8);
      old[2] = static_cast<uint8_t>(seq);
      old[6] ^= 0xFF;
      send(old);
      usleep(20000);
    }
    send(out);
  }
  close(fd);
  return 0;
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: korvane-faultpeer --rtu DEVICE MODE | --tcp MODE | --udp MODE [--set A=V] [--slave ID] [--port N] [--log]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string kind, mode;
  const char* device = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--rtu" && v && i + 2 < argc) {
      kind = "rtu";
      device = v;
      mode = argv[i + 2];
      i += 2;
    } else if ((a == "--tcp" || a == "--udp") && v) {
      kind = a.substr(2);
      mode = v;
      ++i;
    } else if (a == "--set" && v) {
      unsigned addr = 0, value = 0;
      if (std::sscanf(v, "%i=%i", reinterpret_cast<int*>(&addr), reinterpret_cast<int*>(&value)) != 2) return Usage();
      g_registers[addr] = static_cast<uint16_t>(value);
      ++i;
    } else if (a == "--port" && v) {
      g_port = static_cast<uint16_t>(std::atoi(v));
      ++i;
    } else if (a == "--slave" && v) {
      g_slave = std::atoi(v);
      ++i;
    } else if (a == "--log") {
      g_log = true;
    } else {
      return Usage();
    }
  }
  signal(SIGTERM, OnSignal);
  signal(SIGINT, OnSignal);
  signal(SIGPIPE, SIG_IGN);
  if (kind == "rtu") return RunRtu(device, mode);
  if (kind == "tcp") return RunTcp(mode);
  if (kind == "udp") return RunUdp(mode);
  return Usage();
}
