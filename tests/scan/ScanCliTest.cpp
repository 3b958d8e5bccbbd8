// korvane-cli drive scan against real peers: simulators and a pymodbus server as slaves on one
// RS-485 line made of pseudo-terminals, one simulator with several drives on its own
// pseudo-terminal, Modbus/TCP and Meshlane, a missing serial device and endpoints where nobody
// listens.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CliExit.h"
#include "Paths.h"
#include "Process.h"
#include "SimProcess.h"

using namespace korvane::test;
using Json = nlohmann::json;

namespace {

CommandResult Scan(std::vector<std::string> args) {
  args.insert(args.begin(), {CliBinary(), "drive", "scan"});
  args.push_back("--eds-dir");
  args.push_back(SampleEdsDir());
  return RunCommand(args, 30000);
}

// A loopback port that nothing listens on (TCP) or answers at (UDP) right now.
int FreePort(int type) {
  const int fd = socket(AF_INET, type, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  close(fd);
  return ntohs(addr.sin_port);
}

// The drives of a scan's JSON by where they answered: "19200 none 3", "1502 unit 3", "40123".
std::map<std::string, Json> ByPlace(const Json& scan) {
  std::map<std::string, Json> drives;
  for (const Json& d : scan["drives"]) {
    std::string key;
    if (d["link"] == "serial") {
      key = std::to_string(d["baud"].get<int>()) + " " + d["parity"].get<std::string>() + " " +
            std::to_string(d["address"].get<int>());
    } else if (d["link"] == "tcp") {
      key = std::to_string(d["port"].get<int>()) + " unit " + std::to_string(d["unit"].get<int>());
    } else {
      key = std::to_string(d["port"].get<int>());
    }
    EXPECT_EQ(drives.count(key), 0u) << "reported twice: " << key;
    drives[key] = d;
  }
  return drives;
}

std::vector<std::string> Keys(const std::map<std::string, Json>& m) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : m) keys.push_back(k);
  return keys;
}

std::string SheetName(const Json& drive) {
  return drive["sheet"].is_string() ? std::filesystem::path(drive["sheet"].get<std::string>()).filename().string()
                                    : std::string("(none)");
}

// The line passes every byte through a Python program, and the pymodbus server answers at its
// own pace: a time-out that a loaded machine does not miss.
const char* const kLineTimeoutMs = "100";

// ---- one RS-485 line ------------------------------------------------------------------------

// The line: three simulated drives and a pymodbus server on one master terminal. Address 3
// and the server's address 11 answer at 19200 8N1, address 7 at 19200 odd parity, and
// address 5 answers at 8N1 with a broken CRC every time. The server reports drive type 9,
// which no sample sheet has.
class ScanRtuLine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus_ = new Process;
    std::string error;
    if (!bus_->StartUntil({"/usr/bin/python3", (SourceDir() / "tests/support/rs485_bus.py").string(), "4"}, "ready",
                          error)) {
      setUpError_ = "the line: " + error;
      return;
    }
    std::vector<std::string> devices;
    for (const std::string& l : bus_->Lines()) {
      std::istringstream in(l);
      std::string what, path;
      if (in >> what >> path && what == "device") devices.push_back(path);
    }
    master_ = bus_->Value("master");
    if (devices.size() != 4 || master_.empty()) {
      setUpError_ = "the line named no master or not four devices";
      return;
    }
    const struct {
      const char* sheet;
      int address;
      const char* parity;
      std::vector<std::string> extra;
    } drives[] = {
        {"zv-vector-sw3.7.kpe", 3, "none", {}},
        {"zc-compact-sw2.5.kpe", 7, "odd", {}},
        {"zp-pump-sw1.2.kpe", 5, "none", {"--bad-crc-rate", "1"}},
    };
    for (size_t i = 0; i < 3; ++i) {
      sims_[i] = new SimProcess;
      std::vector<std::string> args{"--eds",        SampleEdsDir() + drives[i].sheet,
                                    "--rtu-device", devices[i],
                                    "--address",    std::to_string(drives[i].address),
                                    "--baud",       "19200",
                                    "--parity",     drives[i].parity,
                                    "--seed",       "1"};
      args.insert(args.end(), drives[i].extra.begin(), drives[i].extra.end());
      if (!sims_[i]->Start(args, error)) {
        setUpError_ = std::string("simulator of ") + drives[i].sheet + ": " + error;
        return;
      }
    }
    // Drive Id 9 * 256 + 1 at 40613; type 9 keeps its software version (1.2, in base 10) at 40140.
    server_ = new Process;
    if (!server_->Start({"/usr/bin/python3", (SourceDir() / "tests/comms/pymodbus_server.py").string(), "--rtu",
                         devices[3], "--baud", "19200", "--unit", "11", "--set", "612=2305", "--set", "139=12"},
                        {}, Stderr::kDiscard) ||
        server_->WaitReady(10000) < 0) {
      setUpError_ = "the pymodbus server did not start";
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    for (SimProcess*& s : sims_) {
      delete s;
      s = nullptr;
    }
    delete bus_;
    server_ = nullptr;
    bus_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(setUpError_.empty()) << setUpError_; }

  static inline Process* bus_ = nullptr;
  static inline SimProcess* sims_[3] = {};
  static inline Process* server_ = nullptr;
  static inline std::string master_;
  static inline std::string setUpError_;
};

