#pragma once
// Scripted stand-ins for the user, the views, the frame and the drive of the parameter
// document, and a fixture that wires them to a real library and drive session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CDriveSession.h"
#include "ChannelHolder.h"
#include "CommsChannel.h"
#include "DocSheets.h"
#include "DriveInfo.h"
#include "EdsLibrary.h"
#include "MissingSheet.h"
#include "ParamDoc.h"
#include "ParamSet.h"
#include "Radix.h"
#include "SettingsStore.h"
#include "TempDir.h"
#include "UserPrompts.h"

namespace korvane::testing {

using korvane::test::TempDir;

// Every question is answered from a script; a question without a scripted answer fails
// the test and is answered with Cancel.
class ScriptedDocPrompts : public IUserPrompts, public IParamDocPrompts {
 public:
  struct Shown {
    int number;
    MessageBoxSpec box;
  };

  // IUserPrompts
  int ShowMessageBox(int number, const MessageBoxSpec& box) override {
    shown.push_back({number, box});
    auto it = answers.find(number);
    if (it != answers.end() && !it->second.empty()) {
      const int a = it->second.front();
      it->second.pop_front();
      return a;
    }
    if (box.flags == MB_OK) return IDOK;
    ADD_FAILURE() << "unscripted question " << number;
    return IDCANCEL;
  }
  int ShowDontShowAgain(int messageNumber, int checkTextNumber, int titleNumber, bool* dontShowAgain) override {
    dontShowAgainShown.push_back({messageNumber, checkTextNumber, titleNumber});
    if (dontShowAgainAnswers.empty()) {
      ADD_FAILURE() << "unscripted don't-show-again " << messageNumber;
      return IDCANCEL;
    }
    auto [answer, checked] = dontShowAgainAnswers.front();
    dontShowAgainAnswers.pop_front();
    if (dontShowAgain) *dontShowAgain = answer == IDOK && checked;
    return answer;
  }

  // IMissingSheetPrompts
  void WarningBeep() override { ++beeps; }
  int RunNoEdsDialog(const CNoEdsOffer& offer, int& chosen) override {
    noEdsOffers.push_back(offer);
    if (noEdsAnswers.empty()) {
      ADD_FAILURE() << "unscripted No EDS dialog";
      return IDCANCEL;
    }
    auto [result, index] = noEdsAnswers.front();
    noEdsAnswers.pop_front();
    if (index >= 0) chosen = index;
    return result;
  }

  // IParamDocPrompts
  bool AskOpenPath(const std::string& filter, const std::string& initialFile, std::string& path) override {
    openRequests.push_back({filter, initialFile});
    return Next(openAnswers, path, "open path");
  }
  bool AskSavePath(const std::string& filter, const std::string& defaultExtension, const std::string& initialFile,
                   std::string& path) override {
    saveRequests.push_back({filter, initialFile});
    EXPECT_EQ(defaultExtension, "kpf");
    return Next(saveAnswers, path, "save path");
  }
  bool ChooseDrive(const DriveChooserRequest& request, DriveIdentity& chosen) override {
    chooserRequests.push_back(request);
    return Next(chooserAnswers, chosen, "drive chooser");
  }
  int AskDifferentDrive(const std::string& subject) override {
    differentSubjects.push_back(subject);
    if (differentAnswers.empty()) {
      ADD_FAILURE() << "unscripted Different X";
      return DIFFERENT_CANCEL;
    }
    const int a = differentAnswers.front();
    differentAnswers.pop_front();
    return a;
  }
  bool RunDriveInfoDialog(CDriveInfoForm& form) override {
    driveInfoForms.push_back(form);
    if (driveInfoEdits.empty()) {
      ADD_FAILURE() << "unscripted Drive Information dialog";
      return false;
    }
    auto edit = std::move(driveInfoEdits.front());
    driveInfoEdits.pop_front();
    return edit(form);
  }
  void ShowTextLimit(int controlId, int limit) override { textLimits.push_back({controlId, limit}); }
  void SetWaitCursor(bool on) override { waitCursor.push_back(on); }
  // The report is recorded with the box's state as it came in; a scripted answer sets it.
  void ShowConversionReport(const CConversionRecord& record, bool& dontShowAgain) override {
    reports.push_back({record, dontShowAgain});
    if (!reportAnswers.empty()) {
      dontShowAgain = reportAnswers.front();
      reportAnswers.pop_front();
    }
  }

