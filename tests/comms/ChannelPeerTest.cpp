// Channels with their worker threads against peers in other processes: serial through a
// socat pty pair, Modbus/TCP and Meshlane on loopback.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>

#include "ChannelHolder.h"
#include "CommsClient.h"
#include "DataTypePacking.h"
#include "MeshlaneChannel.h"
#include "ModbusTcpChannel.h"
#include "Peers.h"
#include "SerialChannel.h"
#include "korvane_modbus.h"

namespace korvane {
namespace {

using test::PtyPair;

// Queues one request through the client and waits (bounded) for its outcome.
std::optional<CCommsRequest> Transact(CCommsClient& client, bool isRead, int type, int reg, double value = 0.0,
                                      int retries = 0) {
  const CommsParamRef param{"P" + std::to_string(reg), 0, reg, type};
  const bool queued = isRead ? client.ReadParam(param, retries, 0) : client.WriteParam(1, param, value, false, retries);
  if (!queued) return std::nullopt;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  CCommsRequest r;
  while (std::chrono::steady_clock::now() < until) {
    if (client.TakeResult(r) == 1) return r;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return std::nullopt;
}

// Waits until the channel reports the connected state wanted.
bool WaitConnected(CCommsChannel& channel, bool connected, int seconds = 10) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (channel.IsConnected() != connected) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A loopback port nobody listens on.
uint16_t UnusedPort(int type) {
  const int fd = socket(AF_INET, type, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

struct RoundTrip {
  int type;
  double written;
  double readBack;
};

// Every data type written and read back through one register block.
const RoundTrip kRoundTrips[] = {
    {COMMS_ENUM, 7.8, 7},
    {COMMS_FLOAT32, 1.5, 1.5},
    {COMMS_FLOAT32, -1234.25, -1234.25},
    {COMMS_BOOL, 1, 1},
    {COMMS_SIGNED_INT8, -5, -5},
    {COMMS_UNSIGNED_INT8, 200, 200},
    {COMMS_SIGNED_INT16, -3.7, -3},
    {COMMS_UNSIGNED_INT16, 65533, 65533},
    {COMMS_SIGNED_INT32, -70000, -70000},
    {COMMS_UNSIGNED_INT32, 3000000000.0, 3000000000.0},
};

void ExpectRoundTrips(CCommsClient& client, int baseRegister) {
  int reg = baseRegister;
  for (const RoundTrip& c : kRoundTrips) {
    auto w = Transact(client, false, c.type, reg, c.written);
    ASSERT_TRUE(w) << c.type;
    EXPECT_EQ(w->status, 0) << "write type " << c.type;
    auto r = Transact(client, true, c.type, reg);
    ASSERT_TRUE(r) << c.type;
    EXPECT_EQ(r->status, 0) << "read type " << c.type;
    EXPECT_EQ(r->value, c.readBack) << "type " << c.type;
    reg += 4;
  }
  // Two-register values keep their low half in the first register.
  ASSERT_TRUE(Transact(client, false, COMMS_FLOAT32, reg, 1.5));
  auto low = Transact(client, true, COMMS_UNSIGNED_INT16, reg);
  auto high = Transact(client, true, COMMS_UNSIGNED_INT16, reg + 1);
  ASSERT_TRUE(low && high);
  EXPECT_EQ(low->value, 0x0000);
  EXPECT_EQ(high->value, 0x3FC0);
}

// ---- serial ---------------------------------------------------------------------------------

class SerialChannelPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("KORVANE_COM2");
    ASSERT_TRUE(pty_.Create());
    ASSERT_EQ(modbus_set_port_device(2, pty_.Master().c_str()), 0);
  }
  void TearDown() override { modbus_set_port_device(2, nullptr); }

  PtyPair pty_;
  test::Process peer_;
};

TEST_F(SerialChannelPeerTest, EveryDataTypeAgainstLibmodbus) {
  ASSERT_TRUE(peer_.Start({test::PeersDir() + "/korvane-mbserver", "--rtu", pty_.Peer(), "--baud", "9600", "--slave",
                           "12", "--set", "612=0x0403"}));
  ASSERT_GE(peer_.WaitReady(10000), 0);
  CSerialChannel channel(CSerialSettings(2, 9600, PARITY_NONE));
  ASSERT_TRUE(channel.IsConnected());
  CCommsClient client(&channel, 12);
  auto id = Transact(client, true, COMMS_UNSIGNED_INT16, 40613);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->status, 0);
  EXPECT_EQ(id->value, 1027);
  ExpectRoundTrips(client, 40101);

  auto illegal = Transact(client, true, COMMS_UNSIGNED_INT16, 41001);
  ASSERT_TRUE(illegal);
  EXPECT_EQ(illegal->status, 2);
  // A float64 value has no register form: refused both ways, nothing written or made up.
  auto f64 = Transact(client, false, COMMS_FLOAT64, 40201, 2.5);
  ASSERT_TRUE(f64);
  EXPECT_EQ(f64->status, COMMS_VALUE_NOT_CARRIED);
  auto f64read = Transact(client, true, COMMS_FLOAT64, 40201);
  ASSERT_TRUE(f64read);
  EXPECT_EQ(f64read->status, COMMS_VALUE_NOT_CARRIED);

  CCommsClient stranger(&channel, 13);  // no drive answers at that address
  auto silent = Transact(stranger, true, COMMS_UNSIGNED_INT16, 40001, 0, 1);
  ASSERT_TRUE(silent);
  EXPECT_EQ(silent->status, -1);
}

TEST_F(SerialChannelPeerTest, PymodbusServer) {
  KORVANE_REQUIRE_PEER(test::PymodbusProblem());
  ASSERT_TRUE(peer_.Start({"/usr/bin/python3", std::string(KORVANE_COMMS_TEST_DIR) + "/pymodbus_server.py", "--rtu",
                           pty_.Peer(), "--unit", "3"}));
  ASSERT_GE(peer_.WaitReady(15000), 0);
  CSerialChannel channel(CSerialSettings(2, 9600, PARITY_EVEN));
  CCommsClient client(&channel, 3);
  for (const RoundTrip& c : {kRoundTrips[1], kRoundTrips[6], kRoundTrips[8]}) {
    auto w = Transact(client, false, c.type, 40301, c.written);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->status, 0);
    auto r = Transact(client, true, c.type, 40301);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->value, c.readBack) << c.type;
  }
}

