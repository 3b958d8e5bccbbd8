// The exported RTU functions on a pseudo-terminal pair, against peers in other processes:
// libmodbus and pymodbus servers and our fault peer.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "Peers.h"
#include "korvane_modbus.h"

namespace korvane {
namespace {

using test::PtyPair;

// The number also picks the environment variable KORVANE_COM3, so the two must change together.
constexpr int kPort = 3;

// Gives a test a fresh pseudo-terminal pair with port 3 mapped to one end, and starts a peer
// process on the other. Tests then go through the exported functions just as a caller of the
// library would.
class RtuLinkPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable takes precedence over the configured device, so one left in the environment
    // would send the tests to another line.
    unsetenv("KORVANE_COM3");
    ASSERT_TRUE(pty_.Create());
    ASSERT_EQ(modbus_set_port_device(kPort, pty_.Master().c_str()), 0);
  }
  // Drops the mapping, because the path it names disappears with this test's terminal pair.
  void TearDown() override { modbus_set_port_device(kPort, nullptr); }

  void StartPeer(std::vector<std::string> argv) {
    ASSERT_TRUE(peer_.Start(argv));
    // Waiting for the READY line keeps a test from sending its request before the peer has
    // reported that it is up.
    ASSERT_GE(peer_.WaitReady(10000), 0) << argv[0];
  }
  // Presets are "address=value" with wire addresses, not register numbers: 612 is register 40613.
  void StartLibmodbus(int slave, std::vector<std::string> presets = {}) {
    std::vector<std::string> argv = {test::PeersDir() + "/korvane-mbserver",
                                     "--rtu",
                                     pty_.Peer(),
                                     "--baud",
                                     "9600",
                                     "--slave",
                                     std::to_string(slave)};
    for (const auto& p : presets) {
      argv.push_back("--set");
      argv.push_back(p);
    }
    StartPeer(argv);
  }
  void StartFault(const std::string& mode, bool log = false) {
    std::vector<std::string> argv = {test::PeersDir() + "/korvane-faultpeer",
                                     "--rtu",
                                     pty_.Peer(),
                                     mode,
                                     "--set",
                                     "612=0x0403",
                                     "--set",
                                     "613=0x0025"};
    // With --log the peer prints the frames it receives, which RequestFrameOnTheLine reads back
    // from its stdout.
    if (log) argv.push_back("--log");
    StartPeer(argv);
  }

  // Declared before peer_, so the peer is destroyed first and the terminal pair outlives it.
  PtyPair pty_;
  test::Process peer_;
  unsigned short values_[8] = {};
};

TEST_F(RtuLinkPeerTest, LibmodbusServerReadsWritesAndExceptions) {
  StartLibmodbus(5, {"612=0x0403", "613=37"});
  const int h = modbus_open(kPort, 9600, 0, 500);
  ASSERT_GE(h, 0);
  EXPECT_EQ(modbus_read(h, 5, 40613, 2, values_), 0);
  EXPECT_EQ(values_[0], 0x0403);
  EXPECT_EQ(values_[1], 37);

  unsigned short out[4] = {0x1234, 0xFFFF, 0x0000, 0x8001};
  EXPECT_EQ(modbus_write(h, 5, 40011, 4, out), 0);
  unsigned short back[4] = {};
  EXPECT_EQ(modbus_read(h, 5, 40011, 4, back), 0);
  EXPECT_EQ(std::vector<unsigned short>(back, back + 4), std::vector<unsigned short>(out, out + 4));

  // 1000 registers from address 0: register 41001 is address 1000, outside them.
  EXPECT_EQ(modbus_read(h, 5, 41001, 1, values_), 2);
  // Registers 40999 to 41002 are addresses 998 to 1001. The first two exist, but the block runs
  // past 999, so the whole write gets exception 2.
  EXPECT_EQ(modbus_write(h, 5, 40999, 4, out), 2);
  // Another slave address is not answered.
  EXPECT_EQ(modbus_read(h, 6, 40001, 1, values_), -1);
  modbus_close(h);
}

TEST_F(RtuLinkPeerTest, NonBlockingFormsFinishThroughWait) {
  StartLibmodbus(1, {"0=4660"});
  const int h = modbus_open(kPort, 9600, 0, 500);
  ASSERT_GE(h, 0);
  // modbus_wait takes no buffer: the values land in the one given here, so it must stay alive
  // until the wait returns something other than -3.
  ASSERT_EQ(modbus_read_nwait(h, 1, 40001, 1, values_), 0);
  int result = -3;
  // One 5 s limit covers both the read and the write below, so a link stuck at -3 fails the test
  // instead of hanging it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (result == -3 && std::chrono::steady_clock::now() < until) result = modbus_wait(h);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(values_[0], 4660);
  unsigned short v = 77;
  ASSERT_EQ(modbus_write_nwait(h, 1, 40002, 1, &v), 0);
  result = -3;
  while (result == -3 && std::chrono::steady_clock::now() < until) result = modbus_wait(h);
  EXPECT_EQ(result, 0);
  modbus_close(h);
}

