/*
 * Feeds sheet texts to the EDS reader and checks the result code, the sheet object, the diagnostic
 * chain and the process messages. Most tests start from the valid fixture text, change one piece
 * of it and compare what Read() brings back, so they depend on the unchanged fixture reading
 * without complaint. The large case tables share one parameterized test that expects a rejection,
 * while a second one expects a header that reads and inspects its fields. Tests further down pin
 * exact line numbers, file input, locale handling and the records a readable sheet holds.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "EdsReader.h"
#include "NumericLocale.h"
#include "SheetText.h"

namespace korvane {
namespace {

using test::ReplaceFirst;
using test::SheetText;

// Diagnostics with their line numbers taken out, so that a chain reads the same
// wherever in the fixture the failure sits.
std::vector<std::string> WithoutLines(const std::vector<std::string>& diagnostics) {
  static const std::regex suffix(" - on or about line [0-9]+$");
  static const std::regex syntaxLine("^line [0-9]+: ");
  std::vector<std::string> out;
  // Entries are mapped one to one and in order, so comparing the result with an expected chain
  // still checks the chain's length and sequence.
  for (const std::string& d : diagnostics)
    out.push_back(std::regex_replace(std::regex_replace(d, suffix, ""), syntaxLine, "line #: "));
  return out;
}

// What one read left behind, held apart from the reader that produced it. The reader is gone by
// the time a test looks at these fields, so the texts are copies and the sheet has to stand on its
// own.
struct Reading {
  EEdsLoadResult code;
  // Owns the sheet of a successful read. The rejection tests require it to be null, so check the
  // code or the pointer before using it.
  std::unique_ptr<CEdsFile> sheet;
  // The failure chain, innermost entry first and with line numbers still in place. It is empty
  // after a clean read of the fixture.
  std::vector<std::string> diagnostics;
  // The process output: invalid tokens, expected token sets and failed predicates. These texts are
  // kept apart from the diagnostics, and several tests check that a text lands in one list and not
  // in the other.
  std::vector<std::string> messages;
};

// Uses a new reader for each text, so that neither diagnostics nor messages of an earlier read can
// show up in the result. Tests that want to reuse one reader, or to read only a header, call
// CEdsReader directly.
Reading Read(const std::string& text) {
  CEdsReader reader;
  Reading r;
  r.code = reader.ReadSheetText(text, r.sheet);
  r.diagnostics = reader.Diagnostics();
  r.messages = reader.ProcessMessages();
  return r;
}

// A sheet written to a temporary file, removed again with the object.
struct TempSheetFile {
  // Creates, fills and closes the file before the constructor returns, so the reader under test
  // sees the complete contents. Failures do not throw but leave ok false, so a test has to assert
  // ok before it uses path.
  explicit TempSheetFile(const std::string& text) {
    // mkstemp writes the generated name over the X characters, which is why path is a writable
    // array. Its initializer has already run at this point, because member initializers come
    // before the constructor body.
    const int fd = mkstemp(path);
    // If no descriptor was obtained, f stays null, and the two steps below then leave ok false
    // without touching the stream.
    FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    // A short write counts as a failure. Otherwise a truncated file could be rejected by the
    // reader for a reason the test did not intend.
    ok = f && fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first in the condition so that the stream is closed even when the write has
    // failed. Buffered bytes may reach the file only here, so an error while closing also clears
    // ok.
    if (f) ok = std::fclose(f) == 0 && ok;
  }
  // Runs when a test leaves early through an ASSERT as well, because that is an ordinary return
  // from the test body.
  ~TempSheetFile() { std::remove(path); }
  // The template needs 22 characters and the terminating zero, so it fits the 32 bytes. mkstemp
  // requires the six X characters to be the end of the string, so nothing may be appended to it.
  char path[32] = "/tmp/eds_reader_XXXXXX";
  bool ok = false;
};

// The baseline for the tests below. If this one fails, look here first: a case that changes one
// piece of the fixture says little while the unchanged text is itself refused or produces
// messages.
TEST(Reader, FixtureSheetReads) {
  const Reading r = Read(SheetText().Text());
  // ASSERT rather than EXPECT, with the diagnostics printed, so that a broken fixture shows its
  // reason at once.
  ASSERT_EQ(r.code, EDS_LOAD_OK) << testing::PrintToString(r.diagnostics);
  ASSERT_NE(r.sheet, nullptr);
  EXPECT_TRUE(r.diagnostics.empty());
  EXPECT_TRUE(r.messages.empty());
}

// ---- one piece of a valid sheet changed, and the diagnostic chain it gives ----------------

struct CheckCase {
  // Shown by PrintTo when a case fails. It does not become part of the generated test name.
  const char* label;
  // Has to occur in the fixture text. Where a line such as "Keyboard=[NO_IDX]" stands in more than
  // one section, the text searched for includes the section heading above it, so that the intended
  // place is hit.
  std::string find;
  std::string replace;
  // EDS_LOAD_REJECTED for failures in the text as such. The two specification codes appear only in
  // the cases where EDSSpecNumber is a readable number that is not accepted.
  EEdsLoadResult code;
  // The complete expected chain, innermost failure first, after WithoutLines(). Syntax error
  // entries keep their closing line feed, and the other entries have none.
  std::vector<std::string> chain;
};

// googletest finds this overload through the namespace of CheckCase, so it has to stay beside the
// type. Without it a failing case would be printed as raw bytes instead of its label.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.label; }

// The shared tails of the expected chains. Each enclosing construct adds one entry behind the
// failure, so a fault in the Min entry of Speed ends with kNumerOuter, kSpeedOuter, kParamOuter,
// in that order. The texts are compared character for character, so a change of wording in the
// reader has to be repeated here.
const char* const kParamOuter = "Error getting parameter information";
const char* const kSpeedOuter = "Error retrieving Param info item with index Speed";
const char* const kModeOuter = "Error retrieving Param info item with index Mode";
// Names the kind of detail block and sits directly inside the entry of its parameter: kNumerOuter
// goes with kSpeedOuter and kEnumOuter with kModeOuter, because the fixture's Speed is numerical
// and its Mode enumerated.
const char* const kNumerOuter = "Error retrieving numerical parameter info";
const char* const kEnumOuter = "Error retrieving enumerated parameter info";
// System and group information hang directly below the file, so this entry and kGroupOuter each
// close a chain without a further one behind them.
const char* const kSysOuter = "Error getting system information";
const char* const kGroupOuter = "Error getting group information";
// The header has two halves. A failure ends with kEdsInfo or kDriveInfo, depending on the half it
// sits in, followed by kHeader.
const char* const kEdsInfo = "Error getting EDS information";
const char* const kDriveInfo = "Error getting drive information";
const char* const kHeader = "Error getting EDS header";

// The suites below all instantiate this one class and differ only in their prefix. No name
// generator is given, so a case is numbered by its position, and inserting one in the middle
// renumbers those after it.
class Checks : public testing::TestWithParam<CheckCase> {};

// Applies one replacement to the valid text, reads it and compares the whole chain. Comparing
// every entry also catches an outer entry that is missing, doubled or out of order, which a look
// at the first entry alone would miss.
TEST_P(Checks, RejectWithInnermostFirstChain) {
  const CheckCase& c = GetParam();
  std::string text = SheetText().Text();
  // Stops the case if the fixture no longer contains the text to replace. Going on would read an
  // unchanged sheet, and the failure reported would be misleading.
  ASSERT_TRUE(ReplaceFirst(text, c.find, c.replace)) << c.find;
  const Reading r = Read(text);
  EXPECT_EQ(r.code, c.code);
  // A rejected read must not hand out a partly filled sheet, however far it got before the
  // failure.
  EXPECT_EQ(r.sheet, nullptr);
  EXPECT_EQ(WithoutLines(r.diagnostics), c.chain);
}

// A specification number of 1.0 or 1.1 counts as old, while other numbers such as 1.5 or 2.01 are
// unknown. Where a value is taken out, the error names the token that comes next: with
// "CreationDate=" left empty it is "SupportedProtocol=". A misspelt keyword is dropped as an
// invalid token, so "Nam=[Big]" is reported at "[Big]". A blank inside the bracket, as in "[
// 2.0]", stops the value from being a number token.
INSTANTIATE_TEST_SUITE_P(
    Header, Checks,
    testing::Values(
        CheckCase{"old spec 1.1",
                  "EDSSpecNumber=[2.0]",
                  "EDSSpecNumber=[1.1]",
                  EDS_LOAD_SPEC_OLD,
                  {"Old EDS Spec number", kEdsInfo, kHeader}},
        CheckCase{"old spec 1.0",
                  "EDSSpecNumber=[2.0]",
                  "EDSSpecNumber=[1.0]",
                  EDS_LOAD_SPEC_OLD,
                  {"Old EDS Spec number", kEdsInfo, kHeader}},
        CheckCase{"unknown spec",
                  "EDSSpecNumber=[2.0]",
                  "EDSSpecNumber=[1.5]",
                  EDS_LOAD_SPEC_UNKNOWN,
                  {"Unrecognised specification number", kEdsInfo, kHeader}},
        CheckCase{"spec 2.01",
                  "EDSSpecNumber=[2.0]",
                  "EDSSpecNumber=[2.01]",
                  EDS_LOAD_SPEC_UNKNOWN,
                  {"Unrecognised specification number", kEdsInfo, kHeader}},
        CheckCase{"spec not a number",
                  "EDSSpecNumber=[2.0]",
                  "EDSSpecNumber=[two]",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"[two]\" missing FloatNum\n",
                   "Could not get eds format specification number", kEdsInfo, kHeader}},
        CheckCase{"eds version",
                  "EDSVersion=[3]",
                  "EDSVersion=[x]",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"[x]\" missing FloatNum\n", "Could not get eds version number", kEdsInfo,
                   kHeader}},
        CheckCase{"creation date",
                  "CreationDate=[1-Jan-2020]",
                  "CreationDate=",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"SupportedProtocol=\" missing\n", "Could not get eds creation date",
                   kEdsInfo, kHeader}},
        CheckCase{"protocol keyword",
                  "SupportedProtocol=",
                  "Supported=",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"[MODBUS]\" missing SupportedProtocolHd\n",
                   "Could not get supported protocol", kEdsInfo, kHeader}},
        CheckCase{"languages keyword",
                  "SupportedLanguages:",
                  "",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"[English]\" missing SupportedLanguagesHd\n", kEdsInfo, kHeader}},
        CheckCase{"drive type name",
                  "DriveTypeName=[VX Drive]",
                  "DriveTypeName=",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"DriveTypeNumber=\" missing\n", "Could not get drive type name",
                   kDriveInfo, kHeader}},
        CheckCase{"drive type number",
                  "DriveTypeNumber=[5]",
                  "DriveTypeNumber=[five]",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"[five]\" missing FloatNum\n", "Could not get drive type number",
                   kDriveInfo, kHeader}},
        CheckCase{"software version",
                  "SoftwareVersion=[2.0]",
                  "SoftwareVersion=[ 2.0]",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"[ 2.0]\" missing FloatNum\n", "Could not get software version number",
                   kDriveInfo, kHeader}},
        CheckCase{"model number",
                  "Model[2]",
                  "Model[two]",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"[two]\" missing FloatNum\n", "Could not get model number",
                   "Error getting supported model list", kDriveInfo, kHeader}},
        CheckCase{"model size",
                  "Size=[B]",
                  "Size=",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"Name=\" missing\n", "Could not get model size",
                   "Error getting supported model list", kDriveInfo, kHeader}},
        CheckCase{"model name",
                  "Name=[Big]",
                  "Nam=[Big]",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"[Big]\" missing NameHd\n", "Could not get model name",
                   "Error getting supported model list", kDriveInfo, kHeader}},
        // Type and model are one byte each on the drive; a number outside it is refused rather
        // than wrapped onto another drive's (257 would have been model 1 again).
        CheckCase{"model number above 255",
                  "Model[2]",
                  "Model[257]",
                  EDS_LOAD_REJECTED,
                  {"Model number 257 is outside 0..255", "Could not get model number",
                   "Error getting supported model list", kDriveInfo, kHeader}},
        CheckCase{"drive type above 255",
                  "DriveTypeNumber=[5]",
                  "DriveTypeNumber=[300]",
                  EDS_LOAD_REJECTED,
                  {"Drive type number 300 is outside 0..255", "Could not get drive type number", kDriveInfo, kHeader}},
        CheckCase{"negative drive type",
                  "DriveTypeNumber=[5]",
                  "DriveTypeNumber=[-1]",
                  EDS_LOAD_REJECTED,
                  {"Drive type number -1 is outside 0..255", "Could not get drive type number", kDriveInfo, kHeader}}));

// A string table needs one entry for each language the header lists, and names are compared with
// case. With no languages listed, the first entry is already one too many. With English, German,
// English listed, three are wanted but only two different ones can be given. Without "HelpText:"
// its entries are read as further entries of the long name table, so the error appears only at
// "HelpTextExt:".
INSTANTIATE_TEST_SUITE_P(
    StringTables, Checks,
    testing::Values(
        CheckCase{"no supported languages",
                  "SupportedLanguages:[English][German]",
                  "SupportedLanguages:",
                  EDS_LOAD_REJECTED,
                  {"Excess entries in string table", "Error retrieving Long name array", kSpeedOuter, kParamOuter}},
        CheckCase{"unknown language",
                  "[German]=[Drehzahl]",
                  "[French]=[Vitesse]",
                  EDS_LOAD_REJECTED,
                  {"Language name for string table matches none in supported language table",
                   "Error retrieving Long name array", kSpeedOuter, kParamOuter}},
        CheckCase{"language case matters",
                  "[German]=[Drehzahl]",
                  "[german]=[Drehzahl]",
                  EDS_LOAD_REJECTED,
                  {"Language name for string table matches none in supported language table",
                   "Error retrieving Long name array", kSpeedOuter, kParamOuter}},
        CheckCase{"missing equals",
                  "[English]=[Speed]",
                  "[English][Speed]",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"[Speed]\" missing EqualsHd\n",
                   "Could not get the string from a string table entry the language English",
                   "Error retrieving Long name array", kSpeedOuter, kParamOuter}},
        CheckCase{"missing text",
                  "[German]=[Motordrehzahl]",
                  "[German]=",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"HelpTextExt:\" missing\n",
                   "Could not get the string from a string table entry the language German",
                   "Error retrieving Help text array", kSpeedOuter, kParamOuter}},
        CheckCase{"incomplete",
                  "HelpTextExt:[English]=[][German]=[]",
                  "HelpTextExt:[German]=[]",
                  EDS_LOAD_REJECTED,
                  {"Incomplete string table", "Error retrieving extended Help text array", kSpeedOuter, kParamOuter}},
        CheckCase{"keyword missing",
                  "HelpText:",
                  "",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"HelpTextExt:\" missing HelpTextHd\n", "Error retrieving Help text array",
                   kSpeedOuter, kParamOuter}},
        CheckCase{"languages listed twice can never be complete",
                  "SupportedLanguages:[English][German]",
                  "SupportedLanguages:[English][German][English]",
                  EDS_LOAD_REJECTED,
                  {"Incomplete string table", "Error retrieving Long name array", kSpeedOuter, kParamOuter}}));

// Value tables are keyed by the drive sizes of the header's models, A and B in the fixture.
// "[A]=[10][A]=[11]" has two entries but still lacks B, so it is incomplete. Entries of Min and
// Max tables must be whole, and a fraction there adds no text of its own: the chain starts with
// the table entry. The scaled maximum tables have no such rule, as the fixture's 690.5 shows.
INSTANTIATE_TEST_SUITE_P(
    ValueTables, Checks,
    testing::Values(
        CheckCase{
            "unknown size",
            "Default=[10]",
            "DefaultTable:[A]=[10][C]=[1]",
            EDS_LOAD_REJECTED,
            {"Drive size string from value table does not correspond to any entry in supported drive table",
             "Problems getting default table", "Error retrieving param default value entry", kSpeedOuter, kParamOuter}},
        CheckCase{"incomplete",
                  "Default=[10]",
                  "DefaultTable:[A]=[10][A]=[11]",
                  EDS_LOAD_REJECTED,
                  {"Incomplete value table", "Problems getting default table",
                   "Error retrieving param default value entry", kSpeedOuter, kParamOuter}},
        CheckCase{
            "missing equals",
            "Default=[10]",
            "DefaultTable:[A][10]",
            EDS_LOAD_REJECTED,
            {"line #: syntax error at \"[10]\" missing EqualsHd\n", "Could not get value for value table entry",
             "Problems getting default table", "Error retrieving param default value entry", kSpeedOuter, kParamOuter}},
        CheckCase{
            "value not a number",
            "Default=[10]",
            "DefaultTable:[A]=[ten][B]=[1]",
            EDS_LOAD_REJECTED,
            {"line #: syntax error at \"[ten]\" missing FloatNum\n", "Could not get value for value table entry",
             "Problems getting default table", "Error retrieving param default value entry", kSpeedOuter, kParamOuter}},
        CheckCase{"fraction in a min table (no own text)",
                  "Min=[0]",
                  "MinTable:[A]=[0.5][B]=[0]",
                  EDS_LOAD_REJECTED,
                  {"Problems getting minimum value table", "Error retrieving param min value entry", kNumerOuter,
                   kSpeedOuter, kParamOuter}},
        CheckCase{"fraction in a max table",
                  "Max=[100]",
                  "MaxTable:[A]=[100][B]=[99.9]",
                  EDS_LOAD_REJECTED,
                  {"Problems getting maximum value table", "Error retrieving param max value entry", kNumerOuter,
                   kSpeedOuter, kParamOuter}},
        CheckCase{"incomplete scaled max table",
                  "AbsoluteScaledMaxTable:[A]=[400][B]=[690.5]",
                  "AbsoluteScaledMaxTable:[A]=[400]",
                  EDS_LOAD_REJECTED,
                  {"Incomplete value table", "Problems getting absolute scaled max table",
                   "Could not get absolute scaled max value entry for Output voltage", kSysOuter}}));

// Without "[Speed]" the parameter has no name yet, so the entry that should name it ends in a
// blank. A syntax error with nothing after "missing" means that several tokens would have fitted.
// For "ParamInfo:" the lexer drops "Param" together with the "I" that broke the match, so the
// parser fails at the "n". A duplicate name is found on inserting into the list, hence no entry
// for a single parameter in that chain.
INSTANTIATE_TEST_SUITE_P(
    Parameters, Checks,
    testing::Values(CheckCase{"system name",
                              "Parameter[Speed]",
                              "Parameter",
                              EDS_LOAD_REJECTED,
                              {"line #: syntax error at \"DisplayType=\" missing\n", "Could not get param system name",
                               "Error retrieving Param info item with index ", kParamOuter}},
                    CheckCase{"display type value",
                              "DisplayType=[NORMAL]",
                              "DisplayType=",
                              EDS_LOAD_REJECTED,
                              {"line #: syntax error at \"PrimaryType=\" missing\n",
                               "Could not get param Korvne display type", kSpeedOuter, kParamOuter}},
                    CheckCase{"display type keyword",
                              "DisplayType=[NORMAL]",
                              "DisplayType=[PLAIN]",
                              EDS_LOAD_REJECTED,
                              {"Unrecognised Display type", kSpeedOuter, kParamOuter}},
                    CheckCase{"primary type value",
                              "PrimaryType=[NUMERICAL]",
                              "PrimaryType=",
                              EDS_LOAD_REJECTED,
                              {"line #: syntax error at \"LongName:\" missing\n", "Could not get param primary type",
                               kSpeedOuter, kParamOuter}},
                    CheckCase{"primary type keyword",
                              "PrimaryType=[NUMERICAL]",
                              "PrimaryType=[NUMBER]",
                              EDS_LOAD_REJECTED,
                              {"Unrecognised Primary type", kSpeedOuter, kParamOuter}},
                    CheckCase{"screen",
                              "Screen=[1.01]",
                              "Screen=",
                              EDS_LOAD_REJECTED,
                              {"line #: syntax error at \"Access=\" missing\n", "Could not get param screen",
                               kSpeedOuter, kParamOuter}},
                    CheckCase{"access value",
                              "Access=[READ_WRITE]",
                              "Access=",
                              EDS_LOAD_REJECTED,
                              {"line #: syntax error at \"ModbusAddress=\" missing\n", "Could not get param access",
                               kSpeedOuter, kParamOuter}},
                    CheckCase{"access keyword",
                              "Access=[READ_WRITE]",
                              "Access=[READ]",
                              EDS_LOAD_REJECTED,
                              {"Unrecognised access type", kSpeedOuter, kParamOuter}},
                    CheckCase{"modbus address",
                              "ModbusAddress=[40100]",
                              "ModbusAddress=[x]",
                              EDS_LOAD_REJECTED,
                              {"line #: syntax error at \"[x]\" missing FloatNum\n", "Could not get modbus address",
                               "Error retrieving param comms address", kSpeedOuter, kParamOuter}},
                    CheckCase{"default value",
                              "Default=[10]",
                              "Default=[ten]",
                              EDS_LOAD_REJECTED,
                              {"line #: syntax error at \"[ten]\" missing FloatNum\n", "Could not get default value",
                               "Error retrieving param default value entry", kSpeedOuter, kParamOuter}},
                    CheckCase{"default keyword",
                              "Default=[10]",
                              "[10]",
                              EDS_LOAD_REJECTED,
                              {"line #: syntax error at \"[10]\" missing\n",
                               "Error retrieving param default value entry", kSpeedOuter, kParamOuter}},
                    CheckCase{"details keyword",
                              "NumerParamInfo:",
                              "ParamInfo:",
                              EDS_LOAD_REJECTED,
                              {"line #: syntax error at \"n\" missing\n", kSpeedOuter, kParamOuter}},
                    CheckCase{"duplicate name in one map",
                              "Parameter[Mode]",
                              "Parameter[Speed]",
                              EDS_LOAD_REJECTED,
                              {"Error inserting Param Info Item - duplicate system name : Speed", kParamOuter}},
                    CheckCase{"parameter information keyword",
                              "ParameterInformation:",
                              "",
                              EDS_LOAD_REJECTED,
                              {"line #: syntax error at \"Parameter\" missing ParamInfoHd\n", kParamOuter}}));

// For UNSIGNED_INT16 the limits must lie in 0..65535, so -1 and 65536 are refused. The scaling
// formula is read piece by piece as offset, base, multiplier and divider, and the chain names the
// piece that failed. The default is checked for each drive size after the block has been read, so
// that chain has no kNumerOuter: with B=200 and a maximum of 100 model B is named, and with a
// minimum of 20 for A and a default of 10 model A is.
INSTANTIATE_TEST_SUITE_P(
    NumericalDetails, Checks,
    testing::Values(
        CheckCase{"secondary type value",
                  "SecondaryType=[UNSIGNED_INT16]",
                  "SecondaryType=[]x",
                  EDS_LOAD_REJECTED,
                  {"Unrecognised Secondary type", kNumerOuter, kSpeedOuter, kParamOuter}},
        CheckCase{"secondary type missing",
                  "SecondaryType=[UNSIGNED_INT16]",
                  "SecondaryType=",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"Min=\" missing\n", "Could not get secondary type", kNumerOuter,
                   kSpeedOuter, kParamOuter}},
        CheckCase{"min below span",
                  "Min=[0]",
                  "Min=[-1]",
                  EDS_LOAD_REJECTED,
                  {"Could not get minimum value", "Error retrieving param min value entry", kNumerOuter, kSpeedOuter,
                   kParamOuter}},
        CheckCase{"max above span",
                  "Max=[100]",
                  "Max=[65536]",
                  EDS_LOAD_REJECTED,
                  {"Could not get maximum value", "Error retrieving param max value entry", kNumerOuter, kSpeedOuter,
                   kParamOuter}},
        CheckCase{"min keyword",
                  "Min=[0]",
                  "[0]",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"[0]\" missing\n", "Error retrieving param min value entry", kNumerOuter,
                   kSpeedOuter, kParamOuter}},
        CheckCase{"display format",
                  "DisplayFormat=[%.1f]",
                  "DisplayFormat=",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"Unit:\" missing\n", "Could not get display format", kNumerOuter,
                   kSpeedOuter, kParamOuter}},
        CheckCase{"unit table",
                  "Unit:[English]=[rpm][German]=[U/min]",
                  "Unit:[English]=[rpm]",
                  EDS_LOAD_REJECTED,
                  {"Incomplete string table", "Problems getting Unit table", kNumerOuter, kSpeedOuter, kParamOuter}},
        CheckCase{"scaling constant",
                  "*[1])/",
                  "*[one])/",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"[one]\" missing FloatNum\n", "Could not get scaling constant",
                   "Couldn't get Scaling Multiplier", "Problems getting scaling formula", kNumerOuter, kSpeedOuter,
                   kParamOuter}},
        CheckCase{
            "scaling link",
            "+[0])*",
            "+P)*",
            EDS_LOAD_REJECTED,
            {"line #: syntax error at \")*\" missing\n", "Could not get scaling link index",
             "Couldn't get Scaling Offset", "Problems getting scaling formula", kNumerOuter, kSpeedOuter, kParamOuter}},
        CheckCase{"scaling base piece",
                  "[0])*[1]",
                  "[0])[1]",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \")\" missing ScalingHd2\n", "Couldn't get Scaling Base",
                   "Problems getting scaling formula", kNumerOuter, kSpeedOuter, kParamOuter}},
        CheckCase{"scaling divider",
                  ")/[10]]",
                  ")/]",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"]\" missing FloatNum\n", "Could not get scaling constant",
                   "Couldn't get Scaling Divider", "Problems getting scaling formula", kNumerOuter, kSpeedOuter,
                   kParamOuter}},
        CheckCase{"scaling end",
                  "[10]]\n",
                  "[10]\n",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"Parameter\" missing ScalingHd5\n", "Problems getting scaling formula",
                   kNumerOuter, kSpeedOuter, kParamOuter}},
        CheckCase{"special value number",
                  "[10]]\n",
                  "[10]]\nSpecialValues:SpecialValue[x]",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"[x]\" missing FloatNum\n", "Could not get speical value",
                   "Problems getting special value list", kNumerOuter, kSpeedOuter, kParamOuter}},
        CheckCase{"duplicate special value",
                  "[10]]\n",
                  "[10]]\nSpecialValues:SpecialValue[0][English]=[Off][German]=[Aus]\n"
                  "SpecialValue[0][English]=[Off][German]=[Aus]\n",
                  EDS_LOAD_REJECTED,
                  {"Duplicate special value entry", "Problems getting special value list", kNumerOuter, kSpeedOuter,
                   kParamOuter}},
        CheckCase{"special value texts",
                  "[10]]\n",
                  "[10]]\nSpecialValues:SpecialValue[0][English]=[Off]\n",
                  EDS_LOAD_REJECTED,
                  {"Incomplete string table", "Failed to get special value string list",
                   "Problems getting special value list", kNumerOuter, kSpeedOuter, kParamOuter}},
        CheckCase{"default out of range for one model",
                  "Default=[10]",
                  "DefaultTable:[A]=[10][B]=[200]",
                  EDS_LOAD_REJECTED,
                  {"Error - default entry is out of range for model B - Deault was 200.00 Min was 0.00 Max was 100.00",
                   kSpeedOuter, kParamOuter}},
        CheckCase{"default below a table minimum",
                  "Min=[0]",
                  "MinTable:[A]=[20][B]=[0]",
                  EDS_LOAD_REJECTED,
                  {"Error - default entry is out of range for model A - Deault was 10.00 Min was 20.00 Max was 100.00",
                   kSpeedOuter, kParamOuter}},
        // The block does not fit the primary type: rejected like any other failure of the block.
        CheckCase{"numerical block for an enumerated parameter",
                  "PrimaryType=[NUMERICAL]",
                  "PrimaryType=[ENUMERATED]",
                  EDS_LOAD_REJECTED,
                  {kNumerOuter, kSpeedOuter, kParamOuter}}));

// The default must equal one of the enumeration numbers, 0 and 1 in the fixture, for each drive
// size. A single default of 3 fails for the first size, so A is named. In "[B]=[5][A]=[0]" only B
// misses, and it is named by its size, not by its place in the table. This check comes after the
// block, so its chain holds no kEnumOuter.
INSTANTIATE_TEST_SUITE_P(
    EnumeratedDetails, Checks,
    testing::Values(
        CheckCase{"enumeration number",
                  "Enumeration[1]",
                  "Enumeration[one]",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"[one]\" missing FloatNum\n", "Could not get enumeration number",
                   "Problem getting enumeration list", kEnumOuter, kModeOuter, kParamOuter}},
        CheckCase{
            "duplicate enumeration",
            "Enumeration[1]",
            "Enumeration[0]",
            EDS_LOAD_REJECTED,
            {"Duplicate enumeration entry", "Problem getting enumeration list", kEnumOuter, kModeOuter, kParamOuter}},
        CheckCase{"enumeration texts",
                  "Enumeration[1][English]=[Torque][German]=[Moment]",
                  "Enumeration[1][English]=[Torque]",
                  EDS_LOAD_REJECTED,
                  {"Incomplete string table", "Failed to get enumeration string list",
                   "Problem getting enumeration list", kEnumOuter, kModeOuter, kParamOuter}},
        CheckCase{"enumerations keyword",
                  "Enumerations:",
                  "",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"Enumeration\" missing EnumListHd\n", "Problem getting enumeration list",
                   kEnumOuter, kModeOuter, kParamOuter}},
        CheckCase{"default matches no enumeration",
                  "Default=[1]",
                  "Default=[3]",
                  EDS_LOAD_REJECTED,
                  {"Error - default value does not match any of the enumerations for the enumerated parameter on "
                   "drive size A",
                   kModeOuter, kParamOuter}},
        CheckCase{"default table, second size misses",
                  "Default=[1]",
                  "DefaultTable:[B]=[5][A]=[0]",
                  EDS_LOAD_REJECTED,
                  {"Error - default value does not match any of the enumerations for the enumerated parameter on "
                   "drive size B",
                   kModeOuter, kParamOuter}},
        CheckCase{"enumerated block for a numerical parameter",
                  "PrimaryType=[ENUMERATED]",
                  "PrimaryType=[NUMERICAL]",
                  EDS_LOAD_REJECTED,
                  {kEnumOuter, kModeOuter, kParamOuter}}));

// A role must name a known parameter, with matching case, or be NO_IDX. Status lists take whole
// numbers without repeats. One comma between numbers is optional, but two in a row end the list,
// and the parser then wants the closing bracket. The direction entries are judged as text, so
// "01", "0", "1.0" and "-1" are refused although each of them is a number, while "1", "10" and
// NO_ENUM pass.
INSTANTIATE_TEST_SUITE_P(
    SystemInformation, Checks,
    testing::Values(
        CheckCase{
            "role value",
            "Stop=[NO_IDX]",
            "Stop=",
            EDS_LOAD_REJECTED,
            {"line #: syntax error at \"Reset=\" missing\n", "Could not get the parameter index for Stop", kSysOuter}},
        CheckCase{"role names no parameter",
                  "Start=[Mode]",
                  "Start=[Nothing]",
                  EDS_LOAD_REJECTED,
                  {"Start index is in no parameter set", kSysOuter}},
        CheckCase{"mode keyboard role",
                  "Mode:\nKeyboard=[NO_IDX]",
                  "Mode:\nKeyboard=[Nothing]",
                  EDS_LOAD_REJECTED,
                  {"Keyboard Mode index is in no parameter set", kSysOuter}},
        CheckCase{"speed minimum role",
                  "MinLimit=[NO_IDX]",
                  "MinLimit=",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"MaxLimit=\" missing\n",
                   "Could not get the parameter index for Min Speed limit", kSysOuter}},
        CheckCase{"direction role read",
                  "DirectionLimit=[Mode]",
                  "DirectionLimit=",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"ForwardAndReverse=\" missing\n",
                   "Could not get the parameter index for direction limit", kSysOuter}},
        CheckCase{"direction role lookup",
                  "DirectionLimit=[Mode]",
                  "DirectionLimit=[mode]",
                  EDS_LOAD_REJECTED,
                  {"Direction limit index is in no parameter set", kSysOuter}},
        CheckCase{"torque reference role",
                  "Torque:\nMotor=[NO_IDX]\nKeyboard=[NO_IDX]\nReference=[NO_IDX]",
                  "Torque:\nMotor=[NO_IDX]\nKeyboard=[NO_IDX]\nReference=[Ref]",
                  EDS_LOAD_REJECTED,
                  {"Reference Torque index is in no parameter set", kSysOuter}},
        CheckCase{"drive status role",
                  "DriveStatus=[Status]",
                  "DriveStatus=[State]",
                  EDS_LOAD_REJECTED,
                  {"Drive Status index is in no parameter set", kSysOuter}},
        CheckCase{"mode keyword",
                  "Mode:\n",
                  "",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"Keyboard=\" missing SysModeHd\n", kSysOuter}},
        CheckCase{"limit type value",
                  "LimitType=[UPPER_ONLY]",
                  "LimitType=",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"DirectionLimit=\" missing\n", "Could not get limit type", kSysOuter}},
        CheckCase{"limit type keyword",
                  "LimitType=[UPPER_ONLY]",
                  "LimitType=[LOWER_ONLY]",
                  EDS_LOAD_REJECTED,
                  {"Unrecognised limit type", kSysOuter}},
        CheckCase{"forward only",
                  "ForwardOnly=[10]",
                  "ForwardOnly=",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"ReverseOnly=\" missing\n",
                   "Could not get enumeration for Forward Only direction limit",
                   "Could not direction limit enumeration array", kSysOuter}},
        CheckCase{"reverse only",
                  "ReverseOnly=[NO_ENUM]",
                  "ReverseOnly=",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"Torque:\" missing\n",
                   "Could not get enumeration for Reverse Only direction limit",
                   "Could not direction limit enumeration array", kSysOuter}},
        CheckCase{"scaled max value",
                  "AbsoluteScaledMax=[20]",
                  "AbsoluteScaledMax=[x]",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"[x]\" missing FloatNum\n", "Could not get absolute scaled max value",
                   "Could not get absolute scaled max value entry for Motor Current", kSysOuter}},
        CheckCase{"scaled max keyword",
                  "AbsoluteScaledMax=[150]",
                  "[150]",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"[150]\" missing\n",
                   "Could not get absolute scaled max value entry for Motor Temperature", kSysOuter}},
        CheckCase{"fraction before a comma",
                  "Off=([0],[1])",
                  "Off=([0.5],[1])",
                  EDS_LOAD_REJECTED,
                  {"Could not get enumeration", "Could not get enumeration list for Off status group",
                   "Could not drive status enumeration lists", kSysOuter}},
        CheckCase{"fraction last",
                  "Limiting=([4])",
                  "Limiting=([4.5])",
                  EDS_LOAD_REJECTED,
                  {"Could not get last enumeration", "Could not get enumeration list for Limitimg status group",
                   "Could not drive status enumeration lists", kSysOuter}},
        CheckCase{"duplicate in a list",
                  "Off=([0],[1])",
                  "Off=([0],[0])",
                  EDS_LOAD_REJECTED,
                  {"Duplicate enumeration entry", "Could not get enumeration list for Off status group",
                   "Could not drive status enumeration lists", kSysOuter}},
        CheckCase{"two commas",
                  "Running=([2] [3],)",
                  "Running=([2],,[3])",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \",\" missing CloseRoundBracket\n",
                   "Could not get enumeration list for Running status group",
                   "Could not drive status enumeration lists", kSysOuter}},
        CheckCase{"text in a number list",
                  "Fault=()",
                  "Fault=([x])",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"[x]\" missing CloseRoundBracket\n",
                   "Could not get enumeration list for Fault status group", "Could not drive status enumeration lists",
                   kSysOuter}},
        CheckCase{"direction text 01",
                  "ForwardAndReverse=[1]",
                  "ForwardAndReverse=[01]",
                  EDS_LOAD_REJECTED,
                  {"Illegal entries made for Direction limit enumerations", kSysOuter}},
        CheckCase{"direction text 0",
                  "ForwardAndReverse=[1]",
                  "ForwardAndReverse=[0]",
                  EDS_LOAD_REJECTED,
                  {"Illegal entries made for Direction limit enumerations", kSysOuter}},
        CheckCase{"direction text 1.0",
                  "ForwardOnly=[10]",
                  "ForwardOnly=[1.0]",
                  EDS_LOAD_REJECTED,
                  {"Illegal entries made for Direction limit enumerations", kSysOuter}},
        CheckCase{"direction text -1",
                  "ForwardOnly=[10]",
                  "ForwardOnly=[-1]",
                  EDS_LOAD_REJECTED,
                  {"Illegal entries made for Direction limit enumerations", kSysOuter}},
        CheckCase{"system information keyword",
                  "SystemInformation:",
                  "",
                  EDS_LOAD_REJECTED,
                  {"line #: syntax error at \"Start=\" missing SystemInfoHd\n", kSysOuter}}));

// Members must come from the normal parameters, so Status is refused even though the system
// information may name it as the drive status. Repeated members are refused whether or not a comma
// separates them. Text behind the last group belongs to no construct, so its chain is the syntax
// error alone, with no outer entry.
INSTANTIATE_TEST_SUITE_P(
    Groups, Checks,
    testing::Values(CheckCase{"group index",
                              "Group[G1]",
                              "Group",
                              EDS_LOAD_REJECTED,
                              {"line #: syntax error at \"GroupName:\" missing\n",
                               "Could not get group index for group entry", kGroupOuter}},
                    CheckCase{"duplicate group index",
                              "Members([Speed],[Mode])\n",
                              "Members([Speed],[Mode])\nGroup[G1]GroupName:[English]=[A][German]=[B]Members()",
                              EDS_LOAD_REJECTED,
                              {"Duplicate group index", kGroupOuter}},
                    CheckCase{"group names",
                              "GroupName:[English]=[Motor][German]=[Motor]",
                              "GroupName:[English]=[Motor]",
                              EDS_LOAD_REJECTED,
                              {"Incomplete string table", "Error retrieving Group name array", kGroupOuter}},
                    CheckCase{"system parameter as member",
                              "Members([Speed],[Mode])",
                              "Members([Speed],[Status])",
                              EDS_LOAD_REJECTED,
                              {"Group member index is not in normal parameter set",
                               "Problems getting parameter index list for group entry", kGroupOuter}},
                    CheckCase{"duplicate member",
                              "Members([Speed],[Mode])",
                              "Members([Speed] [Speed])",
                              EDS_LOAD_REJECTED,
                              {"Duplicate parameter index", "Problems getting parameter index list for group entry",
                               kGroupOuter}},
                    CheckCase{"two commas in members",
                              "Members([Speed],[Mode])",
                              "Members([Speed],,[Mode])",
                              EDS_LOAD_REJECTED,
                              {"line #: syntax error at \",\" missing CloseRoundBracket\n",
                               "Problems getting parameter index list for group entry", kGroupOuter}},
                    CheckCase{"members keyword",
                              "Members(",
                              "(",
                              EDS_LOAD_REJECTED,
                              {"line #: syntax error at \"(\" missing MembersHd\n",
                               "Problems getting parameter index list for group entry", kGroupOuter}},
                    CheckCase{"group information keyword",
                              "GroupInformation:",
                              "",
                              EDS_LOAD_REJECTED,
                              {"line #: syntax error at \"Group\" missing GroupInfoHd\n", kGroupOuter}},
                    CheckCase{"text after the groups",
                              "Members([Speed],[Mode])\n",
                              "Members([Speed],[Mode])\nx",
                              EDS_LOAD_REJECTED,
                              {"line #: syntax error at \"x\" missing EndOfFile\n"}}));

// ---- exact texts with their line numbers ---------------------------------------------------

TEST(Reader, DiagnosticChainCarriesTheLineOfTheNextToken) {
  // Checks the raw texts, because WithoutLines() would hide the numbers this test is about. The
  // replacement takes the value away and adds one line feed, which moves everything after Access
  // down by one line.
  std::string text = SheetText().Text();
  ASSERT_TRUE(ReplaceFirst(text, "Access=[READ_WRITE]\n", "Access=\n\n"));
  // Speed's ModbusAddress= now sits on line 24 (the header takes 13 lines and the
  // parameter starts at line 15).
  const Reading r = Read(text);
  // Every entry of the chain carries the same line here: that of the token at which reading
  // stopped, not the line of Access or the line where the parameter begins.
  EXPECT_EQ(r.code, EDS_LOAD_REJECTED);
  EXPECT_EQ(r.diagnostics,
            (std::vector<std::string>{"line 24: syntax error at \"ModbusAddress=\" missing\n",
                                      "Could not get param access - on or about line 24",
                                      "Error retrieving Param info item with index Speed - on or about line 24",
                                      "Error getting parameter information - on or about line 24"}));
  // The expected token set goes to the process output, not into the text.
  ASSERT_EQ(r.messages.size(), 1u);
  // The diagnostic itself has nothing after "missing" because two token kinds would have been
  // accepted as a value. This message is where the two can be seen.
  EXPECT_EQ(r.messages[0], "expected one of: FloatNum StringValue\n");
}

// Only one token can follow a language name here, so the text names it directly and no list of
// alternatives is needed. The line number is part of the expected text, which the table of string
// cases masks.
TEST(Reader, MissingEqualsSyntaxTextNamesTheToken) {
  std::string text = SheetText().Text();
  // Speed's long names are on line 18.
  ASSERT_TRUE(ReplaceFirst(text, "LongName:[English]=[Speed]", "LongName:[English][x]"));
  const Reading r = Read(text);
  ASSERT_FALSE(r.diagnostics.empty());
  // Only the innermost entry is compared. The rest of this chain is covered by the "missing
  // equals" case above.
  EXPECT_EQ(r.diagnostics[0], "line 18: syntax error at \"[x]\" missing EqualsHd\n");
}

// Pins how line counting treats line feeds inside a bracketed value. The header value gets two of
// them, and the failure is placed behind it, in the access type of Speed.
TEST(Reader, LinesAfterAMultiLineValueAreTooLow) {
  std::string text = SheetText().Text();
  ASSERT_TRUE(ReplaceFirst(text, "CreationDate=[1-Jan-2020]", "CreationDate=[1-Jan-2020\nsecond\nthird]"));
  ASSERT_TRUE(ReplaceFirst(text, "Access=[READ_WRITE]", "Access=[READ]"));
  const Reading r = Read(text);
  ASSERT_FALSE(r.diagnostics.empty());
  // The line feeds inside the value are not counted, so the line is the same as before.
  EXPECT_EQ(r.diagnostics[0], "Unrecognised access type - on or about line 23");
}

// A detail block that does not fit the primary type stops at a predicate, not at a token. The
// diagnostics hold only the outer entries for this, so the reason has to be looked up in the
// process messages.
TEST(Reader, MismatchedBlockWritesThePredicate) {
  std::string text = SheetText().Text();
  ASSERT_TRUE(ReplaceFirst(text, "PrimaryType=[ENUMERATED]", "PrimaryType=[NUMERICAL]"));
  const Reading r = Read(text);
  EXPECT_EQ(r.code, EDS_LOAD_REJECTED);
  // The size is asserted before the first element is read, and it also shows that the mismatch is
  // reported once.
  ASSERT_EQ(r.messages.size(), 1u);
  // The line number is masked because it is not the point here. The two blanks in front of
  // ePrimaryType belong to the message text and have to stay in the expected string.
  EXPECT_EQ(std::regex_replace(r.messages[0], std::regex("^line [0-9]+"), "line #"),
            "line #: semantic error; failed predicate: '  ePrimaryType == TYPE_ENUMERATED'\n");
}

// Unreadable characters are skipped and noted, and reading then goes on with what follows.
// "Paramet" alone would not fail the sheet in this way: the rejection comes from the text left
// over from the comment on the next line.
TEST(Reader, InvalidTokensGoToTheProcessOutputOnly) {
  std::string text = SheetText().Text();
  ASSERT_TRUE(ReplaceFirst(text, "ParameterInformation:\n", "ParameterInformation:\nParamet \n/* a/b */\n"));
  const Reading r = Read(text);
  // "/* a" goes with the "/" after it; the "b" left over is rubbish, which ends the
  // parameter list, so the failure shows up where the system information should start.
  EXPECT_EQ(r.code, EDS_LOAD_REJECTED);
  // Only the first two messages are pinned, so this is a lower bound. It has to be an ASSERT
  // because the next two checks index into the list.
  ASSERT_GE(r.messages.size(), 2u);
  EXPECT_EQ(r.messages[0], "line 15: invalid token \"Paramet\"\n");
  EXPECT_EQ(r.messages[1], "line 16: invalid token \"/* a\"\n");
  // The whole chain is compared, which also shows that no invalid token text has slipped into the
  // diagnostics.
  EXPECT_EQ(r.diagnostics, (std::vector<std::string>{"line 16: syntax error at \"b\" missing SystemInfoHd\n",
                                                     "Error getting system information - on or about line 16"}));
}