TEST_F(SerialChannelPeerTest, EchoingLineAndUnopenablePort) {
  ASSERT_TRUE(peer_.Start({test::PeersDir() + "/korvane-faultpeer", "--rtu", pty_.Peer(), "echo", "--set", "5=99"}));
  ASSERT_GE(peer_.WaitReady(10000), 0);
  CSerialChannel channel(CSerialSettings(2, 19200, PARITY_ODD));
  CCommsClient client(&channel, 1);
  auto r = Transact(client, true, COMMS_UNSIGNED_INT16, 40006, 0, 2);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 0);
  EXPECT_EQ(r->value, 99);
  // Nothing holds the device between requests: it opens at another baud rate.
  const int h = modbus_open(2, 9600, 0, 500);
  EXPECT_GE(h, 0);
  modbus_close(h);
  modbus_set_port_device(2, "/dev/korvane-no-such-device");
  auto fail = Transact(client, true, COMMS_UNSIGNED_INT16, 40006, 0, 2);
  ASSERT_TRUE(fail);
  EXPECT_EQ(fail->status, -2);
}

// Registers outside 40001..105536 (data-sheet placeholders such as 0) never reach the line.
TEST_F(SerialChannelPeerTest, RegistersOutsideTheRangeAreNotSent) {
  ASSERT_TRUE(peer_.Start({test::PeersDir() + "/korvane-faultpeer", "--rtu", pty_.Peer(), "good", "--log"}));
  ASSERT_GE(peer_.WaitReady(10000), 0);
  CSerialChannel channel(CSerialSettings(2, 19200, PARITY_NONE));
  CCommsClient client(&channel, 1);
  const struct {
    int type;
    int reg;
  } refused[] = {{COMMS_UNSIGNED_INT16, 0}, {COMMS_UNSIGNED_INT16, 40000}, {COMMS_SIGNED_INT32, 105536}};
  for (const auto& c : refused) {
    auto r = Transact(client, true, c.type, c.reg);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, COMMS_REGISTER_OUT_OF_RANGE) << c.reg;
    auto w = Transact(client, false, c.type, c.reg, 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->status, COMMS_REGISTER_OUT_OF_RANGE) << c.reg;
  }
  EXPECT_TRUE(peer_.CollectLines(300).empty());
  // The placeholder 99999 lies inside: it goes out (and this drive has no such register).
  auto inside = Transact(client, true, COMMS_UNSIGNED_INT16, 99999);
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->status, 2);
  EXPECT_EQ(peer_.CollectLines(300).size(), 1u);
}

