// Parameter files: the lexer, the writer's layout, write-then-read, the reader's rules and
// error outcomes, safe replacement of the old file, and the text report.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#include "KpfLexer.h"
#include "KpfMessages.h"
#include "KpfReader.h"
#include "KpfText.h"
#include "KpfWriter.h"
#include "MessageIds.h"
#include "ParamScaling.h"
#include "ParamsFixture.h"
#include "Strings.h"

namespace korvane::test {
namespace {

// A CKPFException as {code, sub-code}.
using Failure = std::pair<EKpfFailure, int>;
// The outcome for text that breaks the file's grammar or one of the reader's own rules, such as a
// wrong parameter count or a parameter named twice.
const Failure kNotAFile{EKpfFailure::NOT_READ, KPF_PARSE_FAILED};
// The outcome for text that reads well but whose parameter names are not the ones the data sheet
// stores.
const Failure kMismatch{EKpfFailure::VALUES_MISMATCH, 0};

const std::string kHeader =
    "//=====================================================\r\n"
    "//    Korvane 3.1.0.4 Parameter File\r\n"
    "//=====================================================\r\n\r\n";

// The end token is kept in the result, so the list is never empty and its size is the number of
// real tokens plus one. The size checks below count it.
std::vector<KpfToken> Lex(std::string_view text) {
  CKpfLexer lexer(text);
  std::vector<KpfToken> tokens;
  for (;;) {
    tokens.push_back(lexer.Next());
    if (tokens.back().kind == KPF_EOF) return tokens;
  }
}

TEST(KpfLexer, TokensAndTheirTexts) {
  struct Case {
    const char* input;
    int kind;
    const char* text;
  } cases[] = {
      {"FileInformation:", KPF_FILE_INFO, "FileInformation:"},
      {"ModelName=", KPF_MODEL_NAME, "ModelName="},
      {"ModelSize=[x]", KPF_MODEL_SIZE, "ModelSize="},
      {"[12]", KPF_NUMBER, "[12]"},
      {"[-1.5E+3]", KPF_NUMBER, "[-1.5E+3]"},
      {"[7.]", KPF_NUMBER, "[7.]"},
      {"[1e3]", KPF_STRING, "[1e3]"},  // only an upper-case E makes an exponent
      {"[ 12]", KPF_STRING, "[ 12]"},
      {"[a[b]", KPF_STRING, "[a[b]"},
      {"[]", KPF_STRING, "[]"},
      {"[\nx]", KPF_STRING, "[\nx]"},
      {"[abc", KPF_OPEN_SQUARE, "["},  // never closed
      {"]", KPF_CLOSE_SQUARE, "]"},
      {"=", KPF_EQUALS, "="},
      {"Parameters:", KPF_PARAMETERS, "Parameters:"},
      {"Parameters", KPF_RUBBISH, "P"},
      {"#", KPF_RUBBISH, "#"},
      {"  \t\r\n/* note */ // rest\n=", KPF_EQUALS, "="},
      {"/* a*b */", KPF_RUBBISH, "/"},  // like the data sheets: no "*" inside a block comment
      {"", KPF_EOF, ""},
  };
  for (const Case& c : cases) {
    CKpfLexer lexer(c.input);
    // One call per input, so a row describes the first token and ignores the rest: "ModelSize=[x]"
    // yields "ModelSize=", and "Parameters" without its colon yields the single character "P" as
    // rubbish.
    const KpfToken t = lexer.Next();
    EXPECT_EQ(t.kind, c.kind) << c.input;
    EXPECT_EQ(t.text, c.text) << c.input;
  }
}

TEST(KpfLexer, LinesCountOnlyOutsideValuesAndTextsAreWhole) {
  const std::vector<KpfToken> t = Lex("=\n// c\n[a\nb]\n=\n[" + std::string(120, 'x') + "]=");
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0].line, 1);
  EXPECT_EQ(t[1].line, 3);
  EXPECT_EQ(t[2].line, 4);  // the line feed inside the value is not counted
  EXPECT_EQ(t[3].kind, KPF_STRING);
  EXPECT_EQ(t[3].text, "[" + std::string(120, 'x') + "]");
  EXPECT_EQ(t[4].kind, KPF_EQUALS);
}

TEST(KpfLexer, UnclosedBracketsAndCommentsStayLinear) {
  // Would rescan the rest of the input for every "[" or "//" if the searches were not kept.
  const std::string brackets(300000, '[');
  // One token for each unclosed bracket, plus the end token. Nothing here measures time; a lexer
  // that searched the rest of the input again for each bracket would show as a very slow test.
  EXPECT_EQ(Lex(brackets).size(), brackets.size() + 1);
  std::string slashes;
  for (int i = 0; i < 100000; ++i) slashes += "/ /";
  // The repeats join into "/ // // /", with no line feed anywhere. The expected count is two
  // tokens per repeat plus the end, so a "//" that no line feed ends is not taken as a comment.
  EXPECT_EQ(Lex(slashes).size(), 200001u);
}

