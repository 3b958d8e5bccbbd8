// korvane-cli drive ... against real peers: the simulator on all three links, a pymodbus
// server holding only identity registers, and the built-in demo drive.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "CliExit.h"
#include "Paths.h"
#include "Process.h"
#include "SimProcess.h"
#include "TempDir.h"

using namespace korvane::test;
using Json = nlohmann::json;
using namespace std::chrono_literals;

namespace {

// The name is joined directly onto SampleEdsDir() throughout, with no separator added, so the
// directory string has to end in a slash for these paths to resolve.
const std::string kVector = "zv-vector-sw3.7.kpe";

// Builds the command line in a fixed order: the binary, the caller's words, the connection
// options, then --eds-dir with the sample sheets. An empty connect adds no link option, which
// suits kpf commands and cases that put --demo among their own words. Because --eds-dir is
// appended unconditionally, a command that takes no sheet directory, or a case that names its own,
// has to go through RunCommand instead. The time limit covers the whole run of the command.
CommandResult Cli(std::vector<std::string> args, const std::vector<std::string>& connect = {}, int timeoutMs = 30000) {
  args.insert(args.begin(), CliBinary());
  args.insert(args.end(), connect.begin(), connect.end());
  args.push_back("--eds-dir");
  args.push_back(SampleEdsDir());
  return RunCommand(args, timeoutMs);
}

// "NAME = text" lines of get/set output.
std::map<std::string, std::string> Values(const std::string& out) {
  // Lines without " = " are passed over, and a name that occurs twice keeps its last text. Callers
  // index the result with [], so a name that was never printed reads as an empty string and fails
  // the comparison instead of throwing.
  std::map<std::string, std::string> m;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    // Splitting at the first " = " leaves a later one inside the text. For "AccelTime = 12.3 s" eq
    // is 9, so the name is the first 9 characters and the text starts at 12, past the three
    // characters of the separator.
    const size_t eq = line.find(" = ");
    if (eq != std::string::npos) m[line.substr(0, eq)] = line.substr(eq + 3);
  }
  return m;
}

// One holding register read with mbpoll, independent of the program under test.
long ReadRegister(int tcpPort, int reg, int unit = 10) {
  // mbpoll numbers holding registers from 1, without the leading 4 of the 4xxxx notation, so
  // register 40200 is asked for as 200 and comes back on a line starting "[200]:". The -1 option
  // polls once; without it mbpoll would go on polling until the time limit.
  const CommandResult r = RunCommand({"mbpoll", "-m", "tcp", "-p", std::to_string(tcpPort), "-a", std::to_string(unit),
                                      "-r", std::to_string(reg - 40000), "-c", "1", "-1", "127.0.0.1"},
                                     10000);
  std::smatch m;
  const std::regex re("\\[" + std::to_string(reg - 40000) + "\\]:\\s*(-?\\d+)");
  // -99999 lies outside what a 16-bit register can hold, signed or unsigned, so a failed read
  // cannot be mistaken for the register value a test expects.
  if (r.exitCode != kExitOk || !std::regex_search(r.out, m, re)) return -99999;
  return std::stol(m[1]);
}

// GoogleTest makes a new fixture object for each test, so no register value, trip or injected
// fault carries over from one test to the next. The simulator does not start by itself: a test
// calls StartSim with the options it needs before it asks sim for ports or connection options.
class SimTest : public ::testing::Test {
 protected:
  // The extra argument replaces the default list as a whole, so a test that adds an option has to
  // repeat "--seed" if it wants a fixed seed.
  void StartSim(const std::string& sheet = kVector, const std::vector<std::string>& extra = {"--seed", "1"}) {
    std::string error;
    ASSERT_TRUE(sim.StartAllLinks(SampleEdsDir() + sheet, extra, error)) << error;
  }
  SimProcess sim;
};

}  // namespace

// ---- identification ------------------------------------------------------------------------

TEST(CliDriveIdentify, EverySampleSheetOverEveryLink) {
  std::vector<std::string> sheets;
  for (const auto& e : std::filesystem::directory_iterator(SampleEdsDir()))
    if (e.path().extension() == ".kpe") sheets.push_back(e.path().filename().string());
  // directory_iterator gives entries in no specified order; sorting makes the sheets run in the
  // same order on every machine.
  std::sort(sheets.begin(), sheets.end());
  // An empty or wrong directory would let the loops below run zero times and the test pass without
  // checking a single sheet.
  ASSERT_GE(sheets.size(), 3u);
  for (const std::string& sheet : sheets) {
    // Declared inside the loop, so each sheet gets a simulator of its own, and the three links are
    // then tried against that one process.
    SimProcess sim;
    std::string error;
    // The last model of each sheet, so the model code is not always 1.
    ASSERT_TRUE(sim.StartAllLinks(SampleEdsDir() + sheet, {"--seed", "1"}, error)) << error;
    for (const char* link : {"tcp", "meshlane", "serial"}) {
      SCOPED_TRACE(sheet + " over " + link);
      const CommandResult r = Cli({"drive", "identify", "--json"}, sim.Connect(link));
      ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
      const Json j = Json::parse(r.out);
      // The expected type, model and version are taken from the simulator and not written out
      // here, so a sheet added to the sample directory is covered without a change to this test.
      EXPECT_EQ(j["driveType"], sim.DriveType());
      EXPECT_EQ(j["model"], sim.Model());
      EXPECT_DOUBLE_EQ(j["softwareVersion"].get<double>(), sim.Version());
      EXPECT_EQ(std::filesystem::path(j["sheet"].get<std::string>()).filename(), sheet);
      // A null "missing" is how the command reports that a sheet was found; otherwise it holds
      // "type", "model" or "version", as the table in AgainstPymodbusServer shows.
      EXPECT_TRUE(j["missing"].is_null());
    }
  }
}

// Asks for model 4 explicitly and checks the readable output, where the column padding after each
// label is part of the text that must match. The data sheet line must show the path just as it was
// passed with --eds-dir, joined to the file name.
TEST_F(SimTest, IdentifiesAnotherModelAndPrintsText) {
  StartSim(kVector, {"--model", "4", "--seed", "1"});
  const CommandResult r = Cli({"drive", "identify"}, sim.Connect("tcp"));
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  EXPECT_NE(r.out.find("Drive type:       4  Zentrik ZV Vector"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Model:            4  ZV-4T1100 11 kW 400 V (size 11kW)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Software version: 3.7"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Data sheet:       " + SampleEdsDir() + kVector), std::string::npos) << r.out;
}

namespace {
// The pymodbus identity server: Drive Id and one version register.
struct IdentityServer {
  // The server process belongs to this struct, so the object has to stay in scope for as long as a
  // command needs to reach it. Two tests use the reverse on purpose: they let it go out of scope
  // to obtain a port on which nothing listens.
  Process peer;
  int port = 0;
  // Starts the script and waits up to 20 seconds for it to report "ready" with the port it listens
  // on, so a true result means a client can connect at once. driveId carries the drive type in its
  // high byte and the model in its low byte. An alteredRegister of 0 means that every write is
  // kept as sent.
  bool Start(int driveId, int versionRegister, int versionValue, std::string& error, int alteredRegister = 0,
             const std::string& host = "127.0.0.1") {
    const std::string script = std::string(CLI_DRIVE_TEST_DIR) + "/identity_server.py";
    std::vector<std::string> argv{
        "/usr/bin/python3",          script, "--host", host, std::to_string(driveId), std::to_string(versionRegister),
        std::to_string(versionValue)};
    // These follow the version value as positional arguments, so the script gets both or neither;
    // leaving out the first would shift the register into its place.
    if (alteredRegister) {
      argv.push_back("10");
      argv.push_back(std::to_string(alteredRegister));
    }
    if (!peer.StartUntil(argv, "ready", error, 20000)) return false;
    // atoi gives 0 for text that does not start with a number, and the check below turns that into
    // a failed start instead of a test against port 0.
    port = std::atoi(peer.Value("ready").c_str());
    return port > 0;
  }
};
}  // namespace

// A drive on an IPv6 address, written with its port in brackets.
TEST(CliDriveIdentify, OverIpv6Loopback) {
  // The brackets are needed because an IPv6 address contains colons itself: in "[::1]:port" only
  // the colon after the bracket separates the port. Drive Id 0x0403 splits into type 4 and model
  // 3, the two values checked at the end.
  IdentityServer server;
  std::string error;
  ASSERT_TRUE(server.Start(0x0403, 40140, 37, error, 0, "::1")) << error;
  const CommandResult r =
      Cli({"drive", "identify", "--json"}, {"--tcp", "[::1]:" + std::to_string(server.port), "--address", "10"});
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  const Json j = Json::parse(r.out);
  EXPECT_EQ(j["driveType"], 4);
  EXPECT_EQ(j["model"], 3);
}

