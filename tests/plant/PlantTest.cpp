// korvane-cli plant backup / diff / restore against simulated drives, with an independent
// Modbus master (mbpoll) changing a drive behind the program's back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "CliExit.h"
#include "DocSheets.h"
#include "Paths.h"
#include "Peers.h"
#include "Process.h"
#include "SimProcess.h"
#include "TempDir.h"

using namespace korvane;
using namespace korvane::testing;
using korvane::test::CommandResult;
using korvane::test::RunCommand;
using korvane::test::SimProcess;
using korvane::test::TempDir;
using Json = nlohmann::ordered_json;

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// AccelTime of the test sheet: register 41001, tenths of a second.
constexpr int kAccelRegister = 41001;

// The drives of a small plant, each a simulator of its own on Modbus/TCP at unit 10. The plant
// library holds the drive type of "Small" and "Large Pump/2"; the "Other" drive's type is
// only in a second directory, so for the plant it has no data sheet.
class PlantCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_ + "/eds");
    std::filesystem::create_directory(dir_ + "/foreign");
    WriteText(dir_ + "/eds/doc_10.kpe", SheetText(DocSheet(1.0, {{1, "0.75", "Small"}, {2, "1.5", "Large Pump/2"}})));
    SheetSpec other = DocSheet(1.0, {{1, "7.5", "Other"}});
    other.driveType = 6;
    other.typeName = "Other Drive";
    WriteText(dir_ + "/foreign/other_10.kpe", SheetText(other));
  }

  // A simulator of `sheet` (in eds/ or foreign/) as `model`, on `port` (0: any free one).
  std::unique_ptr<SimProcess> StartDrive(const std::string& sheet, int model, int port = 0) {
    auto sim = std::make_unique<SimProcess>();
    std::string error;
    const bool started = sim->Start({"--eds", dir_ + "/" + sheet, "--model", std::to_string(model), "--tcp",
                                     std::to_string(port), "--address", "10"},
                                    error);
    EXPECT_TRUE(started) << error;
    return started ? std::move(sim) : nullptr;
  }

  // What a scan reports of a drive on Modbus/TCP at `port`, unit 10: the identity as the
  // program identifies it, with the link's keys.
  Json Hit(int port) {
    const CommandResult r = Cli({"drive", "identify", "--json", "--tcp", "127.0.0.1:" + std::to_string(port),
                                 "--address", "10", "--eds-dir", dir_ + "/eds"});
    Json hit = Json::parse(r.out, nullptr, false);
    EXPECT_TRUE(hit.is_object()) << test::Describe(r);
    if (!hit.is_object()) hit = Json::object();
    hit["link"] = "tcp";
    hit["host"] = "127.0.0.1";
    hit["port"] = port;
    hit["unit"] = 10;
    hit["answer"] = "identified";
    return hit;
  }

  // A scan file of these drives.
  std::string ScanFile(const std::vector<Json>& hits) {
    const std::string path = dir_ + "/scan.json";
    WriteText(path, Json{{"drives", hits}, {"failures", Json::array()}, {"probed", hits.size()}}.dump(2));
    return path;
  }

  CommandResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), test::CliBinary());
    return RunCommand(args, 60000);
  }
  CommandResult Run(const std::string& command, std::vector<std::string> args) {
    args.insert(args.begin(), {"plant", command});
    args.insert(args.end(), {"--eds-dir", dir_ + "/eds"});
    return Cli(args);
  }

  // Another master on the line: mbpoll reads or writes one holding register of unit 10.
  static CommandResult Mbpoll(int port, int reg, const std::vector<std::string>& values = {}) {
    std::vector<std::string> argv{"mbpoll", "-m",       "tcp", "-p", std::to_string(port),        "-a",
                                  "10",     "-1",       "-q",  "-r", std::to_string(reg - 40000), "-t",
                                  "4",      "127.0.0.1"};
    argv.insert(argv.end(), values.begin(), values.end());
    return RunCommand(argv, 10000);
  }
  static std::string ReadRegister(int port, int reg) {
    const CommandResult r = Mbpoll(port, reg);
    const size_t colon = r.out.find("]:");
    if (r.exitCode != 0 || colon == std::string::npos) return "mbpoll failed: " + r.output;
    std::istringstream in(r.out.substr(colon + 2));
    std::string value;
    in >> value;
    return value;
  }

  Json Manifest() { return Json::parse(ReadText(backup_ + "/plant.json"), nullptr, false); }

  TempDir tmp_;
  std::string dir_ = tmp_.Path();
  std::string backup_ = dir_ + "/backup";
};

