// Reading a drive into a file and writing the file back must leave every register as it was,
// checked with an independent Modbus master (mbpoll) on the simulated demo drive: once as the
// drive comes, once after that master set the parameters to random values in their ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <regex>

#include "CliExit.h"
#include "EdsFile.h"
#include "EdsLibrary.h"
#include "ParamInfo.h"
#include "Paths.h"
#include "Process.h"
#include "SimProcess.h"
#include "TempDir.h"

using namespace korvane;
using korvane::test::CommandResult;
using korvane::test::RunCommand;
using korvane::test::SimProcess;
using korvane::test::TempDir;

namespace {

constexpr const char* kSheet = "zv-vector-sw3.7.kpe";

struct Target {
  std::string name;
  int reg = 0;
  int count = 1;
  const CParamInfo* info = nullptr;
};

std::vector<std::string> Master(int port, std::vector<std::string> args) {
  std::vector<std::string> argv{"mbpoll", "-m", "tcp", "-p", std::to_string(port), "-a", "10", "-1", "-q"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// The registers of a parameter as 16-bit words; empty when the read failed.
std::vector<long> ReadWords(int port, const Target& t) {
  const CommandResult r = RunCommand(
      Master(port, {"-r", std::to_string(t.reg - 40000), "-c", std::to_string(t.count), "-t", "4:hex", "127.0.0.1"}),
      10000);
  std::vector<long> words;
  if (r.exitCode != test::kExitOk) return words;
  const std::regex re("\\[(\\d+)\\]:\\s*0x([0-9A-Fa-f]+)");
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), re), end; it != end; ++it)
    words.push_back(std::stol((*it)[2], nullptr, 16));
  if (words.size() != static_cast<size_t>(t.count)) words.clear();
  return words;
}

bool WriteWords(int port, const Target& t, const std::vector<uint16_t>& words) {
  std::vector<std::string> args{"-r", std::to_string(t.reg - 40000), "-t", "4", "127.0.0.1"};
  for (uint16_t w : words) args.push_back(std::to_string(w));
  return RunCommand(Master(port, args), 10000).exitCode == test::kExitOk;
}

// A random raw value in the parameter's range for the model as register words (low word
// first for two-register types). Floats are kept on their display grid, which a file's text
// can carry; integers anywhere in the range.
std::vector<uint16_t> RandomWords(const Target& t, const std::string& size, std::mt19937& rng) {
  const CParamInfo& info = *t.info;
  double raw;
  if (info.IsEnumerated()) {
    const auto& entries = info.GetEntries();
    raw = entries[std::uniform_int_distribution<size_t>(0, entries.size() - 1)(rng)].value;
  } else {
    const CNumerParamInfo& n = *info.AsNumer();
    const double lo = n.GetMin(size), hi = n.GetMax(size);
    if (info.GetSecondaryType() == DT_FLOAT32) {
      const std::string& f = info.GetDisplayFormat();
      const size_t dot = f.find('.');
      const int p = dot == std::string::npos ? 0 : std::atoi(f.c_str() + dot + 1);
      const double unit = std::pow(10.0, -p);
      const long k = std::uniform_int_distribution<long>(static_cast<long>(std::ceil(lo / unit)),
                                                         static_cast<long>(std::floor(hi / unit)))(rng);
      const float v = static_cast<float>(k * unit);
      uint32_t bits;
      std::memcpy(&bits, &v, 4);
      return {static_cast<uint16_t>(bits & 0xFFFF), static_cast<uint16_t>(bits >> 16)};
    }
    raw = static_cast<double>(
        std::uniform_int_distribution<long long>(static_cast<long long>(lo), static_cast<long long>(hi))(rng));
  }
  const uint32_t bits = static_cast<uint32_t>(static_cast<int64_t>(raw));
  // An 8-bit value is the register's low byte, with the high byte 0.
  if (info.GetSecondaryType() == DT_SIGNED_INT8) return {static_cast<uint16_t>(bits & 0xFF)};
  if (t.count == 2) return {static_cast<uint16_t>(bits & 0xFFFF), static_cast<uint16_t>(bits >> 16)};
  return {static_cast<uint16_t>(bits & 0xFFFF)};
}

class DriveRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sim_.StartAllLinks(test::SampleEdsDir() + kSheet, {"--seed", "7"}, error)) << error;
    ASSERT_TRUE(library_.ScanFiles({test::SampleEdsDir() + kSheet}));
    ASSERT_EQ(library_.LoadSheet(test::SampleEdsDir() + kSheet, sheet_), EDS_LOAD_OK);
    size_ = sheet_->FindModel(static_cast<uint8_t>(sim_.Model()))->size;
    // Every parameter the file carries to the drive.
    for (const auto& [name, info] : sheet_->GetNormalParams()) {
      if (info->GetAccess() != READ_WRITE) continue;
      const int count = RegisterCount(info->GetSecondaryType());
      if (count < 1 || count > 2) continue;
      targets_.push_back(Target{name, info->GetModbusAddress(), count, info.get()});
    }
    ASSERT_GT(targets_.size(), 50u);
  }
  void TearDown() override {
    if (sheet_) library_.ReleaseSheet(sheet_);
    sim_.Stop();
  }

  std::map<std::string, std::vector<long>> Snapshot() {
    std::map<std::string, std::vector<long>> words;
    for (const Target& t : targets_) {
      words[t.name] = ReadWords(sim_.TcpPort(), t);
      EXPECT_FALSE(words[t.name].empty()) << "mbpoll could not read " << t.name;
    }
    return words;
  }

  CommandResult Cli(std::vector<std::string> args) {
    std::vector<std::string> argv{test::CliBinary(), "drive"};
    argv.insert(argv.end(), args.begin(), args.end());
    for (const std::string& a : sim_.Connect("tcp")) argv.push_back(a);
    return RunCommand(argv, 120000);
  }

  // drive read --all, then drive write --verify of that file: no difference, no register moved.
  void ExpectRoundTripLeavesDriveUnchanged(const std::string& label) {
    const auto before = Snapshot();
    const std::string file = dir_.File(label + ".kpf");
    CommandResult r = Cli({"read", "--all", "-o", file});
    ASSERT_EQ(r.exitCode, test::kExitOk) << label << ": " << r.err;
    r = Cli({"write", file, "--yes", "--verify"});
    EXPECT_EQ(r.exitCode, test::kExitOk) << label << ": " << r.out << r.err;
    EXPECT_NE(r.out.find(": 0 differ"), std::string::npos) << label << ": " << r.out;
    EXPECT_EQ(r.out.find("differs:"), std::string::npos) << label << ": " << r.out;
    const auto after = Snapshot();
    for (const Target& t : targets_) {
      EXPECT_EQ(after.at(t.name), before.at(t.name)) << label << ": " << t.name << " (register " << t.reg << ")";
    }
  }

  TempDir dir_;
  SimProcess sim_;
  CEdsLibrary library_;
  const CEdsFile* sheet_ = nullptr;
  std::string size_;
  std::vector<Target> targets_;
};

TEST_F(DriveRoundTrip, ReadThenWriteBackLeavesEveryRegisterAsItWas) {
  ExpectRoundTripLeavesDriveUnchanged("untouched");

  // Another master sets the parameters to random values within their ranges; the drive may
  // refuse some combinations (those keep their value).
  std::mt19937 rng(20261215);
  int written = 0;
  for (const Target& t : targets_) {
    if (t.info->IsEnumerated() && t.info->GetEntries().empty()) continue;
    if (WriteWords(sim_.TcpPort(), t, RandomWords(t, size_, rng))) ++written;
  }
  EXPECT_GT(written, static_cast<int>(targets_.size()) / 2);
  ExpectRoundTripLeavesDriveUnchanged("randomised");
}

}  // namespace
