#pragma once
#include <string>
#include <string_view>

namespace korvane {

// Tokens of a parameter file, numbered as the reader's tables number them.
enum EKpfToken : int {
  KPF_INVALID = 0,
  KPF_EOF = 1,
  KPF_EQUALS = 2,
  KPF_COMMA = 3,
  KPF_OPEN_ROUND = 4,
  KPF_CLOSE_ROUND = 5,
  KPF_FILE_INFO = 6,
  KPF_CREATION_DATE = 7,
  KPF_LAST_MODIFIED = 8,
  KPF_LAST_FROM_DRIVE = 9,
  KPF_LAST_TO_DRIVE = 10,
  KPF_LIMP_SW_VERSION = 11,
  KPF_LIMP_MODEL = 12,
  KPF_KPF_SPEC_NUMBER = 13,
  KPF_EDS_SPEC_NUMBER = 14,
  KPF_EDS_VERSION = 15,
  KPF_PROTOCOL = 16,
  KPF_DRIVE_INFO = 17,
  KPF_DRIVE_TYPE_NAME = 18,
  KPF_DRIVE_TYPE_NUMBER = 19,
  KPF_MODEL_NAME = 20,
  KPF_MODEL_SIZE = 21,
  KPF_MODEL_NUMBER = 22,
  KPF_SOFTWARE_VERSION = 23,
  KPF_DESCRIPTION = 24,
  KPF_SERIAL_NUMBER = 25,
  KPF_LOCATION = 26,
  KPF_COMMENTS = 27,
  KPF_MOTOR_MANUFACTURER = 28,
  KPF_MOTOR_MODEL = 29,
  KPF_MOTOR_WIRING = 30,
  KPF_OPEN_SQUARE = 31,
  KPF_CLOSE_SQUARE = 32,
  KPF_PARAMETERS = 33,
  KPF_PARAM_COUNT = 34,
  KPF_NUMBER = 35,
  KPF_STRING = 36,
  KPF_RUBBISH = 42
};

// Name of a token as syntax diagnostics show it.
const char* KpfTokenName(int token);

// The keyword text of a keyword token, nullptr for the others.
const char* KpfKeywordText(int token);

struct KpfToken {
  int kind = KPF_EOF;
  std::string text;  // the whole lexeme, brackets included
  int line = 1;      // line the token starts on
};

// Splits parameter-file text into tokens: longest match, keywords before bracketed
// values of the same length, number before string. Blanks, line feeds and comments
// produce no token.
class CKpfLexer {
 public:
  explicit CKpfLexer(std::string_view input) : input_(input) {}

  KpfToken Next();

 private:
  size_t MatchKeyword(int& kind) const;
  size_t MatchBracketed(int& kind) const;
  size_t MatchComment(bool& lineComment) const;

  std::string_view input_;
  size_t pos_ = 0;
  int line_ = 1;
  // Cached searches (see MatchBracketed / MatchComment).
  mutable size_t nextClose_ = std::string_view::npos;
  mutable size_t closeSearchedFrom_ = std::string_view::npos;
  mutable size_t nextLineFeed_ = std::string_view::npos;
  mutable size_t lineFeedSearchedFrom_ = std::string_view::npos;
};

}  // namespace korvane
