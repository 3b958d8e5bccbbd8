#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "ModbusRtuFrame.h"
#include "RtuPort.h"

namespace korvane {

// The Modbus RTU master behind the exported C functions: a table of ten ports (shared by
// links that use the same port number) and a growable table of links whose index is the
// handle. Results: 0 success, 1..255 exception code, -1 no answer in time (frames that do not
// answer the request are set aside and counted), -2 link not open / request not written, -3 not
// finished (Wait only), -4 / -5 the slave answered the read with more / fewer values than
// requested and nothing else answered it in time.
class RtuMaster {
 public:
  static constexpr int kPorts = 10;
  using TickSource = std::function<uint32_t()>;

  explicit RtuMaster(IRtuPortFactory& factory, TickSource tick = {});
  ~RtuMaster();
  RtuMaster(const RtuMaster&) = delete;
  RtuMaster& operator=(const RtuMaster&) = delete;

  int Open(int port, int baud, int parity, int extraChars);
  void Close(int handle);
  int ReadNwait(int handle, uint8_t slave, unsigned int reg, int count, uint16_t* values);
  int WriteNwait(int handle, uint8_t slave, unsigned int reg, int count, const uint16_t* values);
  int Wait(int handle);
  int Read(int handle, uint8_t slave, unsigned int reg, int count, uint16_t* values);
  int Write(int handle, uint8_t slave, unsigned int reg, int count, const uint16_t* values);

  // What the last transaction on `handle` received and set aside; false for a closed handle.
  bool SetAside(int handle, SetAsideReplies& out);

  // Closes every port still open (program exit).
  void CloseAll();

  // Inspection for tests.
  int OpenCount(int port) const;
  int LinkCount() const;

 private:
  struct Port {
    std::unique_ptr<IRtuPort> io;
    int openCount = 0;
    int baud = 0;
    int parity = 0;
  };
  struct Link {
    int port = 0;  // 1..10, 0 when the entry is free
    int baud = 0;
    int extraChars = 0;
    bool inFlight = false;
    uint16_t* dest = nullptr;
    int remaining = 0;
    uint32_t deadline = 0;
    RtuReply reply;
  };
  enum class Pending { kNone, kTransmitting, kReceiving };

  Link* FindLink(int handle);
  int Send(Link& link, const std::vector<uint8_t>& frame, int64_t windowMs);
  int Step(Link& link, Pending& pending);
  int Block(int handle, int sent);
  uint32_t Now() const;

  IRtuPortFactory& factory_;
  TickSource tick_;
  // Guards the tables' shape; a link's transaction is driven by one thread at a time.
  mutable std::mutex tableLock_;
  Port ports_[kPorts + 1];
  std::vector<std::unique_ptr<Link>> links_;
};

}  // namespace korvane
