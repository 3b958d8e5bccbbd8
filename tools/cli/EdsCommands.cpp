// korvane-cli eds list | check | show | install | remove | report: the data-sheet library, the reader
// and the maintenance tool without the desktop program.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "CliCommon.h"
#include "DisplayFormat.h"
#include "EdsFile.h"
#include "EdsJson.h"
#include "EdsLibrary.h"
#include "EdsMaintenance.h"
#include "EdsReader.h"
#include "FileAccess.h"
#include "InstallPaths.h"
#include "MessageIds.h"
#include "NumericLocale.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "StatusTexts.h"
#include "UserPrompts.h"

namespace korvane {

namespace {

using cli::Json;

// Gives the phrase that check prints after the result number and show puts behind the file name. A
// code outside the five named here yields "unexpected result" instead of an empty text.
const char* ResultText(EEdsLoadResult code) {
  switch (code) {
    case EDS_LOAD_OK: return "read successfully";
    case EDS_LOAD_REJECTED: return "rejected";
    case EDS_LOAD_FILE_ERROR: return "cannot be opened";
    case EDS_LOAD_SPEC_UNKNOWN: return "rejected: unknown format number";
    case EDS_LOAD_SPEC_OLD: return "rejected: old format number";
    default: return "unexpected result";
  }
}

// Takes off trailing line feeds and carriage returns, however many there are, and leaves those
// inside the text alone. RunCheck relies on this twice: it ends each line itself, and
// LineOfDiagnostic looks for the line number at the very end of the text.
std::string StripLineFeed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// One decimal is kept even for a whole number, so 2 prints as "2.0", while Number prints the same
// value as "2".
std::string Version(double v) { return FormatC("%.1f", v); }
// %g keeps six significant digits and drops trailing zeros: 0.50 prints as "0.5" and 1234567 as
// "1.23457e+06".
std::string Number(double v) { return FormatC("%g", v); }

// ---- eds list ---------------------------------------------------------------------------

struct ListOptions {
  // Empty means that no directory was given; RunList then takes GetEdsDir().
  std::string dir;
  bool json = false;
};

// Walks the index from drive type to software version to model, then adds the files that did not
// make it into the index. The four closing lists print their title and count even when they are
// empty.
void PrintList(const CEdsLibrary& lib, const std::string& dir) {
  std::cout << "Data sheets in " << dir << "\n";
  if (lib.GetIndex().empty()) std::cout << "  (no usable data sheet)\n";
  for (const auto& [number, entry] : lib.GetIndex()) {
    // A one-byte integer streams as a character, so the cast makes type 65 print as 65 and not as
    // "A". The same holds for the model numbers below.
    std::cout << "Drive type " << static_cast<int>(number) << ": " << entry.info.name << "\n";
    for (const auto& [version, v] : entry.versions) {
      std::cout << "  Software version " << Version(version) << "  (EDS version " << Number(v.summary.edsVersion)
                << ", created " << v.summary.creationDate << ")\n";
      std::cout << "    file " << v.summary.path << "\n";
      for (const CModelInfo& m : v.models) {
        std::cout << "    model " << static_cast<int>(m.number) << "  size " << m.size << "  " << m.name << "\n";
      }
    }
  }
  // Shared layout for the three lists that hold bare paths. A std::set is ordered, so the paths
  // come out sorted and without duplicates.
  auto paths = [](const char* title, const std::set<std::string>& set) {
    std::cout << title << " (" << set.size() << ")\n";
    for (const std::string& p : set) std::cout << "  " << p << "\n";
  };
  paths("Invalid files", lib.GetInvalidFiles());
  paths("Unsupported format number", lib.GetUnsupportedFiles());
  paths("Old format number", lib.GetOldFiles());
  // Unused files come as summaries and not as paths, so they can be shown with drive type and
  // versions and need a loop of their own.
  const auto unused = lib.GetUnusedFiles();
  std::cout << "Unused files (" << unused.size() << ")\n";
  for (const CEdsSummary& s : unused) {
    std::cout << "  " << s.path << "  (drive type " << static_cast<int>(s.driveTypeNumber) << ", software version "
              << Version(s.softwareVersion) << ", EDS version " << Number(s.edsVersion) << ")\n";
  }
}

void RunList(const ListOptions& o) {
  std::string dir = o.dir.empty() ? GetEdsDir() : o.dir;
  // With an error code, is_directory returns false on a failed query instead of throwing, so a
  // missing path, a plain file and an unreadable parent all end in the same message.
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    cli::PrintError("data-sheet directory '" + dir + "' does not exist or is not a directory");
    cli::SetExitStatus(cli::kExitFile);
    return;
  }
  // An empty string has already failed is_directory, so back() has a character to read. "/opt/eds"
  // becomes "/opt/eds/", and a path that already ends in a slash stays as it is.
  if (dir.back() != '/') dir += '/';
  CEdsLibrary lib;
  lib.Scan(dir);
  if (o.json) {
    // LibraryToJson does not include the scanned directory, so it is added here, with its trailing
    // slash.
    Json j = cli::LibraryToJson(lib);
    j["directory"] = dir;
    std::cout << cli::DumpJson(j) << "\n";
  } else {
    PrintList(lib, dir);
  }
}

// A sheet the reader could not open, with the reason when the file itself shows one.
void PrintSheetOpenFailure(const std::string& file) {
  // The load result says only that opening failed, so the file is checked again to find a reason.
  // If this second check passes, the message ends after the file name.
  const FileReadResult check = CheckInputFile(file);
  cli::PrintError("cannot open data sheet '" + file + "'" + (check.Ok() ? "" : ": " + FileReadProblem(check)));
}

// ---- eds check --------------------------------------------------------------------------

struct CheckOptions {
  std::vector<std::string> files;
  bool json = false;
};

// Parameters whose display format shows two neighbouring raw values as one text: their
// values are rounded when saved to a parameter file. The sheet stays valid.
std::vector<std::string> CoarseFormatWarnings(const std::string& file, const CEdsFile& sheet) {
  std::vector<std::string> warnings;
  // A library made from this one file, so that the parameter sets below are built from the sheet
  // being checked and not from an installed one for the same drive.
  CEdsLibrary library;
  if (!library.ScanFiles({file})) return warnings;
  // Names already reported. The parameter maps are walked once for each model, so without this set
  // a sheet with three models could repeat the same warning three times. The warning names the
  // first model where the step was found.
  std::set<std::string> named;
  for (const CModelInfo& model : sheet.GetModels()) {
    CParamSet set(&library);
    try {
      set.CreateForDrive(DriveIdentity{sheet.GetDriveTypeNumber(), model.number, sheet.GetSoftwareVersion()});
    } catch (const CKPFException&) {
      // A model whose parameter set cannot be created is passed over, and the remaining models are
      // still examined.
      continue;
    }
    // Only the normal and hidden maps are examined; system parameters get no such warning.
    for (const auto* map : {&sheet.GetNormalParams(), &sheet.GetHiddenParams()}) {
      for (const auto& [name, info] : *map) {
        double raw = 0.0;
        // The name test comes first, so a reported parameter is not searched again. When
        // FindHiddenRawStep returns true, raw holds the lower of the two values that look alike.
        // For instance, with 0.01 per raw step and one decimal shown, raw 100 and 101 stand for
        // 1.00 and 1.01, and both read 1.0.
        if (named.count(name) || !FindHiddenRawStep(set, set.FindParamInfo(name), raw)) continue;
        named.insert(name);
        const CParamInfo* p = set.FindParamInfo(name);
        const std::string& format = p->GetDisplayFormat();
        warnings.push_back("warning: " + name + ": display format \"" + format +
                           "\" is coarser than the raw step (model " + model.size + ": raw " + Number(raw) +
                           " and the next both show as " + FormatDisplay(format, RawToEngineering(set, p, raw)) +
                           "); such values are rounded when saved to a parameter file");
      }
    }
  }
  return warnings;
}

// The line a reader text names: "... - on or about line N" or "line N: ..."; 0 for none.
int LineOfDiagnostic(const std::string& text) {
  static const std::regex suffix(R"( - on or about line (\d+)$)"), prefix(R"(^line (\d+):)");
  std::smatch m;
  if (std::regex_search(text, m, suffix) || std::regex_search(text, m, prefix)) return std::stoi(m[1]);
  return 0;
}

// One line of the check as a JSON object: the file, the line it names (null when none), the
// numbered message the program shows for it (null when none) and the text.
Json CheckLineJson(const std::string& file, const std::string& text, int message) {
  const int line = LineOfDiagnostic(text);
  // Zero stands for "none" in both numbers and is written as null. Both arms of each conditional
  // are wrapped in Json because an int and nullptr have no common type.
  return Json{{"file", file},
              {"line", line ? Json(line) : Json(nullptr)},
              {"message", message ? Json(message) : Json(nullptr)},
              {"text", text}};
}

// Reads each file with its own reader, so diagnostics of one sheet cannot show up under the next,
// and goes on after a bad file. Text output is printed file by file; JSON is collected in one
// array and printed after the loop.
void RunCheck(const CheckOptions& o) {
  Json all = Json::array();
  for (const std::string& file : o.files) {
    CEdsReader reader;
    std::unique_ptr<CEdsFile> sheet;
    const EEdsLoadResult code = reader.ReadSheet(file, sheet);
    // A file that cannot be opened gets this error message and still gets its result line or array
    // element below. The exit status separates the two kinds of failure: kExitFile for opening,
    // kExitUsage for a sheet that was read and not accepted.
    if (code == EDS_LOAD_FILE_ERROR) {
      PrintSheetOpenFailure(file);
      cli::SetExitStatus(cli::kExitFile);
    } else if (code != EDS_LOAD_OK) {
      cli::SetExitStatus(cli::kExitUsage);
    }
    std::vector<std::string> diagnostics;
    for (const std::string& d : reader.Diagnostics()) diagnostics.push_back(StripLineFeed(d));
    std::vector<std::string> warnings;
    // Warnings are gathered only for a sheet that loaded: CoarseFormatWarnings needs its models
    // and parameters, and reads the file a second time through a library.
    if (code == EDS_LOAD_OK && sheet) {
      for (const std::string& w : reader.Warnings()) warnings.push_back("warning: " + w);
      for (std::string& w : CoarseFormatWarnings(file, *sheet)) warnings.push_back(std::move(w));
    }
    // Invalid tokens and the token sets of syntax errors go to the process output only.
    std::vector<std::string> readerMessages;
    for (const std::string& m : reader.ProcessMessages()) readerMessages.push_back(StripLineFeed(m));
    if (o.json) {
      // A rejected sheet is one the program reports as corrupt when it needs it.
      const int message = code == EDS_LOAD_OK || code == EDS_LOAD_FILE_ERROR ? 0 : MSG_CORRUPT_SHEET;
      // The number is attached to the diagnostics only. Warnings and reader messages pass 0, which
      // CheckLineJson turns into null.
      const auto lines = [&](const std::vector<std::string>& texts, int number) {
        Json list = Json::array();
        for (const std::string& t : texts) list.push_back(CheckLineJson(file, t, number));
        return list;
      };
      all.push_back(Json{{"file", file},
                         {"result", static_cast<int>(code)},
                         {"resultText", ResultText(code)},
                         {"diagnostics", lines(diagnostics, message)},
                         {"warnings", lines(warnings, 0)},
                         {"readerMessages", lines(readerMessages, 0)}});
      continue;
    }
    std::cout << file << ": " << static_cast<int>(code) << " (" << ResultText(code) << ")\n";
    for (const std::string& d : diagnostics) std::cout << "  " << d << "\n";
    for (const std::string& w : warnings) std::cout << "  " << w << "\n";
    for (const std::string& m : readerMessages) std::cout << "  reader: " << m << "\n";
  }
  // The result is an array even when a single file was named.
  if (o.json) std::cout << cli::DumpJson(all) << "\n";
}

// ---- eds show ---------------------------------------------------------------------------

struct ShowOptions {
  std::string file;
  bool json = false;
  std::string lang;
};

// A text that is missing in the language becomes an empty string; PrintParam uses that to leave
// out the help lines.
std::string Text(const CStringTable& t, const std::string& lang) { return std::string(t.Lookup(lang).value_or("")); }

// A constant prints as one number, a table as one pair for each model, looked up by size and not
// by model number. With sizes A and B holding 10 and 20 the result is "{A=10, B=20}".
std::string PerModel(const CModelValue& v, const std::vector<CModelInfo>& models) {
  if (!v.IsTable()) return Number(v.GetConstant());
  std::string out;
  for (const CModelInfo& m : models) {
    if (!out.empty()) out += ", ";
    out += m.size + "=" + Number(v.GetValue(m.size));
  }
  return "{" + out + "}";
}

// A link prints as the name of the parameter it points to, such as "P[name]", and a constant as a
// plain number, so the scaling line shows which parts depend on another parameter.
std::string OperandText(const CScalingOperand& op) { return op.isLink ? "P[" + op.link + "]" : Number(op.constant); }

// Prints nothing for an empty list, so a title does not stand without entries.
void PrintEntries(const char* title, const std::vector<CEnumEntry>& entries, const std::string& lang) {
  if (entries.empty()) return;
  std::cout << "    " << title << ":\n";
  for (const CEnumEntry& e : entries) std::cout << "      " << e.value << " = " << Text(e.texts, lang) << "\n";
}

// Prints one parameter in the chosen language. AsNumer and AsEnum return null for a parameter of
// another kind, and that decides which parts appear: limits, format, unit, scaling and special
// values for numeric ones, enumerations for the others that have them.
void PrintParam(const CParamInfo& p, const std::vector<CModelInfo>& models, const std::string& lang) {
  std::cout << "  " << p.GetSystemName() << "  \"" << Text(p.GetLongNames(), lang) << "\"\n";
  std::cout << "    " << DisplayTypeKeyword(p.GetDisplayType()) << ", " << PrimaryTypeKeyword(p.GetPrimaryType())
            << ", " << AccessTypeKeyword(p.GetAccess()) << ", register " << p.GetModbusAddress() << " ("
            << SecondaryTypeKeyword(p.GetSecondaryType()) << "), screen [" << p.GetScreen() << "]\n";
  std::cout << "    default " << PerModel(p.GetDefault(), models);
  if (const CNumerParamInfo* n = p.AsNumer()) {
    std::string unit;
    n->GetUnit(lang, unit);
    // The marker for "no unit" is turned into an empty text, so the line shows "unit []" and not
    // the marker itself.
    if (unit == kNoUnit) unit.clear();
    const CScalingFormula& s = n->GetScaling();
    std::cout << ", min " << PerModel(n->GetMin(), models) << ", max " << PerModel(n->GetMax(), models) << " (raw)\n";
    // The line spells out how a raw value becomes the displayed one. With offset 0, base 1,
    // multiplier 1 and divider 10, raw 500 gives ((500 + 0) * 1 * 1) / 10 = 50. The limits printed
    // above are raw and have to go through this formula first.
    std::cout << "    format " << n->GetDisplayFormat() << ", unit [" << unit << "], scaling ((raw + "
              << OperandText(s.offset) << ") * " << OperandText(s.base) << " * " << OperandText(s.multiplier) << ") / "
              << OperandText(s.divider) << "\n";
  } else {
    // The default is printed without a line end so that numeric parameters can add their limits;
    // the others end the line here.
    std::cout << "\n";
  }
  const std::string help = Text(p.GetHelpTexts(), lang);
  const std::string ext = Text(p.GetExtHelpTexts(), lang);
  if (!help.empty()) std::cout << "    help: " << help << "\n";
  if (!ext.empty()) std::cout << "    more: " << ext << "\n";
  if (const CEnumParamInfo* e = p.AsEnum()) PrintEntries("enumerations", e->GetEnumerations(), lang);
  if (const CNumerParamInfo* n = p.AsNumer()) PrintEntries("special values", n->GetSpecialValues(), lang);
}

// Prints the whole sheet in the order header, models, parameters, system information, groups. The
// model list of the header is passed down because values kept per model can only be listed by
// model size.
void PrintSheet(const CEdsFile& sheet, const std::string& file, const std::string& lang) {
  const CEdsHeader& h = sheet.GetHeader();
  std::cout << "File:              " << file << "\n"
            << "Drive type:        " << static_cast<int>(h.driveTypeNumber) << " " << h.driveTypeName << "\n"
            << "Software version:  " << Version(h.softwareVersion) << "\n"
            << "EDS version:       " << Number(h.edsVersion) << " (format " << Number(h.specNumber) << ")\n"
            << "Created:           " << h.creationDate << "\n"
            << "Protocol:          " << h.protocol << "\n"
            << "Languages:        ";
  for (const std::string& l : h.languages) std::cout << " " << l;
  std::cout << "\nModels:\n";
  for (const CModelInfo& m : h.models) {
    std::cout << "  " << static_cast<int>(m.number) << "  size " << m.size << "  " << m.name << "\n";
  }
  // The titles run parallel to the display types in the loop below, and t moves on once in each
  // pass. A change to one list needs the same change in the other.
  const char* titles[] = {"Normal parameters", "Hidden parameters", "System parameters"};
  int t = 0;
  for (EDisplayType map : {DISPLAY_NORMAL, DISPLAY_HIDDEN, DISPLAY_SYSTEM}) {
    const auto& params = sheet.GetParams(map);
    std::cout << "\n" << titles[t++] << " (" << params.size() << "):\n";
    for (const auto& [name, info] : params) PrintParam(*info, h.models, lang);
  }
  const CSystemInfo& sys = sheet.GetSystemInfo();
  std::cout << "\nSystem information:\n";
  for (int r = 0; r < SYS_ROLE_COUNT; ++r) {
    std::cout << "  " << SysParamRoleName(r) << ": " << sys.GetRoleParam(r) << "\n";
  }
  std::cout << "  Limit type: " << LimitTypeKeyword(sys.GetLimitType()) << "\n";
  const auto& dirs = sys.GetDirectionEnums();
  std::cout << "  Directions: forward and reverse " << dirs[0] << ", forward only " << dirs[1] << ", reverse only "
            << dirs[2] << "\n";
  // Indexed by status group, so the order must match the group numbers, and a larger
  // STATUS_GROUP_COUNT needs another name here or the loop reads past the end. EdsJson.cpp holds
  // the same names for the JSON output.
  const char* groupNames[] = {"Off", "Running", "Limiting", "Fault"};
  for (int g = 0; g < STATUS_GROUP_COUNT; ++g) {
    std::cout << "  Status group " << groupNames[g] << ":";
    for (double v : sys.GetStatusGroups()[g]) std::cout << " " << Number(v);
    std::cout << "\n";
  }
  // The same rule applies here: one name for each index below ABS_SCALED_MAX_COUNT, in step with
  // kAbsMaxNames in EdsJson.cpp.
  const char* absNames[] = {"Motor Current", "Output Voltage", "Bus Voltage", "Motor Temperature",
                            "Inverter Temperature"};
  for (int i = 0; i < ABS_SCALED_MAX_COUNT; ++i) {
    std::cout << "  Full scale " << absNames[i] << ": " << PerModel(sys.GetAbsScaledMax(i), h.models) << "\n";
  }
  std::cout << "\nGroups (" << sheet.GetGroups().size() << "):\n";
  for (const auto& [index, group] : sheet.GetGroups()) {
    std::cout << "  " << index << "  " << Text(group.names, lang) << " (" << group.members.size() << "):";
    for (const std::string& m : group.members) std::cout << " " << m;
    std::cout << "\n";
  }
}

// Reads the sheet and prints it only if it was accepted in full. Each failure sets an exit status
// and returns before anything goes to the standard output.
void RunShow(const ShowOptions& o) {
  CEdsReader reader;
  std::unique_ptr<CEdsFile> sheet;
  const EEdsLoadResult code = reader.ReadSheet(o.file, sheet);
  if (code == EDS_LOAD_FILE_ERROR) {
    PrintSheetOpenFailure(o.file);
    cli::SetExitStatus(cli::kExitFile);
    return;
  }
  if (code != EDS_LOAD_OK) {
    cli::PrintError("data sheet '" + o.file + "' " + ResultText(code) + " (result " + std::to_string(code) +
                    "); 'korvane-cli eds check' lists the reasons");
    cli::SetExitStatus(cli::kExitUsage);
    return;
  }
  // JSON is written before a language is chosen because SheetToJson puts out the texts of all
  // languages. With --json, --lang therefore has no effect and is not checked.
  if (o.json) {
    std::cout << cli::DumpJson(cli::SheetToJson(*sheet)) << "\n";
    return;
  }
  std::string lang = o.lang;
  // Only the default falls back from English to the sheet's first language. A language named by
  // the user must exist in the sheet; otherwise the command stops instead of showing another one.
  if (lang.empty()) {
    lang = sheet->SupportsLanguage("English") ? "English" : sheet->GetSupportedLanguages().front();
  } else if (!sheet->SupportsLanguage(lang)) {
    cli::PrintError("data sheet '" + o.file + "' has no texts in language '" + lang + "'");
    cli::SetExitStatus(cli::kExitUsage);
    return;
  }
  PrintSheet(*sheet, o.file, lang);
}

// ---- eds install | remove | report --------------------------------------------------------
// The maintenance tool's plan with the questions answered by the options.

struct MaintainOptions {
  // Filled by install and remove; report takes no files and leaves it empty.
  std::vector<std::string> files;
  std::string dir;
  // Only report sets this path; install and remove do not read it.
  std::string out;
  // Only install offers this flag and the next one, so both stay false for remove and report.
  bool move = false;
  bool yes = false;
  bool json = false;
};

// Stands in for the message boxes of the maintenance tool, so that CEdsMaintenance can run without
// a user. Questions are answered from the options, and problems are printed as errors that also
// set the exit status. Each call returns a button at once and nothing waits for input.
class CliMaintenancePrompts : public IUserPrompts {
 public:
  explicit CliMaintenancePrompts(const MaintainOptions& o) : o_(o) {}

