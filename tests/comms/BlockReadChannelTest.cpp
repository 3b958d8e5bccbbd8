// Block reads in the channel's worker: which requests travel together, what the requester
// sees, and the fall-back to single reads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "BlockDriveChannel.h"
#include "CommsClient.h"
#include "DataTypePacking.h"
#include "ScriptedChannel.h"

namespace korvane {
namespace {

using test::BlockDriveChannel;
using test::Eventually;

// Queues a read of another requester that holds the worker until the drive is released, so
// that what a test queues next is all there when the worker looks at it.
void Gate(CCommsChannel& channel) {
  // This client never turns on block reads and has its own id, so its read stays apart from the
  // blocks under test. The request outlives the client object: the expected wire logs begin with
  // "Gate".
  CCommsClient gate(&channel, 1);
  ASSERT_TRUE(gate.ReadParam(CommsParamRef{"Gate", 0, 40001, COMMS_UNSIGNED_INT16}, 0, 0));
}

// The name is also the request's tag, by which results and wire entries are recognised.
struct Param {
  const char* name;
  int reg;
  int dataType;
};

// Registers 40001..40007 and 40009..40010 hold parameters; 40008 holds none.
const Param kParams[] = {
    {"Gamma", 40004, COMMS_SIGNED_INT32},  // 40004..40005
    {"Alpha", 40001, COMMS_UNSIGNED_INT16},  {"Eta", 40010, COMMS_BOOL},
    {"Beta", 40002, COMMS_FLOAT32},  // 40002..40003
    {"Delta", 40006, COMMS_SIGNED_INT8},     {"Zeta", 40009, COMMS_SIGNED_INT16},
    {"Epsilon", 40007, COMMS_UNSIGNED_INT8},
};

class BlockReadChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Index i is register 40001 + i, and two-register values have their low half first. So 0x0000,
    // 0x3FC0 is the float 1.5 and 0x1170, 0xFFFE is 0xFFFE1170, or -126608 as signed. The 0 at
    // index 7 only fills the place of 40008, which is never held.
    const uint16_t values[] = {0xFFFE, 0x0000, 0x3FC0, 0x1170, 0xFFFE, 0x01FF, 0x12AB, 0, 0xFFFD, 0x0002};
    for (int i = 0; i < 10; ++i)
      if (i != 7) channel.Hold(static_cast<uint16_t>(40001 + i), values[i]);
  }
  // The table is not in register order, so the queue order differs from the order within a block
  // and a mix-up of the two shows.
  void QueueAll(CCommsClient& client) {
    for (const Param& p : kParams) ASSERT_TRUE(client.ReadParam(CommsParamRef{p.name, 0, p.reg, p.dataType}, 1, 0));
  }
  // Results are gathered over several polls. If they do not all come in time, the expectation
  // fails but the shorter list is still returned, so callers check its size before indexing.
  std::vector<CCommsRequest> TakeAll(CCommsClient& client, size_t n) {
    std::vector<CCommsRequest> out;
    EXPECT_TRUE(Eventually([&] {
      CCommsRequest r;
      while (client.TakeResult(r) == 1) out.push_back(r);
      return out.size() >= n;
    }));
    return out;
  }
  std::vector<std::string> Tags(const std::vector<CCommsRequest>& requests) {
    std::vector<std::string> tags;
    for (const auto& r : requests) tags.push_back(r.tag);
    return tags;
  }

  BlockDriveChannel channel;
};

