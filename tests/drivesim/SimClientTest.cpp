// The program's own channels against the simulator: what the tool sends is what the
// simulated drive understands, on every link kind.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "ChannelHolder.h"
#include "CommsClient.h"
#include "CommsSettings.h"
#include "SimFixtureSheet.h"
#include "SimProcess.h"

namespace korvane {
namespace {

using Clock = std::chrono::steady_clock;
using test::SimProcess;

// Takes the client's next completed request, waiting a bounded time.
bool WaitResult(CCommsClient& client, CCommsRequest& request) {
  // TakeResult is polled until it returns 1. The limit turns a lost answer into a failed test
  // instead of a hang, and the steady clock keeps a change of system time from moving the
  // deadline.
  const auto deadline = Clock::now() + std::chrono::seconds(15);
  while (Clock::now() < deadline) {
    if (client.TakeResult(request) == 1) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The start of the name picks the settings in SetUp, so a variant such as ModbusTcpDelayed must
// keep its link's prefix. A name with neither network prefix gets the serial port.
struct LinkCase {
  const char* name;
  std::vector<std::string> simArgs;
  int driveAddress;
};

// Runs each test once per link, with a simulator process started afresh. Requests go from the
// client through the holder's channel to the simulator; WaitResult collects the outcome.
class SimClientTest : public ::testing::TestWithParam<LinkCase> {
 protected:
  void SetUp() override {
    std::string error;
    // The simulator must be started first, because its port numbers and terminal path are asked
    // for below.
    ASSERT_TRUE(sim_.Start(WithFixtureSheet(GetParam().simArgs), error)) << error;
    std::unique_ptr<CCommsSettings> settings;
    const std::string kind = GetParam().name;
    if (kind.rfind("ModbusTcp", 0) == 0) {
      settings =
          std::make_unique<CNetSettings>(COMMS_KIND_MODBUS_TCP, "127.0.0.1", static_cast<uint16_t>(sim_.TcpPort()));
    } else if (kind.rfind("Meshlane", 0) == 0) {
      settings =
          std::make_unique<CNetSettings>(COMMS_KIND_MESHLANE, "127.0.0.1", static_cast<uint16_t>(sim_.MeshlanePort()));
    } else {
      // Port 10 is redirected to the simulator's terminal for this process only.
      setenv("KORVANE_COM10", sim_.PtyPath().c_str(), 1);
      settings = std::make_unique<CSerialSettings>(10, 19200, PARITY_NONE);
    }
    channel_ = holder_.GetChannel(*settings);
    ASSERT_NE(channel_, nullptr);
    client_ = std::make_unique<CCommsClient>(channel_, GetParam().driveAddress);
  }
  void TearDown() override {
    // The client works on a plain pointer got from the holder, so it goes before the holder is
    // reset. This also runs after a failed SetUp, when client_ may still be empty.
    client_.reset();
    holder_.Reset();
    unsetenv("KORVANE_COM10");
  }

  // Uses expectations because the ASSERT_ macros cannot be used in a function that returns a
  // value.
  CCommsRequest Read(const char* name, int reg, int dataType) {
    CCommsRequest r;
    EXPECT_TRUE(client_->ReadParam(CommsParamRef{name, 0, reg, dataType}, 1, 0));
    EXPECT_TRUE(WaitResult(*client_, r)) << name;
    return r;
  }

  // Declared first and so destroyed last: the simulator outlives the holder and the client.
  SimProcess sim_;
  CChannelHolder holder_;
  CCommsChannel* channel_ = nullptr;
  std::unique_ptr<CCommsClient> client_;
};

TEST_P(SimClientTest, IdentifiesTheDriveAndWritesWithStore) {
  CCommsRequest r;
  ASSERT_TRUE(client_->ReadDriveId(1));
  ASSERT_TRUE(WaitResult(*client_, r));
  EXPECT_EQ(r.status, 0);
  // The drive type is in the high byte and the model in the low byte: type 4 and --model 3 give
  // 1027.
  EXPECT_EQ(r.value, 4 * 256 + 3);
  ASSERT_TRUE(client_->ReadSoftwareVersion(4, 1));
  ASSERT_TRUE(WaitResult(*client_, r));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.value, 37);

  // A write with store: the client hands back only the write's outcome.
  ASSERT_TRUE(client_->WriteParam(4, CommsParamRef{"DecelTime", 0, 40101, 7}, 123.0, true, 1));
  ASSERT_TRUE(WaitResult(*client_, r));
  EXPECT_EQ(r.tag, "DecelTime");
  EXPECT_EQ(r.status, 0);
  r = Read("DecelTime", 40101, 7);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.value, 123);
  r = Read("Store", 40885, 7);
  EXPECT_EQ(r.value, 40101) << "the store request reached the drive";

  r = Read("TrimOffset", 40112, 4);
  // The drive holds -5 as 0x00FB, so the sign must be extended from the low byte; read as 16 bits
  // it would be 251.
  EXPECT_EQ(r.value, -5);
  r = Read("Missing", 41000, 7);
  EXPECT_EQ(r.status, 2) << "a register the drive does not hold";
}

TEST_P(SimClientTest, TwoRegisterValuesWhereTheLinkCarriesThem) {
  // 1.5 has an exact binary form, so the value read back can be compared for equality.
  ASSERT_TRUE(client_->WriteParam(4, CommsParamRef{"Gain", 0, 40120, 1}, 1.5, false, 1));
  CCommsRequest r;
  ASSERT_TRUE(WaitResult(*client_, r));
  const bool meshlane = std::string(GetParam().name).rfind("Meshlane", 0) == 0;
  // One register per datagram: a two-register value is refused both ways, never sent in part.
  EXPECT_EQ(r.status, meshlane ? COMMS_VALUE_NOT_CARRIED : COMMS_OK);
  r = Read("Gain", 40120, 1);
  EXPECT_EQ(r.status, meshlane ? COMMS_VALUE_NOT_CARRIED : COMMS_OK);
  if (!meshlane) {
    EXPECT_EQ(r.value, 1.5);
    r = Read("PositionOffset", 40124, 8);
    // -70000 is 0xFFFEEE90, so swapped halves or a lost sign would show here.
    EXPECT_EQ(r.value, -70000);
  }
}

// Error codes of failed Meshlane replies reach the requester unchanged (253 after its retries).
TEST(SimClientMeshlane, ErrorCodesReachTheRequester) {
  // Each --exception pairs a register with the code answered for it, so two reads on one link fail
  // with different codes.
  SimProcess sim;
  std::string error;
  ASSERT_TRUE(sim.Start(
      WithFixtureSheet({"--meshlane", "0", "--exception", "40101:253", "--exception", "40100:2", "--seed", "1"}),
      error))
      << error;
  CChannelHolder holder;
  CCommsChannel* channel =
      holder.GetChannel(CNetSettings(COMMS_KIND_MESHLANE, "127.0.0.1", static_cast<uint16_t>(sim.MeshlanePort())));
  ASSERT_NE(channel, nullptr);
  CCommsClient client(channel, 0);
  CCommsRequest r;
  ASSERT_TRUE(client.ReadParam(CommsParamRef{"DecelTime", 0, 40101, 7}, 2, 0));
  ASSERT_TRUE(WaitResult(client, r));
  EXPECT_EQ(r.status, 253);
  ASSERT_TRUE(client.ReadParam(CommsParamRef{"AccelTime", 0, 40100, 7}, 2, 0));
  ASSERT_TRUE(WaitResult(client, r));
  EXPECT_EQ(r.status, 2);
}

// Port 0 lets the system choose a free port, which SetUp then asks the simulator for. The Meshlane
// cases use drive address 0, the others 1. The names become part of the test names, so they must
// be unique and free of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(
    Links, SimClientTest,
    ::testing::Values(LinkCase{"ModbusTcp", {"--tcp", "0", "--model", "3", "--seed", "1"}, 1},
                      LinkCase{"Meshlane", {"--meshlane", "0", "--model", "3", "--seed", "1"}, 0},
                      LinkCase{"Serial", {"--rtu-pty", "-", "--model", "3", "--seed", "1"}, 1},
                      // The links' own defences: late replies, stale
                      // datagrams and a line that echoes.
                      LinkCase{
                          "ModbusTcpDelayed", {"--tcp", "0", "--model", "3", "--delay-ms", "80", "--seed", "1"}, 1},
                      LinkCase{"MeshlaneStale", {"--meshlane", "0", "--model", "3", "--stale", "--seed", "1"}, 0},
                      LinkCase{"SerialEcho", {"--rtu-pty", "-", "--model", "3", "--echo", "--seed", "1"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane
