#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace korvane {

// Tokens of a data sheet, numbered in the order of the diagnostic name table.
enum EEdsToken : int {
  TOK_INVALID = 0,
  TOK_END_OF_FILE = 1,
  TOK_EQUALS = 2,
  TOK_PLUS = 3,  // "And"
  TOK_COMMA = 4,
  TOK_OPEN_ROUND = 5,
  TOK_CLOSE_ROUND = 6,
  TOK_COUNT = 7,
  TOK_EDS_INFO = 8,
  TOK_SPEC_NUMBER = 9,
  TOK_EDS_VERSION = 10,
  TOK_CREATION_DATE = 11,
  TOK_SUPPORTED_PROTOCOL = 12,
  TOK_SUPPORTED_LANGUAGES = 13,
  TOK_DRIVE_INFO = 14,
  TOK_DRIVE_TYPE_NUM = 15,
  TOK_DRIVE_TYPE_NAME = 16,
  TOK_SW_VERSION = 17,
  TOK_SUPPORTED_MODELS = 18,
  TOK_MODEL = 19,
  TOK_SIZE = 20,
  TOK_NAME = 21,
  TOK_PARAM_INFO = 22,
  TOK_PARAMETER = 23,
  TOK_DISPLAY_TYPE = 24,
  TOK_PRIMARY_TYPE = 25,
  TOK_LONG_NAME = 26,
  TOK_HELP_TEXT = 27,
  TOK_HELP_TEXT_EXT = 28,
  TOK_SCREEN = 29,
  TOK_ACCESS = 30,
  TOK_MODBUS_ADDRESS = 31,
  TOK_MIN = 32,
  TOK_MIN_TABLE = 33,
  TOK_MAX = 34,
  TOK_MAX_TABLE = 35,
  TOK_DEFAULT = 36,
  TOK_DEFAULT_TABLE = 37,
  TOK_ENUM_PARAM_INFO = 38,
  TOK_ENUM_LIST = 39,
  TOK_ENUM = 40,
  TOK_NUMER_PARAM_INFO = 41,
  TOK_SECONDARY_TYPE = 42,
  TOK_DISPLAY_FORMAT = 43,
  TOK_UNIT = 44,
  TOK_SCALING1 = 45,
  TOK_SCALING2 = 46,
  TOK_SCALING3 = 47,
  TOK_SCALING4 = 48,
  TOK_SCALING5 = 49,
  TOK_PARAM_IDX = 50,
  TOK_SPECIAL_VALUES = 51,
  TOK_SPECIAL_VALUE = 52,
  TOK_SYSTEM_INFO = 53,
  TOK_SYS_QUICK_STATUS = 54,
  TOK_SYS_START = 55,
  TOK_SYS_STOP = 56,
  TOK_SYS_RESET = 57,
  TOK_SYS_MODE = 58,
  TOK_SYS_LIMIT_TYPE = 59,
  TOK_SYS_DIRECTION_LIMIT = 60,
  TOK_SYS_FORWARD_AND_REVERSE = 61,
  TOK_SYS_FORWARD_ONLY = 62,
  TOK_SYS_REVERSE_ONLY = 63,
  TOK_SYS_SPEED = 64,
  TOK_SYS_TORQUE = 65,
  TOK_SYS_REFERENCE = 66,
  TOK_SYS_MOTOR = 67,
  TOK_SYS_KEYBOARD = 68,
  TOK_SYS_MIN_LIMIT = 69,
  TOK_SYS_MAX_LIMIT = 70,
  TOK_SYS_MOTOR_CURRENT = 71,
  TOK_SYS_OUTPUT_VOLTAGE = 72,
  TOK_SYS_BUS_VOLTAGE = 73,
  TOK_SYS_MOTOR_TEMPERATURE = 74,
  TOK_SYS_INVERTER_TEMPERATURE = 75,
  TOK_SYS_DRIVE_STATUS = 76,
  TOK_SYS_STATUS_OFF = 77,
  TOK_SYS_STATUS_RUNNING = 78,
  TOK_SYS_STATUS_LIMITING = 79,
  TOK_SYS_STATUS_FAULT = 80,
  TOK_SYS_ABS_MAX = 81,
  TOK_SYS_ABS_MAX_TABLE = 82,
  TOK_GROUP_INFO = 83,
  TOK_GROUP = 84,
  TOK_GROUP_NAME = 85,
  TOK_MEMBERS = 86,
  TOK_FLOAT_NUM = 87,
  TOK_STRING_VALUE = 88,
  TOK_STRING = 89,
  TOK_BLOCK_COMMENT = 90,
  TOK_LINE_COMMENT = 91,
  TOK_BLANK = 92,
  TOK_LINE_FEED = 93,
  TOK_RUBBISH = 94,
  TOK_COUNT_ALL = 95
};

// Diagnostic name of a token number ("EqualsHd", "FloatNum" ...); empty outside 0..94.
const char* EdsTokenName(int token);
// The keyword text of a keyword token ("Model", "Min="); nullptr for the others.
const char* EdsKeywordText(int token);

// Longest token text kept; longer lexemes are cut.
inline constexpr size_t kMaxTokenText = 100;

// The bytes of a sheet as the text-mode file reading sees them: a carriage return
// directly before a line feed is dropped. Either all contents at once, or a file read
// in small pieces on demand (the header reader stops early).
class CEdsSource {
 public:
  explicit CEdsSource(std::string_view contents);
  CEdsSource(std::FILE* file, bool wholeFile);  // the file stays owned by the caller
  CEdsSource(const CEdsSource&) = delete;
  CEdsSource& operator=(const CEdsSource&) = delete;

  // True when the byte at pos exists (reads more of the file when needed).
  bool Has(size_t pos) { return pos < size_ || Fill(pos); }
  char At(size_t pos) const { return base_[pos]; }
  size_t Available() const { return size_; }
  const char* Data() const { return base_; }
  std::string_view Slice(size_t pos, size_t len) const { return std::string_view(base_, size_).substr(pos, len); }

 private:
  bool Fill(size_t pos);
  void Append(const char* bytes, size_t n, bool last);
  // Reads the whole file, from its start, into data_.
  void ReadWhole(std::FILE* file);
  void SyncView() {
    base_ = data_.data();
    size_ = data_.size();
  }

  std::string data_;
  const char* base_ = "";
  size_t size_ = 0;
  std::FILE* file_ = nullptr;
  bool pendingCr_ = false;
};

struct CEdsToken {
  EEdsToken type = TOK_END_OF_FILE;
  int line = 1;
  size_t start = 0;   // in the source
  size_t length = 0;  // whole lexeme; the token text is at most kMaxTokenText of it
};

// Splits a source into tokens: longest match, no backing up. Skipped forms produce no
// token; an invalid token is reported through `onMessage` and dropped together with the
// character after it.
class CEdsTokenizer {
 public:
  using MessageSink = std::function<void(const std::string&)>;

  CEdsTokenizer(CEdsSource& source, MessageSink onMessage);

  CEdsToken Next();
  int Line() const { return line_; }

  // Token text, cut to kMaxTokenText characters (brackets included).
  std::string_view Text(const CEdsToken& token) const;
  // A bracketed token's text with its first and last characters removed.
  std::string_view Content(const CEdsToken& token) const;

 private:
  void Invalid(size_t start, size_t end);

  CEdsSource& source_;
  MessageSink onMessage_;
  size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace korvane
