#pragma once
#include <string>
#include <vector>

#include "Process.h"

namespace korvane::test {

// The built korvane-drivesim, started as a child process for one test and always stopped
// again. Every wait is bounded.
class SimProcess {
 public:
  // Starts the simulator with `args` and waits for its "ready" line; its stderr is read with
  // its stdout. False with the reason and whatever it printed otherwise.
  bool Start(const std::vector<std::string>& args, std::string& error);
  // Serves `sheet` on all three links: Modbus/TCP and Meshlane on free loopback ports and RTU
  // on a pseudo-terminal at 19200 baud, address 10; `extra` options are added.
  bool StartAllLinks(const std::string& sheet, const std::vector<std::string>& extra, std::string& error);
  // Serves several drives ("ADDRESS:SHEET[:MODEL]" each, as --drive takes them) on all three
  // links: one Modbus/TCP port, a Meshlane port per drive and one pseudo-terminal; `extra`
  // options are added.
  bool StartDrives(const std::vector<std::string>& drives, const std::vector<std::string>& extra, std::string& error);
  // Sends the signal and waits for the exit (see Process::Stop).
  int Stop(int signal = 15 /* SIGTERM */) { return process_.Stop(signal); }
  void Pause() { process_.Pause(); }
  void Resume() { process_.Resume(); }

  int TcpPort() const { return Endpoint("tcp"); }
  // The first drive's Meshlane port.
  int MeshlanePort() const { return Endpoint("meshlane"); }
  // The Meshlane port of the drive at `address`; -1 when it has none.
  int MeshlanePortOf(int address) const;
  std::string PtyPath() const { return process_.Value("pty"); }
  // What it says it serves, one entry per drive in the order given.
  struct Drive {
    int address = 0, driveType = -1, model = -1;
    double version = -1;
  };
  const std::vector<Drive>& Drives() const { return drives_; }
  // The (first) drive it serves, from its first line; -1 until known.
  int DriveType() const { return driveType_; }
  int Model() const { return model_; }
  double Version() const { return version_; }
  const std::vector<std::string>& Lines() const { return process_.Lines(); }
  // Its next line (with --verbose, one per request and reply) within timeoutMs.
  bool ReadLine(std::string& line, int timeoutMs) { return process_.ReadLine(line, timeoutMs); }

  // Connection options for korvane-cli: "tcp", "meshlane" or "serial" (the pty, 19200 8N1).
  // Meshlane reaches the drive at `address` when it has a port of its own, else the first.
  std::vector<std::string> Connect(const std::string& protocol, int address = 10) const;
  // Runs korvane-cli with `args`, then the Modbus/TCP connection to this simulator and the
  // sample data sheets: the other master of a test.
  CommandResult Cli(std::vector<std::string> args) const;
  // The value text of `drive get NAME` ("1210 rpm"); an exit status other than 0 gives the
  // program's whole output, which no expected value matches.
  std::string DriveText(const std::string& name) const;

 private:
  int Endpoint(const char* kind) const;

  Process process_;
  int driveType_ = -1, model_ = -1;
  double version_ = -1;
  std::vector<Drive> drives_;
};

}  // namespace korvane::test