  // The message number alone picks the answer; the text of the box is used only when the message
  // is reported as an error.
  int ShowMessageBox(int number, const MessageBoxSpec& box) override {
    switch (number) {
      // Yes stands for --move, which takes the source files away after installing; No leaves them
      // where they are.
      case MSG_FILES_ADDED_ON_EXIT: return o_.move ? IDYES : IDNO;
      case MSG_CONFIRM_REMOVE_FILE: return IDYES;                  // the command itself is the confirmation
      case MSG_REPLACE_LATER_SHEET: return o_.yes ? IDYES : IDNO;  // the command names what was refused
      case STR_INVALID_SHEET_FILES: return IDOK;                   // the command names each file
      // These four concern files that cannot be found, removed or written, so they share
      // kExitFile. The error reads "[number] text", with the text put on one line.
      case MSG_FILE_NOT_FOUND:
      case MSG_FILE_CANNOT_BE_REMOVED:
      case MSG_CANNOT_OPEN_EDS_REPORT:
      case MSG_OPEN_FOR_WRITING:
        Fail("[" + std::to_string(number) + "] " + OneLine(box.text), cli::kExitFile);
        return IDOK;
      // A message without a case above is not swallowed: it is printed, sets kExitUsage and is
      // answered with OK. A new question that needs Yes or No must get its own case.
      default: Fail("[" + std::to_string(number) + "] " + OneLine(box.text), cli::kExitUsage); return IDOK;
    }
  }
  // Answers OK and leaves the "don't show again" choice unset, so a command-line run does not ask
  // for the message to be hidden later. The pointer may be null.
  int ShowDontShowAgain(int, int, int, bool* dontShowAgain) override {
    if (dontShowAgain) *dontShowAgain = false;
    return IDOK;
  }

