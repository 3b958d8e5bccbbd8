/*
 * Opens the configured sockets and serial line, then moves requests to the simulated drives and
 * their replies back, all on one thread. Run() polls the descriptors; the read methods cut the
 * input into requests, pick the drive and pass the answer to Schedule(), which sends it at once or
 * parks it in pending_ until Run() finds it due and calls Deliver(). TCP and serial output goes
 * through buffers that empty as the descriptor accepts bytes. Open() has to succeed before Run(),
 * and CloseAll() ends both the loop and the object's life.
 */
#include "SimServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "SimDrive.h"
#include "SimFaults.h"
#include "SimMeshlane.h"
#include "SimModbus.h"
#include "SimWire.h"

namespace korvane {

namespace {

constexpr size_t kMaxOut = 64 * 1024;  // nobody reads: stop queueing rather than grow
// Pause between attempts to reopen a lost serial device; Run() also limits its sleep by it.
constexpr auto kDeviceRetry = std::chrono::milliseconds(500);

bool SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// Returns 0 for a rate outside this table, which OpenDevice() reports as an error.
speed_t BaudConstant(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return 0;
  }
}

// Searches through BaudConstant(), so the two directions cannot disagree. A rate missing from the
// list gives 0, which matches no drive that has a rate of its own.
int BaudOf(speed_t speed) {
  for (int baud : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400}) {
    if (BaudConstant(baud) == speed) return baud;
  }
  return 0;
}

const char* ParityName(char parity) { return parity == 'O' ? "odd" : parity == 'E' ? "even" : "none"; }

// Leaves `serial` at its default rate of 0, so a single drive hears frames at every line setting.
std::vector<SimServedDrive> OneDrive(SimDrive& drive, SimFaults& faults, uint8_t address) {
  SimServedDrive d;
  d.address = address;
  d.drive = &drive;
  d.faults = &faults;
  return {d};
}

// Two digits per byte with a space before all but the first; b has room for the space, both digits
// and the terminator.
std::string Hex(const uint8_t* data, size_t n) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, i ? " %02X" : "%02X", data[i]);
    s += b;
  }
  return s;
}

}  // namespace

// `options` is copied into the second argument, not moved, because the first one reads
// options.address and C++ does not fix which is evaluated first.
SimServer::SimServer(SimDrive& drive, SimFaults& faults, SimServerOptions options)
    : SimServer(OneDrive(drive, faults, options.address), options) {}

// Needs at least one drive, because the line faults are taken from front(). The SimDrive and
// SimFaults objects are only pointed to, so they must outlive their use here.
SimServer::SimServer(std::vector<SimServedDrive> drives, SimServerOptions options) : options_(std::move(options)) {
  byAddress_.fill(-1);
  for (const SimServedDrive& d : drives) {
    byAddress_[d.address] = static_cast<int>(drives_.size());
    drives_.push_back(Served{d, -1, {}, {}});
  }
  lineFaults_ = drives_.front().d.faults;
  // 3.5 character times of 11 bits, but never shorter than a scheduler's hiccup.
  const auto chars = std::chrono::microseconds(38500000LL / std::max(options_.baud, 1));
  // 3.5 times 11 bits is 38.5 bits, hence 38500000 / baud microseconds. At 19200 baud that is
  // 2005, which the floor raises to 20 ms; at 1200 baud it is 32083, which stands.
  rtuGap_ = std::max<Clock::duration>(chars, std::chrono::milliseconds(20));
}

SimServer::~SimServer() { CloseAll(); }

void SimServer::Log(const char* fmt, ...) const {
  if (!options_.verbose) return;
  va_list args;
  va_start(args, fmt);
  std::vfprintf(stderr, fmt, args);
  va_end(args);
  std::fputc('\n', stderr);
}