  // The report as the question before a write: recorded, answered as scripted (no by default).
  bool ConfirmConvertedWrite(const CConversionRecord& record) override {
    writeConfirmations.push_back(record);
    if (confirmWriteAnswers.empty()) return false;
    const bool answer = confirmWriteAnswers.front();
    confirmWriteAnswers.pop_front();
    return answer;
  }

  std::vector<int> Numbers() const {
    std::vector<int> n;
    for (const Shown& s : shown) n.push_back(s.number);
    return n;
  }

  std::vector<Shown> shown;
  std::map<int, std::deque<int>> answers;
  std::vector<std::vector<int>> dontShowAgainShown;
  std::deque<std::pair<int, bool>> dontShowAgainAnswers;
  int beeps = 0;
  std::vector<CNoEdsOffer> noEdsOffers;
  std::deque<std::pair<int, int>> noEdsAnswers;                                 // result, chosen index (-1: keep)
  std::vector<std::pair<std::string, std::string>> openRequests, saveRequests;  // filter, initial file
  std::deque<std::optional<std::string>> openAnswers, saveAnswers;
  std::vector<DriveChooserRequest> chooserRequests;
  std::deque<std::optional<DriveIdentity>> chooserAnswers;
  std::vector<std::string> differentSubjects;
  std::deque<int> differentAnswers;
  std::vector<CDriveInfoForm> driveInfoForms;
  std::deque<std::function<bool(CDriveInfoForm&)>> driveInfoEdits;
  std::vector<std::pair<int, int>> textLimits;
  std::vector<bool> waitCursor;
  std::vector<std::pair<CConversionRecord, bool>> reports;
  std::deque<bool> reportAnswers;
  std::vector<CConversionRecord> writeConfirmations;
  std::deque<bool> confirmWriteAnswers;

 private:
  template <class T>
  bool Next(std::deque<std::optional<T>>& q, T& out, const char* what) {
    if (q.empty()) {
      ADD_FAILURE() << "unscripted " << what;
      return false;
    }
    std::optional<T> a = q.front();
    q.pop_front();
    if (!a) return false;
    out = *a;
    return true;
  }
};

class RecordingObserver : public IParamDocObserver {
 public:
  void OnDocUpdate(int hint, const CParamInfo* info) override {
    hints.push_back({hint, info ? info->GetSystemName() : std::string()});
  }
  void CancelEdit() override { ++cancelEdits; }
  bool SetViewLanguage(const CEdsFile&) override {
    ++adoptions;
    return acceptSheets;
  }
  int Count(int hint) const {
    int n = 0;
    for (const auto& h : hints) n += h.first == hint;
    return n;
  }

  std::vector<std::pair<int, std::string>> hints;
  int cancelEdits = 0;
  int adoptions = 0;
  bool acceptSheets = true;
};

class RecordingFrame : public IParamDocFrame {
 public:
  void UpdateTitle(const ParamDocTitle& title) override { titles.push_back(title); }
  void SetReplaced() override { ++setReplacements; }
  void ShowConnectedToolbar() override { ++connectedToolbars; }
  bool IsParamWindowMode() const override { return paramWindow; }

