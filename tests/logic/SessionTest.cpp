/*
 * Runs a drive session against a fake channel and scripted prompts, from the connection dialog
 * through identification to queued reads, writes and the abort question. The fixture's channel
 * source builds a channel for each connection and loads it with the register answers set at that
 * moment. A test can hold the channel to keep requests pending and release it later, which makes
 * busy states, cancelled waits and completion order repeatable. Requests are queued first, then
 * become completions, which the session hands out one at a time; the tests wait for the
 * outstanding count to reach zero before they collect them.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "CDriveSession.h"
#include "ChannelHolder.h"
#include "FakeChannel.h"
#include "MessageIds.h"
#include "ScriptedPrompts.h"
#include "TestSheet.h"

using namespace korvane;
using namespace korvane::testing;
using namespace std::chrono_literals;

namespace {

// Polls once per millisecond on the calling thread. The condition is asked before the clock is
// looked at, so one that already holds succeeds without sleeping.
template <typename Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The members a test changes, such as the registers and the link error, are read when a channel is
// made. They must be set before the connection is opened; later changes reach only the next
// channel.
class SessionTest : public ::testing::Test {
 protected:
  SessionTest() : session(holder, &messages, &prompts) {
    session.SetChannelSource([this](const CCommsSettings& s) -> CCommsChannel* {
      channel.reset();
      // The settings arrive as a reference to the base class. The clone keeps the derived kind,
      // which the tests need for their casts, and stays available after this call.
      lastSettings = s.Clone();
      ++channelsMade;
      channel = std::make_unique<FakeChannel>(s, linkOpens, linkError);
      for (const auto& [reg, value] : registers) channel->Set(reg, value.value, value.status);
      // Holding here takes effect before the session has the channel, so not even the first
      // request can slip through.
      if (holdNewChannels) channel->Hold();
      return channel.get();
    });
    session.SetWaiter(&waiter);
    prompts.choice.kind = COMMS_KIND_MODBUS_TCP;
    prompts.choice.tcpAddress = "127.0.0.1";
    prompts.choice.tcpPort = 1502;
    prompts.choice.tcpDriveAddress = 7;
    // A drive of type 4, model 3, software 3.7.
    registers[40613] = {0, 1027};
    // Each entry is a status and a value, with status 0 for a good answer. The drive id packs type
    // and model as 4 * 256 + 3 = 1027, and the version 37 is read in tenths as 3.7.
    registers[40140] = {0, 37};
  }

  // The check runs only if the dialog ended with a connection, so a false result can come from
  // either step.
  bool ConnectAndCheck(DriveIdentity* id = nullptr, int retries = 1) {
    return session.RunConnectionDialog() && session.CheckDrive(true, retries, id);
  }

  CChannelHolder holder;
  ScriptedMessages messages;
  ScriptedDrivePrompts prompts;
  RecordingWaiter waiter{1};
  bool linkOpens = true;
  int linkError = 0;
  bool holdNewChannels = false;
  std::map<int, FakeChannel::Answer> registers;
  std::unique_ptr<CCommsSettings> lastSettings;
  int channelsMade = 0;
  std::unique_ptr<FakeChannel> channel;  // outlives the session's requester
  CDriveSession session;
};

}  // namespace

// The return of -1 means there is no connection at all, unlike the 0 given on an open link when no
// completion is ready. A check without a connection fails without a message.
TEST_F(SessionTest, StartsDisconnectedWithUnknownDrive) {
  EXPECT_FALSE(session.IsConnected());
  EXPECT_FALSE(session.IsBusy());
  EXPECT_FALSE(session.IsDemoMode());
  EXPECT_EQ(session.GetDriveIdentity(), (DriveIdentity{255, 255, -1.0}));
  CCommsRequest r;
  EXPECT_EQ(session.NextCompletion(r), -1);
  EXPECT_EQ(session.CountOutstanding(), 0);
  EXPECT_FALSE(session.CheckDrive(true, 1));
  EXPECT_TRUE(messages.shown.empty());
}

// All kinds run on one session, so each pass also replaces the connection of the pass before. The
// drive address comes from the field of the chosen kind: 12 for serial, 7 for Modbus TCP, and 0
// for the kind that has no drive address in the choice.
TEST_F(SessionTest, ConnectionKindsBuildTheirSettingsAndAddress) {
  struct Case {
    int kind;
    int expectedAddress;
  } cases[] = {{COMMS_KIND_SERIAL, 12}, {COMMS_KIND_MODBUS_TCP, 7}, {COMMS_KIND_MESHLANE, 0}};
  prompts.choice.serialPort = 3;
  prompts.choice.baudRate = 19200;
  prompts.choice.parity = PARITY_ODD;
  prompts.choice.serialDriveAddress = 12;
  prompts.choice.meshlaneAddress = "127.0.0.2";
  prompts.choice.meshlanePort = 48000;
  for (const auto& c : cases) {
    prompts.choice.kind = c.kind;
    ASSERT_TRUE(session.RunConnectionDialog()) << c.kind;
    ASSERT_TRUE(session.IsConnected());
    ASSERT_NE(lastSettings, nullptr);
    EXPECT_EQ(lastSettings->kind, c.kind);
    EXPECT_EQ(session.GetRequester()->GetDriveAddress(), c.expectedAddress);
    if (c.kind == COMMS_KIND_SERIAL) {
      const auto& s = dynamic_cast<const CSerialSettings&>(*lastSettings);
      EXPECT_EQ(s.port, 3);
      EXPECT_EQ(s.baudRate, 19200);
      EXPECT_EQ(s.parity, PARITY_ODD);
    } else {
      const auto& s = dynamic_cast<const CNetSettings&>(*lastSettings);
      EXPECT_EQ(s.address, c.kind == COMMS_KIND_MODBUS_TCP ? "127.0.0.1" : "127.0.0.2");
      EXPECT_EQ(s.port, c.kind == COMMS_KIND_MODBUS_TCP ? 1502 : 48000);
    }
  }
}

// Cancelling must leave the very same requester in place, hence the pointer comparison. Confirming
// a kind that is not known is different: the old connection is gone and no channel has been made,
// so the count stays at 1.
TEST_F(SessionTest, CancelKeepsTheConnectionAndUnknownKindDropsIt) {
  ASSERT_TRUE(session.RunConnectionDialog());
  CCommsClient* before = session.GetRequester();
  prompts.confirm = false;
  EXPECT_FALSE(session.RunConnectionDialog());
  EXPECT_EQ(session.GetRequester(), before);
  EXPECT_EQ(channelsMade, 1);

  prompts.confirm = true;
  prompts.choice.kind = 3;
  EXPECT_FALSE(session.RunConnectionDialog());
  EXPECT_FALSE(session.IsConnected());
  EXPECT_EQ(channelsMade, 1);
}

// Choosing demo succeeds but closes the open link, so there is no drive to check. The next
// ordinary choice has to clear the demo flag as well as connect.
TEST_F(SessionTest, DemoChoiceOpensNoChannelAndOtherChoicesLeaveDemo) {
  ASSERT_TRUE(session.RunConnectionDialog());
  prompts.choice.demo = true;
  EXPECT_TRUE(session.RunConnectionDialog());
  EXPECT_TRUE(session.IsDemoMode());
  EXPECT_FALSE(session.IsConnected());
  EXPECT_EQ(channelsMade, 1);
  EXPECT_FALSE(session.CheckDrive(true, 1));

  prompts.choice.demo = false;
  EXPECT_TRUE(session.RunConnectionDialog());
  EXPECT_FALSE(session.IsDemoMode());
  EXPECT_TRUE(session.IsConnected());
}

// The type found in the first answer decides which register holds the version, so the two reads
// cannot be swapped. Registers 40140 and 40940 count in tenths, 21 giving 2.1. Register 40620 is
// split by 16: 0x25 gives 2 and 5, so 2.5, and 0x2A gives 2 and 10, so 2 + 10/10 = 3.0.
TEST_F(SessionTest, IdentifiesDriveFromBothRegisters) {
  struct Case {
    double driveId;
    int versionRegister;
    double versionValue;
    DriveIdentity expected;
  } cases[] = {
      {1027, 40140, 37, {4, 3, 3.7}},
      {0x0102, 40620, 0x2A, {1, 2, 3.0}},  // base 16
      {0x0301, 40940, 21, {3, 1, 2.1}},
      {0x0507, 40620, 0x25, {5, 7, 2.5}},
      {200 * 256 + 9, 40140, 12, {200, 9, 1.2}},  // unknown types read the last row's register
  };
  for (const auto& c : cases) {
    registers.clear();
    registers[40613] = {0, c.driveId};
    registers[c.versionRegister] = {0, c.versionValue};
    DriveIdentity id;
    ASSERT_TRUE(ConnectAndCheck(&id, 3)) << c.driveId;
    EXPECT_EQ(id, c.expected) << c.driveId;
    EXPECT_EQ(session.GetDriveIdentity(), c.expected);
    EXPECT_FALSE(session.IsBusy());
    EXPECT_TRUE(session.IsConnected());
    const auto done = channel->Executed();
    // Exactly two requests, so the answers were used as they came and nothing was asked twice
    // although three retries were allowed.
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].tag, "Drive Id");
    EXPECT_EQ(done[0].reg, 40613);
    EXPECT_EQ(done[1].tag, "Drive Software Version");
    EXPECT_EQ(done[1].reg, c.versionRegister);
    for (const auto& r : done) {
      EXPECT_EQ(r.retries, 3);
      EXPECT_EQ(r.driveAddress, 7);
      EXPECT_EQ(r.dataType, 7);
      EXPECT_TRUE(r.isRead);
    }
  }
  EXPECT_TRUE(messages.shown.empty());
}

// The id 0x0005 splits into type 0 and model 5. The version register for type 0 comes out as 0,
// and its answer of 77 is ignored, so the 3.7 from the first check remains beside the new type and
// model.
TEST_F(SessionTest, DriveTypeZeroKeepsThePreviousVersion) {
  ASSERT_TRUE(ConnectAndCheck());
  registers.clear();
  registers[40613] = {0, 0x0005};
  registers[0] = {0, 77};  // answered, but type 0 has no version to decode
  DriveIdentity id;
  ASSERT_TRUE(ConnectAndCheck(&id));
  EXPECT_EQ(id, (DriveIdentity{0, 5, 3.7}));
}

// Status -1 stands for no answer and a positive status for the exception a drive sent back. The
// two need different messages, since only the first means that nobody was found at the address.
TEST_F(SessionTest, FailedIdentificationMessagesAndDisconnects) {
  struct Case {
    const char* what;
    int driveIdStatus;
    int versionStatus;
    std::vector<int> messages;
  } cases[] = {
      {"no answer", -1, 0, {MSG_NO_ANSWER_FROM_ADDRESS}},
      // A drive that answers with an exception is there; the message names the exception.
      {"exception 4", 4, 0, {MSG_DRIVE_ID_REFUSED}},
      {"version register refused", 0, 3, {MSG_DRIVE_ID_REFUSED}},
      // An address the drive does not have is a drive's answer like any other, not a Cancel.
      {"exception 2", 2, 0, {MSG_DRIVE_ID_REFUSED}},
      {"version exception 2", 0, 2, {MSG_DRIVE_ID_REFUSED}},
  };
  for (const auto& c : cases) {
    messages.shown.clear();
    registers[40613] = {c.driveIdStatus, 1027};
    registers[40140] = {c.versionStatus, 37};
    // A new connection is needed on each pass: the failed check before it disconnected, and the
    // changed statuses reach only a newly made channel.
    ASSERT_TRUE(session.RunConnectionDialog());
    EXPECT_FALSE(session.CheckDrive(true, 1)) << c.what;
    EXPECT_EQ(messages.Numbers(), c.messages) << c.what;
    // The first read that fails gives the result, so the version status counts only when the drive
    // id was answered.
    EXPECT_EQ(session.GetLastCheckResult(), c.driveIdStatus != 0 ? c.driveIdStatus : c.versionStatus) << c.what;
    EXPECT_FALSE(session.IsConnected()) << c.what;
    EXPECT_FALSE(session.IsBusy()) << c.what;
  }
  // The same failure without messages is silent.
  messages.shown.clear();
  registers[40613] = {-1, 0};
  ASSERT_TRUE(session.RunConnectionDialog());
  EXPECT_FALSE(session.CheckDrive(false, 1));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(session.GetLastCheckResult(), -1);
}

// Codes 1, 2 and 6 have their own wording. Code 11 shows the fallback, which still carries the
// number.
TEST(DriveIdRefusal, NamesTheExceptionTheDriveSent) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {1,
       "The drive at that address refused to identify itself:\nexception 1 - the drive does not support this request"},
      {2,
       "The drive at that address refused to identify itself:\nexception 2 - the drive does not have the register asked for"},
      {6, "The drive at that address refused to identify itself:\nexception 6 - the drive is busy; try again later"},
      {11, "The drive at that address refused to identify itself:\nexception 11 - the drive refused the request"},
  };
  for (const Case& c : cases) EXPECT_EQ(DriveIdRefusalText(c.code), c.text) << c.code;
}

// Connecting succeeds even though the link did not open; the failure comes out in the check. It
// must not wait for an answer that cannot come, so no wait dialog appears and the message names
// the address and port with the refusal.
TEST_F(SessionTest, ChannelThatNeverOpenedFailsAtOnceAndSaysWhy) {
  linkOpens = false;
  linkError = ECONNREFUSED;
  ASSERT_TRUE(session.RunConnectionDialog());
  EXPECT_FALSE(session.CheckDrive(true, 1));
  EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_CONNECTION_REFUSED});
  EXPECT_EQ(messages.shown[0].second.text, "Connection refused by 127.0.0.1:1502");
  EXPECT_EQ(messages.shown[0].second.icon, EMessageIcon::ERROR);
  EXPECT_EQ(prompts.dialogsShown, 0);
  EXPECT_FALSE(session.IsBusy());
  EXPECT_FALSE(session.IsConnected());
}

// Two confirmations and then a cancel make three dialogs but only two messages, because the third
// dialog never leads to a check.
TEST_F(SessionTest, FailedCheckOpensTheDialogAgainUntilCancelled) {
  registers[40613] = {-1, 0};  // silent drive
  prompts.confirms = 2;
  DriveIdentity id;
  EXPECT_FALSE(session.ConnectAndCheck(1, &id));
  EXPECT_EQ(prompts.connectionDialogs, 3);
  EXPECT_EQ(messages.Numbers(), (std::vector<int>{MSG_NO_ANSWER_FROM_ADDRESS, MSG_NO_ANSWER_FROM_ADDRESS}));
  EXPECT_EQ(messages.shown[0].second.text, "no answer from drive address 7 at 127.0.0.1:1502 within 3 s");
  EXPECT_FALSE(session.IsConnected());

  // A cancelled check is the user's choice: no message, no dialog again.
  messages.shown.clear();
  prompts.connectionDialogs = 0;
  prompts.confirms = -1;
  registers[40613] = {0, 1027};
  // The channel is made inside the call below, so the test has no chance to hold it itself; the
  // fixture has to do it. Without the hold the drive could answer before the first tick cancels.
  holdNewChannels = true;
  prompts.cancelAfterTicks = 1;
  EXPECT_FALSE(session.ConnectAndCheck(1, &id));
  EXPECT_EQ(prompts.connectionDialogs, 1);
  EXPECT_TRUE(messages.shown.empty());
  holdNewChannels = false;
  prompts.cancelAfterTicks = 0;

  // A drive that answers ends it at once.
  EXPECT_TRUE(session.ConnectAndCheck(1, &id));
  EXPECT_EQ(id, (DriveIdentity{4, 3, 3.7}));
}

// The link's four retries replace both the 1 passed to the check and the 0 passed to the read and
// the write.
TEST_F(SessionTest, TheLinksTimeOutAndRetriesAreUsed) {
  auto sheet = MakeSheet({{"Speed", READ_WRITE, 41000}}, {});
  const CParamInfo* speed = sheet->FindParam("Speed");
  ASSERT_NE(speed, nullptr);
  registers[41000] = {0, 5};
  prompts.choice.timing[COMMS_KIND_MODBUS_TCP] = {1500, 4};
  prompts.choice.timing[COMMS_KIND_SERIAL] = {200, 0};  // another link's: not used here
  ASSERT_TRUE(ConnectAndCheck(nullptr, 1));
  EXPECT_EQ(lastSettings->timeoutMs, 1500);
  ASSERT_TRUE(session.QueueDriveRead(speed, 0));
  ASSERT_TRUE(session.QueueDriveWrite(4, speed, 12, false, 0));
  ASSERT_TRUE(WaitFor([&] { return session.CountOutstanding() == 0; }));
  std::vector<int> retries;
  for (const CCommsRequest& r : channel->Executed()) retries.push_back(r.retries);
  EXPECT_EQ(retries, (std::vector<int>{4, 4, 4, 4}));  // Drive Id, version, read, write

  // Without values for the link (a program choosing its own), every request keeps the caller's.
  prompts.choice.timing[COMMS_KIND_MODBUS_TCP] = {};
  ASSERT_TRUE(ConnectAndCheck(nullptr, 2));
  // With nothing set for the link the time-out stays 0 and the callers' retries return: 2 for both
  // identification reads and 0 for the parameter read. The record holds three entries only, since
  // this connection has a new channel.
  EXPECT_EQ(lastSettings->timeoutMs, 0);
  ASSERT_TRUE(session.QueueDriveRead(speed, 0));
  ASSERT_TRUE(WaitFor([&] { return session.CountOutstanding() == 0; }));
  retries.clear();
  for (const CCommsRequest& r : channel->Executed()) retries.push_back(r.retries);
  EXPECT_EQ(retries, (std::vector<int>{2, 2, 0}));
}

// The held channel never answers, so only the cancel can end the wait. It gets a result of its
// own, so that callers can tell it from a drive that did not answer, and it still closes the link.
TEST_F(SessionTest, CancelledWaitIsSilentAndDisconnects) {
  ASSERT_TRUE(session.RunConnectionDialog());
  channel->Hold();
  prompts.cancelAfterTicks = 2;
  EXPECT_FALSE(session.CheckDrive(true, 1));
  EXPECT_EQ(prompts.dialogsShown, 1);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_FALSE(session.IsConnected());
  EXPECT_FALSE(session.IsBusy());
  EXPECT_EQ(session.GetLastCheckResult(), kCheckCancelled);
}

// The answer arrives while the dialog is open and has to close it without the user. The tick count
// is only a lower bound, because the two reads may need further ticks after the release.
TEST_F(SessionTest, SlowDriveEndsTheShownDialog) {
  ASSERT_TRUE(session.RunConnectionDialog());
  channel->Hold();
  prompts.onTick = [this](int tick) {
    if (tick == 3) channel->Release();
  };
  DriveIdentity id;
  EXPECT_TRUE(session.CheckDrive(true, 1, &id));
  EXPECT_EQ(prompts.dialogsShown, 1);
  EXPECT_GE(prompts.dialogTicks, 3);
  EXPECT_EQ(id, (DriveIdentity{4, 3, 3.7}));
}

TEST_F(SessionTest, BusyDuringCheckOnly) {
  ASSERT_TRUE(session.RunConnectionDialog());
  // The state is recorded during the wait and judged afterwards. The check for an empty list
  // matters: without it, a dialog that never ticked would let the loop pass with nothing tested.
  std::vector<bool> busyInside;
  channel->Hold();
  prompts.onTick = [&](int) {
    busyInside.push_back(session.IsBusy());
    channel->Release();
  };
  ASSERT_TRUE(session.CheckDrive(true, 1));
  ASSERT_FALSE(busyInside.empty());
  // Also between the Drive Id answer and the version answer.
  for (bool b : busyInside) EXPECT_TRUE(b);
  EXPECT_FALSE(session.IsBusy());
}

// Each step takes one completion. The first is the drive id, which queues the version read and
// keeps identification running. P1 is no longer outstanding by then, yet the version is still
// handed out before it, so the second step succeeds. The third step finds the parameter read,
// which does not belong to identification, and reports failure.
TEST_F(SessionTest, StrayCompletionEndsIdentification) {
  ASSERT_TRUE(session.RunConnectionDialog());
  auto sheet = MakeSheet({{"P1", READ_WRITE, 41000}}, {});
  channel->Set(41000, 5);
  channel->Hold();
  ASSERT_TRUE(session.QueueDriveRead(sheet->FindParam("P1"), 0));
  ASSERT_TRUE(session.GetRequester()->ReadDriveId(0));  // queued in front of the read
  channel->Release();
  ASSERT_TRUE(WaitFor([&] { return session.CountOutstanding() == 0; }));
  EXPECT_EQ(session.IdentifyStep(), kIdentifyRunning);  // Drive Id: version read queued in front
  ASSERT_TRUE(WaitFor([&] { return session.CountOutstanding() == 0; }));
  EXPECT_EQ(session.IdentifyStep(), 0);                // the version completes first
  EXPECT_EQ(session.IdentifyStep(), kIdentifyFailed);  // then the parameter read: not ours
}

TEST_F(SessionTest, AccessRulesForQueueing) {
  auto sheet = MakeSheet(
      {{"RW", READ_WRITE, 41000}, {"RO", READ_ONLY, 41001}, {"WO", WRITE_ONLY, 41002}, {"CO", ACCESS_CONST, 41003}},
      {});
  // Nothing is queued without a connection.
  EXPECT_FALSE(session.QueueDriveRead(sheet->FindParam("RW"), 0));
  EXPECT_FALSE(session.QueueDriveWrite(4, sheet->FindParam("RW"), 1, false, 0));

  ASSERT_TRUE(session.RunConnectionDialog());
  channel->Hold();
  struct Case {
    const char* name;
    bool readable, writable;
  } cases[] = {{"RW", true, true}, {"RO", true, false}, {"WO", false, true}, {"CO", false, false}};
  for (const auto& c : cases) {
    // Flushing before each attempt clears what the last one left, so the busy flag and the count
    // describe this request alone. A refused request must leave both untouched.
    session.FlushRequests();
    const CParamInfo* p = sheet->FindParam(c.name);
    EXPECT_EQ(session.QueueDriveRead(p, 0), c.readable) << c.name;
    EXPECT_EQ(session.IsBusy(), c.readable) << c.name;
    session.FlushRequests();
    EXPECT_EQ(session.QueueDriveWrite(4, p, 1, false, 0), c.writable) << c.name;
    EXPECT_EQ(session.IsBusy(), c.writable) << c.name;
    // One outstanding request for a permitted write, since storing was not asked for.
    EXPECT_EQ(session.CountOutstanding(), c.writable ? 1 : 0) << c.name;
  }
  session.FlushRequests();
  EXPECT_FALSE(session.QueueDriveRead(nullptr, 0));
  EXPECT_FALSE(session.QueueDriveWrite(4, nullptr, 1, false, 0));
  EXPECT_FALSE(session.IsBusy());
  EXPECT_EQ(session.CountOutstanding(), 0);
}

// The read, the write and the store make three outstanding requests, but only two completions
// reach the caller, as the session keeps the store's to itself.
TEST_F(SessionTest, CompletionsInOrderAndBusyClearsWhenNothingPending) {
  auto sheet = MakeSheet({{"A", READ_WRITE, 41000}, {"B", READ_WRITE, 41001}}, {});
  ASSERT_TRUE(session.RunConnectionDialog());
  channel->Set(41000, 11);
  channel->Set(41001, 22);
  channel->Hold();
  ASSERT_TRUE(session.QueueDriveRead(sheet->FindParam("A"), 1));
  ASSERT_TRUE(session.QueueDriveWrite(4, sheet->FindParam("B"), 33, true, 1));  // write + store
  EXPECT_EQ(session.CountOutstanding(), 3);
  CCommsRequest r;
  // Nothing has completed on the held channel, so 0 comes back and the session stays busy.
  EXPECT_EQ(session.NextCompletion(r), 0);
  EXPECT_TRUE(session.IsBusy());
  channel->Release();
  ASSERT_TRUE(WaitFor([&] { return session.CountOutstanding() == 0; }));
  ASSERT_EQ(session.NextCompletion(r), 1);
  EXPECT_EQ(r.tag, "A");
  EXPECT_DOUBLE_EQ(r.value, 11);
  // Busy follows the pending requests, not the uncollected results: it ends with the first
  // completion taken, while the one for B still waits. Code that needs all the results has to go
  // on until it gets 0.
  EXPECT_FALSE(session.IsBusy());  // nothing of ours pending any more
  ASSERT_EQ(session.NextCompletion(r), 1);
  EXPECT_EQ(r.tag, "B");
  EXPECT_FALSE(r.isRead);
  EXPECT_EQ(session.NextCompletion(r), 0);  // the store completion is swallowed
  EXPECT_DOUBLE_EQ(channel->Get(41001), 33);
  EXPECT_DOUBLE_EQ(channel->Get(40885), 41001);  // store register of type 4 got the register number
}

// The poll must not overtake work already queued, unlike the drive id read in the stray completion
// test, which goes to the front. It is sent without retries.
TEST_F(SessionTest, PollQueuesDriveIdAtTheBack) {
  session.QueueDriveIdPoll();  // no connection: nothing happens
  auto sheet = MakeSheet({{"A", READ_WRITE, 41000}}, {});
  ASSERT_TRUE(session.RunConnectionDialog());
  channel->Set(41000, 1);
  channel->Hold();
  ASSERT_TRUE(session.QueueDriveRead(sheet->FindParam("A"), 0));
  session.QueueDriveIdPoll();
  channel->Release();
  ASSERT_TRUE(WaitFor([&] { return session.CountOutstanding() == 0; }));
  const auto done = channel->Executed();
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0].tag, "A");
  EXPECT_EQ(done[1].tag, "Drive Id");
  EXPECT_EQ(done[1].retries, 0);
}

// The result 1 means there was nothing to abort, 0 that the requests were kept and 2 that they
// were dropped. Passing true suppresses the question and keeps the requests, so a caller may go on
// only when the result is not 0.
TEST_F(SessionTest, AskAbortRequests) {
  auto sheet = MakeSheet({{"A", READ_WRITE, 41000}}, {});
  EXPECT_EQ(session.AskAbortRequests(false), 1);  // no connection
  ASSERT_TRUE(session.RunConnectionDialog());
  EXPECT_EQ(session.AskAbortRequests(false), 1);  // nothing pending
  EXPECT_TRUE(messages.shown.empty());

  channel->Hold();
  ASSERT_TRUE(session.QueueDriveRead(sheet->FindParam("A"), 0));
  ASSERT_TRUE(session.QueueDriveRead(sheet->FindParam("A"), 0));
  EXPECT_EQ(session.AskAbortRequests(true), 0);
  EXPECT_TRUE(messages.shown.empty());

  messages.answers = {IDCANCEL};
  EXPECT_EQ(session.AskAbortRequests(false), 0);
  EXPECT_EQ(session.CountOutstanding(), 2);
  EXPECT_TRUE(session.IsBusy());
  ASSERT_EQ(messages.Numbers(), std::vector<int>{MSG_ABORT_COMMS_TASKS});
  EXPECT_EQ(messages.shown[0].second.flags, MB_OKCANCEL);
  EXPECT_EQ(messages.shown[0].second.icon, EMessageIcon::WARNING);
  EXPECT_EQ(messages.shown[0].second.text, "Communications tasks are in progress\nDo you want to abort these tasks?");

  messages.answers = {IDOK};
  EXPECT_EQ(session.AskAbortRequests(false), 2);
  EXPECT_EQ(session.CountOutstanding(), 0);
  EXPECT_FALSE(session.IsBusy());
  channel->Release();
  CCommsRequest r;
  // Gives the released channel time to complete a request that had wrongly survived. Asking at
  // once could pass before such a completion arrived.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(session.NextCompletion(r), 0);  // dropped requests never complete
}

// The channel is held, so the request cannot finish by itself; a pending count of zero shows that
// disconnecting removed it. The channel outlives the connection here, which is why it can still be
// asked.
TEST_F(SessionTest, DisconnectDropsOurRequests) {
  auto sheet = MakeSheet({{"A", READ_WRITE, 41000}}, {});
  ASSERT_TRUE(session.RunConnectionDialog());
  channel->Hold();
  ASSERT_TRUE(session.QueueDriveRead(sheet->FindParam("A"), 0));
  session.Disconnect();
  EXPECT_FALSE(session.IsConnected());
  EXPECT_EQ(channel->CountPending(0), 0);
  EXPECT_EQ(session.CountOutstanding(), 0);
}

// The idle waiter asks again as soon as the channel says the last request has completed: its
// slice is longer than its limit here, so without that word the wait would run out.
TEST_F(SessionTest, IdleWaiterWakesWhenTheLastRequestCompletes) {
  auto sheet = MakeSheet({{"A", READ_WRITE, 41000}, {"B", READ_WRITE, 41001}}, {});
  ASSERT_TRUE(session.RunConnectionDialog());
  channel->Hold();
  ASSERT_TRUE(session.QueueDriveRead(sheet->FindParam("A"), 0));
  ASSERT_TRUE(session.QueueDriveRead(sheet->FindParam("B"), 0));
  // The slice is an hour in milliseconds, against a limit of ten seconds for the wait below.
  CSessionIdleWaiter idleWait(session, 3600 * 1000);
  // The wait blocks the test's own thread, so the release has to come from another one. The short
  // sleep lets the wait begin first.
  std::thread release([&] {
    std::this_thread::sleep_for(20ms);
    channel->Release();
  });
  int asked = 0;
  const bool ended = idleWait.WaitUntil(
      [&] {
        ++asked;
        return session.CountOutstanding() == 0;
      },
      10000);
  // Joined before the checks, because destroying a thread that is still joinable ends the program.
  release.join();
  EXPECT_TRUE(ended);
  // One question at the start and one after the wake-up. A third would mean that the completion of
  // the first read had woken the waiter too.
  EXPECT_EQ(asked, 2);
  // Nothing outstanding from the start: the first answer ends it.
  asked = 0;
  EXPECT_TRUE(idleWait.WaitUntil([&] { return ++asked > 0; }, 10000));
  EXPECT_EQ(asked, 1);
}

// Only -1 counts as a time-out. The other negative statuses, the exceptions and even 0 share the
// general message, so a caller has to rule out success before asking.
TEST(CommsErrorMessage, TimeoutHasItsOwnMessage) {
  EXPECT_EQ(CDriveSession::CommsErrorMessage(-1), MSG_COMMS_ERROR_TIMEOUT);
  for (int status : {0, 1, 2, -2, -10, -12, 300})
    EXPECT_EQ(CDriveSession::CommsErrorMessage(status), MSG_COMMS_ERROR_OTHER);
}
