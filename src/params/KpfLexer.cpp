/*
 * Cuts parameter-file text into tokens, one per call of Next. Next skips blanks and comments, then
 * lets MatchKeyword and MatchBracketed measure what fits at pos_ and takes the longer; the
 * matchers leave pos_ and line_ alone, and Next moves them. Keywords come from one table that also
 * supplies the names for diagnostics. The searches for the next "]" and the next line feed are
 * remembered between calls, which works because pos_ only grows.
 */
#include "KpfLexer.h"

#include <array>
#include <cstring>
#include <vector>

namespace korvane {

namespace {

struct TokenSpec {
  int kind;
  const char* text;  // keyword text, nullptr for tokens without a fixed text
  const char* name;
};

// Indexed by token number; gaps keep the table aligned with the numbering.
constexpr TokenSpec kTokens[] = {
    {KPF_INVALID, nullptr, "Invalid"},
    {KPF_EOF, nullptr, "EndOfFile"},
    {KPF_EQUALS, "=", "EqualsHd"},
    {KPF_COMMA, ",", "CommaHd"},
    {KPF_OPEN_ROUND, "(", "OpenRoundBracket"},
    {KPF_CLOSE_ROUND, ")", "CloseRoundBracket"},
    {KPF_FILE_INFO, "FileInformation:", "FileInfoHd"},
    {KPF_CREATION_DATE, "CreationDate=", "CreationDateHd"},
    {KPF_LAST_MODIFIED, "LastModified=", "LastModifiedHd"},
    {KPF_LAST_FROM_DRIVE, "LastFromDrive=", "LastFromDriveHd"},
    {KPF_LAST_TO_DRIVE, "LastToDrive=", "LastToDriveHd"},
    {KPF_LIMP_SW_VERSION, "LimpOnSWVersion=", "LimpOnSWVersionHd"},
    {KPF_LIMP_MODEL, "LimpOnModel=", "LimpOnModelHd"},
    {KPF_KPF_SPEC_NUMBER, "KPFSpecNumber=", "KPFSpecNumberHd"},
    {KPF_EDS_SPEC_NUMBER, "EDSSpecNumber=", "EDSSpecNumberHd"},
    {KPF_EDS_VERSION, "EDSVersion=", "EDSVersionHd"},
    {KPF_PROTOCOL, "Protocol=", "ProtocolHd"},
    {KPF_DRIVE_INFO, "DriveInformation:", "DriveInfoHd"},
    {KPF_DRIVE_TYPE_NAME, "DriveTypeName=", "DriveTypeNameHd"},
    {KPF_DRIVE_TYPE_NUMBER, "DriveTypeNumber=", "DriveTypeNumHd"},
    {KPF_MODEL_NAME, "ModelName=", "ModelNameHd"},
    {KPF_MODEL_SIZE, "ModelSize=", "ModelSizeHd"},
    {KPF_MODEL_NUMBER, "ModelNumber=", "ModelNumberHd"},
    {KPF_SOFTWARE_VERSION, "SoftwareVersion=", "SWVersionHd"},
    {KPF_DESCRIPTION, "Description=", "DescriptionHd"},
    {KPF_SERIAL_NUMBER, "SerialNumber=", "SerialNumberHd"},
    {KPF_LOCATION, "Location:", "LocationHd"},
    {KPF_COMMENTS, "Comments:", "CommentsHd"},
    {KPF_MOTOR_MANUFACTURER, "MotorManufacturer=", "MotorManufacturerHd"},
    {KPF_MOTOR_MODEL, "MotorModel=", "MotorModelHd"},
    {KPF_MOTOR_WIRING, "MotorWiring=", "MotorWiringHd"},
    {KPF_OPEN_SQUARE, "[", "OpenSquareBracket"},
    {KPF_CLOSE_SQUARE, "]", "CloseSquareBracket"},
    {KPF_PARAMETERS, "Parameters:", "ParametersHd"},
    {KPF_PARAM_COUNT, "ParamCount=", "ParamCountHd"},
    {KPF_NUMBER, nullptr, "FloatNum"},
    {KPF_STRING, nullptr, "StringValue"},
};
constexpr int kTokenCount = static_cast<int>(sizeof kTokens / sizeof kTokens[0]);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "[" sign? digits ("." digits*)? ("E" sign? digits)? "]", the whole of `s`.
bool IsNumberLexeme(std::string_view s) {
  // The shortest number is "[5]". "[+12.50E-3]" and "[1.]" pass, while "[.5]", "[-]" and "[1e3]"
  // do not and become strings.
  if (s.size() < 3 || s.front() != '[' || s.back() != ']') return false;
  size_t i = 1;
  const size_t end = s.size() - 1;
  if (s[i] == '+' || s[i] == '-') ++i;
  const size_t digitsStart = i;
  while (i < end && IsDigit(s[i])) ++i;
  if (i == digitsStart) return false;
  if (i < end && s[i] == '.') {
    ++i;
    while (i < end && IsDigit(s[i])) ++i;
  }
  if (i < end && s[i] == 'E') {
    ++i;
    if (i < end && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t expStart = i;
    while (i < end && IsDigit(s[i])) ++i;
    if (i == expStart) return false;
  }
  // Anything left before the closing bracket, such as a blank or a unit, makes the lexeme a
  // string.
  return i == end;
}

}  // namespace

// KPF_RUBBISH (42) lies beyond the end of the table, so its name is handled apart from the lookup.
const char* KpfTokenName(int token) {
  if (token >= 0 && token < kTokenCount) return kTokens[token].name;
  if (token == KPF_RUBBISH) return "Rubbish";
  return "Invalid";
}

const char* KpfKeywordText(int token) {
  if (token >= 0 && token < kTokenCount) return kTokens[token].text;
  return nullptr;
}

namespace {

// Keywords by their first character, so each token tries only the few that can match.
struct KeywordIndex {
  struct Entry {
    int kind;
    std::string_view text;
  };
  std::array<std::vector<Entry>, 256> byFirst;
  KeywordIndex() {
    // Starts after KPF_EOF and stores the table index as the kind, which is right only while each
    // row sits at its own token number.
    for (int t = KPF_EQUALS; t < kTokenCount; ++t)
      if (const char* text = kTokens[t].text) byFirst[static_cast<unsigned char>(text[0])].push_back({t, text});
  }
};

const KeywordIndex& Keywords() {
  static const KeywordIndex index;
  return index;
}

}  // namespace

// Needs pos_ inside the input, as it reads rest[0]; Next checks this first. Returns 0 and leaves
// kind alone when no keyword fits.
size_t CKpfLexer::MatchKeyword(int& kind) const {
  size_t best = 0;
  const std::string_view rest = input_.substr(pos_);
  for (const KeywordIndex::Entry& e : Keywords().byFirst[static_cast<unsigned char>(rest[0])]) {
    // Strictly longer only: on equal length the lower token number wins.
    if (e.text.size() > best && rest.substr(0, e.text.size()) == e.text) {
      best = e.text.size();
      kind = e.kind;
    }
  }
  return best;
}

size_t CKpfLexer::MatchBracketed(int& kind) const {
  // Remember where the next "]" is, so a file full of unclosed "[" stays linear.
  if (closeSearchedFrom_ == std::string_view::npos || closeSearchedFrom_ > pos_ ||
      (nextClose_ != std::string_view::npos && nextClose_ < pos_)) {
    // The old result holds as long as pos_ lies between the start of that search and the "]" it
    // found. If it found none, there is none further on either.
    nextClose_ = input_.find(']', pos_);
    closeSearchedFrom_ = pos_;
  }
  // Without a closing bracket the "[" is left to MatchKeyword, which makes it a KPF_OPEN_SQUARE
  // token.
  if (nextClose_ == std::string_view::npos) return 0;
  const size_t len = nextClose_ - pos_ + 1;
  kind = IsNumberLexeme(input_.substr(pos_, len)) ? KPF_NUMBER : KPF_STRING;
  return len;
}

// Returns the length of a comment at pos_, or 0. lineComment tells Next that this length includes
// a line feed, which it then has to count.
size_t CKpfLexer::MatchComment(bool& lineComment) const {
  const std::string_view rest = input_.substr(pos_);
  if (rest.size() < 2 || rest[0] != '/') return 0;
  if (rest[1] == '/') {
    if (lineFeedSearchedFrom_ == std::string_view::npos || lineFeedSearchedFrom_ > pos_ ||
        (nextLineFeed_ != std::string_view::npos && nextLineFeed_ < pos_)) {
      nextLineFeed_ = input_.find('\n', pos_);
      lineFeedSearchedFrom_ = pos_;
    }
    // A "//" with no line feed after it is not taken as a comment.
    if (nextLineFeed_ == std::string_view::npos) return 0;
    lineComment = true;
    return nextLineFeed_ - pos_ + 1;
  }
  if (rest[1] == '*') {
    // Like the data-sheet comments: no "*" or "/" before the closing pair.
    size_t i = 2;
    while (i < rest.size() && rest[i] != '*' && rest[i] != '/') ++i;
    if (i + 1 < rest.size() && rest[i] == '*' && rest[i + 1] == '/') {
      lineComment = false;
      return i + 2;
    }
  }
  return 0;
}

KpfToken CKpfLexer::Next() {
  for (;;) {
    // The end token comes again on each further call, so the caller need not stop exactly at the
    // first one.
    if (pos_ >= input_.size()) return KpfToken{KPF_EOF, std::string(), line_};
    const char c = input_[pos_];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++pos_;
      continue;
    }
    if (c == '\n') {
      ++pos_;
      ++line_;
      continue;
    }
    bool lineComment = false;
    if (const size_t n = MatchComment(lineComment)) {
      pos_ += n;
      if (lineComment) ++line_;
      continue;
    }
    int keyword = KPF_INVALID;
    int bracketed = KPF_INVALID;
    const size_t kwLen = MatchKeyword(keyword);
    const size_t brLen = c == '[' ? MatchBracketed(bracketed) : 0;
    int kind = KPF_RUBBISH;
    size_t len = 1;
    // For "[12]" the keyword "[" has length 1 and the bracketed form 4, so the value wins. When
    // neither fits, one character becomes KPF_RUBBISH and the next call goes on after it.
    if (brLen > kwLen) {
      kind = bracketed;
      len = brLen;
    } else if (kwLen > 0) {
      kind = keyword;
      len = kwLen;
    }
    KpfToken token{kind, std::string(input_.substr(pos_, len)), line_};
    pos_ += len;
    return token;
  }
}

}  // namespace korvane