 private:
  void Fail(const std::string& text, int status) {
    cli::PrintError(text);
    cli::SetExitStatus(status);
  }
  // A reference, not a copy: the options must outlive this object. The Run functions meet this by
  // passing their own parameter to a local object.
  const MaintainOptions& o_;
};

// The data-sheet directory with a trailing separator, or empty after naming it.
std::string MaintainedDir(const MaintainOptions& o) {
  std::string dir = o.dir.empty() ? GetEdsDir() : o.dir;
  // The empty result is the signal to stop; the callers return on it without a message of their
  // own.
  if (!cli::CheckEdsDir(dir)) return {};
  if (dir.back() != '/') dir += '/';
  return dir;
}

// Makes the path absolute from the current directory and resolves "." and ".." in the text alone,
// without following links. From /home, "a/../b.kpe" becomes "/home/b.kpe". If that fails, the path
// comes back as given.
std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

// The result object is printed only while the exit status is still good. A run that failed in part
// has its errors and no JSON, even if some files were handled.
void PrintJsonIfDone(const Json& j, bool json) {
  if (!json || cli::GetExitStatus() != cli::kExitOk) return;
  std::cout << cli::DumpJson(j) << "\n";
  cli::NoteJsonPrinted();
}

// Installs through the maintenance plan, and the order matters: the library is scanned first
// because the plan is built on it, then the plan is opened, the files are added, and Apply carries
// it out and returns what was done.
void RunInstall(const MaintainOptions& o) {
  const std::string dir = MaintainedDir(o);
  if (dir.empty()) return;
  std::vector<std::string> files;
  // Files that fail the check are left out and the others go on. Absolute paths make the messages
  // and the result independent of the current directory.
  for (const std::string& f : o.files)
    if (cli::CheckInputFile(f)) files.push_back(AbsolutePath(f));
  CEdsLibrary library;
  library.Scan(dir);
  // Declared before the plan, which keeps a pointer to it: locals are destroyed in reverse order,
  // so the prompts outlive the plan.
  CliMaintenancePrompts prompts(o);
  CEdsMaintenance plan(library, dir, &prompts);
  plan.Open();
  const CEdsMaintenance::AddResult added = plan.AddFiles(files);
  for (const std::string& f : added.invalid) {
    cli::PrintError("[6] '" + f + "' is not a valid electronic data sheet ('korvane-cli eds check' lists the reasons)");
    cli::SetExitStatus(cli::kExitUsage);
  }
  // Without --yes, the prompts answer No to replacing a sheet by one with a lower EDS version, and
  // the files concerned are named here.
  for (const std::string& f : added.refused) {
    cli::PrintError("[50076] '" + f +
                    "' has a lower EDS version than the installed sheet for its drive and software version; "
                    "--yes replaces it");
    cli::SetExitStatus(cli::kExitUsage);
  }
  // Reached even if files were named as invalid or refused above, so one bad file does not hold
  // back the rest. The exit status set for it still keeps the JSON result from being printed.
  const CEdsMaintenance::ApplyResult applied = plan.Apply();
  Json installed = Json::array();
  for (const auto& i : applied.installed) {
    installed.push_back(Json{{"file", i.source}, {"installedAs", i.destination}, {"moved", i.moved}});
    if (!o.json) std::cout << (i.moved ? "moved " : "installed ") << i.source << " as " << i.destination << "\n";
  }
  for (const std::string& r : applied.removed)
    if (!o.json) std::cout << "removed " << r << " (replaced)\n";
  PrintJsonIfDone(Json{{"directory", dir}, {"installed", installed}, {"removed", applied.removed}}, o.json);
}

// The version a path is indexed under, compared as files so that any spelling of the path works.
bool FindIndexed(const CEdsMaintenance& plan, const std::string& path, uint8_t& type, double& version) {
  // Given to each comparison so that a file that cannot be queried counts as "not the same"
  // instead of throwing, and the search goes on.
  std::error_code ec;
  for (const auto& [t, versions] : plan.Drives()) {
    for (const auto& [v, p] : versions) {
      if (std::filesystem::equivalent(p, path, ec)) {
        // The outputs are written only on a match, so the caller may use them only after a true
        // result.
        type = t;
        version = v;
        return true;
      }
    }
  }
  return false;
}

// Collects the removals for all named files in the plan and applies them once at the end. A file
// that cannot be used is reported and skipped, and the others are still removed.
void RunRemove(const MaintainOptions& o) {
  const std::string dir = MaintainedDir(o);
  if (dir.empty()) return;
  CEdsLibrary library;
  library.Scan(dir);
  CliMaintenancePrompts prompts(o);
  CEdsMaintenance plan(library, dir, &prompts);
  plan.Open();
  // A name without a slash is first tried as given, so a file of that name in the current
  // directory wins. Otherwise "a.kpe" with the directory "/opt/eds/" becomes "/opt/eds/a.kpe".
  for (const std::string& f : o.files) {
    // A bare file name means the sheet of that name in the data-sheet directory.
    const std::string path = f.find('/') == std::string::npos && !std::filesystem::exists(f) ? dir + f : f;
    if (!cli::CheckInputFile(path)) continue;
    uint8_t type = 0;
    double version = 0.0;
    // The plan removes by drive type and version, so the path has to be turned into that pair
    // first. A sheet that lies in the directory but is not indexed has no such pair and is turned
    // down here.
    if (!FindIndexed(plan, path, type, version)) {
      cli::PrintError("'" + path + "' is not a data sheet in use in " + dir +
                      " ('korvane-cli eds list' shows the index and the unused files)");
      cli::SetExitStatus(cli::kExitUsage);
      continue;
    }
    plan.Remove(type, version);
  }
  const CEdsMaintenance::ApplyResult applied = plan.Apply();
  for (const std::string& r : applied.removed)
    if (!o.json) std::cout << "removed " << r << "\n";
  PrintJsonIfDone(Json{{"directory", dir}, {"removed", applied.removed}}, o.json);
}

// Runs a plan that has nothing to add or remove, only a report path, so Apply has just the report
// to write. The path must be set before Apply.
void RunReport(const MaintainOptions& o) {
  const std::string dir = MaintainedDir(o);
  if (dir.empty()) return;
  CEdsLibrary library;
  library.Scan(dir);
  CliMaintenancePrompts prompts(o);
  CEdsMaintenance plan(library, dir, &prompts);
  plan.Open();
  plan.SetReportPath(o.out);
  const CEdsMaintenance::ApplyResult applied = plan.Apply();
  // No success line and no JSON without a written report. A failure that the plan raises as a
  // message has been printed by the prompts, which also set the exit status.
  if (!applied.reportWritten) return;
  if (!o.json) std::cout << "wrote " << o.out << "\n";
  PrintJsonIfDone(Json{{"directory", dir}, {"file", o.out}}, o.json);
}

}  // namespace