TEST_F(RtuLinkPeerTest, PymodbusServerReadsWritesAndExceptions) {
  KORVANE_REQUIRE_PEER(test::PymodbusProblem());
  StartPeer({"/usr/bin/python3", std::string(KORVANE_COMMS_TEST_DIR) + "/pymodbus_server.py", "--rtu", pty_.Peer(),
             "--unit", "9", "--set", "612=0x0403"});
  const int h = modbus_open(kPort, 9600, 0, 500);
  ASSERT_GE(h, 0);
  EXPECT_EQ(modbus_read(h, 9, 40613, 1, values_), 0);
  EXPECT_EQ(values_[0], 0x0403);
  unsigned short out[2] = {0xBEEF, 0x0102};
  EXPECT_EQ(modbus_write(h, 9, 40101, 2, out), 0);
  EXPECT_EQ(modbus_read(h, 9, 40101, 2, values_), 0);
  EXPECT_EQ(values_[0], 0xBEEF);
  EXPECT_EQ(values_[1], 0x0102);
  // Register 41001 is address 1000 on the wire; exception code 2 comes back as a positive result,
  // unlike the link's own errors.
  EXPECT_EQ(modbus_read(h, 9, 41001, 1, values_), 2);
  modbus_close(h);
}

TEST_F(RtuLinkPeerTest, RequestFrameOnTheLine) {
  StartFault("good", true);
  const int h = modbus_open(kPort, 9600, 0, 500);
  ASSERT_GE(h, 0);
  EXPECT_EQ(modbus_read(h, 1, 40613, 2, values_), 0);
  std::string line;
  ASSERT_TRUE(peer_.ReadLine(line, 5000));
  // The same eight bytes that the frame test expects for this request, here as another process
  // received them.
  EXPECT_EQ(line, "RX 01 03 02 64 00 02 84 6c");
  modbus_close(h);
}

// One exchange with the fault peer: its mode, the direction, the result the caller gets, and the
// link's counts in the order modbus_set_aside returns them.
struct FaultCase {
  const char* mode;
  bool write;
  int result;
  // What the link set aside: bad CRC, another slave, another request's answer, cut short.
  int setAside[4] = {};
};

TEST(RtuLinkFaultPeer, RepliesThePeerGets) {
  // Frames that do not answer the request are counted while the wait goes on: bad-crc alone ends
  // in the time-out -1, and bad-crc-then-good gives 0 with the count still 1. A read answered with
  // too many registers ends as -4.
  const FaultCase cases[] = {
      {"good", false, 0},
      {"echo", false, 0},
      {"echo", true, 0},
      {"bad-crc", false, -1, {1, 0, 0, 0}},
      {"short", false, -1, {0, 0, 0, 1}},
      {"long", false, 0},
      {"huge", false, -4, {0, 0, 1, 0}},
      {"extra-registers", false, -4, {0, 0, 1, 0}},
      {"exception", false, 2},
      {"exception", true, 2},
      {"silent", false, -1},
      {"function-6", false, -1, {0, 0, 1, 0}},
      {"function-6", true, -1, {0, 0, 1, 0}},
      {"other-slave", false, -1, {0, 1, 0, 0}},
      {"other-slave", true, -1, {0, 1, 0, 0}},
      {"bad-crc-then-good", false, 0, {1, 0, 0, 0}},
      {"bad-crc-then-good", true, 0, {1, 0, 0, 0}},
      {"stray-then-good", false, 0, {0, 0, 1, 0}},
  };
  unsetenv("KORVANE_COM4");
  for (const FaultCase& c : cases) {
    // A new pair and a new peer for each case, so bytes left over from one fault cannot reach the
    // next. The peer is declared second and therefore destroyed first.
    PtyPair pty;
    ASSERT_TRUE(pty.Create());
    test::Process peer;
    ASSERT_TRUE(peer.Start({test::PeersDir() + "/korvane-faultpeer", "--rtu", pty.Peer(), c.mode, "--set", "612=0x0403",
                            "--set", "613=0x0025"}));
    ASSERT_GE(peer.WaitReady(10000), 0);
    ASSERT_EQ(modbus_set_port_device(4, pty.Master().c_str()), 0);
    const int h = modbus_open(4, 9600, 0, 500);
    ASSERT_GE(h, 0) << c.mode;
    unsigned short values[4] = {};
    const int result = c.write ? modbus_write(h, 1, 40613, 2, values) : modbus_read(h, 1, 40613, 2, values);
    EXPECT_EQ(result, c.result) << c.mode << (c.write ? " write" : " read");
    // Starts at -1 so that a count the call fails to fill in does not pass for 0.
    int counts[4] = {-1, -1, -1, -1};
    EXPECT_EQ(modbus_set_aside(h, &counts[0], &counts[1], &counts[2], &counts[3]), 0);
    EXPECT_EQ(std::vector<int>(counts, counts + 4), std::vector<int>(c.setAside, c.setAside + 4))
        << c.mode << (c.write ? " write" : " read");
    // With extra-registers the call reports -4, yet the two registers asked for are stored.
    if (!c.write && (result == 0 || std::string(c.mode) == "extra-registers")) {
      EXPECT_EQ(values[0], 0x0403) << c.mode;
      EXPECT_EQ(values[1], 0x0025) << c.mode;
    }
    if (std::string(c.mode) == "long") {
      // The surplus bytes of the last reply must not spoil the next transaction.
      EXPECT_EQ(modbus_read(h, 1, 40614, 1, values), 0);
      // values[0] held 0x0403 from the first read, so 0x0025 proves that the second reply was
      // taken.
      EXPECT_EQ(values[0], 0x0025);
    }
    modbus_close(h);
  }
  modbus_set_port_device(4, nullptr);
}

