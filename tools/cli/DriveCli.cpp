// The drive connection shared by the drive commands: options, prompts without windows, the
// session, and bounded waits for the requests it queues.
#include "DriveCli.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <thread>

#include "CliCommon.h"
#include "CommsStatus.h"
#include "InstallPaths.h"
#include "MeshlaneExchange.h"
#include "MissingSheet.h"
#include "NumericLocale.h"
#include "ParamScaling.h"
#include "ParamTransfer.h"
#include "SerialAccess.h"
#include "SerialDevices.h"
#include "Strings.h"

namespace korvane::cli {

namespace {

constexpr int kPollMs = 5;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool ParseInt(const std::string& text, long lo, long hi, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  value = v;
  return true;
}

// The parities by name, with the connection choice's codes: one table for reading the
// option and for naming the connection.
struct Parity {
  const char* name;
  ESerialParity code;
};
constexpr Parity kParities[] = {{"odd", PARITY_ODD}, {"even", PARITY_EVEN}, {"none", PARITY_NONE}};

const char* ParityName(ESerialParity code) {
  for (const Parity& p : kParities)
    if (p.code == code) return p.name;
  return "unknown";
}

}  // namespace

std::string EntryNames(const CParamInfo& p, const std::string& language) {
  std::string names;
  for (const CEnumEntry& e : p.GetEntries()) {
    names += (names.empty() ? "" : ", ") + std::string(e.texts.Lookup(language).value_or(""));
  }
  return names;
}

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  std::string out;
  for (char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string StatusText(int status) {
  static const std::map<int, const char*> kExceptions = {{1, "illegal function"},
                                                         {2, "illegal data address"},
                                                         {3, "illegal data value"},
                                                         {4, "drive failure"},
                                                         {6, "drive busy"}};
  switch (status) {
    case COMMS_OK: return "success";
    case COMMS_NO_REPLY: return "no reply in time";
    case COMMS_SERIAL_NOT_SENT: return "serial link not open, or the request could not be sent";
    case COMMS_TOO_MANY_VALUES: return "more register values than requested";
    case COMMS_BAD_REPLY_HEADER: return "no valid reply header (time-out or connection lost)";
    case COMMS_BAD_MESHLANE_REPLY: return "malformed Meshlane reply";
    case COMMS_NOT_SENT_OR_BAD_REPLY: return "request not sent or reply not valid";
    case COMMS_RECONNECT_FAILED: return "connection lost and could not be made again";
    case COMMS_CHECK_REFUSED: return "Meshlane connection check refused";
    case COMMS_VALUE_NOT_CARRIED: return "the link cannot carry this data type; nothing was sent";
    case COMMS_REGISTER_OUT_OF_RANGE: return "register number outside the Modbus range; nothing was sent";
    case kIdentifyFailed: return "the connection could not be used";
    default: break;
  }
  if (status >= 1 && status <= 255) {
    auto it = kExceptions.find(status);
    return FormatC("exception %d", status) + (it != kExceptions.end() ? std::string(" (") + it->second + ")" : "");
  }
  // Meshlane hands a receive error over as its base plus errno (a drive gone from a UDP
  // port answers "Connection refused").
  if (status > kMeshlaneSocketErrorBase && status < kMeshlaneSocketErrorBase + 4096)
    return FormatC("socket error %d (%s)", status, std::strerror(status - kMeshlaneSocketErrorBase));
  if (status > 255) return FormatC("socket error %d", status);
  return FormatC("error %d", status);
}

void AddDriveOptions(CLI::App& cmd, DriveOptions& o) {
  cmd.add_option("--tcp", o.tcp, "drive on Modbus/TCP at HOST[:PORT] (default port 502)")->group("Connection");
  cmd.add_option("--meshlane", o.meshlane, "drive on Meshlane at HOST[:PORT] (default port 48556)")
      ->group("Connection");
  cmd.add_option("--serial", o.serial, "drive on serial Modbus RTU at COMn or a device path")->group("Connection");
  cmd.add_option("--baud", o.baud, "serial baud rate (default 9600)")->group("Connection");
  cmd.add_option("--parity", o.parity, "serial parity: none, odd or even (default even)")->group("Connection");
  cmd.add_option("--address", o.address, "drive address / unit id (default 10; Meshlane uses none)")
      ->group("Connection");
  cmd.add_option("--retries", o.retries, "extra attempts after a failed request (default 1)")->group("Connection");
  cmd.add_flag("--demo", o.demo, "no drive: the built-in demo drive answers reads")->group("Connection");
  cmd.add_option("--eds-dir", o.edsDir, "data-sheet directory (default: the installation's)")->group("Connection");
}

bool ParseHostPort(const std::string& text, uint16_t defaultPort, std::string& address, uint16_t& port,
                   std::string& error) {
  std::string host = text;
  port = defaultPort;
  const size_t colon = text.rfind(':');
  if (colon != std::string::npos) {
    long p = 0;
    if (!ParseInt(text.substr(colon + 1), 1, 65535, p)) {
      error = "'" + text + "': the port must be a number from 1 to 65535";
      return false;
    }
    port = static_cast<uint16_t>(p);
    host = text.substr(0, colon);
  }
  if (host.empty()) {
    error = "'" + text + "': no host";
    return false;
  }
  in_addr numeric{};
  if (inet_pton(AF_INET, host.c_str(), &numeric) == 1) {
    address = host;
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
    error = "'" + host + "': unknown host";
    return false;
  }
  char buf[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, buf, sizeof buf);
  freeaddrinfo(found);
  address = buf;
  return true;
}

bool MakeConnectionChoice(const DriveOptions& o, DriveConnectionChoice& choice, std::string& error) {
  const int ways = !o.tcp.empty() + !o.meshlane.empty() + !o.serial.empty() + (o.demo ? 1 : 0);
  if (ways != 1) {
    error = "give exactly one of --tcp, --meshlane, --serial or --demo";
    return false;
  }
  if (o.address < 0 || o.address > 255) {
    error = FormatC("--address %d: a drive address is 0 to 255", o.address);
    return false;
  }
  if (o.retries < 0 || o.retries > 100) {
    error = FormatC("--retries %d: give 0 to 100", o.retries);
    return false;
  }
  choice = DriveConnectionChoice{};
  if (o.demo) {
    choice.demo = true;
    return true;
  }
  if (!o.tcp.empty()) {
    choice.kind = COMMS_KIND_MODBUS_TCP;
    choice.tcpDriveAddress = o.address;
    return ParseHostPort(o.tcp, CNetSettings::kDefaultModbusTcpPort, choice.tcpAddress, choice.tcpPort, error);
  }
  if (!o.meshlane.empty()) {
    choice.kind = COMMS_KIND_MESHLANE;
    return ParseHostPort(o.meshlane, CNetSettings::kDefaultMeshlanePort, choice.meshlaneAddress, choice.meshlanePort,
                         error);
  }
  choice.kind = COMMS_KIND_SERIAL;
  choice.serialDriveAddress = o.address;
  if (o.baud <= 0) {
    error = FormatC("--baud %d: not a baud rate", o.baud);
    return false;
  }
  choice.baudRate = o.baud;
  const std::string parity = Lower(o.parity);
  const auto known =
      std::find_if(std::begin(kParities), std::end(kParities), [&](const Parity& p) { return parity == p.name; });
  if (known == std::end(kParities)) {
    error = "--parity " + o.parity + ": give none, odd or even";
    return false;
  }
  choice.parity = known->code;
  long port = 0;
  if (Lower(o.serial).rfind("com", 0) == 0 && ParseInt(o.serial.substr(3), 1, 10, port)) {
    choice.serialPort = static_cast<int>(port);
  } else if (o.serial.find('/') != std::string::npos) {
    // A device path stands in for port 1, the way a configured port would.
    setenv("KORVANE_COM1", o.serial.c_str(), 1);
    choice.serialPort = 1;
  } else {
    error = "--serial " + o.serial + ": give COM1 to COM10 or a device path";
    return false;
  }
  return true;
}

std::string SerialDeviceProblem(const DriveConnectionChoice& choice) {
  if (choice.demo || choice.kind != COMMS_KIND_SERIAL) return {};
  return CheckSerialDevice(ResolveSerialDevice(choice.serialPort));
}

int CCliMessages::ShowMessageBox(int number, const MessageBoxSpec& box) {
  PrintError(OneLine(box.text) + FormatC(" (message %d)", number));
  return box.flags == MB_OK ? IDOK : IDCANCEL;
}

int CCliMessages::ShowDontShowAgain(int messageNumber, int, int, bool* dontShowAgain) {
  if (dontShowAgain) *dontShowAgain = false;
  PrintError(OneLine(LoadString(messageNumber)));
  return IDOK;
}

bool CCliDrivePrompts::RunConnectionDialog(DriveConnectionChoice& choice) {
  choice = choice_;
  return true;
}

int CCliDrivePrompts::ShowCheckingConnection(const std::function<int()>& poll) {
  PrintError("waiting for the drive to answer...");
  const auto end = std::chrono::steady_clock::now() + limit_;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdentifyPollMs));
    const int r = poll();
    if (r != kIdentifyRunning) return r;
    if (std::chrono::steady_clock::now() >= end) {
      timedOut_ = true;
      return kCheckCancelled;
    }
  }
}

