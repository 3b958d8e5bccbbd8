#include "DriveScan.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "CommsClient.h"
#include "CommsStatus.h"
#include "ConnectionFailure.h"
#include "ConnectionText.h"
#include "DataTypePacking.h"
#include "DriveIdentification.h"
#include "MeshlaneChannel.h"
#include "ModbusRtuFrame.h"
#include "ModbusTcpChannel.h"
#include "SerialChannel.h"
#include "korvane_modbus.h"

namespace korvane {

namespace {

// Characters on the wire for one probe: the read request (8), the reply of one register (7)
// and the silent interval of 3.5 characters before and after the reply.
constexpr int kProbeCharacters = 8 + 7 + 7;
// What a drive may take beyond the wire time to start its answer.
constexpr int kSerialMarginMs = 5;
constexpr int kNetworkTimeoutMs = 300;
// Waits while a network link is still opening: its channel has no way to tell when it is up.
constexpr int kOpeningPollMs = 2;
// The largest number of endpoints one host text may stand for (a /16).
constexpr size_t kMaxEndpoints = 65536;

bool IsNetwork(const ScanLink& link) { return link.kind != COMMS_KIND_SERIAL; }

// Something answered, but what came cannot be read: worth a second attempt, and a drive (or
// at least a device) is there if it stays so. On Modbus/TCP a reply whose unit id, function or
// length is not the request's is such an answer (a lost connection shows when it is made again).
bool Garbled(const ScanLink& link, int status, const SetAsideReplies& setAside) {
  if (status == COMMS_TOO_MANY_VALUES || status == COMMS_TOO_FEW_VALUES || status == COMMS_BAD_MESHLANE_REPLY)
    return true;
  if (link.kind == COMMS_KIND_MODBUS_TCP && status == COMMS_NOT_SENT_OR_BAD_REPLY) return true;
  if (status == COMMS_OK || IsDriveCode(status)) return false;
  return setAside.badCrc > 0 || setAside.cutShort > 0 || setAside.stray > 0;
}

std::string GarbledText(int status, const SetAsideReplies& setAside) {
  std::string text = SetAsideText(setAside);
  const auto add = [&text](const char* what) {
    if (!text.empty()) text += ", ";
    text += what;
  };
  if (status == COMMS_TOO_FEW_VALUES) add("a reply with fewer registers than asked for");
  if (status == COMMS_TOO_MANY_VALUES) add("a reply with more registers than asked for");
  if (status == COMMS_BAD_MESHLANE_REPLY) add("a reply with a wrong marker, length or command");
  if (status == COMMS_NOT_SENT_OR_BAD_REPLY)
    add("a reply that does not fit the request (another unit id, function or length)");
  return text;
}

// Modbus/TCP gateways answer for unit ids nobody has: nobody there.
bool GatewayNobody(const ScanLink& link, int status) {
  return link.kind == COMMS_KIND_MODBUS_TCP && (status == 10 || status == 11);
}

std::unique_ptr<CCommsSettings> SettingsFor(const ScanLink& link, int timeoutMs) {
  if (link.kind == COMMS_KIND_SERIAL) {
    auto serial = std::make_unique<CSerialSettings>(link.serialPort, link.baudRate, link.parity);
    // The link waits its own window of a one-register read plus the time-out set: set what
    // makes the whole wait the probe's time-out, and at least one character more.
    const int window = static_cast<int>(RtuReadWindowMs(1, 0, link.baudRate));
    serial->timeoutMs = std::max(1, timeoutMs - window);
    return serial;
  }
  auto net = std::make_unique<CNetSettings>(link.kind, link.host, link.port);
  net->timeoutMs = timeoutMs;
  return net;
}

std::unique_ptr<CCommsChannel> RealChannel(const CCommsSettings& settings, LinkWait wait) {
  switch (settings.kind) {
    case COMMS_KIND_SERIAL:
      return std::make_unique<CSerialChannel>(static_cast<const CSerialSettings&>(settings), std::move(wait));
    case COMMS_KIND_MODBUS_TCP:
      return std::make_unique<CModbusTcpChannel>(static_cast<const CNetSettings&>(settings), std::move(wait));
    case COMMS_KIND_MESHLANE:
      return std::make_unique<CMeshlaneChannel>(static_cast<const CNetSettings&>(settings), std::move(wait));
    default: return nullptr;
  }
}

}  // namespace

int DefaultScanTimeoutMs(const ScanLink& link) {
  if (IsNetwork(link) || link.baudRate <= 0) return kNetworkTimeoutMs;
  const int wire = static_cast<int>(RtuReplyWindowMs(kProbeCharacters, link.baudRate)) + 1;
  // The shortest wait the serial link makes for a one-register read: its own window and one
  // character more.
  const int window = static_cast<int>(RtuReadWindowMs(1, 1, link.baudRate)) + 1;
  return std::max(wire + kSerialMarginMs, window);
}

DriveConnectionChoice ScanHit::Choice() const {
  DriveConnectionChoice c;
  c.kind = link.kind;
  switch (link.kind) {
    case COMMS_KIND_SERIAL:
      c.serialPort = link.serialPort;
      c.serialDevice = link.serialDevice;
      c.baudRate = link.baudRate;
      c.parity = link.parity;
      c.serialDriveAddress = address;
      break;
    case COMMS_KIND_MODBUS_TCP:
      c.tcpAddress = link.host;
      c.tcpPort = link.port;
      c.tcpDriveAddress = address;
      break;
    case COMMS_KIND_MESHLANE:
      c.meshlaneAddress = link.host;
      c.meshlanePort = link.port;
      break;
    default: break;
  }
  return c;
}

void SortInPlanOrder(const ScanPlan& plan, std::vector<ScanHit>& hits) {
  const auto rank = [&plan](const ScanHit& hit) {
    const auto link = std::find(plan.links.begin(), plan.links.end(), hit.link);
    const auto address = std::find(plan.addresses.begin(), plan.addresses.end(), hit.address);
    return std::make_pair(link - plan.links.begin(), address - plan.addresses.begin());
  };
  std::stable_sort(hits.begin(), hits.end(), [&](const ScanHit& a, const ScanHit& b) { return rank(a) < rank(b); });
}

ScanSheet MatchScanHit(const CEdsLibrary& library, const ScanHit& hit) {
  ScanSheet sheet;
  if (hit.answer != EScanAnswer::IDENTIFIED) return sheet;
  if (const auto type = library.GetDriveTypeInfo(hit.identity.driveTypeCode)) sheet.driveTypeName = type->name;
  CModelInfo model;
  sheet.missing = library.MatchDrive(hit.identity, &model, &sheet.sheetPath);
  if (sheet.missing) {
    sheet.sheetPath.clear();
  } else {
    sheet.modelName = model.name;
    sheet.modelSize = model.size;
  }
  return sheet;
}

// ---- the engine -----------------------------------------------------------------------------

// Woken by the links' worker threads whenever a probe's request completes. Shared with the
// listeners, which may run once more while a channel stops.
struct CDriveScan::Notice {
  std::mutex m;
  std::condition_variable cv;
  uint64_t count = 0;
  uint64_t seen = 0;
  void Tell() {
    {
      std::lock_guard<std::mutex> g(m);
      ++count;
    }
    cv.notify_all();
  }
};

struct CDriveScan::Run {
  enum class EState { WAITING, OPENING, PROBING, DONE };
  struct Probe {
    int address = 0;
    int owner = 0;
    int attempts = 0;  // of the request now out
    bool finished = false;
    DriveIdentity identity;
    SetAsideReplies setAside;  // over the attempts of the request now out
  };
  ScanLink link;
  int timeoutMs = 0;
  EState state = EState::WAITING;
  std::unique_ptr<CCommsChannel> channel;
  std::function<bool()> attemptEnded;
  std::vector<Probe> probes;
};

CDriveScan::CDriveScan(ScanPlan plan) : CDriveScan(std::move(plan), RealChannel) { realLinks_ = true; }

CDriveScan::CDriveScan(ScanPlan plan, ChannelSource source)
    : plan_(std::move(plan)), source_(std::move(source)), notice_(std::make_shared<Notice>()) {
  if (plan_.parallel < 1) plan_.parallel = 1;
  runs_.resize(plan_.links.size());
  for (size_t i = 0; i < plan_.links.size(); ++i) {
    Run& run = runs_[i];
    run.link = plan_.links[i];
    run.timeoutMs = TimeoutFor(run.link);
    if (run.link.kind == COMMS_KIND_MESHLANE) {
      run.probes.push_back({});  // the drive behind the endpoint; Meshlane has no addresses
    } else {
      for (int address : plan_.addresses) {
        Run::Probe probe;
        probe.address = address;
        run.probes.push_back(probe);
      }
    }
    total_ += static_cast<int>(run.probes.size());
  }
}

CDriveScan::~CDriveScan() {
  // Every stop is asked for first, so that the joins below each take one wait slice at most.
  for (Run& run : runs_)
    if (run.channel) run.channel->RequestStop();
  for (Run& run : runs_) run.channel.reset();
  retired_.clear();
}

int CDriveScan::TimeoutFor(const ScanLink& link) const {
  return plan_.timeoutMs > 0 ? plan_.timeoutMs : DefaultScanTimeoutMs(link);
}

bool CDriveScan::MayStart(const Run& run) const {
  int serial = 0;
  int network = 0;
  for (const Run& r : runs_) {
    if (r.state != Run::EState::OPENING && r.state != Run::EState::PROBING) continue;
    ++(IsNetwork(r.link) ? network : serial);
  }
  // A serial line carries one request at a time: its settings are tried one after another.
  return IsNetwork(run.link) ? network < plan_.parallel : serial == 0;
}

void CDriveScan::Start(Run& run) {
  if (run.probes.empty()) {
    run.state = Run::EState::DONE;
    return;
  }
  if (realLinks_ && run.link.kind == COMMS_KIND_SERIAL) {
    // A device that cannot be opened would only look like a line where nobody answers.
    ScanHit hit;
    hit.link = run.link;
    if (std::string problem = SerialDeviceProblem(hit.Choice()); !problem.empty()) {
      // Said once per device: its other settings fail alike.
      const bool said = std::any_of(failures_.begin(), failures_.end(), [&](const ScanLinkFailure& f) {
        return f.status == 0 && f.link.kind == COMMS_KIND_SERIAL && f.link.serialPort == run.link.serialPort &&
               f.link.serialDevice == run.link.serialDevice;
      });
      if (said) {
        skipped_ += static_cast<int>(run.probes.size());
        Close(run);
      } else {
        FailLink(run, 0, 0, std::move(problem));
      }
      return;
    }
    // A device named for the scan serves the port from now on, as after the dialog's OK.
    modbus_set_port_device(run.link.serialPort, run.link.serialDevice.c_str());
  }
  const std::unique_ptr<CCommsSettings> settings = SettingsFor(run.link, run.timeoutMs);
  // The channel's constructor returns at once; whether its link came up is asked later.
  std::function<bool()>* ended = &run.attemptEnded;
  run.channel = source_(*settings, [ended](const std::function<bool()>& attemptEnded, int) { *ended = attemptEnded; });
  if (!run.channel) {
    FailLink(run, 0, 0, "the link could not be set up");
    return;
  }
  run.state = Run::EState::OPENING;
}

void CDriveScan::Opened(Run& run) {
  if (!run.channel->IsConnected()) {
    // Nobody takes the connection (Modbus/TCP) or answers the check (Meshlane): nobody there,
    // unless the system refused the link itself.
    const ConnectionFailure failure = DiagnoseConnectionFailure(false, run.channel->LinkError(), 0);
    if (failure.kind == EConnectionFailure::LINK_ERROR) {
      ScanHit hit;
      hit.link = run.link;
      FailLink(run, 0, failure.error, ConnectionFailureText(failure, hit.Choice()));
      return;
    }
    Close(run);
    return;
  }
  run.state = Run::EState::PROBING;
  for (size_t i = 0; i < run.probes.size(); ++i) {
    Run::Probe& probe = run.probes[i];
    probe.owner = run.channel->NewClientId();
    if (!Queue(run, i, kTagDriveId, CCommsClient::kDriveIdRegister)) {
      Close(run);
      return;
    }
    const std::shared_ptr<Notice> notice = notice_;
    run.channel->SetIdleListener(probe.owner, [notice] { notice->Tell(); });
  }
}

bool CDriveScan::Queue(Run& run, size_t probe, const char* tag, int reg) {
  Run::Probe& p = run.probes[probe];
  CCommsRequest request;
  request.owner = p.owner;
  request.tag = tag;
  request.isRead = true;
  request.dataType = COMMS_UNSIGNED_INT16;
  request.driveAddress = run.link.kind == COMMS_KIND_MESHLANE ? 0 : p.address;
  request.reg = reg;
  request.retries = 0;
  ++p.attempts;
  // A follow-up of a probe goes first: the drive that just answered is asked again at once.
  return run.channel->QueueRequest(request, p.attempts > 1 || reg != CCommsClient::kDriveIdRegister ? 1 : 0);
}

void CDriveScan::Finish(Run& run, size_t probe) {
  Run::Probe& p = run.probes[probe];
  if (p.finished) return;
  p.finished = true;
  ++done_;
  if (run.channel && p.owner != 0) run.channel->SetIdleListener(p.owner, {});
}

void CDriveScan::Completed(Run& run, size_t probe, const CCommsRequest& request) {
  Run::Probe& p = run.probes[probe];
  const bool driveId = request.tag == kTagDriveId;
  const int status = request.status;
  p.setAside += request.setAside;
  ScanHit hit;
  hit.link = run.link;
  hit.address = run.link.kind == COMMS_KIND_MESHLANE ? 0 : p.address;
  hit.identity = p.identity;

  if (status == COMMS_SERIAL_NOT_SENT && run.link.kind == COMMS_KIND_SERIAL) {
    // The device no longer opens (unplugged, taken): the rest of this link would fail alike.
    const ConnectionFailure failure = DiagnoseConnectionFailure(true, 0, status);
    FailLink(run, status, 0, ConnectionFailureText(failure, hit.Choice()));
    return;
  }
  if (Garbled(run.link, status, request.setAside)) {
    if (p.attempts < 2) {
      if (Queue(run, probe, request.tag.c_str(), request.reg)) return;
    }
    hit.answer = EScanAnswer::NOT_CLEAN;
    hit.code = status;
    hit.detail = GarbledText(status, p.setAside);
    Finish(run, probe);
    Found(std::move(hit));
    return;
  }
  if (driveId) {
    if (status == COMMS_OK) {
      const DecodedDriveId id = DecodeDriveId(request.value);
      p.identity = {id.driveTypeCode, id.modelCode, 0.0};
      const int versionRegister = CCommsClient::SoftwareVersionRegister(id.driveTypeCode);
      p.attempts = 0;
      p.setAside = {};
      if (versionRegister != 0 && Queue(run, probe, kTagSoftwareVersion, versionRegister)) return;
      hit.identity = p.identity;
      Finish(run, probe);
      Found(std::move(hit));
      return;
    }
    Finish(run, probe);
    if (IsDriveCode(status) && !GatewayNobody(run.link, status)) {
      hit.answer = EScanAnswer::REFUSED;
      hit.code = status;
      Found(std::move(hit));
    }
    return;
  }
  // The software version: the drive is identified whatever this read gives.
  if (status == COMMS_OK) {
    if (const auto version = DecodeSoftwareVersion(p.identity.driveTypeCode, request.value)) {
      hit.identity.softwareVersion = RoundToTenth(*version);
      hit.versionRead = true;
    }
  }
  Finish(run, probe);
  Found(std::move(hit));
}

void CDriveScan::Poll(Run& run) {
  if (run.state == Run::EState::OPENING) {
    if (!run.attemptEnded || run.attemptEnded()) Opened(run);
    return;
  }
  if (run.state != Run::EState::PROBING) return;
  bool open = false;
  for (size_t i = 0; i < run.probes.size() && run.state == Run::EState::PROBING; ++i) {
    if (run.probes[i].finished) continue;
    CCommsRequest request;
    const int taken = run.channel->TakeResult(run.probes[i].owner, request, true);
    if (taken < 0) {
      // The link went down under the scan: nothing more comes from it.
      Close(run);
      return;
    }
    if (taken == 1) Completed(run, i, request);
    if (run.state == Run::EState::PROBING && !run.probes[i].finished) open = true;
  }
  if (run.state == Run::EState::PROBING && !open) Close(run);
}

void CDriveScan::FailLink(Run& run, int status, int error, std::string text) {
  failures_.push_back({run.link, status, error, std::move(text)});
  // The probe whose request showed the failure was sent; the others were not.
  skipped_ += static_cast<int>(
      std::count_if(run.probes.begin(), run.probes.end(), [](const Run::Probe& p) { return !p.finished; }));
  if (status != 0) --skipped_;
  Close(run);
}

void CDriveScan::Close(Run& run) {
  for (size_t i = 0; i < run.probes.size(); ++i) Finish(run, i);
  run.state = Run::EState::DONE;
  run.attemptEnded = nullptr;
  if (!run.channel) return;
  run.channel->RemoveRequests(0);
  run.channel->RequestStop();
  retired_.push_back(std::move(run.channel));
}

void CDriveScan::Found(ScanHit hit) {
  hits_.push_back(std::move(hit));
  if (hitListener_) hitListener_(hits_.back());
}

void CDriveScan::FreeEndedChannels() {
  std::erase_if(retired_, [](const std::unique_ptr<CCommsChannel>& c) { return c->WorkerEnded(); });
}

bool CDriveScan::Step() {
  {
    std::lock_guard<std::mutex> g(notice_->m);
    notice_->seen = notice_->count;
  }
  FreeEndedChannels();
  for (Run& run : runs_) Poll(run);
  if (!cancelled_) {
    for (Run& run : runs_) {
      if (run.state != Run::EState::WAITING || !MayStart(run)) continue;
      Start(run);
      Poll(run);  // a link that opens at once is probed at once
    }
  }
  return std::any_of(runs_.begin(), runs_.end(), [this](const Run& r) {
    return r.state == Run::EState::OPENING || r.state == Run::EState::PROBING ||
           (r.state == Run::EState::WAITING && !cancelled_);
  });
}

bool CDriveScan::WaitForWork(int maxMs) {
  const bool opening =
      std::any_of(runs_.begin(), runs_.end(), [](const Run& r) { return r.state == Run::EState::OPENING; });
  const int wait = opening ? std::min(maxMs, kOpeningPollMs) : maxMs;
  std::unique_lock<std::mutex> lock(notice_->m);
  return notice_->cv.wait_for(lock, std::chrono::milliseconds(std::max(0, wait)),
                              [this] { return notice_->count != notice_->seen; });
}

void CDriveScan::Cancel() {
  cancelled_ = true;
  for (Run& run : runs_) {
    if (run.state == Run::EState::OPENING || run.state == Run::EState::PROBING) {
      // Unfinished probes stay unfinished: Done() shows how far the scan came.
      run.state = Run::EState::DONE;
      run.attemptEnded = nullptr;
      if (run.channel) {
        run.channel->RemoveRequests(0);
        run.channel->RequestStop();
        retired_.push_back(std::move(run.channel));
      }
    }
  }
}

// ---- text parsing ---------------------------------------------------------------------------

namespace {

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t first = part.find_first_not_of(" \t");
    const size_t last = part.find_last_not_of(" \t");
    parts.push_back(first == std::string::npos ? std::string() : part.substr(first, last - first + 1));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

// A whole decimal number; false for anything else (signs, spaces, junk after it).
bool Number(const std::string& text, long& value) {
  if (text.empty() || text.size() > 9) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// "A-B" or "A" with A <= B, both in lo..hi.
bool Span(const std::string& text, long lo, long hi, long& first, long& last, std::string& error) {
  const size_t dash = text.find('-');
  const std::string a = text.substr(0, dash);
  const std::string b = dash == std::string::npos ? a : text.substr(dash + 1);
  if (!Number(a, first) || !Number(b, last)) {
    error = "'" + text + "' is not a number or a range A-B";
    return false;
  }
  if (first < lo || last > hi || first > hi || last < lo) {
    error = "'" + text + "' is outside " + std::to_string(lo) + "-" + std::to_string(hi);
    return false;
  }
  if (first > last) {
    error = "'" + text + "' runs backwards";
    return false;
  }
  return true;
}

bool ParsePorts(const std::string& text, uint16_t& first, uint16_t& last, std::string& error) {
  long a = 0;
  long b = 0;
  if (!Span(text, 1, 65535, a, b, error)) {
    error = "port " + error;
    return false;
  }
  first = static_cast<uint16_t>(a);
  last = static_cast<uint16_t>(b);
  return true;
}

// "A.B.C.D" as a number; false unless it is exactly that.
bool DottedQuad(const std::string& text, uint32_t& value) {
  in_addr addr{};
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) ||
      inet_pton(AF_INET, text.c_str(), &addr) != 1)
    return false;
  value = ntohl(addr.s_addr);
  return true;
}

std::string QuadText(uint32_t value) {
  return std::to_string(value >> 24) + "." + std::to_string((value >> 16) & 255) + "." +
         std::to_string((value >> 8) & 255) + "." + std::to_string(value & 255);
}

}  // namespace