TEST(CliDriveIdentify, AgainstPymodbusServer) {
  // Each row gives what the server holds and what identify must make of it. The Drive Id is type
  // times 256 plus model, so 0x0463 is type 4, model 99. The version is normally in tenths, 37 for
  // 3.7, but type 1 reads as base 16 digits: 0x25 gives 2 and 5 tenths, or 2.5, while 0x2A gives 2
  // and 10 tenths, or 3.0. Exactly one of missing and sheet is set in a row.
  struct Case {
    int driveId, versionRegister, versionValue;
    int type, model;
    double version;
    const char* missing;  // nullptr: a sheet matches
    const char* sheet;
  } cases[] = {
      {0x0403, 40140, 37, 4, 3, 3.7, nullptr, "zv-vector-sw3.7.kpe"},
      {0x0102, 40620, 0x25, 1, 2, 2.5, nullptr, "zc-compact-sw2.5.kpe"},  // base 16
      {0x0101, 40620, 0x2A, 1, 1, 3.0, nullptr, "zc-compact-sw3.0.kpe"},  // 0x2A: 2 + 10 tenths
      {0x0301, 40940, 12, 3, 1, 1.2, nullptr, "zp-pump-sw1.2.kpe"},
      {0x0463, 40140, 37, 4, 99, 3.7, "model", nullptr},
      {0x0401, 40140, 36, 4, 1, 3.6, "version", nullptr},
      {200 * 256 + 1, 40140, 10, 200, 1, 1.0, "type", nullptr},  // unknown types use the last row
  };
  for (const auto& c : cases) {
    // The trace shows the Drive Id in decimal, so a failure in the first row is labelled 1027,
    // which is 4 * 256 + 3.
    SCOPED_TRACE(c.driveId);
    IdentityServer server;
    std::string error;
    ASSERT_TRUE(server.Start(c.driveId, c.versionRegister, c.versionValue, error)) << error;
    const CommandResult r =
        Cli({"drive", "identify", "--json"}, {"--tcp", "127.0.0.1:" + std::to_string(server.port), "--address", "10"});
    // A drive without a matching sheet ends with its own exit status, yet stdout must still carry
    // the full identity. That is why type, model and version are checked for every row before the
    // branch on missing.
    ASSERT_EQ(r.exitCode, c.missing ? kExitNoSheet : kExitOk) << Describe(r);
    const Json j = Json::parse(r.out);
    EXPECT_EQ(j["driveType"], c.type);
    EXPECT_EQ(j["model"], c.model);
    EXPECT_DOUBLE_EQ(j["softwareVersion"].get<double>(), c.version);
    if (c.missing) {
      EXPECT_EQ(j["missing"], c.missing);
      EXPECT_TRUE(j["sheet"].is_null());
    } else {
      EXPECT_TRUE(j["missing"].is_null());
      EXPECT_EQ(std::filesystem::path(j["sheet"].get<std::string>()).filename(), c.sheet);
    }
  }
}

// A drive that takes a write but holds another value: drive set names both and fails.
TEST(CliDriveSet, ValueTheDriveDoesNotHoldIsAFailure) {
  IdentityServer server;
  std::string error;
  // Register 40200 is the altered one. AccelTime travels in tenths, so 12.5 s is written as 125
  // while the drive ends up holding 124, which is the 12.4 s in the expected message. The write
  // itself is accepted; the difference can only come to light by reading the register back.
  ASSERT_TRUE(server.Start(0x0401, 40140, 37, error, 40200)) << error;  // AccelTime, tenths of a second
  const std::vector<std::string> tcp{"--tcp", "127.0.0.1:" + std::to_string(server.port), "--address", "10"};
  // With --no-store no store request follows the write, so the exit status depends on the write
  // and the read-back alone.
  CommandResult r = Cli({"drive", "set", "AccelTime=12.5", "--no-store"}, tcp);
  EXPECT_EQ(r.exitCode, kExitDiffers) << Describe(r);
  EXPECT_NE(r.err.find("AccelTime: 12.5 s was written, but the drive holds 12.4 s"), std::string::npos) << r.err;
  // A value the drive keeps as written is success.
  r = Cli({"drive", "set", "SpeedKp=12.34", "--no-store"}, tcp);
  // SpeedKp is read back unchanged from the same server, so the failure above belongs to the one
  // altered register and not to writing as such.
  EXPECT_EQ(r.exitCode, kExitOk) << Describe(r);
  EXPECT_EQ(Values(r.out)["SpeedKp"], "12.34");
}

TEST(CliDriveIdentify, UnsupportedDriveStopsOtherCommands) {
  IdentityServer server;
  std::string error;
  // Drive Id 51201 is type 200, model 1. The sheet is what gives MotorSpeed a register and a
  // scale, so the command has to stop at identification, with the no-sheet status and not with an
  // unknown-parameter error.
  ASSERT_TRUE(server.Start(200 * 256 + 1, 40140, 10, error)) << error;
  const CommandResult r =
      Cli({"drive", "get", "MotorSpeed"}, {"--tcp", "127.0.0.1:" + std::to_string(server.port), "--address", "10"});
  EXPECT_EQ(r.exitCode, kExitNoSheet) << Describe(r);
  EXPECT_NE(r.err.find("no data sheet supports this drive type (drive type 200"), std::string::npos) << r.err;
}

TEST(CliDriveIdentify, DriveTypeZeroHasNoVersionRegisterToRead) {
  IdentityServer server;
  std::string error;
  // 0x0005 has a high byte of 0, so the type is 0 and the model 5. This differs from type 200
  // above: an unknown type still gets its version read and ends as "no sheet", while type 0 ends
  // as a failed identification with the communication status.
  ASSERT_TRUE(server.Start(0x0005, 0, 0, error)) << error;
  const CommandResult r =
      Cli({"drive", "identify"}, {"--tcp", "127.0.0.1:" + std::to_string(server.port), "--address", "10"});
  EXPECT_EQ(r.exitCode, kExitComms) << Describe(r);
  EXPECT_NE(r.err.find("identification failed"), std::string::npos) << r.err;
}

// ---- no drive, wrong address, silent drive ------------------------------------------------

TEST_F(SimTest, WrongAddressFindsNoDrive) {
  StartSim();
  for (const char* link : {"tcp", "serial"}) {
    SCOPED_TRACE(link);
    const auto start = std::chrono::steady_clock::now();
    // The second argument of Connect asks for address 11, while the simulated drive answers at 10.
    // The link itself opens without trouble, so the expected error is about an unanswered address
    // and not about the connection.
    const CommandResult r = Cli({"drive", "identify"}, sim.Connect(link, 11));
    EXPECT_EQ(r.exitCode, kExitComms) << Describe(r);
    // The message names the address and where it was looked for.
    const std::string at = link == std::string("tcp") ? "127.0.0.1:" + std::to_string(sim.TcpPort()) : sim.PtyPath();
    // The message is matched in two pieces because the number of seconds between them depends on
    // the link and is not fixed here.
    EXPECT_NE(r.err.find("no answer from drive address 11 at " + at + " within "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" s (message 51077)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(link == std::string("tcp") ? "unit 11" : "address 11"), std::string::npos) << r.err;
    // 20 seconds is less than the 30 second limit given to the command, so a search that drags on
    // fails here on its own account.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
  }
}

TEST(CliDriveIdentify, NothingListeningFailsToOpenTheChannel) {
  // A port that was free a moment ago.
  int port = 0;
  {
    IdentityServer probe;  // take a port from the system, then let it go
    std::string error;
    ASSERT_TRUE(probe.Start(0x0401, 40140, 37, error)) << error;
    port = probe.port;
  }
  // No --address is given, so the "unit 10" in the message below also confirms the default
  // address.
  const CommandResult r = Cli({"drive", "identify", "--json"}, {"--tcp", "127.0.0.1:" + std::to_string(port)});
  EXPECT_EQ(r.exitCode, kExitComms) << Describe(r);
  EXPECT_NE(r.err.find("Connection refused by 127.0.0.1:" + std::to_string(port) + " (message 51074)"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("identification failed at Modbus/TCP 127.0.0.1:" + std::to_string(port) +
                       " unit 10: the connection could not be used"),
            std::string::npos)
      << r.err;
  // With --json the failure is an object on stdout, with no identity in it.
  const Json j = Json::parse(r.out);
  // An unopened channel is classed as "communication", the same kind of failure as a drive that
  // stays silent, in line with the exit status. The identity keys must be absent altogether, so a
  // script cannot take a zero or null type for a real drive.
  EXPECT_EQ(j["error"]["what"], "communication") << r.out;
  EXPECT_FALSE(j.contains("driveType")) << r.out;
}

TEST(CliDriveIdentify, SerialDeviceThatCannotBeOpenedSaysWhy) {
  // The temporary directory serves as a path that exists but cannot be opened as a device.
  // Together with a path that does not exist, it gives two different system errors, and the
  // command must pass on the text of each.
  const std::string dir = ::testing::TempDir();
  struct Case {
    std::string device;
    std::string reason;
  } cases[] = {
      {"/nonexistent/ttyKV0", "No such file or directory"},
      {dir, "Is a directory"},
  };
  for (const Case& c : cases) {
    for (const char* command : {"identify", "read"}) {
      SCOPED_TRACE(c.device + " " + command);
      std::vector<std::string> args{"drive", command};
      // command is a char pointer, so it is compared through std::string; == between two pointers
      // would compare addresses and not the words. The option is added for read alone, as identify
      // is run without it.
      if (command == std::string("read")) args.push_back("--all");
      const CommandResult r = Cli(args, {"--serial", c.device});
      EXPECT_EQ(r.exitCode, kExitComms) << Describe(r);
      EXPECT_NE(r.err.find("cannot open the serial device " + c.device + ": " + c.reason), std::string::npos) << r.err;
      // Opening the device failed, so nothing was ever asked of a drive; a message about no drive
      // being found would send the user looking in the wrong place.
      EXPECT_EQ(r.err.find("No drive could be found"), std::string::npos) << r.err;
    }
  }
}

TEST_F(SimTest, RepliesLaterThanTheTimeOut) {
  // 3500 ms is longer than the 3 s reply time-out on TCP and the 2 s on the other two links, so
  // each reply does arrive, but too late to count.
  StartSim(kVector, {"--delay-ms", "3500", "--seed", "1"});
  const std::string noDrive = "no answer from drive address 10 at ";
  // The port becomes known when the simulator starts, so this text has to be built after StartSim.
  const std::string noMeshlaneDrive =
      "no answer from the drive at 127.0.0.1:" + std::to_string(sim.MeshlanePort()) + " within 2 s (message 51078)";
  // The strings in each list are alternatives, of which one has to appear. Only Meshlane needs two
  // for the status, because the outcome there depends on when the late reply comes in.
  struct Case {
    const char* link;
    std::vector<std::string> status;
    std::vector<std::string> message;
  } cases[] = {
      {"tcp", {"no valid reply header"}, {noDrive}},  // 3 s reply time-out
      // 2 s per exchange; a failed connection check leaves the channel closed. The late answer
      // to the first check can make the retried check pass, and then the Drive Id read times
      // out instead.
      {"meshlane", {"no reply in time", "the connection could not be used"}, {noMeshlaneDrive}},
      {"serial", {"no reply in time"}, {noDrive}},
  };
  const auto anyIn = [](const std::string& text, const std::vector<std::string>& parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](const std::string& s) { return text.find(s) != std::string::npos; });
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    // With no retries each request gets a single attempt. Otherwise a reply to the first attempt,
    // arriving after 3.5 s, could be taken for the answer to a later one and let the command
    // succeed.
    const CommandResult r = Cli({"drive", "identify", "--retries", "0"}, sim.Connect(c.link), 60000);
    EXPECT_EQ(r.exitCode, kExitComms) << Describe(r);
    EXPECT_TRUE(anyIn(r.err, c.message)) << r.err;
    EXPECT_TRUE(anyIn(r.err, c.status)) << r.err;
  }
}

namespace {

// Data rows of a watch CSV file written so far.
size_t CsvRows(const std::string& path, size_t* failed = nullptr) {
  // A file that does not exist yet gives a stream that reads nothing and so a count of 0, which
  // lets callers poll for the file before watch has created it. The header line is read and
  // dropped, and is not part of the count.
  std::ifstream in(path);
  std::string line;
  size_t rows = 0;
  if (failed) *failed = 0;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    ++rows;
    // Two commas in a row mean an empty field, which is how a poll without a value shows up in the
    // file. A row counts once however many of its fields are empty.
    if (failed && line.find(",,") != std::string::npos) ++*failed;
  }
  return rows;
}

// Tests the condition first and the clock second, so a condition that already holds returns at
// once, even with a limit of zero. It sleeps 50 ms between tries, and the condition's own running
// time adds to the limit. The steady clock keeps a change of system time from stretching or
// cutting the wait.
template <typename Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

}  // namespace

