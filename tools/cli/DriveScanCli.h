#pragma once
// The options of a drive scan, their plan, the scan run to its end and its hits as JSON: what
// `drive scan` is made of, for the commands that start from a scan too.
#include <string>
#include <vector>

#include "DriveScan.h"
#include "EdsJson.h"

namespace CLI {
class App;
}

namespace korvane::cli {

// A scan as typed: one link kind (serial, Modbus/TCP or Meshlane) and what to try on it.
struct ScanOptions {
  std::string serial;  // COMn or a device path
  std::string baud = "9600,19200,38400,57600,115200";
  std::string parity = "none,even,odd";
  std::string addresses = "1-247";
  std::vector<std::string> tcp;  // each HOST[:PORT], a last-octet range or a network
  std::string units = "1";
  std::vector<std::string> meshlane;  // each HOST:PORT or a range
  int timeoutMs = 0;
  int parallel = 32;
};
bool AddScanOptions(CLI::App& cmd, ScanOptions& o);
// The plan for the options; false with a short reason for contradictory or malformed ones.
bool MakeScanPlan(const ScanOptions& o, ScanPlan& plan, std::string& error);
// Runs the plan to its end (or to SIGINT / SIGTERM, which end it early: false then). With
// `progress` a progress line on stderr, cleared at the end. `probed` receives the number of
// probes sent (those a failed link never carried are not counted).
bool RunScan(const ScanPlan& plan, std::vector<ScanHit>& hits, std::vector<ScanLinkFailure>& failures, bool progress,
             int* probed = nullptr);

// One found drive with what the library has for it, in the keys of `drive identify --json`
// plus its link settings; and a hit read back from such an object.
Json ScanHitJson(const ScanHit& hit, const ScanSheet& sheet);
bool ScanHitFromJson(const Json& json, ScanHit& hit, std::string& error);
// A link setting without an address: "serial /dev/ttyUSB0, 9600 baud, parity even",
// "Modbus/TCP 127.0.0.1:502", "Meshlane 127.0.0.1:48556".
std::string ScanLinkText(const ScanLink& link);
// "Modbus/TCP 127.0.0.1:1502 unit 3", "serial /dev/ttyUSB0, 19200 baud, parity even, address 10".
std::string ScanHitConnection(const ScanHit& hit);

}  // namespace korvane::cli
