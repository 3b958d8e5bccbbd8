// korvane-cli eds check: result codes, diagnostics in recorded order with their line, exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>

#include "CliExit.h"
#include "CliRunner.h"

namespace korvane::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(EdsCheck, EverySampleSheetReadsWithCode1) {
  const auto sheets = SampleSheets();
  // A lower bound keeps the test from passing on an empty or nearly empty directory, where the
  // loops below would have nothing to check.
  ASSERT_GE(sheets.size(), 6u);
  std::vector<std::string> args{"eds", "check", "--json"};
  for (const auto& s : sheets) args.push_back(s.string());
  // All sheets go through one run, so the exit status covers them together and the loop below
  // finds out which sheet is at fault.
  const CommandResult r = RunCli(args);
  EXPECT_EQ(r.exitCode, kExitOk) << r.err;
  const json j = json::parse(r.out);
  // This must hold before the loop: entry i of the array is compared with argument i, so the
  // output has to keep both the number and the order of the files given.
  ASSERT_EQ(j.size(), sheets.size());
  for (size_t i = 0; i < sheets.size(); ++i) {
    EXPECT_EQ(j[i]["file"], sheets[i].string());
    EXPECT_EQ(j[i]["result"], 1) << sheets[i] << ": " << j[i]["diagnostics"].dump();
    EXPECT_TRUE(j[i]["diagnostics"].empty()) << sheets[i];
    EXPECT_TRUE(j[i]["warnings"].empty()) << sheets[i] << ": " << j[i]["warnings"].dump();
  }
}

// A display format with fewer decimals than one raw step needs loses values in parameter
// files; the sheet is still valid, but its author is told which parameter.
TEST(EdsCheck, DisplayFormatCoarserThanTheRawStepIsAWarning) {
  const std::string original = ReadFile(SourceDir() / "EDS" / "zv-vector-sw3.7.kpe");
  // The inner search finds the CurrentLimit section and the outer one takes the first matching
  // format from there on, not the first in the sheet. If the section is missing, the outer search
  // starts at npos and also gives npos, so the one assertion below covers both failures.
  const size_t at = original.find("DisplayFormat=[%.3f]", original.find("[CurrentLimit]"));
  ASSERT_NE(at, std::string::npos);
  std::string coarse = original;
  // 20 is the length of "DisplayFormat=[%.3f]". The new text is just as long, so nothing else in
  // the sheet moves and the coarser format is the only difference from a valid sheet.
  coarse.replace(at, 20, "DisplayFormat=[%.2f]");
  TempDir dir;
  const fs::path file = dir.File("coarse.kpe");
  WriteFile(file, coarse);

  const CommandResult js = RunCli({"eds", "check", "--json", file.string()});
  EXPECT_EQ(js.exitCode, kExitOk) << js.err;
  const json j = json::parse(js.out);
  EXPECT_EQ(j[0]["result"], 1);
  const json& warnings = j[0]["warnings"];
  ASSERT_EQ(warnings.size(), 1u) << j.dump();
  const std::string warning = warnings[0]["text"];
  // rfind with start position 0 can match only at the beginning, so this tests for a prefix. The
  // rest of the warning is left open.
  EXPECT_EQ(warning.rfind("warning: CurrentLimit: display format \"%.2f\" is coarser than the raw step", 0), 0u)
      << warning;
  EXPECT_EQ(warnings[0]["file"], file.string());
  // This warning is about a parameter as a whole and carries no line number; the key is null
  // instead of holding a made-up line.
  EXPECT_TRUE(warnings[0]["line"].is_null());
  EXPECT_TRUE(warnings[0]["message"].is_null());  // the sheet is valid: nothing reports it

  const CommandResult text = RunCli({"eds", "check", file.string()});
  EXPECT_EQ(text.exitCode, kExitOk);
  // The text form indents the warning by two spaces under its file. It goes to standard output, as
  // part of the result, not to standard error.
  EXPECT_NE(text.out.find("  warning: CurrentLimit: "), std::string::npos) << text.out;
}

