#pragma once
#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "SimMbapFramer.h"
#include "SimRtuFramer.h"

namespace korvane {

class SimDrive;
class SimFaults;

struct SimServerOptions {
  std::string bindAddress = "127.0.0.1";
  int tcpPort = -1;        // < 0: no Modbus/TCP
  int meshlanePort = -1;   // < 0: no Meshlane
  std::string rtuDevice;   // serial device to serve Modbus RTU on
  bool rtuPty = false;     // serve Modbus RTU on a pseudo-terminal of our own
  std::string rtuPtyLink;  // symbolic link to the pseudo-terminal ("" for none)
  int baud = 19200;
  char parity = 'N';     // 'N', 'O' or 'E'
  uint8_t address = 1;   // RTU slave address and Modbus/TCP unit id
  int tickMs = 50;       // motor model step
  int turnaroundMs = 0;  // the drive's time to answer, on every protocol
  int lineBaud = 0;      // > 0: RTU replies leave when a line at this rate would have carried them
  bool verbose = false;  // one line per request on stderr
};

// The drive's network and serial side: one single-threaded poll() loop serving every
// configured protocol, the motor model's clock and the delayed replies.
class SimServer {
 public:
  SimServer(SimDrive& drive, SimFaults& faults, SimServerOptions options);
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  // Opens every configured endpoint. False with a reason when one cannot be opened.
  bool Open(std::string& error);
  // What was opened, one line each ("tcp 35111", "meshlane 48556", "pty /dev/pts/4" ...).
  const std::vector<std::string>& Endpoints() const { return endpoints_; }
  // Serves until `stopFd` becomes readable.
  void Run(int stopFd);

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
    sockaddr_in peer{};
    std::vector<uint8_t> bytes;
  };

  bool OpenTcp(std::string& error);
  bool OpenUdp(std::string& error);
  bool OpenPty(std::string& error);
  bool OpenDevice(std::string& error);
  void CloseAll();

  void Accept();
  void ReadClient(Client& c);
  void ReadUdp();
  void ReadRtu();
  void TakeRtuFrames(bool silence);
  // Sends a reply once the configured delay, the turnaround and `lineMicros` have passed.
  void Schedule(EChannel channel, uint64_t clientId, const sockaddr_in* peer, std::vector<uint8_t> bytes,
                long long lineMicros = 0);
  void Deliver(const Pending& p);
  void SendUdp(const sockaddr_in& peer, const std::vector<uint8_t>& bytes);
  void FlushClient(Client& c);
  void FlushRtu();
  void Log(const char* fmt, ...) const;

  SimDrive& drive_;
  SimFaults& faults_;
  SimServerOptions options_;
  std::vector<std::string> endpoints_;

  int listenFd_ = -1;
  std::vector<std::unique_ptr<Client>> clients_;
  uint64_t nextClientId_ = 1;
  int udpFd_ = -1;
  // Meshlane: the last reply and its peer, sent again late when stale replies are asked for.
  std::vector<uint8_t> lastUdpReply_;
  sockaddr_in lastUdpPeer_{};

  int rtuFd_ = -1;
  int ptySlaveFd_ = -1;  // held open so the master never sees a hang-up between clients
  std::string ptyPath_;
  bool linkCreated_ = false;
  SimRtuFramer rtuFramer_;
  std::vector<uint8_t> rtuOut_;
  Clock::time_point rtuLastByte_{};
  Clock::duration rtuGap_{};
  Clock::time_point rtuRetryAt_{};  // device lost: when to try to open it again

  std::deque<Pending> pending_;
};

}  // namespace korvane