CDriveContext::CDriveContext(const DriveOptions& options) : options_(options) {
  std::string error;
  if (!MakeConnectionChoice(options_, choice_, error)) {
    // Checked again by the caller before anything else; keep the choice harmless meanwhile.
    choice_ = DriveConnectionChoice{};
    choice_.kind = -1;
  }
  // Every identity request may use all its attempts, and there are two of them.
  prompts_ = std::make_unique<CCliDrivePrompts>(choice_, QuietLimit() * 2);
  session_ = std::make_unique<CDriveSession>(holder_, &messages_, prompts_.get());
}

CDriveContext::~CDriveContext() {
  set_.reset();
  session_.reset();
}

std::chrono::milliseconds CDriveContext::QuietLimit() const {
  return std::chrono::milliseconds(2000 + (options_.retries + 1) * 4000);
}

std::string CDriveContext::Describe() const {
  if (choice_.demo) return "the demo drive";
  switch (choice_.kind) {
    case COMMS_KIND_MODBUS_TCP:
      return FormatC("Modbus/TCP %s:%u unit %d", choice_.tcpAddress.c_str(), choice_.tcpPort, choice_.tcpDriveAddress);
    case COMMS_KIND_MESHLANE: return FormatC("Meshlane %s:%u", choice_.meshlaneAddress.c_str(), choice_.meshlanePort);
    case COMMS_KIND_SERIAL:
      return FormatC("serial %s, %d baud, parity %s, address %d", options_.serial.c_str(), choice_.baudRate,
                     ParityName(choice_.parity), choice_.serialDriveAddress);
    default: return "no connection";
  }
}

