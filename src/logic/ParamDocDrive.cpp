// The document's side of the connected drive: binding the set to it and the transfers.
#include <algorithm>

#include "CDriveSession.h"
#include "MessageIds.h"
#include "NumericLocale.h"
#include "ParamConvert.h"
#include "ParamDoc.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "ParamTransfer.h"
#include "SettingsStore.h"
#include "Strings.h"
#include "UserPrompts.h"

namespace korvane {

namespace {

// Removes the first occurrence; completions come back in queue order, so it is near the front.
void RemoveFirst(std::deque<std::string>& list, const std::string& name) {
  const auto it = std::find(list.begin(), list.end(), name);
  if (it != list.end()) list.erase(it);
}

}  // namespace

bool WriteMayFollow(EDriveBinding binding) {
  return binding == EDriveBinding::KEPT || binding == EDriveBinding::CONVERTED_TO_WRITE;
}

EDriveBinding CParamDoc::ConnectAndBind(EDriveCheck purpose) {
  CDriveSession* session = services_.session;
  if (!session) return EDriveBinding::REFUSED;
  const bool wasConnected = session->IsConnected();
  // A check that fails says why and shows the dialog again with what was typed.
  DriveIdentity drive;
  const EDriveBinding binding =
      session->ConnectAndCheck(requestRetries_, &drive) ? Bind(drive, purpose) : EDriveBinding::REFUSED;
  if (binding == EDriveBinding::REFUSED) {
    if (!wasConnected) session->Disconnect();
  } else if (services_.frame) {
    services_.frame->ShowConnectedToolbar();
  }
  return binding;
}

EDriveBinding CParamDoc::CheckDrive(EDriveCheck purpose) {
  if (!services_.session) return EDriveBinding::REFUSED;
  DriveIdentity drive;
  if (!services_.session->CheckDrive(true, requestRetries_, &drive)) return EDriveBinding::REFUSED;
  return Bind(drive, purpose);
}

void CParamDoc::UpdateDriveDiffers(const DriveIdentity& drive) {
  if (!set_ || !set_->GetEdsFile()) return;
  driveDiffers_ = drive.modelCode != set_->GetFileInfo().modelCode ||
                  drive.softwareVersion != set_->GetEdsFile()->GetSoftwareVersion();
}

EDriveBinding CParamDoc::Bind(const DriveIdentity& identified, EDriveCheck purpose) {
  DriveIdentity drive = identified;
  // Versions are compared as the one-decimal numbers the sheets and files hold.
  drive.softwareVersion = RoundToTenth(drive.softwareVersion);
  const auto newSetForDrive = [&] {
    if (!SaveModified() || !MakeSetForDrive(drive)) return EDriveBinding::REFUSED;
    UpdateDriveDiffers(drive);
    return EDriveBinding::NEW_SET;
  };

  if (!set_ || set_->GetValues().empty() || !set_->GetEdsFile()) {
    ISettingsStore* settings = services_.settings;
    if (!settings || settings->GetInt(kDocSettingsSection, kAlwaysCreateSetting, 0) != 1) {
      bool dontShowAgain = false;
      const int answer = services_.messages ? services_.messages->ShowDontShowAgain(MSG_NO_FILE_OPEN, STR_ALWAYS_CREATE,
                                                                                    0, &dontShowAgain)
                                            : 0;
      if (answer == IDOK && dontShowAgain && settings) settings->SetInt(kDocSettingsSection, kAlwaysCreateSetting, 1);
      if (answer != IDOK) return EDriveBinding::REFUSED;
    }
    return newSetForDrive();
  }

  if (drive.driveTypeCode != set_->GetDriveTypeCode()) {
    if (ShowMessage(services_.messages, MSG_DIFFERENT_TYPES, MT_WARNING, 0, MB_OKCANCEL) != IDOK)
      return EDriveBinding::REFUSED;
    // The limp record belongs to the drive the file was used with; it goes only once the
    // user has agreed to leave that file.
    if (set_->IsLimpMode()) set_->ClearLimp();
    return newSetForDrive();
  }

  const double sheetVersion = set_->GetEdsFile()->GetSoftwareVersion();
  driveDiffers_ = drive.modelCode != set_->GetFileInfo().modelCode || drive.softwareVersion != sheetVersion;
  // An "OFF" limp record reads as 0 and must not match a drive that reports 0.
  const uint8_t limpModel = set_->GetLimpModel();
  const double limpVersion = set_->GetLimpSoftwareVersion();
  const bool modelMatches =
      drive.modelCode == set_->GetFileInfo().modelCode || (limpModel != 0 && drive.modelCode == limpModel);
  const bool versionMatches =
      drive.softwareVersion == sheetVersion || (limpVersion != 0.0 && drive.softwareVersion == limpVersion);
  if (modelMatches && versionMatches) return EDriveBinding::KEPT;

  const int answer =
      services_.prompts ? services_.prompts->AskDifferentDrive(LoadString(STR_DIFFERENT_SUBJECT)) : DIFFERENT_CANCEL;
  if (answer == DIFFERENT_NEW_FILE) {
    CancelEdits();
    return newSetForDrive();
  }
  if (answer == DIFFERENT_CONVERT) {
    CancelEdits();
    auto record = std::make_unique<CConversionRecord>();
    std::unique_ptr<CParamSet> converted =
        ConvertSet(*set_, drive, services_.library, &missingFlow_, services_.messages, record.get());
    if (!InstallConverted(std::move(converted), std::move(record))) return EDriveBinding::REFUSED;
    UpdateDriveDiffers(drive);
    if (purpose != EDriveCheck::BEFORE_WRITE) {
      ReportConversion();
      return EDriveBinding::CONVERTED;
    }
    // Before a write the report is the question: it is shown even when switched off.
    const bool write = services_.prompts && conversion_ && services_.prompts->ConfirmConvertedWrite(*conversion_);
    return write ? EDriveBinding::CONVERTED_TO_WRITE : EDriveBinding::CONVERTED;
  }
  return EDriveBinding::REFUSED;
}

std::vector<std::string> CParamDoc::TransferNames(bool toDrive) const {
  if (!set_) return {};
  return korvane::TransferNames(*set_, toDrive);
}

std::vector<std::string> CParamDoc::TransferOrder(const std::vector<std::string>& names) const {
  if (!set_) return names;
  return korvane::TransferOrder(*set_, names);
}

bool CParamDoc::QueueRead(const std::string& name) {
  if (!set_ || !services_.session) return false;
  const CParamInfo* info = set_->FindParamInfo(name);
  if (!info || !services_.session->QueueDriveRead(info, requestRetries_)) return false;
  pendingReads_.push_back(name);
  Notify(HINT_TRANSFER_STATE, info);
  return true;
}

bool CParamDoc::QueueWrite(const std::string& name) {
  if (!set_ || !set_->FindParamInfo(name)) return false;
  return QueueWriteRaw(name, set_->GetRawForDrive(name));
}

bool CParamDoc::QueueWriteRaw(const std::string& name, double raw) {
  if (!set_ || !services_.session) return false;
  const CParamInfo* info = set_->FindParamInfo(name);
  if (!info) return false;
  if (!services_.session->QueueDriveWrite(set_->GetDriveTypeCode(), info, raw, storeWrites_, requestRetries_))
    return false;
  pendingWrites_.push_back(name);
  if (storeWrites_) storeRegisters_[info->GetModbusAddress()] = name;
  Notify(HINT_TRANSFER_STATE, info);
  return true;
}

void CParamDoc::ResetTransferOutcome() {
  outcome_ = TransferOutcome{};
  storeRegisters_.clear();
}

bool CParamDoc::ReportUnstored() {
  if (outcome_.unstored.empty()) return false;
  std::string text = LoadString(MSG_VALUES_NOT_STORED);
  for (const TransferOutcome::Unstored& u : outcome_.unstored)
    text += "\n" + (set_ ? LongNameOf(*set_, u.name, displayLanguage_) : u.name) + FormatC(" (%d)", u.status);
  ShowMessageText(services_.messages, MSG_VALUES_NOT_STORED, text, MT_ERROR, LoadString(STR_COMMS_ERROR));
  return true;
}

int CParamDoc::ProcessCompletions() {
  CDriveSession* session = services_.session;
  if (!session) return 0;
  // A request that completes after the last completion was taken no longer counts as
  // outstanding: once nothing is, the completions are taken once more, so that the end of
  // a transfer cannot leave a refused store behind.
  for (int pass = 0; pass < 2; ++pass) {
    if (TakeCompletions(session) < 0) return -1;
    const int outstanding = session->CountOutstanding();
    if (outstanding > 0) return outstanding;
  }
  return 0;
}

int CParamDoc::TakeCompletions(CDriveSession* session) {
  while (set_) {
    CCommsRequest request;
    if (session->NextCompletion(request) != 1) break;
    if (request.tag == kTagEEProm) {
      // Only refused stores come back; the write before it went through.
      const auto it = storeRegisters_.find(static_cast<int>(request.value));
      outcome_.unstored.push_back(
          {it != storeRegisters_.end() ? it->second : FormatC("register %d", static_cast<int>(request.value)),
           request.status});
      continue;
    }
    const CParamInfo* info = set_->FindParamInfo(request.tag);
    if (request.setAside.Any()) outcome_.setAside.push_back({request.tag, request.status, request.setAside});
    if (request.status != 0) {
      // A write that failed may or may not have reached the drive.
      if (!request.isRead) driveCopyNames_.erase(request.tag);
      outcome_.failedName = request.tag;
      outcome_.failedStatus = request.status;
      outcome_.failedSetAside = request.setAside;
      const int message = CDriveSession::CommsErrorMessage(request.status);
      session->FlushRequests();
      ClearPending();
      Notify(HINT_REDRAW_ALL, nullptr);
      std::string name;
      if (!info || !info->GetLongName(displayLanguage_, name)) name = request.tag;
      std::string text = LoadString(message) + " " + name;
      if (message == MSG_COMMS_ERROR_OTHER) text += "\n\n" + LoadString(STR_CHECK_CONNECTIONS);
      const std::string title = LoadString(STR_COMMS_ERROR) + FormatC(" %d", request.status);
      ShowMessageText(services_.messages, message, text, MT_ERROR, title);
      return -1;
    }
    ++outcome_.completed;
    bool changed = false;
    if (request.isRead && readingIntoCopy_ && driveCopy_) {
      // Compare with Drive: the document's values stay as they are.
      driveCopy_->SetValueFromDrive(request.tag, request.value);
      driveCopyNames_.insert(request.tag);
      RemoveFirst(pendingReads_, request.tag);
    } else if (request.isRead) {
      changed = set_->SetValueFromDrive(request.tag, request.value);
      if (changed) modified_ = true;
      NoteDriveValue(request.tag, request.value);
      RemoveFirst(pendingReads_, request.tag);
    } else {
      // The drive took the value written (a write's request carries the raw value sent).
      NoteDriveValue(request.tag, request.value);
      RemoveFirst(pendingWrites_, request.tag);
    }
    if (info) Notify(changed ? HINT_READ_CHANGED : HINT_TRANSFER_STATE, info);
  }
  return 0;
}

void CParamDoc::FinishTransfer(bool toDrive) {
  if (!set_) return;
  set_->StampTransfer(toDrive);
  modified_ = true;
  if (!toDrive && !driveDiffers_ && set_->IsLimpMode()) {
    set_->ClearLimp();
    RefreshTitle();
  }
}

void CParamDoc::NoteDriveValue(const std::string& name, double raw) {
  if (driveCopy_ && driveCopyNames_.count(name)) driveCopy_->SetValueFromDrive(name, raw);
}

bool CParamDoc::DriveCopyHolds(const std::string& name) const {
  return GetDriveCopy() && driveCopyNames_.count(name) != 0;
}

bool CParamDoc::StartDriveCopy() {
  driveCopy_.reset();
  driveCopyNames_.clear();
  readingIntoCopy_ = false;
  if (!set_ || !set_->GetEdsFile()) return false;
  auto copy = std::make_unique<CParamSet>(set_->GetLibrary());
  // No library in the lease: the copy never outlives the set whose sheet it borrows.
  copy->Adopt(CSheetLease(nullptr, set_->GetEdsFile()), set_->GetFileInfo(), set_->GetValues(), set_->IsDescribed());
  driveCopy_ = std::move(copy);
  readingIntoCopy_ = true;
  return true;
}

void CParamDoc::EndDriveCopy(bool complete) {
  readingIntoCopy_ = false;
  if (complete) return;
  driveCopy_.reset();
  driveCopyNames_.clear();
}

void CParamDoc::StopTransferBetweenRequests() {
  if (!services_.session) return;
  services_.session->StopBetweenRequests();
  // The names still shown as pending belong to requests that will not run; the few that
  // still complete are taken like any other.
  ClearPending();
  Notify(HINT_REDRAW_ALL, nullptr);
}

void CParamDoc::OnStopComms() {
  if (services_.session) services_.session->FlushRequests();
  ClearPending();
  Notify(HINT_REDRAW_ALL, nullptr);
  ProcessCompletions();
}

}  // namespace korvane
