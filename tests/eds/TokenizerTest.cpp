/*
 * Checks how CEdsTokenizer splits data-sheet text into tokens and how CEdsSource delivers the
 * bytes it works on. Most tests go through Lex, which drains one input into parallel vectors of
 * types, texts and line numbers plus the messages reported on the way. The tests for cut texts and
 * file reading drive a source and tokenizer directly, since they need a token's length or content,
 * or a source built from an open file. A token is handed back to its own tokenizer to get the
 * text, so source and tokenizer must live as long as tokens are being read.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "EdsTokenizer.h"

namespace korvane {
namespace {

// Everything one input produces. The same index in types, texts and lines belongs to the same
// token; messages run on their own, because an invalid token is reported there and leaves no entry
// in the other three. The end token is not stored, only its line.
struct Lexed {
  std::vector<EEdsToken> types;
  std::vector<std::string> texts;
  std::vector<int> lines;
  std::vector<std::string> messages;
  int endLine = 0;
};

Lexed Lex(const std::string& input) {
  Lexed out;
  CEdsSource source(input);
  CEdsTokenizer tok(source, [&](const std::string& m) { out.messages.push_back(m); });
  // The bound keeps a tokenizer that fails to reach the end from hanging the test run; endLine
  // then stays 0.
  for (int guard = 0; guard < 10000; ++guard) {
    const CEdsToken t = tok.Next();
    if (t.type == TOK_END_OF_FILE) {
      out.endLine = t.line;
      break;
    }
    out.types.push_back(t.type);
    // Builds a string of its own, so the result outlives the source and tokenizer, which end with
    // this function.
    out.texts.emplace_back(tok.Text(t));
    out.lines.push_back(t.line);
  }
  return out;
}

struct TokenCase {
  const char* input;
  std::vector<EEdsToken> types;
  std::vector<std::string> texts;
  // Counts reported messages. TOK_RUBBISH is an ordinary token and belongs in types and texts
  // instead, so "#x%1" expects four tokens and 0 here.
  size_t invalidTokens;
};

class TokenBoundaries : public testing::TestWithParam<TokenCase> {};

// Whole vectors are compared, so a surplus or missing token fails as well as a wrong one. The
// input is printed because the parameterised cases have no names of their own.
TEST_P(TokenBoundaries, SplitsAsTheAutomatonDoes) {
  const TokenCase& c = GetParam();
  const Lexed l = Lex(c.input);
  EXPECT_EQ(l.types, c.types) << c.input;
  EXPECT_EQ(l.texts, c.texts) << c.input;
  EXPECT_EQ(l.messages.size(), c.invalidTokens) << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenBoundaries,
    testing::Values(
        // Keyword ends where no longer keyword can continue.
        TokenCase{"Model [1]", {TOK_MODEL, TOK_FLOAT_NUM}, {"Model", "[1]"}, 0},
        TokenCase{"Parameter[x]", {TOK_PARAMETER, TOK_STRING_VALUE}, {"Parameter", "[x]"}, 0},
        TokenCase{"Parameter  [x]", {TOK_PARAMETER, TOK_STRING_VALUE}, {"Parameter", "[x]"}, 0},
        TokenCase{"Parameters", {TOK_PARAMETER, TOK_RUBBISH}, {"Parameter", "s"}, 0},
        TokenCase{"P[a]", {TOK_PARAM_IDX, TOK_STRING_VALUE}, {"P", "[a]"}, 0},
        TokenCase{"ParameterInformation:", {TOK_PARAM_INFO}, {"ParameterInformation:"}, 0},
        // No backing up: a prefix of a longer keyword that stops short is invalid, and
        // takes the next character with it.
        TokenCase{"Parame Model", {TOK_MODEL}, {"Model"}, 1},
        TokenCase{"ParameterInfo [1]", {TOK_FLOAT_NUM}, {"[1]"}, 1},
        TokenCase{"Min=[1]MinTable:MinLimit=",
                  {TOK_MIN, TOK_FLOAT_NUM, TOK_MIN_TABLE, TOK_SYS_MIN_LIMIT},
                  {"Min=", "[1]", "MinTable:", "MinLimit="},
                  0},
        TokenCase{"Enumeration[1]Enumerations:",
                  {TOK_ENUM, TOK_FLOAT_NUM, TOK_ENUM_LIST},
                  {"Enumeration", "[1]", "Enumerations:"},
                  0},
        TokenCase{"SpecialValue[1]SpecialValues:",
                  {TOK_SPECIAL_VALUE, TOK_FLOAT_NUM, TOK_SPECIAL_VALUES},
                  {"SpecialValue", "[1]", "SpecialValues:"},
                  0},
        TokenCase{"Mode:Model", {TOK_SYS_MODE, TOK_MODEL}, {"Mode:", "Model"}, 0},
        TokenCase{"Groups", {TOK_GROUP, TOK_RUBBISH}, {"Group", "s"}, 0},
        // The scaling pieces.
        TokenCase{"Scaling=[((RawValue+[0])*P[k]*[1])/[10]]",
                  {TOK_SCALING1, TOK_FLOAT_NUM, TOK_SCALING2, TOK_PARAM_IDX, TOK_STRING_VALUE, TOK_SCALING3,
                   TOK_FLOAT_NUM, TOK_SCALING4, TOK_FLOAT_NUM, TOK_SCALING5},
                  {"Scaling=[((RawValue+", "[0]", ")*", "P", "[k]", "*", "[1]", ")/", "[10]", "]"},
                  0},
        TokenCase{"(),)", {TOK_OPEN_ROUND, TOK_CLOSE_ROUND, TOK_COMMA, TOK_CLOSE_ROUND}, {"(", ")", ",", ")"}, 0},
        TokenCase{"And Count= QuickStatus=",
                  {TOK_PLUS, TOK_COUNT, TOK_SYS_QUICK_STATUS},
                  {"And", "Count=", "QuickStatus="},
                  0},
        // Bracketed numbers and texts.
        TokenCase{"[12][ 12][+5][-0.25][5.][1.5E3][2E-1][1E+2]",
                  {TOK_FLOAT_NUM, TOK_STRING_VALUE, TOK_FLOAT_NUM, TOK_FLOAT_NUM, TOK_FLOAT_NUM, TOK_FLOAT_NUM,
                   TOK_FLOAT_NUM, TOK_FLOAT_NUM},
                  {"[12]", "[ 12]", "[+5]", "[-0.25]", "[5.]", "[1.5E3]", "[2E-1]", "[1E+2]"},
                  0},
        TokenCase{"[.5][+][1E][1e3][1,5][12 ][]",
                  {TOK_STRING_VALUE, TOK_STRING_VALUE, TOK_STRING_VALUE, TOK_STRING_VALUE, TOK_STRING_VALUE,
                   TOK_STRING_VALUE, TOK_STRING_VALUE},
                  {"[.5]", "[+]", "[1E]", "[1e3]", "[1,5]", "[12 ]", "[]"},
                  0},
        TokenCase{"[a\nb]", {TOK_STRING_VALUE}, {"[a\nb]"}, 0},
        // Characters that begin no token.
        TokenCase{"#x%1", {TOK_RUBBISH, TOK_RUBBISH, TOK_RUBBISH, TOK_RUBBISH}, {"#", "x", "%", "1"}, 0},
        TokenCase{"\xC4Model", {TOK_RUBBISH, TOK_MODEL}, {"\xC4", "Model"}, 0},
        // Comments.
        TokenCase{"/* note */Model", {TOK_MODEL}, {"Model"}, 0}, TokenCase{"/**/Model", {TOK_MODEL}, {"Model"}, 0},
        TokenCase{"// note\nModel", {TOK_MODEL}, {"Model"}, 0},
        TokenCase{"/* a/b */ Model", {TOK_RUBBISH, TOK_SCALING3, TOK_MODEL}, {"b", "*", "Model"}, 2},
        TokenCase{"/* a*b */ Model", {TOK_SCALING3, TOK_MODEL}, {"*", "Model"}, 2},
        TokenCase{"/x Model", {TOK_MODEL}, {"Model"}, 1}, TokenCase{"Model// no line feed", {TOK_MODEL}, {"Model"}, 1},
        TokenCase{"Model/* open", {TOK_MODEL}, {"Model"}, 1}, TokenCase{"Model[open", {TOK_MODEL}, {"Model"}, 1}));

