/*
 * Runs the simulator as a child process and learns from its printed lines what it serves and
 * where. Start launches it, reads up to the "ready" line and parses the drive lines; StartAllLinks
 * and StartDrives build their options, go through Start and then check that the endpoints were
 * named. Ports and the terminal path are looked up in those lines on each request, so they mean
 * something only after a start. Connect turns them into client options, which Cli and DriveText
 * use.
 */
#include "SimProcess.h"

#include <cstdio>
#include <cstdlib>

#include "Paths.h"

namespace korvane::test {

bool SimProcess::Start(const std::vector<std::string>& args, std::string& error) {
  std::vector<std::string> argv{SimBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  // Cleared before the launch, so a failed restart does not go on showing the drives of an earlier
  // run.
  driveType_ = model_ = -1;
  version_ = -1;
  drives_.clear();
  if (!process_.StartUntil(argv, "ready", error, 10000, Stderr::kMerge)) return false;
  for (const std::string& l : process_.Lines()) {
    Drive d;
    // Only a line that yields all four values counts, such as "drive type 1 model 2 version 3.5
    // address 10"; other output is skipped.
    if (std::sscanf(l.c_str(), "drive type %d model %d version %lf address %d", &d.driveType, &d.model, &d.version,
                    &d.address) == 4)
      drives_.push_back(d);
  }
  if (!drives_.empty()) {
    driveType_ = drives_.front().driveType;
    model_ = drives_.front().model;
    version_ = drives_.front().version;
  }
  return true;
}

bool SimProcess::StartAllLinks(const std::string& sheet, const std::vector<std::string>& extra, std::string& error) {
  std::vector<std::string> args{"--eds",     sheet, "--tcp",     "0",  "--meshlane", "0",
                                "--rtu-pty", "-",   "--address", "10", "--baud",     "19200"};
  args.insert(args.end(), extra.begin(), extra.end());
  if (!Start(args, error)) return false;
  // The "ready" line alone does not prove that every link was named, so each one is checked.
  if (TcpPort() > 0 && MeshlanePort() > 0 && !PtyPath().empty()) return true;
  error = "the simulator did not name all three endpoints";
  return false;
}

bool SimProcess::StartDrives(const std::vector<std::string>& drives, const std::vector<std::string>& extra,
                             std::string& error) {
  std::vector<std::string> args{"--tcp", "0", "--meshlane", "0", "--rtu-pty", "-", "--baud", "19200"};
  for (const std::string& d : drives) {
    args.push_back("--drive");
    args.push_back(d);
  }
  args.insert(args.end(), extra.begin(), extra.end());
  if (!Start(args, error)) return false;
  if (TcpPort() > 0 && !PtyPath().empty() && drives_.size() == drives.size()) {
    bool ports = true;
    for (const Drive& d : drives_) ports = ports && MeshlanePortOf(d.address) > 0;
    if (ports) return true;
  }
  error = "the simulator did not name every drive and endpoint";
  return false;
}

int SimProcess::MeshlanePortOf(int address) const {
  for (const std::string& l : process_.Lines()) {
    int port = 0, at = 0;
    // Both numbers must be there: "meshlane 5000 10" gives 5000 for address 10, while "meshlane
    // 5000" converts one value and is passed over.
    if (std::sscanf(l.c_str(), "meshlane %d %d", &port, &at) == 2 && at == address) return port;
  }
  return -1;
}

int SimProcess::Endpoint(const char* kind) const {
  const std::string v = process_.Value(kind);
  // An endpoint that was not named gives -1, which fails the callers' "> 0" checks.
  return v.empty() ? -1 : std::atoi(v.c_str());
}

std::vector<std::string> SimProcess::Connect(const std::string& protocol, int address) const {
  const std::string a = std::to_string(address);
  if (protocol == "tcp") return {"--tcp", "127.0.0.1:" + std::to_string(TcpPort()), "--address", a};
  if (protocol == "meshlane") {
    // No --address is passed here: the port itself selects the drive.
    const int own = MeshlanePortOf(address);
    return {"--meshlane", "127.0.0.1:" + std::to_string(own > 0 ? own : MeshlanePort())};
  }
  // Any protocol name other than "tcp" and "meshlane" ends up here.
  return {"--serial", PtyPath(), "--baud", "19200", "--parity", "none", "--address", a};
}

CommandResult SimProcess::Cli(std::vector<std::string> args) const {
  args.insert(args.begin(), CliBinary());
  for (const std::string& a : Connect("tcp")) args.push_back(a);
  args.push_back("--eds-dir");
  args.push_back(SampleEdsDir());
  return RunCommand(args, 30000);
}

std::string SimProcess::DriveText(const std::string& name) const {
  const CommandResult r = Cli({"drive", "get", name});
  if (r.exitCode != 0) return r.output;
  // Cuts after the first " = ", three characters long: "NAME = 1210 rpm" becomes "1210 rpm".
  // Output without it is kept whole.
  const size_t eq = r.output.find(" = ");
  std::string text = eq == std::string::npos ? r.output : r.output.substr(eq + 3);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace korvane::test