TEST(KpfText, EscapesAndBlocks) {
  // A slash becomes "/0" and a closing bracket "/1", so no bare "]" can end the value early.
  // Escaping the slash as well keeps a "/1" in the user's text apart from an escaped bracket: it
  // is written "/01" and comes back as "/1".
  EXPECT_EQ(EscapeKpfText("a]b/c/1"), "a/1b/0c/01");
  EXPECT_EQ(UnescapeKpfText("a/1b/0c/01"), "a]b/c/1");
  // A slash followed by an unknown digit is dropped with that digit, and a slash at the very end
  // is dropped too; neither is an error.
  EXPECT_EQ(UnescapeKpfText("x/2y/"), "xy");
  // An empty text still gives one empty piece, which is why an empty block appears in the file as
  // "[]".
  EXPECT_EQ(EncodeKpfBlock(""), std::vector<std::string>{""});
  // Blocks are escaped twice over: line ends and backslashes get a backslash form, while the
  // bracket gets the slash form used by single-line fields.
  EXPECT_EQ(EncodeKpfBlock("a\r\nb\\c]"), std::vector<std::string>{"a\\r\\nb\\\\c/1"});
  const std::vector<std::string> pieces = EncodeKpfBlock(std::string(120, 'L'));
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].size(), 50u);
  EXPECT_EQ(pieces[1].size(), 50u);
  EXPECT_EQ(pieces[2].size(), 20u);
  std::string text;
  EXPECT_TRUE(DecodeKpfBlockEscapes("a\\r\\nb\\\\c", text));
  EXPECT_EQ(text, "a\r\nb\\c");
  // Unlike the slash form, the backslash form is strict: an unknown letter, or a backslash with
  // nothing after it, makes the decoder return false.
  EXPECT_FALSE(DecodeKpfBlockEscapes("a\\tb", text));
  EXPECT_FALSE(DecodeKpfBlockEscapes("a\\", text));
}

class KpfFileTest : public ParamsTest {
 protected:
  std::unique_ptr<CEdsLibrary> library_ = MakeLibrary({"drive7_sw10.kpe", "drive8_corrupt.kpe"});
  TempDir dir_;

  // A set of model "L" with every kind of value and text changed from the defaults.
  std::unique_ptr<CParamSet> DescribedSet() {
    // The texts hold the characters that the format itself uses: brackets, slashes, backslashes
    // and line ends. Some of them, such as "/1" and "\n" spelled out, look as if they were already
    // escaped, so a missing or doubled escape step changes the result.
    auto set = MakeSet(*library_, Drive7(2));
    CParamFileInfo& info = set->GetFileInfo();
    info.description = "Pump ]3[ / north";
    info.serialNumber = "SN/1/0/";
    info.location = "Hall 2\r\nBay \\7\\\r\nrow ] / end";
    info.comments = "first\nsecond\\n literal\n" + std::string(80, 'c');
    info.motorManufacturer = "Motors \\ Co";
    info.motorModel = "M]1";
    info.motorWiring = "Star";
    info.creationDate = "05-March-2024 09:07";
    info.lastFromDrive = "06-March-2024 10:00";
    set->SetLimp(EMissingKind::MODEL, 12);
    set->SetLimp(EMissingKind::SOFTWARE_VERSION, 2.5);
    set->SetValueFromUser("AccelTime", 123.4);
    // The set moves the value to the parameter's resolution grid, so 31.27 is kept, written and
    // read back as 31.25.
    set->SetValueFromUser("Current", 31.27);
    set->SetValueFromUser("Offset", -12.3);
    set->SetValueFromUser("Gain", -7.125);
    set->SetValueFromUser("Mode", 2);
    set->SetValueFromUser("ZRatio", 7);
    set->SetValueFromUser("ALinked", 35);
    set->SetValueFromUser("Sci", 98765.25);
    set->SetValueFromUser("Padded", -3.75);
    set->SetValueFromUser("HiddenGain", 77);
    set->SetValueFromUser("Dup", 55);
    // DcBus is read-only for user input, so its value has to come in by the drive's route.
    set->SetValueFromDrive("DcBus", 560);
    return set;
  }

  // The set gets a plain pointer to the fixture's library. The returned set must therefore be gone
  // before the fixture is, which holds for the local variables of a test body. A failed load
  // leaves here as an exception and fails the test.
  std::unique_ptr<CParamSet> Load(const std::string& path) {
    auto set = std::make_unique<CParamSet>(library_.get());
    set->LoadFromFile(path);
    return set;
  }

  // The CKPFException a load of `text` throws, as {code, sub-code}; none when it loads.
  std::optional<Failure> LoadError(const std::string& text) {
    // A new set for each call keeps one failed load from affecting the next. Since the set dies on
    // return, a caller that needs the parse errors or the exception's other fields has to make the
    // load itself.
    CParamSet set(library_.get());
    try {
      set.LoadFromText(text);
    } catch (const CKPFException& e) {
      return Failure{e.code, e.subCode};
    }
    return std::nullopt;
  }

  // The name is fixed, so a second call in one test overwrites the first file. Tests also rely on
  // the file staying there, and load "saved.kpf" again after this returns.
  std::string SavedText(CParamSet& set) {
    const std::string path = dir_.File("saved.kpf");
    set.SaveToFile(path, kHeader);
    return ReadAll(path);
  }
};

