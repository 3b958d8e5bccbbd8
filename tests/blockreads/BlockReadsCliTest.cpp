// korvane-cli drive read with --block-reads against the simulator on an RTU pseudo-terminal.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "Paths.h"
#include "Process.h"
#include "SimProcess.h"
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
  EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.output;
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

TEST(BlockReadsCli, DriveReadWithBlockReadsWritesTheSameFile) {
  // A drive that takes blocks, and one that refuses every read of more than two registers.
  for (const char* maxBlock : {"125", "2"}) {
    SimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.StartAllLinks(SampleEdsDir() + kSheet, {"--seed", "1", "--max-block", maxBlock}, error)) << error;
    TempDir dir;
    const std::string single = dir.File("single.kpf"), block = dir.File("block.kpf");
    CommandResult r = Cli({"drive", "read", "--all", "-o", single}, sim.Connect("serial"));
    ASSERT_EQ(r.exitCode, 0) << maxBlock << "\n" << r.output;
    r = Cli({"drive", "read", "--all", "-o", block, "--block-reads"}, sim.Connect("serial"));
    ASSERT_EQ(r.exitCode, 0) << maxBlock << "\n" << r.output;
    for (const std::string& name : Differences(single, block))
      EXPECT_TRUE(kLive.count(name) != 0) << "--max-block " << maxBlock << ": " << name << " differs";
  }
}

TEST(BlockReadsCli, TheOptionIsOfferedOnDriveCommands) {
  for (const char* command : {"read", "get", "write", "identify"}) {
    const CommandResult r = RunCommand({CliBinary(), "drive", command, "--help"}, 30000);
    EXPECT_EQ(r.exitCode, 0) << command;
    EXPECT_NE(r.out.find("--block-reads"), std::string::npos) << command << "\n" << r.out;
  }
}

}  // namespace
}  // namespace korvane
