/*
 * Runs Modbus RTU request/reply transactions over serial ports that several links may share. Each
 * transaction begins in Send, which writes the frame and sets the deadline, and is then advanced
 * by Step, which never waits for input itself. Wait makes a single Step for callers that poll,
 * while Block repeats Step with pauses until a final result comes. The table lock covers opening,
 * closing and lookup but not the transaction, so a link must not be closed while another thread is
 * driving it.
 */
#include "RtuMaster.h"

#include "CommsStatus.h"

#include <algorithm>
#include <chrono>

namespace korvane {

namespace {

uint32_t SteadyTick() {
  using namespace std::chrono;
  // The cast keeps the low 32 bits, so the tick wraps after about 49.7 days; ticks are therefore
  // compared by signed difference.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Largest register count whose byte count still fits the one-byte field of the frames.
constexpr int kMaxCount = 127;

// 127 registers make 254 bytes, whereas 128 would make 256 and overflow the byte. A null buffer
// passes only with a count of 0.
bool ValidBuffer(int count, const void* values) { return count >= 0 && count <= kMaxCount && (count == 0 || values); }

}  // namespace

RtuMaster::RtuMaster(IRtuPortFactory& factory, TickSource tick)
    : factory_(factory), tick_(tick ? std::move(tick) : TickSource(SteadyTick)) {}

RtuMaster::~RtuMaster() { CloseAll(); }

uint32_t RtuMaster::Now() const { return tick_(); }

RtuMaster::Link* RtuMaster::FindLink(int handle) {
  std::lock_guard<std::mutex> guard(tableLock_);
  if (handle < 0 || static_cast<size_t>(handle) >= links_.size()) return nullptr;
  // Links are held by pointer, so this address stays valid when a later Open grows the table.
  Link* link = links_[static_cast<size_t>(handle)].get();
  return link->port == 0 ? nullptr : link;
}

int RtuMaster::Open(int port, int baud, int parity, int extraChars) {
  if (port < 1 || port > kPorts) return -1;
  // The reply window divides by the baud rate.
  if (baud <= 0) return -1;
  std::lock_guard<std::mutex> guard(tableLock_);
  Port& p = ports_[port];
  // The first link on a port opens the device; a failure here returns before either table has
  // changed.
  if (!p.io) {
    std::unique_ptr<IRtuPort> io = factory_.Open(port, baud, parity);
    if (!io) return -1;
    p.io = std::move(io);
    p.openCount = 1;
    p.baud = baud;
    p.parity = parity;
  } else {
    // Links sharing a port share its line settings; the parity is not compared.
    if (p.baud != baud) return -1;
    ++p.openCount;
  }
  // The lowest free entry is reused: with 0, 1 and 2 open, closing 1 makes the next Open return 1,
  // so a stale handle can name a new link.
  size_t index = 0;
  while (index < links_.size() && links_[index]->port != 0) ++index;
  if (index == links_.size()) links_.push_back(std::make_unique<Link>());
  Link& link = *links_[index];
  link.port = port;
  link.baud = baud;
  link.extraChars = extraChars;
  link.inFlight = false;
  link.dest = nullptr;
  link.remaining = 0;
  return static_cast<int>(index);
}

void RtuMaster::Close(int handle) {
  std::lock_guard<std::mutex> guard(tableLock_);
  if (handle < 0 || static_cast<size_t>(handle) >= links_.size()) return;
  Link& link = *links_[static_cast<size_t>(handle)];
  // A second Close of the same handle stops here, so it cannot take away another link's share of
  // the port.
  if (link.port == 0) return;
  Port& p = ports_[link.port];
  if (--p.openCount <= 0) {
    p.io.reset();
    p.openCount = 0;
  }
  link.port = 0;
  link.inFlight = false;
}

void RtuMaster::CloseAll() {
  std::lock_guard<std::mutex> guard(tableLock_);
  for (auto& link : links_) {
    link->port = 0;
    link->inFlight = false;
  }
  for (Port& p : ports_) {
    p.io.reset();
    p.openCount = 0;
  }
}

int RtuMaster::OpenCount(int port) const {
  std::lock_guard<std::mutex> guard(tableLock_);
  if (port < 1 || port > kPorts) return 0;
  return ports_[port].openCount;
}

int RtuMaster::LinkCount() const {
  std::lock_guard<std::mutex> guard(tableLock_);
  // Free entries count too, since closing never shrinks the table.
  return static_cast<int>(links_.size());
}

int RtuMaster::Send(Link& link, const std::vector<uint8_t>& frame, int64_t windowMs) {
  IRtuPort& io = *ports_[link.port].io;
  // Cleared first, so that after a failed write Wait reports not sent instead of waiting for a
  // reply.
  link.inFlight = false;
  link.reply.Start(frame);
  // Must precede the write: purging afterwards could drop the start of the reply.
  io.PurgeInput();
  if (!io.Write(frame.data(), frame.size())) {
    io.ClearError();
    return COMMS_SERIAL_NOT_SENT;
  }
  link.deadline = Now() + static_cast<uint32_t>(windowMs);
  link.inFlight = true;
  return COMMS_OK;
}

int RtuMaster::ReadNwait(int handle, uint8_t slave, unsigned int reg, int count, uint16_t* values) {
  Link* link = FindLink(handle);
  if (!link || !ValidBuffer(count, values)) return COMMS_SERIAL_NOT_SENT;
  // The pointer is kept for a later Step, so the caller's buffer must live until the transaction
  // ends.
  link->dest = values;
  link->remaining = count;
  return Send(*link, BuildRtuReadFrame(slave, reg, count), RtuReadWindowMs(count, link->extraChars, link->baud));
}

int RtuMaster::WriteNwait(int handle, uint8_t slave, unsigned int reg, int count, const uint16_t* values) {
  Link* link = FindLink(handle);
  if (!link || !ValidBuffer(count, values)) return COMMS_SERIAL_NOT_SENT;
  link->dest = nullptr;
  link->remaining = 0;
  return Send(*link, BuildRtuWriteFrame(slave, reg, count, values),
              RtuWriteWindowMs(count, link->extraChars, link->baud));
}

int RtuMaster::Step(Link& link, Pending& pending) {
  IRtuPort& io = *ports_[link.port].io;
  // The signed difference survives the wrap: a deadline of 0x10 seen at 0xFFFFFFF0 gives -32, not
  // expired. The deadline tick itself still counts as in time.
  const auto expired = [&] { return static_cast<int32_t>(Now() - link.deadline) > 0; };
  pending = Pending::kNone;
  if (io.OutputQueued() > 0) {
    // A line that never drains (a stuck device) still ends at the deadline.
    if (!expired()) {
      pending = Pending::kTransmitting;
      return COMMS_SERIAL_NOT_FINISHED;
    }
    link.inFlight = false;
    return COMMS_NO_REPLY;
  }
  // Frames that do not answer the request are set aside and the wait goes on: a late reply or
  // another master's traffic on a shared line must not end the transaction.
  while (!link.reply.Answered()) {
    uint8_t byte = 0;
    // The deadline is checked only once no byte can be read, so a reply already received still
    // counts when the caller polls late.
    if (io.InputWaiting() <= 0 || !io.ReadByte(byte)) {
      if (!expired()) {
        pending = Pending::kReceiving;
        return COMMS_SERIAL_NOT_FINISHED;
      }
      link.inFlight = false;
      return link.reply.TimedOut(link.dest, link.remaining);
    }
    link.reply.Push(byte);
  }
  link.inFlight = false;
  return link.reply.Result(link.dest);
}

bool RtuMaster::SetAside(int handle, SetAsideReplies& out) {
  Link* link = FindLink(handle);
  if (!link) return false;
  out = link->reply.SetAside();
  return true;
}

int RtuMaster::Wait(int handle) {
  Link* link = FindLink(handle);
  // A final result clears the flag, so it is reported once; a further Wait returns not sent.
  if (!link || !link->inFlight) return COMMS_SERIAL_NOT_SENT;
  Pending pending;
  return Step(*link, pending);
}

int RtuMaster::Block(int handle, int sent) {
  if (sent != 0) return sent;
  Link* link = FindLink(handle);
  if (!link) return COMMS_SERIAL_NOT_SENT;
  IRtuPort& io = *ports_[link->port].io;
  for (;;) {
    Pending pending;
    const int result = Step(*link, pending);
    if (result != COMMS_SERIAL_NOT_FINISHED) return result;
    if (pending == Pending::kTransmitting) {
      io.WaitForInput(1);  // no reply can come before the request is out
    } else {
      const int32_t left = static_cast<int32_t>(link->deadline - Now());
      // Expiry needs a tick past the deadline, hence the extra millisecond: 250 left waits 251.
      // The lower bound avoids a zero wait that would spin.
      io.WaitForInput(std::clamp<int32_t>(left + 1, 1, 1000));
    }
  }
}

int RtuMaster::Read(int handle, uint8_t slave, unsigned int reg, int count, uint16_t* values) {
  return Block(handle, ReadNwait(handle, slave, reg, count, values));
}

int RtuMaster::Write(int handle, uint8_t slave, unsigned int reg, int count, const uint16_t* values) {
  return Block(handle, WriteNwait(handle, slave, reg, count, values));
}

}  // namespace korvane