// ---- Modbus/TCP -----------------------------------------------------------------------------

class TcpChannelPeerTest : public ::testing::Test {
 protected:
  std::unique_ptr<CModbusTcpChannel> Connect(const std::vector<std::string>& argv) {
    EXPECT_TRUE(peer_.Start(argv));
    const int port = peer_.WaitReady(15000);
    EXPECT_GT(port, 0);
    if (port <= 0) return nullptr;
    port_ = port;
    return std::make_unique<CModbusTcpChannel>(
        CNetSettings(COMMS_KIND_MODBUS_TCP, "127.0.0.1", static_cast<uint16_t>(port)));
  }
  std::unique_ptr<CModbusTcpChannel> ConnectFault(const std::string& mode, const std::vector<std::string>& more = {}) {
    std::vector<std::string> argv = {test::PeersDir() + "/korvane-faultpeer", "--tcp", mode, "--set", "5=42"};
    argv.insert(argv.end(), more.begin(), more.end());
    return Connect(argv);
  }

  test::Process peer_;
  int port_ = 0;
};

TEST_F(TcpChannelPeerTest, EveryDataTypeAgainstLibmodbus) {
  auto channel = Connect({test::PeersDir() + "/korvane-mbserver", "--tcp", "--set", "612=0x0403"});
  ASSERT_TRUE(channel);
  ASSERT_TRUE(WaitConnected(*channel, true));
  CCommsClient client(channel.get(), 1);
  auto id = Transact(client, true, COMMS_UNSIGNED_INT16, 40613);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->status, 0);
  EXPECT_EQ(id->value, 1027);
  ExpectRoundTrips(client, 40101);
  auto illegal = Transact(client, true, COMMS_SIGNED_INT32, 41000);
  ASSERT_TRUE(illegal);
  EXPECT_EQ(illegal->status, 2);
  auto illegalWrite = Transact(client, false, COMMS_UNSIGNED_INT16, 41001, 1);
  ASSERT_TRUE(illegalWrite);
  EXPECT_EQ(illegalWrite->status, 2);
}

TEST_F(TcpChannelPeerTest, PymodbusServerAndUnitIds) {
  KORVANE_REQUIRE_PEER(test::PymodbusProblem());
  auto channel = Connect(
      {"/usr/bin/python3", std::string(KORVANE_COMMS_TEST_DIR) + "/pymodbus_server.py", "--tcp", "--unit", "4"});
  ASSERT_TRUE(channel);
  CCommsClient client(channel.get(), 4);
  for (const RoundTrip& c : {kRoundTrips[1], kRoundTrips[4], kRoundTrips[9]}) {
    auto w = Transact(client, false, c.type, 40051, c.written);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->status, 0);
    auto r = Transact(client, true, c.type, 40051);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->value, c.readBack) << c.type;
  }
  auto illegal = Transact(client, true, COMMS_UNSIGNED_INT16, 41001);
  ASSERT_TRUE(illegal);
  EXPECT_EQ(illegal->status, 2);
  // This server ignores a unit it does not have: the reply never comes.
  CCommsClient other(channel.get(), 5);
  auto missing = Transact(other, true, COMMS_UNSIGNED_INT16, 40001);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, -10);
}