TEST_F(KpfFileTest, WriterLayoutFieldByField) {
  auto set = DescribedSet();
  // A fixed time makes the whole head comparable as text. BuildKpfText is called directly, so no
  // file is written in this test.
  set->GetFileInfo().lastModified = "07-March-2024 11:30";
  const std::string text = BuildKpfText(*set, kHeader);
  const std::string expectedHead = kHeader +
                                   "FileInformation:\r\n"
                                   "//=====================================================\r\n"
                                   "KPFSpecNumber=[1.0]\r\n"
                                   "EDSSpecNumber=[2.0]\r\n"
                                   "EDSVersion=[2.0]\r\n"
                                   "Protocol=[MODBUS]\r\n"
                                   "CreationDate=[05-March-2024 09:07]\r\n"
                                   "LastModified=[07-March-2024 11:30]\r\n"
                                   "LastFromDrive=[06-March-2024 10:00]\r\n"
                                   "LastToDrive=[0]\r\n"
                                   "LimpOnSWVersion=[2.5]\r\n"
                                   "LimpOnModel=[12]\r\n"
                                   "\r\n"
                                   "DriveInformation:\r\n"
                                   "//=====================================================\r\n"
                                   "DriveTypeName=[Large]\r\n"
                                   "DriveTypeNumber=[7]\r\n"
                                   "SoftwareVersion=[1.0]\r\n"
                                   "\r\n"
                                   "ModelSize=[L]\r\n"
                                   "ModelNumber=[2]\r\n"
                                   "\r\n"
                                   "Description=[Pump /13[ /0 north]\r\n"
                                   "SerialNumber=[SN/01/00/0]\r\n"
                                   "Location:\r\n"
                                   "[Hall 2\\r\\nBay \\\\7\\\\\\r\\nrow /1 /0 end]\r\n"
                                   "\r\n"
                                   "Comments:\r\n"
                                   "[first\\nsecond\\\\n literal\\n" +
                                   std::string(24, 'c') + "]\r\n[" + std::string(50, 'c') + "]\r\n[" +
                                   std::string(6, 'c') +
                                   "]\r\n"
                                   "\r\n"
                                   "MotorManufacturer=[Motors \\ Co]\r\n"
                                   "MotorModel=[M/11]\r\n"
                                   "MotorWiring=[Star]\r\n"
                                   "\r\n"
                                   "Parameters:\r\n"
                                   "//=====================================================\r\n";
  // Stops the test when the text is too short, since the second substr below throws if its start
  // lies beyond the end.
  ASSERT_GE(text.size(), expectedHead.size());
  EXPECT_EQ(text.substr(0, expectedHead.size()), expectedHead);

  // One line per stored name: Dup (normal and hidden) once, no write-only or system parameter.
  const std::vector<std::string> stored = StoredParamNames(*set->GetEdsFile());
  const std::string rest = text.substr(expectedHead.size());
  EXPECT_EQ(rest.substr(0, rest.find("\r\n") + 2), "ParamCount=[" + std::to_string(stored.size()) + "]\r\n");
  size_t lines = 0;
  // Parameter lines are found by the bracket after a line end. The first is counted too, because
  // the ParamCount line stands before it and supplies that line end.
  for (size_t at = rest.find("\r\n["); at != std::string::npos; at = rest.find("\r\n[", at + 1)) ++lines;
  EXPECT_EQ(lines, stored.size());
  for (const char* line : {"[1.02]\t[Current]\t=\t[31.25]\t[A]\r\n", "[2.01]\t[Mode]\t=\t[2]\t[]\r\n",
                           "[1.05]\t[Gain]\t=\t[-7.125]\t[%]\r\n", "[4.05]\t[Sci]\t=\t[98765.25]\t[Nm]\r\n",
                           "[4.06]\t[Padded]\t=\t[-3.75]\t[m]\r\n", "[4.07]\t[IntFmt]\t=\t[42.000000]\t[]\r\n",
                           "[5.01]\t[Dup]\t=\t[55]\t[]\r\n", "[9.01]\t[HiddenGain]\t=\t[77]\t[]\r\n",
                           "[3.02]\t[FwBuild]\t=\t[17]\t[]\r\n"})
    EXPECT_NE(rest.find(line), std::string::npos) << line;
  for (const char* absent : {"[SaveCmd]", "[Status]", "[StartCmd]"}) EXPECT_EQ(rest.find(absent), std::string::npos);
  EXPECT_LT(rest.find("[AccelTime]"), rest.find("[Current]"));  // key order
  // Every line ends in CR LF.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at " << i;
    }
  }
}

TEST_F(KpfFileTest, EnglishNumbersWhateverTheDisplayLocale) {
  auto set = DescribedSet();
  // Set before saving and left in force for the load, so both the writer and the reader must use
  // the decimal point on their own. The check after saving shows that the writer leaves the
  // caller's locale as it was.
  SetNumericLocaleTo(ENumericLocale::GERMAN);
  SetRadixText(",");
  const std::string text = SavedText(*set);
  EXPECT_NE(text.find("[1.02]\t[Current]\t=\t[31.25]"), std::string::npos);
  EXPECT_NE(text.find("SoftwareVersion=[1.0]"), std::string::npos);
  EXPECT_EQ(GetNumericLocale(), ENumericLocale::GERMAN);
  auto back = Load(dir_.File("saved.kpf"));
  EXPECT_DOUBLE_EQ(back->GetValue("Current"), 31.25);
}

