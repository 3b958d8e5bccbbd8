// Binding the document to the connected drive, and the transfers as the parameter window
// runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "DocTestSupport.h"
#include "MessageIds.h"
#include "NumericLocale.h"
#include "ParamListLogic.h"
#include "ProgramVersion.h"
#include "Strings.h"
#include "TransferController.h"

using namespace korvane;
using namespace korvane::testing;

namespace {

class RecordingProgress : public ITransferProgress {
 public:
  void TransferStarted() override { ++started; }
  void TransferProgress(int percent) override { percents.push_back(percent); }
  void TransferEnded(int result) override { ended.push_back(result); }

  int started = 0;
  std::vector<int> percents;
  std::vector<int> ended;
};

// The drive's registers: AccelTime 12.0 s, Speed raw 900, Ratio 3, Mode Torque, DcBus 560 V,
// HiddenGain 40.
const std::map<int, double> kDriveRegisters = {{41001, 120}, {41002, 900}, {41003, 3},
                                               {41004, 1},   {41005, 560}, {41010, 40}};

// The normal parameters in key order, as the list shows them with all parameters.
std::vector<std::string> NormalNames(const CParamDoc& doc) {
  std::vector<std::string> names;
  for (const auto& entry : doc.GetParamSet()->GetEdsFile()->GetNormalParams()) names.push_back(entry.first);
  return names;
}

class TransferFixture : public DocFixture {
 protected:
  void SetUp() override {
    DocFixture::SetUp();
    driveValues = kDriveRegisters;
  }

  int Run(CTransferController& transfer) { return RunTransfer(transfer); }

  TransferRows Shown() {
    return [this] { return NormalNames(*doc); };
  }
  // The shown rows, with the link held from then on so that the requests stay queued.
  TransferRows HeldAfterTheDriveCheck() {
    return [this] {
      channel->Hold();
      return NormalNames(*doc);
    };
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Binding

TEST_F(DocFixture, NoSetOffersANewDefaultFileAndCanRememberTheAnswer) {
  prompts.dontShowAgainAnswers.push_back({IDCANCEL, false});
  EXPECT_FALSE(doc->Drive().BindToDrive({5, 2, 2.5}));
  EXPECT_FALSE(doc->HasSet());
  ASSERT_EQ(prompts.dontShowAgainShown.size(), 1u);
  EXPECT_EQ(prompts.dontShowAgainShown[0], (std::vector<int>{MSG_NO_FILE_OPEN, STR_ALWAYS_CREATE, 0}));

  prompts.dontShowAgainAnswers.push_back({IDOK, true});
  ASSERT_TRUE(doc->Drive().BindToDrive({5, 2, 2.5}));
  EXPECT_EQ(settings.GetInt("UserSettings", "AlwaysCreateCnctFile", 0), 1);
  EXPECT_EQ(doc->GetParamSet()->GetFileInfo().GetIdentity(), (DriveIdentity{5, 2, 2.5}));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->GetPath(), "");
  EXPECT_FALSE(doc->Drive().DriveDiffers());

  // With the box ticked no question is asked again.
  doc->SetModifiedFlag(false);
  ASSERT_TRUE(doc->Files().OnClose());
  ASSERT_TRUE(doc->Drive().BindToDrive({5, 1, 3.0}));
  EXPECT_EQ(prompts.dontShowAgainShown.size(), 2u);
  EXPECT_EQ(doc->GetParamSet()->GetFileInfo().GetIdentity(), (DriveIdentity{5, 1, 3.0}));
}

TEST_F(DocFixture, AnotherDriveTypeAsksBeforeReplacingTheFile) {
  const std::string path = SavedFile("type5.kpf");
  ASSERT_TRUE(doc->Files().LoadPath(path));
  doc->GetParamSet()->SetLimp(EMissingKind::MODEL, 9);
  const CParamSet* before = doc->GetParamSet();
  prompts.answers[MSG_DIFFERENT_TYPES] = {IDCANCEL};
  EXPECT_FALSE(doc->Drive().BindToDrive({6, 1, 1.0}));
  EXPECT_EQ(doc->GetParamSet(), before);
  EXPECT_EQ(doc->GetPath(), path);
  EXPECT_TRUE(before->IsLimpMode());  // kept while the file stays open

  prompts.answers[MSG_DIFFERENT_TYPES] = {IDOK};
  ASSERT_TRUE(doc->Drive().BindToDrive({6, 1, 1.0}));
  EXPECT_EQ(doc->GetParamSet()->GetDriveTypeCode(), 6);
  EXPECT_EQ(doc->GetPath(), "");
  EXPECT_EQ(prompts.Numbers(), (std::vector<int>{MSG_DIFFERENT_TYPES, MSG_DIFFERENT_TYPES}));
}

TEST_F(DocFixture, SameTypeMatchesOnModelAndVersionOrOnTheLimpRecord) {
  struct Case {
    int limpModel;       // 0: OFF
    double limpVersion;  // 0: OFF
    DriveIdentity drive;
    bool matches;
    bool differs;
  } cases[] = {
      {0, 0.0, {5, 1, 1.0}, true, false},  {0, 0.0, {5, 2, 1.0}, false, true},
      {0, 0.0, {5, 1, 2.0}, false, true},  {9, 0.0, {5, 9, 1.0}, true, true},  // the file was used with model 9 before
      {0, 2.3, {5, 1, 2.3}, true, true},                                       // ... or with software 2.3
      {9, 2.3, {5, 9, 2.3}, true, true},   {9, 0.0, {5, 9, 2.3}, false, true},
      {0, 0.0, {5, 0, 1.0}, false, true},   // an "OFF" record is no model 0
      {0, 0.0, {5, 1, 1.04}, true, false},  // versions are compared to one decimal
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
    doc->SetModifiedFlag(false);
    if (c.limpModel) doc->GetParamSet()->SetLimp(EMissingKind::MODEL, c.limpModel);
    if (c.limpVersion != 0.0) doc->GetParamSet()->SetLimp(EMissingKind::SOFTWARE_VERSION, c.limpVersion);
    const CParamSet* before = doc->GetParamSet();
    const size_t asked = prompts.differentSubjects.size();
    if (!c.matches) prompts.differentAnswers.push_back(DIFFERENT_CANCEL);
    EXPECT_EQ(doc->Drive().BindToDrive(c.drive), c.matches) << c.drive.modelCode << " " << c.drive.softwareVersion;
    EXPECT_EQ(prompts.differentSubjects.size() - asked, c.matches ? 0u : 1u);
    EXPECT_EQ(doc->Drive().DriveDiffers(), c.differs) << c.drive.modelCode << " " << c.drive.softwareVersion;
    EXPECT_EQ(doc->GetParamSet(), before);
    EXPECT_FALSE(doc->IsModified());
  }
  ASSERT_FALSE(prompts.differentSubjects.empty());
  EXPECT_EQ(prompts.differentSubjects.back(), "model size and/or software version");
}

TEST_F(DocFixture, DifferentDriveCanBeConvertedOrGetANewFile) {
  const std::string path = SavedFile("differ.kpf", {5, 1, 1.0});
  ASSERT_TRUE(doc->Files().LoadPath(path));
  doc->GetParamSet()->GetFileInfo().description = "Line 4 pump";
  ASSERT_TRUE(doc->ApplyUserValue("AccelTime", 33.0));
  doc->SetModifiedFlag(false);

  // Convert: the values and texts come along, the path stays, the document is modified.
  prompts.differentAnswers.push_back(DIFFERENT_CONVERT);
  view.hints.clear();
  ASSERT_TRUE(doc->Drive().BindToDrive({5, 2, 2.0}));
  const CParamSet* converted = doc->GetParamSet();
  EXPECT_EQ(converted->GetFileInfo().GetIdentity(), (DriveIdentity{5, 2, 2.0}));
  EXPECT_EQ(converted->GetFileInfo().description, "Line 4 pump");
  EXPECT_DOUBLE_EQ(converted->GetValue("AccelTime"), 33.0);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->GetPath(), path);
  EXPECT_FALSE(doc->Drive().DriveDiffers());
  EXPECT_EQ(view.Count(HINT_SET_REPLACED), 1);

