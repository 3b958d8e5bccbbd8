// korvane-cli drive read / drive write against the drive simulator, on every link.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "CliExit.h"
#include "DocSheets.h"
#include "EdsLibrary.h"
#include "ParamSet.h"
#include "Paths.h"
#include "Process.h"
#include "SimProcess.h"
#include "TempDir.h"

using namespace korvane;
using namespace korvane::testing;
using korvane::test::CommandResult;
using korvane::test::SimProcess;
using korvane::test::TempDir;

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void Replace(const std::string& path, const std::string& what, const std::string& with) {
  std::string text = ReadText(path);
  const size_t at = text.find(what);
  ASSERT_NE(at, std::string::npos) << what;
  text.replace(at, what.size(), with);
  WriteText(path, text);
}

class CliTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_ + "/eds");
    WriteText(dir_ + "/eds/doc_10.kpe", SheetText(DocSheet(1.0, {{1, "0.75", "Small"}, {2, "1.5", "Large"}})));
    WriteText(dir_ + "/eds/doc_20.kpe", SheetText(DocSheet(2.0, {{1, "0.80", "Small"}, {2, "1.5", "Large"}})));
    SheetSpec other = DocSheet(1.0, {{1, "7.5", "Other"}});
    other.driveType = 6;
    other.typeName = "Other Drive";
    WriteText(dir_ + "/eds/other_10.kpe", SheetText(other));
  }
  void TearDown() override { sim_.reset(); }

  void StartSim(const std::string& sheet, std::vector<std::string> extra = {}) {
    // A fresh peer each time: its lines (and so its ports) belong to one run.
    sim_ = std::make_unique<SimProcess>();
    std::string error;
    ASSERT_TRUE(sim_->StartAllLinks(dir_ + "/eds/" + sheet, extra, error)) << error;
  }

  // The command line of `korvane-cli drive ARGS` with the simulator's link and the sheets.
  std::vector<std::string> Argv(const std::vector<std::string>& args, const std::string& protocol = "tcp") {
    std::vector<std::string> argv{korvane::test::CliBinary(), "drive"};
    argv.insert(argv.end(), args.begin(), args.end());
    for (const std::string& a : sim_->Connect(protocol)) argv.push_back(a);
    argv.push_back("--eds-dir");
    argv.push_back(dir_ + "/eds");
    return argv;
  }

  CommandResult Cli(const std::vector<std::string>& args, const std::string& protocol = "tcp") {
    return korvane::test::RunCommand(Argv(args, protocol), 90000);
  }

  // A value changed in a parameter file as a user would edit it: `name` from `from` to `to`.
  struct Edit {
    const char* name;
    const char* from;
    const char* to;
  };
  // The drive's values read into `file` over Modbus/TCP, then `edits` made in it.
  void ReadToFile(const std::string& file, const std::vector<Edit>& edits) {
    const CommandResult r = Cli({"read", "--all", "-o", file});
    ASSERT_EQ(r.exitCode, test::kExitOk) << r.err;
    const auto line = [](const std::string& name, const std::string& value) {
      return "[" + name + "]\t=\t[" + value + "]";
    };
    for (const Edit& e : edits) Replace(file, line(e.name, e.from), line(e.name, e.to));
  }

  // The values of a parameter file as the program loads it.
  std::map<std::string, double> Load(const std::string& path, CParamFileInfo* info = nullptr) {
    CEdsLibrary library;
    library.Scan(dir_ + "/eds/");
    CParamSet set(&library);
    set.LoadFromFile(path);
    if (info) *info = set.GetFileInfo();
    return {set.GetValues().begin(), set.GetValues().end()};
  }

  std::string File(const std::string& name) const { return dir_ + "/" + name; }

  TempDir tmp_;
  std::string dir_ = tmp_.Path();
  std::unique_ptr<SimProcess> sim_;
};

}  // namespace

