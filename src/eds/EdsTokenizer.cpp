#include "EdsTokenizer.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "NumericLocale.h"

namespace korvane {

namespace {

const char* const kTokenNames[TOK_COUNT_ALL] = {
    "Invalid",
    "EndOfFile",
    "EqualsHd",
    "PlusHd",
    "CommaHd",
    "OpenRoundBracket",
    "CloseRoundBracket",
    "CountHd",
    "EDSInfoHd",
    "SpecNumberHd",
    "EDSVersionHd",
    "CreationDateHd",
    "SupportedProtocolHd",
    "SupportedLanguagesHd",
    "DriveInfoHd",
    "DriveTypeNumHd",
    "DriveTypeNameHd",
    "SWVersionHd",
    "SupportedModelsHd",
    "ModelHd",
    "SizeHd",
    "NameHd",
    "ParamInfoHd",
    "ParameterHd",
    "DisplayTypeHd",
    "PrimaryTypeHd",
    "LongNameHd",
    "HelpTextHd",
    "HelpTextExtHd",
    "ScreenHd",
    "AccessHd",
    "ModbusAddressHd",
    "MinHd",
    "MinTableHd",
    "MaxHd",
    "MaxTableHd",
    "DefaultHd",
    "DefaultTableHd",
    "EnumParamInfoHd",
    "EnumListHd",
    "EnumHd",
    "NumerParamInfoHd",
    "SecondaryTypeHd",
    "DisplayFormatHd",
    "UnitHd",
    "ScalingHd1",
    "ScalingHd2",
    "ScalingHd3",
    "ScalingHd4",
    "ScalingHd5",
    "ParamIdxHd",
    "SpecialValuesHd",
    "SpecialValueHd",
    "SystemInfoHd",
    "SysQuickStatusHd",
    "SysStartHd",
    "SysStopHd",
    "SysResetHd",
    "SysModeHd",
    "SysLimitTypeHd",
    "SysDirectionLimitHd",
    "SysForwardAndReverseHd",
    "SysForwardOnlyHd",
    "SysReverseOnlyHd",
    "SysSpeedHd",
    "SysTorqueHd",
    "SysReferenceHd",
    "SysMotorHd",
    "SysKeyboardHd",
    "SysMinLimitHd",
    "SysMaxLimitHd",
    "SysMotorCurrentHd",
    "SysOutputVoltageHd",
    "SysBusVoltageHd",
    "SysMotorTemperatureHd",
    "SysInverterTemperatureHd",
    "SysDriveStatusHd",
    "SysStatusOffHd",
    "SysStatusRunningHd",
    "SysStatusLimitingHd",
    "SysStatusFaultHd",
    "SysAbsMaxHd",
    "SysAbsMaxTableHd",
    "GroupInfoHd",
    "GroupHd",
    "GroupNameHd",
    "MembersHd",
    "FloatNum",
    "StringValue",
    "String",
    "(\\/\\*)~[\\*\\/]*\\*\\/",
    "\\/\\/~[\\n]*\\n",
    "[\\r\\t\\ ]",
    "\\n",
    "Rubbish",
};

struct Keyword {
  EEdsToken token;
  const char* text;
};

const Keyword kKeywords[] = {
    {TOK_EQUALS, "="},
    {TOK_PLUS, "And"},
    {TOK_COMMA, ","},
    {TOK_OPEN_ROUND, "("},
    {TOK_CLOSE_ROUND, ")"},
    {TOK_COUNT, "Count="},
    {TOK_EDS_INFO, "EDSInformation:"},
    {TOK_SPEC_NUMBER, "EDSSpecNumber="},
    {TOK_EDS_VERSION, "EDSVersion="},
    {TOK_CREATION_DATE, "CreationDate="},
    {TOK_SUPPORTED_PROTOCOL, "SupportedProtocol="},
    {TOK_SUPPORTED_LANGUAGES, "SupportedLanguages:"},
    {TOK_DRIVE_INFO, "DriveInformation:"},
    {TOK_DRIVE_TYPE_NUM, "DriveTypeNumber="},
    {TOK_DRIVE_TYPE_NAME, "DriveTypeName="},
    {TOK_SW_VERSION, "SoftwareVersion="},
    {TOK_SUPPORTED_MODELS, "SupportedModels:"},
    {TOK_MODEL, "Model"},
    {TOK_SIZE, "Size="},
    {TOK_NAME, "Name="},
    {TOK_PARAM_INFO, "ParameterInformation:"},
    {TOK_PARAMETER, "Parameter"},
    {TOK_DISPLAY_TYPE, "DisplayType="},
    {TOK_PRIMARY_TYPE, "PrimaryType="},
    {TOK_LONG_NAME, "LongName:"},
    {TOK_HELP_TEXT, "HelpText:"},
    {TOK_HELP_TEXT_EXT, "HelpTextExt:"},
    {TOK_SCREEN, "Screen="},
    {TOK_ACCESS, "Access="},
    {TOK_MODBUS_ADDRESS, "ModbusAddress="},
    {TOK_MIN, "Min="},
    {TOK_MIN_TABLE, "MinTable:"},
    {TOK_MAX, "Max="},
    {TOK_MAX_TABLE, "MaxTable:"},
    {TOK_DEFAULT, "Default="},
    {TOK_DEFAULT_TABLE, "DefaultTable:"},
    {TOK_ENUM_PARAM_INFO, "EnumParamInfo:"},
    {TOK_ENUM_LIST, "Enumerations:"},
    {TOK_ENUM, "Enumeration"},
    {TOK_NUMER_PARAM_INFO, "NumerParamInfo:"},
    {TOK_SECONDARY_TYPE, "SecondaryType="},
    {TOK_DISPLAY_FORMAT, "DisplayFormat="},
    {TOK_UNIT, "Unit:"},
    {TOK_SCALING1, "Scaling=[((RawValue+"},
    {TOK_SCALING2, ")*"},
    {TOK_SCALING3, "*"},
    {TOK_SCALING4, ")/"},
    {TOK_SCALING5, "]"},
    {TOK_PARAM_IDX, "P"},
    {TOK_SPECIAL_VALUES, "SpecialValues:"},
    {TOK_SPECIAL_VALUE, "SpecialValue"},
    {TOK_SYSTEM_INFO, "SystemInformation:"},
    {TOK_SYS_QUICK_STATUS, "QuickStatus="},
    {TOK_SYS_START, "Start="},
    {TOK_SYS_STOP, "Stop="},
    {TOK_SYS_RESET, "Reset="},
    {TOK_SYS_MODE, "Mode:"},
    {TOK_SYS_LIMIT_TYPE, "LimitType="},
    {TOK_SYS_DIRECTION_LIMIT, "DirectionLimit="},
    {TOK_SYS_FORWARD_AND_REVERSE, "ForwardAndReverse="},
    {TOK_SYS_FORWARD_ONLY, "ForwardOnly="},
    {TOK_SYS_REVERSE_ONLY, "ReverseOnly="},
    {TOK_SYS_SPEED, "Speed:"},
    {TOK_SYS_TORQUE, "Torque:"},
    {TOK_SYS_REFERENCE, "Reference="},
    {TOK_SYS_MOTOR, "Motor="},
    {TOK_SYS_KEYBOARD, "Keyboard="},
    {TOK_SYS_MIN_LIMIT, "MinLimit="},
    {TOK_SYS_MAX_LIMIT, "MaxLimit="},
    {TOK_SYS_MOTOR_CURRENT, "MotorCurrent="},
    {TOK_SYS_OUTPUT_VOLTAGE, "OutputVoltage="},
    {TOK_SYS_BUS_VOLTAGE, "BusVoltage="},
    {TOK_SYS_MOTOR_TEMPERATURE, "MotorTemperature="},
    {TOK_SYS_INVERTER_TEMPERATURE, "InverterTemperature="},
    {TOK_SYS_DRIVE_STATUS, "DriveStatus="},
    {TOK_SYS_STATUS_OFF, "Off="},
    {TOK_SYS_STATUS_RUNNING, "Running="},
    {TOK_SYS_STATUS_LIMITING, "Limiting="},
    {TOK_SYS_STATUS_FAULT, "Fault="},
    {TOK_SYS_ABS_MAX, "AbsoluteScaledMax="},
    {TOK_SYS_ABS_MAX_TABLE, "AbsoluteScaledMaxTable:"},
    {TOK_GROUP_INFO, "GroupInformation:"},
    {TOK_GROUP, "Group"},
    {TOK_GROUP_NAME, "GroupName:"},
    {TOK_MEMBERS, "Members"},
};

// The keyword part of the token automaton: a trie over the bytes that occur in
// keywords. Node 0 is the start; a node accepts when `accept` is set.
class KeywordTrie {
 public:
  KeywordTrie() {
    classOf_.fill(0);
    int classes = 1;  // class 0: no keyword byte
    for (const Keyword& k : kKeywords)
      for (const char* p = k.text; *p; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        if (classOf_[b] == 0) classOf_[b] = static_cast<uint8_t>(classes++);
      }
    classes_ = classes;
    AddNode();
    for (const Keyword& k : kKeywords) {
      int node = 0;
      for (const char* p = k.text; *p; ++p) {
        const int c = classOf_[static_cast<unsigned char>(*p)];
        int next = next_[static_cast<size_t>(node * classes_ + c)];
        if (next == 0) {
          next = AddNode();
          next_[static_cast<size_t>(node * classes_ + c)] = static_cast<int16_t>(next);
        }
        node = next;
      }
      accept_[static_cast<size_t>(node)] = k.token;
    }
  }