// A "-once" peer is faulty in its first reply only: what is left of that reply must not be
// taken for the start of the next one.
TEST_F(TcpChannelPeerTest, FaultyPeers) {
  struct Case {
    const char* mode;
    int status;
  };
  const Case cases[] = {
      {"good", 0},
      {"silent", -10},
      {"close-mid-reply", -10},
      {"swap-transaction", -10},
      {"wrong-unit", -12},
      {"short-body", -12},
      {"extra-registers", -12},
      {"late-body", 0},
      {"swap-transaction-once", -10},            // header rejected, its body still waiting
      {"trailing-bytes-once", 0},                // a whole reply, with more after it
      {"swap-transaction-late-body-once", -10},  // header rejected, its body arriving later
  };
  for (const Case& c : cases) {
    auto channel = ConnectFault(c.mode);
    ASSERT_TRUE(channel);
    CCommsClient client(channel.get(), 1);
    auto r = Transact(client, true, COMMS_UNSIGNED_INT16, 40006);
    ASSERT_TRUE(r) << c.mode;
    EXPECT_EQ(r->status, c.status) << c.mode;
    if (c.status == 0) {
      EXPECT_EQ(r->value, 42);
    }
    if (std::string_view(c.mode).ends_with("-once")) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));  // whatever is late has come
      for (int i = 0; i < 3; ++i) {
        auto next = Transact(client, true, COMMS_UNSIGNED_INT16, 40006);
        ASSERT_TRUE(next) << c.mode;
        EXPECT_EQ(next->status, 0) << c.mode << " request " << i;
        EXPECT_EQ(next->value, 42) << c.mode << " request " << i;
      }
    }
    channel.reset();
    peer_.Stop();
  }
}

// A lost reply is retried as the request's retries allow; a reply that comes after its request
// was given up on is recognised by its transaction and read past by the next request.
TEST_F(TcpChannelPeerTest, LostRepliesAreRetriedAndLateRepliesSkipped) {
  {
    auto channel = ConnectFault("silent-once", {"--log"});
    ASSERT_TRUE(channel);
    CCommsClient client(channel.get(), 1);
    auto r = Transact(client, true, COMMS_UNSIGNED_INT16, 40006, 0, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, COMMS_OK);
    EXPECT_EQ(r->value, 42);
    EXPECT_EQ(peer_.CollectLines(300).size(), 2u);
    channel.reset();
    peer_.Stop();
  }
  auto channel = ConnectFault("late-once", {"--set", "6=7"});
  ASSERT_TRUE(channel);
  CCommsClient client(channel.get(), 1);
  auto abandoned = Transact(client, true, COMMS_UNSIGNED_INT16, 40006);
  ASSERT_TRUE(abandoned);
  EXPECT_EQ(abandoned->status, COMMS_BAD_REPLY_HEADER);
  // The answer to the request above (42) arrives while this one waits.
  auto next = Transact(client, true, COMMS_UNSIGNED_INT16, 40007);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->status, COMMS_OK);
  EXPECT_EQ(next->value, 7);
}

// A drive restarted on its port: requests fail while it is away, and the same channel connects
// again for the first request after it is back.
TEST_F(TcpChannelPeerTest, PeerRestartedOnItsPortIsConnectedAgain) {
  auto channel = ConnectFault("good");
  ASSERT_TRUE(channel);
  EXPECT_TRUE(channel->IsConnected());
  CCommsClient client(channel.get(), 1);
  auto before = Transact(client, true, COMMS_UNSIGNED_INT16, 40006);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->status, COMMS_OK);
  peer_.Stop();
  for (int i = 0; i < 2; ++i) {
    auto away = Transact(client, true, COMMS_UNSIGNED_INT16, 40006);
    ASSERT_TRUE(away);
    EXPECT_NE(away->status, COMMS_OK);
  }
  ASSERT_TRUE(peer_.Start(
      {test::PeersDir() + "/korvane-faultpeer", "--tcp", "good", "--set", "5=43", "--port", std::to_string(port_)}));
  ASSERT_EQ(peer_.WaitReady(15000), port_);
  auto back = Transact(client, true, COMMS_UNSIGNED_INT16, 40006);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->status, COMMS_OK);
  EXPECT_EQ(back->value, 43);
  EXPECT_TRUE(channel->IsConnected());
}