// Guards the limit on collected messages. The character that breaks a match goes with the invalid
// token, so each "/x" gives one message and leaves nothing for the parser. 5000 of them would give
// 5000 messages without a limit.
TEST(Reader, ProcessMessagesStaySmallForGarbage) {
  std::string garbage;
  for (int i = 0; i < 5000; ++i) garbage += "/x";
  const Reading r = Read(garbage);
  EXPECT_EQ(r.code, EDS_LOAD_REJECTED);
  // The first 1000 messages are kept and one closing note is added, which makes 1001.
  ASSERT_EQ(r.messages.size(), 1001u);
  EXPECT_EQ(r.messages[0], "line 1: invalid token \"/\"\n");
  EXPECT_EQ(r.messages.back(), "further messages suppressed\n");
  // The limit does not touch the diagnostics. Nothing of the garbage reaches the parser as a
  // token, so the failure is at the end of the text, shown as "". The garbage holds no line feed,
  // so the line is still 1.
  EXPECT_EQ(r.diagnostics, (std::vector<std::string>{"line 1: syntax error at \"\" missing EDSInfoHd\n",
                                                     "Error getting EDS information - on or about line 1",
                                                     "Error getting EDS header - on or about line 1"}));
}

// ---- value kinds -----------------------------------------------------------------------------