TEST_F(BlockReadChannelTest, BlocksGiveTheValuesOfSingleReadsInQueueOrder) {
  CCommsClient single(&channel, 1);
  CCommsClient block(&channel, 1);
  // Block reading is chosen per client, which lets both ways run on the same channel and
  // registers.
  block.SetBlockReads(true);
  // The single reads are queued in front, so the block client's requests are all waiting by the
  // time the worker reaches them, and no Gate is needed.
  QueueAll(single);
  QueueAll(block);
  channel.Release();
  const auto singles = TakeAll(single, std::size(kParams));
  const auto blocks = TakeAll(block, std::size(kParams));
  ASSERT_EQ(singles.size(), std::size(kParams));
  ASSERT_EQ(blocks.size(), std::size(kParams));
  for (size_t i = 0; i < singles.size(); ++i) {
    EXPECT_EQ(blocks[i].tag, kParams[i].name) << "queue order";
    EXPECT_EQ(singles[i].tag, kParams[i].name);
    EXPECT_EQ(blocks[i].status, 0) << blocks[i].tag;
    EXPECT_EQ(singles[i].status, 0) << singles[i].tag;
    // The bytes are compared instead of the numbers, so even a difference that == hides, such as
    // 0.0 against -0.0, would fail.
    EXPECT_EQ(std::memcmp(&blocks[i].value, &singles[i].value, sizeof(double)), 0)
        << blocks[i].tag << ": " << blocks[i].value << " vs " << singles[i].value;
  }
  EXPECT_EQ(singles[1].value, 65534);  // Alpha
  EXPECT_EQ(singles[3].value, 1.5);    // Beta, low half first
  EXPECT_EQ(singles[4].value, -1);     // Delta: low byte 0xFF as signed
  EXPECT_FALSE(block.SingleReadsOnly());
  // The single reads first, one request each; then the block client's run 40001..40007
  // (Gamma's turn) and 40009..40010 (Eta's), and nothing from the register between.
  std::vector<std::string> expected;
  for (const Param& p : kParams) expected.push_back(p.name);
  // Alpha, Delta and Epsilon take one register each, Beta and Gamma two, which makes 7. Zeta and
  // Eta make the 2 of the other block.
  expected.push_back("block 40001+7");
  expected.push_back("block 40009+2");
  EXPECT_EQ(channel.Wire(), expected);
}

TEST_F(BlockReadChannelTest, ReadsDoneAheadWaitForTheRequestsInFrontOfThem) {
  Gate(channel);
  CCommsClient client(&channel, 1);
  client.SetBlockReads(true);
  // Alpha and Delta are neighbours at 40001 and 40002, while Slow at 40009 lies apart. Delta can
  // therefore be read with Alpha although Slow was queued before it.
  ASSERT_TRUE(client.ReadParam(CommsParamRef{"Alpha", 0, 40001, COMMS_UNSIGNED_INT16}, 1, 0));
  ASSERT_TRUE(client.ReadParam(CommsParamRef{"Slow", 0, 40009, COMMS_SIGNED_INT16}, 1, 0));
  ASSERT_TRUE(client.ReadParam(CommsParamRef{"Delta", 0, 40002, COMMS_UNSIGNED_INT16}, 1, 0));
  // The hold must be in place before the release, or Slow could be answered before the test has
  // looked at the state in between.
  channel.HoldTag("Slow");
  channel.Release();
  CCommsRequest r;
  ASSERT_TRUE(Eventually([&] { return client.TakeResult(r) == 1; }));
  EXPECT_EQ(r.tag, "Alpha");
  // Delta came with Alpha's block, but Slow is still in front of it.
  ASSERT_TRUE(Eventually([&] { return channel.CountPending(client.GetClientId()) == 1; }));
  // With one request pending, only Slow still waits for the drive. Delta's value is already there,
  // and 0 shows that it is not handed out early.
  EXPECT_EQ(client.TakeResult(r), 0);
  // Waiting must not report a result either, or a requester would be woken with nothing to take.
  EXPECT_FALSE(channel.WaitForResult(client.GetClientId(), std::chrono::milliseconds(20)));
  channel.ReleaseTag();
  const auto rest = TakeAll(client, 2);
  EXPECT_EQ(Tags(rest), (std::vector<std::string>{"Slow", "Delta"}));
}

// The write sits between two reads of neighbouring registers. Were Delta read together with Alpha,
// it would return the value from before the write instead of 77.
TEST_F(BlockReadChannelTest, AReadAfterAWriteIsNotTakenAheadOfIt) {
  Gate(channel);
  CCommsClient client(&channel, 1);
  client.SetBlockReads(true);
  ASSERT_TRUE(client.ReadParam(CommsParamRef{"Alpha", 0, 40001, COMMS_UNSIGNED_INT16}, 1, 0));
  ASSERT_TRUE(client.WriteParam(1, CommsParamRef{"Delta", 0, 40002, COMMS_UNSIGNED_INT16}, 77, false, 1));
  ASSERT_TRUE(client.ReadParam(CommsParamRef{"Delta", 0, 40002, COMMS_UNSIGNED_INT16}, 1, 0));
  ASSERT_TRUE(client.ReadParam(CommsParamRef{"Beta", 0, 40003, COMMS_UNSIGNED_INT16}, 1, 0));
  channel.Release();
  const auto taken = TakeAll(client, 4);
  ASSERT_EQ(taken.size(), 4u);
  EXPECT_EQ(taken[2].tag, "Delta");
  EXPECT_EQ(taken[2].value, 77) << "read back after the write";
  // Alpha goes alone because the write ends its run. The second "Delta" is the write, and after it
  // the reads of 40002 and 40003 can share a block.
  EXPECT_EQ(channel.Wire(), (std::vector<std::string>{"Gate", "Alpha", "Delta", "block 40002+2"}));
}