// Stops at the first failure and leaves what is already open to CloseAll(). When both a
// pseudo-terminal and a device are configured, the pseudo-terminal wins.
bool SimServer::Open(std::string& error) {
  if (options_.tcpPort >= 0 && !OpenTcp(error)) return false;
  for (size_t i = 0; options_.meshlanePort >= 0 && i < drives_.size(); ++i) {
    // Port 0 gives every drive a free port; otherwise they follow one another.
    const int port = options_.meshlanePort == 0 ? 0 : options_.meshlanePort + static_cast<int>(i);
    // Without this test the 16-bit cast in OpenUdp() would turn 65536 into 0, which asks for a
    // free port.
    if (port > 65535)
      return error = "no UDP port left for the drive at address " + std::to_string(drives_[i].d.address) + " above " +
                     std::to_string(options_.meshlanePort),
             false;
    if (!OpenUdp(drives_[i], port, error)) return false;
  }
  if (options_.rtuPty && !OpenPty(error)) return false;
  if (!options_.rtuDevice.empty() && !options_.rtuPty) {
    if (!OpenDevice(error)) return false;
    // Listed here and not in OpenDevice(), which Run() calls again after a loss and which would
    // then add a second entry.
    endpoints_.push_back("device " + options_.rtuDevice);
  }
  return true;
}

bool SimServer::OpenTcp(std::string& error) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(options_.tcpPort));
  // inet_pton() takes numeric addresses only, so a host name such as localhost ends up here as an
  // error.
  if (inet_pton(AF_INET, options_.bindAddress.c_str(), &addr.sin_addr) != 1) {
    error = "not an IPv4 address: " + options_.bindAddress;
    return false;
  }
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return error = Errno("tcp socket"), false;
  const int one = 1;
  // Lets a restarted simulator bind its port again while connections of the previous run linger in
  // TIME_WAIT.
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    return error = Errno("tcp bind to port " + std::to_string(options_.tcpPort)), false;
  // Accept() loops until there is nothing left to accept, so a blocking listener would stall the
  // whole loop.
  if (listen(listenFd_, 8) != 0 || !SetNonBlocking(listenFd_)) return error = Errno("tcp listen"), false;
  socklen_t len = sizeof addr;
  // Reads the address back because a configured port of 0 makes the kernel choose one, and the
  // endpoint line must show the real number.
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  endpoints_.push_back("tcp " + std::to_string(ntohs(addr.sin_port)));
  return true;
}