TEST_F(ScanRtuLine, FindsExactlyTheDrivesThereAtTheirOwnSettings) {
  const CommandResult r = Scan({"--serial", master_, "--baud", "19200", "--parity", "none,odd", "--addresses", "1-8,11",
                                "--timeout-ms", kLineTimeoutMs, "--json"});
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  const Json j = Json::parse(r.out);
  EXPECT_EQ(j["probed"], 18);
  EXPECT_TRUE(j["failures"].empty());
  const std::map<std::string, Json> drives = ByPlace(j);
  // Address 7 only at odd parity, the others only at none: a slave hears nothing at settings
  // other than its own.
  ASSERT_EQ(Keys(drives), (std::vector<std::string>{"19200 none 11", "19200 none 3", "19200 none 5", "19200 odd 7"}))
      << r.out;

  const Json& vector = drives.at("19200 none 3");
  EXPECT_EQ(vector["answer"], "identified");
  EXPECT_EQ(vector["driveType"], sims_[0]->DriveType());
  EXPECT_EQ(vector["model"], sims_[0]->Model());
  EXPECT_DOUBLE_EQ(vector["softwareVersion"].get<double>(), sims_[0]->Version());
  EXPECT_EQ(SheetName(vector), "zv-vector-sw3.7.kpe");
  EXPECT_TRUE(vector["missing"].is_null());
  EXPECT_EQ(vector["device"], master_);
  EXPECT_EQ(vector["connection"], "serial " + master_ + ", 19200 baud, parity none, address 3");

  const Json& compact = drives.at("19200 odd 7");
  EXPECT_EQ(compact["driveType"], sims_[1]->DriveType());
  EXPECT_DOUBLE_EQ(compact["softwareVersion"].get<double>(), 2.5);
  EXPECT_EQ(SheetName(compact), "zc-compact-sw2.5.kpe");

  // Garbled every time: someone is there, and the scan says so with what came.
  const Json& garbled = drives.at("19200 none 5");
  EXPECT_EQ(garbled["answer"], "not-clean");
  EXPECT_TRUE(garbled["driveType"].is_null());
  EXPECT_EQ(garbled["detail"], "2 replies with a bad CRC");

  // Not ours: the pymodbus server, a drive type no sheet supports.
  const Json& unknown = drives.at("19200 none 11");
  EXPECT_EQ(unknown["answer"], "identified");
  EXPECT_EQ(unknown["driveType"], 9);
  EXPECT_EQ(unknown["model"], 1);
  EXPECT_DOUBLE_EQ(unknown["softwareVersion"].get<double>(), 1.2);
  EXPECT_TRUE(unknown["sheet"].is_null());
  EXPECT_TRUE(unknown["driveTypeName"].is_null());
  EXPECT_EQ(unknown["missing"], "type");
}

