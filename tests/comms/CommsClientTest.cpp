/*
 * Checks how a client turns parameter reads, writes and identity queries into requests on a
 * channel, and which outcomes it hands back. The fixture's channel holds its worker until Allow
 * grants permits: a test queues requests, uses WaitStarted where the first must already have been
 * picked up, then calls RunAll to release them and get them in the order they started. TakeResult
 * gives 1 with a result, 0 when the client has none and -1 when the channel is not connected.
 */
#include <gtest/gtest.h>

#include "CommsClient.h"
#include "DataTypePacking.h"
#include "ScriptedChannel.h"

namespace korvane {
namespace {

using test::ScriptedChannel;

// Access codes of a parameter.
constexpr int READ_WRITE = 0;
constexpr int READ_ONLY = 1;
constexpr int WRITE_ONLY = 2;

CommsParamRef Numer(const std::string& name, int access, int reg, int type) { return {name, access, reg, type}; }

// channel_ is declared before client_, so it is built first and destroyed after the client that
// was given its address. The 17 is the drive address expected in the requests.
class CommsClientTest : public ::testing::Test {
 protected:
  // The worker waits for permits, so queued requests stay where the test can see them.
  ScriptedChannel channel_{true, 0};
  CCommsClient client_{&channel_, 17};

  // n has to include a request the worker has already started and holds, because CountPending
  // still counts it. EXPECT is used since a fatal ASSERT needs a function returning void, so
  // callers check the size before indexing the list.
  std::vector<CCommsRequest> RunAll(int n) {
    channel_.Allow(n);
    EXPECT_TRUE(test::Eventually([&] { return channel_.CountPending(0) == 0; }));
    return channel_.Started();
  }
};

TEST_F(CommsClientTest, ReadQueuesTheParametersRegisterAndType) {
  const auto speed = Numer("MaxSpeed", READ_WRITE, 40210, COMMS_SIGNED_INT32);
  // The 3 is the retry count; the last argument picks the end of the queue, 0 for the back and 1
  // for the front.
  ASSERT_TRUE(client_.ReadParam(speed, 3, 0));
  const auto started = RunAll(1);
  ASSERT_EQ(started.size(), 1u);
  const CCommsRequest& r = started[0];
  EXPECT_EQ(r.owner, client_.GetClientId());
  EXPECT_EQ(r.tag, "MaxSpeed");
  EXPECT_TRUE(r.isRead);
  EXPECT_EQ(r.dataType, COMMS_SIGNED_INT32);
  EXPECT_EQ(r.driveAddress, 17);
  EXPECT_EQ(r.reg, 40210);
  EXPECT_EQ(r.retries, 3);
  EXPECT_EQ(r.value, 0.0);
}

TEST_F(CommsClientTest, ReadAtTheFrontOvertakesPendingReads) {
  ASSERT_TRUE(client_.ReadParam(Numer("A", READ_ONLY, 40001, COMMS_UNSIGNED_INT16), 0, 0));
  // Without this wait C, queued at the front, could start before A. With A already started the
  // order is A, C, B.
  ASSERT_TRUE(channel_.WaitStarted(1));
  ASSERT_TRUE(client_.ReadParam(Numer("B", READ_ONLY, 40002, COMMS_UNSIGNED_INT16), 0, 0));
  ASSERT_TRUE(client_.ReadParam(Numer("C", READ_ONLY, 40003, COMMS_UNSIGNED_INT16), 0, 1));
  const auto started = RunAll(3);
  ASSERT_EQ(started.size(), 3u);
  EXPECT_EQ(started[1].tag, "C");
  EXPECT_EQ(started[2].tag, "B");
}

TEST_F(CommsClientTest, AccessDecidesWhatMayBeQueued) {
  EXPECT_FALSE(client_.ReadParam(Numer("Cmd", WRITE_ONLY, 40050, COMMS_UNSIGNED_INT16), 0, 0));
  EXPECT_FALSE(client_.WriteParam(1, Numer("Speed", READ_ONLY, 40051, COMMS_UNSIGNED_INT16), 5, true, 0));
  EXPECT_EQ(channel_.CountPending(0), 0);
  EXPECT_TRUE(client_.ReadParam(Numer("Speed", READ_ONLY, 40051, COMMS_UNSIGNED_INT16), 0, 0));
  EXPECT_TRUE(client_.WriteParam(1, Numer("Cmd", WRITE_ONLY, 40050, COMMS_UNSIGNED_INT16), 1, false, 0));
  EXPECT_EQ(channel_.CountPending(0), 2);
  channel_.Allow(2);
}

TEST_F(CommsClientTest, StoredWriteQueuesTheStoreRequestAndHidesItsOutcome) {
  const auto accel = Numer("Accel", READ_WRITE, 40300, COMMS_FLOAT32);
  ASSERT_TRUE(client_.WriteParam(3, accel, 2.5, true, 1));
  EXPECT_EQ(channel_.CountPending(client_.GetClientId()), 2);
  const auto started = RunAll(2);
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0].tag, "Accel");
  EXPECT_FALSE(started[0].isRead);
  EXPECT_EQ(started[0].value, 2.5);
  EXPECT_EQ(started[0].dataType, COMMS_FLOAT32);
  // The store request writes the number of the parameter's register, 40300, as its value. It is a
  // 16-bit write although Accel itself is a float, and it has the same retry count as the value
  // write.
  const CCommsRequest& store = started[1];
  EXPECT_EQ(store.tag, "EEProm Register");
  EXPECT_FALSE(store.isRead);
  EXPECT_EQ(store.dataType, COMMS_UNSIGNED_INT16);
  EXPECT_EQ(store.reg, 40885);  // drive type 3
  EXPECT_EQ(store.value, 40300.0);
  EXPECT_EQ(store.retries, 1);
  EXPECT_EQ(store.driveAddress, 17);