// A peer that sends bytes without end must not hold the worker: the request ends with a status,
// the stream is given up, and the next request goes through on a new connection (where this
// peer answers once more before it floods again).
TEST_F(TcpChannelPeerTest, PeerStreamingWithoutEndIsGivenUp) {
  auto channel = ConnectFault("flood");
  ASSERT_TRUE(channel);
  CCommsClient client(channel.get(), 1);
  auto first = Transact(client, true, COMMS_UNSIGNED_INT16, 40006);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, COMMS_OK);  // the reply comes before the flood
  auto flooded = Transact(client, true, COMMS_UNSIGNED_INT16, 40006);
  ASSERT_TRUE(flooded);
  EXPECT_NE(flooded->status, COMMS_OK);
  auto fresh = Transact(client, true, COMMS_UNSIGNED_INT16, 40006);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->status, COMMS_OK);
  EXPECT_EQ(fresh->value, 42);
}

TEST_F(TcpChannelPeerTest, PeerThatNeverAnswersDoesNotHoldUpDestruction) {
  auto channel = ConnectFault("silent");
  ASSERT_TRUE(channel);
  CCommsClient client(channel.get(), 1);
  ASSERT_TRUE(client.ReadParam(CommsParamRef{"A", 0, 40001, COMMS_UNSIGNED_INT16}, 0, 0));
  ASSERT_TRUE(client.ReadParam(CommsParamRef{"B", 0, 40002, COMMS_UNSIGNED_INT16}, 0, 0));
  channel.reset();  // joins the worker, which waits at most for the current receive
  EXPECT_EQ(channel, nullptr);
}

TEST(TcpChannel, RefusedConnectionLeavesTheChannelNotConnected) {
  CModbusTcpChannel channel(CNetSettings(COMMS_KIND_MODBUS_TCP, "127.0.0.1", UnusedPort(SOCK_STREAM)));
  ASSERT_TRUE(WaitConnected(channel, false));
  CCommsClient client(&channel, 1);
  EXPECT_FALSE(client.ReadDriveId(0));
  CCommsRequest r;
  EXPECT_EQ(client.TakeResult(r), -1);
}

TEST(TcpChannel, AddressThatIsNoNumberIsRefused) {
  CModbusTcpChannel channel(CNetSettings(COMMS_KIND_MODBUS_TCP, "not an address", 502));
  EXPECT_TRUE(WaitConnected(channel, false));
}

// Both network links keep the system's reason for a link that did not open, each from its own
// attempt: an address that is no number, and a loopback port nobody serves.
TEST(NetChannels, ALinkThatDidNotOpenKeepsTheSystemsReason) {
  struct Case {
    const char* what;
    int kind;
    bool numeric;  // else an address that is no number
    int error;
  } cases[] = {
      {"Modbus/TCP, no number", COMMS_KIND_MODBUS_TCP, false, EINVAL},
      {"Modbus/TCP, refused", COMMS_KIND_MODBUS_TCP, true, ECONNREFUSED},
      {"Meshlane, no number", COMMS_KIND_MESHLANE, false, EINVAL},
      {"Meshlane, refused", COMMS_KIND_MESHLANE, true, ECONNREFUSED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int type = c.kind == COMMS_KIND_MESHLANE ? SOCK_DGRAM : SOCK_STREAM;
    const CNetSettings settings(c.kind, c.numeric ? "127.0.0.1" : "not an address", UnusedPort(type));
    std::unique_ptr<CCommsChannel> channel;
    if (c.kind == COMMS_KIND_MESHLANE)
      channel = std::make_unique<CMeshlaneChannel>(settings);
    else
      channel = std::make_unique<CModbusTcpChannel>(settings);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (channel->LinkError() == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(channel->IsConnected());
    EXPECT_EQ(channel->LinkError(), c.error) << std::strerror(channel->LinkError());
  }
}

// ---- Meshlane -------------------------------------------------------------------------------

class MeshlaneChannelPeerTest : public ::testing::Test {
 protected:
  std::unique_ptr<CMeshlaneChannel> Connect(const std::string& mode) {
    if (!StartPeer(mode, 0)) return nullptr;
    return std::make_unique<CMeshlaneChannel>(
        CNetSettings(COMMS_KIND_MESHLANE, "127.0.0.1", static_cast<uint16_t>(port_)));
  }
  bool StartPeer(const std::string& mode, int port) {
    EXPECT_TRUE(peer_.Start({test::PeersDir() + "/korvane-faultpeer", "--udp", mode, "--set", "40613=1027", "--log",
                             "--port", std::to_string(port)}));
    port_ = peer_.WaitReady(10000);
    EXPECT_GT(port_, 0);
    return port_ > 0;
  }
  // Requests the peer logged within a short time.
  size_t Logged() { return peer_.CollectLines(300).size(); }

  test::Process peer_;
  int port_ = 0;
};

TEST_F(MeshlaneChannelPeerTest, ReadsWritesAndSendsNothingForWideReads) {
  auto channel = Connect("good");
  ASSERT_TRUE(channel);
  ASSERT_TRUE(WaitConnected(*channel, true));
  std::string line;
  ASSERT_TRUE(peer_.ReadLine(line, 5000));
  EXPECT_EQ(line, "RX 00 00 01 81 02 82 00 00 00 00 00 00 00 00 00 00");
  CCommsClient client(channel.get(), 0);
  auto id = Transact(client, true, COMMS_UNSIGNED_INT16, 40613);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->status, 0);
  EXPECT_EQ(id->value, 1027);
  ASSERT_TRUE(peer_.ReadLine(line, 5000));
  EXPECT_EQ(line, "RX 00 00 02 81 04 84 9e a5 00 00 00 00 00 00 00 00");

  for (const RoundTrip& c : {kRoundTrips[0], kRoundTrips[4], kRoundTrips[5], kRoundTrips[6], kRoundTrips[7]}) {
    auto w = Transact(client, false, c.type, 40100, c.written);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->status, 0);
    auto r = Transact(client, true, c.type, 40100);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->value, c.readBack) << c.type;
  }
  Logged();
  // One register per exchange: wider values are refused, not sent in part nor read as 0.
  auto f = Transact(client, true, COMMS_FLOAT32, 40100);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->status, COMMS_VALUE_NOT_CARRIED);
  auto wide = Transact(client, false, COMMS_SIGNED_INT32, 40100, -70000);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->status, COMMS_VALUE_NOT_CARRIED);
  EXPECT_EQ(Logged(), 0u);
}