// The drive entries of a plant command's JSON by address.
std::map<std::string, Json> ByAddress(const std::string& out) {
  std::map<std::string, Json> drives;
  const Json j = Json::parse(out, nullptr, false);
  if (!j.is_object() || !j.contains("drives")) return drives;
  for (const Json& d : j["drives"]) drives[d["address"].get<std::string>()] = d;
  return drives;
}

std::string Address(int port) { return "127.0.0.1:" + std::to_string(port) + "/10"; }

TEST_F(PlantCommands, BackupThenAChangeByAnotherMasterIsFoundAndRestored) {
  KORVANE_REQUIRE_PEER(test::ProbeProblem({"mbpoll", "-h"}, "mbpoll", "mbpoll"));
  auto small = StartDrive("eds/doc_10.kpe", 1);
  auto large = StartDrive("eds/doc_10.kpe", 2);
  auto other = StartDrive("foreign/other_10.kpe", 1);
  ASSERT_TRUE(small && large && other);
  const int smallPort = small->TcpPort(), largePort = large->TcpPort(), otherPort = other->TcpPort();
  const std::string scan = ScanFile({Hit(smallPort), Hit(otherPort), Hit(largePort)});

  CommandResult r = Run("backup", {"--from", scan, "-o", backup_});
  ASSERT_EQ(r.exitCode, test::kExitOk) << test::Describe(r);
  EXPECT_NE(r.out.find("2 read, 0 failed, 1 skipped"), std::string::npos) << r.out;
  const Json manifest = Manifest();
  ASSERT_TRUE(manifest.is_object()) << ReadText(backup_ + "/plant.json");
  EXPECT_EQ(manifest["format"], 1);
  ASSERT_EQ(manifest["drives"].size(), 3u);
  // In the scan's order, each with its file named by host, port, unit and model.
  const Json& s = manifest["drives"][0];
  EXPECT_EQ(s["status"], "read");
  EXPECT_EQ(s["file"], "127.0.0.1_" + std::to_string(smallPort) + "-10-Small.kpf");
  EXPECT_EQ(s["whole"], true);
  EXPECT_EQ(s["model"], 1);
  EXPECT_TRUE(s["time"].is_string());
  const Json& o = manifest["drives"][1];
  EXPECT_EQ(o["status"], "skipped");
  EXPECT_TRUE(o["file"].is_null());
  EXPECT_NE(o["reason"].get<std::string>().find("no data sheet supports this drive type"), std::string::npos) << o;
  const Json& l = manifest["drives"][2];
  EXPECT_EQ(l["status"], "read");
  EXPECT_EQ(l["file"], "127.0.0.1_" + std::to_string(largePort) + "-10-Large_Pump_2.kpf");
  for (const Json* d : {&s, &l})
    EXPECT_TRUE(std::filesystem::is_regular_file(backup_ + "/" + (*d)["file"].get<std::string>())) << *d;

  // Nothing changed yet.
  r = Run("diff", {backup_});
  EXPECT_EQ(r.exitCode, test::kExitOk) << test::Describe(r);
  EXPECT_NE(r.out.find("No differences."), std::string::npos) << r.out;

  // Another master sets the small drive's AccelTime to 12.3 s.
  ASSERT_EQ(Mbpoll(smallPort, kAccelRegister, {"123"}).exitCode, 0);
  r = Run("diff", {backup_, "--json"});
  EXPECT_EQ(r.exitCode, test::kExitDiffers) << test::Describe(r);
  auto drives = ByAddress(r.out);
  ASSERT_EQ(drives.size(), 3u) << r.out;
  const Json& changed = drives[Address(smallPort)];
  EXPECT_EQ(changed["result"], "differs");
  ASSERT_EQ(changed["differences"].size(), 1u) << changed;
  EXPECT_EQ(changed["differences"][0]["name"], "AccelTime");
  EXPECT_EQ(changed["differences"][0]["backup"], "5.0 s");
  EXPECT_EQ(changed["differences"][0]["drive"], "12.3 s");
  EXPECT_EQ(drives[Address(largePort)]["result"], "same");
  EXPECT_EQ(drives[Address(otherPort)]["result"], "not-backed-up");

  r = Run("restore", {backup_, "--yes", "--verify"});
  EXPECT_EQ(r.exitCode, test::kExitOk) << test::Describe(r);
  EXPECT_EQ(ReadRegister(smallPort, kAccelRegister), "50");
  r = Run("diff", {backup_});
  EXPECT_EQ(r.exitCode, test::kExitOk) << test::Describe(r);
  EXPECT_NE(r.out.find("No differences."), std::string::npos) << r.out;
}

