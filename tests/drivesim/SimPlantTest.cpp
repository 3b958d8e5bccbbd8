// End to end: one korvane-drivesim process serving several drives, reached over every link
// by raw clients, and the drives' stored values kept over a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Paths.h"
#include "Peers.h"
#include "SimDrive.h"
#include "SimFixtureSheet.h"
#include "SimProcess.h"
#include "SimWireClient.h"
#include "TempDir.h"

namespace korvane {
namespace {

using test::SimProcess;
using namespace simtest;

constexpr int kSilent = -1000;  // no answer at all
constexpr long kDriveId = 40613, kVersion = 40140, kAccelTime = 40100, kDecelTime = 40101;
constexpr long kStore = 40885;  // the store register of the fixture's drive type

// A master on one link. Reads give the value, -CODE for an exception answer or kSilent; writes
// give 0, -CODE or kSilent.
class Link {
 public:
  virtual ~Link() = default;
  virtual int Read(int address, long reg) = 0;
  virtual int Write(int address, long reg, uint16_t value) = 0;
};

class TcpLink : public Link {
 public:
  explicit TcpLink(int port) : fd_(ConnectTcp(port)) {}
  int Read(int address, long reg) override {
    if (!Send(fd_.get(), TcpRead(++t_, 0, static_cast<uint8_t>(address), reg))) return kSilent;
    return Answer(11, [](const Bytes& r) { return (r[9] << 8) | r[10]; });
  }
  int Write(int address, long reg, uint16_t value) override {
    if (!Send(fd_.get(), TcpWrite(++t_, reg, value, static_cast<uint8_t>(address)))) return kSilent;
    return Answer(12, [](const Bytes&) { return 0; });
  }

 private:
  // Exception answers are 9 bytes long, normal ones `length`.
  int Answer(size_t length, const std::function<int(const Bytes&)>& value) {
    Bytes r = ReadBytes(fd_.get(), 9, kReplyMs);
    if (r.size() < 9 || r[0] != t_) return kSilent;
    if (r[7] & 0x80) return -r[8];
    const Bytes more = ReadBytes(fd_.get(), length - 9, kReplyMs);
    r.insert(r.end(), more.begin(), more.end());
    return r.size() == length ? value(r) : kSilent;
  }
  Fd fd_;
  uint8_t t_ = 0;
};

class MeshlaneLink : public Link {
 public:
  explicit MeshlaneLink(const SimProcess& sim) : sim_(sim) {}
  int Read(int address, long reg) override {
    const Bytes r = Exchange(address, {0, 0, 1, 0x81, 4, 0x84, Hi(reg), Lo(reg)});
    if (r.size() != 16) return kSilent;
    return r[5] == 0x85 ? (r[6] << 8) | r[7] : -r[6];
  }
  int Write(int address, long reg, uint16_t value) override {
    const Bytes r = Exchange(address, {0, 0, 2, 0x81, 6, 0x86, Hi(reg), Lo(reg), static_cast<uint8_t>(value >> 8),
                                       static_cast<uint8_t>(value & 0xFF)});
    if (r.size() != 16) return kSilent;
    return r[5] == 0x87 ? 0 : -r[6];
  }

 private:
  static uint8_t Hi(long reg) { return static_cast<uint8_t>(reg >> 8); }
  static uint8_t Lo(long reg) { return static_cast<uint8_t>(reg & 0xFF); }
  Bytes Exchange(int address, Bytes request) {
    const int port = sim_.MeshlanePortOf(address);
    if (port <= 0) return {};
    Fd fd(ConnectUdp(port));
    if (!Send(fd.get(), Datagram(std::move(request)))) return {};
    return RecvDatagram(fd.get(), kReplyMs);
  }
  const SimProcess& sim_;
};

class RtuLink : public Link {
 public:
  // `waitMs`: how long a read waits for an answer (short where silence is expected).
  explicit RtuLink(const std::string& pty, int waitMs = kReplyMs) : fd_(OpenSerial(pty)), waitMs_(waitMs) {}
  int Read(int address, long reg) override {
    const uint16_t a = SimDrive::WireAddress(reg);
    const auto slave = static_cast<uint8_t>(address);
    if (!Send(fd_.get(), WithCrc({slave, 3, static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a & 0xFF), 0, 1})))
      return kSilent;
    const Bytes r = ReadBytes(fd_.get(), 5, waitMs_);
    if (r.size() < 5 || r[0] != slave) return kSilent;
    if (r[1] & 0x80) return -r[2];
    const Bytes rest = ReadBytes(fd_.get(), 2, kReplyMs);
    return rest.size() == 2 ? (r[3] << 8) | r[4] : kSilent;
  }
  int Write(int address, long reg, uint16_t value) override {
    const uint16_t a = SimDrive::WireAddress(reg);
    const Bytes request =
        WithCrc({static_cast<uint8_t>(address), 6, static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a & 0xFF),
                 static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)});
    if (!Send(fd_.get(), request)) return kSilent;
    const Bytes r = ReadBytes(fd_.get(), 8, kReplyMs);
    return r == request ? 0 : r.size() >= 3 && (r[1] & 0x80) ? -r[2] : kSilent;
  }

 private:
  Fd fd_;
  int waitMs_;
};

