#include "NetIo.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace korvane {

namespace {

constexpr int kSliceMs = 50;

bool Resolve(const std::string& address, uint16_t port, int type, sockaddr_storage& out, socklen_t& length) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = type;
  // Numeric only: a name lookup could stall the worker for a long time.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return false;
  std::copy_n(reinterpret_cast<const char*>(found->ai_addr), found->ai_addrlen, reinterpret_cast<char*>(&out));
  length = found->ai_addrlen;
  freeaddrinfo(found);
  return true;
}

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<int64_t>(0, left.count()));
}

bool Aborted(const std::atomic<bool>* abort) { return abort && abort->load(std::memory_order_relaxed); }

// Waits for `events` until the deadline; false on time-out or abort.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* abort) {
  for (;;) {
    if (Aborted(abort)) return false;
    const int left = RemainingMs(deadline);
    pollfd p{fd, events, 0};
    const int r = poll(&p, 1, std::min(left, kSliceMs));
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
    if (left == 0) return false;
  }
}

// A non-blocking socket of `type` (SOCK_STREAM or SOCK_DGRAM) in `fd`, and its connect() to
// the numeric address. Returns 0 when connected, EINPROGRESS while a stream's connection is
// under way, else the system's error number (EINVAL for an address that is no number); the
// socket stays in `fd` for the caller to close.
int StartConnect(const std::string& address, uint16_t port, int type, int& fd) {
  sockaddr_storage addr{};
  socklen_t length = 0;
  if (!Resolve(address, port, type, addr, length)) return EINVAL;
  fd = socket(addr.ss_family, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return errno;
  if (type == SOCK_STREAM) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  return connect(fd, reinterpret_cast<sockaddr*>(&addr), length) == 0 ? 0 : errno;
}

}  // namespace

bool TcpStream::Connect(const std::string& address, uint16_t port, int timeoutMs) {
  Close();
  connectError_ = StartConnect(address, port, SOCK_STREAM, fd_);
  if (connectError_ == EINPROGRESS) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int error = 0;
    socklen_t size = sizeof error;
    if (!WaitFor(fd_, POLLOUT, deadline, abort_))
      connectError_ = ETIMEDOUT;
    else if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
      connectError_ = errno;
    else
      connectError_ = error;
  }
  if (connectError_ != 0) {
    Close();
    return false;
  }
  // Connected: receives now block, but never longer than a slice, so that a reply costs one
  // receive instead of a wait and a receive. Sends stay non-blocking (MSG_DONTWAIT).
  const timeval slice{0, kSliceMs * 1000};
  const int flags = fcntl(fd_, F_GETFL);
  blockingReceive_ = flags >= 0 && setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice) == 0 &&
                     fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) == 0;
  return true;
}

void TcpStream::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  lost_ = false;
  inStart_ = inEnd_ = 0;
  settled_ = true;
  blockingReceive_ = false;
}

bool TcpStream::Send(const uint8_t* data, size_t length) {
  if (fd_ < 0) return false;
  settled_ = false;
  const ssize_t sent = send(fd_, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) lost_ = true;
  return sent == static_cast<ssize_t>(length);
}

bool TcpStream::Lost() {
  if (fd_ < 0 || lost_) return true;
  // A peer that closed the connection while it was idle (a drive restarting, a gateway's idle
  // time-out) shows as an end of input or an error, possibly behind the rest of a late reply.
  pollfd p{fd_, POLLIN | POLLRDHUP, 0};
  if (poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) lost_ = true;
  return lost_;
}

bool TcpStream::ReceiveExact(uint8_t* data, size_t length) {
  if (fd_ < 0) return false;
  size_t got = 0;
  while (got < length) {
    if (inStart_ < inEnd_) {
      const size_t n = std::min(length - got, inEnd_ - inStart_);
      std::copy_n(in_ + inStart_, n, data + got);
      inStart_ += n;
      got += n;
      continue;
    }
    // Take all that has come of the reply. The blocking receive waits one slice at most; the
    // last part of the time allowed is waited for exactly.
    ssize_t r;
    if (blockingReceive_ && RemainingMs(deadline_) > kSliceMs) {
      if (Aborted(abort_)) return false;
      r = recv(fd_, in_, sizeof in_, 0);
    } else {
      if (!WaitFor(fd_, POLLIN, deadline_, abort_)) return false;
      r = recv(fd_, in_, sizeof in_, MSG_DONTWAIT);
    }
    if (r > 0) {
      inStart_ = 0;
      inEnd_ = static_cast<size_t>(r);
      continue;
    }
    if (r == 0) {  // closed by the peer
      lost_ = true;
      return false;
    }
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      lost_ = true;
      return false;
    }
  }
  return true;
}

bool TcpStream::DiscardInput() {
  const bool leftover = inStart_ < inEnd_;
  inStart_ = inEnd_ = 0;
  if (fd_ < 0 || (settled_ && !leftover)) return true;
  // Bounded: a peer that streams without end would otherwise keep this loop going for ever.
  size_t dropped = 0;
  for (;;) {
    const ssize_t r = recv(fd_, in_, sizeof in_, MSG_DONTWAIT);
    if (r == 0) {  // closed by the peer: nothing sent on it can be answered
      lost_ = true;
      return false;
    }
    if (r < 0) return true;
    dropped += static_cast<size_t>(r);
    if (dropped > kMaxDiscard) {
      lost_ = true;
      return false;
    }
  }
}

bool UdpSocket::Connect(const std::string& address, uint16_t port) {
  Close();
  connectError_ = StartConnect(address, port, SOCK_DGRAM, fd_);
  if (connectError_ == 0) return true;
  Close();
  return false;
}

void UdpSocket::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool UdpSocket::Send(const uint8_t* data, size_t length) {
  if (fd_ < 0) return false;
  const ssize_t sent = send(fd_, data, length, MSG_NOSIGNAL);
  return sent == static_cast<ssize_t>(length);
}

int UdpSocket::Receive(uint8_t* data, size_t capacity, int timeoutMs) {
  if (fd_ < 0) return -EBADF;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const ssize_t r = recv(fd_, data, capacity, 0);
    if (r >= 0) {
      if (r > 0) return static_cast<int>(r);
      // An empty datagram carries nothing; keep waiting, but not past the deadline.
      if (RemainingMs(deadline) == 0) return 0;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -errno;
    if (!WaitFor(fd_, POLLIN, deadline, abort_)) return 0;
  }
}

}  // namespace korvane