TEST_F(BlockReadChannelTest, ADriveRefusingABlockIsReadOneParameterAtATime) {
  struct Case {
    const char* what;
    int maxBlock;
    int blockStatus;
  };
  // The first drive takes at most 3 registers, fewer than the 5 asked for. The other two allow the
  // size but end the block with a wrong number of values.
  const Case cases[] = {
      {"exception", 3, 0},
      {"short reply", 125, COMMS_TOO_FEW_VALUES},
      {"long reply", 125, COMMS_TOO_MANY_VALUES},
  };
  for (const Case& c : cases) {
    // A new drive for each case starts with an empty wire log and without requests from the case
    // before.
    BlockDriveChannel drive;
    for (int i = 0; i < 10; ++i) drive.Hold(static_cast<uint16_t>(40001 + i), static_cast<uint16_t>(i));
    drive.SetMaxBlock(c.maxBlock);
    drive.SetBlockStatus(c.blockStatus);
    Gate(drive);
    CCommsClient client(&drive, 1);
    client.SetBlockReads(true);
    for (int i = 0; i < 5; ++i)
      ASSERT_TRUE(client.ReadParam(CommsParamRef{"P" + std::to_string(i), 0, 40001 + i, COMMS_UNSIGNED_INT16}, 1, 0));
    drive.Release();
    auto taken = TakeAll(client, 5);
    ASSERT_EQ(taken.size(), 5u) << c.what;
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(taken[i].status, 0) << c.what << " P" << i;
      // Register 40001 + i holds i, so a value given to the wrong request would show.
      EXPECT_EQ(taken[i].value, i) << c.what << " P" << i;
    }
    EXPECT_TRUE(client.SingleReadsOnly()) << c.what;
    // Remembered: the next batch goes one at a time without asking for a block again.
    for (int i = 0; i < 2; ++i)
      ASSERT_TRUE(client.ReadParam(CommsParamRef{"Q" + std::to_string(i), 0, 40001 + i, COMMS_UNSIGNED_INT16}, 1, 0));
    taken = TakeAll(client, 2);
    // The refused block is asked for once and not tried again at a smaller size, even where 3
    // registers would have been accepted. Q0 and Q1 are neighbours too, yet they go out singly.
    EXPECT_EQ(drive.Wire(),
              (std::vector<std::string>{"Gate", "block 40001+5", "P0", "P1", "P2", "P3", "P4", "Q0", "Q1"}))
        << c.what;
    // Another requester (a new connection) tries blocks again.
    CCommsClient next(&drive, 1);
    EXPECT_FALSE(next.SingleReadsOnly()) << c.what;
  }
}

TEST_F(BlockReadChannelTest, ALinkFailureFailsTheRequestWhoseTurnItWas) {
  channel.SetBlockStatus(COMMS_NO_REPLY);
  Gate(channel);
  CCommsClient client(&channel, 1);
  client.SetBlockReads(true);
  QueueAll(client);
  channel.Release();
  CCommsRequest r;
  ASSERT_TRUE(Eventually([&] { return client.TakeResult(r) == 1; }));
  // Gamma is first in the queue, so it gets the failure, although the block itself starts at
  // Alpha's register 40001.
  EXPECT_EQ(r.tag, "Gamma");
  EXPECT_EQ(r.status, COMMS_NO_REPLY);
  EXPECT_FALSE(client.SingleReadsOnly()) << "silence says nothing about blocks";
  // The other reads are still queued for this client, so they are dropped here instead of being
  // left to the worker.
  channel.RemoveRequests(client.GetClientId());
}

}  // namespace
}  // namespace korvane