bool CDriveContext::Identify(DriveIdentity& identity) {
  std::string error;
  DriveConnectionChoice unused;
  if (!MakeConnectionChoice(options_, unused, error)) {
    PrintError(error);
    return false;
  }
  // A device that cannot be opened would only show as a drive that does not answer.
  if (const std::string problem = SerialDeviceProblem(choice_); !problem.empty()) {
    PrintError(problem);
    return false;
  }
  const std::string dir = options_.edsDir.empty() ? GetEdsDir() : options_.edsDir;
  library_.Scan(dir.empty() || dir.back() == '/' ? dir : dir + "/");

  if (!session_->RunConnectionDialog()) {
    PrintError("cannot set up the connection: " + Describe());
    return false;
  }
  if (session_->IsDemoMode()) {
    // The demo drive always is this one.
    identity = DriveIdentity{4, 1, 3.7};
    return true;
  }
  if (!session_->CheckDrive(true, options_.retries, &identity)) {
    const int result = session_->GetLastCheckResult();
    if (prompts_->TimedOut()) {
      PrintError(FormatC("identification failed: no answer within %lld s from ",
                         static_cast<long long>(QuietLimit().count() * 2 / 1000)) +
                 Describe());
    } else {
      PrintError("identification failed at " + Describe() + ": " + StatusText(result));
    }
    return false;
  }
  identity.softwareVersion = RoundToTenth(identity.softwareVersion);
  return true;
}