  // Next node for a byte, or 0 when the automaton has no transition.
  int Step(int node, char ch) const {
    const int c = classOf_[static_cast<unsigned char>(ch)];
    if (c == 0) return 0;
    return next_[static_cast<size_t>(node * classes_ + c)];
  }
  EEdsToken Accept(int node) const { return accept_[static_cast<size_t>(node)]; }

 private:
  int AddNode() {
    next_.resize(next_.size() + static_cast<size_t>(classes_), 0);
    accept_.push_back(TOK_INVALID);
    return static_cast<int>(accept_.size()) - 1;
  }

  std::array<uint8_t, 256> classOf_{};
  int classes_ = 1;
  std::vector<int16_t> next_;
  std::vector<EEdsToken> accept_;
};

const KeywordTrie& Trie() {
  static const KeywordTrie trie;
  return trie;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// States of the number part of a bracketed token (the text part accepts anything up
// to the closing bracket, so only the number part decides between the two tokens).
enum NumState { N_START, N_SIGN, N_INT, N_DOT, N_E, N_ESIGN, N_EXP, N_DEAD };

NumState StepNumber(NumState s, char c) {
  switch (s) {
    case N_START:
      if (c == '+' || c == '-') return N_SIGN;
      return IsDigit(c) ? N_INT : N_DEAD;
    case N_SIGN: return IsDigit(c) ? N_INT : N_DEAD;
    case N_INT:
      if (IsDigit(c)) return N_INT;
      if (c == '.') return N_DOT;
      return c == 'E' ? N_E : N_DEAD;
    case N_DOT:
      if (IsDigit(c)) return N_DOT;
      return c == 'E' ? N_E : N_DEAD;
    case N_E:
      if (c == '+' || c == '-') return N_ESIGN;
      return IsDigit(c) ? N_EXP : N_DEAD;
    case N_ESIGN:
    case N_EXP: return IsDigit(c) ? N_EXP : N_DEAD;
    default: return N_DEAD;
  }
}

}  // namespace

const char* EdsTokenName(int token) {
  if (token < 0 || token >= TOK_COUNT_ALL) return "";
  return kTokenNames[token];
}

const char* EdsKeywordText(int token) {
  for (const Keyword& k : kKeywords)
    if (k.token == token) return k.text;
  return nullptr;
}

// ---------------------------------------------------------------------------------------

namespace {

// Drops the carriage return of every CR LF pair in buf[from, to), moving the kept bytes down
// to `kept`; returns the new end of the kept bytes. A carriage return at the very end is held
// back in `pendingCr` for the next piece to decide; one already held back on entry is
// decided by buf[from] (it was not kept, so kept < from then).
size_t DropCrLf(char* buf, size_t kept, size_t from, size_t to, bool& pendingCr) {
  size_t r = from;
  if (pendingCr && r < to) {
    pendingCr = false;
    if (buf[r] != '\n') buf[kept++] = '\r';
  }
  while (r < to) {
    const void* cr = std::memchr(buf + r, '\r', to - r);
    const size_t end = cr ? static_cast<size_t>(static_cast<const char*>(cr) - buf) : to;
    if (kept != r) std::memmove(buf + kept, buf + r, end - r);
    kept += end - r;
    r = end;
    if (r < to) {  // at a carriage return
      ++r;
      if (r == to) {
        pendingCr = true;
      } else if (buf[r] != '\n') {
        buf[kept++] = '\r';
      }  // else dropped; the line feed is copied with the next run
    }
  }
  return kept;
}

}  // namespace

CEdsSource::CEdsSource(std::string_view contents) {
  data_.reserve(contents.size());
  Append(contents.data(), contents.size(), true);
  SyncView();
}

CEdsSource::CEdsSource(std::FILE* file, bool wholeFile) : file_(file) {
  if (!wholeFile) {
    // The pieces are read straight into our buffer; stdio's own buffer would only add a copy.
    std::setvbuf(file, nullptr, _IONBF, 0);
    return;
  }
  ReadWhole(file);
  file_ = nullptr;
}

void CEdsSource::ReadWhole(std::FILE* file) {
  std::fseek(file, 0, SEEK_SET);
  // A regular file is read with one call into a buffer of its size; one spare byte shows
  // whether it grew meanwhile. A file that does not tell its size (a pipe), or grew, is read
  // on into a buffer that doubles until the end comes.
  size_t capacity = 64 * 1024;
  struct stat st;
  const int fd = fileno(file);
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    capacity = static_cast<size_t>(st.st_size) + 1;
  data_.resize(capacity);
  size_t used = 0;
  for (;;) {
    const size_t wanted = data_.size() - used;
    const size_t n = std::fread(data_.data() + used, 1, wanted, file);
    used += n;
    if (n < wanted) break;  // the end of the file, or an error: keep what was read
    data_.resize(data_.size() * 2);
  }
  // The carriage returns of CR LF pairs, dropped in place in one pass.
  bool pendingCr = false;
  size_t kept = DropCrLf(data_.data(), 0, 0, used, pendingCr);
  if (pendingCr) data_[kept++] = '\r';
  data_.resize(kept);
  SyncView();
}

void CEdsSource::Append(const char* bytes, size_t n, bool last) {
  const size_t from = data_.size();
  if (pendingCr_) {  // held back from the piece before: decided together with this one
    pendingCr_ = false;
    data_.push_back('\r');
  }
  data_.append(bytes, n);
  data_.resize(DropCrLf(data_.data(), from, from, data_.size(), pendingCr_));
  if (last && pendingCr_) {
    pendingCr_ = false;
    data_.push_back('\r');
  }
}

bool CEdsSource::Fill(size_t pos) {
  if (file_ == nullptr) return pos < size_;  // everything is there already
  while (file_ != nullptr && pos >= data_.size()) {
    char buf[4096];
    const size_t n = std::fread(buf, 1, sizeof buf, file_);
    const bool last = n < sizeof buf;
    Append(buf, n, last);
    if (last) file_ = nullptr;
  }
  SyncView();
  return pos < size_;
}

// ---------------------------------------------------------------------------------------

CEdsTokenizer::CEdsTokenizer(CEdsSource& source, MessageSink onMessage)
    : source_(source), onMessage_(std::move(onMessage)) {}

std::string_view CEdsTokenizer::Text(const CEdsToken& token) const {
  if (token.type == TOK_END_OF_FILE) return std::string_view();
  return source_.Slice(token.start, token.length < kMaxTokenText ? token.length : kMaxTokenText);
}

std::string_view CEdsTokenizer::Content(const CEdsToken& token) const {
  std::string_view t = Text(token);
  if (t.size() < 2) return std::string_view();
  return t.substr(1, t.size() - 2);
}

void CEdsTokenizer::Invalid(size_t start, size_t end) {
  if (onMessage_) {
    const size_t len = end - start;
    const std::string text(source_.Slice(start, len < kMaxTokenText ? len : kMaxTokenText));
    onMessage_(FormatC("line %d: invalid token \"%s\"\n", line_, text.c_str()));
  }
  // The character after an invalid token goes with it (a line feed there is not counted).
  pos_ = source_.Has(end) ? end + 1 : end;
}

CEdsToken CEdsTokenizer::Next() {
  CEdsSource& s = source_;
  for (;;) {
    if (!s.Has(pos_)) {
      CEdsToken eof;
      eof.type = TOK_END_OF_FILE;
      eof.line = line_;
      eof.start = pos_;
      return eof;
    }
    const size_t start = pos_;
    const char c = s.At(start);
    switch (c) {
      case ' ':
      case '\t':
      case '\r': ++pos_; continue;
      case '\n':
        ++line_;
        ++pos_;
        continue;
      case '/': {
        size_t p = start + 1;
        if (!s.Has(p) || (s.At(p) != '/' && s.At(p) != '*')) {
          Invalid(start, p);
          continue;
        }
        if (s.At(p) == '/') {
          ++p;
          for (;;) {
            if (!s.Has(p)) break;
            const char* base = s.Data();
            const void* lf = std::memchr(base + p, '\n', s.Available() - p);
            if (lf) {
              p = static_cast<size_t>(static_cast<const char*>(lf) - base);
              break;
            }
            p = s.Available();
          }
          if (!s.Has(p)) {  // no line feed before the end: not a comment
            Invalid(start, p);
            continue;
          }
          ++line_;
          pos_ = p + 1;
          continue;
        }
        ++p;  // "/*"
        while (s.Has(p) && s.At(p) != '*' && s.At(p) != '/') ++p;
        if (!s.Has(p)) {
          Invalid(start, p);
          continue;
        }
        if (s.At(p) == '/') {
          Invalid(start, p);
          continue;
        }
        ++p;  // the '*'
        if (s.Has(p) && s.At(p) == '/') {
          pos_ = p + 1;  // line feeds inside are not counted
          continue;
        }
        Invalid(start, p);
        continue;
      }
      case '[': {
        size_t p = start + 1;
        NumState num = N_START;
        bool closed = false;
        for (;;) {
          if (!s.Has(p)) break;
          const char ch = s.At(p);
          if (ch == ']') {
            closed = true;
            break;
          }
          num = StepNumber(num, ch);
          ++p;
          if (num == N_DEAD) {
            // Only the text token is left: jump to the closing bracket.
            for (;;) {
              if (!s.Has(p)) break;
              const char* base = s.Data();
              const void* close = std::memchr(base + p, ']', s.Available() - p);
              if (close) {
                p = static_cast<size_t>(static_cast<const char*>(close) - base);
                break;
              }
              p = s.Available();
            }
          }
        }
        if (!closed) {
          Invalid(start, p);
          continue;
        }
        CEdsToken t;
        t.type = (num == N_INT || num == N_DOT || num == N_EXP) ? TOK_FLOAT_NUM : TOK_STRING_VALUE;
        t.line = line_;
        t.start = start;
        t.length = p + 1 - start;
        pos_ = p + 1;
        return t;
      }
      default: break;
    }
    const KeywordTrie& trie = Trie();
    int node = trie.Step(0, c);
    if (node == 0) {
      CEdsToken t;
      t.type = TOK_RUBBISH;
      t.line = line_;
      t.start = start;
      t.length = 1;
      pos_ = start + 1;
      return t;
    }
    size_t p = start + 1;
    while (s.Has(p)) {
      const int next = trie.Step(node, s.At(p));
      if (next == 0) break;
      node = next;
      ++p;
    }
    const EEdsToken accepted = trie.Accept(node);
    if (accepted == TOK_INVALID) {
      Invalid(start, p);
      continue;
    }
    CEdsToken t;
    t.type = accepted;
    t.line = line_;
    t.start = start;
    t.length = p - start;
    pos_ = p;
    return t;
  }
}

}  // namespace korvane