struct HeaderCase {
  const char* label;
  std::string find;
  std::string replace;
  // Gets the header only after the read has succeeded, so a check can look at its field without
  // testing a result code first.
  std::function<void(const CEdsHeader&)> check;
};
// Needed beside the overload for CheckCase because googletest picks the printer by the parameter's
// type.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.label; }

class ValueKinds : public testing::TestWithParam<HeaderCase> {};

// Works on the header part of the fixture alone and calls ReadHeaderText(), so a case may change
// languages or models without having to adapt tables in later sections that would no longer match
// them.
TEST_P(ValueKinds, ConvertAsTheKindSays) {
  const HeaderCase& c = GetParam();
  std::string text = SheetText().Header();
  ASSERT_TRUE(ReplaceFirst(text, c.find, c.replace));
  CEdsReader reader;
  CEdsHeader h;
  // The check must not run on a header that failed to read: its fields could be unset, and the
  // failure would then point at the value instead of at the read.
  ASSERT_EQ(reader.ReadHeaderText(text, h), EDS_LOAD_OK) << testing::PrintToString(reader.Diagnostics());
  c.check(h);
}

// The same number text gives different results depending on the field. Whole number fields take
// the leading digits, so 12.7 gives 12 and 1E3 gives 1. The software version is rounded to one
// decimal, so 2.36 gives 2.4 and 3.04 gives 3.0. A name field keeps a number as its text, "12",
// and may be empty or contain a line feed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueKinds,
    testing::Values(HeaderCase{"integer stops at the point", "DriveTypeNumber=[5]", "DriveTypeNumber=[12.7]",
                               [](const CEdsHeader& h) { EXPECT_EQ(h.driveTypeNumber, 12); }},
                    HeaderCase{"integer stops at the exponent", "DriveTypeNumber=[5]", "DriveTypeNumber=[1E3]",
                               [](const CEdsHeader& h) { EXPECT_EQ(h.driveTypeNumber, 1); }},
                    HeaderCase{"version rounded up", "SoftwareVersion=[2.0]", "SoftwareVersion=[2.36]",
                               [](const CEdsHeader& h) { EXPECT_EQ(h.softwareVersion, 2.4); }},
                    HeaderCase{"version rounded down", "SoftwareVersion=[2.0]", "SoftwareVersion=[3.04]",
                               [](const CEdsHeader& h) { EXPECT_EQ(h.softwareVersion, 3.0); }},
                    HeaderCase{"number from the exponent form", "EDSVersion=[3]", "EDSVersion=[1.5E3]",
                               [](const CEdsHeader& h) { EXPECT_EQ(h.edsVersion, 3.0); }},
                    HeaderCase{"negative exponent", "EDSVersion=[3]", "EDSVersion=[2E-1]",
                               [](const CEdsHeader& h) { EXPECT_EQ(h.edsVersion, -1.0); }},
                    HeaderCase{"signed number", "EDSVersion=[3]", "EDSVersion=[+5]",
                               [](const CEdsHeader& h) { EXPECT_EQ(h.edsVersion, 5.0); }},
                    HeaderCase{"number token as a value", "DriveTypeName=[VX Drive]", "DriveTypeName=[12]",
                               [](const CEdsHeader& h) { EXPECT_EQ(h.driveTypeName, "12"); }},
                    HeaderCase{"empty value", "DriveTypeName=[VX Drive]", "DriveTypeName=[]",
                               [](const CEdsHeader& h) { EXPECT_EQ(h.driveTypeName, ""); }},
                    HeaderCase{"value keeps a line feed", "DriveTypeName=[VX Drive]", "DriveTypeName=[VX\nDrive]",
                               [](const CEdsHeader& h) { EXPECT_EQ(h.driveTypeName, "VX\nDrive"); }},
                    HeaderCase{"long value keeps 98 characters", "CreationDate=[1-Jan-2020]",
                               "CreationDate=[" + std::string(60, 'a') + std::string(60, 'b') + "]",
                               [](const CEdsHeader& h) {
                                 // The value given has 60 + 60 = 120 characters. The first 98 are
                                 // kept, so all 60 of the "a" and 38 of the "b" remain, and the
                                 // rest is dropped without failing the read.
                                 EXPECT_EQ(h.creationDate, std::string(60, 'a') + std::string(38, 'b'));
                               }},
                    HeaderCase{"comments and blanks between tokens",
                               "DriveInformation:", "/* block */ DriveInformation: // line\n\t",
                               [](const CEdsHeader& h) { EXPECT_EQ(h.driveTypeName, "VX Drive"); }},
                    HeaderCase{"languages in file order", "[English][German]", "[German][English][Spanish]",
                               [](const CEdsHeader& h) {
                                 // The order of the file is kept and nothing is sorted. Spanish
                                 // can be added freely here because no string tables are read
                                 // along with the header.
                                 EXPECT_EQ(h.languages, (std::vector<std::string>{"German", "English", "Spanish"}));
                               }},
                    HeaderCase{"no models", "Model[1]Size=[A]Name=[Small]\nModel[2]Size=[B]Name=[Big]\n", "",
                               [](const CEdsHeader& h) { EXPECT_TRUE(h.models.empty()); }}));