constexpr int kAbsent = 4;  // no drive has this address

// The drives of the shared simulator: their identity registers as each should report them.
struct Served {
  int address;
  int driveId;
  int version;
};
const Served kServed[] = {
    {3, 0x0401, 37},  // model 1 of the fixture sheet
    {5, 0x0403, 37},  // model 3
    {9, 0x0902, 15},  // reports drive type 9, model 2, version 1.5: a type no sheet describes
};

// One simulator with three drives on all links, started once for the tests that share it.
class SimPlant : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim_ = new SimProcess;
    std::string error;
    const std::string sheet = FixtureSheetPath();
    if (!sim_->StartDrives({"3:" + sheet, "5:" + sheet + ":3", "9:" + sheet + ":1"},
                           {"--drive-identity", "9:9:2:1.5", "--seed", "1"}, error))
      startError_ = new std::string(error);
  }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
    delete startError_;
    startError_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(startError_, nullptr) << *startError_; }

  static std::unique_ptr<Link> Open(const std::string& kind) {
    if (kind == "tcp") return std::make_unique<TcpLink>(sim_->TcpPort());
    if (kind == "meshlane") return std::make_unique<MeshlaneLink>(*sim_);
    return std::make_unique<RtuLink>(sim_->PtyPath());
  }

  static SimProcess* sim_;
  static std::string* startError_;
};
SimProcess* SimPlant::sim_ = nullptr;
std::string* SimPlant::startError_ = nullptr;

const char* const kLinks[] = {"tcp", "meshlane", "rtu"};

TEST_F(SimPlant, EveryDriveAnswersWithItsOwnIdentityOnEveryLink) {
  ASSERT_EQ(sim_->Drives().size(), 3u);
  for (size_t i = 0; i < std::size(kServed); ++i) {
    EXPECT_EQ(sim_->Drives()[i].address, kServed[i].address);
    EXPECT_EQ(sim_->Drives()[i].driveType * 256 + sim_->Drives()[i].model, kServed[i].driveId);
  }
  for (const char* kind : kLinks) {
    SCOPED_TRACE(kind);
    auto link = Open(kind);
    for (const Served& d : kServed) {
      EXPECT_EQ(link->Read(d.address, kDriveId), d.driveId) << "drive " << d.address;
      EXPECT_EQ(link->Read(d.address, kVersion), d.version) << "drive " << d.address;
    }
  }
}

TEST_F(SimPlant, NobodyElseAnswers) {
  // Several drives behind one Modbus/TCP port: a gateway, which names a missing unit id,
  // the "no unit" id included.
  TcpLink tcp(sim_->TcpPort());
  for (int unit : {kAbsent, 1, 255}) EXPECT_EQ(tcp.Read(unit, kDriveId), -11) << "unit " << unit;
  // On the serial line an address nobody has stays quiet, and the line goes on working.
  RtuLink rtu(sim_->PtyPath(), kSilenceMs);
  EXPECT_EQ(rtu.Read(kAbsent, kDriveId), kSilent);
  EXPECT_EQ(rtu.Read(5, kDriveId), 0x0403);
  // Meshlane: one port per drive, each a different one, and no more.
  std::map<int, int> ports;
  for (const Served& d : kServed) ports[sim_->MeshlanePortOf(d.address)] = d.address;
  EXPECT_EQ(ports.size(), std::size(kServed));
  EXPECT_EQ(sim_->MeshlanePortOf(kAbsent), -1);
}

TEST_F(SimPlant, AWriteToOneDriveLeavesTheOthersAlone) {
  uint16_t value = 600;
  for (const char* kind : kLinks) {
    for (const Served& target : kServed) {
      SCOPED_TRACE(std::string(kind) + " drive " + std::to_string(target.address));
      auto link = Open(kind);
      std::map<int, int> before;
      for (const Served& d : kServed) before[d.address] = link->Read(d.address, kDecelTime);
      ++value;
      ASSERT_EQ(link->Write(target.address, kDecelTime, value), 0);
      for (const Served& d : kServed)
        EXPECT_EQ(link->Read(d.address, kDecelTime), d.address == target.address ? value : before[d.address])
            << "drive " << d.address;
    }
  }
}