// The committed sheets are generated; a hand edit or a catalogue change without
// regenerating shows up here.
TEST(EdsCheck, CommittedSheetsMatchTheirGenerator) {
  TempDir out;
  // The generator writes to a temporary directory, so the committed sheets are only read and a
  // failing run leaves the source tree as it was.
  const CommandResult gen = RunCommand(
      {"python3", (SourceDir() / "EDS" / "source" / "make_sheets.py").string(), "--out", out.Path()}, 120000);
  ASSERT_EQ(gen.exitCode, kExitOk) << gen.output;
  size_t compared = 0;
  // The loop starts from the generated files, so it finds sheets that differ or were not
  // committed. It cannot see a committed sheet that the generator no longer makes; the count after
  // the loop is there for that.
  for (const auto& e : fs::directory_iterator(fs::path(out.Path()))) {
    const fs::path committed = SourceDir() / "EDS" / e.path().filename();
    ASSERT_TRUE(fs::exists(committed)) << e.path().filename() << " is generated but not committed";
    // Comparing inside EXPECT_TRUE keeps a failure short: EXPECT_EQ would print both sheets in
    // full.
    EXPECT_TRUE(ReadFile(committed) == ReadFile(e.path())) << committed << " differs from its generator output";
    ++compared;
  }
  // Every generated file has a committed partner by now, so a higher number of committed sheets
  // means that one of them has no generator output.
  EXPECT_EQ(compared, SampleSheets().size());
}

// Line (1-based) of the first line containing `text`, plus `offset`.
int LineOf(const std::string& content, const std::string& text, int offset = 0) {
  // Counts the newlines before the match. Text on the third line has two before it, so the result
  // is 1 + 2 = 3, or 4 with an offset of 1. Text that is not found gives -1 whatever the offset,
  // so callers can tell it from a real line.
  const size_t pos = content.find(text);
  if (pos == std::string::npos) return -1;
  return 1 + static_cast<int>(std::count(content.begin(), content.begin() + pos, '\n')) + offset;
}

// Returns the text unchanged when `from` is absent. The tests here make sure beforehand that it is
// present, since otherwise they would check an unmodified sheet.
std::string ReplaceFirst(std::string s, const std::string& from, const std::string& to) {
  const size_t pos = s.find(from);
  if (pos != std::string::npos) s.replace(pos, from.size(), to);
  return s;
}

// One edit that breaks a valid sheet, with what the check must then report. Each case changes a
// single place, so all its diagnostics stem from the same failure.
struct BrokenCase {
  const char* label;
  const char* from;  // first occurrence replaced ...
  const char* to;    // ... by this
  int lineOffset;    // the diagnostics name the line of the token after the failure
  // The code in the JSON entry and after the file name in the text. A sheet that reads correctly
  // has 1, so the cases use other values, such as 4 for an old specification number and 3 for an
  // unknown one.
  int result;
  // Listed from the inside out: first the failure itself, then the enclosing steps that gave up
  // because of it.
  std::vector<std::string> diagnostics;  // "%L" stands for the expected line number
};

// GoogleTest finds this overload through the argument's namespace and prints the label for a
// failing case instead of the bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.label; }

class BrokenSheet : public ::testing::TestWithParam<BrokenCase> {};