// Compares the unchanged fixture header field by field, so a value that ended up in a neighbouring
// field would show. The cases above look at one field each.
TEST(Reader, HeaderFieldsAreRead) {
  CEdsReader reader;
  CEdsHeader h;
  ASSERT_EQ(reader.ReadHeaderText(SheetText().Header(), h), EDS_LOAD_OK);
  EXPECT_EQ(h.specNumber, 2.0);
  EXPECT_EQ(h.edsVersion, 3.0);
  EXPECT_EQ(h.creationDate, "1-Jan-2020");
  EXPECT_EQ(h.protocol, "MODBUS");
  EXPECT_EQ(h.driveTypeName, "VX Drive");
  EXPECT_EQ(h.driveTypeNumber, 5);
  EXPECT_EQ(h.softwareVersion, 2.0);
  // The initializer order is number, name, size, whereas the file gives the size before the name:
  // "Model[1]Size=[A]Name=[Small]".
  EXPECT_EQ(h.models, (std::vector<CModelInfo>{{1, "Small", "A"}, {2, "Big", "B"}}));
}

// Reading a header must stop once the header is complete. The text behind it contains characters
// that form no token and a bracket that is never closed, and neither may affect the result.
TEST(Reader, HeaderReadingIgnoresTheRestOfTheFile) {
  const std::string text = SheetText().Header() + "ParameterInformation: #### garbage [unclosed";
  CEdsReader reader;
  CEdsHeader h;
  EXPECT_EQ(reader.ReadHeaderText(text, h), EDS_LOAD_OK);
  EXPECT_EQ(h.driveTypeName, "VX Drive");
  std::unique_ptr<CEdsFile> sheet;
  // The counterpart: reading the same text as a whole sheet has to fail, which shows that the tail
  // really is unreadable and that the header read simply did not judge it.
  EXPECT_EQ(reader.ReadSheetText(text, sheet), EDS_LOAD_REJECTED);
  EXPECT_EQ(sheet, nullptr);
}