// pymodbus sees the drives behind the one port as a gateway's.
TEST_F(SimPlant, AModbusMasterNotOfOursSeesEachUnitAndTheGatewaysException) {
  KORVANE_REQUIRE_PEER(test::PymodbusProblem());
  const test::CommandResult r =
      test::RunCommand({"/usr/bin/python3", std::string(DRIVESIM_TEST_DIR) + "/pymodbus_plant.py",
                        std::to_string(sim_->TcpPort()), "3", "5", "9", "4", "255"},
                       30000);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  for (const char* line :
       {"unit 3 1025\n", "unit 5 1027\n", "unit 9 2306\n", "unit 4 exception 11\n", "unit 255 exception 11\n"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line << r.output;
}

// A broadcast on the serial line reaches every drive and is answered by none.
TEST_F(SimPlant, BroadcastReachesEveryDriveOnTheLine) {
  RtuLink rtu(sim_->PtyPath());
  Fd fd(OpenSerial(sim_->PtyPath()));
  ASSERT_TRUE(Send(fd.get(), WithCrc({0x00, 0x06, 0x00, 0x63, 0x00, 0x2B})));
  EXPECT_TRUE(ReadBytes(fd.get(), 1, kSilenceMs).empty());
  for (const Served& d : kServed) EXPECT_EQ(rtu.Read(d.address, kAccelTime), 0x2B) << "drive " << d.address;
}

// How a master sets its end of the pseudo-terminal.
void SetLine(int fd, speed_t speed, bool odd) {
  termios tio{};
  tcgetattr(fd, &tio);
  cfmakeraw(&tio);
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  tio.c_cflag |= odd ? (PARENB | PARODD) : 0;
  tio.c_cflag &= odd ? ~tcflag_t{0} : ~static_cast<tcflag_t>(PARENB | PARODD);
  tcsetattr(fd, TCSANOW, &tio);
}

TEST(SimDriveSerial, ADriveHearsOnlyAtItsOwnBaudRateAndParity) {
  SimProcess sim;
  std::string error;
  const std::string sheet = FixtureSheetPath();
  ASSERT_TRUE(sim.Start({"--rtu-pty", "-", "--drive", "3:" + sheet, "--drive", "5:" + sheet, "--drive-serial",
                         "3:9600:odd", "--seed", "1"},
                        error))
      << error;
  RtuLink rtu(sim.PtyPath()), quiet(sim.PtyPath(), kSilenceMs);
  Fd line(OpenSerial(sim.PtyPath()));  // the master's settings belong to the terminal, not to one descriptor
  struct Case {
    speed_t speed;
    bool odd;
    bool drive3;
  };
  const Case cases[] = {{B9600, true, true}, {B19200, true, false}, {B9600, false, false}, {B38400, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.speed) + (c.odd ? " odd" : " none"));
    SetLine(line.get(), c.speed, c.odd);
    if (c.drive3)
      EXPECT_EQ(rtu.Read(3, kDriveId), 0x0401);
    else
      EXPECT_EQ(quiet.Read(3, kDriveId), kSilent);
    EXPECT_EQ(rtu.Read(5, kDriveId), 0x0401) << "a drive without a setting of its own answers at any";
  }
  // Masters that set the line their own ways: libmodbus (mbpoll) finds the drive at its setting only.
  for (const char* parity : {"odd", "none"}) {
    const test::CommandResult m = test::RunCommand(
        {"mbpoll", "-m", "rtu", "-b", "9600", "-P", parity, "-a", "3", "-r", "613", "-1", "-o", "0.3", sim.PtyPath()},
        15000);
    EXPECT_EQ(m.output.find("[613]: \t1025") != std::string::npos, parity == std::string("odd")) << parity << "\n"
                                                                                                 << m.output;
  }
  // The program's own master, which sets the line its own way, finds it at its setting.
  const test::CommandResult r =
      test::RunCommand({test::CliBinary(), "drive", "identify", "--serial", sim.PtyPath(), "--baud", "9600", "--parity",
                        "odd", "--address", "3", "--eds-dir", DRIVESIM_TEST_DIR, "--json"},
                       30000);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find(FixtureSheetPath()), std::string::npos) << r.output;
}