  // New file: after the save question, a default set for the drive.
  prompts.differentAnswers.push_back(DIFFERENT_NEW_FILE);
  prompts.answers[MSG_SAVE_CHANGES] = {IDNO};
  ASSERT_TRUE(doc->Drive().BindToDrive({5, 3, 3.0}));
  EXPECT_EQ(doc->GetParamSet()->GetFileInfo().GetIdentity(), (DriveIdentity{5, 3, 3.0}));
  EXPECT_EQ(doc->GetParamSet()->GetFileInfo().description, "");
  EXPECT_DOUBLE_EQ(doc->GetParamSet()->GetValue("AccelTime"), 5.0);
  EXPECT_EQ(doc->GetPath(), "");

  // Cancel keeps what is open.
  const CParamSet* kept = doc->GetParamSet();
  prompts.differentAnswers.push_back(DIFFERENT_CANCEL);
  EXPECT_FALSE(doc->Drive().BindToDrive({5, 1, 2.5}));
  EXPECT_EQ(doc->GetParamSet(), kept);
}

TEST_F(DocFixture, ConvertRefusedByTheViewKeepsTheFile) {
  const std::string path = SavedFile("refuse.kpf", {5, 1, 1.0});
  ASSERT_TRUE(doc->Files().LoadPath(path));
  const CParamSet* before = doc->GetParamSet();
  view.acceptSheets = false;
  prompts.differentAnswers.push_back(DIFFERENT_CONVERT);
  EXPECT_FALSE(doc->Drive().BindToDrive({5, 2, 2.0}));
  EXPECT_EQ(doc->GetParamSet(), before);
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocFixture, ConnectChecksTheDriveAndDisconnectsWhenItDoesNotAnswer) {
  connection.confirm = false;
  EXPECT_FALSE(doc->Drive().ConnectDrive());
  EXPECT_FALSE(doc->Drive().IsConnected());

  // The drive does not answer its identity request: each failure says so and the dialog
  // comes again, until the user cancels it.
  connection.confirm = true;
  connection.confirms = 2;
  connection.connectionDialogs = 0;
  session->SetChannelSource([this](const CCommsSettings& s) {
    channel = std::make_unique<FakeChannel>(s);
    channel->Fail(40613, -1);
    return channel.get();
  });
  EXPECT_FALSE(doc->Drive().ConnectDrive());
  EXPECT_EQ(prompts.Numbers(), (std::vector<int>{MSG_NO_ANSWER_FROM_ADDRESS, MSG_NO_ANSWER_FROM_ADDRESS}));
  EXPECT_EQ(connection.connectionDialogs, 3);
  EXPECT_FALSE(doc->Drive().IsConnected());
  EXPECT_EQ(frame.connectedToolbars, 0);
  connection.confirms = -1;

  session->SetChannelSource([this](const CCommsSettings& s) {
    channel = std::make_unique<FakeChannel>(s);
    channel->SetIdentity(5, 2, 2.5);
    return channel.get();
  });
  prompts.dontShowAgainAnswers.push_back({IDOK, false});
  ASSERT_TRUE(doc->Drive().ConnectDrive());
  EXPECT_TRUE(doc->Drive().IsConnected());
  EXPECT_EQ(frame.connectedToolbars, 1);
  EXPECT_EQ(doc->GetParamSet()->GetFileInfo().GetIdentity(), (DriveIdentity{5, 2, 2.5}));
}

TEST_F(DocFixture, TransferNamesAndOrder) {
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  const std::vector<std::string> normal = {"AccelTime", "DcBus", "FwBuild", "Mode", "Ratio", "SaveCmd", "Speed"};
  EXPECT_EQ(doc->Drive().TransferNames(true), normal);
  std::vector<std::string> fromDrive = normal;
  fromDrive.push_back("HiddenGain");
  EXPECT_EQ(doc->Drive().TransferNames(false), fromDrive);
  // Speed scales with Ratio, so Ratio comes first, even when it was not asked for.
  EXPECT_EQ(doc->Drive().TransferOrder({"Speed", "AccelTime"}),
            (std::vector<std::string>{"Ratio", "Speed", "AccelTime"}));
}

// ---------------------------------------------------------------------------------------
// Transfers

TEST_F(TransferFixture, AllFromDriveReadsEverythingAndStampsTheFile) {
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  doc->SetModifiedFlag(false);
  Connect();
  RecordingProgress progress;
  CTransferController transfer(*doc, &prompts, &progress);
  ASSERT_TRUE(transfer.StartAll(Shown(), false));
  // AccelTime, DcBus, Mode, Ratio, Speed and the hidden HiddenGain; FwBuild is a constant
  // and SaveCmd cannot be read.
  EXPECT_EQ(transfer.GetTotal(), 6);
  EXPECT_EQ(transfer.GetQueued(), 6);
  EXPECT_EQ(progress.started, 1);
  EXPECT_EQ(Run(transfer), 0);
  EXPECT_EQ(progress.ended, std::vector<int>{0});
  for (int p : progress.percents) EXPECT_TRUE(p >= 0 && p <= 100) << p;

  const CParamSet* set = doc->GetParamSet();
  EXPECT_DOUBLE_EQ(set->GetValue("AccelTime"), 12.0);
  EXPECT_DOUBLE_EQ(set->GetValue("Ratio"), 3.0);
  EXPECT_DOUBLE_EQ(set->GetValue("Speed"), 2700.0);  // read after Ratio, scaled with it
  EXPECT_DOUBLE_EQ(set->GetValue("Mode"), 1.0);
  EXPECT_DOUBLE_EQ(set->GetValue("DcBus"), 560.0);
  EXPECT_DOUBLE_EQ(set->GetValue("HiddenGain"), 40.0);
  EXPECT_DOUBLE_EQ(set->GetValue("FwBuild"), 17.0);
  EXPECT_NE(set->GetFileInfo().lastFromDrive, "0");
  EXPECT_EQ(set->GetFileInfo().lastToDrive, "0");
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(doc->Drive().PendingReads().empty());
  EXPECT_GE(view.Count(HINT_READ_CHANGED), 5);
  EXPECT_FALSE(transfer.IsAllFromDriveRunning());
  EXPECT_EQ(TransferResultText(transfer.Summary()), "Read 6 parameters");
}

// The link goes down between the drive check and the queueing: nothing the transfer meant
// to do was done, so the file is not stamped as read from (or written to) the drive.
TEST_F(TransferFixture, ATransferWhoseRequestsCouldNotAllBeQueuedIsNotStamped) {
  for (bool toDrive : {false, true}) {
    SCOPED_TRACE(toDrive ? "to drive" : "from drive");
    ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
    Connect();
    prompts.answers[MSG_OVERWRITE_ALL] = {IDOK};
    CTransferController transfer(*doc, &prompts, nullptr);
    ASSERT_TRUE(transfer.StartAll(
        [this] {
          std::vector<std::string> names = NormalNames(*doc);
          channel->DropLink();
          return names;
        },
        toDrive));
    EXPECT_EQ(transfer.GetQueued(), 0);
    EXPECT_GT(transfer.GetTotal(), 0);
    Run(transfer);
    EXPECT_EQ(doc->GetParamSet()->GetFileInfo().lastFromDrive, "0");
    EXPECT_EQ(doc->GetParamSet()->GetFileInfo().lastToDrive, "0");
    EXPECT_FALSE(transfer.IsAllFromDriveRunning() || transfer.IsAllToDriveRunning());
    session->Disconnect();
  }
}

TEST_F(TransferFixture, AllFromDriveClearsLimpModeOnlyForAnExactDrive) {
  struct Case {
    int driveModel;
    bool limpAfter;
  } cases[] = {{1, false}, {9, true}};
  for (const Case& c : cases) {
    ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
    doc->SetModifiedFlag(false);
    doc->GetParamSet()->SetLimp(EMissingKind::MODEL, 9);
    driveModel = c.driveModel;
    Connect();
    CTransferController transfer(*doc, &prompts, nullptr);
    ASSERT_TRUE(transfer.StartAll(Shown(), false));
    EXPECT_EQ(Run(transfer), 0);
    EXPECT_EQ(doc->GetParamSet()->IsLimpMode(), c.limpAfter) << c.driveModel;
    EXPECT_NE(doc->GetParamSet()->GetFileInfo().lastFromDrive, "0");
    if (!c.limpAfter) {
      EXPECT_FALSE(frame.titles.back().limpMode);
    }
  }
}

TEST_F(TransferFixture, AllToDriveWritesWithStoreRequestsAfterConfirmation) {
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  ASSERT_TRUE(doc->ApplyUserValue("AccelTime", 7.7));
  ASSERT_TRUE(doc->ApplyUserValue("Mode", 1));
  Connect();
  CTransferController transfer(*doc, &prompts, nullptr);

  prompts.answers[MSG_OVERWRITE_ALL] = {IDCANCEL};
  EXPECT_FALSE(transfer.StartAll(Shown(), true));
  EXPECT_TRUE(channel->Executed().empty());
  EXPECT_EQ(prompts.shown.back().box.title.rfind("Warning - ID", 0), 0u);

  prompts.answers[MSG_OVERWRITE_ALL] = {IDOK};
  ASSERT_TRUE(transfer.StartAll(Shown(), true));
  // AccelTime, Mode, Ratio, SaveCmd and Speed, each a write and a store request.
  EXPECT_EQ(transfer.GetTotal(), 10);
  EXPECT_EQ(Run(transfer), 0);
  EXPECT_DOUBLE_EQ(channel->Get(41001), 77);
  EXPECT_DOUBLE_EQ(channel->Get(41004), 1);
  int stores = 0;
  for (const CCommsRequest& r : channel->Executed())
    if (r.tag == kTagEEProm) {
      ++stores;
      EXPECT_EQ(r.reg, 40102);
    }
  EXPECT_EQ(stores, 5);
  EXPECT_NE(doc->GetParamSet()->GetFileInfo().lastToDrive, "0");
  EXPECT_EQ(doc->GetParamSet()->GetFileInfo().lastFromDrive, "0");
}

TEST_F(TransferFixture, CommsErrorInTheMiddleEndsTheTransferWithOneMessage) {
  struct Case {
    bool toDrive;
    int failingReg;
    int status;
    int message;
  } cases[] = {{true, 41004, 2, MSG_COMMS_ERROR_OTHER}, {false, 41003, -1, MSG_COMMS_ERROR_TIMEOUT}};
  for (const Case& c : cases) {
    ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
    ASSERT_TRUE(doc->ApplyUserValue("AccelTime", 7.7));
    Connect();
    channel->Fail(c.failingReg, c.status);
    RecordingProgress progress;
    CTransferController transfer(*doc, &prompts, &progress);
    prompts.answers[MSG_OVERWRITE_ALL] = {IDOK};
    prompts.shown.clear();
    ASSERT_TRUE(transfer.StartAll(Shown(), c.toDrive));
    EXPECT_EQ(Run(transfer), -1);
    EXPECT_EQ(progress.ended, std::vector<int>{-1});

    std::vector<int> expected = {c.message};
    if (c.toDrive) expected.insert(expected.begin(), MSG_OVERWRITE_ALL);
    ASSERT_EQ(prompts.Numbers(), expected);
    const MessageBoxSpec& box = prompts.shown.back().box;
    const std::string name = c.toDrive ? "Mode long" : "Ratio long";
    std::string text = LoadString(c.message) + " " + name;
    if (c.message == MSG_COMMS_ERROR_OTHER) text += "\n\n" + LoadString(STR_CHECK_CONNECTIONS);
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.title, "Comms Error " + std::to_string(c.status) + " - ID" + GetProgramVersion() + "-" +
                             std::to_string(c.message));
    EXPECT_EQ(box.icon, EMessageIcon::ERROR);

    const CParamFileInfo& info = doc->GetParamSet()->GetFileInfo();
    EXPECT_EQ(info.lastToDrive, "0");
    EXPECT_EQ(info.lastFromDrive, "0");
    EXPECT_TRUE(doc->Drive().PendingReads().empty());
    EXPECT_TRUE(doc->Drive().PendingWrites().empty());
    EXPECT_FALSE(doc->Drive().IsBusy());
    EXPECT_GE(view.Count(HINT_REDRAW_ALL), 1);
    // What came before the failure is done: the first write reached the drive, the first
    // read reached the set.
    if (c.toDrive) {
      EXPECT_DOUBLE_EQ(channel->Get(41001), 77);
    } else {
      EXPECT_DOUBLE_EQ(doc->GetParamSet()->GetValue("AccelTime"), 12.0);
    }
  }
}