// Uses one reader and one header object for three reads, with the accepted number last, so a
// failed read must not spoil the next one. "[2]" passes like "[2.0]" because the number is
// compared, not its text.
TEST(Reader, HeaderReadingReportsSpecNumberCodes) {
  SheetText s;
  s.specNumber = "[1.1]";
  CEdsReader reader;
  CEdsHeader h;
  EXPECT_EQ(reader.ReadHeaderText(s.Header(), h), EDS_LOAD_SPEC_OLD);
  s.specNumber = "[3.0]";
  EXPECT_EQ(reader.ReadHeaderText(s.Header(), h), EDS_LOAD_SPEC_UNKNOWN);
  s.specNumber = "[2]";
  EXPECT_EQ(reader.ReadHeaderText(s.Header(), h), EDS_LOAD_OK);
}

// A file that cannot be read has its own code, distinct from EDS_LOAD_REJECTED for a text that was
// read and found faulty. The sheet pointer has to stay null in these cases too.
TEST(Reader, UnopenablePathIsAFileError) {
  CEdsReader reader;
  std::unique_ptr<CEdsFile> sheet;
  CEdsHeader h;
  EXPECT_EQ(reader.ReadSheet("", sheet), EDS_LOAD_FILE_ERROR);
  EXPECT_EQ(reader.ReadSheet("/nonexistent/dir/x.kpe", sheet), EDS_LOAD_FILE_ERROR);
  EXPECT_EQ(reader.ReadHeader("/nonexistent/dir/x.kpe", h), EDS_LOAD_FILE_ERROR);
  // On Linux a directory can be opened for reading and only the read itself fails, so this covers
  // a different way to fail than the missing paths above.
  EXPECT_EQ(reader.ReadHeader("/tmp", h), EDS_LOAD_FILE_ERROR);
  EXPECT_EQ(sheet, nullptr);
}