// On a serial device the device's own setting holds for the whole line: a drive set to
// another one never answers there.
TEST(SimDriveSerial, OnADeviceTheLinesSettingDecides) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.Create()) << "socat made no pty pair";
  SimProcess sim;
  std::string error;
  const std::string sheet = FixtureSheetPath();
  ASSERT_TRUE(sim.Start({"--rtu-device", pty.Master(), "--baud", "9600", "--parity", "even", "--drive", "3:" + sheet,
                         "--drive", "5:" + sheet, "--drive", "7:" + sheet, "--drive-serial", "3:19200:even",
                         "--drive-serial", "7:9600:even", "--seed", "1"},
                        error))
      << error;
  Fd fd(OpenSerial(pty.Peer()));
  SetLine(fd.get(), B9600, false);
  RtuLink rtu(pty.Peer()), quiet(pty.Peer(), kSilenceMs);
  EXPECT_EQ(quiet.Read(3, kDriveId), kSilent);
  EXPECT_EQ(rtu.Read(5, kDriveId), 0x0401);
  EXPECT_EQ(rtu.Read(7, kDriveId), 0x0401);
}

// The drives' stored values outlive the simulator when it keeps them in a file.
class SimStoreProcess : public ::testing::Test {
 protected:
  bool Start(SimProcess& sim, std::vector<std::string> extra) {
    std::string error;
    std::vector<std::string> args{"--tcp", "0", "--store", store_, "--seed", "1"};
    for (const char* d : {"3:", "5:"}) {
      args.push_back("--drive");
      args.push_back(d + FixtureSheetPath());
    }
    args.insert(args.end(), extra.begin(), extra.end());
    const bool started = sim.Start(args, error);
    EXPECT_TRUE(started) << error;
    return started;
  }
  static std::string Said(const SimProcess& sim) {
    std::string all;
    for (const std::string& l : sim.Lines()) all += l + "\n";
    return all;
  }

  test::TempDir tmp_;
  std::string store_ = tmp_.Path() + "/drives.store";
};

TEST_F(SimStoreProcess, StoredValuesSurviveARestartForTheSameDriveOnly) {
  {
    SimProcess sim;
    ASSERT_TRUE(Start(sim, {}));
    EXPECT_NE(Said(sim).find(store_), std::string::npos) << "a missing file is named\n" << Said(sim);
    TcpLink tcp(sim.TcpPort());
    ASSERT_EQ(tcp.Write(3, kAccelTime, 1234), 0);
    ASSERT_EQ(tcp.Write(3, kStore, kAccelTime), 0);
    ASSERT_EQ(tcp.Write(3, kAccelTime, 999), 0);  // changed again, not stored
    ASSERT_EQ(tcp.Write(5, kAccelTime, 777), 0);  // never stored
    EXPECT_EQ(sim.Stop(), 0);
  }
  struct Case {
    const char* what;
    std::vector<std::string> extra;
    int accel3;
  };
  const Case cases[] = {
      {"same drives", {}, 1234},
      {"another model at address 3", {"--drive-identity", "3:4:3:3.7"}, 50},
      {"another software version at address 3", {"--drive-identity", "3:4:1:3.8"}, 50},
      {"the entry is kept for the drive it belongs to", {}, 1234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimProcess sim;
    ASSERT_TRUE(Start(sim, c.extra));
    TcpLink tcp(sim.TcpPort());
    EXPECT_EQ(tcp.Read(3, kAccelTime), c.accel3);
    EXPECT_EQ(tcp.Read(5, kAccelTime), 50);
    EXPECT_EQ(sim.Stop(), 0);
  }
}

TEST_F(SimStoreProcess, ADamagedFileIsNamedAndTheDrivesStartFromTheirSheet) {
  std::ofstream(store_) << "korvane-drivesim stored values 1\ndrive 3 4 1 3.7\n40100 1234\n40101 fast\n";
  SimProcess sim;
  ASSERT_TRUE(Start(sim, {}));
  EXPECT_NE(Said(sim).find(store_ + ":4:"), std::string::npos) << Said(sim);
  TcpLink tcp(sim.TcpPort());
  EXPECT_EQ(tcp.Read(3, kAccelTime), 50) << "nothing of a damaged file is taken";
  // The next store replaces it with a sound file.
  ASSERT_EQ(tcp.Write(5, kAccelTime, 4321), 0);
  ASSERT_EQ(tcp.Write(5, kStore, kAccelTime), 0);
  EXPECT_EQ(sim.Stop(), 0);
  SimProcess again;
  ASSERT_TRUE(Start(again, {}));
  EXPECT_EQ(Said(again).find(store_ + ":"), std::string::npos) << Said(again);
  EXPECT_EQ(TcpLink(again.TcpPort()).Read(5, kAccelTime), 4321);
}

}  // namespace
}  // namespace korvane