TEST_F(KpfFileTest, WriteThenReadGivesTheSameSet) {
  auto set = DescribedSet();
  const std::string path = dir_.File("round.kpf");
  set->SaveToFile(path, kHeader);
  EXPECT_TRUE(set->IsDescribed());
  auto back = Load(path);
  EXPECT_TRUE(back->IsDescribed());
  // The same pointer, not just equal contents: both sets come from one library, which hands out
  // one shared sheet.
  EXPECT_EQ(back->GetEdsFile(), set->GetEdsFile());

  // Copied after the save, so it includes whatever saving changed in the file information.
  CParamFileInfo expected = set->GetFileInfo();
  expected.driveTypeName = "Large";  // written from the library's model record
  expected.modelSize = "L";
  EXPECT_EQ(back->GetFileInfo(), expected);
  EXPECT_EQ(back->GetValues(), set->GetValues());
  for (const auto& [name, value] : set->GetValues())
    EXPECT_EQ(back->IsNonDefault(name), set->IsNonDefault(name)) << name;
  // Writing the read set again gives the same file.
  const std::string again = dir_.File("again.kpf");
  back->SaveToFile(again, kHeader);
  // The two sets were saved separately, so the time of the last change is made equal first;
  // otherwise the comparison would depend on the clock.
  back->GetFileInfo().lastModified = set->GetFileInfo().lastModified;
  EXPECT_EQ(BuildKpfText(*back, kHeader), BuildKpfText(*set, kHeader));
}

TEST_F(KpfFileTest, FreshSetReadsBackUnmodified) {
  // Values such as 12.35 = 247 x 0.05 are not the double the text 12.35 reads as; the
  // loader puts them back on the resolution grid.
  for (uint8_t model : {1, 2}) {
    // Both models use the same file name, so the second round also saves over an existing file.
    auto set = MakeSet(*library_, Drive7(model));
    const std::string path = dir_.File("fresh.kpf");
    set->SaveToFile(path, kHeader);
    auto back = Load(path);
    EXPECT_EQ(back->GetValues(), set->GetValues());
    // An empty result means that no value had to be changed to reach its default, so the load
    // brought back each default exactly and not merely closely.
    EXPECT_TRUE(back->SetAllDefaults().empty());
  }
}

TEST_F(KpfFileTest, LongTextsAreReadWholeAndBlocksSplit) {
  auto set = MakeSet(*library_, Drive7(1));
  const std::string long120 = std::string(60, 'a') + std::string(60, 'b');
  set->GetFileInfo().description = long120;
  set->GetFileInfo().location = long120;
  set->GetFileInfo().motorModel = std::string(400, ']');  // 800 characters once escaped
  const std::string text = SavedText(*set);
  // The 120 characters are cut by length alone, not at the change of letter: 50 a's, then the last
  // 10 a's with 40 b's, then 20 b's. The description has the same text but, as a single-line
  // field, is not split.
  EXPECT_NE(text.find("Location:\r\n[" + std::string(50, 'a') + "]\r\n[" + std::string(10, 'a') + std::string(40, 'b') +
                      "]\r\n[" + std::string(20, 'b') + "]\r\n\r\nComments:"),
            std::string::npos);
  auto back = Load(dir_.File("saved.kpf"));
  EXPECT_EQ(back->GetFileInfo().description, long120);
  EXPECT_EQ(back->GetFileInfo().location, long120);
  EXPECT_EQ(back->GetFileInfo().motorModel, set->GetFileInfo().motorModel);

  // A block written by another program as one long piece is read whole too.
  const std::string comment = std::string(100, 'c') + std::string(54, 'd');
  std::string handMade = text;
  // The 15 replaced characters are the 13 searched for and the line end after them. The CR LF of
  // the blank line remains, so MotorManufacturer still starts on a line of its own.
  handMade.replace(handMade.find("Comments:\r\n[]"), 15, "Comments:\r\n[" + comment + "]");
  CParamSet fromHand(library_.get());
  fromHand.LoadFromText(handMade);
  EXPECT_EQ(fromHand.GetFileInfo().comments, comment);
}