  CCommsRequest r;
  ASSERT_EQ(client_.TakeResult(r), 1);
  EXPECT_EQ(r.tag, "Accel");
  EXPECT_EQ(client_.TakeResult(r), 0);  // the store outcome was dropped
  EXPECT_EQ(channel_.CountPending(0), 0);
}

TEST_F(CommsClientTest, StoreOutcomeAloneIsNotReported) {
  ASSERT_TRUE(client_.WriteParam(1, Numer("Accel", READ_WRITE, 40300, COMMS_UNSIGNED_INT16), 4, true, 0));
  RunAll(2);
  CCommsRequest r;
  ASSERT_EQ(client_.TakeResult(r), 1);
  EXPECT_EQ(client_.TakeResult(r), 0);
}

TEST_F(CommsClientTest, EEPromAndSoftwareVersionRegistersByDriveType) {
  // Both lists are indexed by drive type. Types 3 and 4 share store register 40885 but differ in
  // version register, 40940 against 40140. Type 200, past the lists, gets the same pair as 4 and
  // 6.
  const int store[] = {99999, 40102, 40102, 40885, 40885, 40102, 40885};
  const int version[] = {0, 40620, 40620, 40940, 40140, 40620, 40140};
  for (int type = 0; type <= 6; ++type) {
    EXPECT_EQ(CCommsClient::EEPromRegister(type), store[type]) << type;
    EXPECT_EQ(CCommsClient::SoftwareVersionRegister(type), version[type]) << type;
  }
  EXPECT_EQ(CCommsClient::EEPromRegister(200), 40885);
  EXPECT_EQ(CCommsClient::SoftwareVersionRegister(200), 40140);
}

TEST_F(CommsClientTest, IdentityRequests) {
  ASSERT_TRUE(client_.PollDriveId());
  ASSERT_TRUE(channel_.WaitStarted(1));
  ASSERT_TRUE(client_.PollDriveId());
  ASSERT_TRUE(client_.ReadDriveId(2));
  ASSERT_TRUE(client_.ReadSoftwareVersion(4, 2));
  // The first poll has started, the second waits at the back, and each read goes to the front, the
  // later one ahead: poll, version, id, poll.
  const auto started = RunAll(4);
  ASSERT_EQ(started.size(), 4u);
  EXPECT_EQ(started[1].tag, "Drive Software Version");
  EXPECT_EQ(started[1].reg, 40140);
  EXPECT_EQ(started[1].retries, 2);
  EXPECT_EQ(started[2].tag, "Drive Id");
  EXPECT_EQ(started[2].reg, 40613);
  EXPECT_EQ(started[2].retries, 2);
  EXPECT_EQ(started[3].retries, 0);  // the poll, queued at the back
  for (const auto& r : started) {
    EXPECT_TRUE(r.isRead);
    EXPECT_EQ(r.dataType, COMMS_UNSIGNED_INT16);
  }
}

TEST(CommsClient, ClientsOfOneChannelHaveTheirOwnIdsAndResults) {
  ScriptedChannel channel;
  CCommsClient a(&channel, 1);
  CCommsClient b(&channel, 2);
  EXPECT_NE(a.GetClientId(), b.GetClientId());
  ASSERT_TRUE(a.ReadParam(CommsParamRef{"X", 0, 40001, 7}, 0, 0));
  ASSERT_TRUE(test::Eventually([&] { return channel.CountPending(0) == 0; }));
  CCommsRequest r;
  // b asks while a's result is waiting, so a result handed to the wrong client would show here.
  EXPECT_EQ(b.TakeResult(r), 0);
  ASSERT_EQ(a.TakeResult(r), 1);
  EXPECT_EQ(r.tag, "X");
}

TEST(CommsClient, NotConnectedChannelRefusesAndReportsMinusOne) {
  ScriptedChannel channel(false);
  CCommsClient client(&channel, 1);
  EXPECT_FALSE(client.ReadParam(CommsParamRef{"X", 0, 40001, 7}, 0, 0));
  EXPECT_FALSE(client.WriteParam(1, CommsParamRef{"X", 0, 40001, 7}, 1, true, 0));
  EXPECT_FALSE(client.ReadDriveId(1));
  CCommsRequest r;
  EXPECT_EQ(client.TakeResult(r), -1);
}

}  // namespace
}  // namespace korvane
