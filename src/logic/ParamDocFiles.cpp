/*
 * Runs the file commands of a parameter document on one pattern: the new CParamSet is built aside,
 * and the document gets it only when it is complete. LoadPath, MakeSetForDrive and
 * InstallConverted all end in AdoptSheet followed by ReplaceSet, so a refusal before that leaves
 * the open set in place. Commands that would discard the open set first cancel edits and then pass
 * SaveModified. Saves go through SaveToPath, which writes the file and leaves the path and
 * modified flag to its callers. The prompts, settings and frame pointers may be null, and the code
 * tests for that.
 */
#include "ParamDocFiles.h"

#include <optional>

#include "DriveInfo.h"
#include "EdsLibrary.h"
#include "KpfMessages.h"
#include "KpfWriter.h"
#include "MessageIds.h"
#include "NumericLocale.h"
#include "ParamConvert.h"
#include "ParamDoc.h"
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
  // Runs on early returns and exceptions too, so no exit from a command leaves the cursor waiting.
  ~CWaitCursor() {
    if (prompts_) prompts_->SetWaitCursor(false);
  }
  // A copy would switch the cursor off a second time, while the first scope is still running.
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

 private:
  IParamDocPrompts* prompts_;
};

// Only '/' separates: "/a/b.kpf" gives "/a", "/b.kpf" gives "/" and "b.kpf" gives ".".
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

CParamDocFiles::CParamDocFiles(CParamDoc& doc, const ParamDocServices& services)
    : doc_(doc),
      services_(services),
      missingFlow_(services.library, services.messages, services.prompts),
      recent_(services.settings) {}

std::string CParamDocFiles::InitialFile(const char* setting) const {
  std::string dir = services_.settings ? services_.settings->GetString(kDocSettingsSection, setting, kNoInitDir)
                                       : std::string(kNoInitDir);
  if (dir == kNoInitDir || dir.empty()) dir = ".";
  return dir + "/*.kpf";
}

void CParamDocFiles::StoreDirectory(const char* setting, const std::string& path) {
  if (services_.settings) services_.settings->SetString(kDocSettingsSection, setting, DirectoryOf(path));
}

// ---------------------------------------------------------------------------------------
// New, Open, loading

bool CParamDocFiles::OnNew() {
  doc_.CancelEdits();
  if (!SaveModified()) return false;
  if (!services_.prompts) return false;
  DriveChooserRequest request;
  request.caption = LoadString(STR_NEW_FILE_CAPTION);
  request.library = services_.library;
  // The chooser starts at the open set's drive only when that set has a data sheet, because the
  // software version is read from the sheet.
  if (doc_.HasSet() && doc_.GetParamSet()->GetEdsFile())
    request.initial = DriveIdentity{doc_.GetParamSet()->GetDriveTypeCode(), doc_.GetParamSet()->GetFileInfo().modelCode,
                                    doc_.GetParamSet()->GetEdsFile()->GetSoftwareVersion()};
  DriveIdentity chosen;
  if (!services_.prompts->ChooseDrive(request, chosen)) return false;
  chosen.softwareVersion = RoundToTenth(chosen.softwareVersion);
  return MakeSetForDrive(chosen);
}

bool CParamDocFiles::OnOpen() {
  doc_.CancelEdits();
  if (!SaveModified()) return false;
  if (!services_.prompts) return false;
  const std::string filter = LoadString(STR_KPF_FILTER) + " (*.kpf)|*.kpf||";
  std::string path;
  if (!services_.prompts->AskOpenPath(filter, InitialFile(kLastLoadDirSetting), path)) return false;
  if (!LoadPath(path)) return false;
  // Stored only after a successful load, so a cancelled dialog or a bad file does not move the
  // next start folder.
  StoreDirectory(kLastLoadDirSetting, path);
  return true;
}

bool CParamDocFiles::OpenDocument(const std::string& path) {
  doc_.CancelEdits();
  if (!SaveModified()) return false;
  return LoadPath(path);
}

bool CParamDocFiles::OpenRecent(size_t index) {
  // An index without an entry ends the command here, before edits are cancelled or the save
  // question is asked.
  const std::optional<std::string> path = recent_.Entry(index);
  if (!path) return false;
  doc_.CancelEdits();
  if (!SaveModified()) return false;
  if (LoadPath(*path)) return true;
  recent_.Remove(index);
  return false;
}

