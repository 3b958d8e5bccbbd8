// korvane-drivesim: simulated drives, served over Modbus/TCP, Meshlane and Modbus RTU.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "EdsReader.h"
#include "SimDrive.h"
#include "SimFaults.h"
#include "SimServer.h"
#include "SimSheet.h"
#include "SimStore.h"

using namespace korvane;

namespace {

// The signal handler gets no context of its own, so the pipe has to be global. Index 0 is the read
// end given to the server, index 1 the write end used by the handler.
int g_stopPipe[2] = {-1, -1};

// Does no more than write one byte, because few functions may be called from a signal handler and
// write is one of them. If the non-blocking pipe is full the byte is dropped, but earlier ones are
// still there to be read.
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
    // stol stops at the first character that is not part of the number. Comparing `used` with the
    // colon's position therefore rejects "40001x:3", while an empty register throws and ends in
    // false as well.
    reg = std::stol(text.substr(0, colon), &used);
    if (used != colon) return false;
  } catch (const std::exception&) {
    return false;
  }
  rest = text.substr(colon + 1);
  return reg >= 40001 && reg <= 40001 + 65535;
}

// The register range is checked by ParseRegisterAnd and the code here, so "40001:2" gives register
// 40001 and code 2. The outputs may be written even when the result is false; use them only on
// true.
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

// Takes a copy because it is lowercased in place, so "Even" and "E" are accepted too. `parity`
// keeps its value when the text is not recognised.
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

// Splits at every colon.
std::vector<std::string> Fields(const std::string& text) {
  // There is at least one field, and empty ones are kept: "" gives one empty field and "1:" gives
  // "1" and "". Callers can thus check the exact number of fields.
  std::vector<std::string> out;
  size_t from = 0;
  // For "3:9600:odd" the search starts at 0, 2 and then 7. The third search finds no colon, and
  // the rest, "odd", is added after the loop.
  for (size_t colon; (colon = text.find(':', from)) != std::string::npos; from = colon + 1)
    out.push_back(text.substr(from, colon - from));
  out.push_back(text.substr(from));
  return out;
}

// Stricter than stoi alone: signs, spaces and trailing text fail the digit test, and a number too
// large for int throws and gives false. Both bounds are inclusive.
bool ParseInt(const std::string& text, int lo, int hi, int& value) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
    return false;
  try {
    value = std::stoi(text);
  } catch (const std::exception&) {
    return false;
  }
  return value >= lo && value <= hi;
}

// One drive to serve: "ADDRESS:SHEET[:MODEL]".
struct DriveChoice {
  int address = 1;
  std::string sheet;
  int model = -1;  // the sheet's first model
  SimLineSetting serial;
  // `identity` is used only when this is true; otherwise the drive goes on reporting what its
  // sheet gave it.
  bool identitySet = false;
  SimDrive::Identity identity;
};

// The first colon ends the address and the last one may start the model. "5:c:/x.kpe:3" gives
// address 5, sheet "c:/x.kpe" and model 3, while "5:c:/x.kpe" keeps its whole path because
// "/x.kpe" is not a number.
bool ParseDriveChoice(const std::string& text, DriveChoice& drive) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || !ParseInt(text.substr(0, colon), 1, 247, drive.address)) return false;
  drive.sheet = text.substr(colon + 1);
  // A last field of digits is the model; a sheet path may hold colons of its own.
  const size_t last = drive.sheet.rfind(':');
  if (last != std::string::npos && ParseInt(drive.sheet.substr(last + 1), 0, 255, drive.model))
    drive.sheet.resize(last);
  // Catches "1:" as well as "1::3", where nothing is left of the sheet once the model is cut off.
  return !drive.sheet.empty();
}

// "ADDRESS:REST..." for an option that names one of the served drives.
DriveChoice* DriveOf(std::vector<DriveChoice>& drives, const std::string& field) {
  // The result points into `drives`, so it holds only until that vector grows. main calls this
  // after the list of drives is complete.
  int address = 0;
  if (!ParseInt(field, 1, 247, address)) return nullptr;
  for (DriveChoice& d : drives) {
    if (d.address == address) return &d;
  }
  return nullptr;
}

// Returns the exit code, so that main can report a bad option and leave in one statement.
int Refuse(const char* option, const std::string& value, const char* expected) {
  std::fprintf(stderr, "korvane-drivesim: %s %s: %s\n", option, value.c_str(), expected);
  return 1;
}

}  // namespace

