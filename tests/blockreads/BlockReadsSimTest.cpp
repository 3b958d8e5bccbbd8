// Block reads against the simulated drive: every parameter of every sample sheet reads the same
// value with and without them, and a drive that refuses blocks is read one parameter at a time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CDriveSession.h"
#include "ChannelHolder.h"
#include "EdsFile.h"
#include "EdsReader.h"
#include "ParamInfo.h"
#include "Paths.h"
#include "SimProcess.h"

namespace korvane {
namespace {

using test::SampleEdsDir;
using test::SimProcess;

// The entries of params point into objects owned by eds, so they are valid only while eds lives.
// Moving a Sheet keeps them valid, because the sheet object itself stays where it is on the heap.
struct Sheet {
  std::unique_ptr<CEdsFile> eds;
  std::vector<const CParamInfo*> params;  // every parameter of the three maps
  std::set<std::string> live;             // parameters the simulator's motor model keeps moving
};

// Returns an empty Sheet when loading yields no object, so callers must check eds before use. The
// moving parameters are looked up by role in the loaded sheet, because the names may differ from
// sheet to sheet.
Sheet LoadSheet(const std::string& path) {
  Sheet sheet;
  std::vector<std::string> diagnostics;
  const EEdsLoadResult result = ReadEdsSheet(path, sheet.eds, &diagnostics);
  EXPECT_EQ(result, EDS_LOAD_OK) << path;
  if (!sheet.eds) return sheet;
  for (const auto* map : {&sheet.eds->GetNormalParams(), &sheet.eds->GetSystemParams(), &sheet.eds->GetHiddenParams()})
    for (const auto& [name, info] : *map) sheet.params.push_back(info.get());
  for (int role : {SYS_QUICK_STATUS, SYS_MOTOR_SPEED, SYS_MOTOR_TORQUE, SYS_MOTOR_CURRENT, SYS_OUTPUT_VOLTAGE,
                   SYS_BUS_VOLTAGE, SYS_MOTOR_TEMPERATURE, SYS_INVERTER_TEMPERATURE, SYS_DRIVE_STATUS})
    sheet.live.insert(sheet.eds->GetRoleParam(role));
  return sheet;
}

// Queues a read of every parameter and takes the completions in the order they come.
std::vector<CCommsRequest> ReadAll(CDriveSession& session, const std::vector<const CParamInfo*>& params) {
  size_t queued = 0;
  // Only accepted requests are counted; waiting for a refused one would run into the deadline.
  for (const CParamInfo* p : params)
    if (session.QueueDriveRead(p, 1)) ++queued;
  std::vector<CCommsRequest> taken;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // One wake-up can stand for several completions, so the inner loop drains them all before
  // waiting again. After 60 seconds the loop gives up, and the count check below reports what is
  // missing.
  while (taken.size() < queued && std::chrono::steady_clock::now() < deadline) {
    session.WaitCompletion(std::chrono::milliseconds(50));
    CCommsRequest r;
    while (session.NextCompletion(r) == 1) taken.push_back(r);
  }
  EXPECT_EQ(taken.size(), queued);
  return taken;
}

// Uses the same drive address as the serial choice, so one simulator can be reached over either
// link.
DriveConnectionChoice TcpChoice(const SimProcess& sim) {
  DriveConnectionChoice choice;
  choice.kind = COMMS_KIND_MODBUS_TCP;
  choice.tcpAddress = "127.0.0.1";
  choice.tcpPort = static_cast<uint16_t>(sim.TcpPort());
  choice.tcpDriveAddress = 10;
  return choice;
}

DriveConnectionChoice SerialChoice(const SimProcess& sim) {
  DriveConnectionChoice choice;
  choice.kind = COMMS_KIND_SERIAL;
  choice.serialPort = 10;
  choice.serialDevice = sim.PtyPath();
  choice.baudRate = 19200;
  choice.parity = PARITY_NONE;
  choice.serialDriveAddress = 10;
  return choice;
}

// Reads the whole sheet one parameter at a time and then in blocks over one connection and
// compares status, order and the bits of every value.
void ExpectBlocksReadAsSingles(CDriveSession& session, const Sheet& sheet, const std::string& what) {
  // Set explicitly, because the caller may have switched block reads on already.
  session.SetBlockReads(false);
  const std::vector<CCommsRequest> singles = ReadAll(session, sheet.params);
  session.SetBlockReads(true);
  const std::vector<CCommsRequest> blocks = ReadAll(session, sheet.params);
  ASSERT_EQ(blocks.size(), singles.size()) << what;
  // Keeps the comparison from passing on a nearly empty list, for instance when no read was
  // queued.
  ASSERT_GT(singles.size(), 100u) << what;
  for (size_t i = 0; i < singles.size(); ++i) {
    const CCommsRequest& s = singles[i];
    const CCommsRequest& b = blocks[i];
    // Results are paired by index, so one shifted completion would make the later comparisons
    // meaningless; the helper stops here.
    ASSERT_EQ(b.tag, s.tag) << what << ": completions in the same order";
    EXPECT_EQ(b.status, s.status) << what << " " << s.tag;
    // The motor model changes these between the two passes, so only their order and status are
    // compared.
    if (sheet.live.count(s.tag) != 0) continue;
    // Comparing bits tells 0.0 from -0.0 and accepts two identical NaNs, which == would get wrong
    // both ways.
    EXPECT_EQ(std::memcmp(&b.value, &s.value, sizeof(double)), 0)
        << what << " " << s.tag << ": " << b.value << " in a block, " << s.value << " alone";
  }
}

// Each sheet gets its own simulator, channel holder and session, so a refusal or setting can't
// carry over to the next sheet.
TEST(BlockReadsSim, EverySampleSheetReadsTheSameOverModbusTcp) {
  size_t sheets = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SampleEdsDir())) {
    if (entry.path().extension() != ".kpe") continue;
    ++sheets;
    const std::string path = entry.path().string();
    const Sheet sheet = LoadSheet(path);
    ASSERT_TRUE(sheet.eds) << path;
    SimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.StartAllLinks(path, {"--seed", "1"}, error)) << error;
    CChannelHolder holder;
    CDriveSession session(holder, nullptr, nullptr);
    ASSERT_TRUE(session.Connect(TcpChoice(sim)));
    ExpectBlocksReadAsSingles(session, sheet, entry.path().filename().string());
    // Equal values alone don't show that blocks were used, since a session that falls back to
    // single reads passes the comparison too. This flag tells the two apart.
    EXPECT_FALSE(session.BlockReadsRefused()) << path;
  }
  // Guards against a directory with few or no sheets, where the loop would pass without checking
  // much.
  EXPECT_GE(sheets, 6u);
}

