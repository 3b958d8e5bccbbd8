// korvane-cli plant backup | diff | restore: every drive of a machine at once. The drives come
// from a scan (drive scan --json); each is read, compared or written by the same per-drive
// operations as drive read, Compare with Drive and drive write, one drive after another, and
// one drive that fails does not stop the others. DIR/plant.json records what was backed up.
#include <time.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CliCommon.h"
#include "CliInterrupt.h"
#include "CliWording.h"
#include "CommsSettings.h"
#include "ConnectionText.h"
#include "DriveScanCli.h"
#include "DriveTransfer.h"
#include "EdsJson.h"
#include "FileAccess.h"
#include "InstallPaths.h"
#include "ReportTable.h"
#include "Strings.h"

namespace korvane {

namespace {

using cli::Json;

constexpr const char* kManifestName = "plant.json";
constexpr int kManifestFormat = 1;

// What the manifest says of one drive ("status").
constexpr const char* kStatusRead = "read";
constexpr const char* kStatusFailed = "failed";
constexpr const char* kStatusSkipped = "skipped";

// The options every plant command shares: how each drive is talked to.
struct PlantOptions {
  std::string edsDir;
  int retries = 1;
  bool blockReads = false;
  bool json = false;
};

void AddPlantOptions(CLI::App& cmd, PlantOptions& o) {
  cmd.add_option("--eds-dir", o.edsDir, "data-sheet directory (default: the installation's)");
  cmd.add_option("--retries", o.retries, "extra attempts after a failed request (default 1)");
  cmd.add_flag("--block-reads", o.blockReads,
               "read parameters whose registers follow each other with one request (Modbus; for slow serial lines)");
  cmd.add_flag("--json", o.json, "print JSON");
}

// False after saying so when the options cannot serve any drive.
bool CheckPlantOptions(const PlantOptions& o) {
  std::string error;
  if (CheckRetries(o.retries, error)) return true;
  cli::PrintError(FormatC("--retries %d: ", o.retries) + error);
  cli::SetExitStatus(cli::kExitUsage);
  return false;
}

// The time now, UTC, in ISO 8601.
std::string IsoTimeNow() {
  const time_t now = time(nullptr);
  struct tm utc {};
  gmtime_r(&now, &utc);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// ---- one drive of the plant -------------------------------------------------------------

// A drive as a scan found it or the manifest records it: the keys as read (kept for the
// manifest) and what the commands use of them.
struct PlantDrive {
  Json entry;
  int kind = COMMS_KIND_SERIAL;
  cli::DriveOptions link;
  std::string address;  // as printed, and as --only takes it
  std::string answer;   // "identified", "refused" or "not-clean"
  std::optional<DriveIdentity> identity;
  bool versionKnown = false;
  std::string modelName, missing, detail;
  bool hasSheet = false;
  int code = 0;
  // From the manifest.
  std::string status, file, reason;
  bool whole = false;
};

// Reads the keys of one object of a JSON file, each failure naming the file and the key.
class CKeyReader {
 public:
  CKeyReader(const std::string& file, const Json& object, std::string where)
      : file_(file), object_(object), where_(std::move(where)) {}

  const std::string& Error() const { return error_; }
  bool Failed() const { return !error_.empty(); }

  // A key that must be there, of its type.
  std::string Text(const char* key) {
    const Json* v = Find(key, false);
    if (!v) return {};
    if (!v->is_string()) return Fail(key, "expected a text"), std::string();
    return v->get<std::string>();
  }
  // A text or null ("" for null or a missing key).
  std::string OptionalText(const char* key) {
    const Json* v = Find(key, true);
    if (!v || v->is_null()) return {};
    if (!v->is_string()) return Fail(key, "expected a text or null"), std::string();
    return v->get<std::string>();
  }
  bool Bool(const char* key) {
    const Json* v = Find(key, false);
    if (!v) return false;
    if (!v->is_boolean()) return Fail(key, "expected true or false"), false;
    return v->get<bool>();
  }
  // One of `choices`.
  std::string Choice(const char* key, std::initializer_list<const char*> choices) {
    const std::string text = Text(key);
    if (Failed()) return text;
    std::string list;
    for (const char* c : choices) {
      if (text == c) return text;
      list += std::string(list.empty() ? "" : ", ") + "\"" + c + "\"";
    }
    Fail(key, "\"" + text + "\" is none of " + list);
    return text;
  }
  // An empty key: the entry as a whole.
  void Fail(const std::string& key, const std::string& what) {
    if (error_.empty()) error_ = file_ + ": " + where_ + (key.empty() ? "" : "." + key) + ": " + what;
  }

 private:
  const Json* Find(const char* key, bool optional) {
    if (Failed()) return nullptr;
    const auto at = object_.find(key);
    if (at == object_.end()) {
      if (!optional) Fail(key, "missing");
      return nullptr;
    }
    return &*at;
  }

  const std::string& file_;
  const Json& object_;
  std::string where_;
  std::string error_;
};

// "host:port", with brackets around an IPv6 address.
std::string HostPort(const std::string& host, int port) {
  return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// A drive of a scan: the link and identity as the scan's JSON has them, and the keys of the
// data sheet the scan found for it.
bool ReadHit(const Json& item, CKeyReader& r, PlantDrive& d) {
  ScanHit hit;
  std::string error;
  if (!cli::ScanHitFromJson(item, hit, error)) {
    r.Fail("", error);
    return false;
  }
  d.kind = hit.link.kind;
  d.link = cli::DriveOptions{};
  switch (hit.link.kind) {
    case COMMS_KIND_SERIAL:
      d.link.serial =
          hit.link.serialDevice.empty() ? "COM" + std::to_string(hit.link.serialPort) : hit.link.serialDevice;
      d.link.baud = hit.link.baudRate;
      d.link.parity = ParityName(hit.link.parity);
      d.link.address = hit.address;
      d.address = std::to_string(hit.address);
      break;
    case COMMS_KIND_MODBUS_TCP:
      d.link.tcp = HostPort(hit.link.host, hit.link.port);
      d.link.address = hit.address;
      d.address = d.link.tcp + "/" + std::to_string(hit.address);
      break;
    default:
      d.link.meshlane = HostPort(hit.link.host, hit.link.port);
      d.address = d.link.meshlane;
      break;
  }
  d.answer = r.Text("answer");
  if (hit.answer == EScanAnswer::IDENTIFIED) {
    d.identity = hit.identity;
    d.identity->softwareVersion = RoundToTenth(hit.identity.softwareVersion);
    d.versionKnown = hit.versionRead;
    d.modelName = r.OptionalText("modelName");
    d.hasSheet = !r.OptionalText("sheet").empty();
    d.missing = r.OptionalText("missing");
  } else {
    d.code = hit.code;
    d.detail = hit.detail;
  }
  return !r.Failed();
}

// The manifest's keys of an entry beyond the scan's.
bool ReadEntry(const Json& item, CKeyReader& r, PlantDrive& d) {
  if (!ReadHit(item, r, d)) return false;
  d.status = r.Choice("status", {kStatusRead, kStatusFailed, kStatusSkipped});
  d.file = r.OptionalText("file");
  d.whole = r.Bool("whole");
  d.reason = r.OptionalText("reason");
  if (!r.Failed() && d.status == kStatusRead) {
    if (d.file.empty()) r.Fail("file", "a drive that was read needs its file");
    // A file name of the manifest stays inside its folder.
    else if (d.file.find('/') != std::string::npos || d.file == "." || d.file == "..")
      r.Fail("file", "\"" + d.file + "\" is not a file name in the folder");
    else if (!d.identity || !d.versionKnown)
      r.Fail("softwareVersion", "a drive that was read needs its identity");
  }
  return !r.Failed();
}

// Says what is wrong with the input (exit status 2); false.
bool RefuseInput(const std::string& what) {
  cli::PrintError(what);
  cli::SetExitStatus(cli::kExitUsage);
  return false;
}

// The drives of a "drives" list of `source` (a scan's hits or the manifest's entries); false
// after naming the source, the entry and what is wrong with it.
bool DrivesFromList(const std::string& source, const Json& list, bool manifest, std::vector<PlantDrive>& drives) {
  if (!list.is_array()) return RefuseInput(source + ": drives: expected a list");
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& item = list[i];
    const std::string where = FormatC("drives[%zu]", i);
    if (!item.is_object()) return RefuseInput(source + ": " + where + ": expected an object");
    PlantDrive d;
    d.entry = item;
    CKeyReader r(source, item, where);
    if (!(manifest ? ReadEntry(item, r, d) : ReadHit(item, r, d))) return RefuseInput(r.Error());
    drives.push_back(std::move(d));
  }
  return true;
}

// Reads a JSON document with a "drives" list; false after naming the file and what is wrong
// (exit status 3 when it cannot be read, 2 when it is not what is expected).
bool ReadDriveList(const std::string& path, bool manifest, std::vector<PlantDrive>& drives) {
  if (!cli::CheckInputFile(path)) return false;
  std::string text;
  const FileReadResult read = ReadInputFile(path, text);
  if (!read.Ok()) {
    cli::PrintError("'" + path + "': " + FileReadProblem(read));
    cli::SetExitStatus(cli::kExitFile);
    return false;
  }
  Json document;
  try {
    document = Json::parse(text);
  } catch (const Json::parse_error& e) {
    return RefuseInput(path + ": not JSON: " + e.what());
  }
  if (!document.is_object()) return RefuseInput(path + ": expected an object with \"drives\"");
  if (manifest) {
    const auto format = document.find("format");
    if (format == document.end() || !format->is_number_integer() || format->get<int>() != kManifestFormat)
      return RefuseInput(path + FormatC(": format: expected %d", kManifestFormat));
  }
  const auto list = document.find("drives");
  if (list == document.end()) return RefuseInput(path + ": drives: missing");
  return DrivesFromList(path, *list, manifest, drives);
}

// A model's name as part of a file name: letters, digits, '.', '-' and '_' kept, runs of
// anything else one '_'.
std::string SafeFileNamePart(const std::string& name) {
  std::string safe;
  for (const unsigned char c : name) {
    const bool keep = std::isalnum(c) || c == '.' || c == '-' || c == '_';
    if (keep)
      safe += static_cast<char>(c);
    else if (safe.empty() || safe.back() != '_')
      safe += '_';
  }
  while (!safe.empty() && (safe.front() == '.' || safe.front() == '_')) safe.erase(safe.begin());
  while (!safe.empty() && safe.back() == '_') safe.pop_back();
  return safe.empty() ? "drive" : safe;
}

// "10-NAME.kpf" for a serial address; host and unit for Modbus/TCP, host and port for
// Meshlane (the port of a Modbus/TCP drive too when it is not the standard one).
std::string BackupFileName(const PlantDrive& d) {
  std::string where;
  const auto host = [](const std::string& hostPort) {
    std::string h = hostPort.substr(0, hostPort.rfind(':'));
    if (!h.empty() && h.front() == '[') h = h.substr(1, h.size() - 2);
    std::replace(h.begin(), h.end(), ':', '_');  // IPv6
    return h;
  };
  const auto port = [](const std::string& hostPort) { return hostPort.substr(hostPort.rfind(':') + 1); };
  if (d.kind == COMMS_KIND_SERIAL) {
    where = d.address;
  } else if (d.kind == COMMS_KIND_MODBUS_TCP) {
    where = host(d.link.tcp);
    if (port(d.link.tcp) != std::to_string(CNetSettings::kDefaultModbusTcpPort)) where += "_" + port(d.link.tcp);
    where += "-" + std::to_string(d.link.address);
  } else {
    where = host(d.link.meshlane) + "_" + port(d.link.meshlane);
  }
  return where + "-" + SafeFileNamePart(d.modelName) + ".kpf";
}

std::string IdentityText(const DriveIdentity& id) {
  return FormatC("drive type %d, model %d, software version %.1f", id.driveTypeCode, id.modelCode, id.softwareVersion);
}

Json IdentityJson(const std::optional<DriveIdentity>& id) {
  if (!id) return nullptr;
  return Json{{"driveType", id->driveTypeCode}, {"model", id->modelCode}, {"softwareVersion", id->softwareVersion}};
}

cli::DriveFileJob JobFor(const PlantDrive& d, const PlantOptions& o, const std::string& file) {
  cli::DriveFileJob job;
  job.drive = d.link;
  job.drive.edsDir = o.edsDir;
  job.drive.retries = o.retries;
  job.drive.blockReads = o.blockReads;
  job.file = file;
  return job;
}

// The first error printed while a drive was worked on: why it failed, for the manifest and
// the summary.
class CFirstError {
 public:
  explicit CFirstError(const cli::CErrorWatch& watch) : watch_(watch) {}
  std::string Text(const std::string& otherwise) const {
    return watch_.Errors().empty() ? otherwise : watch_.Errors().front();
  }

 private:
  const cli::CErrorWatch& watch_;
};

std::string ModelColumn(const PlantDrive& d) {
  if (!d.identity) return "-";
  return d.modelName.empty() ? FormatC("%d/%d", d.identity->driveTypeCode, d.identity->modelCode) : d.modelName;
}

// Signals end the command between two drives (each drive's own transfer stops between two
// requests); the rest are not started.
bool StopBeforeDrive(const PlantDrive& d) {
  if (!cli::Interrupted()) return false;
  const int signal = cli::InterruptSignal();
  cli::PrintError(std::string("stopped by ") + cli::InterruptName(signal) + " before the drive at " + d.address);
  cli::SetExitStatus(cli::InterruptExitStatus(signal));
  return true;
}

// ---- plant backup -------------------------------------------------------------------------

struct BackupOptions {
  PlantOptions plant;
  std::string from;
  std::string scan;
  std::string dir;
  bool force = false;
};

// Why a drive of the scan is not read, or "" when it is.
std::string SkipReason(const PlantDrive& d) {
  if (d.answer == "refused") return FormatC("refused the identification (exception %d)", d.code);
  if (d.answer == "not-clean") return "answers, but not cleanly" + (d.detail.empty() ? std::string() : ": " + d.detail);
  if (!d.hasSheet)
    return "no data sheet supports this drive " + (d.missing.empty() ? std::string("type") : d.missing) + " (" +
           IdentityText(*d.identity) + ")";
  return {};
}

// --scan "OPTIONS": the scan drive scan runs with those options, its drives as its JSON has
// them. False after saying why there are none to back up (a link that failed is said and
// raises the exit status, but the drives found on the others are backed up).
bool ScanNow(const BackupOptions& o, std::vector<PlantDrive>& drives) {
  cli::ScanOptions options;
  CLI::App parser{"the scan of plant backup", "--scan"};
  cli::AddScanOptions(parser, options);
  try {
    parser.parse(o.scan, false);
  } catch (const CLI::ParseError& e) {
    return RefuseInput(std::string("--scan: ") + e.what());
  }
  ScanPlan plan;
  std::string error;
  if (!cli::MakeScanPlan(options, plan, error)) return RefuseInput("--scan: " + error);
  const std::string dir = o.plant.edsDir.empty() ? GetEdsDir() : o.plant.edsDir;
  if (!cli::CheckEdsDir(dir)) return false;
  CEdsLibrary library;
  library.Scan(dir.back() == '/' ? dir : dir + "/");
  std::vector<ScanHit> hits;
  std::vector<ScanLinkFailure> failures;
  const bool whole = cli::RunScan(plan, hits, failures, isatty(STDERR_FILENO) != 0);
  for (const ScanLinkFailure& f : failures) {
    cli::PrintError(cli::ScanLinkText(f.link) + ": " + f.text);
    cli::SetExitStatus(cli::kExitComms);
  }
  if (!whole) {
    const int signal = cli::InterruptSignal();
    cli::PrintError(std::string("stopped by ") + cli::InterruptName(signal) + " during the scan; nothing was read");
    cli::SetExitStatus(cli::InterruptExitStatus(signal));
    return false;
  }
  Json list = Json::array();
  for (const ScanHit& hit : hits) list.push_back(cli::ScanHitJson(hit, MatchScanHit(library, hit)));
  return DrivesFromList("the scan", list, false, drives);
}

void RunBackup(const BackupOptions& o) {
  if (o.from.empty() == o.scan.empty()) {
    RefuseInput("give the drives: --from SCAN.json or --scan \"SCAN OPTIONS\"");
    return;
  }
  if (!CheckPlantOptions(o.plant)) return;
  std::vector<PlantDrive> drives;
  if (!(o.scan.empty() ? ReadDriveList(o.from, false, drives) : ScanNow(o, drives))) return;
  // Nothing found is no backup of the plant (a wrong line, baud rate or address range): said
  // as drive scan says it, and no manifest that a later diff would find "the same".
  if (drives.empty()) {
    cli::PrintError((o.scan.empty() ? o.from + " lists no drive" : std::string("the scan found no drive")) +
                    "; nothing was backed up");
    cli::SetExitStatus(cli::kExitDiffers);
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(o.dir, ec);
  if (!std::filesystem::is_directory(o.dir, ec)) {
    cli::PrintError("'" + o.dir + "' is not a directory and cannot be made one");
    cli::SetExitStatus(cli::kExitFile);
    return;
  }
  const std::string manifestPath = (std::filesystem::path(o.dir) / kManifestName).string();
  if (!cli::CheckOverwrite(manifestPath, o.force)) return;

  cli::CInterruptScope interrupts;
  Json entries = Json::array();
  std::vector<std::vector<std::string>> table{{"Address", "Model", "Status", "File", "Reason"}};
  int read = 0, failed = 0, skipped = 0;
  std::string stopped;  // after a signal: why the drives left are not read
  // The files read so far. A drive that answers at more than one serial setting is found once
  // for each; its file is named by its address and model, so the same file means the same drive.
  std::set<std::string> filesRead;
  for (PlantDrive& d : drives) {
    if (stopped.empty() && StopBeforeDrive(d))
      stopped = std::string("not read: stopped by ") + cli::InterruptName(cli::InterruptSignal());
    Json entry = d.entry;
    std::string skip = stopped.empty() ? SkipReason(d) : stopped;
    if (skip.empty() && filesRead.count(BackupFileName(d)) != 0)
      skip = "read already into " + BackupFileName(d) + " (the drive answers at this setting too)";
    std::string status, reason, file;
    bool whole = false;
    if (!skip.empty()) {
      status = kStatusSkipped;
      reason = skip;
      // A device there that cannot be identified is a drive that was not backed up.
      if (stopped.empty() && d.answer != "identified") cli::SetExitStatus(cli::kExitComms);
      ++skipped;
    } else {
      file = BackupFileName(d);
      cli::DriveFileJob job = JobFor(d, o.plant, (std::filesystem::path(o.dir) / file).string());
      job.force = o.force;
      if (d.versionKnown) job.expected = d.identity;
      cli::CErrorWatch watch;
      const cli::DriveFileResult result = cli::ReadDriveIntoFile(job);
      if (result.end == cli::EDriveFileEnd::DONE) {
        status = kStatusRead;
        filesRead.insert(file);
        whole = result.notCarried.empty();
        if (!whole)
          reason = FormatC("%zu parameter%s not read: the link cannot carry %s", result.notCarried.size(),
                           result.notCarried.size() == 1 ? "" : "s", result.notCarried.size() == 1 ? "it" : "them");
        // The drive as it was read.
        if (result.identity) {
          entry["driveType"] = result.identity->driveTypeCode;
          entry["model"] = result.identity->modelCode;
          entry["softwareVersion"] = result.identity->softwareVersion;
        }
        ++read;
      } else {
        status = kStatusFailed;
        reason = CFirstError(watch).Text("not read");
        file.clear();
        ++failed;
      }
    }
    entry["file"] = file.empty() ? Json(nullptr) : Json(file);
    entry["time"] = IsoTimeNow();
    entry["whole"] = whole;
    entry["status"] = status;
    entry["reason"] = reason.empty() ? Json(nullptr) : Json(reason);
    entries.push_back(entry);
    table.push_back({d.address, ModelColumn(d), status, file.empty() ? "-" : file, reason});
  }

  const Json manifest{{"format", kManifestFormat}, {"created", IsoTimeNow()}, {"drives", entries}};
  const FileWriteResult written = WriteFileAtomically(manifestPath, manifest.dump(2) + "\n");
  if (!written.Ok()) {
    cli::PrintError("'" + manifestPath + "': " + FileWriteProblem(written));
    cli::SetExitStatus(cli::kExitFile);
    return;
  }
  if (o.plant.json) {
    std::cout << cli::DumpJson(Json{{"manifest", manifestPath},
                                    {"read", read},
                                    {"failed", failed},
                                    {"skipped", skipped},
                                    {"drives", entries}})
              << "\n";
    return;
  }
  std::cout << TableAsText(table);
  std::cout << FormatC("%d read, %d failed, %d skipped; manifest %s\n", read, failed, skipped, manifestPath.c_str());
}

// ---- plant diff and restore -------------------------------------------------------------

// The manifest of DIR and its drives; false after saying what is wrong with it.
bool ReadManifest(const std::string& dir, std::vector<PlantDrive>& drives) {
  return ReadDriveList((std::filesystem::path(dir) / kManifestName).string(), true, drives);
}

// What happened to one drive of diff or restore, for the summary.
struct DriveReport {
  std::string result;  // a word: "same", "differs", "written", "identity-changed", "missing", ...
  std::string reason;
  cli::DriveFileResult outcome;
};

// The result word and reason of an operation that did not get done.
DriveReport NotDone(const PlantDrive& d, const cli::DriveFileResult& outcome, const cli::CErrorWatch& watch) {
  DriveReport r;
  r.outcome = outcome;
  switch (outcome.end) {
    case cli::EDriveFileEnd::IDENTITY_DIFFERS:
      r.result = "identity-changed";
      r.reason = "now " + (outcome.identity ? IdentityText(*outcome.identity) : std::string("another drive")) +
                 "; backed up: " + IdentityText(*d.identity);
      break;
    case cli::EDriveFileEnd::NOT_IDENTIFIED:
      r.result = "missing";
      r.reason = CFirstError(watch).Text("the drive did not answer");
      break;
    default:
      r.result = "failed";
      r.reason = CFirstError(watch).Text("failed");
      break;
  }
  return r;
}

Json ReportJson(const PlantDrive& d, const DriveReport& r, const char* fileSide) {
  Json list = Json::array();
  for (const cli::ValueDifference& v : r.outcome.differences)
    list.push_back(Json{{"name", v.name}, {fileSide, v.file}, {"drive", v.drive}});
  return Json{{"address", d.address},
              {"connection", d.entry.value("connection", Json(nullptr))},
              {"file", d.file.empty() ? Json(nullptr) : Json(d.file)},
              {"result", r.result},
              {"reason", r.reason.empty() ? Json(nullptr) : Json(r.reason)},
              {"backedUp", IdentityJson(d.identity)},
              {"drive", IdentityJson(r.outcome.identity)},
              {"compared", r.outcome.compared},
              {"differences", list},
              {"notCarried", r.outcome.notCarried}};
}

// What diff or restore did with the drives of a backup, for its output.
struct PlantSummary {
  Json reports = Json::array();
  std::vector<std::vector<std::string>> table{{"Address", "Model", "Result", "Detail"}};
  std::vector<std::string> differences;  // "ADDRESS: NAME: SIDE VALUE, drive VALUE"
  bool allDone = true;                   // every drive backed up and asked was done
  int notBackedUp = 0;                   // drives whose backup failed: the backup has no file of them
};

// One operation on each drive of the backup that `wanted` takes, one after another, with the
// drive that was backed up expected at its address; the drives not backed up are listed as
// such. `done` names what the operation did with a drive that it completed.
using PlantOperation = std::function<cli::DriveFileResult(cli::DriveFileJob&)>;
PlantSummary ForEachDrive(const std::vector<PlantDrive>& drives, const std::string& dir, const PlantOptions& o,
                          const std::function<bool(const PlantDrive&)>& wanted, const PlantOperation& operation,
                          const std::function<void(DriveReport&)>& done, const char* fileSide) {
  cli::CInterruptScope interrupts;
  PlantSummary summary;
  std::string stopped;  // after a signal: why the drives left are not done
  for (const PlantDrive& d : drives) {
    if (!wanted(d)) continue;
    if (stopped.empty() && StopBeforeDrive(d))
      stopped = std::string("stopped by ") + cli::InterruptName(cli::InterruptSignal());
    DriveReport r;
    if (!stopped.empty()) {
      r.result = "not-done";
      r.reason = stopped;
      summary.allDone = false;
    } else if (d.status != kStatusRead) {
      r.result = "not-backed-up";
      r.reason = d.reason;
      if (d.status == kStatusFailed) ++summary.notBackedUp;
    } else {
      cli::DriveFileJob job = JobFor(d, o, (std::filesystem::path(dir) / d.file).string());
      job.expected = d.identity;
      cli::CErrorWatch watch;
      const cli::DriveFileResult outcome = operation(job);
      if (outcome.end == cli::EDriveFileEnd::DONE) {
        r.outcome = outcome;
        done(r);
      } else {
        r = NotDone(d, outcome, watch);
        summary.allDone = false;
      }
      for (const cli::ValueDifference& v : outcome.differences)
        summary.differences.push_back(d.address + ": " + v.name + ": " + fileSide + " " + v.file + ", drive " +
                                      v.drive);
    }
    summary.reports.push_back(ReportJson(d, r, fileSide));
    summary.table.push_back({d.address, ModelColumn(d), r.result, r.reason});
  }
  return summary;
}

// "2 of 134 parameters differ", and how many the link could not carry.
std::string DifferCount(const cli::DriveFileResult& outcome) {
  std::string text = FormatC("%zu of %zu parameters differ", outcome.differences.size(), outcome.compared);
  if (!outcome.notCarried.empty())
    text += FormatC("; %zu not compared: the link cannot carry them", outcome.notCarried.size());
  return text;
}

struct DiffOptions {
  PlantOptions plant;
  std::string dir;
};

void RunDiff(const DiffOptions& o) {
  std::vector<PlantDrive> drives;
  if (!CheckPlantOptions(o.plant) || !ReadManifest(o.dir, drives)) return;
  bool same = true;
  const PlantSummary summary = ForEachDrive(
      drives, o.dir, o.plant, [](const PlantDrive&) { return true; }, cli::CompareDriveWithFile,
      [&](DriveReport& r) {
        r.result = r.outcome.differences.empty() ? "same" : "differs";
        r.reason = DifferCount(r.outcome);
        if (!r.outcome.differences.empty()) same = false;
      },
      "backup");
  const bool equal = same && summary.allDone;
  if (!equal) cli::SetExitStatus(cli::kExitDiffers);
  if (o.plant.json) {
    std::cout << cli::DumpJson(Json{{"dir", o.dir},
                                    {"equal", equal},
                                    {"notBackedUp", summary.notBackedUp},
                                    {"drives", summary.reports}})
              << "\n";
    return;
  }
  std::cout << TableAsText(summary.table);
  if (!summary.differences.empty()) std::cout << "Values that differ (backup, drive):\n";
  for (const std::string& line : summary.differences) std::cout << "  " << line << "\n";
  // Drives whose backup failed were not compared: "no differences" alone would say that the
  // whole plant is as it was. (Drives skipped for want of a data sheet are the plant's known gaps.)
  if (equal && summary.notBackedUp == 0) std::cout << "No differences.\n";
  if (equal && summary.notBackedUp > 0)
    std::cout << "No differences in the drives compared; " << summary.notBackedUp
              << (summary.notBackedUp == 1 ? " drive has" : " drives have")
              << " no backup to compare (listed above).\n";
}

struct RestoreOptions {
  PlantOptions plant;
  std::string dir;
  std::vector<std::string> only;
  bool yes = false;
  bool verify = false;
};

// Whether `typed` names the drive: its address as printed; for Modbus/TCP also its unit id
// alone or its host and port (every unit there).
bool AddressMatches(const PlantDrive& d, const std::string& typed) {
  if (typed == d.address) return true;
  if (d.kind == COMMS_KIND_MODBUS_TCP) return typed == std::to_string(d.link.address) || typed == d.link.tcp;
  return false;
}

void RunRestore(const RestoreOptions& o) {
  if (!o.yes) {
    cli::PrintError("give --yes to overwrite the values of every drive restored; nothing was written");
    cli::SetExitStatus(cli::kExitUsage);
    return;
  }
  std::vector<PlantDrive> drives;
  if (!CheckPlantOptions(o.plant) || !ReadManifest(o.dir, drives)) return;
  // Every address given must name a drive of the backup before anything is written.
  for (const std::string& typed : o.only) {
    if (std::any_of(drives.begin(), drives.end(), [&](const PlantDrive& d) { return AddressMatches(d, typed); }))
      continue;
    cli::PrintError("--only " + typed + ": no drive of the backup has this address; nothing was written");
    cli::SetExitStatus(cli::kExitUsage);
    return;
  }
  const PlantSummary summary = ForEachDrive(
      drives, o.dir, o.plant,
      [&](const PlantDrive& d) {
        return o.only.empty() ||
               std::any_of(o.only.begin(), o.only.end(), [&](const std::string& t) { return AddressMatches(d, t); });
      },
      [&](cli::DriveFileJob& job) {
        job.verify = o.verify;
        return cli::WriteFileToDrive(job);
      },
      [&](DriveReport& r) {
        const cli::DriveFileResult& outcome = r.outcome;
        r.result = !outcome.notCarried.empty()    ? "incomplete"
                   : !outcome.differences.empty() ? "differs"
                   : o.verify                     ? "written, verified"
                                                  : "written";
        if (!outcome.notCarried.empty())
          r.reason = FormatC("%zu not written: the link cannot carry them", outcome.notCarried.size());
        else if (o.verify)
          r.reason = DifferCount(outcome);
      },
      "file");
  if (o.plant.json) {
    std::cout << cli::DumpJson(Json{{"dir", o.dir}, {"drives", summary.reports}}) << "\n";
    return;
  }
  std::cout << TableAsText(summary.table);
  if (!summary.differences.empty()) std::cout << "Values the drive holds otherwise (file, drive):\n";
  for (const std::string& line : summary.differences) std::cout << "  " << line << "\n";
}

}  // namespace

void AddPlantCommands(CLI::App& app) {
  CLI::App* plant = app.add_subcommand("plant", "Every drive of a machine: back up, compare and restore");
  plant->require_subcommand(1);

  auto b = std::make_shared<BackupOptions>();
  CLI::App* backup = plant->add_subcommand(
      "backup",
      "Read every drive a scan found into DIR/<address>-<model>.kpf and record them in DIR/plant.json; drives "
      "without a data sheet are listed as skipped (exit status: the worst of the drives')");
  auto* from = backup->add_option("--from", b->from, "the drives: a file of drive scan --json");
  auto* scan =
      backup->add_option("--scan", b->scan,
                         "the drives: scan now with these drive scan options, quoted as one argument "
                         "(e.g. --scan \"--serial /dev/ttyUSB0 --baud 19200 --parity even --addresses 1-20\")");
  from->excludes(scan);
  backup->add_option("-o,--output", b->dir, "directory for the files and plant.json (made when missing)")->required();
  AddPlantOptions(*backup, b->plant);
  backup->add_flag("--force", b->force, "replace files and a manifest that are already there");
  backup->callback([b] { RunBackup(*b); });

  auto d = std::make_shared<DiffOptions>();
  CLI::App* diff = plant->add_subcommand(
      "diff",
      "Compare every backed-up drive with its file: the parameters that differ, drives missing and drives whose "
      "identity changed (exit 1 when anything differs)");
  diff->add_option("dir", d->dir, "the backup directory (with plant.json)")->required();
  AddPlantOptions(*diff, d->plant);
  diff->callback([d] { RunDiff(*d); });

  auto r = std::make_shared<RestoreOptions>();
  CLI::App* restore = plant->add_subcommand(
      "restore",
      "Write each backed-up file to its drive, one after another; nothing is written to a drive whose identity "
      "differs from the backup");
  restore->add_option("dir", r->dir, "the backup directory (with plant.json)")->required();
  restore->add_option("--only", r->only,
                      "only these drives: a serial address, a Modbus/TCP unit id or HOST:PORT, or the address as "
                      "the summary prints it");
  restore->add_flag("--yes", r->yes, "confirm overwriting the values of every drive restored");
  restore->add_flag("--verify", r->verify, "read every written parameter back and list the differences");
  AddPlantOptions(*restore, r->plant);
  restore->callback([r] { RunRestore(*r); });
}

}  // namespace korvane
