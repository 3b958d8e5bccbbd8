// korvane-cli plant backup / diff / restore against simulated drives, with an independent
// Modbus master (mbpoll) changing a drive behind the program's back.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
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

// AccelTime of the test sheet: register 41001, tenths of a second.
constexpr int kAccelRegister = 41001;

// The drives of a small plant on one simulator: on its RTU line every drive answers its own
// address, on its Modbus/TCP port each is a unit id. The plant library holds the drive type of
// "Small" and "Large Pump/2"; the "Other" drive's type is only in a second directory, so for
// the plant it has no data sheet.
class PlantCommands : public ::testing::Test {
 protected:
  // Two sheet directories make two kinds of drive. Run and Scan pass only eds/ as --eds-dir, so a
  // drive simulated from foreign/ answers on the line but has no sheet to be read with. The model
  // name "Large Pump/2" carries a space and a slash on purpose, to exercise the naming of backup
  // files.
  void SetUp() override {
    std::filesystem::create_directory(dir_ + "/eds");
    std::filesystem::create_directory(dir_ + "/foreign");
    test::WriteFile(dir_ + "/eds/doc_10.kpe",
                    SheetText(DocSheet(1.0, {{1, "0.75", "Small"}, {2, "1.5", "Large Pump/2"}})));
    // The drive type has to differ from that of the sheet in eds/, or that sheet would fit this
    // drive too and the backup would not skip it.
    SheetSpec other = DocSheet(1.0, {{1, "7.5", "Other"}});
    other.driveType = 6;
    other.typeName = "Other Drive";
    test::WriteFile(dir_ + "/foreign/other_10.kpe", SheetText(other));
  }

  // "ADDRESS:SHEET:MODEL" for --drive, the sheet in eds/ or foreign/.
  std::string Drive(int address, const std::string& sheet, int model) const {
    return std::to_string(address) + ":" + dir_ + "/" + sheet + ":" + std::to_string(model);
  }

  // The drives drive scan finds with `options` (and the plant's library), as its JSON lists them.
  Json Scan(std::vector<std::string> options) {
    // The fixed arguments go in front, so the caller's options end up after the library directory.
    options.insert(options.begin(), {"drive", "scan", "--json", "--eds-dir", dir_ + "/eds"});
    const CommandResult r = Cli(options);
    // Parsing with exceptions turned off gives a discarded value for bad output. That value is not
    // an object, so the expectation below reports the command's output instead of an exception
    // ending the test.
    const Json scan = Json::parse(r.out, nullptr, false);
    EXPECT_TRUE(scan.is_object() && scan.contains("drives")) << test::Describe(r);
    // A failed scan gives an empty array, which the callers that count the drives notice before
    // they index into it.
    return scan.is_object() && scan.contains("drives") ? scan["drives"] : Json::array();
  }
  Json TcpScan(int port, const std::string& units) {
    return Scan({"--tcp", "127.0.0.1:" + std::to_string(port), "--units", units});
  }

  // A scan file of these drives, as drive scan --json writes it.
  std::string ScanFile(const Json& drives) {
    // The path is fixed, so a second call in one test replaces the first scan file.
    const std::string path = dir_ + "/scan.json";
    test::WriteFile(path, Json{{"drives", drives}, {"failures", Json::array()}, {"probed", drives.size()}}.dump(2));
    return path;
  }

  CommandResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), test::CliBinary());
    return RunCommand(args, 60000);
  }
  CommandResult Run(const std::string& command, std::vector<std::string> args) {
    // The final command line is the binary, "plant", the command, the caller's arguments and then
    // --eds-dir. The caller's arguments can therefore start with the backup directory.
    args.insert(args.begin(), {"plant", command});
    args.insert(args.end(), {"--eds-dir", dir_ + "/eds"});
    return Cli(args);
  }

  // Another master: mbpoll reads or writes one holding register of a unit on Modbus/TCP.
  static CommandResult Mbpoll(int port, int unit, int reg, const std::vector<std::string>& values = {}) {
    // With no values after the host mbpoll reads the register; with values it writes them. Its -t
    // 4 selects holding registers, -1 makes it poll once instead of repeating, and -r takes a
    // reference without the leading 4, so 41001 is passed as 1001.
    std::vector<std::string> argv{"mbpoll",
                                  "-m",
                                  "tcp",
                                  "-p",
                                  std::to_string(port),
                                  "-a",
                                  std::to_string(unit),
                                  "-1",
                                  "-q",
                                  "-r",
                                  std::to_string(reg - 40000),
                                  "-t",
                                  "4",
                                  "127.0.0.1"};
    argv.insert(argv.end(), values.begin(), values.end());
    return RunCommand(argv, 10000);
  }
  // Picks the value out of a line such as "[1001]: 50": it skips past "]:" and extracts one word,
  // which drops the blanks around it. A failure comes back as text that equals no number, so the
  // caller's comparison fails and prints what mbpoll said.
  static std::string ReadRegister(int port, int unit, int reg) {
    const CommandResult r = Mbpoll(port, unit, reg);
    const size_t colon = r.out.find("]:");
    if (r.exitCode != 0 || colon == std::string::npos) return "mbpoll failed: " + r.output;
    std::istringstream in(r.out.substr(colon + 2));
    std::string value;
    in >> value;
    return value;
  }

  // A missing or damaged manifest gives a value that is not an object. Tests check is_object()
  // before they look up keys.
  Json Manifest() { return Json::parse(test::ReadFile(backup_ + "/plant.json"), nullptr, false); }

  // Members are initialised in the order of declaration, so tmp_ must stay before dir_ and dir_
  // before backup_. SetUp does not create backup_; the backup command does, or the test itself
  // where it writes its own manifest.
  TempDir tmp_;
  std::string dir_ = tmp_.Path();
  std::string backup_ = dir_ + "/backup";
};

// The drive entries of a plant command's JSON by address.
std::map<std::string, Json> ByAddress(const std::string& out) {
  // Output that is not the expected JSON gives an empty map. Looking up an absent address with []
  // adds a null entry, so comparing its "result" fails as an expectation, while get<std::string>()
  // on it throws. Two entries with one address would collapse into one.
  std::map<std::string, Json> drives;
  const Json j = Json::parse(out, nullptr, false);
  if (!j.is_object() || !j.contains("drives")) return drives;
  for (const Json& d : j["drives"]) drives[d["address"].get<std::string>()] = d;
  return drives;
}

// The key of a Modbus/TCP drive in the JSON of diff and restore. A drive on a serial line is keyed
// by its bare address, such as "1", and a Meshlane drive by host and port without a unit.
std::string TcpAddress(int port, int unit) { return "127.0.0.1:" + std::to_string(port) + "/" + std::to_string(unit); }

