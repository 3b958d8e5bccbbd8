#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace korvane {

// Byte stream under the Modbus/TCP link (a TCP socket; scripted in tests and fuzzers).
class IStreamIo {
 public:
  virtual ~IStreamIo() = default;
  // Sends the bytes in one call; false on an error or a short send.
  virtual bool Send(const uint8_t* data, size_t length) = 0;
  // Receives exactly `length` bytes; false on an error, a closed connection or a time-out.
  virtual bool ReceiveExact(uint8_t* data, size_t length) = 0;
  // Before a request: drops bytes that may be left of an earlier exchange (the rest of a
  // rejected reply, or a reply that came too late). False when the input does not stop
  // (a peer streaming without end): the request is then not sent.
  virtual bool DiscardInput() { return true; }
  // The reply of the current exchange was read to the end its header announced.
  virtual void ReplyTaken() {}
  // What came cannot be the start of a reply: frame boundaries are lost on this stream.
  virtual void OutOfStep() {}
};

// Datagrams under the Meshlane link (a connected UDP socket; scripted in tests and fuzzers).
class IDatagramIo {
 public:
  virtual ~IDatagramIo() = default;
  // Sends one datagram; false on an error or a short send.
  virtual bool Send(const uint8_t* data, size_t length) = 0;
  // Waits up to `timeoutMs` for one datagram and reads at most `capacity` bytes of it.
  // Returns the bytes read, 0 on time-out, or a negative errno.
  virtual int Receive(uint8_t* data, size_t capacity, int timeoutMs) = 0;
  // Milliseconds of a steady clock, for a wait that spans several receives.
  virtual int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
};

// Socket transports. Every wait is cut into short slices so that `abort` (when given) ends it early.
class TcpStream : public IStreamIo {
 public:
  explicit TcpStream(const std::atomic<bool>* abort = nullptr) : abort_(abort) {}
  ~TcpStream() override { Close(); }
  TcpStream(const TcpStream&) = delete;
  TcpStream& operator=(const TcpStream&) = delete;

  // Connects to a numeric IPv4/IPv6 address within `timeoutMs`.
  bool Connect(const std::string& address, uint16_t port, int timeoutMs);
  // Why the last Connect failed: the system's error number (ETIMEDOUT when the time ran out),
  // 0 after a success.
  int ConnectError() const { return connectError_; }
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The connection is of no more use: the peer closed or reset it, or its input never stops.
  // Checked without waiting; only a new connection helps then.
  bool Lost();
  // Receives of the current transaction must complete before this moment.
  void SetDeadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }

  bool Send(const uint8_t* data, size_t length) override;
  // Takes what the socket has in one receive and serves the frame's pieces from that, so a
  // whole reply usually costs one receive.
  bool ReceiveExact(uint8_t* data, size_t length) override;
  // Asks the socket only when the last exchange did not end with its whole reply: otherwise
  // nothing of it can still arrive, and bytes already taken past its end are simply dropped.
  bool DiscardInput() override;
  void ReplyTaken() override { settled_ = true; }
  void OutOfStep() override { lost_ = true; }

  // Most bytes DiscardInput drops before it gives the connection up: more than the longest
  // frame a header can announce.
  static constexpr size_t kMaxDiscard = 256 * 1024;

 private:
  int fd_ = -1;
  int connectError_ = 0;
  bool lost_ = false;
  const std::atomic<bool>* abort_;
  std::chrono::steady_clock::time_point deadline_{};
  uint8_t in_[512];
  size_t inStart_ = 0;
  size_t inEnd_ = 0;
  bool settled_ = true;           // no exchange is waiting for (the rest of) a reply
  bool blockingReceive_ = false;  // receives block for a slice at most
};

class UdpSocket : public IDatagramIo {
 public:
  explicit UdpSocket(const std::atomic<bool>* abort = nullptr) : abort_(abort) {}
  ~UdpSocket() override { Close(); }
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Creates a socket connected to the numeric address, so only that peer's datagrams arrive.
  bool Connect(const std::string& address, uint16_t port);
  // Why the last Connect failed: the system's error number (EINVAL for an address that is no
  // number, ENETUNREACH, ...), 0 after a success.
  int ConnectError() const { return connectError_; }
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  bool Send(const uint8_t* data, size_t length) override;
  int Receive(uint8_t* data, size_t capacity, int timeoutMs) override;

 private:
  int fd_ = -1;
  int connectError_ = 0;
  const std::atomic<bool>* abort_;
};

}  // namespace korvane