// A number longer than any the writer makes is refused with its line and field, never read
// in part: 150 zeros before 12.5 once read as 0.
TEST_F(KpfFileTest, OverlongNumbersAreRefusedWithLineAndField) {
  auto set = MakeSet(*library_, Drive7(1));
  const std::string good = SavedText(*set);
  const auto lineOf = [&](const std::string& text, size_t at) {
    // Lines count from 1, so the line of a position is one more than the line feeds before it. The
    // replacements hold no line feeds and start at that position, which makes the result valid for
    // the changed text.
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  };
  struct Case {
    const char* what;
    std::string from, to;
    const char* field;
  } cases[] = {
      {"parameter value", "[AccelTime]\t=\t[5.0]", "[AccelTime]\t=\t[" + std::string(150, '0') + "12.5]", "AccelTime"},
      {"header number", "EDSVersion=[", "EDSVersion=[" + std::string(99, '0'), "EDSVersion"},
      {"parameter count", "ParamCount=[", "ParamCount=[" + std::string(99, '0'), "ParamCount"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = good;
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    CParamSet target(library_.get());
    try {
      target.LoadFromText(text);
      // Records the failure without leaving the loop, so the remaining rows still run; FAIL would
      // end the test here.
      ADD_FAILURE() << "loaded";
    } catch (const CKPFException& e) {
      EXPECT_EQ(Failure(e.code, e.subCode), Failure(EKpfFailure::NOT_READ, KPF_PARSE_FAILED));
      EXPECT_EQ(e.line, lineOf(text, at));
      EXPECT_EQ(e.detail.rfind(std::string("the value of ") + c.field + " has ", 0), 0u) << e.detail;
      EXPECT_NE(e.detail.find("at most 98"), std::string::npos) << e.detail;
    }
  }
  // 98 characters are still a number.
  std::string edge = good;
  // The 94 zeros and the four characters of "12.5" make exactly 98. The replaced 20 characters are
  // the 19 searched for and the tab behind them; the unit's bracket then follows directly, which
  // the lexer accepts.
  edge.replace(edge.find("[AccelTime]\t=\t[5.0]"), 20, "[AccelTime]\t=\t[" + std::string(94, '0') + "12.5]");
  CParamSet fits(library_.get());
  fits.LoadFromText(edge);
  EXPECT_EQ(fits.GetValue("AccelTime"), 12.5);
}

TEST_F(KpfFileTest, FailureNamesTheFileAndLine) {
  CKPFException e(kNotAFile.first, kNotAFile.second);
  // With neither line nor detail set, the place is the quoted path alone.
  EXPECT_EQ(KpfFailurePlace(e, "/x/a.kpf"), "'/x/a.kpf'");
  e.line = 12;
  e.detail = "why";
  EXPECT_EQ(KpfFailurePlace(e, "/x/a.kpf"), "'/x/a.kpf', line 12: why");
}

TEST_F(KpfFileTest, HeaderNumbersAndVersions) {
  auto set = MakeSet(*library_, Drive7(1));
  const std::string good = SavedText(*set);
  auto with = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // replace returns a reference to the local string, but the lambda's deduced return type is a
    // plain std::string, so the caller gets a copy.
    return t.replace(at, from.size(), to);
  };
  // The two format numbers are judged differently. Another parameter file format is refused while
  // reading; for the data sheet format, 1.0 and 1.1 are still accepted beside 2.0, and 3.0 gets an
  // error code of its own.
  EXPECT_EQ(LoadError(with("KPFSpecNumber=[1.0]", "KPFSpecNumber=[1.1]")),
            Failure(EKpfFailure::NOT_READ, KPF_PARSE_UNSUPPORTED));
  EXPECT_EQ(LoadError(with("EDSSpecNumber=[2.0]", "EDSSpecNumber=[1.1]")), std::nullopt);
  EXPECT_EQ(LoadError(with("EDSSpecNumber=[2.0]", "EDSSpecNumber=[1.0]")), std::nullopt);
  EXPECT_EQ(LoadError(with("EDSSpecNumber=[2.0]", "EDSSpecNumber=[3.0]")), Failure(EKpfFailure::SHEET_FORMAT, 0));
  // Software versions are reduced to one decimal.
  CParamSet held(library_.get());
  // Rounded to the nearest tenth, not cut: 1.04 and 0.96 both become 1.0 and so find the sheet for
  // 1.0. Cutting would turn 0.96 into 0.9.
  held.LoadFromText(with("SoftwareVersion=[1.0]", "SoftwareVersion=[1.04]"));
  EXPECT_DOUBLE_EQ(held.GetFileInfo().softwareVersion, 1.0);
  held.LoadFromText(with("SoftwareVersion=[1.0]", "SoftwareVersion=[0.96]"));
  EXPECT_DOUBLE_EQ(held.GetFileInfo().softwareVersion, 1.0);
  // Comments may stand between any two tokens.
  EXPECT_EQ(LoadError(with("ModelNumber=", "/* size */ ModelNumber= // the number\n")), std::nullopt);
}

TEST_F(KpfFileTest, MissingOrWrongDataSheet) {
  using enum EKpfFailure;
  auto set = MakeSet(*library_, Drive7(1));
  const std::string good = SavedText(*set);
  auto with = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    return t.replace(t.find(from), from.size(), to);
  };
  // The out-of-range rows are chosen by their low byte: 263 is 256 + 7, 257 is 256 + 1 and -249 is
  // 7 - 256. Cut to one byte they would name the existing drive type 7 and model 1.
  struct Case {
    std::string text;
    EKpfFailure code;
    int subCode;
  } cases[] = {
      {with("DriveTypeNumber=[7]", "DriveTypeNumber=[12]"), SHEET_NOT_LOADED, EDS_LOAD_NO_SHEET},  // no such drive type
      // A type or model that does not fit the drive's byte is no valid file (its low byte
      // would name drive 7 and load as if it were).
      {with("DriveTypeNumber=[7]", "DriveTypeNumber=[263]"), NOT_READ, KPF_PARSE_FAILED},
      {with("ModelNumber=[1]", "ModelNumber=[257]"), NOT_READ, KPF_PARSE_FAILED},
      {with("DriveTypeNumber=[7]", "DriveTypeNumber=[-249]"), NOT_READ, KPF_PARSE_FAILED},
      {with("SoftwareVersion=[1.0]", "SoftwareVersion=[1.5]"), SHEET_NOT_LOADED, EDS_LOAD_NO_SHEET},
      // the sheet has no model 9
      {with("ModelNumber=[1]", "ModelNumber=[9]"), SHEET_NOT_LOADED, EDS_LOAD_NO_SHEET},
      // the sheet is corrupt
      {with("DriveTypeNumber=[7]", "DriveTypeNumber=[8]"), SHEET_NOT_LOADED, EDS_LOAD_REJECTED},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadError(c.text), Failure(c.code, c.subCode)) << c.text;

  CParamSet target(library_.get());
  try {
    target.LoadFromText(with("SoftwareVersion=[1.0]", "SoftwareVersion=[1.5]"));
    FAIL() << "loaded";
  } catch (const CKPFException& e) {
    // No sheet was found that could supply the names, so the exception carries the ones stored in
    // the file, together with the version. KpfErrorMessage appends them to its text as "Small S
    // SW1.5".
    EXPECT_EQ(e.text1, "Small");
    EXPECT_EQ(e.text2, "S");
    EXPECT_DOUBLE_EQ(e.number, 1.5);
    const KpfMessage m = KpfErrorMessage(e);
    EXPECT_EQ(m.number, MSG_NO_SHEET_FOR_FILE);
    EXPECT_EQ(m.text, std::string(EnglishString(MSG_NO_SHEET_FOR_FILE)) + "Small S SW1.5");
  }
  // The loads that failed above must have given back any sheet they had taken from the library.
  EXPECT_EQ(library_->GetUseCount(SheetPath("drive7_sw10.kpe")), 1);  // only `set` holds it
}