bool CDriveContext::Open() {
  DriveIdentity identity;
  if (!Identify(identity)) {
    SetExitStatus(kExitUsage);
    return false;
  }
  auto set = std::make_unique<CParamSet>(&library_);
  try {
    set->CreateForDrive(identity);
  } catch (const CKPFException& e) {
    const int missing = MissingKindOf(e);
    const std::string what = missing != 0 ? std::string("no data sheet supports this ") + MissingKindText(missing)
                                          : FormatC("the data sheet cannot be used (error %d/%d)", e.code, e.subCode);
    PrintError(what + FormatC(" (drive type %d, model %d, software version %.1f)", identity.driveTypeCode,
                              identity.modelCode, identity.softwareVersion));
    SetExitStatus(kExitFailed);
    return false;
  }
  const CEdsFile* sheet = set->GetEdsFile();
  if (sheet && !sheet->SupportsLanguage(language_) && !sheet->GetSupportedLanguages().empty()) {
    language_ = sheet->GetSupportedLanguages().front();
  }
  set_ = std::move(set);
  session_->SetDemoParamSet(set_.get());
  return true;
}

bool CDriveContext::FindParams(const std::vector<std::string>& names, std::vector<const CParamInfo*>& params) {
  params.clear();
  for (const std::string& n : names) {
    const CParamInfo* p = set_->FindParamInfo(n);
    if (!p) {
      PrintError("unknown parameter '" + n + "': the drive's data sheet has no such name");
      SetExitStatus(kExitUsage);
      return false;
    }
    params.push_back(p);
  }
  return true;
}

std::string CDriveContext::LongName(const std::string& name) const {
  const CParamInfo* p = set_ ? set_->FindParamInfo(name) : nullptr;
  std::string text;
  if (p && p->GetLongName(language_, text) && !text.empty()) return text;
  return name;
}

std::string CDriveContext::ValueWithUnit(const std::string& name) const {
  const std::string value = ValueText(*set_, name, language_);
  const std::string unit = UnitText(*set_, name, language_);
  // A special value's name stands alone ("Off", not "Off s").
  const CParamInfo* p = set_->FindParamInfo(name);
  const bool named =
      p && p->IsNumerical() && value != FormatDouble(p->GetDisplayFormat().c_str(), set_->GetValue(name));
  return unit.empty() || named ? value : value + " " + unit;
}

void CDriveContext::Fail(const std::string& text, const std::string& brief) {
  if (quiet_) {
    lastFailure_ = brief.empty() ? text : brief;
    return;
  }
  PrintError(text);
  SetExitStatus(kExitUsage);
}

void CDriveContext::ReportCommsError(const CCommsRequest& request) {
  const int message = CDriveSession::CommsErrorMessage(request.status);
  Fail(FormatC("Comms Error %d: ", request.status) + OneLine(LoadString(message)) + " " + LongName(request.tag) + " [" +
           request.tag + "]: " + StatusText(request.status) + " (" + Describe() + ")",
       request.tag + ": " + StatusText(request.status));
}

void CDriveContext::NoteUnstored(const CCommsRequest& request) {
  const auto it = storeNames_.find(static_cast<int>(request.value));
  unstored_.emplace_back(it != storeNames_.end() ? it->second : FormatC("register %d", static_cast<int>(request.value)),
                         request.status);
}