void CParamDocFiles::ShowLoadError(const CKPFException& failure, const std::string& path) {
  // A load fails in the reader, the data sheet or the values; a save's failure is told by the save.
  if (failure.code == EKpfFailure::SAVE_FAILED) return;
  const KpfMessage message = KpfErrorMessage(failure);
  if (message.number == 0) return;
  std::string text = message.text;
  // The file, and the line and reason where the reader knows them.
  if (message.number != MSG_NO_SHEET_FOR_FILE) text += "\n\n" + KpfFailurePlace(failure, path);
  ShowMessageText(services_.messages, message.number, text, MT_ERROR, "");
}

bool CParamDocFiles::LoadPath(const std::string& path) {
  CWaitCursor wait(services_.prompts);
  auto set = std::make_unique<CParamSet>(services_.library);
  std::unique_ptr<CConversionRecord> record;
  try {
    // The guard lives inside the try block, so it is already destroyed when a handler below runs:
    // messages and the conversion do not run under it.
    CScopedNumericLocale english(ENumericLocale::ENGLISH);
    set->LoadFromFile(path);
  } catch (CEDSVersionException& versions) {
    // The exception may carry no sheet, and the version then counts as 0.0. The number is copied
    // now because the sheet is released before the question is asked.
    const CEdsFile* found = versions.GetSheet();
    const double foundVersion = found ? found->GetEdsVersion() : 0.0;
    // A file made with sheet version 2.0 when 1.5 was found asks the "higher" question; 1.5
    // against 2.0 asks the "lower" one.
    const int question =
        versions.fileInfo.dataSheetVersion > foundVersion ? MSG_SHEET_VERSION_HIGHER : MSG_SHEET_VERSION_LOWER;
    versions.ReleaseSheet();
    if (ShowMessage(services_.messages, question, MT_WARNING, 0, MB_OKCANCEL) != IDOK) return false;
    // Besides holding the report, a non-null record is what marks the load as converted further
    // down.
    record = std::make_unique<CConversionRecord>();
    set = ConvertValues(versions.values, versions.fileInfo.GetIdentity(), services_.library, &missingFlow_,
                        services_.messages, record.get());
    if (!set) return false;
    // The order matters: the copied file information carries the file's own sheet version, which
    // the next line then replaces with the one found.
    set->CopyFileInfo(versions.fileInfo);
    set->GetFileInfo().dataSheetVersion = foundVersion;
  } catch (const CKPFException& failure) {
    ShowLoadError(failure, path);
    return false;
  } catch (const std::exception&) {
    ShowMessage(services_.messages, MSG_NOT_A_PARAM_FILE, MT_ERROR, 0);
    return false;
  }
  if (!doc_.AdoptSheet(*set)) return false;
  recent_.Add(path);
  // A converted file differs from what is on the disk.
  const bool converted = record != nullptr;
  // `converted` had to be worked out beforehand, since this call moves the record away.
  doc_.ReplaceSet(std::move(set), std::move(record), path, converted);
  ReportConversion();
  return true;
}

bool CParamDocFiles::MakeSetForDrive(const DriveIdentity& identity) {
  CWaitCursor wait(services_.prompts);
  auto set = std::make_unique<CParamSet>(services_.library);
  try {
    // The inner handler lets the missing-sheet flow fill the set after a failed match. The outer
    // one is needed because an exception thrown by that flow would not be caught by its sibling
    // handlers.
    try {
      CScopedNumericLocale english(ENumericLocale::ENGLISH);
      set->CreateForDrive(identity);
    } catch (const CKPFException& failure) {
      if (!missingFlow_.HandleFailedMatch(failure, identity, *set)) return false;
    }
  } catch (const std::exception&) {
    return false;
  }
  if (!set->GetEdsFile() || !doc_.AdoptSheet(*set)) return false;
  // The empty path and the modified flag make this an untitled document, so its first save goes
  // through OnSaveAs.
  doc_.ReplaceSet(std::move(set), nullptr, std::string(), true);
  return true;
}

// ---------------------------------------------------------------------------------------
// Close and save

bool CParamDocFiles::OnClose() {
  doc_.CancelEdits();
  if (!SaveModified()) return false;
  doc_.ReplaceSet(nullptr, nullptr, std::string(), false);
  return true;
}