// Carriage returns have to pass as blanks between tokens. The text goes through a file and through
// the free functions ReadEdsSheet() and ReadEdsHeader(), which the tests on text in memory do not
// use.
TEST(Reader, ReadsFromAFileWithWindowsLineEnds) {
  std::string text = SheetText().Text();
  std::string crlf;
  for (char c : text) {
    // Puts a carriage return in front of each line feed. The fixture text is built with bare line
    // feeds, so none of them is doubled.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const TempSheetFile file(crlf);
  ASSERT_TRUE(file.ok);
  std::unique_ptr<CEdsFile> sheet;
  CEdsHeader h;
  std::vector<std::string> diagnostics;
  EXPECT_EQ(ReadEdsSheet(file.path, sheet, &diagnostics), EDS_LOAD_OK) << testing::PrintToString(diagnostics);
  EXPECT_EQ(ReadEdsHeader(file.path, h), EDS_LOAD_OK);
  ASSERT_NE(sheet, nullptr);
  // The header read on its own and the one inside the sheet must agree in full, as both come from
  // the same file.
  EXPECT_EQ(sheet->GetHeader(), h);
  // Speed and Mode are counted. The fixture's third parameter, Status, is a system parameter and
  // is not part of this map.
  EXPECT_EQ(sheet->GetNormalParams().size(), 2u);
}

// A file that ends inside a construct is rejected with the same diagnostics as the same
// text given in memory: the failing token is still readable once the end was reached.
TEST(Reader, TruncatedFileGivesTheDiagnosticsOfItsText) {
  const std::string full = SheetText().Text();
  // Finds the first PrimaryType, the one of Speed, in the middle of a parameter, so several
  // constructs are still open wherever the text is cut.
  const size_t cut = full.find("PrimaryType=[");
  ASSERT_NE(cut, std::string::npos);
  // "PrimaryType=[" has 13 characters, so cut + 13 ends the text just behind the opening bracket.
  // The second text adds a line feed inside that open value, and the third ends in front of the
  // keyword.
  for (const std::string& text : {full.substr(0, cut + 13), full.substr(0, cut + 13) + "\n", full.substr(0, cut)}) {
    // Created anew for each text and removed at the end of the turn, so no contents are carried
    // over from one text to the next.
    const TempSheetFile file(text);
    ASSERT_TRUE(file.ok);
    std::unique_ptr<CEdsFile> sheet;
    std::vector<std::string> diagnostics;
    const EEdsLoadResult code = ReadEdsSheet(file.path, sheet, &diagnostics);
    // The same text read from memory serves as the reference, so no exact wording has to be
    // written down here for the three endings.
    const Reading expected = Read(text);
    // Pins the reference itself. If both ways of reading accepted a truncated text, comparing them
    // with each other would not notice.
    EXPECT_EQ(expected.code, EDS_LOAD_REJECTED);
    EXPECT_EQ(code, expected.code);
    EXPECT_EQ(diagnostics, expected.diagnostics);
    EXPECT_FALSE(diagnostics.empty());
  }
}

// Only the "%.1f" and "%.2f" steps follow the numeric locale; the reading itself must not.
TEST(Reader, ReadingDoesNotDependOnTheNumericLocale) {
  // The numeric locale is shared by the whole process, so the setting found here is kept for
  // putting back.
  const ENumericLocale before = GetNumericLocale();
  SetNumericLocaleTo(ENumericLocale::GERMAN);
  SheetText s;
  s.swVersion = "[2.36]";
  std::string text = s.Text();
  // The result is not checked at this place. If the text were not found, the sheet would read
  // without error and the assertion on the diagnostics below would fail.
  ReplaceFirst(text, "Default=[10]", "DefaultTable:[A]=[10][B]=[200]");
  const Reading bad = Read(text);
  const Reading good = Read(s.Text());
  // Restored before the first ASSERT. An ASSERT leaves the function at once, and the tests after
  // this one would then run with German number formatting.
  SetNumericLocaleTo(before);
  ASSERT_EQ(good.code, EDS_LOAD_OK);
  // The version goes through a rounding step that formats with "%.1f". The result has to be 2.4
  // even though that format writes a comma in this locale; a conversion stopping at the comma
  // would give 2.
  EXPECT_EQ(good.sheet->GetSoftwareVersion(), 2.4);
  ASSERT_FALSE(bad.diagnostics.empty());
  // The message is meant to follow the locale, so the three numbers appear with commas, where the
  // same kind of message in the table above has points.
  EXPECT_EQ(WithoutLines(bad.diagnostics)[0],
            "Error - default entry is out of range for model B - Deault was 200,00 Min was 0,00 Max was 100,00");
}

// ---- what a sheet that reads holds -----------------------------------------------------------

TEST(Reader, StringTablesJoinPiecesAndKeepTheLastEntryPerLanguage) {
  // params[0] is Speed in the fixture. Its texts are replaced here before the sheet is put
  // together, which allows larger changes than swapping one piece of the finished text.
  SheetText s;
  // Brackets that follow one another are pieces of one text and are joined without a separator:
  // the blank in "Hello World" comes from the first piece. A bracket followed by "=" starts the
  // next entry. The second English entry replaces "first" as a whole and is not appended to it.
  s.params[0].longName = "[English]=[first][German]=[Erste][English]=[Hello ][World]";
  s.params[0].help = "[English]=[a][b][c][German]=[x]";
  const Reading r = Read(s.Text());
  ASSERT_EQ(r.code, EDS_LOAD_OK) << testing::PrintToString(r.diagnostics);
  const CParamInfo* p = r.sheet->FindParam("Speed");
  ASSERT_NE(p, nullptr);
  std::string text;
  ASSERT_TRUE(p->GetLongName("English", text));
  EXPECT_EQ(text, "Hello World");
  ASSERT_TRUE(p->GetLongName("German", text));
  EXPECT_EQ(text, "Erste");
  ASSERT_TRUE(p->GetHelpText("English", text));
  EXPECT_EQ(text, "abc");
  // A language that the sheet does not list gives false. The earlier calls are asserted to return
  // true, so this covers the other outcome.
  EXPECT_FALSE(p->GetLongName("Spanish", text));
}

TEST(Reader, ValueTableKeepsTheFirstValueForASize) {
  SheetText s;
  // Size A is given twice and the first value, 1, wins. String tables do the opposite and keep the
  // last entry, so the two must not be merged into one routine without keeping this difference.
  s.params[0].def = "DefaultTable:[A]=[1][A]=[2][B]=[3]";
  const Reading r = Read(s.Text());
  ASSERT_EQ(r.code, EDS_LOAD_OK) << testing::PrintToString(r.diagnostics);
  const CParamInfo* p = r.sheet->FindParam("Speed");
  EXPECT_TRUE(p->GetDefault().IsTable());
  EXPECT_EQ(p->GetDefault("A"), 1.0);
  EXPECT_EQ(p->GetDefault("B"), 3.0);
}

// Replaces the whole detail block of Speed so that a table, a single value, a formula with a link
// and special values are all read from one parameter. Default, screen, access and address still
// come from the fixture.
TEST(Reader, NumericalParameterRecord) {
  SheetText s;
  s.params[0].details =
      "NumerParamInfo:\n"
      "SecondaryType=[signed_int32]\n"
      "MinTable:[B]=[-5][A]=[-10]\n"
      "Max=[1000]\n"
      "DisplayFormat=[%.2f]\n"
      "Unit:[English]=[Hz][German]=[Hz]\n"
      "Scaling=[((RawValue+[-2])*P[Mode]*[1.5])/[100]]\n"
      "SpecialValues:\n"
      "SpecialValue[0][English]=[Off][German]=[Aus]\n"
      "SpecialValue[-1][English]=[Auto][German]=[Auto]\n";
  const Reading r = Read(s.Text());
  ASSERT_EQ(r.code, EDS_LOAD_OK) << testing::PrintToString(r.diagnostics);
  const CNumerParamInfo* p = r.sheet->FindParam("Speed")->AsNumer();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetSecondaryType(), DT_SIGNED_INT32);
  // A 32 bit value takes two Modbus registers of 16 bits each. The type is written in lower case
  // in the sheet, so the result also shows that the keyword is matched without regard to case.
  EXPECT_EQ(p->GetRegisterCount(), 2);
  // The sheet lists B before A, so these two checks show that a value is found by its size and not
  // by its position. The fixture's default of 10 lies within the limits for both sizes, otherwise
  // the sheet would be rejected.
  EXPECT_EQ(p->GetMin("A"), -10.0);
  EXPECT_EQ(p->GetMin("B"), -5.0);
  // Max is a single value in this sheet, and it is the answer for a drive size all the same.
  EXPECT_EQ(p->GetMax("B"), 1000.0);
  EXPECT_EQ(p->GetDisplayFormat(), "%.2f");
  EXPECT_EQ(p->GetModbusAddress(), 40100);
  EXPECT_EQ(p->GetScreen(), "1.01");
  EXPECT_EQ(p->GetAccess(), READ_WRITE);
  // The formula "((RawValue+[-2])*P[Mode]*[1.5])/[100]" fills four operands in the order offset,
  // base, multiplier, divider. A number in brackets becomes a constant, and P[...] becomes a link
  // that keeps the name of the other parameter.
  const CScalingFormula& f = p->GetScaling();
  EXPECT_EQ(f.offset, CScalingOperand::Constant(-2.0));
  EXPECT_EQ(f.base, CScalingOperand::Link("Mode"));
  EXPECT_EQ(f.multiplier, CScalingOperand::Constant(1.5));
  EXPECT_EQ(f.divider, CScalingOperand::Constant(100.0));
  ASSERT_EQ(p->GetSpecialValues().size(), 2u);
  // Special values stay in the order of the file. They are not sorted by number, otherwise -1
  // would stand in front of 0.
  EXPECT_EQ(p->GetSpecialValues()[1].value, -1);
  std::string text;
  EXPECT_TRUE(p->GetEntryText(-1.0, "German", text));
  EXPECT_EQ(text, "Auto");
  // 5 lies within the limits but is no special value, so there is no text for it and the call
  // reports false.
  EXPECT_FALSE(p->GetEntryText(5.0, "German", text));
}