bool CDriveContext::Collect(size_t expected, std::vector<CCommsRequest>& done) {
  auto last = std::chrono::steady_clock::now();
  while (done.size() < expected) {
    CCommsRequest r;
    const int taken = session_->NextCompletion(r);
    if (taken == 1) {
      if (r.tag == kTagEEProm) {
        // The write before it went through; the transfer goes on and says so at its end.
        NoteUnstored(r);
        last = std::chrono::steady_clock::now();
        continue;
      }
      if (r.status != 0) {
        ReportCommsError(r);
        session_->FlushRequests();
        return false;
      }
      done.push_back(r);
      last = std::chrono::steady_clock::now();
      continue;
    }
    if (taken == -1) {
      Fail("the connection was lost (" + Describe() + ")", "the connection was lost");
      return false;
    }
    if (std::chrono::steady_clock::now() - last > QuietLimit()) {
      const std::string what = FormatC("the drive stopped answering: no reply within %lld s",
                                       static_cast<long long>(QuietLimit().count() / 1000));
      Fail(what + " (" + Describe() + ")", what);
      session_->FlushRequests();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  return true;
}

bool CDriveContext::ReadIntoSet(const std::vector<std::string>& names) {
  // Linked scaling operands first, so every value converts with the drive's own operands.
  const std::vector<std::string> order = TransferOrder(*set_, names);
  std::vector<const CParamInfo*> reads;
  for (const std::string& n : order) {
    const CParamInfo* p = set_->FindParamInfo(n);
    const bool requested = std::find(names.begin(), names.end(), n) != names.end();
    if (!p || !p->IsReadable()) {
      if (requested) {
        PrintError("'" + n + "' cannot be read: its access is " +
                   (p ? AccessTypeKeyword(p->GetAccess()) : std::string("unknown")));
        SetExitStatus(kExitUsage);
        return false;
      }
      continue;  // a constant operand: the sheet's value stands
    }
    reads.push_back(p);
  }
  for (const CParamInfo* p : reads) {
    // In demo mode nothing is queued on a channel, yet the demo drive answers.
    if (!session_->QueueDriveRead(p, options_.retries) && !session_->IsDemoMode()) {
      Fail("cannot queue the read of " + p->GetSystemName() + ": the connection is closed (" + Describe() + ")",
           "the connection is closed");
      session_->FlushRequests();
      return false;
    }
  }
  std::vector<CCommsRequest> done;
  if (!Collect(reads.size(), done)) return false;
  std::map<std::string, double> raw;
  for (const CCommsRequest& r : done) raw[r.tag] = r.value;
  for (const CParamInfo* p : reads) {
    auto it = raw.find(p->GetSystemName());
    if (it != raw.end()) set_->SetValueFromDrive(p->GetSystemName(), it->second);
  }
  return true;
}

bool CDriveContext::WriteAll(const std::vector<Write>& writes, bool store) {
  if (session_->IsDemoMode()) {
    PrintError("the demo drive only answers reads; nothing was written");
    SetExitStatus(kExitUsage);
    return false;
  }
  const uint8_t driveType = set_->GetDriveTypeCode();
  storeNames_.clear();
  unstored_.clear();
  size_t written = 0;
  for (const Write& w : writes) {
    if (store) storeNames_[w.param->GetModbusAddress()] = w.param->GetSystemName();
    if (!session_->QueueDriveWrite(driveType, w.param, w.raw, store, options_.retries)) {
      PrintError("cannot queue the write of " + w.param->GetSystemName() + ": " +
                 (w.param->IsWritable() ? "the connection is closed (" + Describe() + ")"
                                        : std::string("its access is ") + AccessTypeKeyword(w.param->GetAccess())));
      session_->FlushRequests();
      SetExitStatus(kExitUsage);
      return false;
    }
    std::vector<CCommsRequest> done;
    if (!Collect(1, done)) {
      if (writes.size() > 1) PrintError(FormatC("wrote %zu of %zu parameters", written, writes.size()));
      return false;
    }
    ++written;
  }
  // The store requests complete silently after their writes; leaving before they ran would
  // lose them.
  auto last = std::chrono::steady_clock::now();
  while (session_->CountOutstanding() > 0) {
    if (std::chrono::steady_clock::now() - last > QuietLimit()) {
      PrintError("the drive did not take the store request in time (" + Describe() + ")");
      session_->FlushRequests();
      SetExitStatus(kExitUsage);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  CCommsRequest r;
  while (session_->NextCompletion(r) == 1) {
    if (r.tag == kTagEEProm) NoteUnstored(r);
  }
  for (const auto& [name, status] : unstored_)
    PrintError("not stored: " + LongName(name) + " [" + name + "] (" + StatusText(status) +
               "): the drive refused the store request and keeps the value only until it is switched off (" +
               Describe() + ")");
  if (!unstored_.empty()) {
    SetExitStatus(kExitUsage);
    return false;
  }
  return true;
}

}  // namespace korvane::cli