// Runs the same broken sheet through the JSON and the text form. The JSON is checked first, field
// by field, and the text must then show the same diagnostics in the same order.
TEST_P(BrokenSheet, PrintsEveryDiagnosticInOrderAndExits1) {
  const BrokenCase& c = GetParam();
  const std::string original = ReadFile(SourceDir() / "EDS" / "zv-vector-sw3.7.kpe");
  // Without this a change to the sample sheet could turn the edit into a no-op, and the failure
  // would then seem to come from the checker.
  ASSERT_NE(original.find(c.from), std::string::npos) << c.from;
  // The line is looked up in the original, where `from` still exists. It holds for the broken file
  // too, because no case adds or removes a line break.
  const int line = LineOf(original, c.from, c.lineOffset);
  TempDir dir;
  const fs::path file = fs::path(dir.Path()) / "broken.kpe";
  WriteFile(file, ReplaceFirst(original, c.from, c.to));

  std::vector<std::string> expected;
  for (std::string d : c.diagnostics) {
    const size_t at = d.find("%L");
    // Only the first "%L" is filled in, so a diagnostic can name the line once.
    if (at != std::string::npos) d.replace(at, 2, std::to_string(line));
    expected.push_back(d);
  }

  const CommandResult js = RunCli({"eds", "check", "--json", file.string()});
  EXPECT_EQ(js.exitCode, kExitUsage);
  const json j = json::parse(js.out);
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0]["result"], c.result);
  // Each diagnostic an object: its file, the line it names, the message the program shows
  // for a rejected sheet, and the text.
  std::vector<std::string> texts;
  for (const json& d : j[0]["diagnostics"]) {
    texts.push_back(d["text"]);
    EXPECT_EQ(d["file"], file.string());
    EXPECT_EQ(d["line"], line) << d.dump();
    EXPECT_EQ(d["message"], 50001) << d.dump();
  }
  // Comparing the whole vectors checks text, order and number at once, so an extra or repeated
  // diagnostic fails as well.
  EXPECT_EQ(texts, expected);

  const CommandResult text = RunCli({"eds", "check", file.string()});
  EXPECT_EQ(text.exitCode, kExitUsage);
  EXPECT_NE(text.out.find(file.string() + ": " + std::to_string(c.result)), std::string::npos) << text.out;
  // Each search starts past the beginning of the previous match, so the diagnostics must appear in
  // the expected order and a line expected twice must be printed twice.
  size_t from = 0;
  for (const std::string& d : expected) {
    const size_t at = text.out.find("  " + d + "\n", from);
    ASSERT_NE(at, std::string::npos) << "missing or out of order: " << d << "\n" << text.out;
    from = at + d.size();
  }
  // What the text shows of the reader's own output, the JSON holds too.
  std::vector<std::string> readerLines, readerJson;
  // 10 is the length of "  reader: ", so each entry is what follows that prefix up to the end of
  // its line. Without such lines the vector stays empty, and the JSON list must then be empty too.
  for (size_t at = text.out.find("  reader: "); at != std::string::npos; at = text.out.find("  reader: ", at + 1))
    readerLines.push_back(text.out.substr(at + 10, text.out.find('\n', at) - at - 10));
  for (const json& m : j[0]["readerMessages"]) readerJson.push_back(m["text"]);
  EXPECT_EQ(readerJson, readerLines);
}