TEST_F(TransferFixture, RefusedStoresAreNamedAndTheTransferIsNotStamped) {
  struct Case {
    bool all;
    std::vector<std::string> unstored;
  } cases[] = {
      {true, {"AccelTime", "Mode", "Ratio", "SaveCmd", "Speed"}},
      {false, {"AccelTime", "Mode"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.all ? "all" : "selected");
    ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
    ASSERT_TRUE(doc->ApplyUserValue("AccelTime", 7.7));
    Connect();
    channel->Fail(40102, 4);  // the store register of drive type 5
    RecordingProgress progress;
    CTransferController transfer(*doc, &prompts, &progress);
    prompts.answers[MSG_OVERWRITE_ALL] = {IDOK};
    prompts.shown.clear();
    const bool started = c.all ? transfer.StartAll(Shown(), true)
                               : transfer.StartSelected(
                                     [] {
                                       return std::vector<std::string>{"AccelTime", "Mode"};
                                     },
                                     true);
    ASSERT_TRUE(started);
    EXPECT_EQ(Run(transfer), -1);
    EXPECT_EQ(progress.ended, std::vector<int>{-1});

    // Every write went through and none was stopped; each refused store is named.
    EXPECT_DOUBLE_EQ(channel->Get(41001), 77);
    const TransferOutcome& out = doc->Drive().GetTransferOutcome();
    EXPECT_EQ(out.completed, static_cast<int>(c.unstored.size()));
    EXPECT_TRUE(out.failedName.empty()) << out.failedName;
    std::vector<std::string> names;
    for (const TransferOutcome::Unstored& u : out.unstored) {
      names.push_back(u.name);
      EXPECT_EQ(u.status, 4);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.unstored);
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_EQ(prompts.shown.back().number, MSG_VALUES_NOT_STORED);
    for (const std::string& n : c.unstored)
      EXPECT_NE(prompts.shown.back().box.text.find(n + " long (4)"), std::string::npos)
          << prompts.shown.back().box.text;
    EXPECT_EQ(doc->GetParamSet()->GetFileInfo().lastToDrive, "0");
    // The status bar's line: everything written, the refused stores named by their long names.
    const TransferSummary summary = transfer.Summary();
    EXPECT_FALSE(summary.stopped);
    EXPECT_EQ(summary.done, static_cast<int>(c.unstored.size()));
    EXPECT_EQ(summary.total, static_cast<int>(c.unstored.size()));
    EXPECT_EQ(summary.notStored.size(), c.unstored.size());
    EXPECT_EQ(TransferResultText(summary).substr(0, 6), "Wrote ");
    EXPECT_NE(TransferResultText(summary).find(FormatC("; %d not stored: ", static_cast<int>(c.unstored.size()))),
              std::string::npos)
        << TransferResultText(summary);
    if (!c.all) {
      EXPECT_EQ(TransferResultText(summary), "Wrote 2 parameters; 2 not stored: AccelTime long, Mode long");
    }
  }
}

TEST(TransferResult, TheLineAtTheEndOfATransfer) {
  using K = ETransferKind;
  auto summary = [](K kind, int done, int total, bool stopped = false, std::string failed = {},
                    std::vector<std::string> notStored = {}, int differences = 0) {
    TransferSummary s;
    s.kind = kind;
    s.done = done;
    s.total = total;
    s.stopped = stopped;
    s.failedName = std::move(failed);
    s.notStored = std::move(notStored);
    s.differences = differences;
    return s;
  };
  struct Case {
    TransferSummary summary;
    const char* text;
  } cases[] = {
      {summary(K::READ, 175, 175), "Read 175 parameters"},
      {summary(K::READ, 1, 1), "Read 1 parameter"},
      {summary(K::WRITE, 1, 1), "Wrote 1 parameter"},
      {summary(K::WRITE, 135, 135, false, "", {"Acceleration time", "Deceleration time"}),
       "Wrote 135 parameters; 2 not stored: Acceleration time, Deceleration time"},
      {summary(K::WRITE, 9, 9, false, "", {"A", "B", "C", "D"}), "Wrote 9 parameters; 4 not stored: A, B, C, ..."},
      {summary(K::READ, 12, 175, true, "Acceleration time"), "Read 12 of 175 parameters; stopped at Acceleration time"},
      {summary(K::WRITE, 3, 175, true), "Wrote 3 of 175 parameters; stopped"},  // Stop Comms
      {summary(K::READ, 170, 175), "Read 170 of 175 parameters"},               // some could not be queued
      {summary(K::COMPARE, 20, 20, false, "", {}, 3), "Compared 20 parameters; 3 differ"},
      {summary(K::COMPARE, 20, 20), "Compared 20 parameters; no differences"},
      {summary(K::COMPARE, 4, 20, true), "Compared 4 of 20 parameters; stopped"},  // differences unknown
  };
  for (const Case& c : cases) EXPECT_EQ(TransferResultText(c.summary), c.text);
  EXPECT_EQ(TransferCountText(12, 175), "12 of 175");
}

TEST_F(TransferFixture, SelectedTransfersNeedAConnectionAndAnIdleSession) {
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  CTransferController transfer(*doc, &prompts, nullptr);
  const TransferRows rows = [] { return std::vector<std::string>{"AccelTime", "DcBus"}; };

  prompts.answers[MSG_NO_CONNECTION] = {IDCANCEL};
  EXPECT_FALSE(transfer.StartSelected(rows, true));
  EXPECT_EQ(prompts.shown.back().box.flags, MB_OKCANCEL);
  EXPECT_EQ(connection.connectionDialogs, 0);

  // OK runs the connection dialog; cancelling it ends the command.
  prompts.answers[MSG_NO_CONNECTION] = {IDOK};
  connection.confirm = false;
  EXPECT_FALSE(transfer.StartSelected(rows, true));
  EXPECT_EQ(connection.connectionDialogs, 1);

  Connect();
  ASSERT_TRUE(doc->ApplyUserValue("AccelTime", 8.8));
  ASSERT_TRUE(transfer.StartSelected(rows, true));
  EXPECT_EQ(transfer.GetTotal(), 2);  // DcBus is read-only
  EXPECT_EQ(Run(transfer), 0);
  EXPECT_DOUBLE_EQ(channel->Get(41001), 88);
  EXPECT_EQ(doc->GetParamSet()->GetFileInfo().lastToDrive, "0");  // only "All" stamps

  // While requests are outstanding the command does nothing, silently.
  channel->Hold();
  ASSERT_TRUE(doc->Drive().QueueRead("Ratio"));
  const size_t shown = prompts.shown.size();
  EXPECT_FALSE(transfer.StartSelected(rows, false));
  EXPECT_EQ(prompts.shown.size(), shown);
  channel->Release();
  DrainCompletions();
}

TEST_F(TransferFixture, QueueingOneParameterWeighsWritesTwiceAndCountsRefusals) {
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  struct Case {
    const char* name;
    bool toDrive;
    int weight;
  } cases[] = {
      {"AccelTime", true, 2}, {"AccelTime", false, 1}, {"DcBus", true, 0},       {"DcBus", false, 1},
      {"SaveCmd", true, 2},   {"SaveCmd", false, 0},   {"FwBuild", true, 0},     {"FwBuild", false, 0},
      {"Status", false, 0},   {"StartCmd", true, 0},   {"HiddenGain", false, 1},
  };
  for (bool connected : {false, true}) {
    if (connected) Connect();
    for (const Case& c : cases) {
      CTransferController transfer(*doc, &prompts, nullptr);
      const CParamInfo* info = doc->GetParamSet()->FindParamInfo(c.name);
      ASSERT_NE(info, nullptr) << c.name;
      transfer.QueueOne(*info, c.toDrive);
      EXPECT_EQ(transfer.GetTotal(), c.weight) << c.name << c.toDrive;
      EXPECT_EQ(transfer.GetQueued(), connected && c.weight > 0 ? 1 : 0) << c.name << c.toDrive;
    }
    DrainCompletions();
  }
}

TEST(TransferProgress, PercentOfTheWorkDone) {
  struct Case {
    int outstanding, total, percent;
  } cases[] = {{3, 4, 25}, {1, 3, 67}, {2, 3, 34}, {4, 4, 0}, {1, 200, 100}, {5, 0, 0}, {9, 4, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(CTransferController::ProgressPercent(c.outstanding, c.total), c.percent)
        << c.outstanding << "/" << c.total;
}

TEST_F(TransferFixture, StopCommsDropsEverythingQueued) {
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  Connect();
  channel->Hold();
  for (const char* name : {"AccelTime", "Ratio", "Mode"}) ASSERT_TRUE(doc->Drive().QueueRead(name));
  ASSERT_TRUE(doc->Drive().QueueWrite("Speed"));
  EXPECT_EQ(doc->Drive().PendingReads().size(), 3u);
  EXPECT_EQ(doc->Drive().PendingWrites().size(), 1u);
  view.hints.clear();
  doc->Drive().OnStopComms();
  channel->Release();
  EXPECT_TRUE(doc->Drive().PendingReads().empty());
  EXPECT_TRUE(doc->Drive().PendingWrites().empty());
  EXPECT_FALSE(doc->Drive().IsBusy());
  EXPECT_EQ(view.Count(HINT_REDRAW_ALL), 1);
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(TransferFixture, CompletionHintsTellChangedReadsApart) {
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  driveValues[41001] = 50;  // the value the set already holds
  Connect();
  view.hints.clear();
  ASSERT_TRUE(doc->Drive().QueueRead("AccelTime"));
  ASSERT_TRUE(doc->Drive().QueueRead("Ratio"));
  EXPECT_EQ(DrainCompletions(), 0);
  EXPECT_EQ(view.hints, (std::vector<std::pair<int, std::string>>{{HINT_TRANSFER_STATE, "AccelTime"},
                                                                  {HINT_TRANSFER_STATE, "Ratio"},
                                                                  {HINT_TRANSFER_STATE, "AccelTime"},
                                                                  {HINT_READ_CHANGED, "Ratio"}}));
}

// A program without a timer runs a transfer to its end through its waiter; a transfer that
// stops moving is handed back as stalled with its requests still queued.
TEST_F(TransferFixture, WaitingForTheEndOfATransfer) {
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  Connect();
  CTransferController transfer(*doc, &prompts, nullptr);
  ASSERT_TRUE(transfer.StartAll(Shown(), false));
  EXPECT_EQ(transfer.WaitForEnd(shortWaits, 10000), 0);
  EXPECT_DOUBLE_EQ(doc->GetParamSet()->GetValue("Speed"), 2700.0);
  EXPECT_FALSE(transfer.IsRunning());

  channel->Hold();
  for (const char* name : {"AccelTime", "Ratio"}) transfer.QueueOne(*doc->GetParamSet()->FindParamInfo(name), false);
  EXPECT_EQ(transfer.WaitForEnd(shortWaits, 50), CTransferController::kTransferStalled);
  EXPECT_EQ(session->CountOutstanding(), 2);
  channel->Release();
  EXPECT_EQ(transfer.WaitForEnd(shortWaits, 10000), 0);
}

// Single parameters named by a program: exactly those, in the given order, system ones
// included, with the program's retries and store choice.
TEST_F(TransferFixture, NamedTransfersSendExactlyWhatIsNamed) {
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  driveValues[41020] = 4;  // Status
  Connect();
  CTransferController transfer(*doc, &prompts, nullptr);

  // Reads: the system Status is read; the constant FwBuild is left to the sheet.
  ASSERT_TRUE(transfer.StartNamed({{"Status", {}}, {"FwBuild", {}}, {"Ratio", {}}}, false));
  EXPECT_EQ(Run(transfer), 0);
  std::vector<int> regs;
  for (const CCommsRequest& r : channel->Executed())
    if (r.reg > 41000) regs.push_back(r.reg);
  EXPECT_EQ(regs, (std::vector<int>{41020, 41003}));
  EXPECT_DOUBLE_EQ(doc->GetParamSet()->GetValue("Status"), 4);
  EXPECT_DOUBLE_EQ(doc->GetParamSet()->GetValue("Ratio"), 3);

  struct Case {
    bool store;
    int retries;
    double accel;
  } cases[] = {{true, 1, 9.9}, {false, 0, 8.8}, {false, 5, 7.7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "store " << c.store << " retries " << c.retries);
    doc->Drive().SetRequestOptions(c.retries, c.store);
    const size_t before = channel->Executed().size();
    // A write-only parameter has no value in the set: the raw value given is sent.
    ASSERT_TRUE(doc->ApplyUserValue("AccelTime", c.accel));
    ASSERT_TRUE(transfer.StartNamed({{"AccelTime", {}}, {"StartCmd", 1.0}}, true));
    EXPECT_EQ(Run(transfer), 0);
    const std::vector<CCommsRequest> all = channel->Executed();
    std::vector<int> written;
    int stores = 0;
    for (size_t i = before; i < all.size(); ++i) {
      if (all[i].tag == kTagEEProm) {
        ++stores;
        continue;
      }
      written.push_back(all[i].reg);
      EXPECT_EQ(all[i].retries, c.retries);
    }
    EXPECT_EQ(written, (std::vector<int>{41001, 41021}));
    EXPECT_EQ(stores, c.store ? 2 : 0);
    EXPECT_DOUBLE_EQ(channel->Get(41001), std::round(c.accel * 10));
    EXPECT_DOUBLE_EQ(channel->Get(41021), 1);
  }

  // Refused as a whole, nothing queued: unknown names and the wrong direction of access.
  const size_t before = channel->Executed().size();
  EXPECT_FALSE(transfer.StartNamed({{"Ratio", {}}, {"NoSuchName", {}}}, false));
  EXPECT_FALSE(transfer.StartNamed({{"Ratio", {}}, {"SaveCmd", {}}}, false));
  EXPECT_FALSE(transfer.StartNamed({{"Ratio", {}}, {"DcBus", {}}}, true));
  DrainCompletions();
  EXPECT_EQ(channel->Executed().size(), before);
}

// ---------------------------------------------------------------------------------------
// Compare with Drive

// The listed parameters are read into a copy: the document keeps its values, its modified
// state and its stamps, and the copy tells which rows differ and what the drive holds.
TEST_F(TransferFixture, CompareReadsIntoACopyAndNamesTheDifferences) {
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  ASSERT_TRUE(doc->ApplyUserValue("Ratio", 3));  // the drive's value
  doc->SetModifiedFlag(false);
  driveValues[41001] = 50;  // AccelTime as the document has it, 5.0 s
  Connect();
  RecordingProgress progress;
  CTransferController transfer(*doc, &prompts, &progress);
  view.hints.clear();
  const CParamMap before = doc->GetParamSet()->GetValues();
  ASSERT_TRUE(transfer.StartCompare(Shown()));
  EXPECT_TRUE(transfer.IsCompareRunning());
  EXPECT_TRUE(doc->Drive().IsReadingIntoCopy());
  EXPECT_EQ(doc->Drive().GetDriveCopy(), nullptr);  // not before it is complete
  EXPECT_EQ(transfer.GetQueued(), 5);               // the listed ones; no hidden, constant or write-only
  EXPECT_EQ(Run(transfer), 0);
  EXPECT_EQ(progress.ended, std::vector<int>{0});
  EXPECT_FALSE(transfer.IsCompareRunning());
  EXPECT_TRUE(prompts.shown.empty());

  const CParamSet& set = *doc->GetParamSet();
  EXPECT_EQ(set.GetValues(), before);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(set.GetFileInfo().lastFromDrive, "0");
  EXPECT_EQ(view.Count(HINT_READ_CHANGED), 0);

  const CParamSet* drive = doc->Drive().GetDriveCopy();
  ASSERT_NE(drive, nullptr);
  struct Expected {
    const char* name;
    std::optional<std::string> driveText;
  } table[] = {
      {"AccelTime", std::nullopt},   // equal
      {"Ratio", std::nullopt},       // equal after the user's edit
      {"Speed", "2700 rpm"},         // scaled with the drive's Ratio
      {"Mode", "Torque"},            // enumeration: no unit
      {"DcBus", std::nullopt},       // a read-only value is read, but no setting that can differ
      {"FwBuild", std::nullopt},     // constant: never read
      {"SaveCmd", std::nullopt},     // write-only: never read
      {"HiddenGain", std::nullopt},  // not listed
  };
  for (const Expected& e : table) {
    const CParamInfo* info = set.FindParamInfo(e.name);
    ASSERT_NE(info, nullptr) << e.name;
    EXPECT_EQ(DriveDifferenceText(set, *drive, *info, "English"), e.driveText) << e.name;
  }
  // In the view language.
  EXPECT_EQ(DriveDifferenceText(set, *drive, *set.FindParamInfo("Speed"), "German"), "2700 rpm");
  // Which values the copy holds from the drive: the ones read, read-only ones included.
  for (const char* name : {"AccelTime", "Ratio", "Speed", "Mode", "DcBus"})
    EXPECT_TRUE(doc->Drive().DriveCopyHolds(name)) << name;
  for (const char* name : {"FwBuild", "SaveCmd", "HiddenGain"}) EXPECT_FALSE(doc->Drive().DriveCopyHolds(name)) << name;
  EXPECT_EQ(TransferResultText(transfer.Summary()), "Compared 5 parameters; no differences");

  // The copy stays until the set is replaced.
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  EXPECT_EQ(doc->Drive().GetDriveCopy(), nullptr);
}

// After a comparison, what the drive answers to a later read or takes from a later write goes
// into the copy, so that the copy never describes the drive as it was before. A write that
// failed leaves the drive's value unknown.
TEST_F(TransferFixture, TheDriveCopyFollowsLaterReadsAndWrites) {
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  ASSERT_DOUBLE_EQ(doc->GetParamSet()->GetValue("AccelTime"), 5.0);  // the drive holds 12.0
  Connect();
  {
    CTransferController transfer(*doc, &prompts, nullptr);
    ASSERT_TRUE(transfer.StartCompare(Shown()));
    ASSERT_EQ(Run(transfer), 0);
  }
  const CParamSet* drive = doc->Drive().GetDriveCopy();
  ASSERT_NE(drive, nullptr);
  const CParamInfo& accel = *doc->GetParamSet()->FindParamInfo("AccelTime");
  EXPECT_EQ(DriveDifferenceText(*doc->GetParamSet(), *drive, accel, "English"), "12.0 s");

  // Written: the drive holds the file's value now.
  CTransferController transfer(*doc, &prompts, nullptr);
  ASSERT_TRUE(transfer.StartSelected([] { return std::vector<std::string>{"AccelTime"}; }, true));
  ASSERT_EQ(Run(transfer), 0);
  ASSERT_DOUBLE_EQ(channel->Get(41001), 50);
  EXPECT_DOUBLE_EQ(drive->GetValue("AccelTime"), 5.0);
  EXPECT_EQ(DriveDifferenceText(*doc->GetParamSet(), *drive, accel, "English"), std::nullopt);

  // Another master changes the drive; a read brings it into the file and into the copy alike.
  channel->Set(41003, 4);
  ASSERT_TRUE(transfer.StartSelected([] { return std::vector<std::string>{"Ratio"}; }, false));
  ASSERT_EQ(Run(transfer), 0);
  EXPECT_DOUBLE_EQ(doc->GetParamSet()->GetValue("Ratio"), 4.0);
  EXPECT_DOUBLE_EQ(drive->GetValue("Ratio"), 4.0);
  EXPECT_TRUE(doc->Drive().DriveCopyHolds("Ratio"));

  // A write that failed: the copy no longer claims the drive's value.
  ASSERT_TRUE(doc->ApplyUserValue("Mode", 0));
  channel->Fail(41004, -1);
  ASSERT_TRUE(transfer.StartSelected([] { return std::vector<std::string>{"Mode"}; }, true));
  EXPECT_EQ(Run(transfer), -1);
  EXPECT_FALSE(doc->Drive().DriveCopyHolds("Mode"));
  EXPECT_TRUE(doc->Drive().DriveCopyHolds("AccelTime"));
  EXPECT_EQ(TransferResultText(transfer.Summary()), "Wrote 0 of 1 parameter; stopped at Mode long");
}

TEST_F(TransferFixture, ACompareThatDidNotReadEverythingKeepsNoCopy) {
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  doc->SetModifiedFlag(false);
  Connect();
  // Stop Comms drops the queued reads without an error.
  {
    CTransferController transfer(*doc, &prompts, nullptr);
    ASSERT_TRUE(transfer.StartCompare(HeldAfterTheDriveCheck()));
    doc->Drive().OnStopComms();
    channel->Release();
    EXPECT_EQ(Run(transfer), 0);
  }
  EXPECT_EQ(doc->Drive().GetDriveCopy(), nullptr);
  EXPECT_FALSE(doc->Drive().IsReadingIntoCopy());

  // A communications error: one message, as for any transfer.
  channel->Fail(41003, -1);
  CTransferController transfer(*doc, &prompts, nullptr);
  ASSERT_TRUE(transfer.StartCompare(Shown()));
  EXPECT_EQ(Run(transfer), -1);
  EXPECT_EQ(prompts.Numbers(), std::vector<int>{MSG_COMMS_ERROR_TIMEOUT});
  EXPECT_EQ(doc->Drive().GetDriveCopy(), nullptr);
  EXPECT_FALSE(doc->Drive().IsReadingIntoCopy());
  // AccelTime was read before the failure, into the copy.
  EXPECT_DOUBLE_EQ(doc->GetParamSet()->GetValue("AccelTime"), 5.0);
  EXPECT_FALSE(doc->IsModified());
}

// Stop Comms in the middle of All From Drive or All To Drive: what was queued is dropped, so
// the file does not claim a complete transfer.
TEST_F(TransferFixture, StopCommsDuringAnAllTransferLeavesNoStamp) {
  for (bool toDrive : {false, true}) {
    SCOPED_TRACE(toDrive ? "to drive" : "from drive");
    ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
    Connect();
    prompts.answers[MSG_OVERWRITE_ALL] = {IDOK};
    CTransferController transfer(*doc, &prompts, nullptr);
    ASSERT_TRUE(transfer.StartAll(HeldAfterTheDriveCheck(), toDrive));
    doc->Drive().OnStopComms();
    channel->Release();
    EXPECT_EQ(Run(transfer), 0);
    EXPECT_EQ(doc->GetParamSet()->GetFileInfo().lastFromDrive, "0");
    EXPECT_EQ(doc->GetParamSet()->GetFileInfo().lastToDrive, "0");
    session->Disconnect();
  }
}

// A program asked to stop (a signal) ends the transfer between requests: a write that has
// gone out keeps its store request, nothing queued behind it goes out, the outcome counts
// exactly what was written and the file is not stamped.
TEST_F(TransferFixture, AStopBetweenRequestsKeepsEachWriteWithItsStore) {
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  Connect();
  prompts.answers[MSG_OVERWRITE_ALL] = {IDOK};
  CTransferController transfer(*doc, &prompts, nullptr);
  ASSERT_TRUE(transfer.StartAll(HeldAfterTheDriveCheck(), true));
  // The stop is asked at the first look; the link is let go only at the next one, after the
  // stop has taken the requests that had not started: the one under way (and its store) go on.
  struct ReleasingWaiter : IWaiter {
    IWaiter& inner;
    FakeChannel& link;
    int looks = 0;
    ReleasingWaiter(IWaiter& w, FakeChannel& c) : inner(w), link(c) {}
    void WaitMs(int ms) override { inner.WaitMs(ms); }
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs) override {
      return inner.WaitUntil(
          [&] {
            const bool ended = done();
            if (++looks == 1) link.Release();
            return ended;
          },
          timeoutMs);
    }
  } waiter(shortWaits, *channel);
  bool asked = false;
  const int result = transfer.WaitForEnd(waiter, 10000, [&] {
    asked = true;
    return true;
  });
  EXPECT_TRUE(asked);
  EXPECT_EQ(result, CTransferController::kTransferStopped);
  std::vector<std::string> written;
  const std::vector<CCommsRequest> executed = channel->Executed();
  for (size_t i = 0; i < executed.size(); ++i) {
    if (executed[i].tag == kTagEEProm || executed[i].isRead) continue;
    written.push_back(executed[i].tag);
    ASSERT_LT(i + 1, executed.size()) << executed[i].tag << " was written without its store request";
    EXPECT_EQ(executed[i + 1].tag, kTagEEProm);
    EXPECT_EQ(executed[i + 1].value, executed[i].reg);
  }
  const std::vector<std::string>& queued = transfer.GetQueuedNames();
  ASSERT_EQ(queued.size(), 5u);
  EXPECT_LT(written.size(), queued.size());
  EXPECT_EQ(doc->Drive().GetTransferOutcome().completed, static_cast<int>(written.size()));
  EXPECT_EQ(written, std::vector<std::string>(queued.begin(), queued.begin() + static_cast<long>(written.size())));
  EXPECT_EQ(doc->GetParamSet()->GetFileInfo().lastToDrive, "0");
  EXPECT_EQ(session->CountOutstanding(), 0);
}

// A write asked for with a file the drive check replaces sends nothing: the user asked to
// write their file, not the defaults of a new one, nor a conversion they have not seen.
TEST_F(TransferFixture, AWriteStopsWhenTheDriveCheckReplacesTheFile) {
  struct Case {
    const char* what;
    bool fileOpen;
    DriveIdentity drive;
    std::function<void(ScriptedDocPrompts&)> script;
    int message;       // told after the check; 0: none
    bool replaced;     // the set is one for the drive afterwards
    double accelTime;  // in the set afterwards
  };
  const Case cases[] = {
      {"no file open, OK to a new default-filled one",
       false,
       {5, 1, 1.0},
       [](ScriptedDocPrompts& p) {
         p.dontShowAgainAnswers.push_back({IDOK, false});
       },
       MSG_NEW_SET_NOT_WRITTEN,
       true,
       5.0},
      {"another drive type, OK to a new file",
       true,
       {6, 1, 1.0},
       [](ScriptedDocPrompts& p) { p.answers[MSG_DIFFERENT_TYPES] = {IDOK}; },
       MSG_NEW_SET_NOT_WRITTEN,
       true,
       5.0},
      {"another drive type, Cancel",
       true,
       {6, 1, 1.0},
       [](ScriptedDocPrompts& p) { p.answers[MSG_DIFFERENT_TYPES] = {IDCANCEL}; },
       0,
       false,
       7.7},
      {"another model, a new file",
       true,
       {5, 2, 1.0},
       [](ScriptedDocPrompts& p) { p.differentAnswers.push_back(DIFFERENT_NEW_FILE); },
       MSG_NEW_SET_NOT_WRITTEN,
       true,
       5.0},
      {"another model, Cancel",
       true,
       {5, 2, 1.0},
       [](ScriptedDocPrompts& p) { p.differentAnswers.push_back(DIFFERENT_CANCEL); },
       0,
       false,
       7.7},
      {"another version, converted, the write not confirmed",
       true,
       {5, 1, 2.0},
       [](ScriptedDocPrompts& p) {
         p.differentAnswers.push_back(DIFFERENT_CONVERT);
         p.confirmWriteAnswers.push_back(false);
       },
       MSG_CONVERTED_NOT_WRITTEN,
       true,
       7.7},
  };
  for (const bool all : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(all ? "All To Drive: " : "Selected To Drive: ") + c.what);
      if (c.fileOpen) {
        ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
        ASSERT_TRUE(doc->ApplyUserValue("AccelTime", 7.7));
        doc->SetModifiedFlag(false);
      } else {
        doc->SetModifiedFlag(false);
        ASSERT_TRUE(doc->Files().OnClose());
      }
      driveType = c.drive.driveTypeCode;
      driveModel = c.drive.modelCode;
      driveVersion = c.drive.softwareVersion;
      Connect();
      prompts.shown.clear();
      prompts.answers[MSG_OVERWRITE_ALL] = {IDOK};
      c.script(prompts);
      const CParamSet* before = doc->GetParamSet();
      CTransferController transfer(*doc, &prompts, nullptr);
      const TransferRows rows = [] { return std::vector<std::string>{"AccelTime", "Mode"}; };
      EXPECT_FALSE(all ? transfer.StartAll(Shown(), true) : transfer.StartSelected(rows, true));
      EXPECT_FALSE(transfer.IsRunning());
      for (const CCommsRequest& r : channel->Executed()) EXPECT_TRUE(r.isRead) << r.tag << " written";
      EXPECT_DOUBLE_EQ(channel->Get(41001), 120);
      // Said last, when said at all.
      const std::vector<int> told = prompts.Numbers();
      const int last = told.empty() ? 0 : told.back();
      const bool notWritten = last == MSG_NEW_SET_NOT_WRITTEN || last == MSG_CONVERTED_NOT_WRITTEN;
      EXPECT_EQ(notWritten ? last : 0, c.message) << ::testing::PrintToString(told);
      ASSERT_TRUE(doc->HasSet());
      // The new set is what the window shows now; a refused check leaves the file alone.
      EXPECT_EQ(doc->GetParamSet() != before, c.replaced);
      EXPECT_EQ(doc->GetParamSet()->GetFileInfo().GetIdentity() == c.drive, c.replaced);
      EXPECT_DOUBLE_EQ(doc->GetParamSet()->GetValue("AccelTime"), c.accelTime);
      EXPECT_TRUE(prompts.differentAnswers.empty() && prompts.confirmWriteAnswers.empty() &&
                  prompts.dontShowAgainAnswers.empty());
      session->Disconnect();
      channel.reset();
    }
  }
}

// A conversion made before a write is shown as the question, also with the report switched
// off, and the converted values are written only on a yes; the selected rows stay the ones
// written although the conversion rebuilt them.
TEST_F(TransferFixture, AConversionBeforeAWriteIsWrittenOnlyWhenConfirmed) {
  settings.SetInt(kDocSettingsSection, kShowConversionReportSetting, 0);
  for (const bool all : {true, false}) {
    SCOPED_TRACE(all ? "All To Drive" : "Selected To Drive");
    ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
    ASSERT_TRUE(doc->ApplyUserValue("AccelTime", 7.7));
    doc->SetModifiedFlag(false);
    driveVersion = 2.0;
    Connect();
    prompts.answers[MSG_OVERWRITE_ALL] = {IDOK};
    prompts.differentAnswers.push_back(DIFFERENT_CONVERT);
    prompts.confirmWriteAnswers.push_back(true);
    prompts.reports.clear();
    prompts.writeConfirmations.clear();
    CTransferController transfer(*doc, &prompts, nullptr);
    const TransferRows rows = [] { return std::vector<std::string>{"AccelTime"}; };
    ASSERT_TRUE(all ? transfer.StartAll(Shown(), true) : transfer.StartSelected(rows, true));
    EXPECT_EQ(Run(transfer), 0);
    EXPECT_EQ(prompts.writeConfirmations.size(), 1u);
    EXPECT_TRUE(prompts.reports.empty());  // not a second time as the plain report
    EXPECT_EQ(doc->GetParamSet()->GetFileInfo().GetIdentity(), (DriveIdentity{5, 1, 2.0}));
    EXPECT_DOUBLE_EQ(channel->Get(41001), 77);
    bool modeWritten = false;
    for (const CCommsRequest& r : channel->Executed()) modeWritten |= !r.isRead && r.tag == "Mode";
    EXPECT_EQ(modeWritten, all);  // Mode goes only with everything
    session->Disconnect();
    channel.reset();
  }
}

// Reads go on after the check made a new set: they fill it from the drive.
TEST_F(TransferFixture, AReadGoesOnWithTheSetTheDriveCheckMade) {
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  doc->SetModifiedFlag(false);
  driveModel = 2;
  Connect();
  prompts.differentAnswers.push_back(DIFFERENT_NEW_FILE);
  CTransferController transfer(*doc, &prompts, nullptr);
  ASSERT_TRUE(transfer.StartAll(Shown(), false));
  EXPECT_EQ(Run(transfer), 0);
  EXPECT_EQ(doc->GetParamSet()->GetFileInfo().modelCode, 2);
  EXPECT_DOUBLE_EQ(doc->GetParamSet()->GetValue("AccelTime"), 12.0);
  EXPECT_TRUE(prompts.shown.empty()) << ::testing::PrintToString(prompts.Numbers());
}