  std::vector<ParamDocTitle> titles;
  int setReplacements = 0;
  int connectedToolbars = 0;
  bool paramWindow = true;
};

// The connection dialog and the Checking Connection wait, without windows.
class ScriptedConnection : public IDrivePrompts {
 public:
  bool RunConnectionDialog(DriveConnectionChoice& choice) override {
    ++dialogs;
    if (!accept || accepts == 0) return false;
    if (accepts > 0) --accepts;
    choice.kind = COMMS_KIND_MODBUS_TCP;
    choice.tcpAddress = "127.0.0.1";
    return true;
  }
  void SetWaitCursor(bool) override {}
  int ShowCheckingConnection(const std::function<int()>& poll) override {
    for (int i = 0; i < 5000; ++i) {
      const int r = poll();
      if (r != kIdentifyRunning) return r;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return kCheckCancelled;
  }

  bool accept = true;
  int accepts = -1;  // OKs left before the dialog is cancelled; -1 for no end
  int dialogs = 0;
};

// A drive as a register table behind a real channel and worker thread. Registers can be
// made to fail with a status, and the link can be held so that requests stay pending.
class FakeDriveChannel : public CCommsChannel {
 public:
  explicit FakeDriveChannel(const CCommsSettings& settings) : CCommsChannel(settings) { StartWorker(); }
  ~FakeDriveChannel() override {
    Release();
    StopWorker();
  }

  void Set(int reg, double value) {
    std::lock_guard<std::mutex> g(m_);
    values_[reg] = value;
  }
  // The link goes down: nothing more can be queued.
  void DropLink() { CloseLink(); }
  double Get(int reg) {
    std::lock_guard<std::mutex> g(m_);
    return values_[reg];
  }
  bool Has(int reg) {
    std::lock_guard<std::mutex> g(m_);
    return values_.count(reg) != 0;
  }
  void Fail(int reg, int status) {
    std::lock_guard<std::mutex> g(m_);
    failures_[reg] = status;
  }
  void Hold() {
    std::lock_guard<std::mutex> g(m_);
    held_ = true;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> g(m_);
      held_ = false;
    }
    cv_.notify_all();
  }
  std::vector<CCommsRequest> Executed() {
    std::lock_guard<std::mutex> g(m_);
    return executed_;
  }
  // Identity registers: Drive Id = type * 256 + model; the version packed in base 16 for
  // types 1, 2 and 5 and in base 10 for the others.
  void SetIdentity(int type, int model, double version) {
    Set(40613, type * 256 + model);
    const int major = static_cast<int>(version);
    const int minor = static_cast<int>((version - major) * 10 + 0.5);
    const int base = (type == 1 || type == 2 || type == 5) ? 16 : 10;
    Set(CCommsClient::SoftwareVersionRegister(type), major * base + minor);
  }

