// korvane-cli drive read with --block-reads against the simulator on an RTU pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "CliExit.h"
#include "Paths.h"
#include "Process.h"
#include "TempDir.h"

namespace korvane {
namespace {

using namespace korvane::test;

const std::string kSheet = "zv-vector-sw3.7.kpe";
// What the simulated motor keeps moving between two reads.
const std::set<std::string> kLive = {"MotorSpeed", "MotorTorque",      "MotorCurrent",        "OutputVoltage",
                                     "BusVoltage", "MotorTemperature", "InverterTemperature", "DriveStatus"};

CommandResult Cli(std::vector<std::string> args, const std::vector<std::string>& tail = {}) {
  args.insert(args.begin(), CliBinary());
  args.insert(args.end(), tail.begin(), tail.end());
  args.push_back("--eds-dir");
  args.push_back(SampleEdsDir());
  return RunCommand(args, 120000);
}

// Names whose values differ between two parameter files.
std::set<std::string> Differences(const std::string& a, const std::string& b) {
  const CommandResult r = Cli({"kpf", "diff", a, b, "--json"});
  EXPECT_TRUE(r.exitCode == kExitOk || r.exitCode == kExitDiffers) << r.output;
  std::set<std::string> names;
  const auto json = nlohmann::json::parse(r.out, nullptr, false);
  if (json.is_discarded()) {
    ADD_FAILURE() << r.out;
    return names;
  }
  for (const auto& d : json["different"]) names.insert(d["name"].get<std::string>());
  for (const char* only : {"onlyInA", "onlyInB"})
    for (const auto& n : json[only]) names.insert("only " + n.get<std::string>());
  return names;
}

// The longest function-3 read the simulator saw among `lines` of its log ("rtu <- 0A 03 ...").
int LongestRead(const std::vector<std::string>& lines) {
  int longest = 0;
  for (const std::string& line : lines) {
    unsigned address = 0, function = 0, hi = 0, lo = 0, countHi = 0, countLo = 0;
    if (std::sscanf(line.c_str(), "rtu <- %x %x %x %x %x %x", &address, &function, &hi, &lo, &countHi, &countLo) == 6 &&
        function == 3)
      longest = std::max(longest, static_cast<int>(countHi << 8 | countLo));
  }
  return longest;
}

TEST(BlockReadsCli, DriveReadWithBlockReadsWritesTheSameFile) {
  // A drive that takes blocks, and one that refuses every read of more than two registers.
  for (const int maxBlock : {125, 2}) {
    // Started here rather than through SimProcess: the test reads the simulator's frame log.
    Process sim;
    std::string error;
    ASSERT_TRUE(sim.StartUntil({SimBinary(), "--eds", SampleEdsDir() + kSheet, "--rtu-pty", "-", "--address", "10",
                                "--seed", "1", "--max-block", std::to_string(maxBlock), "--verbose"},
                               "ready", error, 10000, Stderr::kMerge))
        << error;
    const std::vector<std::string> serial = {"--serial", sim.Value("pty"), "--baud", "19200", "--parity", "none"};
    TempDir dir;
    const std::string single = dir.File("single.kpf"), block = dir.File("block.kpf");
    CommandResult r = Cli({"drive", "read", "--all", "-o", single}, serial);
    ASSERT_EQ(r.exitCode, kExitOk) << maxBlock << "\n" << r.output;
    EXPECT_LE(LongestRead(sim.CollectLines(500, 100000)), 2) << "without the option one parameter per request";
    r = Cli({"drive", "read", "--all", "-o", block, "--block-reads"}, serial);
    ASSERT_EQ(r.exitCode, kExitOk) << maxBlock << "\n" << r.output;
    EXPECT_GT(LongestRead(sim.CollectLines(500, 100000)), 2) << "--max-block " << maxBlock << ": blocks were asked for";
    for (const std::string& name : Differences(single, block))
      EXPECT_TRUE(kLive.count(name) != 0) << "--max-block " << maxBlock << ": " << name << " differs";
  }
}

TEST(BlockReadsCli, TheOptionIsOfferedOnDriveCommands) {
  for (const char* command : {"read", "get", "write", "identify"}) {
    const CommandResult r = RunCommand({CliBinary(), "drive", command, "--help"}, 30000);
    EXPECT_EQ(r.exitCode, kExitOk) << command;
    EXPECT_NE(r.out.find("--block-reads"), std::string::npos) << command << "\n" << r.out;
  }
}

}  // namespace
}  // namespace korvane
