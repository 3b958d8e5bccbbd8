// Loading and saving of parameter sets: the parts of CParamSet that touch files.
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "DisplayFormat.h"
#include "FileAccess.h"
#include "KpfReader.h"
#include "KpfText.h"
#include "KpfWriter.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "ParamTransfer.h"
#include "ProgramVersion.h"
#include "Radix.h"

namespace korvane {

namespace {

constexpr const char* kCrLf = "\r\n";
// A line comment to the lexer, which skips it only when a line feed follows; each use adds kCrLf.
constexpr const char* kRule = "//=====================================================";

bool EndsWith(const std::string& s, const char* tail) {
  const std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// "/x/a.kpf" gives "/x", "/a.kpf" gives "/" and a bare "a.kpf" gives ".", so there is always a
// directory to pass to stat.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Writes the value as it stands, without escaping. The lexer ends a bracketed value at the first
// "]", so a caller with free text must encode it first, as BuildKpfText does for the description
// and the motor fields.
void Line(std::string& out, const char* key, const std::string& value) {
  out += key;
  out += '[';
  out += value;
  out += ']';
  out += kCrLf;
}

// Writes one bracketed line per piece. The reader joins consecutive bracketed values until another
// token comes, so nothing but blanks and comments may stand between the pieces.
void BlockLines(std::string& out, const std::string& text) {
  for (const std::string& piece : EncodeKpfBlock(text)) {
    out += '[';
    out += piece;
    out += ']';
    out += kCrLf;
  }
}

CKPFException NoSheetFor(const CParamFileInfo& info) {
  return CKPFException(EKpfFailure::SHEET_NOT_LOADED, EDS_LOAD_NO_SHEET, info.driveTypeName, info.softwareVersion,
                       info.modelSize);
}

}  // namespace

std::string ParamFileHeaderComment() {
  return std::string(kRule) + kCrLf + "//    Korvane " + GetProgramVersion() + " Parameter File" + kCrLf + kRule +
         kCrLf + kCrLf;
}

// The order of the header lines is part of the format: CKpfParser::Header expects these keywords
// one after another and fails at the first that is out of place. Blank lines and rule lines are
// free, as the lexer drops them.
std::string BuildKpfText(const CParamSet& set, const std::string& headerComment) {
  const CParamFileInfo& info = set.GetFileInfo();
  // Without a known model the name and size are written as "[]", which the reader accepts as empty
  // text.
  const std::optional<CModelInfo> model = set.GetModelInfo();
  std::string out = headerComment;
  out.reserve(out.size() + 2048 + set.GetValues().size() * 64);
  out += "FileInformation:";
  out += kCrLf;
  out += kRule;
  out += kCrLf;
  Line(out, "KPFSpecNumber=", FormatC("%.1f", info.fileFormatNumber));
  Line(out, "EDSSpecNumber=", FormatC("%.1f", info.dataSheetFormatNumber));
  Line(out, "EDSVersion=", FormatC("%.1f", info.dataSheetVersion));
  Line(out, "Protocol=", "MODBUS");
  Line(out, "CreationDate=", info.creationDate);
  Line(out, "LastModified=", info.lastModified);
  Line(out, "LastFromDrive=", info.lastFromDrive);
  Line(out, "LastToDrive=", info.lastToDrive);
  Line(out, "LimpOnSWVersion=", info.limpSoftwareVersion);
  Line(out, "LimpOnModel=", info.limpModel);
  out += kCrLf;
  out += "DriveInformation:";
  out += kCrLf;
  out += kRule;
  out += kCrLf;
  Line(out, "DriveTypeName=", model ? model->name : std::string());
  Line(out, "DriveTypeNumber=", FormatC("%d", info.driveTypeCode));
  Line(out, "SoftwareVersion=", FormatC("%.1f", info.softwareVersion));
  out += kCrLf;
  Line(out, "ModelSize=", model ? model->size : std::string());
  Line(out, "ModelNumber=", FormatC("%d", info.modelCode));
  out += kCrLf;
  Line(out, "Description=", EscapeKpfText(info.description));
  Line(out, "SerialNumber=", EscapeKpfText(info.serialNumber));
  out += "Location:";
  out += kCrLf;
  BlockLines(out, info.location);
  out += kCrLf;
  out += "Comments:";
  out += kCrLf;
  BlockLines(out, info.comments);
  out += kCrLf;
  Line(out, "MotorManufacturer=", EscapeKpfText(info.motorManufacturer));
  Line(out, "MotorModel=", EscapeKpfText(info.motorModel));
  Line(out, "MotorWiring=", EscapeKpfText(info.motorWiring));
  out += kCrLf;

  // Collected apart from out because ParamCount stands before the lines and is known only after
  // them.
  std::string lines;
  int count = 0;
  if (const CEdsFile* sheet = set.GetEdsFile()) {
    // Names count once even when the sheet has one as a normal and as a hidden
    // parameter, so the count, the lines and the loader's check agree.
    for (const std::string& name : StoredParamNames(*sheet)) {
      const auto it = set.GetValues().find(name);
      // A stored name without a value gets no line and is not counted, so ParamCount still equals
      // the number of lines, which the reader checks.
      if (it == set.GetValues().end()) continue;
      const CParamInfo* param = sheet->FindParam(name);
      lines += '[';
      lines += param->GetScreen();
      lines += "]\t[";
      lines += name;
      lines += "]\t=\t[";
      lines += FileValueText(param->GetDisplayFormat(), it->second);
      lines += "]\t[";
      lines += UnitText(*param, "English");
      lines += ']';
      lines += kCrLf;
      ++count;
    }
  }
  out += "Parameters:";
  out += kCrLf;
  out += kRule;
  out += kCrLf;
  Line(out, "ParamCount=", FormatC("%d", count));
  out += lines;
  return out;
}

// Lists the values in key order, limited to parameters the sheet has under DISPLAY_NORMAL. The
// result has none of the file keywords, so ParseKpf cannot read it back.
std::string BuildKpfReport(const CParamSet& set) {
  const CParamFileInfo& info = set.GetFileInfo();
  const std::optional<CModelInfo> model = set.GetModelInfo();
  std::string out = info.description + kCrLf;
  out += (model ? model->name : std::string()) + " " + (model ? model->size : std::string()) + " " + "SW" +
         RadixToDot(FormatDouble("%.1f", info.softwareVersion)) + " " + kCrLf;
  for (const std::string* text : {&info.serialNumber, &info.location, &info.comments, &info.motorManufacturer,
                                  &info.motorModel, &info.motorWiring})
    if (!text->empty()) out += *text + kCrLf + kCrLf;
  out += kCrLf;
  if (const CEdsFile* sheet = set.GetEdsFile()) {
    for (const auto& [name, value] : set.GetValues()) {
      const CParamInfo* param = sheet->FindParam(DISPLAY_NORMAL, name);
      if (!param) continue;
      std::string number = FileValueText(param->GetDisplayFormat(), value);
      // FileValueText writes "." in every locale, so the radix is swapped here; its text has no
      // group separators that could be mixed up with it.
      if (GetNumericLocale() != ENumericLocale::ENGLISH)
        for (char& c : number)
          if (c == '.') c = ',';
      out += param->GetScreen() + "\t" + name + "\t" + number + "\t" + UnitText(*param, "English") + kCrLf;
    }
  }
  return out;
}

void CParamSet::LoadFromFile(const std::string& path) {
  std::string contents;
  const FileReadResult read = ReadInputFile(path, contents);
  if (!read.Ok()) {
    CKPFException failure(EKpfFailure::NOT_READ, KPF_PARSE_FILE_ERROR);
    failure.detail = FileReadProblem(read);
    throw failure;
  }
  LoadFromText(contents);
}

// Parses and checks everything before Adopt, so a text that is refused leaves the set's values and
// sheet as they were; only parseErrors_ changes. After Adopt the values are rounded in two passes,
// unlinked ones first.
void CParamSet::LoadFromText(std::string_view contents) {
  KpfParseOutput parsed;
  const EKPFParseResult result = ParseKpf(contents, library_, parsed);
  parseErrors_ = parsed.errors;
  CParamFileInfo& info = parsed.info;
  if (result != KPF_PARSE_OK) {
    // The parser returns KPF_PARSE_FAILED for a sheet problem as well as for bad syntax, so
    // sheetResult is asked first to tell them apart.
    if (parsed.sheetResult == EDS_LOAD_NO_SHEET) throw NoSheetFor(info);
    if (parsed.sheetResult != EDS_LOAD_OK) throw CKPFException(EKpfFailure::SHEET_NOT_LOADED, parsed.sheetResult);
    CKPFException failure(EKpfFailure::NOT_READ,
                          result == KPF_PARSE_UNSUPPORTED ? KPF_PARSE_UNSUPPORTED : KPF_PARSE_FAILED);
    failure.line = parsed.errorLine;
    failure.detail = parsed.problem;
    throw failure;
  }
  for (std::string* text : {&info.description, &info.serialNumber, &info.location, &info.comments,
                            &info.motorManufacturer, &info.motorModel, &info.motorWiring})
    *text = UnescapeKpfText(*text);
  const double format = info.dataSheetFormatNumber;
  if (format != 2.0 && format != 1.0 && format != 1.1) throw CKPFException(EKpfFailure::SHEET_FORMAT, 0);

  // The parser's use of the sheet is the acquisition; it is released on every exit.
  CSheetLease lease = std::move(parsed.sheet);
  // Used again after the lease has moved into Adopt, so it relies on the set holding the sheet
  // from then on.
  const CEdsFile* sheet = lease.Get();
  if (!sheet->FindModel(info.modelCode)) throw NoSheetFor(info);
  // The exception takes the sheet lease, the file information and the values with it, so whoever
  // catches it has what was read without parsing again. The shared_ptr lets copies of the
  // exception share one lease.
  if (sheet->GetEdsVersion() != info.dataSheetVersion)
    throw CEDSVersionException(std::make_shared<CSheetLease>(std::move(lease)), std::move(info),
                               std::move(parsed.values));

  const CParamMap& values = parsed.values;
  // The size includes the system entries that the reader added. Equal sizes do not prove equal
  // names, hence the pass below.
  if (values.size() != ValueMapSize(*sheet)) throw CKPFException(EKpfFailure::VALUES_MISMATCH, 0);
  const std::vector<StoredParam> stored = StoredParams(*sheet);
  {
    // Both in key order: one pass finds a stored name without a value.
    auto v = values.begin();
    for (const StoredParam& p : stored) {
      while (v != values.end() && v->first < *p.name) ++v;
      // With values A, C and stored names A, B, the search for B stops at C and the file is
      // refused.
      if (v == values.end() || v->first != *p.name) throw CKPFException(EKpfFailure::VALUES_MISMATCH, 0);
    }
  }

  Adopt(std::move(lease), std::move(info), std::move(parsed.values), true);
  // The file holds values as decimal texts; bringing them back onto the resolution grid
  // gives exactly the values that were saved, so nothing that was at its default reads
  // back as modified. Linked scalings come last, operands first.
  std::vector<std::string> linked;
  // Walks values_, as parsed.values has been moved from. The check above found every stored name,
  // so the inner loop has no test for the end.
  auto v = values_.begin();
  for (const StoredParam& p : stored) {
    while (v->first < *p.name) ++v;
    if (HasScalingLinks(p.info))
      linked.push_back(*p.name);
    else if (p.info->IsNumerical())
      v->second = RoundFileValue(*this, p.info, v->second);
  }
  if (!linked.empty()) {
    // The filter skips any name TransferOrder returns beyond those in linked, so a value rounded
    // above is not rounded again. The set holds views into linked, which must stay unchanged while
    // the set is in use.
    const std::set<std::string_view> isLinked(linked.begin(), linked.end());
    for (const std::string& name : TransferOrder(*this, linked)) {
      if (!isLinked.count(name)) continue;
      values_[name] = RoundFileValue(*this, sheet->FindParam(name), values_[name]);
    }
  }
}

void CParamSet::SaveToFile(const std::string& path, const std::string& headerComment) {
  SaveToFile(path, headerComment, FileWriteOptions());
}

void CParamSet::SaveToFile(const std::string& path, const std::string& headerComment, const FileWriteOptions& options) {
  // The path must be readable, or creatable in an existing directory. Non-blocking: a
  // pipe would otherwise wait here for a writer.
  if (const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); fd >= 0) {
    close(fd);
  } else {
    struct stat dir {};
    // errno is tested before stat can overwrite it. Only ENOENT with an existing directory passes;
    // a file that exists but cannot be opened for reading is refused here.
    if (errno != ENOENT || stat(DirectoryOf(path).c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode))
      throw CKPFFileError(path);
  }
  // Case counts: "a.txt" becomes a report, "a.TXT" a parameter file.
  const bool report = EndsWith(path, ".txt");
  {
    // Parameter files always hold English dates and numbers; a report follows the display.
    CScopedNumericLocale locale(report ? GetNumericLocale() : ENumericLocale::ENGLISH);
    // Set before the text is built, since BuildKpfText writes it into the file.
    fileInfo_.lastModified = NowDateText();
  }

  // Stays KPF_WRITE_NO_SHEET when there is no library, no sheet, or the sheet cannot be acquired;
  // nothing is written then.
  EKPFWriteResult result = KPF_WRITE_NO_SHEET;
  FileWriteResult written;
  const CEdsFile* acquired = nullptr;
  if (library_ && sheet_.Get()) {
    const EEdsLoadResult load = library_->LoadSheet(GetDriveTypeCode(), fileInfo_.softwareVersion, acquired);
    if (load != EDS_LOAD_OK && load != EDS_LOAD_SHARED) acquired = nullptr;
  }
  CSheetLease lease(library_, acquired);
  if (acquired) {
    std::string contents;
    if (report) {
      contents = BuildKpfReport(*this);
    } else {
      CScopedNumericLocale locale(ENumericLocale::ENGLISH);
      contents = BuildKpfText(*this, headerComment);
    }
    written = WriteFileAtomically(path, contents, options);
    // A failure other than WRITE_FAILED counts as a failure to open, for which KpfErrorMessage has
    // its own message.
    result = written.Ok()                                       ? KPF_WRITE_OK
             : written.status == EFileWriteStatus::WRITE_FAILED ? KPF_WRITE_FAILED
                                                                : KPF_WRITE_OPEN_FAILED;
  }
  lease.Reset();
  if (result != KPF_WRITE_OK) {
    CKPFException failure(EKpfFailure::SAVE_FAILED, result);
    failure.detail = FileWriteProblem(written);
    throw failure;
  }
  // Reached only after a successful write; a failed one leaves the flag as it was.
  described_ = true;
}

}  // namespace korvane
