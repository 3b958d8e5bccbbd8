/*
 * Turns run commands and typed parameter text into the values that reach a drive, and checks both
 * paths without a real link. A command is first planned against the roles of a sheet, which yields
 * ordered writes, an optional read-back and the name of a missing role. The same commands are then
 * queued through a session on a fake channel, whose record of executed requests must show that
 * order. The typed-value tests go from text to a checked value, and from there to the scaled raw
 * number.
 */
#include <gtest/gtest.h>

#include "CDriveSession.h"
#include "ChannelHolder.h"
#include "FakeChannel.h"
#include "RunControl.h"
#include "ScriptedPrompts.h"
#include "TestSheet.h"
#include "ValueInput.h"

using namespace korvane;
using namespace korvane::testing;

namespace {

// All six parameters are on the sheet whatever the arguments are; only the role list changes. A
// command without its role therefore fails although a parameter named RESET or RMODE exists, which
// proves that planning looks up roles and not names.
std::unique_ptr<CEdsFile> RunSheet(bool withReset, bool withReferenceMode, EAccessType modeAccess = READ_WRITE) {
  std::vector<std::pair<int, std::string>> roles = {
      {SYS_START, "START"}, {SYS_STOP, "STOP"}, {SYS_KEYBOARD_MODE, "KMODE"}, {SYS_DRIVE_STATUS, "STATUS"}};
  if (withReset) roles.push_back({SYS_RESET, "RESET"});
  if (withReferenceMode) roles.push_back({SYS_REFERENCE_MODE, "RMODE"});
  return MakeSheet({{"START", WRITE_ONLY, 40010},
                    {"STOP", WRITE_ONLY, 40011},
                    {"RESET", WRITE_ONLY, 40012},
                    {"KMODE", modeAccess, 40013, true},
                    {"RMODE", READ_ONLY, 40014},
                    {"STATUS", READ_ONLY, 40015, true}},
                   roles);
}

// Flattens a plan to text such as "START=1 START=0", so one comparison covers the names, the raw
// values and their order. The cast drops fractions, which loses nothing for the 0 and 1 written
// here.
std::string Writes(const RunPlan& plan) {
  std::string text;
  for (const RunPlan::Write& w : plan.writes)
    text += (text.empty() ? "" : " ") + w.param->GetSystemName() + "=" + std::to_string(static_cast<int>(w.raw));
  return text;
}

TEST(RunControl, CommandsAsPulsesAndModeWrites) {
  struct Case {
    bool reset, referenceMode;
    ERunCommand command;
    const char* writes;
    const char* readBack;  // empty: none
    const char* missing;
  } cases[] = {
      {true, true, ERunCommand::START, "START=1 START=0", "", ""},
      {true, true, ERunCommand::STOP, "STOP=1 STOP=0 RESET=1 RESET=0", "", ""},
      {false, true, ERunCommand::STOP, "STOP=1 STOP=0", "", ""},
      {true, true, ERunCommand::RESET, "RESET=1 RESET=0", "", ""},
      {false, true, ERunCommand::RESET, "", "", "Reset"},
      {true, true, ERunCommand::TORQUE_MODE, "KMODE=1", "KMODE", ""},
      {true, true, ERunCommand::SPEED_MODE, "KMODE=0", "KMODE", ""},
      // Without the reference mode the panel has no mode buttons.
      {true, false, ERunCommand::SPEED_MODE, "", "", "control mode"},
  };
  // A refused command must have an empty write list as well as a missing role: RESET without its
  // role plans nothing at all. STOP is more lenient, since without the reset role it still plans
  // its own pulse and reports nothing missing.
  for (const Case& c : cases) {
    auto sheet = RunSheet(c.reset, c.referenceMode);
    auto set = MakeSet(*sheet);
    const RunPlan plan = PlanRunCommand(*set, c.command);
    SCOPED_TRACE(static_cast<int>(c.command));
    EXPECT_EQ(Writes(plan), c.writes);
    // Only the mode commands have a read-back, so the pointer is null for the pulses and is mapped
    // to an empty string before the comparison.
    EXPECT_EQ(plan.readBack ? plan.readBack->GetSystemName() : "", c.readBack);
    EXPECT_EQ(plan.missing, c.missing);
    // KMODE has its role in each case, so this answer depends on the reference mode role alone.
    EXPECT_EQ(HasModeCommands(*set), c.referenceMode);
  }
  // With no roles at all, STOP has to name its own role as missing; the optional reset pulse must
  // not hide that.
  auto bare = MakeSheet({{"X", READ_WRITE, 40001}}, {});
  auto set = MakeSet(*bare);
  EXPECT_EQ(PlanRunCommand(*set, ERunCommand::START).missing, "Start");
  EXPECT_EQ(PlanRunCommand(*set, ERunCommand::STOP).missing, "Stop");
}

// The status window queues a command in one go: its writes in order, never stored, then the
// read-back of the mode.
TEST(RunControl, QueuedThroughTheSession) {
  // The second pass makes KMODE write-only: the mode is still written, but the read after it has
  // to be left out because the access forbids it.
  for (EAccessType modeAccess : {READ_WRITE, WRITE_ONLY}) {
    auto sheet = RunSheet(true, true, modeAccess);
    auto set = MakeSet(*sheet);
    CChannelHolder holder;
    ScriptedMessages messages;
    ScriptedDrivePrompts prompts;
    std::unique_ptr<FakeChannel> channel;  // outlives the session, which drops its requests on it
    CDriveSession session(holder, &messages, &prompts);
    // The test keeps ownership of the channel and hands the session a plain pointer. That is what
    // lets it read the executed requests afterwards.
    session.SetChannelSource([&channel](const CCommsSettings& s) -> CCommsChannel* {
      channel = std::make_unique<FakeChannel>(s);
      return channel.get();
    });
    DriveConnectionChoice choice;
    choice.kind = COMMS_KIND_MODBUS_TCP;
    choice.tcpAddress = "127.0.0.1";
    ASSERT_TRUE(session.Connect(choice));
    ASSERT_TRUE(QueueRunCommand(session, *set, ERunCommand::STOP));
    ASSERT_TRUE(QueueRunCommand(session, *set, ERunCommand::TORQUE_MODE));
    RecordingWaiter waiter;
    // Both commands are queued without waiting in between, so the record also shows that the
    // second one starts only after the last write of the first. Reading it before the count
    // reaches zero could miss the tail.
    ASSERT_TRUE(waiter.WaitUntil([&] { return session.CountOutstanding() == 0; }, 5000));
    std::string done;
    // A read is written as the tag with "?", a write as the tag with its value, so "KMODE=1
    // KMODE?" is a write followed by its read-back.
    for (const CCommsRequest& r : channel->Executed())
      done += (done.empty() ? "" : " ") + r.tag + (r.isRead ? "?" : "=" + std::to_string(static_cast<int>(r.value)));
    EXPECT_EQ(done, modeAccess == READ_WRITE ? "STOP=1 STOP=0 RESET=1 RESET=0 KMODE=1 KMODE?"
                                             : "STOP=1 STOP=0 RESET=1 RESET=0 KMODE=1");
  }
}

// ---- values typed for a parameter ---------------------------------------------------------------

TEST(ValueInput, TypedValuesAreCheckedAsTheEditorsCheckThem) {
  // The sheet pairs a number and an enumeration that can be read with the same two that are
  // write-only, because the refusals are worded differently: 150 for N "is out of range", while
  // 101 for WO "is not a number within" its limits. WOE takes only the labels, so "1" is refused
  // although it is the value behind "One".
  auto sheet = MakeSheet({{"N", READ_WRITE, 40001, false, 0, 100},
                          {"E", READ_WRITE, 40002, true},
                          {"WO", WRITE_ONLY, 40003, false, 0, 100},
                          {"WOE", WRITE_ONLY, 40004, true},
                          {"RO", READ_ONLY, 40005, false, 0, 100}},
                         {});
  auto set = MakeSet(*sheet);
  struct Case {
    const char* name;
    const char* text;
    bool ok;
    double value;       // when ok
    const char* error;  // a part of the reason otherwise
  } cases[] = {
      {"N", "50", true, 50, ""},
      {"N", "100", true, 100, ""},
      {"N", "150", false, 0, "N = 150 is out of range"},
      {"E", "One", true, 1, ""},
      {"E", "Two", false, 0, "'Two' is not one of the values of E: Zero, One"},
      {"WO", "42.5", true, 42.5, ""},
      {"WO", "101", false, 0, "WO: '101' is not a number within"},
      {"WO", "-1", false, 0, "not a number within"},
      {"WO", "4x", false, 0, "not a number within"},
      {"WO", "inf", false, 0, "not a number within"},
      {"WOE", "One", true, 1, ""},
      {"WOE", "1", false, 0, "WOE: '1' is not one of its values: Zero, One"},
      {"RO", "5", false, 0, "'RO' cannot be written: its access is"},
  };
  for (const Case& c : cases) {
    // Starts at a value that no case expects, so a parse that reports success without storing a
    // result fails the comparison below.
    double value = -1;
    std::string error;
    const bool ok = ParseTypedValue(*set, *sheet->FindParam(c.name), "English", c.text, value, error);
    EXPECT_EQ(ok, c.ok) << c.name << " " << c.text << ": " << error;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.name << " " << c.text;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << " " << c.text << ": " << error;
    }
  }
}

