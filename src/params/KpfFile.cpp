// Loading and saving of parameter sets: the parts of CParamSet that touch files.
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "DisplayFormat.h"
#include "KpfReader.h"
#include "KpfText.h"
#include "KpfWriter.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "ParamTransfer.h"
#include "Radix.h"

namespace korvane {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kRule = "//=====================================================";

bool EndsWith(const std::string& s, const char* tail) {
  const std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Line(std::string& out, const char* key, const std::string& value) {
  out += key;
  out += '[';
  out += value;
  out += ']';
  out += kCrLf;
}

void BlockLines(std::string& out, const std::string& text) {
  for (const std::string& piece : EncodeKpfBlock(text)) {
    out += '[';
    out += piece;
    out += ']';
    out += kCrLf;
  }
}

CKPFException NoSheetFor(const CParamFileInfo& info) {
  return CKPFException(4, EDS_LOAD_NO_SHEET, info.driveTypeName, info.softwareVersion, info.modelSize);
}

}  // namespace

std::string BuildKpfText(const CParamSet& set, const std::string& headerComment) {
  const CParamFileInfo& info = set.GetFileInfo();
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

  std::string lines;
  int count = 0;
  if (const CEdsFile* sheet = set.GetEdsFile()) {
    // Names count once even when the sheet has one as a normal and as a hidden
    // parameter, so the count, the lines and the loader's check agree.
    for (const std::string& name : StoredParamNames(*sheet)) {
      const auto it = set.GetValues().find(name);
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
      if (GetNumericLocale() != ENumericLocale::ENGLISH)
        for (char& c : number)
          if (c == '.') c = ',';
      out += param->GetScreen() + "\t" + name + "\t" + number + "\t" + UnitText(*param, "English") + kCrLf;
    }
  }
  return out;
}

EKPFWriteResult WriteFileReplacing(const std::string& path, std::string_view contents) {
  // Write next to the real file, so the final rename stays on one file system and
  // replaces the target of a symbolic link rather than the link.
  std::string target = path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  struct stat existing {};
  const bool exists = stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return KPF_WRITE_OPEN_FAILED;

  std::string temp = DirectoryOf(target) + "/." + FileNameOf(target) + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return KPF_WRITE_OPEN_FAILED;
  mode_t mode;
  if (exists) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = fchmod(fd, mode) == 0 || errno == EPERM;
  const char* p = contents.data();
  size_t left = contents.size();
  while (ok && left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    unlink(temp.c_str());
    return KPF_WRITE_FAILED;
  }
  return KPF_WRITE_OK;
}

void CParamSet::LoadFromFile(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) throw CKPFException(3, KPF_PARSE_FILE_ERROR);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CKPFException(3, KPF_PARSE_FILE_ERROR);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw CKPFException(3, KPF_PARSE_FILE_ERROR);
  LoadFromText(buffer.str());
}

void CParamSet::LoadFromText(std::string_view contents) {
  KpfParseOutput parsed;
  const EKPFParseResult result = ParseKpf(contents, library_, parsed);
  parseErrors_ = parsed.errors;
  CParamFileInfo& info = parsed.info;
  if (result != KPF_PARSE_OK) {
    if (parsed.sheetResult == EDS_LOAD_NO_SHEET) throw NoSheetFor(info);
    if (parsed.sheetResult != EDS_LOAD_OK) throw CKPFException(4, parsed.sheetResult);
    throw CKPFException(3, result == KPF_PARSE_UNSUPPORTED ? KPF_PARSE_UNSUPPORTED : KPF_PARSE_FAILED);
  }
  for (std::string* text : {&info.description, &info.serialNumber, &info.location, &info.comments,
                            &info.motorManufacturer, &info.motorModel, &info.motorWiring})
    *text = UnescapeKpfText(*text);
  const double format = info.dataSheetFormatNumber;
  if (format != 2.0 && format != 1.0 && format != 1.1) throw CKPFException(0, 0);

  // The parser's use of the sheet is the acquisition; it is released on every exit.
  CSheetLease lease = std::move(parsed.sheet);
  const CEdsFile* sheet = lease.Get();
  if (!sheet->FindModel(info.modelCode)) throw NoSheetFor(info);
  if (sheet->GetEdsVersion() != info.dataSheetVersion)
    throw CEDSVersionException(std::make_shared<CSheetLease>(std::move(lease)), std::move(info),
                               std::move(parsed.values));

  const CParamMap& values = parsed.values;
  if (values.size() != ValueMapSize(*sheet)) throw CKPFException(2, 0);
  const std::vector<StoredParam> stored = StoredParams(*sheet);
  {
    // Both in key order: one pass finds a stored name without a value.
    auto v = values.begin();
    for (const StoredParam& p : stored) {
      while (v != values.end() && v->first < *p.name) ++v;
      if (v == values.end() || v->first != *p.name) throw CKPFException(2, 0);
    }
  }

  Adopt(std::move(lease), std::move(info), std::move(parsed.values), true);
  // The file holds values as decimal texts; bringing them back onto the resolution grid
  // gives exactly the values that were saved, so nothing that was at its default reads
  // back as modified. Linked scalings come last, operands first.
  std::vector<std::string> linked;
  auto v = values_.begin();
  for (const StoredParam& p : stored) {
    while (v->first < *p.name) ++v;
    if (HasScalingLinks(p.info))
      linked.push_back(*p.name);
    else if (p.info->IsNumerical())
      v->second = RoundFileValue(*this, p.info, v->second);
  }
  if (!linked.empty()) {
    const std::set<std::string_view> isLinked(linked.begin(), linked.end());
    for (const std::string& name : TransferOrder(*this, linked)) {
      if (!isLinked.count(name)) continue;
      values_[name] = RoundFileValue(*this, sheet->FindParam(name), values_[name]);
    }
  }
}

void CParamSet::SaveToFile(const std::string& path, const std::string& headerComment) {
  // The path must be readable, or creatable in an existing directory.
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
  } else {
    struct stat dir {};
    if (errno != ENOENT || stat(DirectoryOf(path).c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode))
      throw CKPFFileError(path);
  }
  const bool report = EndsWith(path, ".txt");
  {
    // Parameter files always hold English dates and numbers; a report follows the display.
    CScopedNumericLocale locale(report ? GetNumericLocale() : ENumericLocale::ENGLISH);
    fileInfo_.lastModified = NowDateText();
  }

  EKPFWriteResult result = KPF_WRITE_NO_SHEET;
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
    result = WriteFileReplacing(path, contents);
  }
  lease.Reset();
  if (result != KPF_WRITE_OK) throw CKPFException(5, result);
  described_ = true;
}

}  // namespace korvane
