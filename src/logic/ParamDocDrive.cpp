#include "ParamDocDrive.h"

#include <algorithm>
#include <chrono>

#include "CDriveSession.h"
#include "DisplayFormat.h"
#include "EdsFile.h"
#include "MessageIds.h"
#include "NumericLocale.h"
#include "ParamConvert.h"
#include "ParamDoc.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "ParamTransfer.h"
#include "SettingsStore.h"
#include "StatusTexts.h"
#include "Strings.h"
#include "UserPrompts.h"

namespace korvane {

namespace {

// Removes the first occurrence; completions come back in queue order, so it is near the front.
void RemoveFirst(std::deque<std::string>& list, const std::string& name) {
  const auto it = std::find(list.begin(), list.end(), name);
  if (it != list.end()) list.erase(it);
}

// A raw value as the user reads it: the engineering value with its unit, or the name of an
// entry alone ("Off", not "Off s").
std::string EngineeringText(const CParamSet& set, const CParamInfo& info, double raw, const std::string& language) {
  const double value = RawToEngineering(set, &info, raw);
  const std::string text = FormatValue(set, info.GetSystemName(), value, language);
  const std::string unit = UnitText(info, language);
  const bool named = !info.IsNumerical() || text != FormatDisplay(info.GetDisplayFormat(), value);
  return unit.empty() || named ? text : text + " " + unit;
}

}  // namespace

bool WriteMayFollow(EDriveBinding binding) {
  return binding == EDriveBinding::KEPT || binding == EDriveBinding::CONVERTED_TO_WRITE;
}

CParamDocDrive::CParamDocDrive(CParamDoc& doc, const ParamDocServices& services) : doc_(doc), services_(services) {}

CParamDocDrive::~CParamDocDrive() = default;

bool CParamDocDrive::IsConnected() const { return services_.session && services_.session->IsConnected(); }

bool CParamDocDrive::IsBusy() const { return services_.session && services_.session->IsBusy(); }

void CParamDocDrive::ForgetSet() {
  // Requests still queued name parameters of the old set.
  ClearPending();
  // The copy borrows the old set's data sheet.
  driveCopy_.reset();
  driveCopyNames_.clear();
  readingIntoCopy_ = false;
}

void CParamDocDrive::ClearPending() {
  pendingReads_.clear();
  pendingWrites_.clear();
}

bool CParamDocDrive::AbandonRequestsForSave() {
  if (!services_.session) return true;
  const int abort = services_.session->AskAbortRequests(false);
  if (abort == 0) return false;
  if (abort == 2) {
    ClearPending();
    doc_.Notify(HINT_REDRAW_ALL, nullptr);
  }
  return true;
}

EDriveBinding CParamDocDrive::ConnectAndBind(EDriveCheck purpose) {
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

EDriveBinding CParamDocDrive::CheckDrive(EDriveCheck purpose) {
  if (!services_.session) return EDriveBinding::REFUSED;
  DriveIdentity drive;
  if (!services_.session->CheckDrive(true, requestRetries_, &drive)) return EDriveBinding::REFUSED;
  return Bind(drive, purpose);
}

void CParamDocDrive::UpdateDriveDiffers(const DriveIdentity& drive) {
  if (!doc_.HasSet() || !doc_.GetParamSet()->GetEdsFile()) return;
  driveDiffers_ = drive.modelCode != doc_.GetParamSet()->GetFileInfo().modelCode ||
                  drive.softwareVersion != doc_.GetParamSet()->GetEdsFile()->GetSoftwareVersion();
}

EDriveBinding CParamDocDrive::Bind(const DriveIdentity& identified, EDriveCheck purpose) {
  DriveIdentity drive = identified;
  // Versions are compared as the one-decimal numbers the sheets and files hold.
  drive.softwareVersion = RoundToTenth(drive.softwareVersion);
  const auto newSetForDrive = [&] {
    if (!doc_.Files().SaveModified() || !doc_.Files().MakeSetForDrive(drive)) return EDriveBinding::REFUSED;
    UpdateDriveDiffers(drive);
    return EDriveBinding::NEW_SET;
  };

  if (!doc_.HasSet() || doc_.GetParamSet()->GetValues().empty() || !doc_.GetParamSet()->GetEdsFile()) {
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

  if (drive.driveTypeCode != doc_.GetParamSet()->GetDriveTypeCode()) {
    if (ShowMessage(services_.messages, MSG_DIFFERENT_TYPES, MT_WARNING, 0, MB_OKCANCEL) != IDOK)
      return EDriveBinding::REFUSED;
    // The limp record belongs to the drive the file was used with; it goes only once the
    // user has agreed to leave that file.
    if (doc_.GetParamSet()->IsLimpMode()) doc_.GetParamSet()->ClearLimp();
    return newSetForDrive();
  }

  const double sheetVersion = doc_.GetParamSet()->GetEdsFile()->GetSoftwareVersion();
  driveDiffers_ =
      drive.modelCode != doc_.GetParamSet()->GetFileInfo().modelCode || drive.softwareVersion != sheetVersion;
  // An "OFF" limp record reads as 0 and must not match a drive that reports 0.
  const uint8_t limpModel = doc_.GetParamSet()->GetLimpModel();
  const double limpVersion = doc_.GetParamSet()->GetLimpSoftwareVersion();
  const bool modelMatches = drive.modelCode == doc_.GetParamSet()->GetFileInfo().modelCode ||
                            (limpModel != 0 && drive.modelCode == limpModel);
  const bool versionMatches =
      drive.softwareVersion == sheetVersion || (limpVersion != 0.0 && drive.softwareVersion == limpVersion);
  if (modelMatches && versionMatches) return EDriveBinding::KEPT;

  const int answer =
      services_.prompts ? services_.prompts->AskDifferentDrive(LoadString(STR_DIFFERENT_SUBJECT)) : DIFFERENT_CANCEL;
  if (answer == DIFFERENT_NEW_FILE) {
    doc_.CancelEdits();
    return newSetForDrive();
  }
  if (answer == DIFFERENT_CONVERT) {
    doc_.CancelEdits();
    auto record = std::make_unique<CConversionRecord>();
    std::unique_ptr<CParamSet> converted =
        ConvertSet(*doc_.GetParamSet(), drive, services_.library, doc_.Files().GetMissingSheetHandler(),
                   services_.messages, record.get());
    if (!doc_.Files().InstallConverted(std::move(converted), std::move(record))) return EDriveBinding::REFUSED;
    UpdateDriveDiffers(drive);
    if (purpose != EDriveCheck::BEFORE_WRITE) {
      doc_.Files().ReportConversion();
      return EDriveBinding::CONVERTED;
    }
    // Before a write the report is the question: it is shown even when switched off.
    const bool write = services_.prompts && doc_.GetConversionRecord() &&
                       services_.prompts->ConfirmConvertedWrite(*doc_.GetConversionRecord());
    return write ? EDriveBinding::CONVERTED_TO_WRITE : EDriveBinding::CONVERTED;
  }
  return EDriveBinding::REFUSED;
}

std::vector<std::string> CParamDocDrive::TransferNames(bool toDrive) const {
  if (!doc_.HasSet()) return {};
  return korvane::TransferNames(*doc_.GetParamSet(), toDrive);
}

std::vector<std::string> CParamDocDrive::TransferOrder(const std::vector<std::string>& names) const {
  if (!doc_.HasSet()) return names;
  return korvane::TransferOrder(*doc_.GetParamSet(), names);
}

bool CParamDocDrive::QueueRead(const std::string& name) {
  if (!doc_.HasSet() || !services_.session) return false;
  const CParamInfo* info = doc_.GetParamSet()->FindParamInfo(name);
  if (!info || !services_.session->QueueDriveRead(info, requestRetries_)) return false;
  pendingReads_.push_back(name);
  doc_.Notify(HINT_TRANSFER_STATE, info);
  return true;
}

bool CParamDocDrive::QueueWrite(const std::string& name) {
  if (!doc_.HasSet() || !doc_.GetParamSet()->FindParamInfo(name)) return false;
  return QueueWriteRaw(name, doc_.GetParamSet()->GetRawForDrive(name));
}

bool CParamDocDrive::QueueWriteRaw(const std::string& name, double raw) {
  if (!doc_.HasSet() || !services_.session) return false;
  const CParamInfo* info = doc_.GetParamSet()->FindParamInfo(name);
  if (!info) return false;
  if (!services_.session->QueueDriveWrite(doc_.GetParamSet()->GetDriveTypeCode(), info, raw, storeWrites_,
                                          requestRetries_))
    return false;
  pendingWrites_.push_back(name);
  if (storeWrites_) storeRegisters_[info->GetModbusAddress()] = name;
  doc_.Notify(HINT_TRANSFER_STATE, info);
  return true;
}

void CParamDocDrive::ResetTransferOutcome() {
  outcome_ = TransferOutcome{};
  storeRegisters_.clear();
}

bool CParamDocDrive::ReportUnstored() {
  if (outcome_.unstored.empty()) return false;
  std::string text = LoadString(MSG_VALUES_NOT_STORED);
  for (const TransferOutcome::Unstored& u : outcome_.unstored)
    text += "\n" + (doc_.HasSet() ? LongNameOf(*doc_.GetParamSet(), u.name, doc_.GetDisplayLanguage()) : u.name) +
            FormatC(" (%d)", u.status);
  ShowMessageText(services_.messages, MSG_VALUES_NOT_STORED, text, MT_ERROR, LoadString(STR_COMMS_ERROR));
  return true;
}

int CParamDocDrive::ProcessCompletions() {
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
  // Nothing can come back any more: a store that was not refused was done.
  FinishAwaitingStores(EStoreOutcome::STORED, "");
  return 0;
}

int CParamDocDrive::TakeCompletions(CDriveSession* session) {
  // The values known belong to the drive they were read from; another drive starts afresh.
  if (const std::string key = DriveKey(); key != knownFor_) {
    driveValues_.clear();
    knownFor_ = key;
  }
  while (doc_.HasSet()) {
    CCommsRequest request;
    if (session->NextCompletion(request) != 1) break;
    if (request.tag == kTagEEProm) {
      // Only refused stores come back; the write before it went through.
      const auto awaiting = std::find_if(awaitingStores_.begin(), awaitingStores_.end(), [&](const AwaitingStore& a) {
        return a.reg == static_cast<int>(request.value);
      });
      if (awaiting != awaitingStores_.end()) {
        awaiting->entry.store = EStoreOutcome::NOT_STORED;
        awaiting->entry.storeReason = StatusText(request.status);
        if (services_.history) services_.history->Record(awaiting->entry);
        awaitingStores_.erase(awaiting);
      }
      const auto it = storeRegisters_.find(static_cast<int>(request.value));
      outcome_.unstored.push_back(
          {it != storeRegisters_.end() ? it->second : FormatC("register %d", static_cast<int>(request.value)),
           request.status});
      continue;
    }
    // The document's requests run in queue order, a store right after its write: whatever
    // completes after a write ran after its store, and a store refused would have come first.
    FinishAwaitingStores(EStoreOutcome::STORED, "");
    const CParamInfo* info = doc_.GetParamSet()->FindParamInfo(request.tag);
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
      doc_.Notify(HINT_REDRAW_ALL, nullptr);
      std::string name;
      if (!info || !info->GetLongName(doc_.GetDisplayLanguage(), name)) name = request.tag;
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
      driveValues_[request.tag] = request.value;
      RemoveFirst(pendingReads_, request.tag);
    } else if (request.isRead) {
      changed = doc_.GetParamSet()->SetValueFromDrive(request.tag, request.value);
      if (changed) doc_.SetModifiedFlag(true);
      NoteDriveValue(request.tag, request.value);
      RemoveFirst(pendingReads_, request.tag);
    } else {
      // The drive took the value written (a write's request carries the raw value sent).
      if (info) NoteWritten(*info, request.value);
      NoteDriveValue(request.tag, request.value);
      RemoveFirst(pendingWrites_, request.tag);
    }
    if (info) doc_.Notify(changed ? HINT_READ_CHANGED : HINT_TRANSFER_STATE, info);
  }
  return 0;
}

void CParamDocDrive::FinishTransfer(bool toDrive) {
  if (!doc_.HasSet()) return;
  doc_.GetParamSet()->StampTransfer(toDrive);
  doc_.SetModifiedFlag(true);
  if (!toDrive && !driveDiffers_ && doc_.GetParamSet()->IsLimpMode()) {
    doc_.GetParamSet()->ClearLimp();
    doc_.RefreshTitle();
  }
}

void CParamDocDrive::NoteDriveValue(const std::string& name, double raw) {
  if (driveCopy_ && driveCopyNames_.count(name)) driveCopy_->SetValueFromDrive(name, raw);
  driveValues_[name] = raw;
}

std::string CParamDocDrive::DriveKey() const {
  if (!services_.session) return "";
  const DriveIdentity id = services_.session->GetDriveIdentity();
  return HistoryLinkText(services_.session->GetConnection()) +
         FormatC("|%d|%d|%.1f", id.driveTypeCode, id.modelCode, id.softwareVersion);
}

void CParamDocDrive::NoteWritten(const CParamInfo& info, double raw) {
  if (!services_.history || !services_.session || !doc_.HasSet()) return;
  const CParamSet& set = *doc_.GetParamSet();
  const std::string& language = doc_.GetDisplayLanguage();
  const DriveConnectionChoice& connection = services_.session->GetConnection();
  WriteHistoryEntry e;
  e.time = IsoUtcTime(std::chrono::system_clock::now());
  e.link = HistoryLinkText(connection);
  e.settingsJson = ConnectionSettingsJson(connection);
  e.drive = services_.session->GetDriveIdentity();
  e.driveTypeName = set.GetEdsFile() ? set.GetEdsFile()->GetDriveTypeName() : set.GetFileInfo().driveTypeName;
  e.param = info.GetSystemName();
  if (const auto known = driveValues_.find(e.param); known != driveValues_.end())
    e.before = EngineeringText(set, info, known->second, language);
  e.written = EngineeringText(set, info, raw, language);
  if (!doc_.GetPath().empty()) e.file = doc_.GetPath();
  if (storeRegisters_.count(info.GetModbusAddress())) {
    awaitingStores_.push_back({std::move(e), info.GetModbusAddress()});
    return;
  }
  services_.history->Record(e);
}

void CParamDocDrive::FinishAwaitingStores(EStoreOutcome outcome, const std::string& reason) {
  for (AwaitingStore& a : awaitingStores_) {
    a.entry.store = outcome;
    a.entry.storeReason = reason;
    if (services_.history) services_.history->Record(a.entry);
  }
  awaitingStores_.clear();
}

bool CParamDocDrive::DriveCopyHolds(const std::string& name) const {
  return GetDriveCopy() && driveCopyNames_.count(name) != 0;
}

bool CParamDocDrive::StartDriveCopy() {
  driveCopy_.reset();
  driveCopyNames_.clear();
  readingIntoCopy_ = false;
  if (!doc_.HasSet() || !doc_.GetParamSet()->GetEdsFile()) return false;
  auto copy = std::make_unique<CParamSet>(doc_.GetParamSet()->GetLibrary());
  // No library in the lease: the copy never outlives the set whose sheet it borrows.
  copy->Adopt(CSheetLease(nullptr, doc_.GetParamSet()->GetEdsFile()), doc_.GetParamSet()->GetFileInfo(),
              doc_.GetParamSet()->GetValues(), doc_.GetParamSet()->IsDescribed());
  driveCopy_ = std::move(copy);
  readingIntoCopy_ = true;
  return true;
}

void CParamDocDrive::EndDriveCopy(bool complete) {
  readingIntoCopy_ = false;
  if (complete) return;
  driveCopy_.reset();
  driveCopyNames_.clear();
}

void CParamDocDrive::StopTransferBetweenRequests() {
  if (!services_.session) return;
  services_.session->StopBetweenRequests();
  // The names still shown as pending belong to requests that will not run; the few that
  // still complete are taken like any other.
  ClearPending();
  doc_.Notify(HINT_REDRAW_ALL, nullptr);
}

void CParamDocDrive::OnStopComms() {
  if (services_.session) services_.session->FlushRequests();
  ClearPending();
  doc_.Notify(HINT_REDRAW_ALL, nullptr);
  if (services_.session) {
    // A store dropped with the queue was never asked of the drive; refused ones still come back.
    TakeCompletions(services_.session);
    FinishAwaitingStores(EStoreOutcome::NOT_STORED, "not confirmed: communications were stopped");
  }
  ProcessCompletions();
}

}  // namespace korvane