// The program works through the simulator's serial line while mbpoll reaches the same drives on
// the TCP port. The change and the final check therefore do not depend on the program's own
// reading and writing.
TEST_F(PlantCommands, OnALineABackupFindsAChangeByAnotherMasterAndRestoresIt) {
  KORVANE_REQUIRE_PEER(test::ProbeProblem({"mbpoll", "-h"}, "mbpoll", "mbpoll"));
  SimProcess sim;
  std::string error;
  ASSERT_TRUE(sim.StartDrives(
      {Drive(1, "eds/doc_10.kpe", 1), Drive(2, "foreign/other_10.kpe", 1), Drive(3, "eds/doc_10.kpe", 2)}, {}, error))
      << error;
  // The backup scans the line itself.
  CommandResult r = Run(
      "backup", {"--scan", "--serial " + sim.PtyPath() + " --baud 19200 --parity none --addresses 1-4 --timeout-ms 100",
                 "-o", backup_, "--block-reads"});
  // A skipped drive does not spoil the exit code. Four addresses are probed but three drives
  // counted, because nobody answers at address 4.
  ASSERT_EQ(r.exitCode, test::kExitOk) << test::Describe(r);
  EXPECT_NE(r.out.find("2 read, 0 failed, 1 skipped"), std::string::npos) << r.out;
  const Json manifest = Manifest();
  // The manifest is const, and looking up an absent key or index in a const JSON value is
  // undefined, so its shape is asserted before anything is indexed.
  ASSERT_TRUE(manifest.is_object()) << test::ReadFile(backup_ + "/plant.json");
  EXPECT_EQ(manifest["format"], 1);
  ASSERT_EQ(manifest["drives"].size(), 3u);
  // In the scan's order, each with its file named by address and model.
  const Json& small = manifest["drives"][0];
  EXPECT_EQ(small["status"], "read");
  EXPECT_EQ(small["file"], "1-Small.kpf");
  EXPECT_EQ(small["whole"], true);
  EXPECT_EQ(small["model"], 1);
  EXPECT_EQ(small["device"], sim.PtyPath());
  EXPECT_TRUE(small["time"].is_string());
  const Json& other = manifest["drives"][1];
  // Drive 2 answered the scan but has no sheet in eds/. It stays in the manifest with a null file
  // and a reason, so the list still shows the whole plant.
  EXPECT_EQ(other["status"], "skipped");
  EXPECT_TRUE(other["file"].is_null());
  EXPECT_NE(other["reason"].get<std::string>().find("no data sheet supports this drive type"), std::string::npos)
      << other;
  const Json& large = manifest["drives"][2];
  EXPECT_EQ(large["status"], "read");
  // The space and the slash of "Large Pump/2" both become underscores; a slash left in place would
  // name a subdirectory.
  EXPECT_EQ(large["file"], "3-Large_Pump_2.kpf");
  for (const Json* d : {&small, &large})
    EXPECT_TRUE(std::filesystem::is_regular_file(backup_ + "/" + (*d)["file"].get<std::string>())) << *d;

  // Nothing changed yet.
  r = Run("diff", {backup_});
  // Drive 2 has no file in the backup, and that alone does not count as a difference for the exit
  // code.
  EXPECT_EQ(r.exitCode, test::kExitOk) << test::Describe(r);
  EXPECT_NE(r.out.find("No differences."), std::string::npos) << r.out;

  // Another master, on the simulator's Modbus/TCP port, sets the small drive's AccelTime to 12.3 s.
  ASSERT_EQ(Mbpoll(sim.TcpPort(), 1, kAccelRegister, {"123"}).exitCode, 0);
  r = Run("diff", {backup_, "--json"});
  // A difference has its own exit code, so a script can tell it from success without reading the
  // output.
  EXPECT_EQ(r.exitCode, test::kExitDiffers) << test::Describe(r);
  auto drives = ByAddress(r.out);
  ASSERT_EQ(drives.size(), 3u) << r.out;
  EXPECT_EQ(drives["1"]["result"], "differs");
  // Exactly one difference shows that the other parameters of the drive were compared and found
  // equal.
  ASSERT_EQ(drives["1"]["differences"].size(), 1u) << drives["1"];
  EXPECT_EQ(drives["1"]["differences"][0]["name"], "AccelTime");
  // Both sides are given as display texts with the unit: raw 50 in tenths is "5.0 s" and raw 123
  // is "12.3 s".
  EXPECT_EQ(drives["1"]["differences"][0]["backup"], "5.0 s");
  EXPECT_EQ(drives["1"]["differences"][0]["drive"], "12.3 s");
  // The skipped drive is listed with a result of its own, which is why three entries are expected
  // above.
  EXPECT_EQ(drives["2"]["result"], "not-backed-up");
  EXPECT_EQ(drives["3"]["result"], "same");

  r = Run("restore", {backup_, "--yes", "--verify"});
  EXPECT_EQ(r.exitCode, test::kExitOk) << test::Describe(r);
  // Reads the register with mbpoll, so the proof that 5.0 s is back as raw 50 does not rest on the
  // program's own --verify.
  EXPECT_EQ(ReadRegister(sim.TcpPort(), 1, kAccelRegister), "50");
  r = Run("diff", {backup_});
  EXPECT_EQ(r.exitCode, test::kExitOk) << test::Describe(r);
  EXPECT_NE(r.out.find("No differences."), std::string::npos) << r.out;
}

