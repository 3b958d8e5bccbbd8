/*
 * Reads parameter-file text into a KpfParseOutput by recursive descent with one token of
 * lookahead. Header fills the file information, whose drive type and software version select the
 * data sheet, and Parameters then needs that sheet to read the values. The small helpers consume a
 * token only when it fits, so a message still shows the offending one. The first failure ends
 * parsing, and messages pile up from the innermost helper outwards. On success the lease on the
 * sheet goes to the caller in the output.
 */
#include "KpfReader.h"

#include <cstdint>
#include <functional>
#include <set>

#include "DriveIdentity.h"
#include "KpfLexer.h"
#include "KpfText.h"
#include "MessageIds.h"
#include "NumericLocale.h"
#include "ReadNumber.h"
#include "Strings.h"

namespace korvane {

namespace {

// Leading decimal integer of a text (optional sign, digits); wraps instead of
// overflowing, which keeps the low bits exact.
int64_t LeadingInteger(std::string_view s) {
  // Stops at the first non-digit, so "12.7" gives 12 and "1E3" gives 1.
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10u + static_cast<uint64_t>(s[i] - '0');
  if (negative) v = 0u - v;
  return static_cast<int64_t>(v);
}

std::string Unbracket(const std::string& text) {
  return text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
}

class CKpfParser {
 public:
  CKpfParser(std::string_view contents, CEdsLibrary* library, KpfParseOutput& out)
      : lexer_(contents), library_(library), out_(out) {
    current_ = lexer_.Next();
  }

  EKPFParseResult File();

 private:
  void Advance() { current_ = lexer_.Next(); }
  bool IsValueToken() const { return current_.kind == KPF_NUMBER || current_.kind == KPF_STRING; }

  // Keeps the first line only: the outer levels call this again on the way out, and the place of
  // the first failure is the one to show.
  void NoteErrorLine() {
    if (out_.errorLine == 0) out_.errorLine = current_.line;
  }
  void Error(const std::string& message) {
    NoteErrorLine();
    out_.errors.push_back("--KPF-->" + message + FormatC(" - on or about line %d", current_.line));
  }
  void SyntaxError(int required) {
    NoteErrorLine();
    std::string text = FormatC("line %d: syntax error at \"", current_.line) + current_.text + "\" missing";
    if (required != KPF_INVALID) text += std::string(" ") + KpfTokenName(required);
    out_.errors.push_back(text + "\n");
  }

  bool Expect(int kind) {
    if (current_.kind == kind) {
      Advance();
      return true;
    }
    SyntaxError(kind);
    return false;
  }
  // Accepts number tokens too, since a text such as the serial number "[123]" is lexed as a
  // number.
  bool Text(std::string& value) {
    if (!IsValueToken()) {
      SyntaxError(KPF_INVALID);
      return false;
    }
    value = Unbracket(current_.text);
    Advance();
    return true;
  }
  // A number token whose digits fit; `what` names the field or parameter when they do not.
  bool NumberText(const std::string& what, std::string& digits) {
    if (current_.kind != KPF_NUMBER) {
      SyntaxError(KPF_NUMBER);
      return false;
    }
    digits = Unbracket(current_.text);
    // The limit applies to the text before conversion. problem keeps the first such message, and
    // the token is not consumed.
    if (digits.size() > kKpfMaxNumberChars) {
      NoteErrorLine();
      // "%s" takes the field or parameter name, the first "%d" the length found and the second
      // "%d" the limit.
      if (out_.problem.empty())
        out_.problem = ReplaceFirst(ReplaceFirst(ReplaceFirst(LoadString(STR_KPF_NUMBER_TOO_LONG), "%s", what), "%d",
                                                 std::to_string(digits.size())),
                                    "%d", std::to_string(kKpfMaxNumberChars));
      return false;
    }
    Advance();
    return true;
  }
  bool Integer(const std::string& what, int64_t& value) {
    std::string digits;
    if (!NumberText(what, digits)) return false;
    value = LeadingInteger(digits);
    return true;
  }
  bool Real(const std::string& what, double& value) {
    std::string digits;
    if (!NumberText(what, digits)) return false;
    value = ReadNumber(digits);
    return true;
  }
  // Needs at least one bracketed text, then takes those that follow directly. Escapes are decoded
  // after joining, so one that is split across two pieces is whole again.
  bool Block(std::string& value) {
    std::string joined, piece;
    if (!Text(piece)) return false;
    joined += piece;
    while (IsValueToken()) {
      Text(piece);
      joined += piece;
    }
    return DecodeKpfBlockEscapes(joined, value);
  }
  // keyword + value, with the field's message on failure
  bool Field(int keyword, const char* message, const std::function<bool()>& value) {
    // value runs only after the keyword matched. A missing "Protocol=" gives first the syntax
    // error naming ProtocolHd, then "Could not get eds protocol name".
    if (Expect(keyword) && value()) return true;
    Error(message);
    return false;
  }
  bool TextField(int keyword, const char* message, std::string& target) {
    return Field(keyword, message, [&] { return Text(target); });
  }