// Registers the eds command and its subcommands. Nothing runs here: CLI11 fills the options while
// parsing and then calls the callback of the chosen subcommand.
void AddEdsCommands(CLI::App& app) {
  CLI::App* eds = app.add_subcommand("eds", "Electronic data sheets (.kpe)");
  // Exactly one subcommand must follow, so "eds" alone is a usage error.
  eds->require_subcommand(1);

  // CLI11 keeps references to the option fields and writes to them after this function has
  // returned, so the struct cannot be a local. The callback holds a copy of the shared pointer and
  // keeps it alive; the other subcommands do the same.
  auto list = std::make_shared<ListOptions>();
  CLI::App* listCmd = eds->add_subcommand("list", "Scan a data-sheet directory and print its index and problem lists");
  listCmd->add_option("--eds-dir", list->dir, "directory to scan (default: the installation's EDS directory)");
  listCmd->add_flag("--json", list->json, "print JSON");
  listCmd->callback([list] { RunList(*list); });

  auto check = std::make_shared<CheckOptions>();
  CLI::App* checkCmd =
      eds->add_subcommand("check", "Read data sheets fully and print their result codes and diagnostics");
  checkCmd->add_option("files", check->files, "data-sheet files")->required();
  checkCmd->add_flag("--json", check->json, "print JSON");
  checkCmd->callback([check] { RunCheck(*check); });

  auto show = std::make_shared<ShowOptions>();
  CLI::App* showCmd = eds->add_subcommand("show", "Print everything a data sheet describes");
  showCmd->add_option("file", show->file, "data-sheet file")->required();
  showCmd->add_flag("--json", show->json, "print JSON");
  showCmd->add_option("--lang", show->lang, "language of the texts (default English, else the sheet's first)");
  showCmd->callback([show] { RunShow(*show); });

  auto install = std::make_shared<MaintainOptions>();
  CLI::App* installCmd = eds->add_subcommand(
      "install", "Install data sheets into the data-sheet directory, as the maintenance tool's Add Files and OK");
  installCmd->add_option("files", install->files, "data-sheet files")->required();
  installCmd->add_flag("--move", install->move, "remove each source file once it is installed");
  installCmd->add_flag("--yes", install->yes,
                       "replace an installed sheet even by one with a lower EDS version (message 50076)");
  installCmd->add_option("--eds-dir", install->dir, "data-sheet directory (default: the installation's)");
  installCmd->add_flag("--json", install->json, "print JSON");
  installCmd->callback([install] { RunInstall(*install); });

  // Uses the same options struct as install but registers neither --move nor --yes.
  auto remove = std::make_shared<MaintainOptions>();
  CLI::App* removeCmd = eds->add_subcommand("remove", "Remove installed data sheets from the data-sheet directory");
  removeCmd
      ->add_option("files", remove->files, "installed data-sheet files (a bare name is looked up in the directory)")
      ->required();
  removeCmd->add_option("--eds-dir", remove->dir, "data-sheet directory (default: the installation's)");
  removeCmd->add_flag("--json", remove->json, "print JSON");
  removeCmd->callback([remove] { RunRemove(*remove); });

  auto report = std::make_shared<MaintainOptions>();
  CLI::App* reportCmd =
      eds->add_subcommand("report", "Write the EDS report of the data-sheet directory (as the maintenance tool does)");
  reportCmd->add_option("-o", report->out, "report file to write")->required();
  reportCmd->add_option("--eds-dir", report->dir, "data-sheet directory (default: the installation's)");
  reportCmd->add_flag("--json", report->json, "print JSON");
  reportCmd->callback([report] { RunReport(*report); });
}

}  // namespace korvane