TEST(Tokenizer, InvalidTokenMessageNamesLineAndText) {
  const Lexed l = Lex("\n\nParame x");
  ASSERT_EQ(l.messages.size(), 1u);
  EXPECT_EQ(l.messages[0], "line 3: invalid token \"Parame\"\n");
  EXPECT_EQ(l.texts, std::vector<std::string>{"x"});
}

TEST(Tokenizer, LineCountSkipsLineFeedsInsideValuesAndBlockComments) {
  // In the file the tokens sit on lines 1, 2, 5, 7 and 9; the two line feeds in the
  // value and the one in the block comment are not counted.
  const Lexed l = Lex("Model\n[a\nb\nc]\nSize=\n/* x\ny */ Name=\n// c\n[1]");
  ASSERT_EQ(l.types.size(), 5u);
  // The line feed ending a line comment does count: Name= is on 4, the feed after it makes 5, and
  // the one closing "// c" makes 6 for the number.
  EXPECT_EQ(l.lines, (std::vector<int>{1, 2, 3, 4, 6}));
  EXPECT_EQ(l.endLine, 6);
}

TEST(Tokenizer, LineFeedDroppedWithInvalidTokenIsNotCounted) {
  const Lexed l = Lex("Pa\nModel\nSize=");
  EXPECT_EQ(l.types, (std::vector<EEdsToken>{TOK_MODEL, TOK_SIZE}));
  EXPECT_EQ(l.lines, (std::vector<int>{1, 2}));
}