 protected:
  int Execute(CCommsRequest& request) override {
    std::unique_lock<std::mutex> g(m_);
    cv_.wait_for(g, std::chrono::seconds(10), [this] { return !held_; });
    executed_.push_back(request);
    if (auto f = failures_.find(request.reg); f != failures_.end()) return f->second;
    if (!request.isRead) {
      values_[request.reg] = request.value;
      return 0;
    }
    auto it = values_.find(request.reg);
    if (it == values_.end()) return 2;
    request.value = it->second;
    return 0;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool held_ = false;
  std::map<int, double> values_;
  std::map<int, int> failures_;
  std::vector<CCommsRequest> executed_;
};

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The library of the document tests:
//   type 5 "Doc Drive": 1.0 (models 1 "0.75", 2 "1.5"), 2.0 (1 "0.80", 2 "1.5"),
//                       2.5 (1 "0.80", 2 "1.5"), 3.0 (1 "0.80", 2 "1.5", 3 "4.0")
//   type 6 "Other Drive": 1.0 (model 1 "7.5")
//   type 8 "Broken Drive": 1.0 (model 1), a body the reader rejects
inline void WriteDocLibrary(const std::string& dir) {
  WriteText(dir + "/doc_10.kpe", SheetText(DocSheet(1.0, {{1, "0.75", "Small"}, {2, "1.5", "Large"}})));
  WriteText(dir + "/doc_20.kpe", SheetText(DocSheet(2.0, {{1, "0.80", "Small"}, {2, "1.5", "Large"}})));
  WriteText(dir + "/doc_25.kpe", SheetText(DocSheet(2.5, {{1, "0.80", "Small"}, {2, "1.5", "Large"}})));
  WriteText(dir + "/doc_30.kpe",
            SheetText(DocSheet(3.0, {{1, "0.80", "Small"}, {2, "1.5", "Large"}, {3, "4.0", "Huge"}})));
  SheetSpec other = DocSheet(1.0, {{1, "7.5", "Other"}});
  other.driveType = 6;
  other.typeName = "Other Drive";
  WriteText(dir + "/other_10.kpe", SheetText(other));
  SheetSpec broken = DocSheet(1.0, {{1, "1", "Broken"}});
  broken.driveType = 8;
  broken.typeName = "Broken Drive";
  broken.corruptBody = true;
  WriteText(dir + "/broken_10.kpe", SheetText(broken));
}

// A document with scripted prompts, recording views and frame, a real library over the
// test sheets and a real drive session whose channel is a FakeDriveChannel.
class DocFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRadixText(".");
    SetNumericLocaleTo(ENumericLocale::ENGLISH);
    sheetDir_ = std::make_unique<TempDir>();
    WriteDocLibrary(sheetDir_->Path());
    ASSERT_TRUE(library.Scan(sheetDir_->Path()));
    session = std::make_unique<CDriveSession>(holder, &prompts, &connection);
    session->SetChannelSource([this](const CCommsSettings& s) {
      channel = std::make_unique<FakeDriveChannel>(s);
      channel->SetIdentity(driveType, driveModel, driveVersion);
      for (const auto& [reg, value] : driveValues) channel->Set(reg, value);
      return channel.get();
    });
    session->SetWaiter(&shortWaits);
    MakeDoc();
  }
  void TearDown() override {
    doc.reset();
    session.reset();
    channel.reset();
  }

  void MakeDoc() {
    ParamDocServices services;
    services.library = &library;
    services.session = session.get();
    services.messages = &prompts;
    services.prompts = &prompts;
    services.settings = &settings;
    services.frame = &frame;
    doc = std::make_unique<CParamDoc>(services);
    doc->AddObserver(&view);
  }

  // Connects to the fake drive (no dialog); the identity comes from driveType & co.
  void Connect() {
    DriveConnectionChoice choice;
    choice.kind = COMMS_KIND_MODBUS_TCP;
    choice.tcpAddress = "127.0.0.1";
    ASSERT_TRUE(session->Connect(choice));
  }

  // A fresh set for a drive identity, saved under `name` so that it is a described file.
  std::string SavedFile(const std::string& name, DriveIdentity id = {5, 1, 1.0}) {
    EXPECT_TRUE(doc->Files().MakeSetForDrive(id));
    const std::string path = files.File(name);
    EXPECT_TRUE(doc->Files().SaveToPath(path));
    return path;
  }

  // Polls until the document has nothing outstanding (bounded).
  int DrainCompletions() {
    int n = 0;
    for (int i = 0; i < 5000; ++i) {
      n = doc->Drive().ProcessCompletions();
      if (n <= 0) return n;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "requests still outstanding";
    return n;
  }

  std::unique_ptr<TempDir> sheetDir_;
  TempDir files;
  CEdsLibrary library;
  CChannelHolder holder;
  // The session's quiet identification polls nap 1 ms instead of 100.
  struct ShortWaiter : CSleepingWaiter {
    ShortWaiter() : CSleepingWaiter(1) {}
    void WaitMs(int) override { CSleepingWaiter::WaitMs(1); }
  } shortWaits;
  std::unique_ptr<CDriveSession> session;
  std::unique_ptr<FakeDriveChannel> channel;
  ScriptedDocPrompts prompts;
  ScriptedConnection connection;
  RecordingObserver view;
  RecordingFrame frame;
  CMemorySettings settings;
  std::unique_ptr<CParamDoc> doc;

  int driveType = 5, driveModel = 1;
  double driveVersion = 1.0;
  std::map<int, double> driveValues;
};

}  // namespace korvane::testing