// True means the caller may go on, whether the set was unmodified, saved or given up. For a path
// without a slash, npos + 1 wraps to 0 and the whole path is shown.
bool CParamDocFiles::SaveModified() {
  if (!doc_.IsModified()) return true;
  // The question names the file it is about: with two programs or a recovery copy open, "the
  // parameter file" alone leaves the user guessing.
  const std::string file =
      doc_.GetPath().empty() ? LoadString(STR_UNTITLED) : doc_.GetPath().substr(doc_.GetPath().find_last_of('/') + 1);
  const int answer = ShowMessageText(services_.messages, MSG_SAVE_CHANGES, LoadString(MSG_SAVE_CHANGES) + "\n" + file,
                                     MT_WARNING, std::string(), MB_YESNOCANCEL);
  // No continues without saving; an answer other than Yes or No stops the calling command.
  if (answer == IDNO) return true;
  if (answer != IDYES) return false;
  // Without a frame the parameter window is assumed, so requests under way are settled before the
  // set is written.
  const bool paramWindow = !services_.frame || services_.frame->IsParamWindowMode();
  if (paramWindow && !doc_.Drive().AbandonRequestsForSave()) return false;
  return OnSave();
}

bool CParamDocFiles::OnSave() {
  if (!doc_.HasSet()) return false;
  if (!doc_.IsModified()) return true;
  if (doc_.GetPath().empty()) return OnSaveAs();
  if (!SaveToPath(doc_.GetPath())) return false;
  doc_.SetModifiedFlag(false);
  doc_.RefreshTitle();
  return true;
}

bool CParamDocFiles::OnSaveAs() {
  if (!doc_.HasSet()) return false;
  // A set not yet described gets the drive information dialog first. It counts as described from
  // then on, even if the file dialog is cancelled afterwards.
  if (!doc_.GetParamSet()->IsDescribed()) {
    if (EditDriveInfo(*doc_.GetParamSet(), services_.prompts) == DRIVE_INFO_CANCELLED) return false;
    doc_.GetParamSet()->SetDescribed(true);
    doc_.RefreshTitle();
  }
  if (!services_.prompts) return false;
  const std::string filter =
      LoadString(STR_KPF_FILTER) + " (*.kpf)|*.kpf|" + LoadString(STR_TEXT_FILES) + " (*.txt)|*.txt||";
  std::string path;
  // Save As starts at the open file (to keep its name or change it a little), else in the folder
  // of the last save.
  const std::string initial = doc_.GetPath().empty() ? InitialFile(kLastSaveDirSetting) : doc_.GetPath();
  if (!services_.prompts->AskSavePath(filter, "kpf", initial, path)) return false;
  // Another ending is kept and extended: "pump.dat" becomes "pump.dat.kpf".
  if (!EndsWithText(path, ".kpf") && !EndsWithText(path, ".txt")) path += ".kpf";
  if (!SaveToPath(path, saveRules_.saveAsMustBeNew)) return false;
  // A text report does not become the document's file: path, modified flag and recent list stay as
  // they were, yet the command succeeds.
  if (EndsWithText(path, ".kpf")) {
    doc_.SetPath(path);
    doc_.SetModifiedFlag(false);
    recent_.Add(path);
    StoreDirectory(kLastSaveDirSetting, path);
    doc_.RefreshTitle();
  }
  return true;
}

bool CParamDocFiles::SaveToPath(const std::string& path, bool mustBeNew) {
  if (!doc_.HasSet()) return false;
  CWaitCursor wait(services_.prompts);
  // A failed save must not leave a new date in the set.
  const std::string lastModified = doc_.GetParamSet()->GetFileInfo().lastModified;
  int message = 0;
  std::string place = "'" + path + "'";
  try {
    // Optional because a text report keeps the current number format, while other files are
    // written under the English one.
    std::optional<CScopedNumericLocale> english;
    if (!EndsWithText(path, ".txt")) english.emplace(ENumericLocale::ENGLISH);
    FileWriteOptions options;
    options.mustBeNew = mustBeNew;
    options.lockWaitMs = saveRules_.lockWaitMs;
    options.heldLock = saveRules_.heldLock;
    doc_.GetParamSet()->SaveToFile(path, ParamFileHeaderComment(), options);
    return true;
  } catch (const CKPFException& failure) {
    message = failure.code != EKpfFailure::SAVE_FAILED   ? MSG_FILE_ERROR
              : failure.subCode == KPF_WRITE_OPEN_FAILED ? MSG_OPEN_FOR_WRITING
                                                         : MSG_SAVE_FAILED;
    place = KpfFailurePlace(failure, path);
  } catch (const std::exception&) {
    message = MSG_FILE_ERROR;
  }
  // Undoes a date that the failed write may already have put into the set.
  doc_.GetParamSet()->GetFileInfo().lastModified = lastModified;
  // The path and the system's reason (disk full, no permission...) follow the message.
  ShowMessageText(services_.messages, message, LoadString(message) + "\n\n" + place, MT_ERROR, "");
  return false;
}