// Restore compares the identity of a drive with the backup before writing. A drive that fails this
// is left as it is, while the others are still restored.
TEST_F(PlantCommands, RestoreWritesNothingToADriveWhoseModelChanged) {
  KORVANE_REQUIRE_PEER(test::ProbeProblem({"mbpoll", "-h"}, "mbpoll", "mbpoll"));
  auto sim = std::make_unique<SimProcess>();
  std::string error;
  ASSERT_TRUE(sim->StartDrives({Drive(1, "eds/doc_10.kpe", 1), Drive(2, "eds/doc_10.kpe", 1)}, {}, error)) << error;
  // The port is kept because the second simulator must listen on the same one: the manifest
  // identifies the drives by host, port and unit.
  const int port = sim->TcpPort();
  // Unit 3 is scanned but has no drive. It appears neither as failed nor as skipped, hence 2 read
  // and 0 of both others.
  CommandResult r = Run("backup", {"--from", ScanFile(TcpScan(port, "1-3")), "-o", backup_});
  ASSERT_EQ(r.exitCode, test::kExitOk) << test::Describe(r);
  EXPECT_NE(r.out.find("2 read, 0 failed, 0 skipped"), std::string::npos) << r.out;
  // In the file name the colon before the port becomes an underscore and the slash before the unit
  // a dash.
  EXPECT_TRUE(std::filesystem::exists(backup_ + "/127.0.0.1_" + std::to_string(port) + "-1-Small.kpf")) << r.out;

  // The drive at unit 1 is replaced by another model; then both drives are changed.
  sim->Stop();
  // The old simulator is stopped first, since its successor needs the port to be free.
  sim = std::make_unique<SimProcess>();
  // Unit 1 keeps its sheet and drive type and changes from model 1 to model 2, so the model alone
  // makes the identity differ. Unit 2 stays as it was.
  ASSERT_TRUE(sim->Start({"--tcp", std::to_string(port), "--drive", Drive(1, "eds/doc_10.kpe", 2), "--drive",
                          Drive(2, "eds/doc_10.kpe", 1)},
                         error))
      << error;
  // Each drive gets a value that is not in the backup, and a different one, so the reads after the
  // restore tell a written drive from an untouched one.
  ASSERT_EQ(Mbpoll(port, 1, kAccelRegister, {"77"}).exitCode, 0);
  ASSERT_EQ(Mbpoll(port, 2, kAccelRegister, {"88"}).exitCode, 0);

  r = Run("diff", {backup_, "--json"});
  EXPECT_EQ(r.exitCode, test::kExitDiffers) << test::Describe(r);
  auto drives = ByAddress(r.out);
  EXPECT_EQ(drives[TcpAddress(port, 1)]["result"], "identity-changed") << r.out;
  // The entry also carries what the drive says of itself now: model 2, where the backup was taken
  // from model 1.
  EXPECT_EQ(drives[TcpAddress(port, 1)]["drive"]["model"], 2) << r.out;
  EXPECT_EQ(drives[TcpAddress(port, 2)]["result"], "differs") << r.out;

  r = Run("restore", {backup_, "--yes", "--json"});
  // The exit code reports the drive that was refused, although the other one was written
  // successfully.
  EXPECT_EQ(r.exitCode, test::kExitDiffers) << test::Describe(r);
  drives = ByAddress(r.out);
  EXPECT_EQ(drives[TcpAddress(port, 1)]["result"], "identity-changed") << r.out;
  EXPECT_EQ(drives[TcpAddress(port, 2)]["result"], "written") << r.out;
  // Unit 1 still holds 77, so nothing was written to it; unit 2 went from 88 back to the 50 of the
  // backup.
  EXPECT_EQ(ReadRegister(port, 1, kAccelRegister), "77");
  EXPECT_EQ(ReadRegister(port, 2, kAccelRegister), "50");

  // --only takes a unit id: the other drive is left alone.
  ASSERT_EQ(Mbpoll(port, 2, kAccelRegister, {"99"}).exitCode, 0);
  r = Run("restore", {backup_, "--yes", "--only", "1"});
  // Unit 1 is the only drive selected and its model still differs, so this run writes nothing.
  // Unit 2 keeps its 99 although the backup holds 50 for it.
  EXPECT_EQ(r.exitCode, test::kExitDiffers) << test::Describe(r);
  EXPECT_EQ(ReadRegister(port, 2, kAccelRegister), "99");
}