TEST_F(KpfFileTest, OtherEdsVersionHandsOverValuesAndReleasesTheSheet) {
  auto set = MakeSet(*library_, Drive7(1));
  set->SetValueFromUser("AccelTime", 42.0);
  std::string text = SavedText(*set);
  // The replaced version is the sheet's own, so the file now claims to come from version 1.5 while
  // the library holds 2.0. The drive, model and software version still match, so the sheet is
  // found before the difference shows.
  text.replace(text.find("EDSVersion=[2.0]"), 16, "EDSVersion=[1.5]");
  const std::string sheetPath = SheetPath("drive7_sw10.kpe");
  {
    CParamSet target(library_.get());
    try {
      target.LoadFromText(text);
      FAIL() << "loaded";
    } catch (const CEDSVersionException& e) {
      EXPECT_EQ(e.GetSheet(), set->GetEdsFile());
      EXPECT_DOUBLE_EQ(e.fileInfo.dataSheetVersion, 1.5);
      EXPECT_DOUBLE_EQ(e.values.at("AccelTime"), 42.0);
      // One use belongs to `set` and the other to the exception, which keeps the sheet alive for a
      // handler that wants to convert the values. The target takes no sheet, and once the handler
      // and the block are left the count is back to 1.
      EXPECT_EQ(library_->GetUseCount(sheetPath), 2);
    }
    EXPECT_EQ(target.GetEdsFile(), nullptr);
  }
  EXPECT_EQ(library_->GetUseCount(sheetPath), 1);
}

TEST_F(KpfFileTest, ValuesMustMatchTheSheet) {
  auto set = MakeSet(*library_, Drive7(1));
  const std::string good = SavedText(*set);
  const std::string accelLine = "[1.01]\t[AccelTime]\t=\t[5.0]\t[s]\r\n";
  ASSERT_NE(good.find(accelLine), std::string::npos);
  const std::string count = "ParamCount=[" + std::to_string(StoredParamNames(*set->GetEdsFile()).size()) + "]";
  const std::string countLess = "ParamCount=[" + std::to_string(StoredParamNames(*set->GetEdsFile()).size() - 1) + "]";
  const std::string countMore = "ParamCount=[" + std::to_string(StoredParamNames(*set->GetEdsFile()).size() + 1) + "]";
  // Takes the text by value, so the calls can be nested and `good` stays unchanged for the next
  // row.
  auto edit = [&](std::string t, const std::string& from, const std::string& to) {
    return t.replace(t.find(from), from.size(), to);
  };
  const std::string omitted = edit(good, accelLine, "");
  // Most rows that add or remove a line also correct ParamCount, so that the count cannot be what
  // fails. The pair "left out" shows the difference: with the count corrected it is a mismatch
  // with the sheet, with the count kept it is not a valid file.
  struct Case {
    const char* what;
    std::string text;
    Failure failure;
  } cases[] = {
      {"one parameter left out", edit(omitted, count, countLess), kMismatch},
      {"left out, count kept", omitted, kNotAFile},
      {"named twice", edit(edit(good, accelLine, accelLine + accelLine), count, countMore), kNotAFile},
      {"unknown name instead", edit(good, "[AccelTime]", "[Nonsense]"), kMismatch},
      {"a value that is text", edit(good, "[5.0]\t[s]", "[five]\t[s]"), kNotAFile},
      {"text after the end", good + "[x]", kNotAFile},
      {"system parameter stored",
       edit(edit(good, accelLine, accelLine + "[0.01]\t[Status]\t=\t[4]\t[]\r\n"), count, countMore), kNotAFile},
      {"write-only parameter stored",
       edit(edit(good, accelLine, accelLine + "[3.03]\t[SaveCmd]\t=\t[1]\t[]\r\n"), count, countMore), kMismatch},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadError(c.text), c.failure) << c.what;
  EXPECT_EQ(KpfErrorMessage(CKPFException(kMismatch.first, kMismatch.second)).number, MSG_FILE_CORRUPT);
  EXPECT_EQ(KpfErrorMessage(CKPFException(kNotAFile.first, kNotAFile.second)).number, MSG_NOT_A_PARAM_FILE);
}