// ---------------------------------------------------------------------------------------
// Convert, Drive Info, All Default

bool CParamDocFiles::InstallConverted(std::unique_ptr<CParamSet> converted, std::unique_ptr<CConversionRecord> record) {
  if (!converted || !doc_.HasSet() || !doc_.AdoptSheet(*converted)) return false;
  // Must come before ReplaceSet, which takes the converted set and replaces the one the texts are
  // read from.
  CarryFileTexts(doc_.GetParamSet()->GetFileInfo(), converted->GetFileInfo());
  doc_.ReplaceSet(std::move(converted), std::move(record), doc_.GetPath(), true);
  return true;
}

void CParamDocFiles::ReportConversion() { ShowConversionRecord(true); }

void CParamDocFiles::OnConversionReport() { ShowConversionRecord(false); }

void CParamDocFiles::ShowConversionRecord(bool afterConversion) {
  if (!doc_.GetConversionRecord() || !services_.prompts) return;
  ISettingsStore* settings = services_.settings;
  const bool switchedOff = settings && settings->GetInt(kDocSettingsSection, kShowConversionReportSetting, 1) == 0;
  // The switch silences only the automatic report; the menu command still shows it.
  if (afterConversion && switchedOff) return;
  bool dontShowAgain = switchedOff;
  services_.prompts->ShowConversionReport(*doc_.GetConversionRecord(), dontShowAgain);
  // Written only on a change: with the setting at 0, clearing the box in the menu's report stores
  // 1 and brings the automatic report back.
  if (settings && dontShowAgain != switchedOff)
    settings->SetInt(kDocSettingsSection, kShowConversionReportSetting, dontShowAgain ? 0 : 1);
}

bool CParamDocFiles::OnConvert() {
  if (!doc_.HasSet() || !doc_.GetParamSet()->GetEdsFile() || !services_.prompts) return false;
  // No save question here: the result keeps the document's path and is marked modified, so the
  // file on disk stays until the user saves.
  doc_.CancelEdits();
  DriveChooserRequest request;
  request.caption = LoadString(STR_CONVERT_CAPTION);
  request.library = services_.library;
  request.initial =
      DriveIdentity{doc_.GetParamSet()->GetDriveTypeCode(), doc_.GetParamSet()->GetFileInfo().modelCode, 0.0};
  DriveIdentity chosen;
  if (!services_.prompts->ChooseDrive(request, chosen)) return false;
  chosen.softwareVersion = RoundToTenth(chosen.softwareVersion);
  std::unique_ptr<CParamSet> converted;
  auto record = std::make_unique<CConversionRecord>();
  {
    // The inner scope ends the wait cursor before the conversion report opens.
    CWaitCursor wait(services_.prompts);
    converted =
        ConvertSet(*doc_.GetParamSet(), chosen, services_.library, &missingFlow_, services_.messages, record.get());
  }
  if (!InstallConverted(std::move(converted), std::move(record))) return false;
  ReportConversion();
  return true;
}

void CParamDocFiles::OnDriveInfo() {
  if (!doc_.HasSet()) return;
  // Cancelling or changing nothing leaves the modified flag and title alone.
  if (EditDriveInfo(*doc_.GetParamSet(), services_.prompts) != DRIVE_INFO_CHANGED) return;
  doc_.GetParamSet()->SetDescribed(true);
  doc_.SetModifiedFlag(true);
  doc_.RefreshTitle();
}

}  // namespace korvane