TEST(Reader, EnumeratedParameterRecord) {
  const Reading r = Read(SheetText().Text());
  ASSERT_EQ(r.code, EDS_LOAD_OK);
  const CParamInfo* p = r.sheet->FindParam("Mode");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->AsEnum(), nullptr);
  // AsEnum() and AsNumer() exclude each other: the one that does not fit the parameter returns
  // null, so callers have to test the pointer before they use it.
  EXPECT_EQ(p->AsNumer(), nullptr);
  EXPECT_EQ(p->GetSecondaryType(), DT_ENUM);
  EXPECT_EQ(p->GetDefault("A"), 1.0);
  ASSERT_EQ(p->AsEnum()->GetEnumerations().size(), 2u);
  std::string text;
  // Looks up the text by enumeration number and language. The value 1 is also this parameter's
  // default, so the default leads to a text, as the range check on reading demands.
  EXPECT_TRUE(p->GetEntryText(1.0, "German", text));
  EXPECT_EQ(text, "Moment");
}

TEST(Reader, SystemInformationRecord) {
  const Reading r = Read(SheetText().Text());
  ASSERT_EQ(r.code, EDS_LOAD_OK);
  const CSystemInfo& s = r.sheet->GetSystemInfo();
  // A role without a parameter keeps the text NO_IDX, not an empty string, so code that looks up
  // the parameter has to compare with it first.
  EXPECT_EQ(s.GetRoleParam(SYS_QUICK_STATUS), "NO_IDX");
  EXPECT_EQ(s.GetRoleParam(SYS_START), "Mode");
  EXPECT_EQ(s.GetRoleParam(SYS_MOTOR_SPEED), "Speed");
  EXPECT_EQ(s.GetRoleParam(SYS_DIRECTION_LIMIT), "Mode");
  EXPECT_EQ(s.GetRoleParam(SYS_DRIVE_STATUS), "Status");
  EXPECT_EQ(s.GetRoleParam(SYS_MOTOR_TORQUE), "NO_IDX");
  EXPECT_EQ(s.GetLimitType(), UPPER_ONLY);
  // The order is forward and reverse, forward only, reverse only. The entries stay as text because
  // NO_ENUM has to fit in beside the numbers.
  EXPECT_EQ(s.GetDirectionEnums(), (CSystemInfo::DirectionArray{"1", "10", "NO_ENUM"}));
  EXPECT_EQ(s.GetAbsScaledMax(ABS_MOTOR_CURRENT, "A"), 20.0);
  EXPECT_EQ(s.GetAbsScaledMax(ABS_OUTPUT_VOLTAGE, "B"), 690.5);
  EXPECT_EQ(s.GetAbsScaledMax(ABS_INVERTER_TEMPERATURE, "B"), 100.0);
  // The groups are indexed by the STATUS_ constants and hold the numbers in file order. The
  // Running list is written "([2] [3],)" in the fixture, so it also covers the missing comma and
  // the trailing one.
  EXPECT_EQ(s.GetStatusGroups()[STATUS_OFF], (std::vector<double>{0, 1}));
  EXPECT_EQ(s.GetStatusGroups()[STATUS_RUNNING], (std::vector<double>{2, 3}));
  EXPECT_EQ(s.GetStatusGroups()[STATUS_LIMITING], (std::vector<double>{4}));
  // "()" is a valid list. It gives an empty group and not an error.
  EXPECT_TRUE(s.GetStatusGroups()[STATUS_FAULT].empty());
}