TEST(BlockReadsSim, TheDemoSheetReadsTheSameOverRtu) {
  const std::string path = SampleEdsDir() + "zv-vector-sw3.7.kpe";
  const Sheet sheet = LoadSheet(path);
  ASSERT_TRUE(sheet.eds);
  SimProcess sim;
  std::string error;
  ASSERT_TRUE(sim.StartAllLinks(path, {"--seed", "1"}, error)) << error;
  CChannelHolder holder;
  CDriveSession session(holder, nullptr, nullptr);
  ASSERT_TRUE(session.Connect(SerialChoice(sim)));
  ExpectBlocksReadAsSingles(session, sheet, "RTU");
  EXPECT_FALSE(session.BlockReadsRefused());
}

// Runs over both links against one simulator, with a new session for each. The refusal belongs to
// the connection and is cleared by connecting again, while the choice made with SetBlockReads
// belongs to the session and stays.
TEST(BlockReadsSim, ADriveThatRefusesBlocksIsReadSinglyUntilDisconnected) {
  const std::string path = SampleEdsDir() + "zv-vector-sw3.7.kpe";
  const Sheet sheet = LoadSheet(path);
  ASSERT_TRUE(sheet.eds);
  SimProcess sim;
  std::string error;
  // Reads of more than one register are answered with exception 3.
  ASSERT_TRUE(sim.StartAllLinks(path, {"--seed", "1", "--max-block", "2"}, error)) << error;
  for (const bool serial : {false, true}) {
    const std::string what = serial ? "RTU" : "Modbus/TCP";
    CChannelHolder holder;
    CDriveSession session(holder, nullptr, nullptr);
    session.SetBlockReads(true);
    ASSERT_TRUE(session.Connect(serial ? SerialChoice(sim) : TcpChoice(sim))) << what;
    // Connecting alone doesn't reveal the limit; the flag is set only once reads have been made.
    EXPECT_FALSE(session.BlockReadsRefused()) << what;
    // The block pass must still deliver the single-read values, in the same order and with the
    // same status, although the drive refuses blocks.
    ExpectBlocksReadAsSingles(session, sheet, what);
    EXPECT_TRUE(session.BlockReadsRefused()) << what;
    // A new connection to the drive tries blocks again.
    ASSERT_TRUE(session.Connect(serial ? SerialChoice(sim) : TcpChoice(sim))) << what;
    EXPECT_FALSE(session.BlockReadsRefused()) << what;
    EXPECT_TRUE(session.GetBlockReads()) << what << ": the choice outlives the connection";
  }
}

}  // namespace
}  // namespace korvane