TEST_F(RtuLinkPeerTest, LinksShareAPortAtOneBaudRate) {
  StartLibmodbus(1, {"0=11"});
  const int a = modbus_open(kPort, 9600, 2, 500);
  const int b = modbus_open(kPort, 9600, 2, 500);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_NE(a, b);
  // A second rate is refused while the port is open; after both handles are closed, the same call
  // succeeds below.
  EXPECT_EQ(modbus_open(kPort, 19200, 2, 500), -1);
  modbus_close(a);
  // Closing one handle invalidates that handle alone; the device stays open for the other.
  EXPECT_EQ(modbus_read(a, 1, 40001, 1, values_), -2);
  EXPECT_EQ(modbus_read(b, 1, 40001, 1, values_), 0);
  EXPECT_EQ(values_[0], 11);
  modbus_close(b);
  const int c = modbus_open(kPort, 19200, 2, 500);
  EXPECT_GE(c, 0);
  modbus_close(c);
}

TEST_F(RtuLinkPeerTest, DeviceIsOpenedExclusively) {
  const int fd = open(pty_.Master().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  // flock locks belong to the open file description, so this descriptor conflicts with the link's
  // own even within one process. LOCK_NB makes a conflict return at once instead of blocking the
  // test.
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(modbus_open(kPort, 9600, 0, 500), -1);
  flock(fd, LOCK_UN);
  const int h = modbus_open(kPort, 9600, 0, 500);
  ASSERT_GE(h, 0);
  EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
  modbus_close(h);
  // Obtaining the lock again shows that closing the last link released the device.
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  close(fd);
}

TEST_F(RtuLinkPeerTest, EnvironmentOverridesTheConfiguredDevice) {
  ASSERT_EQ(modbus_set_port_device(kPort, "/dev/korvane-no-such-device"), 0);
  // The configured path cannot be opened, so the success below can come only from the variable.
  EXPECT_EQ(modbus_open(kPort, 9600, 0, 500), -1);
  setenv("KORVANE_COM3", pty_.Master().c_str(), 1);
  const int h = modbus_open(kPort, 9600, 0, 500);
  EXPECT_GE(h, 0);
  modbus_close(h);
  unsetenv("KORVANE_COM3");
  // Valid port numbers are 1 to 10; these are the nearest values on either side.
  EXPECT_EQ(modbus_set_port_device(0, "/dev/null"), -1);
  EXPECT_EQ(modbus_set_port_device(11, "/dev/null"), -1);
}

TEST_F(RtuLinkPeerTest, RatesWithoutTermiosConstantAndInvalidRates) {
  StartLibmodbus(1, {"0=56"});
  // The peer was started at 9600. A pseudo-terminal passes bytes without bit timing, so the
  // differing rates do not matter; what is tested is that the link accepts 56000.
  const int h = modbus_open(kPort, 56000, 0, 500);
  ASSERT_GE(h, 0);
  EXPECT_EQ(modbus_read(h, 1, 40001, 1, values_), 0);
  EXPECT_EQ(values_[0], 56);
  modbus_close(h);
  EXPECT_EQ(modbus_open(kPort, 0, 0, 500), -1);
  EXPECT_EQ(modbus_open(kPort, -9600, 0, 500), -1);
}

TEST_F(RtuLinkPeerTest, NotATerminalIsRefused) {
  // /dev/null opens without error but is not a terminal, so the refusal must come from the
  // terminal setup.
  ASSERT_EQ(modbus_set_port_device(kPort, "/dev/null"), 0);
  EXPECT_EQ(modbus_open(kPort, 9600, 0, 500), -1);
}

TEST(RtuLinkApi, PortNumbersAndClosedHandles) {
  EXPECT_EQ(modbus_open(0, 9600, 0, 500), -1);
  EXPECT_EQ(modbus_open(11, 9600, 0, 500), -1);
  unsigned short v[2];
  // Handles 0 and 5 must not be open at this point, so tests running earlier in the same process
  // have to close theirs.
  EXPECT_EQ(modbus_read(0, 1, 40001, 1, v), -2);
  EXPECT_EQ(modbus_write_nwait(5, 1, 40001, 1, v), -2);
  EXPECT_EQ(modbus_wait(5), -2);
  modbus_close(5);  // nothing to close
}

}  // namespace
}  // namespace korvane