bool SimServer::OpenUdp(Served& s, int port, std::string& error) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, options_.bindAddress.c_str(), &addr.sin_addr) != 1) {
    error = "not an IPv4 address: " + options_.bindAddress;
    return false;
  }
  s.udpFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s.udpFd < 0) return error = Errno("udp socket"), false;
  if (bind(s.udpFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    return error = Errno("udp bind to port " + std::to_string(port)), false;
  // ReadUdp() drains the socket until a receive fails, which on a blocking socket would wait for
  // the next datagram.
  SetNonBlocking(s.udpFd);
  socklen_t len = sizeof addr;
  getsockname(s.udpFd, reinterpret_cast<sockaddr*>(&addr), &len);
  endpoints_.push_back("meshlane " + std::to_string(ntohs(addr.sin_port)) + " " + std::to_string(s.d.address));
  return true;
}

bool SimServer::OpenPty(std::string& error) {
  rtuFd_ = posix_openpt(O_RDWR | O_NOCTTY);
  // The slave end can be opened only after grantpt() and unlockpt(), so they come before the
  // open() below.
  if (rtuFd_ < 0 || grantpt(rtuFd_) != 0 || unlockpt(rtuFd_) != 0) return error = Errno("pseudo-terminal"), false;
  const char* name = ptsname(rtuFd_);
  if (name == nullptr) return error = Errno("pseudo-terminal name"), false;
  ptyPath_ = name;
  ptySlaveFd_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (ptySlaveFd_ < 0) return error = Errno("open " + ptyPath_), false;
  termios tio{};
  if (tcgetattr(ptySlaveFd_, &tio) == 0) {
    // Raw mode keeps the terminal from echoing, translating line ends or acting on control
    // characters, all of which can occur as ordinary bytes in a binary frame.
    cfmakeraw(&tio);
    tcsetattr(ptySlaveFd_, TCSANOW, &tio);
  }
  SetNonBlocking(rtuFd_);
  fcntl(rtuFd_, F_SETFD, FD_CLOEXEC);
  if (!options_.rtuPtyLink.empty()) {
    // Replace a link left behind by an earlier run, but never a real file.
    struct stat st {};
    // lstat() looks at the link itself, so a link whose terminal no longer exists is still found
    // and replaced.
    if (lstat(options_.rtuPtyLink.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) {
        error = options_.rtuPtyLink + " exists and is not a symbolic link";
        return false;
      }
      unlink(options_.rtuPtyLink.c_str());
    }
    if (symlink(ptyPath_.c_str(), options_.rtuPtyLink.c_str()) != 0)
      return error = Errno("link " + options_.rtuPtyLink), false;
    // Set only once the link exists, so CloseAll() never touches a path this object did not
    // create.
    linkCreated_ = true;
  }
  endpoints_.push_back("pty " + ptyPath_);
  if (linkCreated_) endpoints_.push_back("link " + options_.rtuPtyLink);
  return true;
}

// Serves both the first opening and the retries from Run(). Each failure after open() closes the
// descriptor and puts rtuFd_ back to -1, the value by which Run() knows that another attempt is
// needed.
bool SimServer::OpenDevice(std::string& error) {
  const speed_t speed = BaudConstant(options_.baud);
  if (speed == 0) {
    error = "unsupported baud rate " + std::to_string(options_.baud);
    return false;
  }
  rtuFd_ = open(options_.rtuDevice.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (rtuFd_ < 0) return error = Errno("open " + options_.rtuDevice), false;
  termios tio{};
  if (tcgetattr(rtuFd_, &tio) != 0) {
    error = Errno(options_.rtuDevice + " is not a serial device");
    close(rtuFd_);
    rtuFd_ = -1;
    return false;
  }
  cfmakeraw(&tio);
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  // Clears size, parity, stop bits and hardware flow control first, so nothing left over from an
  // earlier user of the port survives. The result is 8 data bits and one stop bit.
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  if (options_.parity == 'E') tio.c_cflag |= PARENB;
  // Odd parity takes both flags: PARENB turns parity on and PARODD selects odd. A letter other
  // than 'E' or 'O' leaves parity off.
  if (options_.parity == 'O') tio.c_cflag |= PARENB | PARODD;
  // Software flow control would swallow the XON and XOFF characters, which are valid data bytes in
  // a frame.
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (tcsetattr(rtuFd_, TCSANOW, &tio) != 0) {
    error = Errno("configure " + options_.rtuDevice);
    close(rtuFd_);
    rtuFd_ = -1;
    return false;
  }
  // Throws away bytes that were received or queued before the new setting took effect.
  tcflush(rtuFd_, TCIOFLUSH);
  return true;
}

// Runs at the end of Run() and again from the destructor. The second call finds no clients,
// descriptors of -1 and linkCreated_ false, so nothing is closed twice.
void SimServer::CloseAll() {
  for (auto& c : clients_) close(c->fd);
  clients_.clear();
  if (listenFd_ >= 0) close(listenFd_);
  for (Served& s : drives_) {
    if (s.udpFd >= 0) close(s.udpFd);
    s.udpFd = -1;
  }
  if (rtuFd_ >= 0) close(rtuFd_);
  if (ptySlaveFd_ >= 0) close(ptySlaveFd_);
  listenFd_ = rtuFd_ = ptySlaveFd_ = -1;
  if (linkCreated_) {
    // Remove the link only while it still points at our terminal.
    char target[512];
    const ssize_t n = readlink(options_.rtuPtyLink.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == ptyPath_) unlink(options_.rtuPtyLink.c_str());
    linkCreated_ = false;
  }
}

// The wait adds the first drive's delay, the turnaround and the line time: 100 ms, 5 ms and 8000
// microseconds make 113 ms. The drive index matters for CH_UDP only, the client id for CH_TCP
// only.
void SimServer::Schedule(EChannel channel, uint64_t clientId, const sockaddr_in* peer, std::vector<uint8_t> bytes,
                         long long lineMicros, size_t drive) {
  const auto wait = std::chrono::milliseconds(lineFaults_->Config().delayMs + options_.turnaroundMs) +
                    std::chrono::microseconds(lineMicros);
  Pending p;
  p.due = Clock::now() + wait;
  p.channel = channel;
  p.clientId = clientId;
  p.drive = drive;
  if (peer != nullptr) p.peer = *peer;
  p.bytes = std::move(bytes);
  // With nothing to wait for, the reply leaves within this call and does not pass through
  // pending_.
  if (wait.count() <= 0) {
    Deliver(p);
    return;
  }
  // Kept in order of leaving: replies of different links wait for different times.
  const auto at = std::upper_bound(pending_.begin(), pending_.end(), p.due,
                                   [](Clock::time_point due, const Pending& q) { return due < q.due; });
  // upper_bound() places a reply behind those due at the same moment, so equal times keep their
  // order. Run() looks only at the front and relies on the earliest being there.
  pending_.insert(at, std::move(p));
}

void SimServer::Deliver(const Pending& p) {
  switch (p.channel) {
    case CH_TCP:
      // The client is looked up by id because it may have gone while the reply waited, and its
      // descriptor number may already belong to another connection. Without a match the reply is
      // dropped.
      for (auto& c : clients_) {
        if (c->id != p.clientId) continue;
        // A reply that does not fit is left out whole, so the stream never carries part of a
        // frame.
        if (c->out.size() + p.bytes.size() <= kMaxOut) c->out.insert(c->out.end(), p.bytes.begin(), p.bytes.end());
        FlushClient(*c);
      }
      break;
    case CH_UDP: {
      Served& s = drives_[p.drive];
      // With stale replies on, a peer's second request is answered by the first reply and then by
      // its own. Address and port must both match, so no peer gets another's answer. The last
      // reply is remembered even while the fault is off.
      if (s.d.faults->Config().stale && !s.lastUdpReply.empty() &&
          s.lastUdpPeer.sin_addr.s_addr == p.peer.sin_addr.s_addr && s.lastUdpPeer.sin_port == p.peer.sin_port)
        SendUdp(s, p.peer, s.lastUdpReply);  // an answer to an earlier request, arriving late
      SendUdp(s, p.peer, p.bytes);
      s.lastUdpReply = p.bytes;
      s.lastUdpPeer = p.peer;
      break;
    }
    case CH_RTU:
      if (rtuOut_.size() + p.bytes.size() <= kMaxOut) rtuOut_.insert(rtuOut_.end(), p.bytes.begin(), p.bytes.end());
      FlushRtu();
      break;
  }
}

// The result is ignored: a datagram that cannot be sent is simply lost, as UDP allows.
void SimServer::SendUdp(const Served& s, const sockaddr_in& peer, const std::vector<uint8_t>& bytes) {
  sendto(s.udpFd, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
}

// A send may take only part of the buffer. The rest stays in `out`, and Run() asks for POLLOUT as
// long as it is not empty. MSG_NOSIGNAL turns a write to a closed connection into an error instead
// of a SIGPIPE that would end the process.
void SimServer::FlushClient(Client& c) {
  while (!c.out.empty()) {
    const ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
    if (n <= 0) return;  // would block, or the peer is gone (its read side will tell)
    c.out.erase(c.out.begin(), c.out.begin() + n);
  }
}

void SimServer::FlushRtu() {
  // A reply can come due while the device is lost; it then stays in rtuOut_ until a descriptor is
  // open again.
  while (rtuFd_ >= 0 && !rtuOut_.empty()) {
    const ssize_t n = write(rtuFd_, rtuOut_.data(), rtuOut_.size());
    if (n <= 0) return;
    rtuOut_.erase(rtuOut_.begin(), rtuOut_.begin() + n);
  }
}

void SimServer::Accept() {
  for (;;) {
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    const int one = 1;
    // Sends small replies at once instead of letting the kernel hold them back to merge with later
    // data.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto c = std::make_unique<Client>();
    c->fd = fd;
    c->id = nextClientId_++;
    Log("tcp: connection %llu", static_cast<unsigned long long>(c->id));
    // Clients are held by pointer so their addresses survive growth of the vector: Run() calls
    // this while `polled` still holds raw pointers to the older ones.
    clients_.push_back(std::move(c));
  }
}

// Reads once per call; poll() reports the socket again if more is waiting. A closed client is only
// marked with fd -1, because Run() still holds pointers to it and removes it after its loop.
void SimServer::ReadClient(Client& c) {
  uint8_t buf[2048];
  const ssize_t n = recv(c.fd, buf, sizeof buf, 0);
  // Zero means the peer closed the connection. The excepted errors only mean there is nothing to
  // read now.
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    Log("tcp: connection %llu closed", static_cast<unsigned long long>(c.id));
    close(c.fd);
    c.fd = -1;
    return;
  }
  if (n < 0) return;
  c.framer.Push(buf, static_cast<size_t>(n));
  std::vector<uint8_t> frame, reply;
  // One read can hold several requests or only part of one; the framer keeps an unfinished rest
  // for the next call.
  for (;;) {
    const auto r = c.framer.Take(frame);
    if (r == SimMbapFramer::TAKE_NONE) break;
    if (r == SimMbapFramer::TAKE_BROKEN) {
      Log("tcp: connection %llu sent a frame length no request has; closing", static_cast<unsigned long long>(c.id));
      close(c.fd);
      c.fd = -1;
      return;
    }
    Log("tcp <- %s", Hex(frame.data(), frame.size()).c_str());
    // The MBAP header is 7 bytes with the unit id last, so a request with a function code has at
    // least 8.
    if (frame.size() < 8) continue;
    const uint8_t unit = frame[6];
    Served* s = Find(unit);
    // A drive with a port of its own also takes the "no unit" id 255.
    if (s == nullptr && unit == 0xFF && drives_.size() == 1) s = &drives_.front();
    if (s == nullptr) {
      // A drive of its own ignores other unit ids; several drives behind one port are a
      // gateway, which says that nobody answered at that unit id.
      if (drives_.size() == 1) continue;
      Log("tcp: no drive at unit %d", unit);
      SimMbapException(frame, MB_GATEWAY_TARGET_FAILED, reply);
      Log("tcp -> %s", Hex(reply.data(), reply.size()).c_str());
      Schedule(CH_TCP, c.id, nullptr, reply);
      continue;
    }
    if (s->d.faults->DropNow()) {
      Log("tcp: unit %d: dropped", unit);
      continue;
    }
    if (Handled(*s, [&] { return SimHandleMbapFrame(*s->d.drive, *s->d.faults, s->d.address, frame, reply); })) {
      Log("tcp -> %s", Hex(reply.data(), reply.size()).c_str());
      Schedule(CH_TCP, c.id, nullptr, reply);
    }
  }
}

void SimServer::ReadUdp(size_t index) {
  Served& s = drives_[index];
  const int address = s.d.address;
  for (;;) {
    uint8_t buf[512];
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    const ssize_t n = recvfrom(s.udpFd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&peer), &len);
    // Only a failed receive ends the loop. An empty datagram gives 0, which, unlike on TCP, is no
    // sign of closing, and it is handed on like any other.
    if (n < 0) return;
    Log("meshlane %d <- %s", address, Hex(buf, static_cast<size_t>(n)).c_str());
    if (s.d.faults->DropNow()) {
      Log("meshlane %d: dropped", address);
      continue;
    }
    // Sized in full beforehand, since the handler gets only a bare pointer to write through.
    std::vector<uint8_t> reply(kMeshlaneDatagramSize);
    if (Handled(
            s, [&] { return SimHandleMeshlane(*s.d.drive, *s.d.faults, buf, static_cast<size_t>(n), reply.data()); })) {
      Log("meshlane %d -> %s", address, Hex(reply.data(), reply.size()).c_str());
      // Schedule() copies the peer address, so pointing to a local variable is fine even for a
      // delayed reply.
      Schedule(CH_UDP, 0, &peer, std::move(reply), 0, index);
    }
  }
}

SimServer::Served* SimServer::Find(uint8_t address) {
  const int i = byAddress_[address];
  return i < 0 ? nullptr : &drives_[static_cast<size_t>(i)];
}

// Compares the store count before and after the request, so a broadcast that stores values also
// reaches the listener although it has no answer. The listener runs before the caller schedules
// the reply, so it has finished by the time the master sees the answer.
template <typename Handle>
bool SimServer::Handled(Served& s, Handle&& handle) {
  const int stores = s.d.drive->StoreCount();
  const bool answered = handle();
  if (s.d.drive->StoreCount() != stores && storeListener_) storeListener_(s.d);
  return answered;
}

bool SimServer::PtySetting(SimLineSetting& setting) const {
  termios tio{};
  // Both ends of a pseudo-terminal share one termios, so the slave descriptor held here shows what
  // a client has set. On failure `setting` is left as it was.
  if (ptySlaveFd_ < 0 || tcgetattr(ptySlaveFd_, &tio) != 0) return false;
  setting.baud = BaudOf(cfgetospeed(&tio));
  setting.parity = (tio.c_cflag & PARODD) ? 'O' : (tio.c_cflag & PARENB) ? 'E' : 'N';
  return true;
}

// A drive without a rate of its own hears everything. On a pseudo-terminal a drive set to 'E'
// hears a line that reads as 'N', since neither is odd; on a device the parity letters must be
// equal.
bool SimServer::Hears(const Served& s, const SimLineSetting& line) const {
  const SimLineSetting& own = s.d.serial;
  if (own.baud <= 0) return true;
  if (line.baud != own.baud) return false;
  // A pseudo-terminal shows odd parity but not whether parity is on at all.
  if (options_.rtuPty) return (line.parity == 'O') == (own.parity == 'O');
  return line.parity == own.parity;
}

void SimServer::ReadRtu() {
  uint8_t buf[512];
  const ssize_t n = read(rtuFd_, buf, sizeof buf);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (n <= 0) {
    // The device went away (for example the other end of a pty pair closed); try again later
    // rather than spin on a dead descriptor.
    Log("rtu: %s lost", options_.rtuDevice.c_str());
    close(rtuFd_);
    rtuFd_ = -1;
    rtuRetryAt_ = Clock::now() + kDeviceRetry;
    return;
  }
  // Done before the bytes are framed, so the echo is queued ahead of the reply they lead to.
  if (lineFaults_->Config().echo) {
    // A two-wire line hands the master its own bytes back as they are sent.
    rtuOut_.insert(rtuOut_.end(), buf, buf + n);
    FlushRtu();
  }
  // What the master set the line to when this frame began: a frame sent at another setting
  // is noise to a drive that listens at its own.
  if (rtuFramer_.Buffered() == 0) {
    // The configured setting is the final one for a device and the fallback when the terminal
    // cannot be read. It is taken only with an empty buffer, so a change in mid-frame does not
    // count for the bytes before it.
    rtuFrameSetting_ = SimLineSetting{options_.baud, options_.parity};
    if (options_.rtuPty) PtySetting(rtuFrameSetting_);
  }
  rtuFramer_.Push(buf, static_cast<size_t>(n));
  rtuLastByte_ = Clock::now();
  // Frames of known length are taken at once. The others stay buffered until Run() sees the gap
  // after rtuLastByte_ pass.
  TakeRtuFrames(false);
}

// The loop ends because each result other than TAKE_NONE removes bytes from the buffer, and an
// empty buffer gives TAKE_NONE.
void SimServer::TakeRtuFrames(bool silence) {
  std::vector<uint8_t> frame, reply;
  for (;;) {
    const auto r = rtuFramer_.Take(silence, frame);
    if (r == SimRtuFramer::TAKE_NONE) return;
    if (r == SimRtuFramer::TAKE_DISCARDED) {
      Log("rtu: bytes without a valid frame discarded");
      continue;
    }
    Log("rtu <- %s", Hex(frame.data(), frame.size()).c_str());
    if (frame.empty()) continue;
    // A broadcast reaches every drive that hears it; nobody answers.
    for (Served& s : drives_) {
      if (frame[0] != 0 && frame[0] != s.d.address) continue;
      if (!Hears(s, rtuFrameSetting_)) {
        Log("rtu: drive %d listens at %d %s, the frame came at %d %s", s.d.address, s.d.serial.baud,
            ParityName(s.d.serial.parity), rtuFrameSetting_.baud, ParityName(rtuFrameSetting_.parity));
        continue;
      }
      if (s.d.faults->DropNow()) {
        Log("rtu: drive %d: dropped", s.d.address);
        continue;
      }
      // False also for a broadcast, whose writes have been carried out by then.
      if (!Handled(s, [&] { return SimHandleRtuFrame(*s.d.drive, *s.d.faults, s.d.address, frame, reply); })) continue;
      // Inverts the last CRC byte, so the master's check fails while address and data stay intact.
      // It is asked only when there is a reply to spoil.
      if (s.d.faults->BadCrcNow()) reply.back() ^= 0xFF;
      Log("rtu -> %s", Hex(reply.data(), reply.size()).c_str());
      // The line time covers request and reply together.
      Schedule(CH_RTU, 0, nullptr, reply, SimRtuLineMicros(frame.size(), reply.size(), options_.lineBaud));
    }
  }
}

void SimServer::Run(int stopFd) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  // At least 1 ms, so a tick of zero or less cannot make the loop spin.
  const auto tick = milliseconds(std::max(options_.tickMs, 1));
  auto lastStep = Clock::now();
  auto nextStep = lastStep + tick;
  std::vector<pollfd> fds;
  std::vector<Client*> polled;
  for (;;) {
    auto now = Clock::now();
    if (rtuFd_ < 0 && !options_.rtuDevice.empty() && !options_.rtuPty && now >= rtuRetryAt_) {
      std::string error;
      if (OpenDevice(error))
        Log("rtu: %s open again", options_.rtuDevice.c_str());
      else
        rtuRetryAt_ = now + kDeviceRetry;
    }

    // Sleeps until the earliest of the next motor step, the first due reply, the end of the frame
    // gap and the next attempt to reopen the device.
    auto wake = nextStep;
    if (!pending_.empty()) wake = std::min(wake, pending_.front().due);
    if (rtuFramer_.Buffered() > 0) wake = std::min(wake, rtuLastByte_ + rtuGap_);
    if (rtuFd_ < 0 && !options_.rtuDevice.empty() && !options_.rtuPty) wake = std::min(wake, rtuRetryAt_);
    // The cast cuts off fractions: 4.7 ms becomes 4, and the added 1 makes poll() wait 5. Without
    // it the loop would wake early and spin through zero timeouts. A moment already past gives 0.
    const int timeout = static_cast<int>(std::max<long long>(0, duration_cast<milliseconds>(wake - now).count() + 1));

    fds.clear();
    polled.clear();
    fds.push_back({stopFd, POLLIN, 0});
    // Each start index is noted before its group is added, since absent descriptors get no entry.
    // Later code must skip the same ones to stay in step.
    const size_t listenAt = fds.size();
    if (listenFd_ >= 0) fds.push_back({listenFd_, POLLIN, 0});
    const size_t udpAt = fds.size();
    for (const Served& s : drives_) {
      if (s.udpFd >= 0) fds.push_back({s.udpFd, POLLIN, 0});
    }
    const size_t rtuAt = fds.size();
    // POLLOUT is asked for only with output waiting; an idle line is nearly always writable and
    // would wake poll() at once.
    if (rtuFd_ >= 0) fds.push_back({rtuFd_, static_cast<short>(POLLIN | (rtuOut_.empty() ? 0 : POLLOUT)), 0});
    const size_t clientsAt = fds.size();
    for (auto& c : clients_) {
      fds.push_back({c->fd, static_cast<short>(POLLIN | (c->out.empty() ? 0 : POLLOUT)), 0});
      polled.push_back(c.get());
    }

    const int ready = poll(fds.data(), fds.size(), timeout);
    // An interrupted poll() carries on to the timers below: the entries were added with revents of
    // 0, so none looks ready.
    if (ready < 0 && errno != EINTR) break;
    // Any event ends the loop, including a hang-up when the other end of a pipe closes.
    if (fds[0].revents != 0) break;

    if (ready > 0) {
      if (listenFd_ >= 0 && fds[listenAt].revents != 0) Accept();
      for (size_t i = 0, at = udpAt; i < drives_.size(); ++i) {
        if (drives_[i].udpFd < 0) continue;
        if (fds[at++].revents != 0) ReadUdp(i);
      }
      // The two indices differ only if the serial line was given an entry in this pass.
      if (rtuAt < clientsAt && fds[rtuAt].revents != 0) {
        // Writing comes first because ReadRtu() may close the descriptor; the clients below follow
        // the same order.
        if (fds[rtuAt].revents & POLLOUT) FlushRtu();
        if (fds[rtuAt].revents & (POLLIN | POLLHUP | POLLERR)) ReadRtu();
      }
      // Goes through `polled`, not clients_, which Accept() may have extended with connections
      // that have no entry in fds yet.
      for (size_t i = 0; i < polled.size(); ++i) {
        const short ev = fds[clientsAt + i].revents;
        if (ev & POLLOUT) FlushClient(*polled[i]);
        if (ev & (POLLIN | POLLHUP | POLLERR)) ReadClient(*polled[i]);
      }
      // Closed clients are removed only now, when no pointer in `polled` is used any more in this
      // pass.
      clients_.erase(std::remove_if(clients_.begin(), clients_.end(), [](const auto& c) { return c->fd < 0; }),
                     clients_.end());
    }

    // Read again, as the wait and the requests took time and replies may have come due meanwhile.
    now = Clock::now();
    // The line has been quiet for the whole gap, so what is buffered is either a complete frame or
    // discarded.
    if (rtuFramer_.Buffered() > 0 && now >= rtuLastByte_ + rtuGap_) TakeRtuFrames(true);
    while (!pending_.empty() && pending_.front().due <= now) {
      Pending p = std::move(pending_.front());
      pending_.pop_front();
      Deliver(p);
    }
    if (now >= nextStep) {
      // The model gets the time that really passed: a step that comes after 70 ms instead of 50 is
      // passed 0.07 s.
      for (Served& s : drives_) s.d.drive->Step(std::chrono::duration<double>(now - lastStep).count());
      lastStep = now;
      // Counted from now and not from the planned time, so a late loop does not run a burst of
      // steps to catch up.
      nextStep = now + tick;
    }
  }
  // Replies still waiting in pending_ are not sent.
  CloseAll();
}

}  // namespace korvane
