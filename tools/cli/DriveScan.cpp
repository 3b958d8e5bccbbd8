// korvane-cli drive scan: which drives answer on a serial line (at which address, baud rate and
// parity), behind Modbus/TCP endpoints (at which unit id) or at Meshlane endpoints.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <set>

#include "CliCommon.h"
#include "CliInterrupt.h"
#include "CliProgress.h"
#include "ConnectionText.h"
#include "DriveScanCli.h"
#include "EdsLibrary.h"
#include "InstallPaths.h"
#include "MissingSheet.h"
#include "NumericLocale.h"
#include "ReportTable.h"

namespace korvane::cli {

namespace {

// Finds drives by probing addresses over one kind of link and matches what answers to the data
// sheets. MakeScanPlan checks the options and expands them into links and addresses before
// anything is probed. RunScan then steps a CDriveScan until it has finished or is interrupted, and
// hands back hits, link failures and the number probed. RunScanCommand pairs each hit with a sheet
// by index, prints a table or JSON, and sets the exit status last, so partial results are shown as
// well.
constexpr int kMaxTimeoutMs = 60000;
constexpr int kMaxParallel = 256;
// How long the command sleeps at most between two looks at the scan.
constexpr int kWaitSliceMs = 50;

// Appends one link for each endpoint a text expands to, and puts the option and text in front of a
// parse error. Links from earlier texts stay in the plan on failure, so the caller must discard
// it.
bool AddEndpoints(const std::vector<std::string>& texts, int kind, uint16_t defaultPort, const char* option,
                  ScanPlan& plan, std::string& error) {
  for (const std::string& text : texts) {
    std::vector<std::pair<std::string, uint16_t>> endpoints;
    if (!ParseScanHosts(text, defaultPort, endpoints, error)) {
      error = std::string(option) + " " + text + ": " + error;
      return false;
    }
    for (const auto& [host, port] : endpoints) {
      ScanLink link;
      link.kind = kind;
      link.host = host;
      link.port = port;
      plan.links.push_back(link);
    }
  }
  return true;
}

// "2 (Name)" when the library knows the name.
std::string Named(int number, const std::string& name) {
  // Joins the two with a blank: 2 and "Abc" give "2 Abc", while an empty name leaves just "2".
  return name.empty() ? std::to_string(number) : std::to_string(number) + " " + name;
}

std::string AnswerText(const ScanHit& hit) {
  switch (hit.answer) {
    case EScanAnswer::REFUSED: return FormatC("answers, but refuses the identity read (exception %d)", hit.code);
    case EScanAnswer::NOT_CLEAN:
      return "answers, but not cleanly" + (hit.detail.empty() ? std::string() : ": " + hit.detail);
    default: return "identified";
  }
}

// ", time-out 18 ms" when every link of the plan waits the same time for an answer.
std::string TimeoutNote(const ScanPlan& plan) {
  // A set collapses equal values. With a plan time-out of 200, six links give the single entry 200
  // and the note is printed; with 0 each link supplies its default, and two different defaults
  // suppress the note.
  std::set<int> timeouts;
  for (const ScanLink& link : plan.links)
    timeouts.insert(plan.timeoutMs > 0 ? plan.timeoutMs : DefaultScanTimeoutMs(link));
  return timeouts.size() == 1 ? FormatC(", time-out %d ms", *timeouts.begin()) : std::string();
}

// Expects sheets to run parallel to hits, one entry for each hit in the same order.
void PrintTable(const std::vector<ScanHit>& hits, const std::vector<ScanSheet>& sheets, const ScanPlan& plan,
                int probed) {
  ReportRows rows = {{"Connection", "Answer", "Drive type", "Model", "Software version", "Data sheet"}};
  for (size_t i = 0; i < hits.size(); ++i) {
    const ScanHit& hit = hits[i];
    const ScanSheet& sheet = sheets[i];
    std::vector<std::string> row = {ScanHitConnection(hit), AnswerText(hit), "", "", "", ""};
    // Other answers carry no identity to show, so their last four columns stay blank.
    if (hit.answer == EScanAnswer::IDENTIFIED) {
      row[2] = Named(hit.identity.driveTypeCode, sheet.driveTypeName);
      row[3] = Named(hit.identity.modelCode, sheet.modelName) +
               (sheet.modelSize.empty() ? std::string() : " (size " + sheet.modelSize + ")");
      row[4] = hit.versionRead ? FormatC("%.1f", hit.identity.softwareVersion) : "-";
      row[5] = sheet.missing
                   ? std::string("none: this drive ") + MissingKindKeyword(*sheet.missing) + " is not supported"
                   : sheet.sheetPath;
    }
    rows.push_back(std::move(row));
  }
  if (!hits.empty()) std::cout << TableAsText(rows);
  // The count takes in devices that answered without being identified, and the line is printed
  // even when there is no table.
  std::cout << hits.size() << (hits.size() == 1 ? " drive" : " drives") << " found (" << probed
            << (probed == 1 ? " address" : " addresses") << " probed" << TimeoutNote(plan) << ")\n";
}

struct ScanCommandOptions {
  ScanOptions scan;
  std::string edsDir;
  bool json = false;
};

void RunScanCommand(const ScanCommandOptions& o) {
  ScanPlan plan;
  std::string error;
  if (!MakeScanPlan(o.scan, plan, error)) {
    PrintError(error);
    SetExitStatus(kExitUsage);
    return;
  }
  const std::string dir = o.edsDir.empty() ? GetEdsDir() : o.edsDir;
  // Done before the scan, so a bad directory is reported at once and not after a long probe.
  if (!CheckEdsDir(dir)) return;
  CEdsLibrary library;
  // Adds the closing slash if it is absent: "data/eds" becomes "data/eds/". An empty name is
  // passed on as it is.
  library.Scan(dir.empty() || dir.back() == '/' ? dir : dir + "/");

  std::vector<ScanHit> hits;
  std::vector<ScanLinkFailure> failures;
  int probed = 0;
  // Progress is drawn on stderr, hence the terminal test on that stream; redirected output gets no
  // redrawn line. A false result means interrupted, and what was found until then is still
  // reported below.
  const bool whole = RunScan(plan, hits, failures, isatty(STDERR_FILENO) != 0, &probed);
  std::vector<ScanSheet> sheets;
  for (const ScanHit& hit : hits) sheets.push_back(MatchScanHit(library, hit));

  if (o.json) {
    Json drives = Json::array();
    for (size_t i = 0; i < hits.size(); ++i) drives.push_back(ScanHitJson(hits[i], sheets[i]));
    Json failed = Json::array();
    for (const ScanLinkFailure& f : failures)
      failed.push_back({{"connection", ScanLinkText(f.link)}, {"error", f.text}});
    Json j;
    j["drives"] = std::move(drives);
    j["failures"] = std::move(failed);
    j["probed"] = probed;
    std::cout << DumpJson(j) << "\n";
    NoteJsonPrinted();
  } else {
    PrintTable(hits, sheets, plan, probed);
  }
  for (const ScanLinkFailure& f : failures) PrintError(ScanLinkText(f.link) + ": " + f.text);
  if (!whole) {
    PrintError(std::string("scan stopped by ") + InterruptName(InterruptSignal()));
    SetExitStatus(InterruptExitStatus(InterruptSignal()));
  }
  // The cases overlap: a scan that lost a link and found nothing makes both calls, so check how
  // SetExitStatus treats repeated calls before reordering them.
  if (!failures.empty()) SetExitStatus(kExitComms);
  if (hits.empty()) SetExitStatus(kExitDiffers);
}

}  // namespace

// Binds the options to the fields of o, which must therefore outlive the parsing of cmd. The
// defaults named in the help are plain text and have to be kept in step with the code that applies
// them.
bool AddScanOptions(CLI::App& cmd, ScanOptions& o) {
  cmd.add_option("--serial", o.serial, "scan a serial Modbus RTU line at COMn or a device path")->group("Scan");
  cmd.add_option("--baud", o.baud, "serial: baud rates to try, e.g. 9600,19200 (default 9600,19200,38400,57600,115200)")
      ->group("Scan");
  cmd.add_option("--parity", o.parity, "serial: parities to try (default none,even,odd)")->group("Scan");
  cmd.add_option("--addresses", o.addresses, "serial: slave addresses, e.g. 1-247 or 1,5,10-20 (default 1-247)")
      ->group("Scan");
  cmd.add_option("--tcp", o.tcp,
                 "scan Modbus/TCP at HOST[:PORT], A.B.C.D-E[:PORT] or A.B.C.D/NN[:PORT] (default port 502); "
                 "repeatable")
      ->group("Scan");
  cmd.add_option("--units", o.units, "Modbus/TCP: unit ids, e.g. 1-247 (default 1)")->group("Scan");
  cmd.add_option("--meshlane", o.meshlane,
                 "scan Meshlane at HOST[:PORT], HOST:PORT-PORT or an address range (default port 48556); repeatable")
      ->group("Scan");
  cmd.add_option("--timeout-ms", o.timeoutMs,
                 "time-out per address and attempt in ms (default: from the baud rate, 300 on networks)")
      ->group("Scan");
  cmd.add_option("--parallel", o.parallel, "network endpoints scanned at once (default 32)")->group("Scan");
  return true;
}

// Returns false with a message at the first bad option, and assigns plan only once everything has
// parsed.
bool MakeScanPlan(const ScanOptions& o, ScanPlan& plan, std::string& error) {
  // Adds the three tests as 0 or 1: --serial with --tcp gives 2 and no link option gives 0, both
  // refused.
  const int kinds = !o.serial.empty() + !o.tcp.empty() + !o.meshlane.empty();
  if (kinds != 1) {
    error = "give one link kind to scan: --serial, --tcp or --meshlane";
    return false;
  }
  // Zero passes and stays in the plan as the mark for each link's own default; 60000 is the
  // highest value accepted.
  if (o.timeoutMs < 0 || o.timeoutMs > kMaxTimeoutMs) {
    error = FormatC("--timeout-ms %d: give 1 to %d (0 for the default)", o.timeoutMs, kMaxTimeoutMs);
    return false;
  }
  if (o.parallel < 1 || o.parallel > kMaxParallel) {
    error = FormatC("--parallel %d: give 1 to %d", o.parallel, kMaxParallel);
    return false;
  }
  // Built locally, so a failure halfway through the endpoints leaves the caller's plan untouched.
  ScanPlan p;
  p.timeoutMs = o.timeoutMs;
  p.parallel = o.parallel;
  if (!o.serial.empty()) {
    ScanLink link;
    link.kind = COMMS_KIND_SERIAL;
    if (!ParseSerialTarget(o.serial, link.serialPort, link.serialDevice, error)) {
      error = "--serial " + o.serial + ": " + error;
      return false;
    }
    std::vector<int> bauds;
    std::vector<ESerialParity> parities;
    if (!ParseBaudList(o.baud, bauds, error)) {
      error = "--baud " + o.baud + ": " + error;
      return false;
    }
    if (!ParseParityList(o.parity, parities, error)) {
      error = "--parity " + o.parity + ": " + error;
      return false;
    }
    if (!ParseAddressRange(o.addresses, 1, 247, p.addresses, error)) {
      error = "--addresses " + o.addresses + ": " + error;
      return false;
    }
    // Makes one link for each pair, all parities of a baud rate together: two rates and three
    // parities give six links. Reusing link works because push_back copies it, with the port
    // parsed above.
    for (int baud : bauds) {
      for (ESerialParity parity : parities) {
        link.baudRate = baud;
        link.parity = parity;
        p.links.push_back(link);
      }
    }
  } else if (!o.tcp.empty()) {
    // Unit ids share the plan's address list with the serial slave addresses, under the same 1 to
    // 247 limits. The Meshlane branch parses no addresses.
    if (!ParseAddressRange(o.units, 1, 247, p.addresses, error)) {
      error = "--units " + o.units + ": " + error;
      return false;
    }
    if (!AddEndpoints(o.tcp, COMMS_KIND_MODBUS_TCP, CNetSettings::kDefaultModbusTcpPort, "--tcp", p, error))
      return false;
  } else if (!AddEndpoints(o.meshlane, COMMS_KIND_MESHLANE, CNetSettings::kDefaultMeshlanePort, "--meshlane", p,
                           error)) {
    return false;
  }
  plan = std::move(p);
  return true;
}

// False means interrupted only; links that failed are returned in failures and leave the result
// true. The outputs are filled in either case, and probed may be null.
bool RunScan(const ScanPlan& plan, std::vector<ScanHit>& hits, std::vector<ScanLinkFailure>& failures, bool progress,
             int* probed) {
  // Declared first and so destroyed last, which keeps the scope in place until the scan and the
  // progress line are gone.
  CInterruptScope interrupts;
  CDriveScan scan(plan);
  CProgressLine line(stderr);
  std::string shown;
  const auto draw = [&] {
    if (!progress) return;
    const std::string text =
        FormatC("scanning: %d of %d probed, %zu found", scan.Done(), scan.Total(), scan.Hits().size());
    // Redraws only when the text has changed, since the loop can come round many times between two
    // probes.
    if (text != shown) line.Update(text);
    shown = text;
  };
  bool whole = true;
  while (scan.Step()) {
    // Looked at only while Step reports more to do, so an interrupt after the last step still
    // counts as a whole scan.
    if (Interrupted()) {
      scan.Cancel();
      whole = false;
      break;
    }
    draw();
    // The bounded wait lets the loop get back to the interrupt test even when no link has anything
    // to report.
    scan.WaitForWork(kWaitSliceMs);
  }
  // Removes the progress line before the caller prints, after an interrupt too.
  line.Clear();
  hits = scan.Hits();
  failures = scan.LinkFailures();
  if (probed) *probed = scan.Probed();
  return whole;
}

}  // namespace korvane::cli

namespace korvane {

void AddDriveScanCommand(CLI::App& app) {
  // Registered after the other drive commands, which make the group.
  CLI::App* drive = app.get_subcommand("drive");
  // Held by the callback, so the options are still there when the command runs.
  auto o = std::make_shared<cli::ScanCommandOptions>();
  CLI::App* cmd = drive->add_subcommand(
      "scan", "Find the drives on a serial line (addresses, baud rates, parities) or on the network, read only");
  cli::AddScanOptions(*cmd, o->scan);
  cmd->add_option("--eds-dir", o->edsDir, "data-sheet directory (default: the installation's)");
  cmd->add_flag("--json", o->json, "print JSON");
  cmd->callback([o] { cli::RunScanCommand(*o); });
}

}  // namespace korvane