TEST_F(CliTransfer, ReadAllMakesAParameterFileOnEveryLink) {
  StartSim("doc_10.kpe");
  for (const char* protocol : {"tcp", "meshlane", "serial"}) {
    const std::string out = File(std::string("all_") + protocol);
    const CommandResult r = Cli({"read", "--all", "-o", out}, protocol);
    ASSERT_EQ(r.exitCode, test::kExitOk) << protocol << ": " << r.err;
    EXPECT_EQ(r.out, "saved " + out + ".kpf\n");
    CParamFileInfo info;
    const auto values = Load(out + ".kpf", &info);
    EXPECT_EQ(info.GetIdentity(), (DriveIdentity{5, 1, 1.0})) << protocol;
    EXPECT_NE(info.lastFromDrive, "0");
    EXPECT_EQ(info.lastToDrive, "0");
    EXPECT_DOUBLE_EQ(values.at("AccelTime"), 5.0) << protocol;
    EXPECT_DOUBLE_EQ(values.at("Speed"), 3000.0) << protocol;  // raw 1500 times Ratio 2
    EXPECT_DOUBLE_EQ(values.at("HiddenGain"), 12.0) << protocol;
  }
  // A ".txt" name gives the text report.
  const CommandResult report = Cli({"read", "--all", "-o", File("report.txt")});
  ASSERT_EQ(report.exitCode, test::kExitOk) << report.err;
  EXPECT_NE(ReadText(File("report.txt")).find("1.01\tAccelTime\t5.0\ts\r\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(File("report.txt.kpf")));
}

// Meshlane moves one 16-bit register per request. A whole-set read and write of the sample
// drive go past its 32-bit and floating-point values, transfer the rest and list what was left
// out; Modbus/TCP carries them all.
TEST_F(CliTransfer, OverMeshlaneAWholeSetTransferListsWhatTheLinkCannotCarry) {
  std::filesystem::copy_file(korvane::test::SourceDir() / "EDS" / "zv-vector-sw3.7.kpe", dir_ + "/eds/zv.kpe");
  StartSim("zv.kpe");
  ASSERT_EQ(Cli({"set", "AccelTime=12.3"}).exitCode, test::kExitOk);
  const std::string file = File("mesh.kpf");
  CommandResult r = Cli({"read", "--all", "-o", file, "--quiet"}, "meshlane");
  ASSERT_EQ(r.exitCode, test::kExitOk) << r.err;
  EXPECT_EQ(r.out, "saved " + file + "\n");
  EXPECT_NE(r.err.find("not read: Encoder position [EncoderPosition] (SIGNED_INT32): Meshlane carries 16-bit values "
                       "only\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("[RunHours] (UNSIGNED_INT32)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[SpeedKp] (FLOAT32)"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Comms Error"), std::string::npos) << r.err;
  long notRead = 0;  // lines that begin so; the summary line ends with the count
  std::istringstream lines(r.err);
  for (std::string line; std::getline(lines, line);) notRead += line.rfind("korvane-cli: not read: ", 0) == 0;
  EXPECT_NE(r.err.find(std::to_string(notRead) + " parameters not read"), std::string::npos) << r.err;
  CParamFileInfo info;
  EXPECT_DOUBLE_EQ(Load(file, &info).at("AccelTime"), 12.3);
  EXPECT_NE(info.lastFromDrive, "0");

  // JSON names them too; Modbus/TCP leaves nothing out.
  r = Cli({"read", "--all", "--json", "--quiet"}, "meshlane");
  ASSERT_EQ(r.exitCode, test::kExitOk) << r.err;
  const auto listed = nlohmann::json::parse(r.out)["notRead"];
  EXPECT_EQ(static_cast<long>(listed.size()), notRead);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "EncoderPosition"), listed.end());
  r = Cli({"read", "--all", "--json", "--quiet"});
  ASSERT_EQ(r.exitCode, test::kExitOk) << r.err;
  EXPECT_TRUE(nlohmann::json::parse(r.out)["notRead"].empty()) << r.out;

  // A parameter asked for by name that the link cannot carry is an error.
  r = Cli({"read", "EncoderPosition", "AccelTime"}, "meshlane");
  EXPECT_EQ(r.exitCode, test::kExitUsage);
  EXPECT_EQ(r.out, "AccelTime = 12.3 s\n");
  EXPECT_NE(r.err.find("not read: Encoder position [EncoderPosition]"), std::string::npos) << r.err;
  // drive get says the same: no request is sent for it, the rest is read.
  r = Cli({"get", "SpeedKp", "AccelTime"}, "meshlane");
  EXPECT_EQ(r.exitCode, test::kExitUsage) << r.err;
  EXPECT_EQ(r.out, "AccelTime = 12.3 s\n");
  EXPECT_NE(r.err.find("not read: Speed controller gain [SpeedKp] (FLOAT32): Meshlane carries 16-bit values only"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("Comms Error"), std::string::npos) << r.err;

  // The write sends the 16-bit values, names the others as not written and says so in its
  // exit status; the verify reads back only what was written.
  ASSERT_EQ(Cli({"set", "AccelTime=20"}).exitCode, test::kExitOk);
  r = Cli({"write", file, "--yes", "--verify", "--save", "--quiet"}, "meshlane");
  EXPECT_EQ(r.exitCode, test::kExitDiffers) << r.err;
  EXPECT_EQ(sim_->DriveText("AccelTime"), "12.3 s");
  EXPECT_NE(r.err.find("not written: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[SpeedKp] (FLOAT32): Meshlane carries 16-bit values only"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("[RunHours]"), std::string::npos) << r.err;  // read-only: never written
  EXPECT_NE(r.err.find("values not written"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("not saved"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find(" differ\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(": 0 differ"), std::string::npos) << r.out;
}

// On a terminal a transfer shows its count and percentage on one line that each step
// rewrites and the end clears; --quiet and a stderr that is no terminal show nothing.
TEST_F(CliTransfer, ProgressOnATerminalIsOneLineClearedAtTheEnd) {
  StartSim("doc_10.kpe");
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "--quiet" : "shown");
    const std::string terminal = File("terminal.bin"), out = File(quiet ? "quiet.kpf" : "shown.kpf");
    std::vector<std::string> argv{"/usr/bin/python3",
                                  std::string(CLI_TRANSFER_TEST_DIR) + "/on_terminal.py",
                                  terminal,
                                  korvane::test::CliBinary(),
                                  "drive",
                                  "read",
                                  "--all",
                                  "-o",
                                  out,
                                  "--eds-dir",
                                  dir_ + "/eds"};
    for (const std::string& a : sim_->Connect("tcp")) argv.push_back(a);
    if (quiet) argv.push_back("--quiet");
    const CommandResult r = korvane::test::RunCommand(argv, 90000);
    ASSERT_EQ(r.exitCode, test::kExitOk) << r.output;
    const std::string shown = ReadText(terminal);
    if (quiet) {
      EXPECT_EQ(shown, "");
      continue;
    }
    EXPECT_EQ(shown.find('\n'), std::string::npos) << shown;  // one line, never scrolled
    const std::regex step("\rreading (\\d+) of (\\d+) parameters \\((\\d+)%\\)");
    std::vector<int> done;
    for (auto it = std::sregex_iterator(shown.begin(), shown.end(), step); it != std::sregex_iterator(); ++it) {
      done.push_back(std::stoi((*it)[1]));
      EXPECT_EQ((*it)[2], "6");
      EXPECT_EQ(std::stoi((*it)[3]), std::stoi((*it)[1]) * 100 / 6);
    }
    ASSERT_FALSE(done.empty()) << shown;
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    // Cleared: the last thing written blanks the line and returns to its start.
    const size_t last = shown.rfind("\rreading ");
    const size_t width = shown.find('\r', last + 1) - last - 1;
    EXPECT_EQ(shown.substr(shown.size() - width - 2), "\r" + std::string(width, ' ') + "\r");
  }
  // Not a terminal: nothing but the result.
  const CommandResult r = Cli({"read", "--all", "-o", File("plain.kpf")});
  ASSERT_EQ(r.exitCode, test::kExitOk) << r.err;
  EXPECT_EQ(r.err, "");
}

// Without --force -o makes a new file only, checked as the file is made: of two reads
// racing for one name, one writes it and the other says it exists.
TEST_F(CliTransfer, RacingReadsIntoOneNewFileOnlyOneWins) {
  StartSim("doc_10.kpe");
  const std::string out = File("raced.kpf");
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::filesystem::remove(out);
    CommandResult r[2];
    std::thread other([&] { r[1] = Cli({"read", "--all", "-o", out}, "meshlane"); });
    r[0] = Cli({"read", "--all", "-o", out}, "tcp");
    other.join();
    EXPECT_EQ((r[0].exitCode == test::kExitOk) + (r[1].exitCode == test::kExitOk), 1) << r[0].err << r[1].err;
    for (const CommandResult& one : r)
      if (one.exitCode != test::kExitOk) {
        EXPECT_EQ(one.exitCode, test::kExitFile) << one.err;
        EXPECT_NE(one.err.find("exists"), std::string::npos) << one.err;
      }
    EXPECT_NO_THROW(Load(out));
  }
}

TEST_F(CliTransfer, ReadNamesPrintsTheValues) {
  StartSim("doc_10.kpe");
  CommandResult r = Cli({"read", "AccelTime", "Mode"});
  ASSERT_EQ(r.exitCode, test::kExitOk) << r.err;
  EXPECT_EQ(r.out, "AccelTime = 5.0 s\nMode = Speed\n");

  r = Cli({"read", "Speed", "--json"});
  ASSERT_EQ(r.exitCode, test::kExitOk) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["drive"]["driveType"], 5);
  EXPECT_TRUE(j["file"].is_null());
  ASSERT_EQ(j["parameters"].size(), 1u);
  EXPECT_EQ(j["parameters"][0]["name"], "Speed");
  EXPECT_DOUBLE_EQ(j["parameters"][0]["value"].get<double>(), 3000.0);
  EXPECT_EQ(j["parameters"][0]["unit"], "rpm");

  r = Cli({"read", "NoSuchParam"});
  EXPECT_EQ(r.exitCode, test::kExitUsage);
  EXPECT_NE(r.err.find("unknown parameter 'NoSuchParam'"), std::string::npos);
  EXPECT_EQ(Cli({"read"}).exitCode, test::kExitUsage);
  EXPECT_EQ(Cli({"read", "--all", "AccelTime"}).exitCode, test::kExitUsage);
}

TEST_F(CliTransfer, WriteSendsTheFileStampsItAndVerifies) {
  StartSim("doc_10.kpe");
  const std::string file = File("plant.kpf");
  ASSERT_NO_FATAL_FAILURE(ReadToFile(file, {{"AccelTime", "5.0", "12.5"}, {"Mode", "0", "1"}}));
  const std::string before = ReadText(file);

  // Without --yes nothing is written.
  CommandResult r = Cli({"write", file});
  EXPECT_EQ(r.exitCode, test::kExitUsage);
  EXPECT_NE(r.err.find("(message 50097)"), std::string::npos);
  EXPECT_EQ(Cli({"read", "AccelTime"}).out, "AccelTime = 5.0 s\n");

  r = Cli({"write", file, "--yes", "--save", "--verify"});
  ASSERT_EQ(r.exitCode, test::kExitOk) << r.err;
  EXPECT_NE(r.out.find("verified 4 parameters: 0 differ"), std::string::npos) << r.out;
  CParamFileInfo info;
  const auto values = Load(file, &info);
  EXPECT_NE(info.lastToDrive, "0");
  EXPECT_DOUBLE_EQ(values.at("AccelTime"), 12.5);
  EXPECT_NE(ReadText(file), before);
  EXPECT_EQ(Cli({"read", "AccelTime", "Mode"}).out, "AccelTime = 12.5 s\nMode = Torque\n");

  // Without --save the file keeps its stamp.
  const std::string stamped = ReadText(file);
  ASSERT_EQ(Cli({"write", file, "--yes"}).exitCode, test::kExitOk);
  EXPECT_EQ(ReadText(file), stamped);
}

TEST_F(CliTransfer, AFileWithValuesTheDriveCannotTakeIsRefusedWhole) {
  // Hand-edited values beyond the drive's range or its entries: nothing goes out, and every
  // one of them is listed.
  StartSim("doc_10.kpe");
  const std::string file = File("range.kpf");
  // AccelTime's 12.5 is valid, but must not be sent either.
  ASSERT_NO_FATAL_FAILURE(ReadToFile(file, {{"AccelTime", "5.0", "12.5"}, {"Ratio", "2", "40"}, {"Mode", "0", "7"}}));
  const std::string before = ReadText(file);
  const CommandResult r = Cli({"write", file, "--yes", "--save"});
  EXPECT_EQ(r.exitCode, test::kExitUsage) << r.err;
  EXPECT_NE(r.err.find("Ratio = 40: allowed 1..10"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Mode = 7: allowed one of 0 Speed, 1 Torque"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing was written: 2 values cannot be sent"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("AccelTime"), std::string::npos) << r.err;
  EXPECT_EQ(ReadText(file), before);
  EXPECT_EQ(Cli({"read", "AccelTime", "Ratio"}).out, "AccelTime = 5.0 s\nRatio = 2\n");
}

TEST_F(CliTransfer, RefusedStoresAreNamedAndTheFileIsNotStamped) {
  StartSim("doc_10.kpe");
  const std::string file = File("stores.kpf");
  ASSERT_NO_FATAL_FAILURE(ReadToFile(file, {{"AccelTime", "5.0", "33.3"}}));
  const std::string before = ReadText(file);
  sim_.reset();
  StartSim("doc_10.kpe", {"--exception", "40102:4"});  // the store register of drive type 5
  const CommandResult r = Cli({"write", file, "--yes", "--save"});
  EXPECT_EQ(r.exitCode, test::kExitComms) << r.err;
  for (const char* name : {"AccelTime", "Mode", "Ratio", "SaveCmd", "Speed"})
    EXPECT_NE(r.err.find(std::string("[") + name + "] (exception 4 (drive failure)): the drive refused the store"),
              std::string::npos)
        << name << "\n"
        << r.err;
  EXPECT_NE(r.err.find("wrote 5 of 5 parameters"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(" (4)"), std::string::npos) << "statuses are named in words\n" << r.err;
  EXPECT_EQ(r.out.find("saved"), std::string::npos) << r.out;
  EXPECT_EQ(ReadText(file), before);                                  // no to-drive date
  EXPECT_EQ(Cli({"read", "AccelTime"}).out, "AccelTime = 33.3 s\n");  // written, only not stored
}

TEST_F(CliTransfer, DefaultsAreWrittenOnlyWhenAskedFor) {
  // A file of model 1 with its own values; the drive, model 2, holds others.
  StartSim("doc_10.kpe");
  const std::string file = File("model1.kpf");
  ASSERT_NO_FATAL_FAILURE(ReadToFile(file, {{"AccelTime", "5.0", "3.0"}, {"Speed", "3000", "2500"}}));
  sim_.reset();
  StartSim("doc_20.kpe", {"--model", "2"});
  ASSERT_EQ(Cli({"set", "AccelTime=7.0", "Speed=2000"}).exitCode, test::kExitOk);
  const std::string onDrive = "AccelTime = 7.0 s\nSpeed = 2000 rpm\n";

  struct Refused {
    std::vector<std::string> args;
    const char* says;
  } refused[] = {
      {{"write", file, "--yes", "--new"}, "--new does not apply to drive write"},
      {{"write", file, "--yes"}, "give --convert to convert the file and write its values"},
      {{"write", file, "--yes", "--defaults"}, "give either a parameter file or --defaults"},
      {{"write", "--yes"}, "give either a parameter file or --defaults"},
      {{"write", "--defaults", "--yes", "--save"}, "--defaults writes no file"},
  };
  for (const Refused& c : refused) {
    const CommandResult r = Cli(c.args);
    EXPECT_EQ(r.exitCode, test::kExitUsage) << c.says << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(Cli({"read", "AccelTime", "Speed"}).out, onDrive) << c.says;
  }

  // --convert answers the binding question; what goes out are the file's values.
  CommandResult r = Cli({"write", file, "--yes", "--convert"});
  ASSERT_EQ(r.exitCode, test::kExitOk) << r.err;
  EXPECT_EQ(Cli({"read", "AccelTime", "Speed"}).out, "AccelTime = 3.0 s\nSpeed = 2500 rpm\n");

  r = Cli({"write", "--defaults", "--yes"});
  ASSERT_EQ(r.exitCode, test::kExitOk) << r.err;
  EXPECT_EQ(r.out.rfind("defaults written to the drive at ", 0), 0u) << r.out;
  EXPECT_EQ(Cli({"read", "AccelTime", "Speed"}).out, "AccelTime = 5.0 s\nSpeed = 3000 rpm\n");
}

TEST_F(CliTransfer, CommsErrorStopsTheTransferAndWritesNoFile) {
  StartSim("doc_10.kpe", {"--exception", "41004:2"});  // Mode answers exception 2
  CommandResult r = Cli({"read", "--all", "-o", File("broken")});
  EXPECT_EQ(r.exitCode, test::kExitComms);
  EXPECT_NE(r.err.find("read 2 of 6 parameters; the first that failed: Mode (exception 2 (illegal data address))"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Comms Error 2: the drive refused the request for Mode long [Mode]: exception 2 (illegal data "
                       "address)"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("(message 50038)"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(File("broken.kpf")));

  // A file read before: written up to the failure, and left as it was.
  sim_.reset();
  StartSim("doc_10.kpe");
  const std::string file = File("halfway.kpf");
  ASSERT_NO_FATAL_FAILURE(ReadToFile(file, {{"AccelTime", "5.0", "33.3"}}));
  const std::string before = ReadText(file);
  sim_.reset();
  StartSim("doc_10.kpe", {"--exception", "41004:2"});
  r = Cli({"write", file, "--yes", "--save"});
  EXPECT_EQ(r.exitCode, test::kExitComms);
  EXPECT_NE(r.err.find("wrote 1 of 5 parameters; the first that failed: Mode (exception 2 (illegal data address))"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ReadText(file), before);
  EXPECT_EQ(Cli({"read", "AccelTime"}).out, "AccelTime = 33.3 s\n");  // written before Mode failed
}

TEST_F(CliTransfer, ReadIntoAFileOfAnotherModelNeedsAnAnswer) {
  StartSim("doc_10.kpe");
  const std::string file = File("model1.kpf");
  ASSERT_NO_FATAL_FAILURE(ReadToFile(file, {{"AccelTime", "5.0", "7.0"}}));
  Replace(file, "Description=[]", "Description=[Line 3 fan]");
  const std::string before = ReadText(file);
  sim_.reset();
  StartSim("doc_20.kpe", {"--model", "2"});

  CommandResult r = Cli({"read", "--all", "--file", file});
  EXPECT_EQ(r.exitCode, test::kExitUsage);
  EXPECT_NE(r.err.find("give --convert"), std::string::npos) << r.err;
  EXPECT_EQ(ReadText(file), before);

  // --new makes a default file for the drive, which needs a name of its own.
  r = Cli({"read", "--all", "--file", file, "--new"});
  EXPECT_EQ(r.exitCode, test::kExitUsage);
  EXPECT_NE(r.err.find("give -o FILE"), std::string::npos) << r.err;
  EXPECT_EQ(ReadText(file), before);
  r = Cli({"read", "--all", "--file", file, "--new", "-o", File("fresh.kpf")});
  ASSERT_EQ(r.exitCode, test::kExitOk) << r.err;
  CParamFileInfo info;
  Load(File("fresh.kpf"), &info);
  EXPECT_EQ(info.GetIdentity(), (DriveIdentity{5, 2, 2.0}));
  EXPECT_EQ(info.description, "");

  // --convert carries the file over to the drive's model and version and saves it back.
  r = Cli({"read", "AccelTime", "--file", file, "--convert"});
  ASSERT_EQ(r.exitCode, test::kExitOk) << r.err;
  Load(file, &info);
  EXPECT_EQ(info.GetIdentity(), (DriveIdentity{5, 2, 2.0}));
  EXPECT_EQ(info.description, "Line 3 fan");
  const auto values = Load(file);
  EXPECT_DOUBLE_EQ(values.at("AccelTime"), 5.0);  // read from the drive
  EXPECT_DOUBLE_EQ(values.at("Ratio"), 2.0);
}

TEST_F(CliTransfer, AFileOfAnotherDriveTypeIsKeptUnlessANewFileIsAskedFor) {
  StartSim("other_10.kpe");
  const std::string file = File("type6.kpf");
  ASSERT_EQ(Cli({"read", "--all", "-o", file}).exitCode, test::kExitOk);
  sim_.reset();
  StartSim("doc_10.kpe");
  const CommandResult r = Cli({"read", "--all", "--file", file});
  EXPECT_EQ(r.exitCode, test::kExitUsage);
  EXPECT_NE(r.err.find("(message 50030)"), std::string::npos) << r.err;
  CParamFileInfo info;
  Load(file, &info);
  EXPECT_EQ(info.driveTypeCode, 6);
}

// A write that converts its file shows the conversion before anything is sent; values the
// conversion changed go to the drive only with --yes, the summary counts them and the verify
// says what it compared with.
TEST_F(CliTransfer, AConversionInsideAWriteIsShownAndConfirmed) {
  StartSim("doc_10.kpe");
  const std::string file = File("old.kpf");
  ASSERT_NO_FATAL_FAILURE(ReadToFile(file, {{"AccelTime", "5.0", "55.0"}, {"Mode", "0", "1"}}));
  // Software version 3.0 allows at most 30.0 s and numbers Torque 2.
  SheetSpec newer = DocSheet(3.0, {{1, "0.75", "Small"}});
  for (SheetParam& p : newer.params) {
    if (p.name == "AccelTime") p.max = 300;
    if (p.name == "Mode") p.entries = {{0, "Speed"}, {2, "Torque"}};
  }
  WriteText(dir_ + "/eds/doc_30.kpe", SheetText(newer));
  sim_.reset();
  StartSim("doc_30.kpe");
  const std::string onDrive = "AccelTime = 5.0 s\nMode = Speed\n";
  ASSERT_EQ(Cli({"read", "AccelTime", "Mode"}).out, onDrive);
  const std::regex clamped(R"(AccelTime +clamped +maximum +55\.0 s +30\.0 s\n)");
  const std::regex mapped(R"(Mode +enumeration +by-text +Torque +Torque\n)");

  CommandResult r = Cli({"write", file, "--convert"});
  EXPECT_EQ(r.exitCode, test::kExitUsage) << r.output;
  EXPECT_TRUE(std::regex_search(r.out, clamped)) << r.out;
  EXPECT_TRUE(std::regex_search(r.out, mapped)) << r.out;
  EXPECT_NE(r.err.find("2 values were changed by the conversion (clamped, mapped or defaulted): AccelTime, Mode; "
                       "give --yes"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Cli({"read", "AccelTime", "Mode"}).out, onDrive);

  r = Cli({"write", file, "--convert", "--yes", "--verify"});
  ASSERT_EQ(r.exitCode, test::kExitOk) << r.output;
  const size_t table = r.out.find("converted " + file + " for the drive at ");
  const size_t written = r.out.find("written to the drive at ");
  ASSERT_NE(table, std::string::npos) << r.out;
  ASSERT_NE(written, std::string::npos) << r.out;
  EXPECT_LT(table, written) << r.out;
  EXPECT_TRUE(std::regex_search(r.out, clamped)) << r.out;
  EXPECT_NE(r.out.find("; 2 values were changed by the conversion\n", written), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("verified 4 parameters against the converted values: 0 differ"), std::string::npos) << r.out;
  EXPECT_EQ(Cli({"read", "AccelTime", "Mode"}).out, "AccelTime = 30.0 s\nMode = Torque\n");

  r = Cli({"write", file, "--convert", "--yes", "--verify", "--json"});
  ASSERT_EQ(r.exitCode, test::kExitOk) << r.output;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["conversion"]["changedValues"], (nlohmann::json{"AccelTime", "Mode"})) << r.out;
  EXPECT_EQ(j["conversion"]["counts"]["clamped"], 1) << r.out;
  EXPECT_EQ(j["verifiedAgainst"], "converted");

  // A file that needs no conversion says nothing about one.
  ASSERT_EQ(Cli({"read", "--all", "-o", File("same.kpf")}).exitCode, test::kExitOk);
  r = Cli({"write", File("same.kpf"), "--yes", "--verify"});
  ASSERT_EQ(r.exitCode, test::kExitOk) << r.output;
  EXPECT_EQ(r.out.find("conver"), std::string::npos) << r.out;
}

namespace {

// A Modbus/TCP request the simulator logged ("tcp <- " and the frame in hex): its function
// code and the wire address it starts at. False for every other line.
bool LoggedRequest(const std::string& line, int& function, int& address) {
  static const std::string prefix = "tcp <- ";
  if (line.rfind(prefix, 0) != 0) return false;
  std::istringstream hex(line.substr(prefix.size()));
  std::vector<int> bytes;
  for (std::string b; hex >> b;) bytes.push_back(std::stoi(b, nullptr, 16));
  if (bytes.size() < 10) return false;
  function = bytes[7];
  address = bytes[8] * 256 + bytes[9];
  return true;
}

}  // namespace

// SIGINT and SIGTERM end a transfer between two requests, never between a write and its
// store request; the command says how far it got and what was left, writes no file for a
// read that did not finish, and ends with 128 + the signal.
TEST_F(CliTransfer, ASignalStopsATransferBetweenRequests) {
  StartSim("doc_10.kpe");
  const std::string file = File("signal.kpf");
  ASSERT_NO_FATAL_FAILURE(ReadToFile(
      file, {{"AccelTime", "5.0", "12.5"}, {"Mode", "0", "1"}, {"Ratio", "2", "3"}, {"Speed", "3000", "2400"}}));
  const std::map<std::string, std::pair<std::string, std::string>> values = {
      {"AccelTime", {"5.0 s", "12.5 s"}}, {"Mode", {"Speed", "Torque"}}, {"Ratio", {"2", "3"}}};
  const int storeAddress = 40102 - 40001;  // the store register of drive type 5
  const int firstParameter = 41001 - 40001;

  struct Case {
    const char* name;
    std::vector<std::string> args;
    int signal;
    const char* says;
  } cases[] = {
      {"write, SIGTERM", {"write", file, "--yes", "--save"}, SIGTERM, "; stopped by SIGTERM"},
      {"write, SIGINT", {"write", file, "--yes"}, SIGINT, "; stopped by SIGINT"},
      {"read, SIGINT",
       {"read", "--all", "-o", File("partial.kpf")},
       SIGINT,
       "; stopped by SIGINT; the file was not saved"},
  };
  const std::string before = ReadText(file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every reply is slow, so the signal arrives while a request is on its way.
    sim_.reset();
    StartSim("doc_10.kpe", {"--verbose", "--delay-ms", "150"});
    korvane::test::Process cli;
    ASSERT_TRUE(cli.Start(Argv(c.args), {}, korvane::test::Stderr::kMerge));

    // The signal goes once the first parameter request has reached the drive.
    std::vector<std::string> log;
    int function = 0, address = 0;
    for (std::string line; sim_->ReadLine(line, 20000);) {
      log.push_back(line);
      if (LoggedRequest(line, function, address) && address >= firstParameter) break;
    }
    ASSERT_GE(address, firstParameter) << "no parameter request reached the simulator";
    ASSERT_EQ(kill(cli.Pid(), c.signal), 0);
    std::string output;
    for (const std::string& line : cli.CollectLines(30000)) output += line + "\n";
    EXPECT_EQ(cli.Stop(), 128 + c.signal) << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << output;

    if (c.args[0] == "read") {
      EXPECT_TRUE(std::regex_search(output, std::regex(R"(read [0-5] of 6 parameters; stopped)"))) << output;
      EXPECT_FALSE(std::filesystem::exists(File("partial.kpf")));
      continue;
    }
    std::smatch m;
    ASSERT_TRUE(std::regex_search(output, m, std::regex(R"(wrote (\d) of 5 parameters; stopped)"))) << output;
    EXPECT_LT(std::stoi(m[1]), 5) << output;
    const size_t notWritten = output.find("not written: ");
    ASSERT_NE(notWritten, std::string::npos) << output;
    const std::string left = output.substr(notWritten, output.find('\n', notWritten) - notWritten);
    EXPECT_EQ(ReadText(file), before) << "the file must not be stamped";

    // Every write that reached the drive was followed by its store request. The simulator
    // logged each request before it answered it, so the log is complete once it is quiet.
    for (std::string line; sim_->ReadLine(line, 300);) log.push_back(line);
    std::vector<std::pair<int, int>> writes;  // function, address
    for (const std::string& line : log)
      if (LoggedRequest(line, function, address) && (function == 6 || function == 16))
        writes.emplace_back(function, address);
    int parameterWrites = 0;
    for (size_t i = 0; i < writes.size(); ++i) {
      if (writes[i].second == storeAddress) continue;
      ++parameterWrites;
      ASSERT_LT(i + 1, writes.size()) << "a write without its store request";
      EXPECT_EQ(writes[i + 1].second, storeAddress) << "a write without its store request";
    }
    EXPECT_EQ(parameterWrites, std::stoi(m[1])) << output;
    // What the drive holds is what the command said it wrote.
    for (const auto& [name, texts] : values)
      EXPECT_EQ(Cli({"read", name}).out,
                name + " = " + (left.find(name) != std::string::npos ? texts.first : texts.second) + "\n")
          << left;
  }
}

// drive read --file and drive write --save change the file they read: another command that
// changes the file while the drive is being read or written (here its serial number) waits
// for them and its change is kept, not overwritten by the copy read before.
TEST_F(CliTransfer, AFileChangedDuringATransferKeepsTheOtherChange) {
  const int firstParameter = 41001 - 40001;
  const std::string file = File("shared.kpf");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool fromDrive;  // which date the transfer records
  } cases[] = {
      {"read into the file", {"read", "--all", "--file", file}, true},
      {"write and save the date", {"write", file, "--yes", "--save"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file);
    sim_.reset();
    StartSim("doc_10.kpe");
    ASSERT_EQ(Cli({"read", "--all", "-o", file}).exitCode, test::kExitOk);
    // Every reply is slow, so the other command comes while requests are on their way.
    sim_.reset();
    StartSim("doc_10.kpe", {"--verbose", "--delay-ms", "150"});
    std::vector<std::string> argv{korvane::test::CliBinary(), "drive"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    for (const std::string& a : sim_->Connect("tcp")) argv.push_back(a);
    argv.insert(argv.end(), {"--eds-dir", dir_ + "/eds"});
    korvane::test::Process cli;
    ASSERT_TRUE(cli.Start(argv, {}, korvane::test::Stderr::kMerge));
    int function = 0, address = 0;
    for (std::string line; sim_->ReadLine(line, 20000);)
      if (LoggedRequest(line, function, address) && address >= firstParameter) break;
    ASSERT_GE(address, firstParameter) << "no parameter request reached the simulator";

    const CommandResult other = korvane::test::RunCommand(
        {korvane::test::CliBinary(), "kpf", "info", file, "--serial", "SN-4711", "--eds-dir", dir_ + "/eds"}, 30000);
    EXPECT_EQ(other.exitCode, test::kExitOk) << other.output;
    std::string output;
    for (const std::string& line : cli.CollectLines(30000)) output += line + "\n";
    EXPECT_EQ(cli.Stop(), 0) << output;

    CParamFileInfo info;
    Load(file, &info);
    EXPECT_EQ(info.serialNumber, "SN-4711");
    EXPECT_NE(c.fromDrive ? info.lastFromDrive : info.lastToDrive, "0");
  }
}