// The offset is 1 where the reader has already moved on to the next line when it reports: an edit
// of "Access=[READ_ONLY]" on line n is reported for n + 1. It is 0 where the report names the
// edited line itself. The labels become part of the test names, so they must be unique and consist
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSheet,
    ::testing::Values(
        BrokenCase{"UnknownAccess",
                   "Access=[READ_ONLY]",
                   "Access=[READ_SOMETIMES]",
                   1,
                   0,
                   {"Unrecognised access type - on or about line %L",
                    "Error retrieving Param info item with index DriveStatus - on or about line %L",
                    "Error getting parameter information - on or about line %L"}},
        BrokenCase{"MissingEquals",
                   "[English]=[Drive status]",
                   "[English][Drive status]",
                   0,
                   0,
                   {"line %L: syntax error at \"[Drive status]\" missing EqualsHd",
                    "Could not get the string from a string table entry the language English - on or about line %L",
                    "Error retrieving Long name array - on or about line %L",
                    "Error retrieving Param info item with index DriveStatus - on or about line %L",
                    "Error getting parameter information - on or about line %L"}},
        BrokenCase{"RoleNamesNoParameter",
                   "Start=[Start]",
                   "Start=[Begin]",
                   1,
                   0,
                   {"Start index is in no parameter set - on or about line %L",
                    "Error getting system information - on or about line %L"}},
        BrokenCase{"OldSpecNumber",
                   "EDSSpecNumber=[2.0]",
                   "EDSSpecNumber=[1.1]",
                   1,
                   4,
                   {"Old EDS Spec number - on or about line %L", "Error getting EDS information - on or about line %L",
                    "Error getting EDS header - on or about line %L"}},
        BrokenCase{
            "UnknownSpecNumber",
            "EDSSpecNumber=[2.0]",
            "EDSSpecNumber=[1.5]",
            1,
            3,
            {"Unrecognised specification number - on or about line %L",
             "Error getting EDS information - on or about line %L", "Error getting EDS header - on or about line %L"}},
        // The reader's own output (the failed predicate) is in the JSON as in the text.
        BrokenCase{"DetailsBlockOfTheOtherType",
                   "EnumParamInfo:",
                   "NumerParamInfo:",
                   0,
                   0,
                   {"Error retrieving numerical parameter info - on or about line %L",
                    "Error retrieving Param info item with index DriveStatus - on or about line %L",
                    "Error getting parameter information - on or about line %L"}},
        // Drives report type and model in one byte each: a larger number is no drive at all.
        BrokenCase{"DriveTypeAbove255",
                   "DriveTypeNumber=[4]",
                   "DriveTypeNumber=[260]",
                   1,
                   0,
                   {"Drive type number 260 is outside 0..255 - on or about line %L",
                    "Could not get drive type number - on or about line %L",
                    "Error getting drive information - on or about line %L",
                    "Error getting EDS header - on or about line %L"}},
        BrokenCase{"ModelAbove255",
                   "Model [2] Size",
                   "Model [258] Size",
                   0,
                   0,
                   {"Model number 258 is outside 0..255 - on or about line %L",
                    "Could not get model number - on or about line %L",
                    "Error getting supported model list - on or about line %L",
                    "Error getting drive information - on or about line %L",
                    "Error getting EDS header - on or about line %L"}},
        // Read as a 32-bit integer this once became register 2147483647 in a usable sheet.
        BrokenCase{"ModbusAddressBeyondTheRegisters",
                   "ModbusAddress=[40001]",
                   "ModbusAddress=[99999999999]",
                   0,
                   0,
                   {"Modbus address 99999999999 is outside 40001..105536 - on or about line %L",
                    "Could not get modbus address - on or about line %L",
                    "Error retrieving param comms address - on or about line %L",
                    "Error retrieving Param info item with index DriveStatus - on or about line %L",
                    "Error getting parameter information - on or about line %L"}}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.label); });

// Two parameters on one register: a write of one changes the other. The sheet stays usable;
// the check names both parameters and their lines.
TEST(EdsCheck, TwoParametersOnOneRegisterAreAWarningWithBothLines) {
  const std::string original = ReadFile(SourceDir() / "EDS" / "zv-vector-sw3.7.kpe");
  // Both lines are taken before the edit. They stay right afterwards because the replacement has
  // the same length and no line break.
  const int first = LineOf(original, "ModbusAddress=[40001]");
  const int second = LineOf(original, "ModbusAddress=[40002]");
  ASSERT_GT(first, 0);
  // Also rules out -1 for the second address, and fixes the order in which the message below names
  // the two parameters.
  ASSERT_GT(second, first);
  TempDir dir;
  const fs::path file = dir.File("shared.kpe");
  WriteFile(file, ReplaceFirst(original, "ModbusAddress=[40002]", "ModbusAddress=[40001]"));

  const CommandResult js = RunCli({"eds", "check", "--json", file.string()});
  EXPECT_EQ(js.exitCode, kExitOk) << js.err;
  const json j = json::parse(js.out);
  EXPECT_EQ(j[0]["result"], 1);
  EXPECT_TRUE(j[0]["diagnostics"].empty());
  ASSERT_EQ(j[0]["warnings"].size(), 1u) << j.dump();
  const std::string expected = "warning: register 40001: DriveStatus (line " + std::to_string(first) +
                               ") and MotorSpeed (line " + std::to_string(second) + ") use the same register";
  EXPECT_EQ(j[0]["warnings"][0]["text"], expected);

  const CommandResult text = RunCli({"eds", "check", file.string()});
  EXPECT_EQ(text.exitCode, kExitOk);
  EXPECT_NE(text.out.find("  " + expected + "\n"), std::string::npos) << text.out;
}