TEST_F(PlantCommands, RestoreWritesNothingToADriveWhoseModelChanged) {
  KORVANE_REQUIRE_PEER(test::ProbeProblem({"mbpoll", "-h"}, "mbpoll", "mbpoll"));
  auto first = StartDrive("eds/doc_10.kpe", 1);
  auto second = StartDrive("eds/doc_10.kpe", 1);
  ASSERT_TRUE(first && second);
  const int firstPort = first->TcpPort(), secondPort = second->TcpPort();
  CommandResult r = Run("backup", {"--from", ScanFile({Hit(firstPort), Hit(secondPort)}), "-o", backup_});
  ASSERT_EQ(r.exitCode, test::kExitOk) << test::Describe(r);

  // The first drive is replaced by another model at the same address; both are changed.
  first->Stop();
  first = StartDrive("eds/doc_10.kpe", 2, firstPort);
  ASSERT_TRUE(first);
  ASSERT_EQ(Mbpoll(firstPort, kAccelRegister, {"77"}).exitCode, 0);
  ASSERT_EQ(Mbpoll(secondPort, kAccelRegister, {"88"}).exitCode, 0);

  r = Run("diff", {backup_, "--json"});
  EXPECT_EQ(r.exitCode, test::kExitDiffers) << test::Describe(r);
  auto drives = ByAddress(r.out);
  EXPECT_EQ(drives[Address(firstPort)]["result"], "identity-changed") << r.out;
  EXPECT_EQ(drives[Address(firstPort)]["drive"]["model"], 2) << r.out;
  EXPECT_EQ(drives[Address(secondPort)]["result"], "differs") << r.out;

  r = Run("restore", {backup_, "--yes", "--json"});
  EXPECT_EQ(r.exitCode, test::kExitDiffers) << test::Describe(r);
  drives = ByAddress(r.out);
  EXPECT_EQ(drives[Address(firstPort)]["result"], "identity-changed") << r.out;
  EXPECT_EQ(drives[Address(secondPort)]["result"], "written") << r.out;
  EXPECT_EQ(ReadRegister(firstPort, kAccelRegister), "77");
  EXPECT_EQ(ReadRegister(secondPort, kAccelRegister), "50");
}