TEST_F(MeshlaneChannelPeerTest, StaleAnswersAreSkipped) {
  auto channel = Connect("stale");
  ASSERT_TRUE(channel);
  CCommsClient client(channel.get(), 0);
  auto id = Transact(client, true, COMMS_UNSIGNED_INT16, 40613);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->status, 0);
  EXPECT_EQ(id->value, 1027);
}

TEST_F(MeshlaneChannelPeerTest, ErrorCodesAndRetries) {
  struct Case {
    const char* mode;
    int retries;
    int status;
    size_t requests;
  };
  const Case cases[] = {
      {"error-253-once", 1, 0, 2}, {"error-253-once", 0, 253, 1}, {"error-2", 3, 2, 1},
      {"error-255", 2, 255, 3},    {"error-0", 0, -11, 1},        {"wrong-marker", 2, -11, 1},
      {"wrong-length", 0, -11, 1}, {"wrong-command", 0, -11, 1},  {"silent-after-check", 1, -1, 2},
  };
  for (const Case& c : cases) {
    auto channel = Connect(c.mode);
    ASSERT_TRUE(channel);
    std::string check;
    ASSERT_TRUE(peer_.ReadLine(check, 5000)) << c.mode;  // the connection check
    ASSERT_NE(check.find(" 81 02 82 "), std::string::npos) << check;
    ASSERT_TRUE(WaitConnected(*channel, true)) << c.mode;
    CCommsClient client(channel.get(), 0);
    auto r = Transact(client, true, COMMS_UNSIGNED_INT16, 40613, 0, c.retries);
    ASSERT_TRUE(r) << c.mode;
    EXPECT_EQ(r->status, c.status) << c.mode;
    EXPECT_EQ(Logged(), c.requests) << c.mode;
    channel.reset();
    peer_.Stop();
  }
}

