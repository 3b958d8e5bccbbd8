#include "ParamDoc.h"

#include <algorithm>
#include <optional>

#include "CDriveSession.h"
#include "DriveInfo.h"
#include "EdsLibrary.h"
#include "KpfMessages.h"
#include "KpfWriter.h"
#include "MessageIds.h"
#include "NumericLocale.h"
#include "ParamConvert.h"
#include "ParamSet.h"
#include "Radix.h"
#include "SettingsStore.h"
#include "Strings.h"
#include "UserPrompts.h"

namespace korvane {

namespace {

// Wait cursor for the length of a scope.
class CWaitCursor {
 public:
  explicit CWaitCursor(IParamDocPrompts* prompts) : prompts_(prompts) {
    if (prompts_) prompts_->SetWaitCursor(true);
  }
  ~CWaitCursor() {
    if (prompts_) prompts_->SetWaitCursor(false);
  }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

 private:
  IParamDocPrompts* prompts_;
};

// Field `index` of a "\n"-separated numbered text.
std::string ResourceField(const std::string& text, size_t index) {
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) {
    start = text.find('\n', start);
    if (start == std::string::npos) return std::string();
    ++start;
  }
  return text.substr(start, text.find('\n', start) - start);
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

CParamDoc::CParamDoc(const ParamDocServices& services)
    : services_(services),
      missingFlow_(services.library, services.messages, services.prompts),
      recent_(services.settings) {}

CParamDoc::~CParamDoc() = default;

void CParamDoc::AddObserver(IParamDocObserver* observer) {
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void CParamDoc::RemoveObserver(IParamDocObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

std::string CParamDoc::GetTitle() const {
  if (path_.empty()) return ResourceField(LoadString(STR_DOC_TEMPLATE), 1);
  const size_t slash = path_.find_last_of('/');
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

bool CParamDoc::IsConnected() const { return services_.session && services_.session->IsConnected(); }

bool CParamDoc::IsBusy() const { return services_.session && services_.session->IsBusy(); }

void CParamDoc::Notify(int hint, const CParamInfo* info) {
  for (IParamDocObserver* o : std::vector<IParamDocObserver*>(observers_)) o->OnDocUpdate(hint, info);
}

void CParamDoc::CancelEdits() {
  for (IParamDocObserver* o : std::vector<IParamDocObserver*>(observers_)) o->CancelEdit();
}

bool CParamDoc::AdoptSheet(const CParamSet& set) {
  const CEdsFile* sheet = set.GetEdsFile();
  if (!sheet) return false;
  for (IParamDocObserver* o : std::vector<IParamDocObserver*>(observers_))
    if (!o->SetViewLanguage(*sheet)) return false;
  return true;
}

void CParamDoc::ReplaceSet(std::unique_ptr<CParamSet> set) {
  // Requests still queued name parameters of the old set.
  ClearPending();
  // The copy borrows the old set's data sheet.
  driveCopy_.reset();
  driveCopyNames_.clear();
  readingIntoCopy_ = false;
  set_ = std::move(set);
  conversion_.reset();
}

void CParamDoc::ClearPending() {
  pendingReads_.clear();
  pendingWrites_.clear();
}

ParamDocTitle CParamDoc::MakeTitle() const {
  ParamDocTitle title;
  title.documentTitle = GetTitle();
  if (set_) {
    title.sheet = set_->GetEdsFile();
    title.model = set_->GetModelInfo();
    title.fileInfo = &set_->GetFileInfo();
    title.limpMode = set_->IsLimpMode();
    if (title.limpMode) title.limpText = LoadString(STR_LIMP_MODE);
  }
  return title;
}

GroupsMenu CParamDoc::BuildGroupsMenu() const {
  GroupsMenu menu;
  menu.title = LoadString(STR_GROUPS);
  if (!set_ || !set_->GetEdsFile()) return menu;
  menu.items.push_back(GroupsMenuItem{100, LoadString(STR_ALL_PARAMETERS), true, std::string()});
  int command = 101;
  for (const auto& [index, group] : set_->GetEdsFile()->GetGroups()) {
    if (command > 199) break;  // the command range of the group items
    std::string name;
    if (!group.names.Find(displayLanguage_, name)) group.names.Find("English", name);
    menu.items.push_back(GroupsMenuItem{command++, "&" + name, false, index});
  }
  return menu;
}

void CParamDoc::RefreshTitle() {
  if (services_.frame) services_.frame->UpdateTitle(MakeTitle());
}

void CParamDoc::RefreshFrame() {
  if (!services_.frame) return;
  services_.frame->RebuildGroupsMenu(BuildGroupsMenu());
  services_.frame->UpdateTitle(MakeTitle());
}

std::string CParamDoc::InitialFile(const char* setting) const {
  std::string dir = services_.settings ? services_.settings->GetString(kDocSettingsSection, setting, kNoInitDir)
                                       : std::string(kNoInitDir);
  if (dir == kNoInitDir || dir.empty()) dir = ".";
  return dir + "/*.kpf";
}

void CParamDoc::StoreDirectory(const char* setting, const std::string& path) {
  if (services_.settings) services_.settings->SetString(kDocSettingsSection, setting, DirectoryOf(path));
}

// ---------------------------------------------------------------------------------------
// New, Open, loading

bool CParamDoc::OnNew() {
  CancelEdits();
  if (!SaveModified()) return false;
  if (!services_.prompts) return false;
  DriveChooserRequest request;
  request.caption = LoadString(STR_NEW_FILE_CAPTION);
  request.library = services_.library;
  if (set_ && set_->GetEdsFile())
    request.initial = DriveIdentity{set_->GetDriveTypeCode(), set_->GetFileInfo().modelCode,
                                    set_->GetEdsFile()->GetSoftwareVersion()};
  DriveIdentity chosen;
  if (!services_.prompts->ChooseDrive(request, chosen)) return false;
  chosen.softwareVersion = RoundToTenth(chosen.softwareVersion);
  return MakeSetForDrive(chosen);
}

bool CParamDoc::OnOpen() {
  CancelEdits();
  if (!SaveModified()) return false;
  if (!services_.prompts) return false;
  const std::string filter = LoadString(STR_KPF_FILTER) + " (*.kpf)|*.kpf||";
  std::string path;
  if (!services_.prompts->AskOpenPath(filter, InitialFile(kLastLoadDirSetting), path)) return false;
  if (!LoadPath(path)) return false;
  StoreDirectory(kLastLoadDirSetting, path);
  return true;
}

bool CParamDoc::OpenDocument(const std::string& path) {
  CancelEdits();
  if (!SaveModified()) return false;
  return LoadPath(path);
}

bool CParamDoc::OpenRecent(int command) {
  if (command < ID_FILE_MRU_FIRST || command > ID_FILE_MRU_LAST) return false;
  const size_t index = static_cast<size_t>(command - ID_FILE_MRU_FIRST);
  const std::optional<std::string> path = recent_.Entry(index);
  if (!path) return false;
  CancelEdits();
  if (!SaveModified()) return false;
  if (LoadPath(*path)) return true;
  recent_.Remove(index);
  return false;
}

void CParamDoc::ShowLoadError(const CKPFException& failure, const std::string& path) {
  // A load fails in the reader, the data sheet or the values; a save's failure is told by the save.
  if (failure.code == EKpfFailure::SAVE_FAILED) return;
  const KpfMessage message = KpfErrorMessage(failure);
  if (message.number == 0) return;
  std::string text = message.text;
  // The file, and the line and reason where the reader knows them.
  if (message.number != MSG_NO_SHEET_FOR_FILE) text += "\n\n" + KpfFailurePlace(failure, path);
  ShowMessageText(services_.messages, message.number, text, MT_ERROR, "");
}

bool CParamDoc::LoadPath(const std::string& path) {
  CWaitCursor wait(services_.prompts);
  auto set = std::make_unique<CParamSet>(services_.library);
  std::unique_ptr<CConversionRecord> record;
  try {
    CScopedNumericLocale english(ENumericLocale::ENGLISH);
    set->LoadFromFile(path);
  } catch (CEDSVersionException& versions) {
    const CEdsFile* found = versions.GetSheet();
    const double foundVersion = found ? found->GetEdsVersion() : 0.0;
    const int question =
        versions.fileInfo.dataSheetVersion > foundVersion ? MSG_SHEET_VERSION_HIGHER : MSG_SHEET_VERSION_LOWER;
    versions.ReleaseSheet();
    if (ShowMessage(services_.messages, question, MT_WARNING, 0, MB_OKCANCEL) != IDOK) return false;
    record = std::make_unique<CConversionRecord>();
    set = ConvertValues(versions.values, versions.fileInfo.GetIdentity(), services_.library, &missingFlow_,
                        services_.messages, record.get());
    if (!set) return false;
    set->CopyFileInfo(versions.fileInfo);
    set->GetFileInfo().dataSheetVersion = foundVersion;
  } catch (const CKPFException& failure) {
    ShowLoadError(failure, path);
    return false;
  } catch (const std::exception&) {
    ShowMessage(services_.messages, MSG_NOT_A_PARAM_FILE, MT_ERROR, 0);
    return false;
  }
  if (!AdoptSheet(*set)) return false;
  recent_.Add(path);
  ReplaceSet(std::move(set));
  // A converted file differs from what is on the disk.
  modified_ = record != nullptr;
  conversion_ = std::move(record);
  path_ = path;
  RefreshFrame();
  Notify(HINT_SET_REPLACED, nullptr);
  ReportConversion();
  return true;
}

bool CParamDoc::MakeSetForDrive(const DriveIdentity& identity) {
  CWaitCursor wait(services_.prompts);
  auto set = std::make_unique<CParamSet>(services_.library);
  try {
    try {
      CScopedNumericLocale english(ENumericLocale::ENGLISH);
      set->CreateForDrive(identity);
    } catch (const CKPFException& failure) {
      if (!missingFlow_.HandleFailedMatch(failure, identity, *set)) return false;
    }
  } catch (const std::exception&) {
    return false;
  }
  if (!set->GetEdsFile() || !AdoptSheet(*set)) return false;
  ReplaceSet(std::move(set));
  modified_ = true;
  path_.clear();
  RefreshFrame();
  Notify(HINT_SET_REPLACED, nullptr);
  return true;
}

// ---------------------------------------------------------------------------------------
// Close and save

bool CParamDoc::OnClose() {
  CancelEdits();
  if (!SaveModified()) return false;
  ReplaceSet(nullptr);
  modified_ = false;
  path_.clear();
  RefreshFrame();
  Notify(HINT_SET_REPLACED, nullptr);
  return true;
}

bool CParamDoc::SaveModified() {
  if (!modified_) return true;
  // The question names the file it is about: with two programs or a recovery copy open, "the
  // parameter file" alone leaves the user guessing.
  const std::string file = path_.empty() ? LoadString(STR_UNTITLED) : path_.substr(path_.find_last_of('/') + 1);
  const int answer = ShowMessageText(services_.messages, MSG_SAVE_CHANGES, LoadString(MSG_SAVE_CHANGES) + "\n" + file,
                                     MT_WARNING, std::string(), MB_YESNOCANCEL);
  if (answer == IDNO) return true;
  if (answer != IDYES) return false;
  const bool paramWindow = !services_.frame || services_.frame->IsParamWindowMode();
  if (paramWindow && services_.session) {
    const int abort = services_.session->AskAbortRequests(false);
    if (abort == 0) return false;
    if (abort == 2) {
      ClearPending();
      Notify(HINT_REDRAW_ALL, nullptr);
    }
  }
  return OnSave();
}

bool CParamDoc::OnSave() {
  if (!set_) return false;
  if (!modified_) return true;
  if (path_.empty()) return OnSaveAs();
  if (!SaveToPath(path_)) return false;
  modified_ = false;
  RefreshTitle();
  return true;
}

bool CParamDoc::OnSaveAs() {
  if (!set_) return false;
  if (!set_->IsDescribed()) {
    if (EditDriveInfo(*set_, services_.prompts) == DRIVE_INFO_CANCELLED) return false;
    set_->SetDescribed(true);
    RefreshTitle();
  }
  if (!services_.prompts) return false;
  const std::string filter =
      LoadString(STR_KPF_FILTER) + " (*.kpf)|*.kpf|" + LoadString(STR_TEXT_FILES) + " (*.txt)|*.txt||";
  std::string path;
  // Save As starts at the open file (to keep its name or change it a little), else in the folder
  // of the last save.
  const std::string initial = path_.empty() ? InitialFile(kLastSaveDirSetting) : path_;
  if (!services_.prompts->AskSavePath(filter, "kpf", initial, path)) return false;
  if (!EndsWithText(path, ".kpf") && !EndsWithText(path, ".txt")) path += ".kpf";
  if (!SaveToPath(path, saveRules_.saveAsMustBeNew)) return false;
  if (EndsWithText(path, ".kpf")) {
    path_ = path;
    modified_ = false;
    recent_.Add(path);
    StoreDirectory(kLastSaveDirSetting, path);
    RefreshTitle();
  }
  return true;
}

bool CParamDoc::SaveToPath(const std::string& path, bool mustBeNew) {
  if (!set_) return false;
  CWaitCursor wait(services_.prompts);
  // A failed save must not leave a new date in the set.
  const std::string lastModified = set_->GetFileInfo().lastModified;
  int message = 0;
  std::string place = "'" + path + "'";
  try {
    std::optional<CScopedNumericLocale> english;
    if (!EndsWithText(path, ".txt")) english.emplace(ENumericLocale::ENGLISH);
    FileWriteOptions options;
    options.mustBeNew = mustBeNew;
    options.lockWaitMs = saveRules_.lockWaitMs;
    options.heldLock = saveRules_.heldLock;
    set_->SaveToFile(path, ParamFileHeaderComment(), options);
    return true;
  } catch (const CKPFException& failure) {
    message = failure.code != EKpfFailure::SAVE_FAILED   ? MSG_FILE_ERROR
              : failure.subCode == KPF_WRITE_OPEN_FAILED ? MSG_OPEN_FOR_WRITING
                                                         : MSG_SAVE_FAILED;
    place = KpfFailurePlace(failure, path);
  } catch (const std::exception&) {
    message = MSG_FILE_ERROR;
  }
  set_->GetFileInfo().lastModified = lastModified;
  // The path and the system's reason (disk full, no permission...) follow the message.
  ShowMessageText(services_.messages, message, LoadString(message) + "\n\n" + place, MT_ERROR, "");
  return false;
}

// ---------------------------------------------------------------------------------------
// Convert, Drive Info, All Default

bool CParamDoc::InstallConverted(std::unique_ptr<CParamSet> converted, std::unique_ptr<CConversionRecord> record) {
  if (!converted || !set_ || !AdoptSheet(*converted)) return false;
  CarryFileTexts(set_->GetFileInfo(), converted->GetFileInfo());
  ReplaceSet(std::move(converted));
  conversion_ = std::move(record);
  modified_ = true;
  RefreshFrame();
  Notify(HINT_SET_REPLACED, nullptr);
  return true;
}

void CParamDoc::ReportConversion() { ShowConversionRecord(true); }

void CParamDoc::OnConversionReport() { ShowConversionRecord(false); }

void CParamDoc::ShowConversionRecord(bool afterConversion) {
  if (!conversion_ || !services_.prompts) return;
  ISettingsStore* settings = services_.settings;
  const bool switchedOff = settings && settings->GetInt(kDocSettingsSection, kShowConversionReportSetting, 1) == 0;
  if (afterConversion && switchedOff) return;
  bool dontShowAgain = switchedOff;
  services_.prompts->ShowConversionReport(*conversion_, dontShowAgain);
  if (settings && dontShowAgain != switchedOff)
    settings->SetInt(kDocSettingsSection, kShowConversionReportSetting, dontShowAgain ? 0 : 1);
}

bool CParamDoc::OnConvert() {
  if (!set_ || !set_->GetEdsFile() || !services_.prompts) return false;
  CancelEdits();
  DriveChooserRequest request;
  request.caption = LoadString(STR_CONVERT_CAPTION);
  request.library = services_.library;
  request.initial = DriveIdentity{set_->GetDriveTypeCode(), set_->GetFileInfo().modelCode, 0.0};
  DriveIdentity chosen;
  if (!services_.prompts->ChooseDrive(request, chosen)) return false;
  chosen.softwareVersion = RoundToTenth(chosen.softwareVersion);
  std::unique_ptr<CParamSet> converted;
  auto record = std::make_unique<CConversionRecord>();
  {
    CWaitCursor wait(services_.prompts);
    converted = ConvertSet(*set_, chosen, services_.library, &missingFlow_, services_.messages, record.get());
  }
  if (!InstallConverted(std::move(converted), std::move(record))) return false;
  ReportConversion();
  return true;
}

void CParamDoc::OnDriveInfo() {
  if (!set_) return;
  if (EditDriveInfo(*set_, services_.prompts) != DRIVE_INFO_CHANGED) return;
  set_->SetDescribed(true);
  modified_ = true;
  RefreshTitle();
}

void CParamDoc::OnAllDefault() {
  if (!set_) return;
  // Deliberately leaves the modified flag alone.
  set_->SetAllDefaults();
  Notify(HINT_REDRAW_ALL, nullptr);
}

bool CParamDoc::ApplyUserValue(const std::string& name, double value) {
  if (!set_ || !set_->SetValueFromUser(name, value)) return false;
  modified_ = true;
  Notify(HINT_VALUE_CHANGED, set_->FindParamInfo(name));
  return true;
}

void CParamDoc::SetSelectedDefaults(const std::vector<std::string>& names) {
  if (!set_) return;
  const std::vector<std::string> changed = set_->SetDefaults(names);
  if (!changed.empty()) modified_ = true;
  for (const std::string& name : changed) Notify(HINT_VALUE_CHANGED, set_->FindParamInfo(name));
}

bool CParamDoc::IsCommandEnabled(int command) const {
  const bool hasSet = set_ != nullptr;
  const bool busy = IsBusy();
  switch (command) {
    case ID_PARAM_NEW:
    case ID_PARAM_OPEN: return true;
    case ID_PARAM_CLOSE:
    case ID_FILE_SAVE:
    case ID_PARAM_SAVE:
    case ID_PARAM_SAVE_AS:
    case ID_DRIVE_INFO:
    case ID_PARAM_CONVERT:
    case ID_PRINT_OPTIONS:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
    case ID_FILE_PRINT_PREVIEW: return hasSet;
    case ID_ALL_DEFAULT: return hasSet && !busy;
    case ID_ALL_TO_DRIVE: return hasSet && IsConnected() && !busy;
    case ID_ALL_FROM_DRIVE: return IsConnected() && !busy;
    case ID_STOP_COMMS: return busy;
    case ID_CONNECT: return !busy;
    case ID_CONVERSION_REPORT: return hasSet && conversion_ != nullptr;
    default: return command >= ID_FILE_MRU_FIRST && command <= ID_FILE_MRU_LAST;
  }
}

}  // namespace korvane