bool ParseAddressRange(const std::string& text, int lo, int hi, std::vector<int>& out, std::string& error) {
  std::vector<int> numbers;
  std::set<int> seen;
  for (const std::string& part : SplitList(text)) {
    if (part.empty()) {
      error = "'" + text + "': an empty entry in the list";
      return false;
    }
    long first = 0;
    long last = 0;
    if (!Span(part, lo, hi, first, last, error)) return false;
    for (long n = first; n <= last; ++n)
      if (seen.insert(static_cast<int>(n)).second) numbers.push_back(static_cast<int>(n));
  }
  out = std::move(numbers);
  return true;
}

bool ParseBaudList(const std::string& text, std::vector<int>& out, std::string& error) {
  std::vector<int> rates;
  for (const std::string& part : SplitList(text)) {
    long rate = 0;
    if (!Number(part, rate) || rate < 300 || rate > 4000000) {
      error = "'" + part + "' is not a baud rate (300 to 4000000)";
      return false;
    }
    if (std::find(rates.begin(), rates.end(), rate) == rates.end()) rates.push_back(static_cast<int>(rate));
  }
  out = std::move(rates);
  return true;
}

bool ParseParityList(const std::string& text, std::vector<ESerialParity>& out, std::string& error) {
  std::vector<ESerialParity> parities;
  for (const std::string& part : SplitList(text)) {
    ESerialParity parity = PARITY_NONE;
    if (!ParseParityName(part, parity)) {
      error = "'" + part + "' is no parity: give none, even or odd";
      return false;
    }
    if (std::find(parities.begin(), parities.end(), parity) == parities.end()) parities.push_back(parity);
  }
  out = std::move(parities);
  return true;
}