TEST(Tokenizer, CarriageReturnBeforeLineFeedIsDropped) {
  const Lexed l = Lex("[a\r\nb]\r\nModel\rSize=[x\ry]");
  EXPECT_EQ(l.texts, (std::vector<std::string>{"[a\nb]", "Model", "Size=", "[x\ry]"}));
  // A lone carriage return separates Model from Size= without starting a new line, so both stay on
  // 2; inside a value it is kept as text.
  EXPECT_EQ(l.lines, (std::vector<int>{1, 2, 2, 2}));
}

// Only the stored text is limited. The length still covers the whole token, 1 + 120 + 1 = 122, and
// the part beyond the cut is consumed, so the next token is Model and not a leftover "v".
TEST(Tokenizer, TokenTextIsCutAtOneHundredCharacters) {
  const std::string content(120, 'v');
  CEdsSource source("[" + content + "]Model");
  CEdsTokenizer tok(source, nullptr);
  const CEdsToken t = tok.Next();
  EXPECT_EQ(t.type, TOK_STRING_VALUE);
  EXPECT_EQ(t.length, 122u);
  EXPECT_EQ(tok.Text(t), "[" + content.substr(0, 99));
  // Content is 98 characters, two fewer than the 100 that are kept: the room of the two brackets
  // is taken off even though the closing one was cut away.
  EXPECT_EQ(tok.Content(t), content.substr(0, 98));
  EXPECT_EQ(tok.Next().type, TOK_MODEL);

  // Exactly 98 characters of content still fit with both brackets.
  const std::string fits(98, 'w');
  CEdsSource source2("[" + fits + "]");
  CEdsTokenizer tok2(source2, nullptr);
  EXPECT_EQ(tok2.Content(tok2.Next()), fits);
}

// The kind is settled by all 152 characters, although the closing bracket lies beyond the 100 that
// are kept.
TEST(Tokenizer, LongNumberIsStillANumberToken) {
  const std::string digits(150, '1');
  CEdsSource source("[" + digits + "]");
  CEdsTokenizer tok(source, nullptr);
  const CEdsToken t = tok.Next();
  EXPECT_EQ(t.type, TOK_FLOAT_NUM);
  EXPECT_EQ(tok.Content(t), digits.substr(0, 98));
}

// Bare numbers tie names to positions, so renumbering the tokens fails here even if the
// enumerators still agree with their names. The number after the last name must give an empty
// string; a null pointer would fail the comparison.
TEST(Tokenizer, TokenNamesFollowTheNumbering) {
  EXPECT_STREQ(EdsTokenName(TOK_INVALID), "Invalid");
  EXPECT_STREQ(EdsTokenName(TOK_EQUALS), "EqualsHd");
  EXPECT_STREQ(EdsTokenName(TOK_SCALING1), "ScalingHd1");
  EXPECT_STREQ(EdsTokenName(TOK_SYS_STATUS_LIMITING), "SysStatusLimitingHd");
  EXPECT_STREQ(EdsTokenName(TOK_MEMBERS), "MembersHd");
  EXPECT_STREQ(EdsTokenName(87), "FloatNum");
  EXPECT_STREQ(EdsTokenName(89), "String");
  EXPECT_STREQ(EdsTokenName(90), "(\\/\\*)~[\\*\\/]*\\*\\/");
  EXPECT_STREQ(EdsTokenName(93), "\\n");
  EXPECT_STREQ(EdsTokenName(94), "Rubbish");
  EXPECT_STREQ(EdsTokenName(95), "");
}