TEST_F(KpfFileTest, ErrorListNamesTheRuleAndLine) {
  auto set = MakeSet(*library_, Drive7(1));
  std::string text = SavedText(*set);
  text.replace(text.find("LimpOnModel="), 12, "LimpModel=");
  CParamSet target(library_.get());
  EXPECT_THROW(target.LoadFromText(text), CKPFException);
  // This is a reference to the target's own list, which the second load below fills anew, so these
  // checks must come before that load.
  const std::vector<std::string>& errors = target.GetParseErrors();
  ASSERT_EQ(errors.size(), 3u);
  // Four lines of header comment, then the section: LimpOnModel is on line 16.
  EXPECT_EQ(errors[0], "line 16: syntax error at \"L\" missing LimpOnModelHd\n");
  EXPECT_EQ(errors[1], "--KPF-->Could not get Limp on Model string - on or about line 16");
  EXPECT_EQ(errors[2], "--KPF-->Error getting KPF header information - on or about line 16");

  std::string twice = SavedText(*set);
  const std::string line = "[1.01]\t[AccelTime]\t=\t[5.0]\t[s]\r\n";
  twice.replace(twice.find(line), line.size(), line + line);
  EXPECT_THROW(target.LoadFromText(twice), CKPFException);
  ASSERT_GE(target.GetParseErrors().size(), 2u);
  EXPECT_EQ(target.GetParseErrors()[0].rfind("--KPF-->Error inserting Param Info Item - item is already inserted", 0),
            0u);
  EXPECT_EQ(target.GetParseErrors().back().rfind("--KPF-->Error getting parameter values", 0), 0u);
}

TEST_F(KpfFileTest, DamagedFilesNeverReplaceTheLoadedSet) {
  auto source = DescribedSet();
  const std::string good = SavedText(*source);
  const std::string path = dir_.File("good.kpf");
  source->SaveToFile(path, kHeader);
  auto set = Load(path);
  const CParamMap before = set->GetValues();
  const CParamFileInfo infoBefore = set->GetFileInfo();
  // Cuts all through the file (only the final line end may go), and a few kinds of rubbish.
  std::vector<std::string> damaged;
  // The bound stops before the last two characters, because a file that lacks just its final CR LF
  // is still complete and would load.
  for (size_t n = 0; n + 2 < good.size(); n += 7) damaged.push_back(good.substr(0, n));
  // Takes away the final CR LF and the closing bracket before it, the smallest cut that must be
  // noticed.
  damaged.push_back(good.substr(0, good.size() - 3));
  // The length is given because the text starts with a zero byte; without it the string would be
  // empty.
  damaged.push_back(std::string("\0\1\2\xff\xfe", 5));
  damaged.push_back(std::string(5000, ']'));
  damaged.push_back("FileInformation:KPFSpecNumber=[1.0]EDSSpecNumber=[");
  for (const std::string& text : damaged) {
    try {
      set->LoadFromText(text);
      ADD_FAILURE() << "loaded a file cut to " << text.size();
    } catch (const CKPFException& e) {
      EXPECT_TRUE(e.code == EKpfFailure::NOT_READ || e.code == EKpfFailure::VALUES_MISMATCH)
          << text.size() << ": " << static_cast<int>(e.code);
    }
  }
  EXPECT_EQ(set->GetValues(), before);
  EXPECT_EQ(set->GetFileInfo(), infoBefore);
  // The two uses are `source` and `set`: the failed loads neither kept the sheet nor made the set
  // let go of its own.
  EXPECT_EQ(library_->GetUseCount(SheetPath("drive7_sw10.kpe")), 2);
  EXPECT_EQ(LoadError(good), std::nullopt);
}

TEST_F(KpfFileTest, UnreadablePathIsAFileError) {
  CParamSet set(library_.get());
  try {
    set.LoadFromFile(dir_.File("missing.kpf"));
    FAIL() << "loaded";
  } catch (const CKPFException& e) {
    EXPECT_EQ(e.code, EKpfFailure::NOT_READ);
    EXPECT_EQ(e.subCode, KPF_PARSE_FILE_ERROR);
    EXPECT_EQ(KpfErrorMessage(e).number, MSG_PARSE_FILE_ERROR);
  }
  EXPECT_THROW(set.LoadFromFile(dir_.Path()), CKPFException);
  // Not regular, or far too large (sparse: takes no room): refused before reading.
  const std::string huge = dir_.File("huge.kpf");
  WriteAll(huge, "");
  // The size is 3 x 2^30 bytes. truncate needs an existing file, hence the empty one written
  // first.
  ASSERT_EQ(truncate(huge.c_str(), 3LL << 30), 0);
  // /dev/zero opens and reads without error but has no end, so a loader that first read to the end
  // of the file would not return.
  for (const std::string& path : {std::string("/dev/zero"), huge}) {
    try {
      set.LoadFromFile(path);
      ADD_FAILURE() << "loaded " << path;
    } catch (const CKPFException& e) {
      EXPECT_EQ(Failure(e.code, e.subCode), Failure(EKpfFailure::NOT_READ, KPF_PARSE_FILE_ERROR)) << path;
      EXPECT_FALSE(e.detail.empty()) << path;
    }
  }
}

// Files may grow only to `limit` bytes while it lives: a write beyond fails like a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    // The default action of SIGXFSZ ends the process. While it is ignored, a write beyond the
    // limit returns EFBIG, which the writer can report.
    old_signal_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit l = old_;
    // Lowering the soft limit alone matters: a process may raise it again up to its hard limit,
    // but an ordinary one cannot raise a lowered hard limit. The limit holds for the whole
    // process, so keep other file output out of this object's lifetime.
    l.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &l);
  }
  ~FileSizeLimit() {
    // The limit goes back before the signal handling, so at no moment is the low limit in force
    // together with the default action that ends the process.
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_signal_);
  }

 private:
  rlimit old_{};
  sighandler_t old_signal_;
};

