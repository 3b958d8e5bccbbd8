// korvane-drivesim: one simulated drive, served over Modbus/TCP, Meshlane and Modbus RTU.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "EdsReader.h"
#include "SimDrive.h"
#include "SimFaults.h"
#include "SimServer.h"
#include "SimSheet.h"

using namespace korvane;

namespace {

int g_stopPipe[2] = {-1, -1};

void OnSignal(int) {
  const char c = 1;
  [[maybe_unused]] ssize_t n = write(g_stopPipe[1], &c, 1);
}

// "REGISTER:REST": the register in 4xxxx numbering and the text after the colon.
bool ParseRegisterAnd(const std::string& text, long& reg, std::string& rest) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  try {
    size_t used = 0;
    reg = std::stol(text.substr(0, colon), &used);
    if (used != colon) return false;
  } catch (const std::exception&) {
    return false;
  }
  rest = text.substr(colon + 1);
  return reg >= 40001 && reg <= 40001 + 65535;
}

bool ParseException(const std::string& text, long& reg, int& code) {
  std::string c;
  if (!ParseRegisterAnd(text, reg, c)) return false;
  try {
    size_t used = 0;
    code = std::stoi(c, &used);
    if (used != c.size()) return false;
  } catch (const std::exception&) {
    return false;
  }
  return code >= 1 && code <= 255;
}