// Works in stages that depend on each other: check the options, build the drives, restore their
// stored values, set up the signals, then open and run the server. The checks below return 1 for
// refused options, 2 for a data sheet that cannot be used and 3 when the pipe or the server cannot
// be opened.
int main(int argc, char** argv) {
  CLI::App app{
      "Simulated drives for Korvane: serves one or several drives of data sheets over Modbus/TCP, Meshlane and "
      "Modbus RTU."};
  std::string edsPath;
  std::vector<std::string> driveTexts, identityTexts, serialTexts;
  std::string storePath;
  // Below zero means no choice was made, and the sheet's first model is taken later.
  int model = -1;
  int address = 1;
  // Zero is a valid request for any free port, so "not served" has to be -1.
  int tcpPort = -1, meshlanePort = -1;
  std::string rtuDevice, rtuPty, parityText = "none", bind = "127.0.0.1";
  int baud = 19200;
  double dropRate = 0.0, badCrcRate = 0.0;
  int delayMs = 0, tripAfterMs = 0, tickMs = 50, turnaroundMs = 0, lineBaud = 0, maxBlock = 125;
  std::vector<std::string> exceptions, misreplies;
  bool echo = false, stale = false, verbose = false;
  uint64_t seed = 0;

  auto* edsOpt = app.add_option("--eds", edsPath, "data sheet (.kpe) of the one drive")->check(CLI::ExistingFile);
  auto* modelOpt = app.add_option("--model", model, "model number within the sheet (default: the sheet's first model)")
                       ->check(CLI::Range(0, 255));
  auto* addressOpt = app.add_option("--address", address, "RTU slave address and Modbus/TCP unit id of the one drive")
                         ->check(CLI::Range(1, 247))
                         ->capture_default_str();
  auto* driveOpt = app.add_option("--drive", driveTexts,
                                  "ADDRESS:SHEET[:MODEL]: serve a drive at this address (repeatable; instead of "
                                  "--eds, --model and --address). On one RTU line each drive answers its own "
                                  "address; on Modbus/TCP each is a unit id of the one port; on Meshlane each has "
                                  "its own UDP port. The fault options apply to each drive")
                       ->type_name("ADDR:SHEET[:MODEL]");
  // The parser refuses a mix of the two forms, which is why the code below can take either the
  // single drive or the list without merging them.
  driveOpt->excludes(edsOpt)->excludes(modelOpt)->excludes(addressOpt);
  app.add_option("--drive-identity", identityTexts,
                 "ADDRESS:TYPE:MODEL:VERSION: that drive reports this drive type, model and software version "
                 "instead of its sheet's (a drive no data sheet describes)")
      ->type_name("ADDR:TYPE:MODEL:VER");
  app.add_option("--drive-serial", serialTexts,
                 "ADDRESS:BAUD:PARITY: on --rtu-pty that drive hears the master only while it has set the "
                 "terminal to this baud rate and parity (a pseudo-terminal shows odd parity but not even from "
                 "none); on --rtu-device only when --baud and --parity are these")
      ->type_name("ADDR:BAUD:PARITY");
  app.add_option("--store", storePath,
                 "keep the drives' stored (EEPROM) values in this file, by address and identity, so that they "
                 "survive a restart; written after every store request")
      ->type_name("FILE");
  app.add_option("--tcp", tcpPort,
                 "serve Modbus/TCP on this port (0: any free port); with several drives, as a gateway, a unit id "
                 "no drive has gets exception 11")
      ->check(CLI::Range(0, 65535));
  app.add_option("--meshlane", meshlanePort,
                 "serve Meshlane on this UDP port, the next drives on the ports after it (0: a free port each)")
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
  // On --help or a parse error this macro prints the text and returns from main, so nothing below
  // runs.
  CLI11_PARSE(app, argc, argv);

  if (driveTexts.empty() && edsPath.empty()) {
    std::fprintf(stderr, "korvane-drivesim: no drive; give --eds or --drive\n");
    return 1;
  }
  // At least one way in is required; without it the drives would run with nobody able to reach
  // them.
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
    // When a register is given twice, the later option replaces the earlier one.
    faultConfig.exceptions[reg] = code;
  }
  for (const std::string& m : misreplies) {
    long reg = 0;
    std::string kind;
    const bool parsed = ParseRegisterAnd(m, reg, kind);
    // An unknown kind becomes NONE, which is refused below just like a text that did not parse, so
    // NONE never enters the map.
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
  // The test is whether the option was given, not whether it is zero, so "--seed 0" is a fixed
  // seed like any other.
  if (seedOpt->count() == 0) seed = std::random_device{}();
  faultConfig.dropRate = dropRate;
  faultConfig.badCrcRate = badCrcRate;
  faultConfig.delayMs = delayMs;
  faultConfig.echo = echo;
  faultConfig.stale = stale;
  faultConfig.maxBlock = maxBlock;

  std::vector<DriveChoice> chosen;
  // The one-drive form becomes a list of one, so everything after this handles both forms alike.
  // Its model may still be -1.
  if (driveTexts.empty()) chosen.push_back(DriveChoice{address, edsPath, model, {}, false, {}});
  for (const std::string& text : driveTexts) {
    DriveChoice drive;
    if (!ParseDriveChoice(text, drive))
      return Refuse("--drive", text, "expected ADDRESS:SHEET[:MODEL], address 1..247");
    // Addresses must be unique: the later options find their drive by address, and so do the
    // stored values.
    for (const DriveChoice& other : chosen) {
      if (other.address == drive.address) return Refuse("--drive", text, "another drive has that address");
    }
    chosen.push_back(drive);
  }
  for (const std::string& text : identityTexts) {
    const std::vector<std::string> f = Fields(text);
    // A wrong number of fields gives no drive, so d being set also proves that f has exactly four
    // fields.
    DriveChoice* d = f.size() == 4 ? DriveOf(chosen, f[0]) : nullptr;
    int type = 0, modelNumber = 0;
    char* end = nullptr;
    const double version = f.size() == 4 ? std::strtod(f[3].c_str(), &end) : 0.0;
    // The null test must stay first: it guards the access to f[1] to f[3] and ensures that strtod
    // has set `end`. `end` must then stand at the end of the field, which rejects "4.1b", and the
    // negated range test also refuses "nan".
    if (d == nullptr || !ParseInt(f[1], 0, 255, type) || !ParseInt(f[2], 0, 255, modelNumber) || f[3].empty() ||
        *end != '\0' || !(version >= 0 && version < 4096))
      return Refuse("--drive-identity", text,
                    "expected ADDRESS:TYPE:MODEL:VERSION of a served drive, type and model 0..255, version 0..4095");
    d->identitySet = true;
    d->identity = SimDrive::Identity{static_cast<uint8_t>(type), static_cast<uint8_t>(modelNumber), version};
  }
  for (const std::string& text : serialTexts) {
    const std::vector<std::string> f = Fields(text);
    // As above, a drive is looked up only when there are exactly three fields, so the null test
    // below protects the indexing.
    DriveChoice* d = f.size() == 3 ? DriveOf(chosen, f[0]) : nullptr;
    SimLineSetting line;
    if (d == nullptr || !ParseInt(f[1], 1, 4000000, line.baud) || !ParseParity(f[2], line.parity))
      return Refuse("--drive-serial", text, "expected ADDRESS:BAUD:PARITY of a served drive, parity none, odd or even");
    d->serial = line;
  }

  // Each sheet is read once however many drives it serves.
  std::map<std::string, std::unique_ptr<CEdsFile>> sheets;
  // The served entries and the server work with plain pointers to these objects. Holding them
  // through unique_ptr keeps their addresses fixed while the vectors grow, and declaring them
  // before the server means that they are destroyed after it.
  std::vector<std::unique_ptr<SimDrive>> drives;
  std::vector<std::unique_ptr<SimFaults>> faults;
  std::vector<SimServedDrive> served;
  std::string error;
  for (DriveChoice& drive : chosen) {
    // The first use of a path creates an empty pointer that ReadEdsSheet fills through this
    // reference; a later drive with the same path finds it filled. Paths are compared as text, so
    // two spellings of one file are read twice.
    std::unique_ptr<CEdsFile>& eds = sheets[drive.sheet];
    if (!eds) {
      std::vector<std::string> diagnostics;
      const EEdsLoadResult loaded = ReadEdsSheet(drive.sheet, eds, &diagnostics);
      if (loaded != EDS_LOAD_OK || !eds) {
        std::fprintf(stderr, "korvane-drivesim: %s: data sheet not usable (result %d)\n", drive.sheet.c_str(),
                     static_cast<int>(loaded));
        for (const std::string& d : diagnostics) std::fprintf(stderr, "  %s\n", d.c_str());
        return 2;
      }
    }
    if (drive.model < 0) {
      if (eds->GetModels().empty()) {
        std::fprintf(stderr, "korvane-drivesim: %s lists no model\n", drive.sheet.c_str());
        return 2;
      }
      // Replaces the -1 by a real number, since SimSheetFromEds searches the models by number.
      drive.model = eds->GetModels().front().number;
    }
    SimSheet sheet;
    if (!SimSheetFromEds(*eds, drive.model, sheet, error)) {
      std::fprintf(stderr, "korvane-drivesim: %s: %s\n", drive.sheet.c_str(), error.c_str());
      return 2;
    }
    // Every drive draws its own noise and faults; the first one as the one-drive form always did.
    const uint64_t own = seed + drives.size();
    SimFaultConfig config = faultConfig;
    // `own` was taken before this drive joined the vector, so with seed 100 three drives get 100,
    // 101 and 102. The order of the drives on the command line therefore decides which draws each
    // one gets.
    config.seed = own;
    faults.push_back(std::make_unique<SimFaults>(config));
    drives.push_back(std::make_unique<SimDrive>(sheet, own));
    // The option is in milliseconds and the drive takes seconds: 1500 becomes 1.5, and 0 stays 0
    // for "never".
    drives.back()->SetTripAfter(tripAfterMs / 1000.0);
    // Has to happen before the stored values are applied, because the store looks them up by the
    // reported identity.
    if (drive.identitySet) drives.back()->SetReported(drive.identity);
    served.push_back(
        SimServedDrive{static_cast<uint8_t>(drive.address), drives.back().get(), faults.back().get(), drive.serial});
  }
  // The SimSheet made for each drive holds copies, so the loaded sheets can be released before
  // serving starts.
  sheets.clear();

  std::unique_ptr<SimStore> store;
  if (!storePath.empty()) {
    store = std::make_unique<SimStore>(storePath);
    std::string problem;
    switch (store->Load(problem)) {
      case SimStore::ELoad::LOADED: {
        std::vector<std::string> problems;
        // Restoring comes before the server opens, so the first request already sees the stored
        // values. A refused value is reported and the rest are still applied.
        for (const SimServedDrive& d : served) store->Apply(d.address, *d.drive, problems);
        for (const std::string& p : problems) std::fprintf(stderr, "korvane-drivesim: %s\n", p.c_str());
        break;
      }
      // Not an error: a first run has no file yet. The store object stays in use, and the first
      // successful Save creates the file.
      case SimStore::ELoad::MISSING:
        std::fprintf(stderr, "korvane-drivesim: no stored values: %s; the drives start from their data sheets\n",
                     problem.c_str());
        break;
      // Load left the store empty, so the next Save writes only the entry of the drive that asked
      // for it.
      case SimStore::ELoad::DAMAGED:
        std::fprintf(stderr,
                     "korvane-drivesim: stored values not used: %s; the drives start from their data sheets and the "
                     "file is replaced at the next store\n",
                     problem.c_str());
        break;
    }
  }

  options.bindAddress = bind;
  options.tcpPort = tcpPort;
  options.meshlanePort = meshlanePort;
  options.rtuDevice = rtuDevice;
  options.rtuPty = !rtuPty.empty();
  // "-" still asks for a pseudo-terminal through the flag above, but with an empty link path.
  options.rtuPtyLink = rtuPty == "-" ? std::string() : rtuPty;
  options.baud = baud;
  options.tickMs = tickMs;
  options.turnaroundMs = turnaroundMs;
  options.lineBaud = lineBaud;
  options.verbose = verbose;

  // The pipe must exist before the handlers are installed, since they write to it. O_NONBLOCK
  // keeps the handler from hanging on a full pipe, and O_CLOEXEC keeps both ends out of any
  // program started by exec.
  if (pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("korvane-drivesim: pipe");
    return 3;
  }
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // Both signals share one handler, so Ctrl-C and a plain kill take the same route through the
  // pipe instead of ending the process on the spot.
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // Writing to a connection whose peer has gone would otherwise end the whole simulator; with the
  // signal ignored, the write fails with EPIPE instead.
  signal(SIGPIPE, SIG_IGN);

  SimServer server(served, options);
  if (store) {
    // Set before Open, so that no store request can arrive without a listener. The lambda refers
    // to `store`, which is declared before the server and so outlives it. A failed save is only
    // reported, and the drives go on running.
    server.SetStoreListener([&store](const SimServedDrive& d) {
      std::string why;
      if (!store->Save(d.address, *d.drive, why))
        std::fprintf(stderr, "korvane-drivesim: stored values of drive %d not kept: %s\n", d.address, why.c_str());
    });
  }
  if (!server.Open(error)) {
    std::fprintf(stderr, "korvane-drivesim: %s\n", error.c_str());
    return 3;
  }
  for (const SimServedDrive& d : served) {
    // This is the identity after any --drive-identity, so it can differ from the data sheet's.
    const SimDrive::Identity& id = d.drive->Reported();
    // Each line shows the common seed, not the drive's own. Passing it to --seed with the same
    // drives in the same order gives each drive the same seed again.
    std::printf("drive type %d model %d version %.1f address %d seed %llu\n", id.driveType, id.model, id.version,
                d.address, static_cast<unsigned long long>(seed));
  }
  for (const std::string& line : server.Endpoints()) std::printf("%s\n", line.c_str());
  std::printf("ready\n");
  // Output to a pipe or file is buffered, so without the flush a program waiting for "ready" would
  // not see it while the server runs.
  std::fflush(stdout);

  // The read end of the pipe is how a signal reaches the server. Once Run returns, the exit code
  // is 0 and the server is destroyed before the store and the drives it points to.
  server.Run(g_stopPipe[0]);
  return 0;
}
