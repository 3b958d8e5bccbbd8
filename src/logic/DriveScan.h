#pragma once
// Finding the drives on a link: every address (unit id, endpoint) of a plan is asked for the
// drive's identity, and whoever answers is reported with the settings it answered at. The scan
// only reads: the Drive Id register, then the software version register of the drive type.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CommsChannel.h"
#include "CommsSettings.h"
#include "DriveIdentity.h"
#include "DrivePrompts.h"
#include "EdsLibrary.h"

namespace korvane {

// One link setting to probe addresses on.
struct ScanLink {
  int kind = COMMS_KIND_SERIAL;  // ECommsKind
  int serialPort = 1;            // serial: port number, or 1 with serialDevice set
  std::string serialDevice;      // serial: device path ("" for the port's own)
  int baudRate = 19200;
  ESerialParity parity = PARITY_NONE;
  std::string host;  // Modbus/TCP, Meshlane: numeric address
  uint16_t port = 0;
  bool operator==(const ScanLink&) const = default;
};

struct ScanPlan {
  std::vector<ScanLink> links;  // probed in this order (serial: one setting after another)
  std::vector<int> addresses;   // serial: slave addresses; Modbus/TCP: unit ids; Meshlane: unused
  int timeoutMs = 0;            // per address and attempt; 0: DefaultScanTimeoutMs
  int parallel = 32;            // network links in flight at once
};

// How long one probe waits for its answer, from sending the request to giving up. Serial: the
// request's and the reply's time on the wire at the link's baud rate, the silent intervals
// around them and a small margin (a drive that answers a scan answers at once); the line's
// reply window is never shorter than the serial link's own minimum. Network: a few hundred
// milliseconds (a local network answers within a few).
int DefaultScanTimeoutMs(const ScanLink& link);

enum class EScanAnswer {
  IDENTIFIED,  // the drive gave its identity
  REFUSED,     // it answered the identity read with an exception code
  NOT_CLEAN,   // something answered at that address, but garbled (bad CRC, cut short, wrong count)
};

struct ScanHit {
  ScanLink link;
  int address = 0;  // slave address / unit id (Meshlane: 0)
  EScanAnswer answer = EScanAnswer::IDENTIFIED;
  DriveIdentity identity;                // IDENTIFIED (NOT_CLEAN when only the version read was garbled)
  bool versionRead = false;              // the software version register answered
  int code = 0;                          // REFUSED: exception code; NOT_CLEAN: status of the last attempt
  std::string detail;                    // NOT_CLEAN: what came instead ("2 replies with a bad CRC")
  DriveConnectionChoice Choice() const;  // the Drive Connection dialog's values for this drive
};

// What the library has for an identified drive. Hits that were not identified match nothing
// and leave every field empty.
struct ScanSheet {
  std::optional<EMissingKind> missing;  // none: a sheet matches
  std::string sheetPath, driveTypeName, modelName, modelSize;
};
ScanSheet MatchScanHit(const CEdsLibrary& library, const ScanHit& hit);

// A link that could not be used at all: a serial device that is missing or not permitted, a
// socket the system refuses. `status` is the request status that showed it (0 when the link
// was found unusable before anything was sent), `error` the system's error number when known.
struct ScanLinkFailure {
  ScanLink link;
  int status = 0;
  int error = 0;
  std::string text;
};

// Runs a plan on the links' own worker threads; the caller drives it with Step (a window from
// a timer, a command line between WaitForWork calls). Nothing here blocks: channels are made
// without waiting for their link, and every outcome is taken when it is there.
class CDriveScan {
 public:
  using ChannelSource = std::function<std::unique_ptr<CCommsChannel>(const CCommsSettings&, LinkWait)>;
  explicit CDriveScan(ScanPlan plan);               // real channels
  CDriveScan(ScanPlan plan, ChannelSource source);  // test seam
  ~CDriveScan();                                    // stops every link still open
  CDriveScan(const CDriveScan&) = delete;
  CDriveScan& operator=(const CDriveScan&) = delete;

  // Does what can be done now without blocking; true while work remains.
  bool Step();
  // Sleeps until a link has news or `maxMs` passed (for a program without an event loop).
  // True when there was news.
  bool WaitForWork(int maxMs);
  // No new probes; open links stop.
  void Cancel();
  int Done() const { return done_; }    // probes finished (progress)
  int Total() const { return total_; }  // probes planned
  // Probes sent: those finished, less those a link that failed never carried.
  int Probed() const { return done_ - skipped_; }
  const std::vector<ScanHit>& Hits() const { return hits_; }  // in the order found
  const std::vector<ScanLinkFailure>& LinkFailures() const { return failures_; }
  // Told of each hit as it is found, from Step.
  void SetHitListener(std::function<void(const ScanHit&)> listener) { hitListener_ = std::move(listener); }
  // The time-out the plan's probes on `link` use.
  int TimeoutFor(const ScanLink& link) const;

 private:
  struct Run;  // one link of the plan with its channel and probes
  struct Notice;

  bool MayStart(const Run& run) const;
  void Start(Run& run);
  void Poll(Run& run);
  void Opened(Run& run);
  // Handles one completion of a probe of `run`.
  void Completed(Run& run, size_t probe, const CCommsRequest& request);
  bool Queue(Run& run, size_t probe, const char* tag, int reg);
  void Finish(Run& run, size_t probe);
  void FailLink(Run& run, int status, int error, std::string text);
  // Ends the run: its unfinished probes count as done, its channel stops.
  void Close(Run& run);
  void Found(ScanHit hit);
  void FreeEndedChannels();

  ScanPlan plan_;
  ChannelSource source_;
  bool realLinks_ = false;  // serial devices are checked, and named to the serial library
  std::shared_ptr<Notice> notice_;
  std::vector<Run> runs_;
  std::vector<std::unique_ptr<CCommsChannel>> retired_;
  std::vector<ScanHit> hits_;
  std::vector<ScanLinkFailure> failures_;
  std::function<void(const ScanHit&)> hitListener_;
  int done_ = 0;
  int skipped_ = 0;
  int total_ = 0;
  bool cancelled_ = false;
};

// Text parsing; each gives false with a short reason (for "--addresses 300" etc.).
// "1-247", "1,5,10-20": every number within lo..hi, in the order given, each once.
bool ParseAddressRange(const std::string& text, int lo, int hi, std::vector<int>& out, std::string& error);
// "9600,19200".
bool ParseBaudList(const std::string& text, std::vector<int>& out, std::string& error);
// "none,even,odd".
bool ParseParityList(const std::string& text, std::vector<ESerialParity>& out, std::string& error);
// "HOST[:PORT]", "A.B.C.D-E[:PORT]" (last octet range), "A.B.C.D/NN[:PORT]" (CIDR, network and
// broadcast left out for NN < 31), also "HOST:PORT-PORT" for Meshlane port ranges. Out:
// numeric hosts and ports, in order.
bool ParseScanHosts(const std::string& text, uint16_t defaultPort, std::vector<std::pair<std::string, uint16_t>>& out,
                    std::string& error);

}  // namespace korvane