  EKPFParseResult Header();
  bool Parameters(const CEdsFile& sheet);
  bool ParameterLine(std::string& name, double& value);

  CKpfLexer lexer_;
  KpfToken current_;
  CEdsLibrary* library_;
  KpfParseOutput& out_;
};

// Reads the fields in the exact order BuildKpfText writes them. The && chain stops at the first
// failure; the fields read before it are already in out_.info by then.
EKPFParseResult CKpfParser::Header() {
  CParamFileInfo& info = out_.info;
  if (!Expect(KPF_FILE_INFO)) return KPF_PARSE_FAILED;
  double spec = 0.0;
  if (!Field(KPF_KPF_SPEC_NUMBER, "Could not get kpf format specification number",
             [&] { return Real("KPFSpecNumber", spec); }))
    return KPF_PARSE_FAILED;
  // Checked before the rest is read, as another format number may mean another layout. The
  // separate result lets the user be told that the file is unsupported, not that it is no
  // parameter file.
  if (spec != 1.0) {
    Error("Unsupported KPF spec number");
    return KPF_PARSE_UNSUPPORTED;
  }
  info.fileFormatNumber = spec;
  // Read to get past it; the value is neither checked nor kept.
  std::string protocol;
  int64_t number = 0;
  const bool ok =
      Field(KPF_EDS_SPEC_NUMBER, "Could not get eds format specification number",
            [&] { return Real("EDSSpecNumber", info.dataSheetFormatNumber); }) &&
      Field(KPF_EDS_VERSION, "Could not get eds version number",
            [&] { return Real("EDSVersion", info.dataSheetVersion); }) &&
      TextField(KPF_PROTOCOL, "Could not get eds protocol name", protocol) &&
      TextField(KPF_CREATION_DATE, "Could not get kpf creation date", info.creationDate) &&
      TextField(KPF_LAST_MODIFIED, "Could not get kpf last-modified date", info.lastModified) &&
      TextField(KPF_LAST_FROM_DRIVE, "Could not get kpf last uploaded from drive date", info.lastFromDrive) &&
      TextField(KPF_LAST_TO_DRIVE, "Could not get kpf last downloaded to drive date", info.lastToDrive) &&
      TextField(KPF_LIMP_SW_VERSION, "Could not get Limp on SW Version string", info.limpSoftwareVersion) &&
      TextField(KPF_LIMP_MODEL, "Could not get Limp on Model string", info.limpModel) && Expect(KPF_DRIVE_INFO) &&
      TextField(KPF_DRIVE_TYPE_NAME, "Could not get drive type name", info.driveTypeName) &&
      Field(KPF_DRIVE_TYPE_NUMBER, "Could not get drive type number",
            [&] {
              // One byte on the drive: a larger number would name another drive.
              if (!Integer("DriveTypeNumber", number) || number < 0 || number > 255) return false;
              // Without the range check 261 would turn into 5 here.
              info.driveTypeCode = static_cast<uint8_t>(number);
              return true;
            }) &&
      Field(KPF_SOFTWARE_VERSION, "Could not get software version number",
            [&] {
              if (!Real("SoftwareVersion", info.softwareVersion)) return false;
              info.softwareVersion = RoundToTenth(info.softwareVersion);
              return true;
            }) &&
      TextField(KPF_MODEL_SIZE, "Could not get model size string", info.modelSize) &&
      Field(KPF_MODEL_NUMBER, "Could not get model number",
            [&] {
              // One byte on the drive: a larger number would name another drive.
              if (!Integer("ModelNumber", number) || number < 0 || number > 255) return false;
              info.modelCode = static_cast<uint8_t>(number);
              return true;
            }) &&
      TextField(KPF_DESCRIPTION, "Could not get source drive description", info.description) &&
      TextField(KPF_SERIAL_NUMBER, "Could not get source drive serial number", info.serialNumber) &&
      Field(KPF_LOCATION, "Could not get source drive location description string",
            [&] { return Block(info.location); }) &&
      Field(KPF_COMMENTS, "Could not get user comments string", [&] { return Block(info.comments); }) &&
      TextField(KPF_MOTOR_MANUFACTURER, "Could not get motor manufacturer", info.motorManufacturer) &&
      TextField(KPF_MOTOR_MODEL, "Could not get motor model", info.motorModel) &&
      TextField(KPF_MOTOR_WIRING, "Could not get motor wiring", info.motorWiring);
  return ok ? KPF_PARSE_OK : KPF_PARSE_FAILED;
}

// Reads "[screen] [name] = [value] [unit]". Screen and unit must be present but are dropped. The
// name comes before the value, so Real can name the parameter when its number is too long.
bool CKpfParser::ParameterLine(std::string& name, double& value) {
  std::string screen, unit;
  if (!Text(screen)) {
    Error("Could not get parameter screen name");
    return false;
  }
  if (!Text(name)) {
    Error("Could not get parameter system name");
    return false;
  }
  if (!Expect(KPF_EQUALS) || !Real(name, value)) {
    Error("Could not get parameter value");
    return false;
  }
  if (!Text(unit)) {
    Error("Could not get unit string");
    return false;
  }
  return true;
}

bool CKpfParser::Parameters(const CEdsFile& sheet) {
  if (!Expect(KPF_PARAMETERS)) return false;
  int64_t count = 0;
  if (!Field(KPF_PARAM_COUNT, "Could not get parameter count", [&] { return Integer("ParamCount", count); }))
    return false;
  CParamMap& values = out_.values;
  values.clear();
  int64_t lines = 0;
  // Ends at the first token that is not a bracketed value; File then insists that this is the end
  // of the text.
  while (IsValueToken()) {
    std::string name;
    double value = 0.0;
    if (!ParameterLine(name, value)) {
      Error(FormatC("Error retrieving %d member of the parameter list", static_cast<int>(lines)));
      return false;
    }
    // A system parameter's entry is made by the reader, so a line for it is a repeat;
    // but a name that is also a normal or hidden parameter is one entry, filled from the file.
    const CParamInfo* system = sheet.FindParam(DISPLAY_SYSTEM, name);
    // Worked out before the name is moved into the map. emplace refuses a name that is already
    // there, which catches a repeated line.
    const bool systemOnly = system && HasStoredAccess(system->GetAccess()) && !sheet.FindParam(DISPLAY_NORMAL, name) &&
                            !sheet.FindParam(DISPLAY_HIDDEN, name);
    if (systemOnly || !values.emplace(std::move(name), value).second) {
      Error("Error inserting Param Info Item - item is already inserted");
      return false;
    }
    ++lines;
  }
  // emplace leaves an entry that came from the file alone. Entries added here are not counted:
  // three lines and one system-only parameter go with ParamCount 3 and give a map of four.
  for (const auto& [name, param] : sheet.GetSystemParams())
    if (HasStoredAccess(param->GetAccess())) values.emplace(name, 0.0);
  if (lines != count) {
    Error("Missing Param Info Item - count must equal actual entries");
    return false;
  }
  return true;
}

EKPFParseResult CKpfParser::File() {
  const EKPFParseResult header = Header();
  if (header != KPF_PARSE_OK) {
    Error(header == KPF_PARSE_UNSUPPORTED ? "Unsupported KPF Spec Number" : "Error getting KPF header information");
    return header;
  }
  const CEdsFile* sheet = nullptr;
  int result = EDS_LOAD_NO_SHEET;
  if (library_) result = library_->LoadSheet(out_.info.driveTypeCode, out_.info.softwareVersion, sheet);
  if (result != EDS_LOAD_OK && result != EDS_LOAD_SHARED) {
    // No lease exists yet, so a sheet handed back with a failing result is released by hand.
    if (sheet) library_->ReleaseSheet(sheet);
    // Set only here, which lets LoadFromText tell a sheet problem from a syntax error with the
    // same result.
    out_.sheetResult = result;
    Error("Error getting EDS for KPF");
    return KPF_PARSE_FAILED;
  }
  // From here each return gives the sheet back, unless the lease is moved to the output after the
  // last check.
  CSheetLease lease(library_, sheet);
  if (!Parameters(*sheet)) {
    Error("Error getting parameter values");
    return KPF_PARSE_FAILED;
  }
  if (!Expect(KPF_EOF)) return KPF_PARSE_FAILED;
  out_.sheet = std::move(lease);
  return KPF_PARSE_OK;
}

}  // namespace

EKPFParseResult ParseKpf(std::string_view contents, CEdsLibrary* library, KpfParseOutput& out) {
  // Clears what an earlier parse left, such as its errors, before the parser adds to it. contents
  // has to stay alive only for this call, as tokens hold copies of their text.
  out = KpfParseOutput();
  CKpfParser parser(contents, library, out);
  return parser.File();
}

}  // namespace korvane