TEST_F(SimTest, DriveThatStopsAnsweringMidWatch) {
  StartSim();
  // Many polls; the drive goes silent once the first one has been logged.
  const std::string csv = ::testing::TempDir() + "/watch-silenced.csv";
  // Rows left by an earlier run would satisfy the wait at once and silence the drive too early.
  // Apart from that, watch refuses to write to an existing file unless --force is given.
  std::remove(csv.c_str());
  // Set by the main thread while the silencer reads it, hence atomic. polled can be a plain bool
  // because the main thread reads it only after join.
  std::atomic<bool> ended{false};
  bool polled = false;
  // Cli blocks the main thread until watch ends, so the pause has to come from a second thread.
  std::thread silencer([&] {
    // The wait ends for either of two reasons, a logged row or the end of the command, so the row
    // count is checked again to tell them apart. Pausing after a command that ended early would
    // make a startup failure look like the outage under test.
    polled = WaitUntil([&] { return ended || CsvRows(csv) >= 1; }, 30000ms) && CsvRows(csv) >= 1;
    if (polled) sim.Pause();
  });
  const auto start = std::chrono::steady_clock::now();
  // 1000 polls at 200 ms would take at least 200 seconds, well past the 60 second limit, so the
  // command can only end in time by giving up through --stop-on-error.
  const CommandResult r =
      Cli({"drive", "watch", "--interval", "200", "--count", "1000", "--retries", "0", "--stop-on-error", "--csv", csv},
          sim.Connect("tcp"), 60000);
  // Set before the join: if watch ended without logging a row, the silencer would otherwise wait
  // out its full 30 seconds.
  ended = true;
  silencer.join();
  // The simulator resumes once watch has ended, so the drive stays silent for the whole rest of
  // the command. It comes before the assertions because a failed ASSERT leaves the test at once.
  sim.Resume();
  ASSERT_TRUE(polled) << Describe(r);
  EXPECT_EQ(r.exitCode, kExitComms) << Describe(r);
  EXPECT_NE(r.out.find("speed"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("Comms Error -10"), std::string::npos) << r.err;
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST(CliDriveWatch, KeepsPollingThroughAnOutage) {
  // Meshlane: datagrams need no connection to be made again when the drive comes back.
  auto start = [](Process& peer, const std::string& port) {
    // Port "0" lets the system pick a free port, which the process then reports under "meshlane".
    // The second call passes that same number, because the running watch goes on sending to the
    // address it was started with.
    std::string error;
    EXPECT_TRUE(peer.StartUntil({SimBinary(), "--eds", SampleEdsDir() + kVector, "--meshlane", port, "--seed", "1"},
                                "ready", error))
        << error;
  };
  // Held by pointer so that the process can be ended in the middle of the test with reset() and a
  // new one put in its place.
  auto sim = std::make_unique<Process>();
  start(*sim, "0");
  const std::string port = sim->Value("meshlane");
  ASSERT_FALSE(port.empty());
  const std::string dir = ::testing::TempDir();
  const std::string csv = dir + "/watch-outage.csv";
  std::remove(csv.c_str());

  CommandResult r;
  // watch runs in its own thread while the main thread takes the drive away and brings it back. r
  // is written by that thread, so it must not be read before the join. If all 40 polls waited out
  // the 2 s Meshlane time-out they would take about 80 seconds, well inside the 180 second limit.
  std::thread watch([&] {
    r = Cli({"drive", "watch", "--interval", "100", "--count", "40", "--retries", "0", "--csv", csv},
            {"--meshlane", "127.0.0.1:" + port}, 180000);
  });
  // The drive goes away after a few rows and comes back on the same port once a failed
  // row has been logged.
  size_t failed = 0;
  // Waiting for three rows makes sure that the output begins with real values, which the check on
  // the first row relies on later.
  const bool polled = WaitUntil([&] { return CsvRows(csv) >= 3; }, 30000ms);
  sim.reset();
  // The comma operator runs CsvRows for its side effect of filling failed, then tests failed; the
  // row count is thrown away. If no rows came in the first wait, && skips this second one and its
  // 30 seconds.
  const bool noticed = polled && WaitUntil([&] { return CsvRows(csv, &failed), failed >= 1; }, 30000ms);
  sim = std::make_unique<Process>();
  start(*sim, port);
  // The assertions wait until after the join. A failed ASSERT returns from the test, and
  // destroying a thread that has not been joined would end the whole test program through
  // std::terminate.
  watch.join();
  ASSERT_TRUE(polled && noticed) << Describe(r);

  EXPECT_EQ(r.exitCode, kExitOk) << Describe(r);
  // Every row is there: values, then the failures in words, then values again.
  std::istringstream out(r.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(out, line);) rows.push_back(line);
  // A failed poll prints a line as well, so an outage must not shorten the output: 40 polls give
  // 40 lines, and the file holds the same number of data rows.
  ASSERT_EQ(rows.size(), 40u) << r.out;
  const auto isValue = [](const std::string& row) { return row.find("  speed ") != std::string::npos; };
  const auto firstFailure = std::find_if_not(rows.begin(), rows.end(), isValue);
  ASSERT_NE(firstFailure, rows.end()) << r.out;
  // The failed row names the request and its status in words: a Meshlane port without a
  // drive may refuse the datagram or leave it unanswered.
  EXPECT_NE(firstFailure->find("MotorSpeed: "), std::string::npos) << *firstFailure;
  EXPECT_TRUE(firstFailure->find("no reply in time") != std::string::npos ||
              firstFailure->find("(Connection refused)") != std::string::npos)
      << *firstFailure;
  // With the failure found in between, a value in both the first and the last row proves the order
  // of values, outage and values again. Without the check on the last row, a watch that never
  // recovered would pass.
  EXPECT_TRUE(isValue(rows.front())) << r.out;
  EXPECT_TRUE(isValue(rows.back())) << r.out;
  EXPECT_EQ(CsvRows(csv), 40u);
}

// ---- values --------------------------------------------------------------------------------

TEST_F(SimTest, GetAndSetWithScalingOverEveryLink) {
  StartSim();
  for (const char* link : {"tcp", "meshlane", "serial"}) {
    SCOPED_TRACE(link);
    // Each link writes a different speed, so a set that did nothing would be caught by the value
    // the link before it left behind. Two of the three are negative, to cover the sign.
    const std::string speed = link == std::string("tcp") ? "-1234" : link == std::string("meshlane") ? "2345" : "-17";
    CommandResult r = Cli({"drive", "set", "KeyboardSpeed=" + speed, "AccelTime=12.3", "DcBrakeTime=Off",
                           "KeyboardControlMode=Torque control"},
                          sim.Connect(link));
    ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
    auto v = Values(r.out);
    EXPECT_EQ(v["KeyboardSpeed"], speed + " rpm");
    EXPECT_EQ(v["AccelTime"], "12.3 s");
    EXPECT_EQ(v["DcBrakeTime"], "Off");
    EXPECT_EQ(v["KeyboardControlMode"], "Torque control");
    // mbpoll reads the register back apart from the program under test, so a scaling mistake made
    // the same way in writing and reading would still show here.
    EXPECT_EQ(ReadRegister(sim.TcpPort(), 40200), 123);  // tenths on the wire
    // Negative speeds travel as 16-bit two's complement and come back from mbpoll unsigned: -1234
    // & 0xFFFF is 64302, and -17 gives 65519.
    EXPECT_EQ(ReadRegister(sim.TcpPort(), 40107), std::stol(speed) & 0xFFFF);

    r = Cli({"drive", "get", "KeyboardSpeed", "AccelTime", "DcBrakeTime", "KeyboardControlMode", "--json"},
            sim.Connect(link));
    ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
    const Json j = Json::parse(r.out);
    // The array holds one entry per name, in the order they were asked for, which is why the
    // entries can be checked by index. Numbers come without their unit in "value"; named settings
    // are compared through "text".
    ASSERT_EQ(j.size(), 4u);
    EXPECT_EQ(j[0]["name"], "KeyboardSpeed");
    EXPECT_DOUBLE_EQ(j[0]["value"].get<double>(), std::stod(speed));
    EXPECT_EQ(j[0]["unit"], "rpm");
    EXPECT_DOUBLE_EQ(j[1]["value"].get<double>(), 12.3);
    EXPECT_EQ(j[2]["text"], "Off");
    EXPECT_EQ(j[3]["text"], "Torque control");
  }
}

TEST_F(SimTest, LinkedOperandScalesValueAndRange) {
  StartSim();
  const auto tcp = sim.Connect("tcp");
  // CurrentLimit is held as thousandths of MotorRatedCurrent. With 5.0 A rated, 4 A is 4 / 5 *
  // 1000 = 800, the raw value that mbpoll must find.
  CommandResult r = Cli({"drive", "set", "MotorRatedCurrent=5.0", "CurrentLimit=4"}, tcp);
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  EXPECT_EQ(Values(r.out)["CurrentLimit"], "4.000 A");
  EXPECT_EQ(ReadRegister(sim.TcpPort(), 40255), 800);  // 4 A of 5 A in thousandths

  // With 5 A the limit cannot reach 12 A (at most 2000 thousandths): refused, nothing written.
  r = Cli({"drive", "set", "CurrentLimit=12"}, tcp);
  EXPECT_EQ(r.exitCode, kExitUsage) << Describe(r);
  // The printed range follows the operand too. With 5 A rated, the upper raw limit of 2000
  // thousandths means 10.000 A and the lower end of 0.500 A is 100 thousandths, while 12 A would
  // need 2400.
  EXPECT_NE(r.err.find("CurrentLimit = 12 is out of range; Range = 0.500..10.000 A"), std::string::npos) << r.err;
  EXPECT_EQ(ReadRegister(sim.TcpPort(), 40255), 800);

  // Doubling the operand doubles what the same raw value means.
  r = Cli({"drive", "set", "MotorRatedCurrent=10.0"}, tcp);
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  r = Cli({"drive", "get", "CurrentLimit"}, tcp);
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  // The raw value is still 800, and 800 thousandths of 10.0 A is 8.000 A. Changing the operand
  // must not rewrite the parameters that depend on it; their meaning shifts instead.
  EXPECT_EQ(Values(r.out)["CurrentLimit"], "8.000 A");
  EXPECT_EQ(ReadRegister(sim.TcpPort(), 40255), 800);

  // Operand and parameter in one command: the operand is checked and written first.
  r = Cli({"drive", "set", "CurrentLimit=12", "MotorRatedCurrent=5.0"}, tcp);
  EXPECT_EQ(r.exitCode, kExitUsage) << Describe(r);    // 12 A is outside 0.500..10.000 with the new 5 A
  // The register still holds 100, the 10.0 A set before, in tenths. Were the operand written
  // before the limit had been checked, 50 would be found here. The values of one command are
  // therefore checked together before the first of them goes out, with the new operand taken into
  // account.
  EXPECT_EQ(ReadRegister(sim.TcpPort(), 40152), 100);  // and nothing was written, not even the operand
  r = Cli({"drive", "set", "CurrentLimit=12", "MotorRatedCurrent=10.0"}, tcp);
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  EXPECT_EQ(Values(r.out)["CurrentLimit"], "12.000 A");
  // 12 A of 10 A is 1200 thousandths, within the limit of 2000, so the same request that failed
  // with 5.0 A now goes through, although the operand comes second on the command line.
  EXPECT_EQ(ReadRegister(sim.TcpPort(), 40255), 1200);
}

TEST_F(SimTest, RefusedInputNamesTheProblemAndWritesNothing) {
  StartSim();
  const auto tcp = sim.Connect("tcp");
  // These cases are refused from what the data sheet says about a parameter or from the form of
  // the argument, so they count as usage errors although a drive is connected.
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"drive", "get", "NoSuchThing"}, "unknown parameter 'NoSuchThing'"},
      {{"drive", "set", "NoSuchThing=1"}, "unknown parameter 'NoSuchThing'"},
      {{"drive", "set", "MotorSpeed=1"}, "'MotorSpeed' cannot be written: its access is READ_ONLY"},
      {{"drive", "get", "EepromStore"}, "'EepromStore' cannot be read: its access is WRITE_ONLY"},
      {{"drive", "set", "KeyboardSpeed=9001"}, "KeyboardSpeed = 9001 is out of range; Range = -9000..9000 rpm"},
      {{"drive", "set", "KeyboardSpeed=12abc"}, "KeyboardSpeed = 12abc: the unit of KeyboardSpeed is rpm"},
      {{"drive", "set", "KeyboardControlMode=Sideways"}, "'Sideways' is not one of the values of KeyboardControlMode"},
      {{"drive", "set", "KeyboardSpeed"}, "'KeyboardSpeed': write NAME=VALUE"},
  };
  // Several cases aim at KeyboardSpeed with a value that must be refused, so its register is read
  // before and after the whole table. That would also catch a write which went out before the
  // error was reported.
  const long before = ReadRegister(sim.TcpPort(), 40107);
  for (const auto& c : cases) {
    const CommandResult r = Cli(c.args, tcp);
    EXPECT_EQ(r.exitCode, kExitUsage) << Describe(r);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadRegister(sim.TcpPort(), 40107), before);
  // Connection options that contradict each other.
  const CommandResult r = Cli({"drive", "identify", "--demo"}, tcp);
  EXPECT_EQ(r.exitCode, kExitUsage) << Describe(r);
  EXPECT_NE(r.err.find("give exactly one of --tcp, --meshlane, --serial or --demo"), std::string::npos) << r.err;
}

