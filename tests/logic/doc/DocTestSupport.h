#pragma once
// Scripted stand-ins for the user, the views, the frame and the drive of the parameter
// document, and a fixture that wires them to a real library and drive session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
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
#include "FakeChannel.h"
#include "MissingSheet.h"
#include "ParamDoc.h"
#include "ParamSet.h"
#include "Radix.h"
#include "ScriptedDocPrompts.h"
#include "ScriptedPrompts.h"
#include "SettingsStore.h"
#include "TempDir.h"
#include "TransferController.h"
#include "UserPrompts.h"
#include "WriteHistory.h"

namespace korvane::testing {

using korvane::test::TempDir;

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
// test sheets and a real drive session whose channel is a FakeChannel.
class DocFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRadixText(".");
    SetNumericLocaleTo(ENumericLocale::ENGLISH);
    sheetDir_ = std::make_unique<TempDir>();
    WriteDocLibrary(sheetDir_->Path());
    ASSERT_TRUE(library.Scan(sheetDir_->Path()));
    // The connection dialog picks the fake drive, and the Checking Connection wait gives up
    // after 5000 polls.
    connection.choice.kind = COMMS_KIND_MODBUS_TCP;
    connection.choice.tcpAddress = "127.0.0.1";
    connection.maxTicks = 5000;
    session = std::make_unique<CDriveSession>(holder, &prompts, &connection);
    session->SetChannelSource([this](const CCommsSettings& s) {
      channel = std::make_unique<FakeChannel>(s);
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

  // A new document, recording its writes into `history` when given.
  void MakeDoc(IWriteHistory* history = nullptr) {
    ParamDocServices services;
    services.library = &library;
    services.session = session.get();
    services.messages = &prompts;
    services.prompts = &prompts;
    services.settings = &settings;
    services.frame = &frame;
    services.history = history;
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

  // Polls a transfer until it ends (bounded): its end result.
  int RunTransfer(CTransferController& transfer) {
    for (int i = 0; i < 5000; ++i) {
      const int n = transfer.Poll();
      if (n <= 0) return n;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "transfer did not end";
    return 1;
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
  std::unique_ptr<FakeChannel> channel;
  ScriptedDocPrompts prompts;
  ScriptedDrivePrompts connection;
  RecordingObserver view;
  RecordingFrame frame;
  CMemorySettings settings;
  std::unique_ptr<CParamDoc> doc;

  int driveType = 5, driveModel = 1;
  double driveVersion = 1.0;
  std::map<int, double> driveValues;
};

}  // namespace korvane::testing
