#pragma once
#include <netinet/in.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SimMbapFramer.h"
#include "SimRtuFramer.h"

namespace korvane {

class SimDrive;
class SimFaults;

// A line setting: the baud rate and the parity ('N', 'O' or 'E').
struct SimLineSetting {
  int baud = 0;
  char parity = 'N';
  bool operator==(const SimLineSetting&) const = default;
};

// One drive on the simulator's links. The address is its RTU slave address and its Modbus/TCP
// unit id; on Meshlane every drive has a UDP port of its own.
struct SimServedDrive {
  uint8_t address = 1;
  SimDrive* drive = nullptr;
  SimFaults* faults = nullptr;
  // baud > 0: on a pseudo-terminal the drive hears the master only while the terminal is set
  // to this rate and parity; on a serial device only when the device's own setting is this.
  SimLineSetting serial;
};

struct SimServerOptions {
  std::string bindAddress = "127.0.0.1";
  int tcpPort = -1;        // < 0: no Modbus/TCP
  int meshlanePort = -1;   // < 0: no Meshlane
  std::string rtuDevice;   // serial device to serve Modbus RTU on
  bool rtuPty = false;     // serve Modbus RTU on a pseudo-terminal of our own
  std::string rtuPtyLink;  // symbolic link to the pseudo-terminal ("" for none)
  int baud = 19200;
  char parity = 'N';     // 'N', 'O' or 'E'
  uint8_t address = 1;   // the one drive's address when built with a single drive
  int tickMs = 50;       // motor model step
  int turnaroundMs = 0;  // the drive's time to answer, on every protocol
  int lineBaud = 0;      // > 0: RTU replies leave when a line at this rate would have carried them
  bool verbose = false;  // one line per request on stderr
};

// The drives' network and serial side: one single-threaded poll() loop serving every
// configured protocol for every drive, the motor models' clock and the delayed replies.
// One RTU line carries every drive (each answers its own address); Modbus/TCP serves them
// on one port by unit id, and with several drives answers a unit id nobody has with
// exception 11 as a gateway does; Meshlane gives each drive its own UDP port.
class SimServer {
 public:
  SimServer(SimDrive& drive, SimFaults& faults, SimServerOptions options);
  // One or more drives at distinct addresses; the line-wide faults (echo, delay) are the first
  // drive's.
  SimServer(std::vector<SimServedDrive> drives, SimServerOptions options);
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  // Opens every configured endpoint. False with a reason when one cannot be opened.
  bool Open(std::string& error);
  // What was opened, one line each ("tcp 35111", "meshlane 48556 10" (port and drive address),
  // "pty /dev/pts/4" ...).
  const std::vector<std::string>& Endpoints() const { return endpoints_; }
  // Serves until `stopFd` becomes readable.
  void Run(int stopFd);
  // Called after a request that made a drive store values permanently.
  void SetStoreListener(std::function<void(const SimServedDrive&)> listener) { storeListener_ = std::move(listener); }
  // How the line's master has set the pseudo-terminal now (the kernel keeps the rate and the
  // odd-parity flag of a pseudo-terminal but drops its parity-enable flag, so even parity
  // reads as none there). False when there is no pseudo-terminal.
  bool PtySetting(SimLineSetting& setting) const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Client {
    int fd = -1;
    uint64_t id = 0;
    SimMbapFramer framer;
    std::vector<uint8_t> out;
  };
  enum EChannel { CH_TCP, CH_UDP, CH_RTU };
  struct Pending {
    Clock::time_point due;
    EChannel channel;
    uint64_t clientId = 0;
    size_t drive = 0;  // CH_UDP: whose socket
    sockaddr_in peer{};
    std::vector<uint8_t> bytes;
  };
  struct Served {
    SimServedDrive d;
    int udpFd = -1;
    // Meshlane: the last reply and its peer, sent again late when stale replies are asked for.
    std::vector<uint8_t> lastUdpReply;
    sockaddr_in lastUdpPeer{};
  };

  bool OpenTcp(std::string& error);
  bool OpenUdp(Served& s, int port, std::string& error);
  bool OpenPty(std::string& error);
  bool OpenDevice(std::string& error);
  void CloseAll();

  void Accept();
  void ReadClient(Client& c);
  void ReadUdp(size_t index);
  // The drive at `address`, or nullptr.
  Served* Find(uint8_t address);
  // Whether the drive hears RTU frames sent while the line was set as `line`.
  bool Hears(const Served& s, const SimLineSetting& line) const;
  // Runs `handle` for a drive and tells the store listener when it stored values.
  template <typename Handle>
  bool Handled(Served& s, Handle&& handle);
  void ReadRtu();
  void TakeRtuFrames(bool silence);
  // Sends a reply once the configured delay, the turnaround and `lineMicros` have passed.
  void Schedule(EChannel channel, uint64_t clientId, const sockaddr_in* peer, std::vector<uint8_t> bytes,
                long long lineMicros = 0, size_t drive = 0);
  void Deliver(const Pending& p);
  void SendUdp(const Served& s, const sockaddr_in& peer, const std::vector<uint8_t>& bytes);
  void FlushClient(Client& c);
  void FlushRtu();
  void Log(const char* fmt, ...) const;

  std::vector<Served> drives_;
  std::array<int, 256> byAddress_;         // index into drives_, -1 for none
  const SimFaults* lineFaults_ = nullptr;  // the faults of the line itself (echo, delay)
  SimServerOptions options_;
  std::function<void(const SimServedDrive&)> storeListener_;
  std::vector<std::string> endpoints_;

  int listenFd_ = -1;
  std::vector<std::unique_ptr<Client>> clients_;
  uint64_t nextClientId_ = 1;

  int rtuFd_ = -1;
  int ptySlaveFd_ = -1;  // held open so the master never sees a hang-up between clients
  std::string ptyPath_;
  bool linkCreated_ = false;
  SimRtuFramer rtuFramer_;
  SimLineSetting rtuFrameSetting_;  // how the line was set when the buffered frame began
  std::vector<uint8_t> rtuOut_;
  Clock::time_point rtuLastByte_{};
  Clock::duration rtuGap_{};
  Clock::time_point rtuRetryAt_{};  // device lost: when to try to open it again

  std::deque<Pending> pending_;
};

}  // namespace korvane