TEST(ValueInput, RawValuesFollowTheScaling) {
  auto sheet = MakeSheet({{"T", READ_WRITE, 40001, false, 0, 500, DT_UNSIGNED_INT16, 10.0, "%.1f"},
                          {"WT", WRITE_ONLY, 40002, false, 0, 500, DT_UNSIGNED_INT16, 10.0, "%.1f"},
                          {"WE", WRITE_ONLY, 40003, true}},
                         {});
  auto set = MakeSet(*sheet);
  EXPECT_EQ(RawForTypedValue(*set, *sheet->FindParam("T"), 12.3), 123);
  EXPECT_DOUBLE_EQ(set->GetValue("T"), 12.3);  // the set holds what was typed
  EXPECT_EQ(RawForTypedValue(*set, *sheet->FindParam("WT"), 4.5), 45);
  EXPECT_EQ(RawForTypedValue(*set, *sheet->FindParam("WE"), 1), 1);
  double v = 0;
  EXPECT_TRUE(ParseStrictNumber("1e3", v));
  EXPECT_EQ(v, 1000);
  // The whole text has to be one finite number: a trailing blank, a decimal comma or a bare "0x"
  // is enough to refuse it, and so is empty text.
  for (const char* bad : {"", "1 ", "nan", "0x", "1,5"}) EXPECT_FALSE(ParseStrictNumber(bad, v)) << bad;
}

}  // namespace