TEST_F(KpfFileTest, FailedSaveLeavesTheOldFileAlone) {
  auto set = DescribedSet();
  const std::string path = dir_.File("plant.kpf");
  WriteAll(path, "previous contents");
  // An unusual mode, checked again after the successful save: the file that takes the old one's
  // place must take over its permissions.
  chmod(path.c_str(), 0640);
  {
    // The inner block ends the limit before the second save, which has to succeed. The destructor
    // also runs when FAIL leaves the test early.
    FileSizeLimit limit(1000);
    try {
      set->SaveToFile(path, kHeader);
      FAIL() << "saved past the size limit";
    } catch (const CKPFException& e) {
      EXPECT_EQ(e.code, EKpfFailure::SAVE_FAILED);
      EXPECT_EQ(e.subCode, KPF_WRITE_FAILED);
      EXPECT_EQ(KpfErrorMessage(e).number, MSG_SAVE_FAILED);
      EXPECT_EQ(e.detail, std::strerror(EFBIG));  // the system's reason
    }
  }
  EXPECT_EQ(ReadAll(path), "previous contents");
  // The single entry is plant.kpf, so a temporary file from the failed save would raise the count.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);  // no leftovers

  set->SaveToFile(path, kHeader);
  EXPECT_NE(ReadAll(path), "previous contents");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);
}

TEST_F(KpfFileTest, SaveTargetsThatCannotBeWritten) {
  auto set = MakeSet(*library_, Drive7(1));
  // A directory already has the target's name, so the path exists but cannot be replaced by a
  // file.
  std::filesystem::create_directory(dir_.File("sub.kpf"));
  try {
    set->SaveToFile(dir_.File("sub.kpf"), kHeader);
    FAIL() << "saved over a directory";
  } catch (const CKPFException& e) {
    EXPECT_EQ(e.code, EKpfFailure::SAVE_FAILED);
    EXPECT_EQ(e.subCode, KPF_WRITE_OPEN_FAILED);
    EXPECT_EQ(KpfErrorMessage(e).number, MSG_OPEN_FOR_WRITING);
  }
  EXPECT_THROW(set->SaveToFile(dir_.File("no/such/dir.kpf"), kHeader), CKPFFileError);
  // A set without a sheet has nothing to write.
  CParamSet empty(library_.get());
  try {
    empty.SaveToFile(dir_.File("empty.kpf"), kHeader);
    FAIL() << "saved an empty set";
  } catch (const CKPFException& e) {
    EXPECT_EQ(e.code, EKpfFailure::SAVE_FAILED);
    EXPECT_EQ(e.subCode, KPF_WRITE_NO_SHEET);
  }
  // The missing sheet is noticed before the target is touched, or at least no empty file is left
  // behind.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("empty.kpf")));
}

TEST_F(KpfFileTest, SavingThroughALinkReplacesItsTarget) {
  auto set = MakeSet(*library_, Drive7(1));
  const std::string real = dir_.File("real.kpf");
  const std::string link = dir_.File("link.kpf");
  WriteAll(real, "old");
  std::filesystem::create_symlink(real, link);
  set->SaveToFile(link, kHeader);
  // Putting a new file in place of the link's own name would turn the link into a regular file and
  // leave real.kpf with "old". The link must survive and the new text must be found in its target.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadAll(real).rfind(kHeader, 0), 0u);
}

TEST_F(KpfFileTest, TextReport) {
  auto set = DescribedSet();
  const std::string path = dir_.File("report.txt");
  // The call is the same as for a parameter file and differs in the path alone, so the ".txt"
  // ending selects the report. The header passed in does not appear: the report starts with the
  // description, and its texts are not escaped.
  set->SaveToFile(path, kHeader);
  const std::string text = ReadAll(path);
  const CParamFileInfo& info = set->GetFileInfo();
  const std::string head = info.description + "\r\n" + "Large L SW1.0 \r\n" + info.serialNumber + "\r\n\r\n" +
                           info.location + "\r\n\r\n" + info.comments + "\r\n\r\n" + info.motorManufacturer +
                           "\r\n\r\n" + info.motorModel + "\r\n\r\n" + info.motorWiring + "\r\n\r\n" + "\r\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find("1.02\tCurrent\t31.25\tA\r\n"), std::string::npos);
  EXPECT_NE(text.find("2.01\tMode\t2\t\r\n"), std::string::npos);
  EXPECT_EQ(text.find("HiddenGain"), std::string::npos);  // normal parameters only
  // If DcBus is not listed, both searches give npos and are equal. If it is listed, its first
  // mention must be followed by a tab and 560.
  EXPECT_EQ(text.find("DcBus\t560"), text.find("DcBus"));
  // Empty texts are left out; the display locale's separator is used for values.
  auto plain = MakeSet(*library_, Drive7(1));
  SetNumericLocaleTo(ENumericLocale::GERMAN);
  SetRadixText(",");
  plain->SaveToFile(path, kHeader);
  const std::string german = ReadAll(path);
  // The 20 characters are the line end, the 14 of "Small S SW1.0 " and two more line ends. The
  // software version keeps its point under the German locale, while the value checked next is
  // written with a comma.
  EXPECT_EQ(german.substr(0, 20), "\r\nSmall S SW1.0 \r\n\r\n");
  EXPECT_NE(german.find("1.02\tCurrent\t10,00\tA\r\n"), std::string::npos);
}

}  // namespace
}  // namespace korvane::test