TEST(EdsCheck, MixedFilesGiveOneEntryEachAndExit2) {
  TempDir dir;
  const fs::path good = SampleSheets().front();
  const fs::path bad = fs::path(dir.Path()) / "empty.kpe";
  // An empty file exists and can be opened, so it counts as a rejected sheet with result 0 and not
  // as a file error.
  WriteFile(bad, "");
  const CommandResult r = RunCli({"eds", "check", "--json", good.string(), bad.string()});
  // One rejected file decides the exit status of the whole run, but the good file before it still
  // gets its own entry with result 1.
  EXPECT_EQ(r.exitCode, kExitUsage);
  const json j = json::parse(r.out);
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[0]["result"], 1);
  EXPECT_EQ(j[1]["file"], bad.string());
  EXPECT_EQ(j[1]["result"], 0);
  EXPECT_FALSE(j[1]["diagnostics"].empty());
}

TEST(EdsCheck, MissingFileIsAFileErrorNamingTheFile) {
  TempDir dir;
  const std::string missing = (fs::path(dir.Path()) / "nowhere.kpe").string();
  const CommandResult r = RunCli({"eds", "check", missing});
  EXPECT_EQ(r.exitCode, kExitFile);
  EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
  // A missing file outranks a rejected one in the exit status.
  const fs::path bad = fs::path(dir.Path()) / "empty.kpe";
  WriteFile(bad, "");
  // The rejected sheet comes first, so the status cannot simply be that of the first file that
  // failed.
  EXPECT_EQ(RunCli({"eds", "check", bad.string(), missing}).exitCode, kExitFile);
}

// A command line that must fail, the exit status it gives and a piece of text that standard error
// must contain. The full wording is left free.
struct UsageCase {
  const char* label;
  std::vector<std::string> args;
  const char* stderrMentions;
  int status;
};

// Names the case by its label in GoogleTest's output, as for BrokenCase.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.label; }

class EdsUsage : public ::testing::TestWithParam<UsageCase> {};

// Bad usage exits with kExitUsage, a file or directory that is not there with kExitFile.
TEST_P(EdsUsage, ExitsWithItsStatusAndExplains) {
  const UsageCase& c = GetParam();
  const CommandResult r = RunCli(c.args);
  // Both streams are printed on a mismatch, since a command that wrongly succeeds explains itself
  // on standard output.
  EXPECT_EQ(r.exitCode, c.status) << r.out << r.err;
  EXPECT_NE(r.err.find(c.stderrMentions), std::string::npos) << r.err;
}

// NoCommand passes no arguments at all, so the program gets only its own name. For the paths that
// do not exist, the message must repeat the path, which tells the user which argument was wrong.
INSTANTIATE_TEST_SUITE_P(
    Cases, EdsUsage,
    ::testing::Values(
        UsageCase{"CheckWithoutFiles", {"eds", "check"}, "files", kExitUsage},
        UsageCase{"UnknownCommand", {"eds", "frobnicate"}, "subcommand", kExitUsage},
        UsageCase{"NoCommand", {}, "subcommand", kExitUsage},
        UsageCase{"ShowMissingFile", {"eds", "show", "/nonexistent/x.kpe"}, "/nonexistent/x.kpe", kExitFile},
        UsageCase{"ListMissingDir", {"eds", "list", "--eds-dir", "/nonexistent/dir"}, "/nonexistent/dir", kExitFile}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace korvane::test