TEST_F(PlantCommands, OneDriveThatDoesNotAnswerDoesNotStopTheOthers) {
  auto drive = StartDrive("eds/doc_10.kpe", 1);
  ASSERT_TRUE(drive);
  // A drive the scan saw on a port where nobody listens any more, listed first.
  auto gone = StartDrive("eds/doc_10.kpe", 1);
  ASSERT_TRUE(gone);
  const Json goneHit = Hit(gone->TcpPort());
  gone->Stop();
  const std::string scan = ScanFile({goneHit, Hit(drive->TcpPort())});

  CommandResult r = Run("backup", {"--from", scan, "-o", backup_});
  EXPECT_EQ(r.exitCode, test::kExitComms) << test::Describe(r);
  EXPECT_NE(r.out.find("1 read, 1 failed, 0 skipped"), std::string::npos) << r.out;
  const Json manifest = Manifest();
  ASSERT_TRUE(manifest.is_object());
  EXPECT_EQ(manifest["drives"][0]["status"], "failed");
  EXPECT_TRUE(manifest["drives"][0]["file"].is_null());
  EXPECT_FALSE(manifest["drives"][0]["reason"].get<std::string>().empty());
  EXPECT_EQ(manifest["drives"][1]["status"], "read");

  // A second backup into the same folder needs --force.
  r = Run("backup", {"--from", scan, "-o", backup_});
  EXPECT_EQ(r.exitCode, test::kExitFile) << test::Describe(r);
  EXPECT_NE(r.err.find("give --force"), std::string::npos) << r.err;
}

// What is wrong with a manifest (or the command) is named before any drive is asked anything.
TEST_F(PlantCommands, ManifestErrorsNameTheFileAndTheKey) {
  const std::string good = R"({"link": "serial", "device": "/dev/null", "baud": 19200, "parity": "even",
    "address": 10, "answer": "identified", "driveType": 1, "model": 1, "softwareVersion": 1.0,
    "file": "10-Small.kpf", "time": "2026-12-18T05:00:00Z", "whole": true, "status": "read", "reason": null})";
  const auto entry = [&](const std::string& key, const std::string& value) {
    Json j = Json::parse(good);
    if (value.empty())
      j.erase(key);
    else
      j[key] = Json::parse(value);
    return Json{{"format", 1}, {"drives", {j}}}.dump();
  };
  struct Case {
    const char* label;
    std::string manifest;  // empty: no manifest at all
    std::vector<std::string> command;
    int exit;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"no manifest", "", {"diff"}, test::kExitFile, "plant.json"},
      {"not JSON", "{\"format\": 1, ", {"diff"}, test::kExitUsage, "plant.json: not JSON"},
      {"another format", R"({"format": 2, "drives": []})", {"diff"}, test::kExitUsage, "plant.json: format"},
      {"no drive list", R"({"format": 1})", {"diff"}, test::kExitUsage, "plant.json: drives: expected a list"},
      {"missing key", entry("baud", ""), {"diff"}, test::kExitUsage, "plant.json: drives[0].baud: missing"},
      {"bad parity", entry("parity", "\"mark\""), {"diff"}, test::kExitUsage, "drives[0].parity: \"mark\" is none of"},
      {"address out of range", entry("address", "300"), {"diff"}, test::kExitUsage, "drives[0].address: expected"},
      {"file outside", entry("file", "\"../x.kpf\""), {"diff"}, test::kExitUsage, "drives[0].file:"},
      {"unknown link", entry("link", "\"can\""), {"restore", "--yes"}, test::kExitUsage, "drives[0].link:"},
      {"no --yes", Json{{"format", 1}, {"drives", Json::array()}}.dump(), {"restore"}, test::kExitUsage, "give --yes"},
      {"unknown --only",
       entry("file", "\"10-Small.kpf\""),
       {"restore", "--yes", "--only", "11"},
       test::kExitUsage,
       "--only 11: no drive of the backup"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(backup_);
    std::filesystem::create_directory(backup_);
    if (!c.manifest.empty()) WriteText(backup_ + "/plant.json", c.manifest);
    std::vector<std::string> args{backup_};
    args.insert(args.end(), c.command.begin() + 1, c.command.end());
    const CommandResult r = Run(c.command.front(), args);
    EXPECT_EQ(r.exitCode, c.exit) << c.label << ": " << test::Describe(r);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.label << ": " << r.err;
  }
}

}  // namespace