bool ParseScanHosts(const std::string& text, uint16_t defaultPort, std::vector<std::pair<std::string, uint16_t>>& out,
                    std::string& error) {
  // IPv6 (bracketed, or bare with several colons) and host names: one host, as the drive
  // commands take it.
  const bool ipv6 = (!text.empty() && text[0] == '[') || std::count(text.begin(), text.end(), ':') > 1;
  if (ipv6) {
    std::string host;
    uint16_t port = 0;
    if (!ParseHostPort(text, defaultPort, host, port, error)) return false;
    out = {{host, port}};
    return true;
  }
  const size_t colon = text.find(':');
  const std::string hostPart = text.substr(0, colon);
  uint16_t firstPort = defaultPort;
  uint16_t lastPort = defaultPort;
  if (colon != std::string::npos && !ParsePorts(text.substr(colon + 1), firstPort, lastPort, error)) {
    error = "'" + text + "': " + error;
    return false;
  }

  std::vector<std::string> hosts;
  const size_t slash = hostPart.find('/');
  const size_t dash = hostPart.find('-');
  uint32_t base = 0;
  if (slash != std::string::npos && DottedQuad(hostPart.substr(0, slash), base)) {
    long bits = 0;
    if (!Number(hostPart.substr(slash + 1), bits) || bits > 32) {
      error = "'" + text + "': the prefix length after / is 0 to 32";
      return false;
    }
    if (bits < 16) {
      error = "'" + text + "': a network larger than /16 is too many hosts to scan";
      return false;
    }
    const uint32_t mask = bits == 0 ? 0 : ~uint32_t{0} << (32 - bits);
    const uint32_t network = base & mask;
    const uint32_t broadcast = network | ~mask;
    // Below /31 the network's own address and its broadcast address are no hosts.
    const uint32_t first = bits < 31 ? network + 1 : network;
    const uint32_t last = bits < 31 ? broadcast - 1 : broadcast;
    for (uint32_t a = first;; ++a) {
      hosts.push_back(QuadText(a));
      if (a == last) break;
    }
  } else if (dash != std::string::npos && slash == std::string::npos && DottedQuad(hostPart.substr(0, dash), base)) {
    long lastOctet = 0;
    const long firstOctet = base & 255;
    if (!Number(hostPart.substr(dash + 1), lastOctet) || lastOctet > 255 || lastOctet < firstOctet) {
      error = "'" + text + "': after the dash give the last address's final number, " + std::to_string(firstOctet) +
              " to 255";
      return false;
    }
    for (long o = firstOctet; o <= lastOctet; ++o) hosts.push_back(QuadText((base & ~uint32_t{255}) | uint32_t(o)));
  } else {
    std::string host;
    uint16_t port = 0;
    if (!ParseHostPort(hostPart, defaultPort, host, port, error)) return false;
    hosts.push_back(host);
  }
  if (hosts.size() * (size_t{lastPort} - firstPort + 1) > kMaxEndpoints) {
    error = "'" + text + "': too many endpoints to scan";
    return false;
  }
  std::vector<std::pair<std::string, uint16_t>> endpoints;
  for (const std::string& host : hosts)
    for (uint32_t port = firstPort; port <= lastPort; ++port) endpoints.emplace_back(host, static_cast<uint16_t>(port));
  out = std::move(endpoints);
  return true;
}

}  // namespace korvane