TEST_F(ScanRtuLine, TableNamesTheSheetWhatIsMissingAndTheGarbledAnswer) {
  const CommandResult r = Scan({"--serial", master_, "--baud", "19200", "--parity", "none", "--addresses", "3,5,11",
                                "--timeout-ms", kLineTimeoutMs});
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  EXPECT_NE(r.out.find("serial " + master_ + ", 19200 baud, parity none, address 3"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(SampleEdsDir() + "zv-vector-sw3.7.kpe"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("answers, but not cleanly: 2 replies with a bad CRC"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("none: this drive type is not supported"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3 drives found (3 addresses probed, time-out 100 ms)"), std::string::npos) << r.out;
  // Progress goes to a terminal only.
  EXPECT_EQ(r.err.find("scanning"), std::string::npos) << r.err;
}

TEST_F(ScanRtuLine, NobodyAtTheSettingsTriedExitsOne) {
  const CommandResult r = Scan({"--serial", master_, "--baud", "9600", "--parity", "none", "--addresses", "1-4"});
  EXPECT_EQ(r.exitCode, kExitDiffers) << Describe(r);
  EXPECT_NE(r.out.find("0 drives found (4 addresses probed, time-out "), std::string::npos) << r.out;
}

// ---- one simulator with several drives ----------------------------------------------------

// Three drives in one simulator: on its pseudo-terminal address 3 and 12 hear 19200 8N1 only
// and address 7 19200 odd parity only; on Modbus/TCP they are units 3, 7 and 12 of one port
// (any other unit gets the gateway's exception 11); on Meshlane each has a port. The drive at
// 12 reports drive type 9, which no sample sheet has.
class ScanPlant : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim_ = new SimProcess;
    std::string error;
    if (!sim_->StartDrives(
            {"3:" + SampleEdsDir() + "zv-vector-sw3.7.kpe", "7:" + SampleEdsDir() + "zc-compact-sw2.5.kpe",
             "12:" + SampleEdsDir() + "zp-pump-sw1.2.kpe"},
            {"--drive-serial", "3:19200:none", "--drive-serial", "7:19200:odd", "--drive-serial", "12:19200:none",
             "--drive-identity", "12:9:1:1.2", "--seed", "1"},
            error))
      setUpError_ = error;
  }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(setUpError_.empty()) << setUpError_; }
  static std::string Meshlane(int address) { return "127.0.0.1:" + std::to_string(sim_->MeshlanePortOf(address)); }
  // What the simulator says the drive at `address` is.
  static SimProcess::Drive DriveAt(int address) {
    for (const SimProcess::Drive& d : sim_->Drives())
      if (d.address == address) return d;
    return {};
  }

  static inline SimProcess* sim_ = nullptr;
  static inline std::string setUpError_;
};

TEST_F(ScanPlant, SerialFindsEachDriveAtItsAddressAndParityOnly) {
  const CommandResult r =
      Scan({"--serial", sim_->PtyPath(), "--baud", "19200", "--parity", "none,odd", "--addresses", "1-12", "--json"});
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  const std::map<std::string, Json> drives = ByPlace(Json::parse(r.out));
  ASSERT_EQ(Keys(drives), (std::vector<std::string>{"19200 none 12", "19200 none 3", "19200 odd 7"})) << r.out;
  EXPECT_EQ(SheetName(drives.at("19200 none 3")), "zv-vector-sw3.7.kpe");
  EXPECT_EQ(drives.at("19200 odd 7")["model"], DriveAt(7).model);
  EXPECT_EQ(SheetName(drives.at("19200 odd 7")), "zc-compact-sw2.5.kpe");
  const Json& unknown = drives.at("19200 none 12");
  EXPECT_EQ(unknown["driveType"], 9);
  EXPECT_EQ(unknown["missing"], "type");
  EXPECT_TRUE(unknown["sheet"].is_null());
}

TEST_F(ScanPlant, ModbusTcpFindsTheUnitsOfOnePortAndNothingWhereNobodyListens) {
  const int nobody = FreePort(SOCK_STREAM);
  ASSERT_GT(nobody, 0);
  const std::string port = std::to_string(sim_->TcpPort());
  // 127.0.0.2 and .3 refuse at once: the simulator listens on 127.0.0.1 only.
  const CommandResult r = Scan(
      {"--tcp", "127.0.0.1-3:" + port, "--tcp", "127.0.0.1:" + std::to_string(nobody), "--units", "1-12", "--json"});
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  const Json j = Json::parse(r.out);
  EXPECT_EQ(j["probed"], 4 * 12);
  const std::map<std::string, Json> drives = ByPlace(j);
  ASSERT_EQ(Keys(drives), (std::vector<std::string>{port + " unit 12", port + " unit 3", port + " unit 7"})) << r.out;
  for (int unit : {3, 7}) {
    const Json& d = drives.at(port + " unit " + std::to_string(unit));
    EXPECT_EQ(d["host"], "127.0.0.1");
    EXPECT_EQ(d["driveType"], DriveAt(unit).driveType);
    EXPECT_EQ(d["model"], DriveAt(unit).model);
    EXPECT_DOUBLE_EQ(d["softwareVersion"].get<double>(), DriveAt(unit).version);
  }
  EXPECT_EQ(drives.at(port + " unit 7")["connection"], "Modbus/TCP 127.0.0.1:" + port + " unit 7");
  EXPECT_EQ(drives.at(port + " unit 12")["missing"], "type");
}

TEST_F(ScanPlant, MeshlaneFindsTheDriveBehindEachPort) {
  const int nobody = FreePort(SOCK_DGRAM);
  ASSERT_GT(nobody, 0);
  const CommandResult r = Scan({"--meshlane", Meshlane(3), "--meshlane", Meshlane(7), "--meshlane", Meshlane(12),
                                "--meshlane", "127.0.0.1:" + std::to_string(nobody), "--json"});
  ASSERT_EQ(r.exitCode, kExitOk) << Describe(r);
  const Json j = Json::parse(r.out);
  EXPECT_EQ(j["probed"], 4);
  const std::map<std::string, Json> drives = ByPlace(j);
  ASSERT_EQ(drives.size(), 3u) << r.out;
  for (int address : {3, 7, 12}) {
    SCOPED_TRACE(address);
    const Json& d = drives.at(std::to_string(sim_->MeshlanePortOf(address)));
    EXPECT_EQ(d["link"], "meshlane");
    EXPECT_EQ(d["driveType"], DriveAt(address).driveType);
    EXPECT_EQ(d["model"], DriveAt(address).model);
    EXPECT_EQ(d["connection"], "Meshlane " + Meshlane(address));
    EXPECT_FALSE(d.contains("unit"));
  }
}

// ---- failures and usage -------------------------------------------------------------------------

TEST(ScanCli, AMissingSerialDeviceIsALinkFailure) {
  const std::string missing = "/dev/korvane-no-such-line";
  const CommandResult text = Scan({"--serial", missing, "--baud", "19200", "--parity", "none", "--addresses", "1-3"});
  EXPECT_EQ(text.exitCode, kExitComms) << Describe(text);
  EXPECT_NE(text.err.find(missing), std::string::npos) << text.err;

  const CommandResult json =
      Scan({"--serial", missing, "--baud", "9600,19200", "--parity", "none", "--addresses", "1-3", "--json"});
  EXPECT_EQ(json.exitCode, kExitComms) << Describe(json);
  const Json j = Json::parse(json.out);
  EXPECT_TRUE(j["drives"].empty());
  EXPECT_EQ(j["probed"], 0);                        // nothing was sent
  ASSERT_EQ(j["failures"].size(), 1u) << json.out;  // once for the device, not for each setting
  EXPECT_EQ(j["failures"][0]["connection"], "serial " + missing + ", 9600 baud, parity none");
  EXPECT_NE(j["failures"][0]["error"].get<std::string>().find(missing), std::string::npos) << json.out;
}

TEST(ScanCli, NobodyListeningExitsOne) {
  const int nobody = FreePort(SOCK_STREAM);
  ASSERT_GT(nobody, 0);
  const CommandResult r = Scan({"--tcp", "127.0.0.1:" + std::to_string(nobody), "--json"});
  EXPECT_EQ(r.exitCode, kExitDiffers) << Describe(r);
  const Json j = Json::parse(r.out);
  EXPECT_TRUE(j["drives"].empty());
  EXPECT_TRUE(j["failures"].empty());
  EXPECT_EQ(j["probed"], 1);
}

TEST(ScanCli, MalformedOrContradictoryOptionsAreUsageErrors) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--serial", "/dev/null", "--addresses", "300"}, "--addresses 300"},
      {{"--serial", "/dev/null", "--baud", "fast"}, "--baud fast"},
      {{"--serial", "/dev/null", "--parity", "mark"}, "--parity mark"},
      {{"--tcp", "127.0.0.1", "--units", "0"}, "--units 0"},
      {{"--tcp", "127.0.0.9-2"}, "--tcp 127.0.0.9-2"},
      {{"--tcp", "127.0.0.1", "--serial", "/dev/null"}, "one link kind"},
      {{}, "one link kind"},
      {{"--tcp", "127.0.0.1", "--parallel", "0"}, "--parallel 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const CommandResult r = Scan(c.args);
    EXPECT_EQ(r.exitCode, kExitUsage) << Describe(r);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