// A drive that stopped answering is asked the connection check again before the next request;
// once it is back the same channel serves again.
TEST_F(MeshlaneChannelPeerTest, PeerThatStoppedAnsweringIsCheckedAgain) {
  auto channel = Connect("good");
  ASSERT_TRUE(channel);
  ASSERT_TRUE(channel->IsConnected());
  CCommsClient client(channel.get(), 0);
  auto before = Transact(client, true, COMMS_UNSIGNED_INT16, 40613);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->status, COMMS_OK);
  const int port = port_;
  peer_.Stop();
  auto away = Transact(client, true, COMMS_UNSIGNED_INT16, 40613);
  ASSERT_TRUE(away);
  EXPECT_NE(away->status, COMMS_OK);
  ASSERT_TRUE(StartPeer("good", port));
  ASSERT_EQ(port_, port);
  auto back = Transact(client, true, COMMS_UNSIGNED_INT16, 40613);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->status, COMMS_OK);
  EXPECT_EQ(back->value, 1027);
  std::string check, read;
  ASSERT_TRUE(peer_.ReadLine(check, 5000));
  ASSERT_TRUE(peer_.ReadLine(read, 5000));
  EXPECT_NE(check.find(" 81 02 82 "), std::string::npos) << check;
  EXPECT_NE(read.find(" 81 04 84 9e a5 "), std::string::npos) << read;
}

TEST_F(MeshlaneChannelPeerTest, ConnectionCheckAnsweredWithAnotherState) {
  auto channel = Connect("check-state-1");
  ASSERT_TRUE(channel);
  ASSERT_TRUE(WaitConnected(*channel, false));
  CCommsClient client(channel.get(), 0);
  EXPECT_FALSE(client.ReadDriveId(1));
}

TEST_F(MeshlaneChannelPeerTest, UnansweredConnectionCheckIsTriedTwice) {
  auto channel = Connect("silent");
  ASSERT_TRUE(channel);
  // Not connected at any time: the drive never answered.
  EXPECT_FALSE(channel->IsConnected());
  ASSERT_TRUE(WaitConnected(*channel, false));
  EXPECT_EQ(Logged(), 2u);
}

// Dropping a channel while its worker waits for a drive that never answers hands the worker a
// stop and returns: the caller is not held for the reply time-out. Shown by the order of
// events at the peer: had the caller been held, the worker would have timed out and sent
// its retry before the caller got back.
TEST_F(MeshlaneChannelPeerTest, DroppingTheChannelDoesNotWaitForASilentDrive) {
  for (bool throughHolder : {false, true}) {
    SCOPED_TRACE(throughHolder ? "holder" : "destructor");
    ASSERT_TRUE(StartPeer("silent-after-check", 0));
    CChannelHolder holder;
    std::unique_ptr<CMeshlaneChannel> own;
    CCommsChannel* channel = nullptr;
    const CNetSettings settings(COMMS_KIND_MESHLANE, "127.0.0.1", static_cast<uint16_t>(port_));
    if (throughHolder) {
      channel = holder.GetChannel(settings);
    } else {
      own = std::make_unique<CMeshlaneChannel>(settings);
      channel = own.get();
    }
    std::string line;
    ASSERT_TRUE(peer_.ReadLine(line, 5000));  // the connection check
    ASSERT_TRUE(WaitConnected(*channel, true));
    CCommsClient client(channel, 0);
    ASSERT_TRUE(client.ReadParam(CommsParamRef{"A", 0, 40613, COMMS_UNSIGNED_INT16}, 1, 0));
    ASSERT_TRUE(peer_.ReadLine(line, 5000));  // the read: the worker now waits for its reply
    if (throughHolder) {
      holder.Reset();
    } else {
      own.reset();
    }
    // No retry reached the peer: the worker was stopped inside its first reply wait.
    EXPECT_EQ(Logged(), 0u);
    peer_.Stop();
  }
}