// ---- faults of the simulated drive ---------------------------------------------------------

TEST_F(SimTest, ExceptionNamesTheParameter) {
  // The option has the form register:exception code. MotorSpeed is asked for first and can be
  // read, so the failure comes halfway through the request; no value may be printed then, or a
  // script could take partial output for a complete answer.
  StartSim(kVector, {"--exception", "40005:4", "--seed", "1"});  // MotorCurrent
  for (const char* link : {"tcp", "meshlane", "serial"}) {
    SCOPED_TRACE(link);
    const CommandResult r = Cli({"drive", "get", "MotorSpeed", "MotorCurrent"}, sim.Connect(link));
    EXPECT_EQ(r.exitCode, kExitComms) << Describe(r);
    EXPECT_NE(r.err.find("Comms Error 4: the drive refused the request for Motor current [MotorCurrent]: exception 4 "
                         "(drive failure)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("MotorSpeed ="), std::string::npos) << r.out;  // nothing half-printed
  }
}

TEST_F(SimTest, RefusedStoreNamesEveryParameterNotStored) {
  // The writes succeed and only the store request after them is refused. The values are then in
  // effect without having been stored, so the command has to fail and name both parameters, not
  // just the first.
  StartSim(kVector, {"--exception", "40885:4", "--seed", "1"});  // the store register of drive type 4
  const CommandResult r = Cli({"drive", "set", "AccelTime=12.3", "DecelTime=4.5"}, sim.Connect("tcp"));
  EXPECT_EQ(r.exitCode, kExitComms) << Describe(r);
  EXPECT_NE(r.err.find("[AccelTime] (exception 4 (drive failure)): the drive refused the store request"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("[DecelTime] (exception 4 (drive failure)): the drive refused the store request"),
            std::string::npos)
      << r.err;
  // The values themselves were written.
  EXPECT_EQ(ReadRegister(sim.TcpPort(), 40200), 123);
  // Without a store request nothing is refused.
  const CommandResult plain = Cli({"drive", "set", "AccelTime=7.0", "--no-store"}, sim.Connect("tcp"));
  // The exception is still set on the store register; the command passes because --no-store keeps
  // it from touching that register at all.
  EXPECT_EQ(plain.exitCode, kExitOk) << Describe(plain);
}

TEST_F(SimTest, AFailedRequestExitsTheSameFromEveryCommand) {
  StartSim(kVector, {"--exception", "40200:3", "--seed", "1"});  // AccelTime
  // The three commands meet the same refusal of register 40200 by different routes, two by reading
  // and one by writing. args[1] is the verb, which labels the failing case.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"drive", "get", "AccelTime"}, {"drive", "read", "AccelTime"}, {"drive", "set", "AccelTime=9"}}) {
    SCOPED_TRACE(args[1]);
    const CommandResult r = Cli(args, sim.Connect("tcp"));
    EXPECT_EQ(r.exitCode, kExitComms) << Describe(r);
  }
}

TEST_F(SimTest, DroppedRepliesWithAndWithoutRetries) {
  // At a drop rate of 0.3, ten retries make eleven attempts, and the chance of losing every one is
  // 0.3 to the 11th power, about 2 in a million per request. The high retry count is what makes
  // success a fair demand here.
  StartSim(kVector, {"--drop-rate", "0.3", "--seed", "7"});
  const std::vector<std::string> names = {"MotorSpeed", "MotorCurrent", "BusVoltage",
                                          "AccelTime",  "DriveStatus",  "KeyboardSpeed"};
  std::vector<std::string> get = {"drive", "get"};
  get.insert(get.end(), names.begin(), names.end());

  // The serial link and Meshlane try again after a lost reply.
  for (const char* link : {"serial", "meshlane"}) {
    SCOPED_TRACE(link);
    auto args = get;
    args.insert(args.end(), {"--retries", "10"});
    const CommandResult r = Cli(args, sim.Connect(link), 120000);
    ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
    EXPECT_EQ(Values(r.out).size(), names.size()) << r.out;
  }
  // Without retries a lost reply ends the command with the time-out message.
  int failures = 0;
  // A run without retries can still get through by luck, so up to four are tried. If the six
  // values took one request each, a run would pass with a chance of 0.7 to the 6th power, about
  // 0.12, and four in a row about 0.0002. The loop ends at the first failure, so the final count
  // is 0 or 1.
  for (int i = 0; i < 4 && failures == 0; ++i) {
    auto args = get;
    args.insert(args.end(), {"--retries", "0"});
    const CommandResult r = Cli(args, sim.Connect("serial"), 60000);
    if (r.exitCode == kExitOk) continue;
    ++failures;
    EXPECT_EQ(r.exitCode, kExitComms) << Describe(r);
    // Which message appears depends on where the reply was lost: while looking for the drive, or
    // later while reading a named parameter.
    EXPECT_TRUE(r.err.find("no answer from drive address 10 at ") != std::string::npos ||
                r.err.find("Comms Error -1: no answer from the drive for ") != std::string::npos)
        << r.err;
  }
  EXPECT_EQ(failures, 1);
}

// A serial reply that does not answer the request (another function, another slave) is no
// answer: the command fails as for a lost reply, saves nothing and says what came instead.
TEST(CliDriveSerial, RepliesThatDoNotAnswerTheRequestFailTheCommand) {
  // misreply is a register and the way its reply is spoiled; instead is how the command describes
  // what it received. The spoiled register belongs to AccelTime, so identification still succeeds
  // and the error can name the parameter.
  struct Case {
    const char* misreply;
    std::vector<std::string> args;
    const char* instead;
  };
  TempDir dir;
  // The directory is new, so the file does not exist beforehand, and its absence at the end shows
  // that a read which failed partway left no incomplete file behind.
  const std::string file = dir.File("all.kpf");
  const Case cases[] = {
      {"40200:function-6", {"drive", "read", "--all", "-o", file}, "reply to another request"},
      {"40200:other-slave", {"drive", "set", "AccelTime=9.5"}, "reply from another slave address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.misreply);
    SimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.StartAllLinks(SampleEdsDir() + kVector, {"--seed", "1", "--rtu-misreply", c.misreply}, error))
        << error;
    auto args = c.args;
    // With no retries there is one spoiled reply, which fixes the count of 1 in both messages. The
    // "set aside" line is looked for with --verbose on.
    args.insert(args.end(), {"--retries", "0", "--verbose"});
    const CommandResult r = Cli(args, sim.Connect("serial"), 60000);
    EXPECT_EQ(r.exitCode, kExitComms) << Describe(r);
    EXPECT_NE(r.err.find("Comms Error -1: no answer from the drive for Acceleration time [AccelTime] (received "
                         "instead: 1 " +
                         std::string(c.instead) + ")"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("korvane-cli: AccelTime: set aside 1 " + std::string(c.instead)), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

// ---- running the drive ---------------------------------------------------------------------

TEST_F(SimTest, StartWatchModesAndStop) {
  StartSim();
  const auto link = sim.Connect("meshlane");
  // The speed and the control mode are set before the start, so the motor has a target other than
  // zero to run up to; the last row of the watch depends on that.
  CommandResult r = Cli({"drive", "set", "KeyboardSpeed=1500", "KeyboardControlMode=Speed control"}, link);
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  r = Cli({"drive", "start"}, link);
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  EXPECT_NE(r.out.find("Drive status: "), std::string::npos) << r.out;

  TempDir dir;
  const std::string csv = dir.File("watch.csv");
  r = Cli({"drive", "watch", "--interval", "200", "--count", "4", "--csv", csv}, link);
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  std::ifstream in(csv);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  std::remove(csv.c_str());
  // Four polls and the header make five lines.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0],
            "time,speed [rpm],torque [%],current [A],output-voltage [V],bus-voltage [V],motor-temperature [°C],"
            "inverter-temperature [°C],status,status-text,status-group");
  // regex_match has to cover the whole line, so an extra or empty column fails. The decimals are
  // part of the check: speed and both temperatures are whole numbers with an optional sign, torque
  // and current have one decimal, and voltages have neither sign nor decimals. The status text
  // must not contain a comma, which would break the columns.
  const std::regex row(
      R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3},-?\d+,-?\d+\.\d,\d+\.\d,\d+,\d+,-?\d+,-?\d+,\d+,[^,]+,(Off|Running|Limiting|Fault|none))");
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_TRUE(std::regex_match(rows[i], row)) << rows[i];
  // The motor runs up: the last speed is above zero and in the Running group.
  EXPECT_GT(std::stod(rows.back().substr(rows.back().find(',') + 1)), 0.0) << rows.back();
  EXPECT_NE(rows.back().find(",Running"), std::string::npos) << rows.back();
  // On stdout there is one line per poll and no header, unlike in the CSV file.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4) << r.out;

  // The two mode commands are tried on the running drive, and speed control comes back before the
  // stop, so the ramp down happens in the mode the motor was started in.
  r = Cli({"drive", "torque-mode"}, link);
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  EXPECT_EQ(Values(r.out)["KeyboardControlMode"], "Torque control");
  r = Cli({"drive", "speed-mode"}, link);
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  EXPECT_EQ(Values(r.out)["KeyboardControlMode"], "Speed control");

  r = Cli({"drive", "stop"}, link);
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  r = Cli({"drive", "get", "MotorSpeed"}, link);
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  // Stopping ramps down; the simulated motor needs a moment.
  const auto end = std::chrono::steady_clock::now() + 20s;
  // Goes on asking until the speed is zero or 20 seconds have passed. A get that fails prints no
  // MotorSpeed and simply counts as not stopped yet, so the check after the loop decides the
  // result.
  while (Values(r.out)["MotorSpeed"] != "0 rpm" && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(500ms);
    r = Cli({"drive", "get", "MotorSpeed"}, link);
  }
  EXPECT_EQ(Values(r.out)["MotorSpeed"], "0 rpm") << r.out;
}

// A run control that leaves the drive tripped has not done what was asked: exit status 1,
// naming the trip; a reset clears it.
TEST_F(SimTest, RunControlOnATrippedDriveNamesTheTrip) {
  // The drive trips 1 ms after the option takes effect, so whether the first start still sees a
  // healthy status is a matter of timing. Either exit status is accepted for that one; from the
  // trip onwards the results are fixed.
  StartSim(kVector, {"--trip-after-ms", "1", "--seed", "1"});
  const auto link = sim.Connect("tcp");
  CommandResult r = Cli({"drive", "start"}, link);
  ASSERT_TRUE(r.exitCode == kExitOk || r.exitCode == kExitDiffers)
      << Describe(r);  // the trip may come before the status read
  r = Cli({"drive", "get", "DriveStatus"}, link);
  const auto end = std::chrono::steady_clock::now() + 20s;
  // Polls until the status text names a trip, as that text differs between trips and is not known
  // beforehand. An empty status from a failed get also keeps the loop going.
  while (Values(r.out)["DriveStatus"].find(" trip") == std::string::npos && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(100ms);
    r = Cli({"drive", "get", "DriveStatus"}, link);
  }
  // Kept as the drive gave it and compared with the messages and the JSON below, so the test does
  // not depend on which trip the simulator raises.
  const std::string trip = Values(r.out)["DriveStatus"];
  ASSERT_NE(trip.find(" trip"), std::string::npos) << Describe(r);

  // torque-mode does not start the motor, yet it must report the trip as well: the check applies
  // to the state of the drive after the command and not just to a failed start.
  for (const char* command : {"start", "torque-mode"}) {
    SCOPED_TRACE(command);
    r = Cli({"drive", command}, link);
    EXPECT_EQ(r.exitCode, kExitDiffers) << Describe(r);
    EXPECT_NE(r.err.find(std::string("the drive is tripped after ") + command + ": " + trip + " (DriveStatus)"),
              std::string::npos)
        << r.err;
  }
  // The exit status is 1 although the command ran to its end, and stdout still holds the normal
  // result object, with the trip in it, instead of an error object.
  r = Cli({"drive", "start", "--json"}, link);
  EXPECT_EQ(r.exitCode, kExitDiffers) << Describe(r);
  const Json j = Json::parse(r.out);
  EXPECT_EQ(j["tripped"], true);
  EXPECT_EQ(j["trip"], trip);
  EXPECT_EQ(j["parameter"]["text"], trip);

  // Without this step a "tripped" that was stuck at true would go unnoticed.
  r = Cli({"drive", "reset", "--json"}, link);
  EXPECT_EQ(r.exitCode, kExitOk) << Describe(r);
  EXPECT_EQ(Json::parse(r.out)["tripped"], false) << r.out;
}

// ---- demo mode -----------------------------------------------------------------------------

TEST(CliDriveDemo, AnswersReadsRefusesWrites) {
  CommandResult r = Cli({"drive", "identify", "--demo", "--json"});
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  const Json j = Json::parse(r.out);
  EXPECT_EQ(j["driveType"], 4);
  EXPECT_EQ(j["model"], 1);
  EXPECT_DOUBLE_EQ(j["softwareVersion"].get<double>(), 3.7);
  EXPECT_EQ(std::filesystem::path(j["sheet"].get<std::string>()).filename(), kVector);

  // The demo values are fixed for the limits, so they are compared exactly. DriveStatus and
  // AccelTime are checked for form alone: a status that the sheet knows, and a time with one
  // decimal and its unit.
  r = Cli({"drive", "get", "--demo", "MaxTorqueLimit", "MinTorqueLimit", "MaxSpeedLimit", "MinSpeedLimit",
           "DriveStatus", "AccelTime"});
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  auto v = Values(r.out);
  EXPECT_EQ(v["MaxTorqueLimit"], "150 %");
  EXPECT_EQ(v["MinTorqueLimit"], "-150 %");
  EXPECT_EQ(v["MaxSpeedLimit"], "100 rpm");
  EXPECT_EQ(v["MinSpeedLimit"], "-100 rpm");
  EXPECT_FALSE(v["DriveStatus"].empty());
  EXPECT_EQ(v["DriveStatus"].find("UNRECOGNISED"), std::string::npos) << v["DriveStatus"];
  EXPECT_TRUE(std::regex_match(v["AccelTime"], std::regex(R"(\d+\.\d s)"))) << v["AccelTime"];

  r = Cli({"drive", "set", "--demo", "KeyboardSpeed=10"});
  // A write to the demo drive counts as a usage error and not as a communication failure, since no
  // real drive was involved that could have refused it.
  EXPECT_EQ(r.exitCode, kExitUsage) << Describe(r);
  EXPECT_NE(r.err.find("the demo drive only answers reads; nothing was written"), std::string::npos) << r.err;

  r = Cli({"drive", "watch", "--demo", "--count", "2", "--interval", "50"});
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
}

TEST(CliDriveOptions, MalformedConnectionsAreRefusedBeforeAnyTraffic) {
  struct Case {
    std::vector<std::string> connect;
    const char* message;
  } cases[] = {
      {{}, "give exactly one of --tcp, --meshlane, --serial or --demo"},
      {{"--tcp", "127.0.0.1:0"}, "'127.0.0.1:0': the port must be a number from 1 to 65535"},
      {{"--meshlane", "127.0.0.1:port"}, "the port must be a number from 1 to 65535"},
      {{"--tcp", "127.0.0.1", "--address", "300"}, "--address 300: a drive address is 0 to 255"},
      {{"--tcp", "127.0.0.1", "--retries", "-1"}, "--retries -1: give 0 to 100"},
      {{"--serial", "ttyS0"}, "--serial ttyS0: give COM1 to COM10 or a device path"},
      {{"--serial", "COM11"}, "--serial COM11: give COM1 to COM10 or a device path"},
      {{"--serial", "COM1", "--parity", "mark"}, "--parity mark: give none, odd or even"},
  };
  for (const auto& c : cases) {
    // <skip>
    const CommandResult r = Cli({"drive", "identify"}, c.connect, 10000);
    EXPECT_EQ(r.exitCode, kExitUsage) << Describe(r);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("message 500"), std::string::npos) << r.err;  // no connection was tried
  }
}

// ---- exit statuses -------------------------------------------------------------------------

// One status per kind of failure, whichever command meets it: 1 differences, 2 bad usage or
// input, 3 a file or directory that cannot be used, 4 a drive that cannot be reached or
// refuses, 5 no data sheet for the drive or the file.
TEST(CliExitStatus, EveryCommandByKindOfFailure) {
  // One simulator, one unsupported drive and one closed port serve the whole table, so the rows
  // have to leave them in a state that the later rows can use.
  SimProcess sim;
  std::string error;
  ASSERT_TRUE(sim.StartAllLinks(SampleEdsDir() + kVector, {"--seed", "1"}, error)) << error;
  IdentityServer unsupported;
  ASSERT_TRUE(unsupported.Start(200 * 256 + 1, 40140, 10, error)) << error;
  int closedPort = 0;
  {
    IdentityServer probe;  // take a port from the system, then let it go
    ASSERT_TRUE(probe.Start(0x0401, 40140, 37, error)) << error;
    closedPort = probe.port;
  }
  // The kinds of peer a case can need. The connection options are built through connect when the
  // case runs, because the ports are not known until the peers have started.
  enum Peer { NONE, SIM, CLOSED, UNSUPPORTED };
  const auto connect = [&](Peer peer) -> std::vector<std::string> {
    switch (peer) {
      case SIM: return sim.Connect("tcp");
      // --retries 0 keeps the rows against the closed port short.
      case CLOSED: return {"--tcp", "127.0.0.1:" + std::to_string(closedPort), "--retries", "0"};
      case UNSUPPORTED: return {"--tcp", "127.0.0.1:" + std::to_string(unsupported.port)};
      default: return {};
    }
  };

  TempDir dir;
  const std::string good = dir.File("good.kpf"), other = dir.File("other.kpf"), bad = dir.File("bad.kpf");
  const std::string missing = dir.File("missing.kpf"), noSheets = dir.File("nosheets");
  // This directory exists but is empty, so the command can open it and then finds no sheet. That
  // gives the no-sheet status, while a directory that does not exist gives the file status.
  std::filesystem::create_directory(noSheets);
  ASSERT_EQ(Cli({"kpf", "new", "--type", "4", "--model", "1", "--sw", "3.7", "-o", good}).exitCode, kExitOk);
  // good and other differ in AccelTime and nothing else has been changed, so comparing them must
  // report a difference. other also differs from the defaults for the same reason.
  ASSERT_EQ(Cli({"kpf", "set", good, "AccelTime=12.5", "-o", other}).exitCode, kExitOk);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before any command reads it.
  std::ofstream(bad) << "this is not a parameter file\n";
  const std::string sheet = SampleEdsDir() + kVector;

  // Each row is one command, the peer it talks to and the status it must end with. The file called
  // missing is never created; with "/x.kpf" added it stands for a directory that does not exist.
  // /dev/full accepts being opened but fails each write with "no space left", and needs --force
  // because it already exists. Rows that name good as output must be refused, since other rows go
  // on reading it.
  struct Case {
    std::vector<std::string> args;
    Peer peer;
    int status;
  } cases[] = {
      // differences
      {{"kpf", "diff", good, other}, NONE, kExitDiffers},
      {{"kpf", "diff", other, "--defaults"}, NONE, kExitDiffers},
      // bad usage or input
      {{"eds", "list", "--no-such-option"}, NONE, kExitUsage},
      {{"eds", "show", good}, NONE, kExitUsage},  // a parameter file is no data sheet
      {{"kpf", "new", "--type", "4", "--model", "1", "--sw", "3.7"}, NONE, kExitUsage},
      {{"kpf", "show", bad}, NONE, kExitUsage},
      {{"kpf", "set", good, "AccelTime=abc"}, NONE, kExitUsage},
      {{"kpf", "diff", good}, NONE, kExitUsage},
      {{"drive", "identify"}, NONE, kExitUsage},
      {{"drive", "get", "NoSuchThing"}, SIM, kExitUsage},
      {{"drive", "set", "AccelTime=99999"}, SIM, kExitUsage},
      {{"drive", "write", good}, SIM, kExitUsage},  // without --yes
      {{"drive", "read", "--all", "--file", bad}, SIM, kExitUsage},
      {{"drive", "watch", "--interval", "1"}, SIM, kExitUsage},
      {{"drive", "start", "--serial", "COM1"}, SIM, kExitUsage},
      // file system
      {{"eds", "list", "--eds-dir", missing}, NONE, kExitFile},
      {{"eds", "check", missing}, NONE, kExitFile},
      {{"eds", "show", missing}, NONE, kExitFile},
      {{"kpf", "new", "--type", "4", "--model", "1", "--sw", "3.7", "-o", missing + "/x.kpf"}, NONE, kExitFile},
      {{"kpf", "show", missing}, NONE, kExitFile},
      {{"kpf", "set", missing, "AccelTime=5"}, NONE, kExitFile},
      {{"kpf", "convert", missing, "--type", "4", "--model", "2", "--sw", "3.7", "-o", dir.File("c.kpf")},
       NONE,
       kExitFile},
      {{"kpf", "report", missing, "-o", dir.File("r.txt")}, NONE, kExitFile},
      {{"kpf", "diff", good, missing}, NONE, kExitFile},
      {{"drive", "identify", "--eds-dir", missing}, SIM, kExitFile},
      {{"drive", "get", "AccelTime", "--eds-dir", missing}, SIM, kExitFile},
      {{"drive", "read", "--all", "-o", missing + "/x.kpf"}, SIM, kExitFile},
      {{"drive", "write", missing, "--yes"}, SIM, kExitFile},
      {{"drive", "watch", "--count", "1", "--csv", missing + "/w.csv"}, SIM, kExitFile},
      {{"drive", "watch", "--count", "3", "--interval", "10", "--csv", "/dev/full", "--force"},
       SIM,
       kExitFile},  // disk full
      // an existing output file is replaced only with --force
      {{"kpf", "new", "--type", "4", "--model", "1", "--sw", "3.7", "-o", good}, NONE, kExitFile},
      {{"kpf", "set", good, "AccelTime=5", "-o", other}, NONE, kExitFile},
      {{"drive", "read", "--all", "-o", good}, SIM, kExitFile},
      {{"drive", "watch", "--count", "1", "--csv", good}, SIM, kExitFile},
      // communication
      {{"drive", "identify"}, CLOSED, kExitComms},
      {{"drive", "get", "AccelTime"}, CLOSED, kExitComms},
      {{"drive", "set", "AccelTime=5"}, CLOSED, kExitComms},
      {{"drive", "read", "--all"}, CLOSED, kExitComms},
      {{"drive", "write", good, "--yes"}, CLOSED, kExitComms},
      {{"drive", "watch", "--count", "1", "--stop-on-error"}, CLOSED, kExitComms},
      {{"drive", "start"}, CLOSED, kExitComms},
      // no data sheet
      {{"kpf", "new", "--type", "200", "--model", "1", "--sw", "1.0", "-o", dir.File("n.kpf")}, NONE, kExitNoSheet},
      {{"kpf", "show", good, "--eds-dir", noSheets}, NONE, kExitNoSheet},
      {{"kpf", "convert", good, "--type", "200", "--model", "1", "--sw", "1.0", "-o", dir.File("c.kpf")},
       NONE,
       kExitNoSheet},
      {{"drive", "identify"}, UNSUPPORTED, kExitNoSheet},
      {{"drive", "get", "AccelTime"}, UNSUPPORTED, kExitNoSheet},
      {{"drive", "set", "AccelTime=5"}, UNSUPPORTED, kExitNoSheet},
      {{"drive", "read", "--all"}, UNSUPPORTED, kExitNoSheet},
      {{"drive", "write", "--defaults", "--yes"}, UNSUPPORTED, kExitNoSheet},
      {{"drive", "write", good, "--yes"}, UNSUPPORTED, kExitUsage},  // a file of another drive type
      {{"drive", "stop"}, UNSUPPORTED, kExitNoSheet},
  };
  // The command line is put together here and not by Cli, which would add --eds-dir to every
  // command, including those that name a directory of their own or read a single sheet.
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.args) label += a + " ";
    SCOPED_TRACE(label);
    // The sample sheets unless the case names its own directory or the command reads one file.
    std::vector<std::string> argv{CliBinary()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const std::vector<std::string> link = connect(c.peer);
    argv.insert(argv.end(), link.begin(), link.end());
    const bool oneSheet = c.args[0] == "eds" && c.args[1] != "list";
    if (!oneSheet && std::find(c.args.begin(), c.args.end(), "--eds-dir") == c.args.end())
      argv.insert(argv.end(), {"--eds-dir", SampleEdsDir()});
    const CommandResult r = RunCommand(argv, 60000);
    EXPECT_EQ(r.exitCode, c.status) << Describe(r);
    // The statuses are numbered so that usage errors and everything worse compare as greater or
    // equal. kExitDiffers lies below: a difference is a result, and needs no message on stderr.
    if (c.status >= kExitUsage) {
      EXPECT_FALSE(r.err.empty()) << Describe(r);  // a failure says what failed
    }
  }
}

// ---- one JSON vocabulary -------------------------------------------------------------------

namespace {
// The object at a path of keys and array indexes ("0" picks the first element).
const Json* At(const Json& j, const std::vector<std::string>& path) {
  // Returns a pointer into j, so j has to outlive it, and nullptr as soon as a step does not
  // exist. An empty path gives j itself. The path {"driveTypes", "0"} goes to the member
  // driveTypes and then to its first element.
  const Json* at = &j;
  for (const std::string& key : path) {
    if (at->is_array()) {
      // stoul throws for a key that is not a number, so a step into an array has to be written as
      // an index.
      const size_t i = std::stoul(key);
      if (i >= at->size()) return nullptr;
      at = &(*at)[i];
    } else if (at->is_object() && at->contains(key)) {
      // contains has to come first: on a const object, operator[] with a key that is not there is
      // undefined behaviour and does not return null.
      at = &(*at)[key];
    } else {
      return nullptr;
    }
  }
  return at;
}
}  // namespace

// Every command's --json speaks the same words for the same things, with numbers as numbers.
TEST(CliJson, EveryCommandUsesTheSharedKeys) {
  SimProcess sim;
  std::string error;
  ASSERT_TRUE(sim.StartAllLinks(SampleEdsDir() + kVector, {"--seed", "1"}, error)) << error;
  TempDir dir;
  const std::string file = dir.File("plant.kpf");
  ASSERT_EQ(Cli({"kpf", "new", "--type", "4", "--model", "1", "--sw", "3.7", "-o", file}).exitCode, kExitOk);
  // The key lists build on each other, so a key added to value is demanded of stored parameters as
  // well, and one added to names also of the file information.
  const std::vector<std::string> identity = {"driveType", "model", "softwareVersion"};
  const std::vector<std::string> names = {"driveType", "driveTypeName", "model",
                                          "modelName", "modelSize",     "softwareVersion"};
  const std::vector<std::string> value = {"name", "value", "text", "unit", "raw", "register"};
  std::vector<std::string> stored = value;
  stored.insert(stored.end(), {"default", "defaultText", "min", "minText", "max", "maxText"});
  std::vector<std::string> info = names;
  info.insert(info.end(), {"created", "createdText", "lastToDrive", "lastToDriveText"});

  // drive says whether the command gets the simulator's connection options. keys is a lower limit:
  // further keys in the object do no harm, but each one listed must be there under exactly this
  // name.
  struct Case {
    std::vector<std::string> args;
    bool drive;
    std::vector<std::string> path;  // where the object with the keys is
    std::vector<std::string> keys;
  } cases[] = {
      {{"eds", "list"}, false, {"driveTypes", "0"}, {"driveType", "driveTypeName", "softwareVersion"}},
      {{"eds", "list"},
       false,
       {"driveTypes", "0", "versions", "0", "models", "0"},
       {"model", "modelName", "modelSize"}},
      {{"eds", "show", SampleEdsDir() + kVector}, false, {"header"}, {"driveType", "driveTypeName", "softwareVersion"}},
      {{"eds", "show", SampleEdsDir() + kVector},
       false,
       {"header", "models", "0"},
       {"model", "modelName", "modelSize"}},
      {{"kpf", "new", "--type", "4", "--model", "1", "--sw", "3.7", "-o", dir.File("new.kpf")}, false, {}, identity},
      {{"kpf", "show", file}, false, {"fileInfo"}, info},
      {{"kpf", "show", file}, false, {"values", "0"}, stored},
      {{"kpf", "set", file, "AccelTime=7.5", "-o", dir.File("set.kpf")}, false, {"parameters", "0"}, value},
      {{"kpf", "convert", file, "--type", "4", "--model", "2", "--sw", "3.7", "-o", dir.File("c.kpf")},
       false,
       {"to"},
       identity},
      {{"kpf", "report", file, "-o", dir.File("r.txt")}, false, {}, {"file"}},
      {{"kpf", "info", file}, false, {"fileInfo"}, info},
      {{"kpf", "diff", file, "--defaults"}, false, {}, {"equal", "different"}},
      {{"drive", "identify"},
       true,
       {},
       {"driveType", "driveTypeName", "model", "modelName", "modelSize", "softwareVersion", "connection", "sheet"}},
      {{"drive", "get", "AccelTime"}, true, {"0"}, value},
      {{"drive", "set", "AccelTime=7.5", "--no-store"}, true, {"0"}, value},
      {{"drive", "read", "AccelTime"}, true, {"parameters", "0"}, value},
      {{"drive", "read", "AccelTime"}, true, {"drive"}, identity},
      {{"drive", "write", file, "--yes"}, true, {"drive"}, identity},
      {{"drive", "speed-mode"}, true, {"parameter"}, value},
      {{"drive", "watch", "--count", "1"}, true, {"parameters", "0"}, value},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.args) label += a + " ";
    SCOPED_TRACE(label);
    std::vector<std::string> args = c.args;
    args.push_back("--json");
    // eds show reads the one sheet it is given and takes no directory.
    args.insert(args.begin(), CliBinary());
    // Cli puts the binary in front itself, so it is given the arguments from the second one on;
    // RunCommand takes the list as it stands, with the binary included.
    const CommandResult r =
        c.args[1] == "show" && c.args[0] == "eds"
            ? RunCommand(args, 30000)
            : Cli({args.begin() + 1, args.end()}, c.drive ? sim.Connect("tcp") : std::vector<std::string>{});
    ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
    Json j;
    // A parse error becomes a test failure that shows the output, instead of an exception that
    // hides it.
    ASSERT_NO_THROW(j = Json::parse(r.out)) << r.out;
    const Json* object = At(j, c.path);
    ASSERT_NE(object, nullptr) << r.out;
    for (const std::string& key : c.keys) {
      ASSERT_TRUE(object->contains(key)) << key << " in " << object->dump();
      // Numbers and codes are numbers, never texts.
      const bool number = key == "driveType" || key == "model" || key == "softwareVersion" || key == "value" ||
                          key == "raw" || key == "register" || key == "default" || key == "min" || key == "max";
      // null is allowed for a number that a parameter does not have. A number in quotes is not, as
      // a script would then have to convert it for some commands and not for others.
      if (number) {
        EXPECT_TRUE((*object)[key].is_number() || (*object)[key].is_null()) << key << " in " << object->dump();
      }
    }
  }
}

// With --json a failure is also an object on stdout: message number, text and kind.
TEST(CliJson, FailuresAreObjectsOnStdout) {
  TempDir dir;
  const std::string bad = dir.File("bad.kpf");
  std::ofstream(bad) << "not a parameter file\n";
  // The first two rows run the same command and differ in the reason it fails: a file with the
  // wrong content is a usage error with a numbered message, a file that is not there a file error
  // without one.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* what;
    int message;  // 0: the failure has no numbered message
  } cases[] = {
      {{"kpf", "show", bad}, kExitUsage, "usage", 50005},
      {{"kpf", "show", dir.File("missing.kpf")}, kExitFile, "file", 0},
      {{"kpf", "new", "--type", "4", "--model", "1", "--sw", "3.7"}, kExitUsage, "usage", 0},
      {{"kpf", "new", "--type", "200", "--model", "1", "--sw", "1.0", "-o", dir.File("x.kpf")},
       kExitNoSheet,
       "no-data-sheet",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> args = c.args;
    args.push_back("--json");
    const CommandResult r = Cli(args);
    EXPECT_EQ(r.exitCode, c.status) << Describe(r);
    Json j;
    ASSERT_NO_THROW(j = Json::parse(r.out)) << r.out;
    ASSERT_TRUE(j.contains("error")) << r.out;
    EXPECT_EQ(j["error"]["what"], c.what);
    EXPECT_EQ(j["error"]["exitStatus"], c.status);
    if (c.message) {
      EXPECT_EQ(j["error"]["message"], c.message);
    } else {
      // The key has to be present even when there is no number. Reading it with [] would add a
      // null for a missing key, since j is not const here, so this accepts both an explicit null
      // and an absent one.
      EXPECT_TRUE(j["error"]["message"].is_null()) << r.out;
    }
    // The same text reaches stderr.
    EXPECT_NE(r.err.find(j["error"]["text"].get<std::string>()), std::string::npos) << r.err;
  }
}

// ---- command-line wording ------------------------------------------------------------------

// Messages written for the desktop's windows and questions read as command-line text, with
// their number kept for looking the desktop text up; a refused request is named by its
// Modbus meaning, without the cable advice of a link failure.
TEST(CliWording, DesktopMessagesAreReworded) {
  SimProcess sim;
  std::string error;
  // The exception sits on the register of AccelTime, so it affects the last row alone; the kpf
  // rows use no drive at all.
  ASSERT_TRUE(sim.StartAllLinks(SampleEdsDir() + kVector, {"--exception", "40200:3", "--seed", "1"}, error)) << error;
  TempDir dir;
  const std::string file = dir.File("plant.kpf");
  ASSERT_EQ(Cli({"kpf", "new", "--type", "4", "--model", "1", "--sw", "3.7", "-o", file}).exitCode, kExitOk);
  struct Case {
    std::vector<std::string> args;
    bool drive;
    const char* says;
  } cases[] = {
      {{"kpf", "set", file, "KeyboardSpeed=9001"}, false, "[50016] the value is outside the parameter's range"},
      {{"kpf", "set", file, "MotorSpeed=1"}, false, "[50041] the parameter is read-only (MotorSpeed)"},
      {{"kpf", "new", "--type", "200", "--model", "1", "--sw", "1.0", "-o", dir.File("x.kpf")},
       false,
       "no data sheet supports this drive type (drive type 200, model 1, software version 1.0)"},
      {{"drive", "write", file}, true, "writing a file replaces every parameter value on the drive (message 50097)"},
      {{"drive", "get", "AccelTime"},
       true,
       "the drive refused the request for Acceleration time [AccelTime]: exception 3 (illegal data value)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const CommandResult r = Cli(c.args, c.drive ? sim.Connect("tcp") : std::vector<std::string>{});
    // Any failing status will do here, because CliExitStatus covers the exact ones; this table is
    // about the words.
    EXPECT_NE(r.exitCode, kExitOk) << Describe(r);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Phrases that make sense in a window but not in a terminal, such as questions and references
    // to a status bar. The blank line at the end of the list catches message text laid out in
    // paragraphs.
    for (const char* desktop :
         {"status bar", "Would you like", "would you like", "you are trying to connect", "cable connections", "\n\n"})
      EXPECT_EQ(r.err.find(desktop), std::string::npos) << desktop << " in " << r.err;
  }
}

// ---- input help ----------------------------------------------------------------------------

namespace {
// A value of a parameter file as kpf show gives it.
Json ShownValue(const std::string& file, const std::string& name) {
  // Returns a null Json both when the command fails and when the name is not in the file, so
  // callers check for null before they look at "text".
  const CommandResult r = Cli({"kpf", "show", file, "--json"});
  if (r.exitCode != kExitOk) return nullptr;
  const Json shown = Json::parse(r.out);
  for (const Json& v : shown["values"])
    if (v["name"] == name) return v;
  return nullptr;
}
}  // namespace

// Values and names as people type them: a decimal comma is pointed out, the parameter's own
// unit may follow the number, an enumeration may be given by its number, names and value
// names match ignoring case, and an unknown name gets the nearest names.
TEST(CliInput, TypedValuesAndNames) {
  TempDir dir;
  const std::string file = dir.File("plant.kpf");
  ASSERT_EQ(Cli({"kpf", "new", "--type", "4", "--model", "1", "--sw", "3.7", "-o", file}).exitCode, kExitOk);
  // The accepted values differ from row to row, 5.5, 6.5 and 7.5, and AI1Type is changed away from
  // and then to another setting, so a command that reported success without saving would be caught
  // by the value of the row before. name holds the spelling of the data sheet, whatever case was
  // typed.
  struct Case {
    const char* assignment;
    int status;
    const char* says;  // on stderr, for a refusal
    const char* name;  // for an accepted value: where it went
    const char* text;  // and the text it shows
  } cases[] = {
      {"AccelTime=7,5", kExitUsage, "AccelTime = 7,5: use a decimal point (7.5)", nullptr, nullptr},
      {"AccelTime=abc", kExitUsage, "AccelTime = abc is not a number", nullptr, nullptr},
      {"AccelTime=5.5 rpm", kExitUsage, "AccelTime = 5.5 rpm: the unit of AccelTime is s", nullptr, nullptr},
      {"AccelTme=5", kExitUsage, "the data sheet has no parameter 'AccelTme'; did you mean AccelTime", nullptr,
       nullptr},
      {"AccelTime=5.5s", kExitOk, nullptr, "AccelTime", "5.5"},
      {"AccelTime=6.5 s", kExitOk, nullptr, "AccelTime", "6.5"},
      {"acceltime=7.5", kExitOk, nullptr, "AccelTime", "7.5"},
      {"AI1Type=3", kExitOk, nullptr, "AI1Type", "4 to 20 mA"},
      {"ai1type=0 TO 10 v", kExitOk, nullptr, "AI1Type", "0 to 10 V"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    // Without -o the file is changed in place, so the rows work on the same file one after
    // another.
    const CommandResult r = Cli({"kpf", "set", file, c.assignment});
    EXPECT_EQ(r.exitCode, c.status) << Describe(r);
    if (c.says) {
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    } else {
      const Json v = ShownValue(file, c.name);
      ASSERT_FALSE(v.is_null());
      // The text in the file view has no unit: "5.5s" and "6.5 s" are shown as "5.5" and "6.5".
      // The drive commands below print it, as in "8.5 s".
      EXPECT_EQ(v["text"], c.text);
    }
  }
  // The drive commands take the same help.
  SimProcess sim;
  std::string error;
  ASSERT_TRUE(sim.StartAllLinks(SampleEdsDir() + kVector, {"--seed", "1"}, error)) << error;
  CommandResult r = Cli({"drive", "set", "acceltime=8.5s", "AI1Type=3", "--no-store"}, sim.Connect("tcp"));
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  // The output uses the sheet's spelling of the name and not the one that was typed, which is why
  // it is looked up as AccelTime.
  EXPECT_EQ(Values(r.out)["AccelTime"], "8.5 s");
  EXPECT_EQ(Values(r.out)["AI1Type"], "4 to 20 mA");
  for (const char* command : {"get", "read"}) {
    SCOPED_TRACE(command);
    r = Cli({"drive", command, "MotorSpeeed"}, sim.Connect("tcp"));
    EXPECT_EQ(r.exitCode, kExitUsage) << Describe(r);
    EXPECT_NE(r.err.find("unknown parameter 'MotorSpeeed': the drive's data sheet has no such name; did you mean "
                         "MotorSpeed"),
              std::string::npos)
        << r.err;
    r = Cli({"drive", command, "acceltime"}, sim.Connect("tcp"));
    EXPECT_EQ(r.exitCode, kExitOk) << Describe(r);
    // The value comes from the set above, which used --no-store: the drive works with a written
    // value at once, whether or not it has been stored.
    EXPECT_EQ(Values(r.out)["AccelTime"], "8.5 s") << r.out;
  }
}