// The counterpart to the rejection tables: changes that come close to a refused one but have to be
// accepted. Each one starts from a new fixture text, so the variations do not add up.
TEST(Reader, AcceptedVariations) {
  struct Variation {
    const char* find;
    const char* replace;
  };
  // Keywords such as NORMAL are matched without regard to case, whereas parameter and language
  // names are not. The direction text may be any of "1", "9" or "255" here, while the table above
  // refuses "0" and "01".
  const Variation variations[] = {
      {"DisplayType=[NORMAL]", "DisplayType=[normal]"},
      {"LimitType=[UPPER_ONLY]", "LimitType=[Upper_And_Lower]"},
      {"Start=[Mode]", "Start=[NO_IDX]"},
      {"ForwardAndReverse=[1]", "ForwardAndReverse=[255]"},
      {"ForwardAndReverse=[1]", "ForwardAndReverse=[9]"},
      {"Members([Speed],[Mode])", "Members([Speed] [Mode],)"},
      {"Off=([0],[1])", "Off=([0] [1],)"},
      {"Min=[0]", "Min=[0.5]"},                 // a single minimum need not be whole
      {"Default=[10]", "Default=[10.5]"},       // nor a single default
      {"Max=[100]", "Max=[65535]"},             // top of the span
      {"Parameter[Mode]", "Parameter[Speed]"},  // same name in another map: Mode -> HIDDEN below
  };
  for (const Variation& v : variations) {
    std::string text = SheetText().Text();
    ASSERT_TRUE(ReplaceFirst(text, v.find, v.replace)) << v.find;
    // Renaming Mode to Speed needs further edits before the sheet is valid again. The second Speed
    // has to move to the hidden parameters, since a name may occur only once within a map, and
    // nothing may refer to Mode any longer.
    if (std::string(v.find) == "Parameter[Mode]") {
      // The search spans two lines because "DisplayType=[NORMAL]" alone would be found at Speed
      // first. Followed by the enumerated primary type it fits only the renamed parameter.
      ASSERT_TRUE(ReplaceFirst(text, "DisplayType=[NORMAL]\nPrimaryType=[ENUMERATED]",
                               "DisplayType=[HIDDEN]\nPrimaryType=[ENUMERATED]"));
      // This role and the direction limit below named Mode, which no longer exists. Left as they
      // were, each would be refused as being in no parameter set.
      ASSERT_TRUE(ReplaceFirst(text, "Start=[Mode]", "Start=[NO_IDX]"));
      ASSERT_TRUE(ReplaceFirst(text, "DirectionLimit=[Mode]", "DirectionLimit=[NO_IDX]"));
      // The group list would fail for the same reason. Speed may stay, because the numerical
      // parameter of that name is still among the normal ones.
      ASSERT_TRUE(ReplaceFirst(text, "Members([Speed],[Mode])", "Members([Speed])"));
    }
    const Reading r = Read(text);
    // An EXPECT, so the remaining variations still run after a failure. The replacement text is
    // printed with it to show which one was refused.
    EXPECT_EQ(r.code, EDS_LOAD_OK) << v.replace << testing::PrintToString(r.diagnostics);
  }
}

}  // namespace
}  // namespace korvane