TEST_F(PlantCommands, OneDriveThatDoesNotAnswerDoesNotStopTheOthers) {
  SimProcess sim;
  std::string error;
  ASSERT_TRUE(sim.StartDrives({Drive(1, "eds/doc_10.kpe", 1)}, {}, error)) << error;
  // A drive the scan saw on a port where nobody listens any more, listed first.
  auto gone = std::make_unique<SimProcess>();
  // This drive must be alive while it is scanned, so that its entry is a real one. The simulator
  // is ended afterwards, and the port then refuses connections.
  ASSERT_TRUE(gone->StartDrives({Drive(4, "eds/doc_10.kpe", 1)}, {}, error)) << error;
  Json drives = TcpScan(gone->TcpPort(), "4");
  gone.reset();
  // The live drive is appended after the dead one. In the other order the test would not show that
  // the backup goes on after a failure.
  for (const Json& d : TcpScan(sim.TcpPort(), "1")) drives.push_back(d);
  ASSERT_EQ(drives.size(), 2u) << drives;
  const std::string scan = ScanFile(drives);

  CommandResult r = Run("backup", {"--from", scan, "-o", backup_});
  // One failed drive decides the exit code, even though the other was read and its file is in the
  // backup.
  EXPECT_EQ(r.exitCode, test::kExitComms) << test::Describe(r);
  EXPECT_NE(r.out.find("1 read, 1 failed, 0 skipped"), std::string::npos) << r.out;
  const Json manifest = Manifest();
  ASSERT_TRUE(manifest.is_object());
  EXPECT_EQ(manifest["drives"][0]["status"], "failed");
  EXPECT_TRUE(manifest["drives"][0]["file"].is_null());
  // The manifest keeps the cause of the failure, here a refused connection, so it can still be
  // looked up later.
  EXPECT_NE(manifest["drives"][0]["reason"].get<std::string>().find("refused"), std::string::npos) << manifest;
  EXPECT_EQ(manifest["drives"][1]["status"], "read");

  // The drive without a backup was not compared: no "No differences." for the whole plant.
  r = Run("diff", {backup_});
  EXPECT_EQ(r.exitCode, 0) << test::Describe(r);
  // The line break in the search text matters: it matches the bare sentence at the end of a line
  // and not the longer message expected next.
  EXPECT_EQ(r.out.find("No differences.\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("No differences in the drives compared; 1 drive has no backup to compare"), std::string::npos)
      << r.out;
  r = Run("diff", {backup_, "--json"});
  // The JSON form gives the same information as a count, so a script need not search the sentence.
  EXPECT_EQ(Json::parse(r.out)["notBackedUp"], 1) << r.out;

  // A second backup into the same folder needs --force.
  r = Run("backup", {"--from", scan, "-o", backup_});
  // The refusal has the exit code for file trouble, not kExitComms, although the first drive of
  // the scan file still does not answer.
  EXPECT_EQ(r.exitCode, test::kExitFile) << test::Describe(r);
  EXPECT_NE(r.err.find("give --force"), std::string::npos) << r.err;
}

TEST_F(PlantCommands, ASignalEndsTheBackupAndTheManifestSaysWhatWasNotRead) {
  // Every reply is slow, so the signal arrives while the second drive is being read.
  SimProcess sim;
  std::string error;
  // The delay stretches the reading of a drive. Without it all three could be finished before the
  // signal is sent.
  ASSERT_TRUE(
      sim.StartDrives({Drive(1, "eds/doc_10.kpe", 1), Drive(2, "eds/doc_10.kpe", 1), Drive(3, "eds/doc_10.kpe", 2)},
                      {"--delay-ms", "40"}, error))
      << error;
  const Json drives = TcpScan(sim.TcpPort(), "1-3");
  ASSERT_EQ(drives.size(), 3u) << drives;
  // The appearance of the first drive's file is the sign that the backup has moved on, and it is
  // what the loop below waits for.
  const std::string first = backup_ + "/127.0.0.1_" + std::to_string(sim.TcpPort()) + "-1-Small.kpf";
  test::Process cli;
  // Process is used instead of RunCommand because the test needs the pid while the command is
  // still running. Standard error is merged in, so the failure messages show everything the
  // command printed.
  ASSERT_TRUE(cli.Start(
      {test::CliBinary(), "plant", "backup", "--from", ScanFile(drives), "-o", backup_, "--eds-dir", dir_ + "/eds"}, {},
      test::Stderr::kMerge));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(first) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop also ends at its deadline, so the file is checked again before the signal is sent.
  ASSERT_TRUE(std::filesystem::exists(first)) << "the first drive was not read";
  ASSERT_EQ(kill(cli.Pid(), SIGTERM), 0);
  std::string output;
  for (const std::string& line : cli.CollectLines(30000)) output += line + "\n";
  // The exit code follows the shell convention of 128 plus the signal number, which for SIGTERM,
  // number 15, is 143.
  EXPECT_EQ(cli.Stop(), 128 + SIGTERM) << output;

  const Json manifest = Manifest();
  ASSERT_TRUE(manifest.is_object()) << output;
  ASSERT_EQ(manifest["drives"].size(), 3u) << manifest;
  EXPECT_EQ(manifest["drives"][0]["status"], "read");
  // Where exactly the signal lands in the second drive is a matter of timing, so the test does not
  // fix its status. It must not be "read", and its reason must name the signal.
  EXPECT_NE(manifest["drives"][1]["status"], "read");
  EXPECT_NE(manifest["drives"][1]["reason"].get<std::string>().find("SIGTERM"), std::string::npos) << manifest;
  // The third drive had not been started, so its status and full reason are certain and are
  // compared exactly.
  EXPECT_EQ(manifest["drives"][2]["status"], "skipped");
  EXPECT_EQ(manifest["drives"][2]["reason"], "not read: stopped by SIGTERM");
}

TEST_F(PlantCommands, OverMeshlaneWhatTheLinkCannotCarryLeavesTheBackupNotWhole) {
  // The drive type with a 32-bit parameter, which Meshlane cannot carry.
  SheetSpec wide = DocSheet(1.0, {{1, "0.75", "Small"}, {2, "1.5", "Large"}});
  // This sheet lies in eds/ beside doc_10.kpe and needs a drive type of its own, so that the two
  // do not both claim the same drives.
  wide.driveType = 7;
  SheetParam hours = Named("RunHours");
  // The maximum of 100000 is beyond 65535, the most a 16-bit register can hold, so the parameter
  // really needs its 32 bits.
  hours.type = "UNSIGNED_INT32", hours.reg = 41030, hours.max = 100000, hours.screen = "3.05";
  wide.params.push_back(hours);
  test::WriteFile(dir_ + "/eds/wide_10.kpe", SheetText(wide));
  SimProcess sim;
  std::string error;
  ASSERT_TRUE(sim.StartDrives({Drive(1, "eds/wide_10.kpe", 1), Drive(2, "eds/wide_10.kpe", 2)}, {}, error)) << error;
  // Every simulated drive has its own Meshlane port, so host and port identify it without a unit
  // id.
  const std::string first = "127.0.0.1:" + std::to_string(sim.MeshlanePortOf(1));
  const std::string second = "127.0.0.1:" + std::to_string(sim.MeshlanePortOf(2));

  CommandResult r = Run("backup", {"--scan", "--meshlane " + first + " --meshlane " + second, "-o", backup_});
  // A parameter the link cannot carry is no failure of the backup. It shows in the manifest
  // instead, as status "read" with "whole" false and a reason.
  ASSERT_EQ(r.exitCode, test::kExitOk) << test::Describe(r);
  const Json manifest = Manifest();
  ASSERT_TRUE(manifest.is_object());
  ASSERT_EQ(manifest["drives"].size(), 2u) << manifest;
  for (const Json& d : manifest["drives"]) {
    EXPECT_EQ(d["status"], "read") << d;
    EXPECT_EQ(d["whole"], false) << d;
    EXPECT_NE(d["reason"].get<std::string>().find("1 parameter not read"), std::string::npos) << d;
  }
  // Named by host and port; the files hold the rest.
  const auto port = [](const std::string& hostPort) { return hostPort.substr(hostPort.find(':') + 1); };
  EXPECT_TRUE(std::filesystem::exists(backup_ + "/127.0.0.1_" + port(first) + "-Small.kpf"));
  EXPECT_TRUE(std::filesystem::exists(backup_ + "/127.0.0.1_" + port(second) + "-Large.kpf"));

  r = Run("diff", {backup_, "--json"});
  EXPECT_EQ(r.exitCode, test::kExitOk) << test::Describe(r);
  auto drives = ByAddress(r.out);
  // "same" covers just the parameters that were compared. The one left out is listed by name in
  // notCarried, so the result cannot be mistaken for a full comparison.
  EXPECT_EQ(drives[first]["result"], "same") << r.out;
  EXPECT_EQ(drives[first]["notCarried"], Json::array({"RunHours"})) << r.out;
  EXPECT_NE(drives[first]["reason"].get<std::string>().find("1 not compared"), std::string::npos) << r.out;

  // What was not read is not written either: the drive does not hold the whole file there.
  r = Run("restore", {backup_, "--yes", "--only", second, "--json"});
  // Diff accepts the gap with kExitOk, but restore does not: after it the drive is not known to
  // match the backup, so the result is "incomplete".
  EXPECT_EQ(r.exitCode, test::kExitDiffers) << test::Describe(r);
  drives = ByAddress(r.out);
  // With --only the JSON lists the chosen drive alone. The option takes the address as the backup
  // gives it, here host and port.
  ASSERT_EQ(drives.size(), 1u) << r.out;
  EXPECT_EQ(drives[second]["result"], "incomplete") << r.out;
}

// A scan that finds nobody (the wrong line, baud rate or addresses) is no backup of the plant.
TEST_F(PlantCommands, NoDriveFoundIsNoBackup) {
  SimProcess sim;
  std::string error;
  // The drive at address 1 is alive on the line, so the scan of 5-6 runs normally and merely finds
  // nobody. What is tested is the empty result and not a broken port.
  ASSERT_TRUE(sim.StartDrives({Drive(1, "eds/doc_10.kpe", 1)}, {}, error)) << error;
  const CommandResult r = Run(
      "backup", {"--scan", "--serial " + sim.PtyPath() + " --baud 19200 --parity none --addresses 5-6 --timeout-ms 100",
                 "-o", backup_});
  EXPECT_EQ(r.exitCode, test::kExitDiffers) << test::Describe(r);
  EXPECT_NE(r.err.find("no drive"), std::string::npos) << r.err;
  // No manifest is left behind, so a later diff cannot take an empty backup for the plant.
  EXPECT_FALSE(std::filesystem::exists(backup_ + "/plant.json"));
}

// A drive that answers at more than one serial setting is found once per setting; it is read
// once, and its other finds name the file it went into instead of failing on that file.
TEST_F(PlantCommands, ADriveFoundAtTwoSettingsIsBackedUpOnce) {
  SimProcess sim;
  std::string error;
  ASSERT_TRUE(sim.StartDrives({Drive(1, "eds/doc_10.kpe", 1)}, {}, error)) << error;
  // Two parities are tried at one baud rate, and a pseudo-terminal has no real line on which
  // parity could matter. Drive 1 is found under both, while address 2 stays silent.
  const CommandResult r =
      Run("backup",
          {"--scan", "--serial " + sim.PtyPath() + " --baud 19200 --parity none,odd --addresses 1-2 --timeout-ms 100",
           "-o", backup_});
  EXPECT_EQ(r.exitCode, test::kExitOk) << test::Describe(r);
  const Json manifest = Manifest();
  ASSERT_TRUE(manifest.is_object()) << r.out;
  // The manifest has an entry for each find, so one drive gives two. The first, with parity none,
  // is the one that is read.
  ASSERT_EQ(manifest["drives"].size(), 2u) << manifest;
  EXPECT_EQ(manifest["drives"][0]["status"], "read") << manifest;
  EXPECT_EQ(manifest["drives"][0]["file"], "1-Small.kpf") << manifest;
  const Json& again = manifest["drives"][1];
  EXPECT_EQ(again["parity"], "odd") << again;
  EXPECT_EQ(again["status"], "skipped") << again;
  EXPECT_TRUE(again["file"].is_null()) << again;
  // The reason points to the file of the first find, so a reader of the manifest can get from this
  // entry to the data.
  EXPECT_NE(again["reason"].get<std::string>().find("1-Small.kpf"), std::string::npos) << again;
}

// A backed-up file that no longer parses is the backup's fault, not the drive's: the drive is
// there and is not reported missing, and the file is named.
TEST_F(PlantCommands, ABrokenBackupFileIsNotAMissingDrive) {
  SimProcess sim;
  std::string error;
  ASSERT_TRUE(sim.StartDrives({Drive(1, "eds/doc_10.kpe", 1)}, {}, error)) << error;
  CommandResult r = Run("backup", {"--from", ScanFile(TcpScan(sim.TcpPort(), "1")), "-o", backup_});
  ASSERT_EQ(r.exitCode, test::kExitOk) << test::Describe(r);
  const std::string file = Manifest()["drives"][0]["file"].get<std::string>();
  // The file still exists and the manifest is intact, so the fault comes to light when the file is
  // parsed and not when the backup is opened.
  test::WriteFile(backup_ + "/" + file, "not a parameter file\n");
  // The first word is the plant command and the rest are its own flags, which are put after the
  // backup directory. Restore needs --yes here, or it would be refused for that reason and not for
  // the file.
  for (const std::vector<std::string>& command : {std::vector<std::string>{"diff"}, {"restore", "--yes"}}) {
    std::vector<std::string> args{backup_, "--json"};
    args.insert(args.end(), command.begin() + 1, command.end());
    r = Run(command.front(), args);
    // The exit code is the one for bad input, neither kExitComms nor kExitDiffers, because nothing
    // is wrong with the drive.
    EXPECT_EQ(r.exitCode, test::kExitUsage) << command.front() << ": " << test::Describe(r);
    const auto drives = ByAddress(r.out);
    ASSERT_EQ(drives.size(), 1u) << command.front() << ": " << r.out;
    const Json& d = drives.begin()->second;
    EXPECT_EQ(d["result"], "failed") << command.front() << ": " << d;
    EXPECT_NE(d["reason"].get<std::string>().find(file), std::string::npos) << command.front() << ": " << d;
  }
}

// What is wrong with a manifest (or the command) is named before any drive is asked anything.
TEST_F(PlantCommands, ManifestErrorsNameTheFileAndTheKey) {
  // A complete and valid entry. Each bad manifest made from it differs in one key, so the message
  // under test can have no other cause.
  const std::string good = R"({"link": "serial", "device": "/dev/null", "baud": 19200, "parity": "even",
    "address": 10, "answer": "identified", "driveType": 1, "model": 1, "softwareVersion": 1.0,
    "file": "10-Small.kpf", "time": "2026-12-18T05:00:00Z", "whole": true, "status": "read", "reason": null})";
  // The value is JSON text, so a string needs its own quotes: "\"mark\"" sets a string and "300" a
  // number. An empty value removes the key, as the case without "baud" does.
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
    // The first element is the plant command, the others are flags that go after the backup
    // directory.
    std::vector<std::string> command;
    int exit;
    const char* says;
  };
  // The last three cases use manifests with nothing wrong in them, so the command line is what
  // gets refused. For --only the file key is set to the value it already has, and address 11 is
  // missing because the entry has address 10.
  const std::vector<Case> cases = {
      {"no manifest", "", {"diff"}, test::kExitFile, "plant.json"},
      {"not JSON", "{\"format\": 1, ", {"diff"}, test::kExitUsage, "plant.json: not JSON"},
      {"another format", R"({"format": 2, "drives": []})", {"diff"}, test::kExitUsage, "plant.json: format"},
      {"no drive list", R"({"format": 1})", {"diff"}, test::kExitUsage, "plant.json: drives: missing"},
      {"missing key", entry("baud", ""), {"diff"}, test::kExitUsage, "plant.json: drives[0]: \"baud\" must be"},
      {"bad parity",
       entry("parity", "\"mark\""),
       {"diff"},
       test::kExitUsage,
       "plant.json: drives[0]: \"parity\" must be none, odd or even"},
      {"address out of range",
       entry("address", "300"),
       {"diff"},
       test::kExitUsage,
       "plant.json: drives[0]: \"address\" must be a whole number from 1 to 247"},
      {"unknown status",
       entry("status", "\"lost\""),
       {"diff"},
       test::kExitUsage,
       "plant.json: drives[0].status: \"lost\" is none of"},
      {"file outside", entry("file", "\"../x.kpf\""), {"diff"}, test::kExitUsage, "plant.json: drives[0].file:"},
      {"unknown link",
       entry("link", "\"can\""),
       {"restore", "--yes"},
       test::kExitUsage,
       "plant.json: drives[0]: \"link\" must be"},
      {"bad --retries",
       Json{{"format", 1}, {"drives", Json::array()}}.dump(),
       {"diff", "--retries", "-1"},
       test::kExitUsage,
       "--retries -1:"},
      {"no --yes", Json{{"format", 1}, {"drives", Json::array()}}.dump(), {"restore"}, test::kExitUsage, "give --yes"},
      {"unknown --only",
       entry("file", "\"10-Small.kpf\""),
       {"restore", "--yes", "--only", "11"},
       test::kExitUsage,
       "--only 11: no drive of the backup"},
  };
  for (const Case& c : cases) {
    // The directory is made afresh for every case. Otherwise "no manifest" would depend on its
    // place in the list, since a manifest from an earlier case could still be there.
    std::filesystem::remove_all(backup_);
    std::filesystem::create_directory(backup_);
    if (!c.manifest.empty()) test::WriteFile(backup_ + "/plant.json", c.manifest);
    std::vector<std::string> args{backup_};
    args.insert(args.end(), c.command.begin() + 1, c.command.end());
    const CommandResult r = Run(c.command.front(), args);
    EXPECT_EQ(r.exitCode, c.exit) << c.label << ": " << test::Describe(r);
    // The message must be on standard error, and the label tells which case failed, as the loop
    // goes on after a failed expectation.
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.label << ": " << r.err;
  }
}

}  // namespace