// Reading a file in small pieces or in one go must give the same tokens as contents in memory,
// including values and carriage returns that straddle a piece boundary.
TEST(Tokenizer, PiecewiseFileReadingMatchesWholeReading) {
  std::string text;
  // Each round gives four tokens. The growing digits and the 0 to 6 extra letters vary the length
  // of a round, so the carriage returns fall at shifting offsets over about 24 KB of text.
  for (int i = 0; i < 900; ++i)
    text += "Model[" + std::to_string(i) + "]Size=[a\r\nb" + std::string(i % 7, 'z') + "\r]\r\n";
  text += "\r";
  // A writable array, because mkstemp replaces the X characters with the name it picked.
  char path[] = "/tmp/eds_tok_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The stream takes over the descriptor, so fclose below closes both.
  FILE* f = fdopen(fd, "wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);

  // Puts the line number before each text, so a line counted differently at a piece boundary shows
  // up as well.
  auto collect = [](CEdsSource& source) {
    std::vector<std::string> out;
    CEdsTokenizer tok(source, nullptr);
    for (;;) {
      const CEdsToken t = tok.Next();
      if (t.type == TOK_END_OF_FILE) break;
      out.emplace_back(std::to_string(t.line) + ":" + std::string(tok.Text(t)));
    }
    return out;
  };
  CEdsSource whole(text);
  const auto expected = collect(whole);
  FILE* in = fopen(path, "rb");
  ASSERT_NE(in, nullptr);
  CEdsSource piecewise(in, false);
  const auto got = collect(piecewise);
  // The piecewise source has read the file to its end; the handle stays the test's own and is
  // closed once both sources are drained.
  rewind(in);
  CEdsSource inOneGo(in, true);
  const auto gotWhole = collect(inOneGo);
  fclose(in);
  EXPECT_EQ(gotWhole, expected);
  std::remove(path);
  // Guards against all three readings agreeing on too few tokens.
  EXPECT_EQ(got.size(), 900u * 4);
  EXPECT_EQ(got, expected);
}

// A whole file is read with its CR LF pairs dropped: a pair at a 64 KiB boundary, a lone CR
// before one and one at the very end must come out as the text-mode contents do; a pipe
// (which does not tell its size) is read on until its end.
TEST(EdsSource, WholeFileReadingDropsCrLfAcrossPieceBoundaries) {
  constexpr size_t kPiece = 64 * 1024;
  std::string text(3 * kPiece + 100, 'x');
  // Must come before the carriage returns are placed, or it could overwrite them.
  for (size_t i = 0; i < text.size(); i += 61) text[i] = '\n';
  text[kPiece - 1] = '\r';  // pair split: CR ends the first piece, LF starts the next
  text[kPiece] = '\n';
  text[2 * kPiece - 1] = '\r';  // lone CR at a piece's end, kept
  // Any character but a line feed will do; it makes the carriage return before it a lone one.
  text[2 * kPiece] = 'y';
  text[2 * kPiece + 10] = '\r';  // an ordinary pair inside a piece
  text[2 * kPiece + 11] = '\n';
  text.back() = '\r';  // lone CR at the very end, kept
  char path[] = "/tmp/eds_src_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);

  // The rule is applied here to the whole string at once, with no pieces involved. Of the four
  // carriage returns two precede a line feed, so 196708 characters become 196706.
  std::string expected;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) expected += text[i];
  const CEdsSource fromText(text);
  ASSERT_EQ(std::string(fromText.Data(), fromText.Available()), expected);

  FILE* in = fopen(path, "rb");
  ASSERT_NE(in, nullptr);
  {
    CEdsSource fromFile(in, true);
    EXPECT_EQ(fromFile.Available(), expected.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print nearly 200 KB twice.
    EXPECT_TRUE(std::string(fromFile.Data(), fromFile.Available()) == expected);
  }
  fclose(in);
  FILE* pipe = popen((std::string("cat ") + path).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  {
    CEdsSource fromPipe(pipe, true);
    EXPECT_TRUE(std::string(fromPipe.Data(), fromPipe.Available()) == expected);
  }
  pclose(pipe);
  std::remove(path);
}

}  // namespace
}  // namespace korvane