// A window cannot sit in a constructor for the seconds a silent drive takes to give up on:
// the creator's own wait runs while the connection check is still out, and the channel is
// handed back once the attempt has ended.
TEST_F(MeshlaneChannelPeerTest, TheFirstAttemptIsWaitedForThroughTheCreatorsWait) {
  ASSERT_TRUE(StartPeer("silent", 0));
  CChannelHolder holder;
  int calls = 0;
  bool endedAtFirst = true;
  bool checkSeenDuringWait = false;
  bool ended = false;
  const LinkWait wait = [&](const std::function<bool()>& attemptEnded, int timeoutMs) {
    ++calls;
    endedAtFirst = attemptEnded();
    std::string line;
    checkSeenDuringWait = peer_.ReadLine(line, 5000);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!(ended = attemptEnded()) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  CCommsChannel* channel =
      holder.GetChannel(CNetSettings(COMMS_KIND_MESHLANE, "127.0.0.1", static_cast<uint16_t>(port_)), wait);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(endedAtFirst);
  EXPECT_TRUE(checkSeenDuringWait);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(channel->IsConnected());
  peer_.Stop();
}

TEST_F(TcpChannelPeerTest, DroppingTheChannelDoesNotWaitForASilentDrive) {
  CChannelHolder holder;
  std::vector<std::string> argv = {test::PeersDir() + "/korvane-faultpeer", "--tcp", "silent", "--log"};
  EXPECT_TRUE(peer_.Start(argv));
  const int port = peer_.WaitReady(15000);
  ASSERT_GT(port, 0);
  CCommsChannel* channel =
      holder.GetChannel(CNetSettings(COMMS_KIND_MODBUS_TCP, "127.0.0.1", static_cast<uint16_t>(port)));
  ASSERT_NE(channel, nullptr);
  ASSERT_TRUE(WaitConnected(*channel, true));
  CCommsClient client(channel, 1);
  ASSERT_TRUE(client.ReadParam(CommsParamRef{"A", 0, 40001, COMMS_UNSIGNED_INT16}, 1, 0));
  std::string line;
  ASSERT_TRUE(peer_.ReadLine(line, 5000));
  holder.Reset();
  EXPECT_EQ(peer_.CollectLines(300).size(), 0u);
}

TEST(MeshlaneChannel, NobodyListening) {
  CMeshlaneChannel channel(CNetSettings(COMMS_KIND_MESHLANE, "127.0.0.1", UnusedPort(SOCK_DGRAM)));
  ASSERT_TRUE(WaitConnected(channel, false));
  CCommsRequest r;
  EXPECT_EQ(channel.TakeResult(1, r, true), -1);
}

// ---- holder ---------------------------------------------------------------------------------

TEST(ChannelHolder, MakesTheChannelOfTheSettingsKind) {
  CChannelHolder holder;
  CSerialSettings serial(9, 9600, PARITY_NONE);
  EXPECT_NE(dynamic_cast<CSerialChannel*>(holder.GetChannel(serial)), nullptr);
  serial.baudRate = 19200;  // the channel keeps its own copy
  const auto* kept = dynamic_cast<const CSerialSettings*>(&holder.GetCurrent()->GetSettings());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->baudRate, 9600);

  CNetSettings tcp(COMMS_KIND_MODBUS_TCP, "127.0.0.1", UnusedPort(SOCK_STREAM));
  EXPECT_NE(dynamic_cast<CModbusTcpChannel*>(holder.GetChannel(tcp)), nullptr);
  CNetSettings mesh(COMMS_KIND_MESHLANE, "127.0.0.1", UnusedPort(SOCK_DGRAM));
  EXPECT_NE(dynamic_cast<CMeshlaneChannel*>(holder.GetChannel(mesh)), nullptr);
  EXPECT_EQ(holder.GetChannel(CCommsSettings(3)), nullptr);
  EXPECT_EQ(holder.GetCurrent(), nullptr);
  // A kind that does not match its settings' variant gives no channel either.
  EXPECT_EQ(holder.GetChannel(CCommsSettings(COMMS_KIND_SERIAL)), nullptr);
}

TEST(ChannelHolder, ReplacingTheChannelDropsPendingRequests) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.Create());
  unsetenv("KORVANE_COM8");
  ASSERT_EQ(modbus_set_port_device(8, pty.Master().c_str()), 0);
  CChannelHolder holder;
  CCommsChannel* first = holder.GetChannel(CSerialSettings(8, 9600, PARITY_NONE));
  ASSERT_NE(first, nullptr);
  CCommsClient client(first, 1);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(client.ReadParam(CommsParamRef{"X", 0, 40001 + i, 7}, 0, 0));
  EXPECT_GE(first->CountPending(0), 4);  // nobody answers: each waits for its reply window
  CCommsChannel* second = holder.GetChannel(CSerialSettings(8, 9600, PARITY_NONE));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->CountPending(0), 0);
  EXPECT_EQ(second->NewClientId(), 1);
  modbus_set_port_device(8, nullptr);
}

}  // namespace
}  // namespace korvane
