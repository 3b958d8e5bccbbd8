// korvane-cli kpf new | show | set | convert | report | diff: parameter files without the
// desktop program. Failures print the numbered message the parameter window would show.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CliCommon.h"
#include "CliInput.h"
#include "CliWording.h"
#include "ConversionOutput.h"
#include "ConversionRecord.h"
#include "DriveIdentity.h"
#include "DriveInfo.h"
#include "EdsJson.h"
#include "EdsLibrary.h"
#include "FileAccess.h"
#include "InstallPaths.h"
#include "KpfMessages.h"
#include "KpfText.h"
#include "KpfWriter.h"
#include "MessageIds.h"
#include "MissingSheet.h"
#include "NumericLocale.h"
#include "ParamConvert.h"
#include "ParamInput.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "Radix.h"
#include "StatusTexts.h"
#include "Strings.h"
#include "UserPrompts.h"
#include "ValueInput.h"

namespace korvane {

// Builds the kpf command group and carries out its subcommands: each one parses into its own
// options struct, and its callback hands that struct to one Run function. A Run function opens the
// data-sheet library, loads or creates a parameter set on it, works on the set, then saves it,
// prints it or both. When a helper gives null or false the Run function just returns, so a helper
// has to report its failure and set the exit status itself. A command that writes a file prints
// its JSON only after the save succeeded.
void AddKpfCommands(CLI::App& app);

namespace {

using cli::Json;

// ---- shared -------------------------------------------------------------------------------

struct Common {
  // Left empty, it makes OpenLibrary use the installation's directory.
  std::string edsDir;
  // Commands registered without --lang keep this default.
  std::string lang = "English";
};

// A numbered message gets the exit status of its kind; text without a number is bad input
// unless `status` says otherwise.
void Fail(int number, const std::string& text, int status = cli::kExitUsage) {
  // The status argument counts only when number is 0. With a number, the text gets the bracketed
  // prefix and ExitForMessage alone picks the exit status.
  cli::PrintError(number ? FormatC("[%d] ", number) + text : text);
  cli::SetExitStatus(number ? cli::ExitForMessage(number) : status);
}

// The header comment the document writes above every parameter file.
std::unique_ptr<CEdsLibrary> OpenLibrary(const Common& c) {
  // Null means the directory did not pass the check, and callers then return without a message of
  // their own. Each command declares the library before the sets that are given its pointer, so it
  // is destroyed after them.
  std::string dir = c.edsDir.empty() ? GetEdsDir() : c.edsDir;
  if (!cli::CheckEdsDir(dir)) return nullptr;
  auto library = std::make_unique<CEdsLibrary>();
  library->Scan(dir);
  return library;
}

// Can only run after the load, because the languages are those of the data sheet that belongs to
// the loaded set. On false the failure is already reported and the caller just returns.
bool CheckLanguage(const CParamSet& set, const std::string& lang) {
  if (set.GetEdsFile()->SupportsLanguage(lang)) return true;
  Fail(0, "the data sheet of this file has no texts in language '" + lang + "'");
  return false;
}

// What the missing-data-sheet dialog would say; the command line offers no substitute.
class ReportMissingSheet : public IMissingSheetHandler {
 public:
  // Returning false tells the conversion that no other sheet was put in place; the set handed in
  // is left untouched.
  bool HandleFailedMatch(const CKPFException& failure, const DriveIdentity& identity, CParamSet&) override {
    ReportNoSheet(failure, identity);
    return false;
  }
  // Static so that RunNew, which has no conversion and no handler object, can report an exception
  // from CreateForDrive in the same words.
  static void ReportNoSheet(const CKPFException& failure, const DriveIdentity& identity) {
    // A sheet that failed to load is told apart from a drive that no sheet supports. If the
    // failure has no message number, the result code goes into the text, so the cause is not lost.
    if (failure.code == EKpfFailure::SHEET_NOT_LOADED) {
      const KpfMessage m = KpfErrorMessage(failure);
      if (m.number)
        Fail(m.number, m.text);
      else
        Fail(0, "the data sheet cannot be loaded (result " + std::to_string(failure.subCode) + ")", cli::kExitNoSheet);
      return;
    }
    // When the failure does not say what is missing, the text speaks of the drive type. The whole
    // identity follows in brackets, so the user can see which of the three numbers to correct.
    Fail(0,
         std::string("no data sheet supports this ") +
             MissingKindText(failure.Missing().value_or(EMissingKind::DRIVE_TYPE)) +
             FormatC(" (drive type %d, model %d, software version %.1f)", identity.driveTypeCode, identity.modelCode,
                     identity.softwareVersion),
         cli::kExitNoSheet);
  }
};

// Messages asked of the user during a conversion go to stderr.
class StderrPrompts : public IUserPrompts {
 public:
  // There is nobody to ask, so the answer is OK whatever the box says. As the text goes through
  // Fail, a message shown during a conversion also sets the exit status.
  int ShowMessageBox(int number, const MessageBoxSpec& box) override {
    Fail(number, cli::CliMessageText(number, box.text));
    return IDOK;
  }
  // Prints nothing, answers Cancel and leaves the caller's flag unwritten.
  int ShowDontShowAgain(int, int, int, bool*) override { return IDCANCEL; }
};

// Loads a parameter file as the document opens one. A file made with another version of
// its data sheet is converted when `convertVersion` is set, as the document does after
// the user agrees to 50073 / 50077.
std::unique_ptr<CParamSet> LoadKpf(CEdsLibrary& library, const std::string& path, bool convertVersion) {
  if (!cli::CheckInputFile(path)) return nullptr;
  // Numbers in the file are read under the English locale whatever the user's own is. The scope
  // ends when this function returns, so commands that format or save numbers afterwards open one
  // of their own.
  CScopedNumericLocale english(ENumericLocale::ENGLISH);
  auto set = std::make_unique<CParamSet>(&library);
  try {
    set->LoadFromFile(path);
    return set;
  } catch (const CKPFException& e) {
    // After reporting, this branch leaves the try block and reaches the null return at the end.
    const KpfMessage m = KpfErrorMessage(e);
    // No data sheet for the file's drive (the desktop runs the missing-sheet flow).
    Fail(m.number, (m.text.empty() ? std::string("cannot load") : m.text) + ": " + KpfFailurePlace(e, path),
         e.code == EKpfFailure::NO_SHEET_FOR_DRIVE ? cli::kExitNoSheet : cli::kExitUsage);
  } catch (CEDSVersionException& e) {
    // The version is read while the exception still has its sheet; after ReleaseSheet the sheet is
    // not touched again, and only this copy is used.
    const double found = e.GetSheet()->GetEdsVersion();
    e.ReleaseSheet();
    if (!convertVersion) {
      // The message depends on which side is newer: a file made with sheet version 2.1 while 2.0
      // is installed gives the HIGHER message, one made with 1.9 the LOWER one.
      const int number = e.fileInfo.dataSheetVersion > found ? MSG_SHEET_VERSION_HIGHER : MSG_SHEET_VERSION_LOWER;
      Fail(number, cli::CliMessageText(number, LoadString(number)));
      return nullptr;
    }
    StderrPrompts prompts;
    ReportMissingSheet missing;
    // The exception carries the values already read, so the file is not opened a second time. They
    // are converted for the drive identity the file itself names; only the sheet version differs.
    std::unique_ptr<CParamSet> converted =
        ConvertValues(e.values, e.fileInfo.GetIdentity(), &library, &missing, &prompts);
    if (!converted) return nullptr;
    converted->CopyFileInfo(e.fileInfo);
    // Set after CopyFileInfo, so that the version noted in the old file cannot replace that of the
    // sheet the values now follow.
    converted->GetFileInfo().dataSheetVersion = found;
    converted->SetDescribed(true);
    return converted;
  }
  return nullptr;
}

// How a command writes its output file: it waits a little for another writer of it, makes
// it new unless --force was given or it is the file read, and may hold the lock already.
FileWriteOptions OutputOptions(const std::string& path, bool force, const std::string& input = {},
                               const CFileLock* held = nullptr) {
  FileWriteOptions options;
  // Passing the input path lets a command write back to the file it has just read without --force.
  options.mustBeNew = cli::OutputMustBeNew(path, force, input);
  options.lockWaitMs = cli::kWriterWaitMs;
  // Null when the caller holds no lock. Otherwise this points at the caller's own object, which
  // must live until the save is done.
  options.heldLock = held;
  return options;
}

// Writes the set and returns true only when that worked. Both kinds of exception end as a reported
// failure and false, so a caller may print its result after true and has nothing to add after
// false.
bool Save(CParamSet& set, const std::string& path, const FileWriteOptions& options) {
  try {
    set.SaveToFile(path, ParamFileHeaderComment(), options);
    return true;
  } catch (const CKPFException& e) {
    const KpfMessage m = KpfErrorMessage(e);
    Fail(m.number, m.text + ": " + KpfFailurePlace(e, path));
  } catch (const CKPFFileError&) {
    // This exception is not used for any detail, so the general file error message and the path
    // are all the user gets.
    Fail(MSG_FILE_ERROR, LoadString(MSG_FILE_ERROR) + ": " + path);
  }
  return false;
}

// The names come from the set's data sheet, not from the values. Two sets on different sheets can
// therefore have different lists, which is what RunDiff's "only in" lists are made from.
std::vector<std::string> StoredNames(const CParamSet& set) { return StoredParamNames(*set.GetEdsFile()); }

// The file information in the shared vocabulary: numbers as numbers, dates in ISO 8601 with
// the file's own text beside.
Json FileInfoJson(const CParamSet& set) {
  const CParamFileInfo& i = set.GetFileInfo();
  // Empty when the sheet gives no model for this set; the name and size then come from what the
  // file itself recorded.
  const std::optional<CModelInfo> model = set.GetModelInfo();
  Json j;
  j["driveType"] = i.driveTypeCode;
  j["driveTypeName"] = set.GetEdsFile()->GetDriveTypeName();
  j["model"] = i.modelCode;
  j["modelName"] = model ? model->name : i.driveTypeName;  // the file keeps the model's name
  j["modelSize"] = model ? model->size : i.modelSize;
  j["softwareVersion"] = i.softwareVersion;
  // Writes two keys per date. A creation date of "15-December-2026 10:51" gives created in ISO
  // form and createdText as it stands; a text of "0" gives null and "0".
  const auto date = [&](const char* key, const std::string& text) {
    j[key] = cli::DateJson(text);
    j[std::string(key) + "Text"] = text;
  };
  date("created", i.creationDate);
  date("lastModified", i.lastModified);
  date("lastFromDrive", i.lastFromDrive);
  date("lastToDrive", i.lastToDrive);
  // "OFF" unless the file stands in for another drive.
  double limpVersion = 0;
  // A text that is not wholly a number, such as "OFF", becomes null, so a reader of the JSON gets
  // a number or null and never a word.
  j["limpSoftwareVersion"] = ParseStrictNumber(i.limpSoftwareVersion, limpVersion) ? Json(limpVersion) : Json(nullptr);
  double limpModel = 0;
  j["limpModel"] = ParseStrictNumber(i.limpModel, limpModel) ? Json(limpModel) : Json(nullptr);
  j["limpMode"] = set.IsLimpMode();
  j["fileFormatNumber"] = i.fileFormatNumber;
  j["dataSheetFormatNumber"] = i.dataSheetFormatNumber;
  j["dataSheetVersion"] = i.dataSheetVersion;
  j["description"] = i.description;
  j["serialNumber"] = i.serialNumber;
  j["location"] = i.location;
  j["comments"] = i.comments;
  j["motorManufacturer"] = i.motorManufacturer;
  j["motorModel"] = i.motorModel;
  j["motorWiring"] = i.motorWiring;
  return j;
}

// One stored value with its default and limits, numbers beside their texts.
Json StoredValueJson(const CParamSet& set, const std::string& name, const std::string& lang) {
  // The result is used without a null check, so name must be a parameter of the set's sheet, as
  // the names from StoredNames are.
  const CParamInfo* p = set.FindParamInfo(name);
  Json j = cli::ParamValueJson(set, name, lang);
  j["screen"] = p->GetScreen();
  j["default"] = set.GetDefault(name);
  j["defaultText"] = DefaultText(set, name, lang);
  // Only numeric parameters have limits to show. For the others min, max and their texts are null,
  // while the keys stay, so every entry has the same shape.
  const bool numeric = p->AsNumer() != nullptr;
  // Both branches are wrapped in Json because a number and nullptr have no common type for the
  // conditional operator.
  j["min"] = numeric ? Json(set.GetMin(name)) : Json(nullptr);
  j["minText"] = numeric ? Json(MinText(set, name)) : Json(nullptr);
  j["max"] = numeric ? Json(set.GetMax(name)) : Json(nullptr);
  j["maxText"] = numeric ? Json(MaxText(set, name)) : Json(nullptr);
  j["rangeText"] = RangeText(set, name, lang);
  j["nonDefault"] = set.IsNonDefault(name);
  return j;
}

bool ParseIdentity(double type, double model, double sw, DriveIdentity& identity) {
  // The range has to be checked before the casts below: 256 cast to uint8_t would become 0 and
  // name a different drive. The output identity is written only when the check passes.
  if (type < 0 || type > 255 || model < 0 || model > 255) {
    Fail(0, "drive type and model are numbers from 0 to 255");
    return false;
  }
  identity = DriveIdentity{static_cast<uint8_t>(type), static_cast<uint8_t>(model), RoundToTenth(sw)};
  return true;
}

// ---- kpf new ----------------------------------------------------------------------------

struct NewOptions {
  Common common;
  // -1 lies outside the range ParseIdentity accepts, so a number that was never filled in is
  // refused.
  int type = -1, model = -1;
  double sw = 0.0;
  std::string out;
  bool json = false;
  bool force = false;
};

// The drive a file is for, in the shared vocabulary.
Json IdentityJson(const DriveIdentity& id) {
  return Json{{"driveType", id.driveTypeCode}, {"model", id.modelCode}, {"softwareVersion", id.softwareVersion}};
}

void RunNew(const NewOptions& o) {
  auto library = OpenLibrary(o.common);
  if (!library) return;
  DriveIdentity identity;
  if (!ParseIdentity(o.type, o.model, o.sw, identity)) return;
  const std::string out = cli::ParamFileName(o.out);
  // Refuses an existing file before any set is built. OutputOptions asks again at the time of
  // writing, which covers a file that appears in between.
  if (!cli::CheckOverwrite(out, o.force)) return;
  CScopedNumericLocale english(ENumericLocale::ENGLISH);
  CParamSet set(library.get());
  try {
    // Throws when no data sheet can be used for this drive; nothing has been written by then.
    set.CreateForDrive(identity);
  } catch (const CKPFException& e) {
    ReportMissingSheet::ReportNoSheet(e, identity);
    return;
  }
  if (!Save(set, out, OutputOptions(out, o.force))) return;
  if (o.json) {
    Json j = IdentityJson(identity);
    j["file"] = out;
    j["values"] = StoredNames(set).size();
    std::cout << cli::DumpJson(j) << "\n";
  } else {
    std::cout << "Wrote " << out << " (" << StoredNames(set).size() << " values)\n";
  }
}

// ---- kpf show ---------------------------------------------------------------------------

struct ShowOptions {
  Common common;
  std::string file;
  bool json = false;
  bool convertVersion = false;
};

void RunShow(const ShowOptions& o) {
  auto library = OpenLibrary(o.common);
  if (!library) return;
  auto set = LoadKpf(*library, o.file, o.convertVersion);
  if (!set || !CheckLanguage(*set, o.common.lang)) return;
  CScopedNumericLocale english(ENumericLocale::ENGLISH);
  const std::string& lang = o.common.lang;
  // The whole document is built first and printed in one go, so the output is one JSON object.
  if (o.json) {
    Json values = Json::array();
    for (const std::string& name : StoredNames(*set)) values.push_back(StoredValueJson(*set, name, lang));
    std::cout << cli::DumpJson(Json{{"file", o.file}, {"fileInfo", FileInfoJson(*set)}, {"values", values}}) << "\n";
    return;
  }
  const CParamFileInfo& i = set->GetFileInfo();
  const std::optional<CModelInfo> model = set->GetModelInfo();
  // The int casts make the codes print as numbers: a uint8_t of 65 would be streamed as the letter
  // A.
  std::cout << "File:                 " << o.file << "\n"
            << "Drive type:           " << int(i.driveTypeCode) << " " << set->GetEdsFile()->GetDriveTypeName() << "\n"
            << "Model:                " << int(i.modelCode) << " " << (model ? model->size + " " + model->name : "")
            << "\n"
            << "Software version:     " << FormatC("%.1f", i.softwareVersion) << "\n"
            << "Drive type name:      " << i.driveTypeName << "\n"
            << "Model size:           " << i.modelSize << "\n"
            << "Created:              " << i.creationDate << "\n"
            << "Last modified:        " << i.lastModified << "\n"
            << "Last from drive:      " << i.lastFromDrive << "\n"
            << "Last to drive:        " << i.lastToDrive << "\n"
            << "Limp software version: " << i.limpSoftwareVersion << "\n"
            << "Limp model:           " << i.limpModel << (set->IsLimpMode() ? "  ** LIMP MODE **" : "") << "\n"
            << "File format:          " << FormatC("%.1f", i.fileFormatNumber) << "\n"
            << "Data sheet format:    " << FormatC("%.1f", i.dataSheetFormatNumber) << "\n"
            << "Data sheet version:   " << FormatC("%.1f", i.dataSheetVersion) << "\n"
            << "Description:          " << i.description << "\n"
            << "Serial number:        " << i.serialNumber << "\n"
            << "Location:             " << i.location << "\n"
            << "Comments:             " << i.comments << "\n"
            << "Motor manufacturer:   " << i.motorManufacturer << "\n"
            << "Motor model:          " << i.motorModel << "\n"
            << "Motor wiring:         " << i.motorWiring << "\n";
  const std::vector<std::string> names = StoredNames(*set);
  std::cout << "\nValues (" << names.size() << "; # = not the default):\n";
  for (const std::string& name : names) {
    std::string value = ValueText(*set, name, lang);
    const std::string unit = UnitText(*set, name, lang);
    if (!unit.empty()) value += " " + unit;
    // A value of 12 with unit s on screen 3, default 10 and no range prints as "# [3] name = 12 s
    // (default 10)". The unit is added to the value only, and an empty range text leaves out the
    // range part.
    std::cout << (set->IsNonDefault(name) ? "# " : "  ") << "[" << set->FindParamInfo(name)->GetScreen() << "] " << name
              << " = " << value << "  (default " << DefaultText(*set, name, lang);
    const std::string range = RangeText(*set, name, lang);
    if (!range.empty()) std::cout << ", range " << range;
    std::cout << ")\n";
  }
}

// ---- kpf set ----------------------------------------------------------------------------

struct SetOptions {
  Common common;
  std::string file;
  std::vector<std::string> assignments;
  std::string out;
  bool convertVersion = false;
  bool json = false;
  bool force = false;
};

void RunSet(const SetOptions& o) {
  auto library = OpenLibrary(o.common);
  if (!library) return;
  // Without -o the file itself is changed.
  const std::string path = o.out.empty() ? o.file : cli::ParamFileName(o.out);
  // The input path goes along so that changing the file in place does not count as overwriting a
  // foreign file.
  if (!cli::CheckOverwrite(path, o.force, o.file)) return;
  CFileLock lock;
  // Taken before the file is loaded and held until this function returns. Without it another
  // writer that respects the lock could save between the load and the save here, and its changes
  // would be lost.
  if (!cli::LockForUpdate(o.file, lock)) return;
  auto set = LoadKpf(*library, o.file, o.convertVersion);
  if (!set || !CheckLanguage(*set, o.common.lang)) return;
  CScopedNumericLocale english(ENumericLocale::ENGLISH);
  const std::string& lang = o.common.lang;
  // Every value is checked before any is stored: a refused one leaves the file as it was.
  std::vector<std::pair<std::string, double>> values;
  for (const std::string& a : o.assignments) {
    // The first equals sign splits the text, so "A=B=C" is name A with value "B=C". "=5" is
    // refused for want of a name, while "A=" goes on with an empty value.
    const size_t eq = a.find('=');
    if (eq == std::string::npos || eq == 0) {
      Fail(0, "'" + a + "' is not NAME=VALUE");
      return;
    }
    const std::string typedName = a.substr(0, eq);
    const std::string text = a.substr(eq + 1);
    std::string name, prepared, error;
    // From here on the resolved name is used; the typed one serves only for the error text.
    if (!cli::ResolveParamName(*set, typedName, "the data sheet has no parameter '" + typedName + "'", name, error)) {
      Fail(0, error);
      return;
    }
    if (!cli::PrepareValueText(*set, *set->FindParamInfo(name), lang, text, prepared, error)) {
      Fail(0, error);
      return;
    }
    const UserValue v = ParseUserValue(*set, name, prepared, lang, LoadString(STR_RADIX_POINT));
    // The continue in the first case belongs to the for loop and goes to the next assignment.
    // Every other case reports and returns before anything was stored.
    switch (v.status) {
      case USER_VALUE_OK: values.emplace_back(name, v.value); continue;
      case USER_VALUE_UNKNOWN_PARAM: Fail(0, "the data sheet has no parameter '" + name + "'"); return;
      case USER_VALUE_READ_ONLY:
        Fail(MSG_READ_ONLY_PARAMETER, cli::CliMessageText(MSG_READ_ONLY_PARAMETER, "") + " (" + name + ")");
        return;
      case USER_VALUE_NOT_STORED: Fail(0, "'" + name + "' is write-only: parameter files hold no value for it"); return;
      case USER_VALUE_OUT_OF_RANGE:
        Fail(MSG_VALUE_OUT_OF_RANGE, cli::CliMessageText(MSG_VALUE_OUT_OF_RANGE, "") + ": " + name + " = " + text +
                                         "; " + LoadString(STR_RANGE_LABEL) + RangeText(*set, name, lang));
        return;
      case USER_VALUE_UNKNOWN_ENUM: {
        Fail(0,
             "'" + text + "' is not one of the values of " + name + ": " + EntryNames(*set->FindParamInfo(name), lang));
        return;
      }
    }
  }
  Json changes = Json::array();
  // Assignments are applied in the order typed. If a name is given twice, the second change starts
  // from the first one's result and is the one that stays.
  for (const auto& [name, value] : values) {
    // Has to be read before SetValueFromUser, which replaces the value it describes.
    const std::string before = ValueText(*set, name, lang);
    const bool changed = set->SetValueFromUser(name, value);
    if (o.json) {
      Json j = cli::ParamValueJson(*set, name, lang);
      j["before"] = before;
      j["changed"] = changed;
      changes.push_back(std::move(j));
    } else {
      std::cout << name << ": " << before << " -> " << ValueText(*set, name, lang) << (changed ? "" : " (unchanged)")
                << "\n";
    }
  }
  // The lock taken above is handed on to the save. The file is written even if no value changed,
  // and the JSON appears only once that has succeeded.
  if (Save(*set, path, OutputOptions(path, o.force, o.file, &lock)) && o.json)
    std::cout << cli::DumpJson(Json{{"file", path}, {"parameters", changes}}) << "\n";
}

// ---- kpf convert ------------------------------------------------------------------------

struct ConvertOptions {
  Common common;
  std::string file;
  int type = -1, model = -1;
  double sw = 0.0;
  std::string out;
  bool convertVersion = false;
  bool json = false;
  bool force = false;
};

void RunConvert(const ConvertOptions& o) {
  auto library = OpenLibrary(o.common);
  if (!library) return;
  DriveIdentity identity;
  if (!ParseIdentity(o.type, o.model, o.sw, identity)) return;
  const std::string out = cli::ParamFileName(o.out);
  // Checked before the load and the conversion, so a refused output name costs no work and brings
  // up no conversion messages.
  if (!cli::CheckOverwrite(out, o.force, o.file)) return;
  auto source = LoadKpf(*library, o.file, o.convertVersion);
  if (!source) return;
  StderrPrompts prompts;
  ReportMissingSheet missing;
  CConversionRecord record;
  // Null when the conversion could not be made; no file is written then. The record collects what
  // happened to the values and feeds both forms of output below.
  std::unique_ptr<CParamSet> dest = ConvertSet(*source, identity, library.get(), &missing, &prompts, &record);
  if (!dest) return;
  const CParamFileInfo& from = source->GetFileInfo();
  // Has to happen before the save, or the written file would lack the texts of the source.
  CarryFileTexts(from, dest->GetFileInfo());
  CScopedNumericLocale english(ENumericLocale::ENGLISH);
  if (!Save(*dest, out, OutputOptions(out, o.force, o.file))) return;
  if (o.json) {
    Json j = cli::ConversionJson(record);
    j["file"] = out;
    // The source drive is the one the loaded file names, the target the one given as options.
    j["from"] = IdentityJson(from.GetIdentity());
    j["to"] = IdentityJson(identity);
    std::cout << cli::DumpJson(j) << "\n";
  } else {
    std::cout << "Wrote " << out << "\n" << cli::ConversionTable(record);
  }
}

// ---- kpf info ---------------------------------------------------------------------------

// The seven free texts of the drive information, as options, JSON keys and labels.
struct InfoField {
  const char* option;
  const char* key;
  const char* label;
  // A pointer to member, so that one loop can read or set the right string of a CParamFileInfo as
  // info.*member.
  std::string CParamFileInfo::*member;
  EDriveInfoText field;
};
// A row's index ties it to InfoOptions::texts, and the row order is the order of printing. The
// keys must equal those FileInfoJson writes, because RunInfo lists them under "changed" for a
// reader to look up.
constexpr InfoField kInfoFields[] = {
    {"--description", "description", "Description", &CParamFileInfo::description, EDriveInfoText::DESCRIPTION},
    {"--serial", "serialNumber", "Serial number", &CParamFileInfo::serialNumber, EDriveInfoText::SERIAL_NUMBER},
    {"--location", "location", "Location", &CParamFileInfo::location, EDriveInfoText::LOCATION},
    {"--comments", "comments", "Comments", &CParamFileInfo::comments, EDriveInfoText::COMMENTS},
    {"--motor-manufacturer", "motorManufacturer", "Motor manufacturer", &CParamFileInfo::motorManufacturer,
     EDriveInfoText::MOTOR_MANUFACTURER},
    {"--motor-model", "motorModel", "Motor model", &CParamFileInfo::motorModel, EDriveInfoText::MOTOR_MODEL},
    {"--motor-wiring", "motorWiring", "Motor wiring", &CParamFileInfo::motorWiring, EDriveInfoText::MOTOR_WIRING},
};
// Taken from the table, so a new row also enlarges the texts array and every loop over the fields.
constexpr size_t kInfoFieldCount = sizeof(kInfoFields) / sizeof(kInfoFields[0]);

struct InfoOptions {
  Common common;
  std::string file;
  std::string out;
  // An option not given is nullopt and leaves the field alone; an option given as an empty text is
  // a value and clears it.
  std::optional<std::string> texts[kInfoFieldCount];
  bool convertVersion = false;
  bool json = false;
  bool force = false;
};

// Why a text cannot be a field's, or empty: the Drive Information dialog's rules.
std::string InfoTextProblem(const InfoField& f, const std::string& text) {
  switch (CheckDriveInfoText(f.field, text)) {
    case EDriveInfoTextProblem::NONE: return {};
    case EDriveInfoTextProblem::TOO_LONG:
      // The message shows the limit next to the measured length, so the user sees how much to cut.
      return FormatC("%s: at most %d characters; the text has %zu", f.option, DriveInfoTextLimit(f.field),
                     DriveInfoTextLength(text));
    case EDriveInfoTextProblem::LINE_BREAK:
      return std::string(f.option) + ": a single line; only --location and --comments may hold line breaks";
  }
  // Gives every path a return; a kind of problem without a case above counts as none.
  return {};
}

void PrintInfoText(const InfoField& f, const std::string& text) {
  std::string label = std::string(f.label) + ":";
  // Values line up in column 22: "Serial number:" has 14 characters and gets 8 blanks. A label of
  // 22 or more would still be followed by one blank.
  label.resize(std::max<size_t>(label.size() + 1, 22), ' ');
  // The block form needs both a field that allows line breaks and a text that has one; a one-line
  // comment stays beside its label.
  if (!IsMultiLineDriveInfoText(f.field) || text.find_first_of("\r\n") == std::string::npos) {
    std::cout << label << text << "\n";
    return;
  }
  // Multi-line texts: one line each, under the label.
  std::cout << f.label << ":\n";
  size_t from = 0;
  // The "or equal" matters for a text that ends in a line break: "a\n" leaves from at 2, equal to
  // the size, and prints one last empty line.
  while (from <= text.size()) {
    size_t end = text.find_first_of("\r\n", from);
    if (end == std::string::npos) end = text.size();
    std::cout << "  " << text.substr(from, end - from) << "\n";
    if (end == text.size()) break;
    // CR LF counts as one break, a lone CR or LF too. In "a\r\nb" the break is at 1, from becomes
    // 3 and "b" is next; stepping by 1 would print an empty line between them.
    from = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
}

void RunInfo(const InfoOptions& o) {
  bool setting = false;
  // All texts are checked before the library is scanned or the file locked, so one bad text stops
  // the command with nothing changed.
  for (size_t i = 0; i < kInfoFieldCount; ++i) {
    if (!o.texts[i]) continue;
    setting = true;
    if (const std::string problem = InfoTextProblem(kInfoFields[i], *o.texts[i]); !problem.empty()) {
      Fail(0, problem);
      return;
    }
  }
  // Without a text to set nothing would be saved, so an output name is refused rather than
  // ignored.
  if (!o.out.empty() && !setting) {
    Fail(0, "-o writes the file with changed information: give at least one of the texts to set");
    return;
  }
  auto library = OpenLibrary(o.common);
  if (!library) return;
  const std::string path = o.out.empty() ? o.file : cli::ParamFileName(o.out);
  if (setting && !cli::CheckOverwrite(path, o.force, o.file)) return;
  CFileLock lock;
  // Only a run that sets something locks the file; plain showing works without.
  if (setting && !cli::LockForUpdate(o.file, lock)) return;
  auto set = LoadKpf(*library, o.file, o.convertVersion);
  if (!set) return;
  CScopedNumericLocale english(ENumericLocale::ENGLISH);
  Json changed = Json::array();
  // A reference into the set, so the assignments below are what Save writes and what is printed at
  // the end.
  CParamFileInfo& info = set->GetFileInfo();
  for (size_t i = 0; i < kInfoFieldCount; ++i) {
    if (!o.texts[i]) continue;
    std::string& text = info.*kInfoFields[i].member;
    // Compared before the assignment, as afterwards both would be equal. Setting the text a field
    // already has is accepted but not listed as changed.
    if (text != *o.texts[i]) changed.push_back(kInfoFields[i].key);
    text = *o.texts[i];
  }
  // Saves whenever a text was given, even if it equals the old one and changed is empty.
  if (setting && !Save(*set, path, OutputOptions(path, o.force, o.file, &lock))) return;
  if (o.json) {
    Json j{{"file", setting ? path : o.file}, {"fileInfo", FileInfoJson(*set)}};
    // The key is missing when the command only shows, and may be an empty array when it sets.
    if (setting) j["changed"] = changed;
    std::cout << cli::DumpJson(j) << "\n";
    return;
  }
  if (setting) std::cout << "Wrote " << path << " (" << changed.size() << " changed)\n";
  for (const InfoField& f : kInfoFields) PrintInfoText(f, info.*f.member);
}

// ---- kpf report -------------------------------------------------------------------------

struct ReportOptions {
  Common common;
  std::string file;
  std::string out;
  bool convertVersion = false;
  bool json = false;
  bool force = false;
};

void RunReport(const ReportOptions& o) {
  // The length test must come first: for a shorter name size() - 4 would wrap round and compare
  // would throw. The match is case-sensitive, so "R.TXT" is refused.
  if (o.out.size() < 4 || o.out.compare(o.out.size() - 4, 4, ".txt") != 0) {
    Fail(0, "the report file name must end in .txt");
    return;
  }
  if (!cli::CheckOverwrite(o.out, o.force)) return;
  auto library = OpenLibrary(o.common);
  if (!library) return;
  auto set = LoadKpf(*library, o.file, o.convertVersion);
  if (!set) return;
  // The same save as for parameter files; the .txt ending checked above is what makes it a text
  // report.
  if (!Save(*set, o.out, OutputOptions(o.out, o.force, o.file))) return;
  if (o.json)
    std::cout << cli::DumpJson(Json{{"file", o.out}}) << "\n";
  else
    std::cout << "Wrote " << o.out << "\n";
}

// ---- kpf diff ---------------------------------------------------------------------------

struct DiffOptions {
  Common common;
  std::string a, b;
  bool defaults = false;
  bool json = false;
  bool convertVersion = false;
};

// What is compared for one parameter: the number, its text in the chosen language and its unit.
struct Side {
  double value;
  std::string text, unit;
};

void RunDiff(const DiffOptions& o) {
  // True when both or neither were given. A second file alone compares false with true and passes;
  // --defaults alone compares true with false and passes.
  if (o.defaults == !o.b.empty()) {
    Fail(0, "give a second file or --defaults, not both");
    return;
  }
  auto library = OpenLibrary(o.common);
  if (!library) return;
  auto a = LoadKpf(*library, o.a, o.convertVersion);
  if (!a || !CheckLanguage(*a, o.common.lang)) return;
  // Stays null when comparing with the defaults, and the code below tests it to choose the second
  // side.
  std::unique_ptr<CParamSet> b;
  if (!o.defaults) {
    b = LoadKpf(*library, o.b, o.convertVersion);
    if (!b || !CheckLanguage(*b, o.common.lang)) return;
  }
  CScopedNumericLocale english(ENumericLocale::ENGLISH);
  const std::string& lang = o.common.lang;
  const std::vector<std::string> namesA = StoredNames(*a);
  // Against the defaults both lists are the same, so neither "only in" list can get an entry.
  const std::vector<std::string> namesB = b ? StoredNames(*b) : namesA;
  const std::set<std::string> inA(namesA.begin(), namesA.end()), inB(namesB.begin(), namesB.end());
  // The union of both name lists. The set drops duplicates and sorts, so the differences come out
  // in name order, not in that of the files.
  std::set<std::string> all(inA);
  all.insert(inB.begin(), inB.end());

  Json different = Json::array(), onlyA = Json::array(), onlyB = Json::array();
  std::vector<std::string> lines;
  for (const std::string& name : all) {
    if (!inB.count(name)) {
      onlyA.push_back(name);
      continue;
    }
    if (!inA.count(name)) {
      onlyB.push_back(name);
      continue;
    }
    const Side sa{a->GetValue(name), ValueText(*a, name, lang), UnitText(*a, name, lang)};
    // A default belongs to the same sheet as the value, so it borrows that side's unit and can
    // differ only in value or text.
    const Side sb = b ? Side{b->GetValue(name), ValueText(*b, name, lang), UnitText(*b, name, lang)}
                      : Side{a->GetDefault(name), DefaultText(*a, name, lang), sa.unit};
    // All three must match, the numbers exactly. 10 with unit Hz against 10 with unit rpm is a
    // difference, and so is one number with two different texts.
    if (sa.value == sb.value && sa.text == sb.text && sa.unit == sb.unit) continue;
    different.push_back(Json{{"name", name},
                             {"a", Json{{"value", sa.value}, {"text", sa.text}, {"unit", sa.unit}}},
                             {"b", Json{{"value", sb.value}, {"text", sb.text}, {"unit", sb.unit}}}});
    auto withUnit = [](const Side& s) { return s.unit.empty() ? s.text : s.text + " " + s.unit; };
    lines.push_back(name + ": " + withUnit(sa) + " | " + withUnit(sb));
  }
  // A parameter that only one side has makes the files unequal even if all shared values agree.
  const bool equal = different.empty() && onlyA.empty() && onlyB.empty();
  const std::string nameB = o.defaults ? std::string("defaults") : o.b;
  if (o.json) {
    std::cout << cli::DumpJson(Json{{"a", o.a},
                                    {"b", nameB},
                                    {"equal", equal},
                                    {"different", different},
                                    {"onlyInA", onlyA},
                                    {"onlyInB", onlyB}})
              << "\n";
  } else {
    std::cout << "a: " << o.a << "\nb: " << nameB << "\n";
    if (equal) std::cout << "No differences.\n";
    if (!lines.empty()) std::cout << "Values that differ (" << lines.size() << "; a | b):\n";
    for (const std::string& l : lines) std::cout << "  " << l << "\n";
    if (!onlyA.empty()) std::cout << "Only in a (" << onlyA.size() << "):\n";
    // Taken out as a string first, since streaming the JSON value itself would print it in quotes.
    for (const auto& n : onlyA) std::cout << "  " << n.get<std::string>() << "\n";
    if (!onlyB.empty()) std::cout << "Only in b (" << onlyB.size() << "):\n";
    for (const auto& n : onlyB) std::cout << "  " << n.get<std::string>() << "\n";
  }
  // Set for both forms of output, so a script can test the exit status without reading the text.
  if (!equal) cli::SetExitStatus(cli::kExitDiffers);
}

// The lang argument is false for commands that take no --lang; c.lang then keeps its default. The
// struct must outlive parsing, as the options write into it.
void AddCommon(CLI::App* cmd, Common& c, bool lang) {
  cmd->add_option("--eds-dir", c.edsDir, "data-sheet directory (default: the installation's EDS directory)");
  if (lang) cmd->add_option("--lang", c.lang, "language of the data-sheet texts (default English)");
}

// All three are required, because a data sheet is looked up by the full identity.
void AddIdentity(CLI::App* cmd, int& type, int& model, double& sw) {
  cmd->add_option("--type", type, "drive type number")->required();
  cmd->add_option("--model", model, "model number")->required();
  cmd->add_option("--sw", sw, "software version")->required();
}

}  // namespace

void AddKpfCommands(CLI::App& app) {
  CLI::App* kpf = app.add_subcommand("kpf", "Parameter files (.kpf)");
  // Exactly one subcommand has to be given; kpf alone is a usage error.
  kpf->require_subcommand(1);
  const char* convertHelp = "convert a file made with another version of its data sheet, as the program offers to";
  const char* outputHelp =
      "file to write (\".kpf\" is appended unless it ends in \".kpf\" or \".txt\"; \".txt\" writes a text report)";

  // The options are bound to members of this object and filled when the command line is parsed,
  // after this function has returned. The copy of the pointer in the callback keeps the object
  // alive until then; the other commands do the same.
  auto n = std::make_shared<NewOptions>();
  CLI::App* newCmd = kpf->add_subcommand("new", "Write a parameter file for a drive, filled with the defaults");
  AddCommon(newCmd, n->common, false);
  AddIdentity(newCmd, n->type, n->model, n->sw);
  newCmd->add_option("-o,--output", n->out, outputHelp)->required();
  newCmd->add_flag("--json", n->json, "print JSON");
  cli::AddForceOption(*newCmd, n->force);
  newCmd->callback([n] { RunNew(*n); });

  auto s = std::make_shared<ShowOptions>();
  CLI::App* showCmd = kpf->add_subcommand("show", "Print a parameter file's information and values");
  AddCommon(showCmd, s->common, true);
  showCmd->add_option("file", s->file, "parameter file")->required();
  showCmd->add_flag("--json", s->json, "print JSON");
  showCmd->add_flag("--convert-eds-version", s->convertVersion, convertHelp);
  showCmd->callback([s] { RunShow(*s); });

  auto st = std::make_shared<SetOptions>();
  CLI::App* setCmd = kpf->add_subcommand("set", "Change values as typed in the parameter list, then save");
  AddCommon(setCmd, st->common, true);
  setCmd->add_option("file", st->file, "parameter file")->required();
  // Bound to a vector, so it takes one or more assignments after the file name; required refuses
  // none at all.
  setCmd->add_option("assignments", st->assignments, "NAME=VALUE (a number, a special value or an enumeration name)")
      ->required();
  setCmd->add_option("-o,--output", st->out, std::string(outputHelp) + " (default: the file itself)");
  setCmd->add_flag("--json", st->json, "print JSON");
  cli::AddForceOption(*setCmd, st->force);
  setCmd->add_flag("--convert-eds-version", st->convertVersion, convertHelp);
  setCmd->callback([st] { RunSet(*st); });

  auto c = std::make_shared<ConvertOptions>();
  CLI::App* convertCmd = kpf->add_subcommand("convert", "Convert a parameter file for another drive");
  AddCommon(convertCmd, c->common, false);
  convertCmd->add_option("file", c->file, "parameter file")->required();
  AddIdentity(convertCmd, c->type, c->model, c->sw);
  convertCmd->add_option("-o,--output", c->out, outputHelp)->required();
  convertCmd->add_flag("--json", c->json, "print JSON");
  cli::AddForceOption(*convertCmd, c->force);
  convertCmd->add_flag("--convert-eds-version", c->convertVersion, convertHelp);
  convertCmd->callback([c] { RunConvert(*c); });

  auto r = std::make_shared<ReportOptions>();
  CLI::App* reportCmd = kpf->add_subcommand("report", "Write the text report of a parameter file");
  AddCommon(reportCmd, r->common, false);
  reportCmd->add_option("file", r->file, "parameter file")->required();
  reportCmd->add_option("-o,--output", r->out, "report to write (.txt)")->required();
  reportCmd->add_flag("--json", r->json, "print JSON");
  cli::AddForceOption(*reportCmd, r->force);
  reportCmd->add_flag("--convert-eds-version", r->convertVersion, convertHelp);
  reportCmd->callback([r] { RunReport(*r); });

  auto in = std::make_shared<InfoOptions>();
  CLI::App* infoCmd = kpf->add_subcommand(
      "info", "Show a parameter file's drive information, or set its texts (the Drive Information dialog's)");
  AddCommon(infoCmd, in->common, false);
  infoCmd->add_option("file", in->file, "parameter file")->required();
  for (size_t i = 0; i < kInfoFieldCount; ++i) {
    const InfoField& f = kInfoFields[i];
    std::string help = std::string("set the ") + f.label;
    // Index 8 is the first letter after "set the ", so "set the Serial number" becomes "set the
    // serial number". The cast to unsigned char is needed because tolower is undefined for
    // negative values.
    help[8] = static_cast<char>(std::tolower(static_cast<unsigned char>(help[8])));
    // A limit of 0 adds no length note to the help.
    if (const int limit = DriveInfoTextLimit(f.field)) help += FormatC(" (at most %d characters)", limit);
    if (IsMultiLineDriveInfoText(f.field)) help += " (line breaks allowed)";
    infoCmd->add_option_function<std::string>(
        f.option, [in, i](const std::string& text) { in->texts[i] = text; }, help);
  }
  infoCmd->add_option("-o,--output", in->out,
                      std::string(outputHelp) + " (default: the file itself; only when a text is set)");
  cli::AddForceOption(*infoCmd, in->force);
  infoCmd->add_flag("--json", in->json, "print JSON");
  infoCmd->add_flag("--convert-eds-version", in->convertVersion, convertHelp);
  infoCmd->callback([in] { RunInfo(*in); });

  auto d = std::make_shared<DiffOptions>();
  CLI::App* diffCmd =
      kpf->add_subcommand("diff", "Compare two parameter files, or one with its defaults (exit 1 when they differ)");
  AddCommon(diffCmd, d->common, true);
  diffCmd->add_option("a", d->a, "parameter file")->required();
  // Not marked as required because --defaults can take its place; RunDiff checks that exactly one
  // of the two was given.
  diffCmd->add_option("b", d->b, "second parameter file");
  diffCmd->add_flag("--defaults", d->defaults, "compare with the data sheet's defaults");
  diffCmd->add_flag("--json", d->json, "print JSON");
  diffCmd->add_flag("--convert-eds-version", d->convertVersion, convertHelp);
  diffCmd->callback([d] { RunDiff(*d); });
}

}  // namespace korvane