bool ParseParity(std::string text, char& parity) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  if (text == "none" || text == "n")
    parity = 'N';
  else if (text == "odd" || text == "o")
    parity = 'O';
  else if (text == "even" || text == "e")
    parity = 'E';
  else
    return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Simulated drive for Korvane: serves one drive of a data sheet over Modbus/TCP, Meshlane and Modbus RTU."};
  std::string edsPath;
  int model = -1;
  int address = 1;
  int tcpPort = -1, meshlanePort = -1;
  std::string rtuDevice, rtuPty, parityText = "none", bind = "127.0.0.1";
  int baud = 19200;
  double dropRate = 0.0, badCrcRate = 0.0;
  int delayMs = 0, tripAfterMs = 0, tickMs = 50, turnaroundMs = 0, lineBaud = 0, maxBlock = 125;
  std::vector<std::string> exceptions, misreplies;
  bool echo = false, stale = false, verbose = false;
  uint64_t seed = 0;

  app.add_option("--eds", edsPath, "data sheet (.kpe) of the drive")->required()->check(CLI::ExistingFile);
  app.add_option("--model", model, "model number within the sheet (default: the sheet's first model)")
      ->check(CLI::Range(0, 255));
  app.add_option("--address", address, "RTU slave address and Modbus/TCP unit id")
      ->check(CLI::Range(1, 247))
      ->capture_default_str();
  app.add_option("--tcp", tcpPort, "serve Modbus/TCP on this port (0: any free port)")->check(CLI::Range(0, 65535));
  app.add_option("--meshlane", meshlanePort, "serve Meshlane on this UDP port (0: any free port)")
      ->check(CLI::Range(0, 65535));
  auto* devOpt = app.add_option("--rtu-device", rtuDevice, "serve Modbus RTU on this serial device");
  auto* ptyOpt = app.add_option("--rtu-pty", rtuPty,
                                "serve Modbus RTU on a new pseudo-terminal, linked at this path ('-': no link)");
  devOpt->excludes(ptyOpt);
  app.add_option("--baud", baud, "baud rate of the serial device")->capture_default_str();
  app.add_option("--parity", parityText, "parity of the serial device: none, odd or even")->capture_default_str();
  app.add_option("--bind", bind, "IPv4 address the network servers listen on")->capture_default_str();
  app.add_option("--drop-rate", dropRate, "share of requests left unanswered (0..1)")->check(CLI::Range(0.0, 1.0));
  app.add_option("--delay-ms", delayMs, "delay of every reply in milliseconds")->check(CLI::Range(0, 60000));
  app.add_option("--turnaround-ms", turnaroundMs, "the drive's time to answer, added to every reply on every protocol")
      ->check(CLI::Range(0, 60000));
  app.add_option("--line-baud", lineBaud,
                 "RTU: answer no sooner than a line at this baud rate would carry the request, the silent interval "
                 "and the reply (11 bits per character)")
      ->check(CLI::Range(300, 4000000));
  app.add_option("--max-block", maxBlock, "answer reads of more registers than this with exception 3")
      ->check(CLI::Range(1, 125));
  app.add_option("--exception", exceptions, "REGISTER:CODE: requests touching REGISTER get exception CODE")
      ->type_name("REG:CODE");
  app.add_option("--rtu-misreply", misreplies,
                 "REGISTER:KIND: RTU replies to requests touching REGISTER are replaced; KIND function-6 (an "
                 "eight-byte function-6 frame) or other-slave (the reply from the next slave address)");
  app.add_option("--bad-crc-rate", badCrcRate, "share of RTU replies with a broken CRC (0..1)")
      ->check(CLI::Range(0.0, 1.0));
  app.add_flag("--echo", echo, "RTU: echo the master's bytes like a two-wire line");
  app.add_flag("--stale", stale, "Meshlane: send the previous reply again before each reply");
  auto* seedOpt = app.add_option("--seed", seed, "seed of the fault and noise draws (default: random, printed)");
  app.add_option("--trip-after-ms", tripAfterMs, "trip into the fault state this long after each start (0: never)")
      ->check(CLI::Range(0, 86400000));
  app.add_option("--tick-ms", tickMs, "step of the motor model in milliseconds")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  app.add_flag("--verbose,-v", verbose, "log every request and reply on stderr");
  CLI11_PARSE(app, argc, argv);

  if (tcpPort < 0 && meshlanePort < 0 && rtuDevice.empty() && rtuPty.empty()) {
    std::fprintf(stderr, "korvane-drivesim: nothing to serve; give --tcp, --meshlane, --rtu-device or --rtu-pty\n");
    return 1;
  }
  SimServerOptions options;
  if (!ParseParity(parityText, options.parity)) {
    std::fprintf(stderr, "korvane-drivesim: --parity must be none, odd or even\n");
    return 1;
  }
  SimFaultConfig faultConfig;
  for (const std::string& e : exceptions) {
    long reg = 0;
    int code = 0;
    if (!ParseException(e, reg, code)) {
      std::fprintf(stderr,
                   "korvane-drivesim: --exception %s: expected REGISTER:CODE, register 40001..105536, code 1..255\n",
                   e.c_str());
      return 1;
    }
    faultConfig.exceptions[reg] = code;
  }
  for (const std::string& m : misreplies) {
    long reg = 0;
    std::string kind;
    const bool parsed = ParseRegisterAnd(m, reg, kind);
    const SimMisreply how = kind == "function-6"    ? SimMisreply::FUNCTION_6
                            : kind == "other-slave" ? SimMisreply::OTHER_SLAVE
                                                    : SimMisreply::NONE;
    if (!parsed || how == SimMisreply::NONE) {
      std::fprintf(stderr,
                   "korvane-drivesim: --rtu-misreply %s: expected REGISTER:KIND, register 40001..105536, kind "
                   "function-6 or other-slave\n",
                   m.c_str());
      return 1;
    }
    faultConfig.misreplies[reg] = how;
  }
  if (seedOpt->count() == 0) seed = std::random_device{}();

  std::unique_ptr<CEdsFile> eds;
  std::vector<std::string> diagnostics;
  const EEdsLoadResult loaded = ReadEdsSheet(edsPath, eds, &diagnostics);
  if (loaded != EDS_LOAD_OK || !eds) {
    std::fprintf(stderr, "korvane-drivesim: %s: data sheet not usable (result %d)\n", edsPath.c_str(),
                 static_cast<int>(loaded));
    for (const std::string& d : diagnostics) std::fprintf(stderr, "  %s\n", d.c_str());
    return 2;
  }
  if (model < 0) {
    if (eds->GetModels().empty()) {
      std::fprintf(stderr, "korvane-drivesim: %s lists no model\n", edsPath.c_str());
      return 2;
    }
    model = eds->GetModels().front().number;
  }
  SimSheet sheet;
  std::string error;
  if (!SimSheetFromEds(*eds, model, sheet, error)) {
    std::fprintf(stderr, "korvane-drivesim: %s: %s\n", edsPath.c_str(), error.c_str());
    return 2;
  }
  eds.reset();

  faultConfig.dropRate = dropRate;
  faultConfig.badCrcRate = badCrcRate;
  faultConfig.delayMs = delayMs;
  faultConfig.echo = echo;
  faultConfig.stale = stale;
  faultConfig.maxBlock = maxBlock;
  faultConfig.seed = seed;
  SimFaults faults(faultConfig);
  SimDrive drive(sheet, seed);
  drive.SetTripAfter(tripAfterMs / 1000.0);

  options.bindAddress = bind;
  options.tcpPort = tcpPort;
  options.meshlanePort = meshlanePort;
  options.rtuDevice = rtuDevice;
  options.rtuPty = !rtuPty.empty();
  options.rtuPtyLink = rtuPty == "-" ? std::string() : rtuPty;
  options.baud = baud;
  options.address = static_cast<uint8_t>(address);
  options.tickMs = tickMs;
  options.turnaroundMs = turnaroundMs;
  options.lineBaud = lineBaud;
  options.verbose = verbose;

  if (pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("korvane-drivesim: pipe");
    return 3;
  }
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);

  SimServer server(drive, faults, options);
  if (!server.Open(error)) {
    std::fprintf(stderr, "korvane-drivesim: %s\n", error.c_str());
    return 3;
  }
  std::printf("drive type %d model %d version %.1f address %d seed %llu\n", sheet.driveType, sheet.modelNumber,
              sheet.softwareVersion, address, static_cast<unsigned long long>(seed));
  for (const std::string& line : server.Endpoints()) std::printf("%s\n", line.c_str());
  std::printf("ready\n");
  std::fflush(stdout);

  server.Run(g_stopPipe[0]);
  return 0;
}
