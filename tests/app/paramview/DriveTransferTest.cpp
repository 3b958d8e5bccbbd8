#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <algorithm>
#include <fstream>

#include "CDriveSession.h"
#include "CEventLoopWaiter.h"
#include "CQtDrivePrompts.h"
#include "ChannelHolder.h"
#include "CliExit.h"
#include "CommsSettings.h"
#include "ListFixture.h"
#include "MessageIds.h"
#include "ParamListLogic.h"
#include "ParamScaling.h"
#include "SimProcess.h"
#include "WaitInterface.h"

namespace korvane {
namespace {

using testing::ModalAnswerer;

// The parameter window of the program against the simulated drive on loopback, with a file
// for the drive the simulator serves.
class ListAgainstDrive : public ::testing::Test {
 protected:
  // `openFile`: a file for the drive is open before connecting; otherwise connecting makes
  // a new one for the connected drive.
  // `kind`: the link the connection dialog chooses, Modbus/TCP or Meshlane.
  void StartDrive(const std::vector<std::string>& extra = {}, bool openFile = true, int kind = COMMS_KIND_MODBUS_TCP) {
    std::string error;
    ASSERT_TRUE(sim_.StartAllLinks((test::SourceDir() / "EDS" / "zv-vector-sw3.7.kpe").string(), extra, error))
        << error;
    SetRadixText(".");
    library_.Scan(test::SampleEdsDir());
    settings_.SetInt("COMMS_SETTINGS", "LastProtocol", kind);
    settings_.SetString("COMMS_SETTINGS", "MBTCP_IP_ADDR_0", "127.0.0.1");
    settings_.SetInt("COMMS_SETTINGS", "MBTCP_IP_PORT_0", sim_.TcpPort());
    settings_.SetString("COMMS_SETTINGS", "MLUDP_IP_ADDR_0", "127.0.0.1");
    settings_.SetInt("COMMS_SETTINGS", "MLUDP_IP_PORT_0", sim_.MeshlanePort());
    session_.SetWaiter(&EventLoopWaiter());

    MainFrameServices f;
    f.settings = &settings_;
    f.messages = &messages_;
    frame_ = std::make_unique<CMainFrame>(f);
    doc_ = testing::MakeFrameDocument(*frame_, library_, messages_, docPrompts_, settings_, &session_);
    ParamViewServices v{doc_.get(), frame_.get(), &settings_, &messages_};
    paramFrame_ = new CParamFrame(v);
    frame_->SetChildWindow(EFrameWindow::PARAMS, paramFrame_);
    frame_->ActivateParamWindow();

    if (openFile) {
      const std::string path = testing::MakeParamFile(dir_, "drive.kpf", 4, 1, "3.7");
      ASSERT_TRUE(doc_->Files().LoadPath(path)) << ::testing::PrintToString(messages_.Numbers());
    }
    ModalAnswerer ok(QMessageBox::Ok, true);
    bool connected = false;
    ok.Run([&] { connected = doc_->Drive().ConnectDrive(); });
    ASSERT_TRUE(connected) << ::testing::PrintToString(messages_.Numbers());
  }

  void TearDown() override {
    frame_.reset();
    doc_.reset();
    session_.Disconnect();
    sim_.Stop();
  }

  test::CommandResult Cli(std::vector<std::string> args) { return sim_.Cli(std::move(args)); }
  std::string DriveText(const std::string& name) { return sim_.DriveText(name); }
  std::string ListText(const std::string& name) {
    const CParamSet& set = *doc_->GetParamSet();
    std::string text = ValueText(set, name, "English");
    const std::string unit = UnitText(set, name, "English");
    if (!unit.empty() && text != "Off") text += " " + unit;
    return text;
  }
  CParamView* View() const { return paramFrame_->View(); }
  void WaitForTransferEnd() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !View()->IsTransferTimerActive(); }, 60000));
  }
  void SelectName(const std::string& name) {
    const CParamInfo* info = doc_->GetParamSet()->FindParamInfo(name);
    const int row = View()->ListModel()->RowOf(info);
    ASSERT_GE(row, 0) << name;
    View()->selectionModel()->select(View()->ListModel()->index(row, 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The focus row too, as a click leaves it.
    View()->selectionModel()->setCurrentIndex(View()->ListModel()->index(row, 0), QItemSelectionModel::NoUpdate);
  }
  const CParamInfo* Info(const std::string& name) const { return doc_->GetParamSet()->FindParamInfo(name); }
  int CommsErrors() const {
    int n = 0;
    for (int m : messages_.Numbers()) n += m == MSG_COMMS_ERROR_TIMEOUT || m == MSG_COMMS_ERROR_OTHER;
    return n;
  }

  test::TempDir dir_;
  test::SimProcess sim_;
  CEdsLibrary library_;
  CMemorySettings settings_;
  testing::ScriptedMessages messages_;
  CQtDocPrompts docPrompts_;
  CQtDrivePrompts drivePrompts_{settings_};
  CChannelHolder holder_;
  CDriveSession session_{holder_, &messages_, &drivePrompts_};
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<CParamDoc> doc_;
  CParamFrame* paramFrame_ = nullptr;
};

TEST_F(ListAgainstDrive, AllFromDriveThenSelectedToDrive) {
  StartDrive();
  // Another master changes the drive first, so that the read has something to bring.
  ASSERT_EQ(Cli({"drive", "set", "KeyboardSpeed=-1234", "AccelTime=12.3"}).exitCode, test::kExitOk);
  const double keyboardSpeedBefore = doc_->GetParamSet()->GetValue("KeyboardSpeed");
  const double accelBefore = doc_->GetParamSet()->GetValue("AccelTime");
  frame_->UpdateCommandStates();
  ASSERT_TRUE(frame_->Action(ID_ALL_FROM_DRIVE)->isEnabled());
  frame_->Action(ID_ALL_FROM_DRIVE)->trigger();
  EXPECT_TRUE(View()->IsTransferTimerActive());
  EXPECT_NE(frame_->Progress(), nullptr);
  WaitForTransferEnd();
  EXPECT_EQ(frame_->Progress(), nullptr);
  EXPECT_TRUE(messages_.shown.empty()) << ::testing::PrintToString(messages_.Numbers());
  for (const char* name : {"KeyboardSpeed", "AccelTime", "DcBrakeTime", "KeyboardControlMode"})
    EXPECT_EQ(ListText(name), DriveText(name)) << name;
  EXPECT_NE(doc_->GetParamSet()->GetFileInfo().lastFromDrive, "0");  // stamped
  // The read is one undo step.
  const double fromDrive = doc_->GetParamSet()->GetValue("KeyboardSpeed");
  View()->undo();
  EXPECT_EQ(doc_->GetParamSet()->GetValue("KeyboardSpeed"), keyboardSpeedBefore);
  EXPECT_EQ(doc_->GetParamSet()->GetValue("AccelTime"), accelBefore);
  View()->redo();
  EXPECT_EQ(doc_->GetParamSet()->GetValue("KeyboardSpeed"), fromDrive);

  // One edited value to the drive.
  ASSERT_TRUE(doc_->ApplyUserValue("KeyboardSpeed", 777));
  SelectName("KeyboardSpeed");
  frame_->UpdateCommandStates();
  ASSERT_TRUE(frame_->Action(cmd::kSelectedToDrive)->isEnabled());
  frame_->Action(cmd::kSelectedToDrive)->trigger();
  WaitForTransferEnd();
  EXPECT_EQ(DriveText("KeyboardSpeed"), "777 rpm");
  EXPECT_EQ(DriveText("AccelTime"), "12.3 s");                     // untouched
  EXPECT_EQ(doc_->GetParamSet()->GetFileInfo().lastToDrive, "0");  // only All To Drive stamps
}

// The favourites shown from the Groups menu are transferred and compared as a group is: the
// selected rows are theirs, and a comparison looks at the rows listed.
TEST_F(ListAgainstDrive, FavouritesAreTransferredAndComparedLikeAGroup) {
  StartDrive();
  ASSERT_EQ(Cli({"drive", "set", "KeyboardSpeed=-1234", "AccelTime=12.3", "DcBrakeTime=4.5"}).exitCode, test::kExitOk);
  doc_->Favourites().Add(4, {"KeyboardSpeed", "AccelTime"});
  View()->ShowGroup(ID_GROUP_FAVOURITES, {});
  ASSERT_EQ(View()->ListModel()->rowCount(), 2);
  View()->SelectAllRows();
  ASSERT_TRUE(View()->SelectedTransfer(false));
  WaitForTransferEnd();
  EXPECT_EQ(ListText("KeyboardSpeed"), DriveText("KeyboardSpeed"));
  EXPECT_EQ(ListText("AccelTime"), "12.3 s");
  EXPECT_NE(ListText("DcBrakeTime"), DriveText("DcBrakeTime")) << "not among the favourites";

  ASSERT_EQ(Cli({"drive", "set", "AccelTime=11.0"}).exitCode, test::kExitOk);
  ASSERT_TRUE(View()->CompareWithDrive());
  WaitForTransferEnd();
  CParamListModel* model = View()->ListModel();
  EXPECT_TRUE(model->IsDifferent(Info("AccelTime")));
  EXPECT_FALSE(model->IsDifferent(Info("KeyboardSpeed")));
  EXPECT_EQ(model->DriveDifferences().count(Info("DcBrakeTime")), 0u) << "only the listed rows are compared";
  EXPECT_TRUE(messages_.shown.empty()) << ::testing::PrintToString(messages_.Numbers());
}

TEST_F(ListAgainstDrive, AllToDriveAsksFirstAndWritesEveryValue) {
  StartDrive();
  const std::string old = DriveText("AccelTime");
  ASSERT_TRUE(doc_->ApplyUserValue("AccelTime", 7.5));
  messages_.answers = {IDCANCEL};
  EXPECT_FALSE(View()->AllTransfer(true));
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{MSG_OVERWRITE_ALL});
  EXPECT_EQ(DriveText("AccelTime"), old);
  messages_.answers = {IDOK};
  ASSERT_TRUE(View()->AllTransfer(true));
  WaitForTransferEnd();
  EXPECT_EQ(DriveText("AccelTime"), "7.5 s");
  EXPECT_NE(doc_->GetParamSet()->GetFileInfo().lastToDrive, "0");
}

// The whole round: a new file for the connected drive, read, edit, write back, compare after
// another master changed the drive, save and open again.
TEST_F(ListAgainstDrive, NewReadEditWriteCompareSaveAndReopen) {
  StartDrive({}, false);
  ASSERT_TRUE(doc_->HasSet());  // made for the connected drive
  EXPECT_TRUE(doc_->GetPath().empty());
  ASSERT_GT(View()->ListModel()->rowCount(), 20);
  frame_->resize(900, 600);
  frame_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));

  // All From Drive: the list shows what the drive holds.
  ASSERT_EQ(Cli({"drive", "set", "KeyboardSpeed=-1234", "AccelTime=12.3"}).exitCode, test::kExitOk);
  frame_->UpdateCommandStates();
  ASSERT_TRUE(frame_->Action(ID_ALL_FROM_DRIVE)->isEnabled());
  frame_->Action(ID_ALL_FROM_DRIVE)->trigger();
  WaitForTransferEnd();
  ASSERT_TRUE(messages_.shown.empty()) << ::testing::PrintToString(messages_.Numbers());
  for (const char* name : {"KeyboardSpeed", "AccelTime", "DcBrakeTime", "KeyboardControlMode"})
    EXPECT_EQ(ListText(name), DriveText(name)) << name;

  // An edit in the list, typed into the Value cell, then Selected To Drive.
  SelectName("KeyboardSpeed");
  View()->setFocus();
  QTest::keyClicks(View(), "7");
  ASSERT_NE(View()->NumberEditor(), nullptr);
  QTest::keyClicks(View()->NumberEditor()->Edit(), "77");
  QTest::keyClick(View()->NumberEditor()->Edit(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !View()->IsEditing(); }, 5000));
  EXPECT_EQ(doc_->GetParamSet()->GetValue("KeyboardSpeed"), 777);
  frame_->UpdateCommandStates();
  ASSERT_EQ(View()->SelectedNames(), std::vector<std::string>{"KeyboardSpeed"});
  ASSERT_TRUE(frame_->Action(cmd::kSelectedToDrive)->isEnabled());
  frame_->Action(cmd::kSelectedToDrive)->trigger();
  EXPECT_TRUE(View()->IsTransferTimerActive());
  WaitForTransferEnd();
  EXPECT_EQ(DriveText("KeyboardSpeed"), "777 rpm");

  // All To Drive after one more change.
  ASSERT_TRUE(doc_->ApplyUserValue("AccelTime", 7.5));
  messages_.answers = {IDOK};
  frame_->UpdateCommandStates();
  frame_->Action(ID_ALL_TO_DRIVE)->trigger();
  WaitForTransferEnd();
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{MSG_OVERWRITE_ALL});
  EXPECT_EQ(DriveText("AccelTime"), "7.5 s");

  // Another master changes one value; Compare with Drive marks that row and leaves the
  // document as it was.
  ASSERT_EQ(Cli({"drive", "set", "AccelTime=12.3"}).exitCode, test::kExitOk);
  const bool modifiedBefore = doc_->IsModified();
  const std::string stampBefore = doc_->GetParamSet()->GetFileInfo().lastFromDrive;
  frame_->UpdateCommandStates();
  ASSERT_TRUE(frame_->Action(cmd::kCompareWithDrive)->isEnabled());
  QSignalSpy compared(View(), &CParamView::comparisonChanged);
  frame_->Action(cmd::kCompareWithDrive)->trigger();
  EXPECT_TRUE(View()->IsTransferTimerActive());
  EXPECT_NE(frame_->Progress(), nullptr);
  frame_->UpdateCommandStates();
  EXPECT_FALSE(frame_->Action(cmd::kCompareWithDrive)->isEnabled());  // while it runs
  WaitForTransferEnd();
  EXPECT_EQ(frame_->Progress(), nullptr);
  ASSERT_EQ(compared.count(), 1);
  EXPECT_TRUE(compared.front().front().toBool());
  EXPECT_EQ(doc_->GetParamSet()->GetValue("AccelTime"), 7.5);
  EXPECT_EQ(doc_->IsModified(), modifiedBefore);
  EXPECT_EQ(doc_->GetParamSet()->GetFileInfo().lastFromDrive, stampBefore);
  CParamListModel* model = View()->ListModel();
  EXPECT_TRUE(model->IsDifferent(Info("AccelTime")));
  EXPECT_FALSE(model->IsDifferent(Info("KeyboardSpeed")));
  EXPECT_FALSE(model->IsDifferent(Info("DcBrakeTime")));
  const QModelIndex accel = model->index(model->RowOf(Info("AccelTime")), kColValue);
  EXPECT_EQ(model->data(accel, Qt::ToolTipRole).toString(), "Drive: 12.3 s");
  EXPECT_TRUE(model->data(accel, Qt::BackgroundRole).isValid());
  EXPECT_FALSE(model->data(model->index(model->RowOf(Info("KeyboardSpeed")), kColValue), Qt::BackgroundRole).isValid());
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{MSG_OVERWRITE_ALL});  // no message from the comparison

  // Only the differences, then every row again.
  const int allRows = model->rowCount();
  QCheckBox* only = paramFrame_->OnlyDifferencesBox();
  ASSERT_TRUE(only->isEnabled());
  only->setChecked(true);
  EXPECT_LT(model->rowCount(), allRows);
  EXPECT_GE(model->RowOf(Info("AccelTime")), 0);
  EXPECT_EQ(model->RowOf(Info("KeyboardSpeed")), -1);
  for (int r = 0; r < model->rowCount(); ++r) EXPECT_TRUE(model->IsDifferent(model->Info(r))) << r;
  // Taking the drive's value into the file removes the mark.
  ASSERT_TRUE(doc_->ApplyUserValue("AccelTime", 12.3));
  EXPECT_FALSE(model->IsDifferent(Info("AccelTime")));
  EXPECT_EQ(model->RowOf(Info("AccelTime")), -1);
  only->setChecked(false);
  EXPECT_EQ(model->rowCount(), allRows);

  // Save and open again: the same values, and no marks from the other file.
  const std::string path = dir_.File("round.kpf");
  ASSERT_TRUE(doc_->Files().SaveToPath(path));
  std::map<std::string, double> saved(doc_->GetParamSet()->GetValues().begin(), doc_->GetParamSet()->GetValues().end());
  doc_->SetModifiedFlag(false);
  ASSERT_TRUE(doc_->Files().LoadPath(path)) << ::testing::PrintToString(messages_.Numbers());
  std::map<std::string, double> reopened(doc_->GetParamSet()->GetValues().begin(),
                                         doc_->GetParamSet()->GetValues().end());
  EXPECT_EQ(reopened, saved);
  EXPECT_TRUE(View()->ListModel()->DriveDifferences().empty());
  EXPECT_FALSE(paramFrame_->OnlyDifferencesBox()->isEnabled());
}

// While a comparison is shown the drive's value stands beside the file's; live values are
// shown but not counted; the comparison can be saved; a later write updates the marks.
TEST_F(ListAgainstDrive, CompareShowsTheDriveColumnAndFollowsAWrite) {
  StartDrive();
  frame_->resize(1000, 600);
  frame_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  CParamListModel* model = View()->ListModel();
  auto driveCell = [&](const char* name) {
    return model->data(model->index(model->RowOf(Info(name)), kColDrive), Qt::DisplayRole).toString();
  };
  EXPECT_TRUE(View()->isColumnHidden(kColDrive));
  ASSERT_EQ(Cli({"drive", "set", "AccelTime=12.3"}).exitCode, test::kExitOk);
  ASSERT_NE(ListText("AccelTime"), "12.3 s");

  ASSERT_TRUE(View()->CompareWithDrive());
  // The bar counts parameters.
  ASSERT_NE(frame_->Progress(), nullptr);
  const int total = View()->Transfers().GetMeantCount();
  ASSERT_GT(total, 20);
  EXPECT_EQ(frame_->Progress()->text(), QStringLiteral("0 of %1").arg(total));
  WaitForTransferEnd();
  ASSERT_TRUE(View()->HasComparison());
  EXPECT_TRUE(messages_.shown.empty()) << ::testing::PrintToString(messages_.Numbers());

  // The Drive column, right of the file's values.
  EXPECT_FALSE(View()->isColumnHidden(kColDrive));
  EXPECT_EQ(View()->horizontalHeader()->visualIndex(kColDrive), View()->horizontalHeader()->visualIndex(kColValue) + 1);
  EXPECT_EQ(model->headerData(kColDrive, Qt::Horizontal, Qt::DisplayRole).toString(), "Drive");
  EXPECT_EQ(driveCell("AccelTime"), "12.3");
  EXPECT_TRUE(model->IsDifferent(Info("AccelTime")));
  EXPECT_EQ(driveCell("DcBrakeTime"), model->CellText(model->RowOf(Info("DcBrakeTime")), kColValue));
  EXPECT_FALSE(model->IsDifferent(Info("DcBrakeTime")));
  // A measurement: the drive's value is shown, but it is no difference of the file.
  const QString bus = driveCell("BusVoltage");
  ASSERT_FALSE(bus.isEmpty());
  ASSERT_NE(bus, model->CellText(model->RowOf(Info("BusVoltage")), kColValue));
  EXPECT_FALSE(model->IsDifferent(Info("BusVoltage")));
  const int differences = static_cast<int>(model->DriveDifferences().size());
  EXPECT_EQ(frame_->HelpPaneText(), QStringLiteral("Compared %1 parameters; %2 differ").arg(total).arg(differences));

  // Only the differences, saved as CSV.
  paramFrame_->OnlyDifferencesBox()->setChecked(true);
  EXPECT_TRUE(paramFrame_->ExportComparisonButton()->isEnabled());
  EXPECT_EQ(model->rowCount(), differences);
  const std::string path = dir_.File("comparison.csv");
  ASSERT_TRUE(View()->SaveComparison(QString::fromStdString(path)));
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), static_cast<size_t>(differences + 1));
  EXPECT_EQ(lines[0], "Screen,Description,Value,Drive,Unit,Differs");
  const std::string accelScreen = Info("AccelTime")->GetScreen();
  const auto accelLine = std::find_if(lines.begin(), lines.end(),
                                      [&](const std::string& l) { return l.rfind(accelScreen + ",", 0) == 0; });
  ASSERT_NE(accelLine, lines.end());
  EXPECT_NE(accelLine->find(",12.3,s,1"), std::string::npos) << *accelLine;
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(lines[i].size() - 2), ",1") << lines[i];

  // The file's value written to the drive: the drive holds it now, and the row is no
  // difference any more.
  paramFrame_->OnlyDifferencesBox()->setChecked(false);
  SelectName("AccelTime");
  ASSERT_TRUE(View()->SelectedTransfer(true));
  WaitForTransferEnd();
  ASSERT_EQ(DriveText("AccelTime"), ListText("AccelTime"));
  EXPECT_FALSE(model->IsDifferent(Info("AccelTime")));
  EXPECT_EQ(driveCell("AccelTime"), model->CellText(model->RowOf(Info("AccelTime")), kColValue));
  EXPECT_EQ(frame_->HelpPaneText(), "Wrote 1 parameter");

  // A new file drops the comparison and its column.
  ASSERT_TRUE(doc_->Files().LoadPath(testing::MakeParamFile(dir_, "other.kpf", 4, 1, "3.7")));
  EXPECT_TRUE(View()->isColumnHidden(kColDrive));
  EXPECT_FALSE(paramFrame_->ExportComparisonButton()->isEnabled());
}

TEST_F(ListAgainstDrive, ADriveThatDiesMidTransferGivesOneMessageAndNoStamp) {
  StartDrive({"--delay-ms", "15"});
  const size_t before = messages_.shown.size();
  ASSERT_TRUE(View()->AllTransfer(false));
  const size_t queued = doc_->Drive().PendingReads().size();
  ASSERT_GT(queued, 20u);
  // Some replies in, then the drive is gone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return doc_->Drive().PendingReads().size() < queued; }, 30000));
  sim_.Stop(9);
  WaitForTransferEnd();
  EXPECT_EQ(frame_->Progress(), nullptr);
  EXPECT_EQ(CommsErrors(), 1) << ::testing::PrintToString(messages_.Numbers());
  EXPECT_EQ(messages_.shown.size(), before + 1);
  EXPECT_EQ(doc_->GetParamSet()->GetFileInfo().lastFromDrive, "0");
  EXPECT_TRUE(doc_->Drive().PendingReads().empty());
  // The window is usable again.
  frame_->UpdateCommandStates();
  EXPECT_FALSE(View()->Transfers().IsRunning());
}

TEST_F(ListAgainstDrive, ADriveThatDiesMidCompareGivesOneMessageAndNoMarks) {
  StartDrive({"--delay-ms", "15"});
  doc_->SetModifiedFlag(false);
  const size_t before = messages_.shown.size();
  ASSERT_TRUE(View()->CompareWithDrive());
  const size_t queued = doc_->Drive().PendingReads().size();
  ASSERT_GT(queued, 20u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return doc_->Drive().PendingReads().size() < queued; }, 30000));
  sim_.Stop(9);
  WaitForTransferEnd();
  EXPECT_EQ(CommsErrors(), 1) << ::testing::PrintToString(messages_.Numbers());
  EXPECT_EQ(messages_.shown.size(), before + 1);
  EXPECT_FALSE(View()->HasComparison());
  EXPECT_TRUE(View()->ListModel()->DriveDifferences().empty());
  EXPECT_FALSE(doc_->IsModified());
  EXPECT_FALSE(View()->Transfers().IsRunning());
}

// Meshlane moves one 16-bit register per request: the whole-set transfers go past the values
// it cannot carry, transfer the rest and say which were left out and why.
TEST_F(ListAgainstDrive, OverMeshlaneAllTransfersLeaveOutAndListWhatTheLinkCannotCarry) {
  StartDrive({}, true, COMMS_KIND_MESHLANE);
  ASSERT_EQ(doc_->Drive().GetSession()->GetLinkKind(), std::optional<int>(COMMS_KIND_MESHLANE));
  const CParamSet& set = *doc_->GetParamSet();
  // What a read of the whole set must leave out: the readable 32-bit and floating-point values.
  std::vector<std::string> wide;
  for (const std::string& name : doc_->Drive().TransferOrder(doc_->Drive().TransferNames(false))) {
    const CParamInfo* p = Info(name);
    if (p && CTransferController::IsTransferred(*p, false) && RegisterCount(p->GetSecondaryType()) > 1)
      wide.push_back(name);
  }
  ASSERT_GT(wide.size(), 1u);
  std::string runHours;
  ASSERT_TRUE(Info("RunHours") && Info("RunHours")->GetLongName("English", runHours));

  ASSERT_EQ(Cli({"drive", "set", "KeyboardSpeed=-1234", "AccelTime=12.3"}).exitCode, test::kExitOk);
  const size_t before = messages_.shown.size();
  frame_->UpdateCommandStates();
  frame_->Action(ID_ALL_FROM_DRIVE)->trigger();
  WaitForTransferEnd();
  EXPECT_EQ(CommsErrors(), 0) << ::testing::PrintToString(messages_.Numbers());
  ASSERT_EQ(messages_.shown.size(), before + 1) << ::testing::PrintToString(messages_.Numbers());
  EXPECT_EQ(messages_.shown.back().first, MSG_NOT_CARRIED_READ);
  const std::string& listed = messages_.shown.back().second.text;
  EXPECT_NE(listed.find(runHours + " ("), std::string::npos) << listed;
  std::vector<std::string> left;
  for (const NotCarriedParam& p : View()->Transfers().GetNotCarried()) left.push_back(p.name);
  std::sort(wide.begin(), wide.end());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, wide);
  // The rest was read, and the read counts as complete.
  for (const char* name : {"KeyboardSpeed", "AccelTime", "DcBrakeTime", "KeyboardControlMode"})
    EXPECT_EQ(ListText(name), DriveText(name)) << name;
  EXPECT_NE(set.GetFileInfo().lastFromDrive, "0");

  // All To Drive: the 16-bit values are written, the others listed as not written.
  ASSERT_TRUE(doc_->ApplyUserValue("AccelTime", 7.5));
  messages_.answers = {IDOK};
  const size_t beforeWrite = messages_.shown.size();
  ASSERT_TRUE(View()->AllTransfer(true));
  WaitForTransferEnd();
  EXPECT_EQ(CommsErrors(), 0) << ::testing::PrintToString(messages_.Numbers());
  EXPECT_EQ(DriveText("AccelTime"), "7.5 s");
  ASSERT_FALSE(messages_.shown.empty());
  EXPECT_EQ(messages_.shown.back().first, MSG_NOT_CARRIED_WRITE);
  EXPECT_GT(messages_.shown.size(), beforeWrite);
  for (const NotCarriedParam& p : View()->Transfers().GetNotCarried()) {
    EXPECT_TRUE(Info(p.name)->IsWritable()) << p.name;
    EXPECT_GT(RegisterCount(p.type), 1) << p.name;
  }
  EXPECT_FALSE(View()->Transfers().GetNotCarried().empty());
}

// The dialogs of the drive check: the "Different X" dialog answered with its preselected
// choice, with Convert or with Cancel, and the conversion report's question before a write
// with "Write to Drive" or "Don't Write".
enum class EDifferent { PRESELECTED, CONVERT, CANCEL };
ModalAnswerer DriveCheckAnswers(EDifferent different, bool writeConverted) {
  ModalAnswerer answers;
  answers.answerDialog = [different, writeConverted](QDialog& dialog) {
    if (dialog.objectName() == QLatin1String("DifferentDriveDlg")) {
      if (different == EDifferent::CONVERT) dialog.findChild<QRadioButton*>(QStringLiteral("ConvertRadio"))->click();
      if (different == EDifferent::CANCEL)
        dialog.reject();
      else
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    } else if (dialog.objectName() == QLatin1String("ConversionReportDlg")) {
      dialog.findChild<QPushButton*>(QString::fromLatin1(writeConverted ? "Accept" : "DontWrite"))->click();
    } else {
      dialog.reject();
    }
  };
  return answers;
}

// All To Drive and Selected To Drive with a file made for another drive: whatever the drive
// check makes of it (a new default-filled file, a conversion the user does not confirm) is
// shown and not written, and Cancel anywhere writes nothing either. Another master reads the
// drive's values before and after.
TEST_F(ListAgainstDrive, AWriteWithAFileForAnotherDriveLeavesTheDriveAsItWas) {
  StartDrive();
  ASSERT_EQ(Cli({"drive", "set", "AccelTime=55", "DecelTime=73", "AutoRestartAttempts=3"}).exitCode, test::kExitOk);
  // What another master reads of the drive.
  const auto readDrive = [&] {
    const test::CommandResult r =
        Cli({"drive", "get", "AccelTime", "DecelTime", "AutoRestartAttempts", "KeyboardSpeed"});
    EXPECT_EQ(r.exitCode, test::kExitOk) << r.output;
    return r.output;
  };
  const std::string drive = readDrive();
  ASSERT_NE(drive.find("55.0 s"), std::string::npos) << drive;
  ASSERT_NE(drive.find("73.0 s"), std::string::npos) << drive;

  struct Path {
    const char* what;
    int type, model;
    const char* sw;
    std::deque<int> answers;  // message boxes after the question before All To Drive
    EDifferent different;
    bool replaced;  // the window shows a set for the connected drive afterwards
    int message;    // what the window says after the check; 0: nothing
  };
  const Path paths[] = {
      {"another model, OK on the preselected new file",
       4,
       2,
       "3.7",
       {},
       EDifferent::PRESELECTED,
       true,
       MSG_NEW_SET_NOT_WRITTEN},
      {"another model, Cancel", 4, 2, "3.7", {}, EDifferent::CANCEL, false, 0},
      {"another drive type, OK on the question",
       3,
       1,
       "1.2",
       {IDOK},
       EDifferent::CANCEL,
       true,
       MSG_NEW_SET_NOT_WRITTEN},
      {"another drive type, Cancel", 3, 1, "1.2", {IDCANCEL}, EDifferent::CANCEL, false, 0},
      {"another software version, converted, Don't Write",
       4,
       1,
       "3.5",
       {},
       EDifferent::CONVERT,
       true,
       MSG_CONVERTED_NOT_WRITTEN},
  };
  for (const bool all : {true, false}) {
    for (const Path& p : paths) {
      SCOPED_TRACE(std::string(all ? "All To Drive, " : "Selected To Drive, ") + p.what);
      doc_->SetModifiedFlag(false);
      const std::string name = "other-" + std::to_string(p.type) + "-" + std::to_string(p.model) + "-" + p.sw + ".kpf";
      const std::string file = std::filesystem::exists(dir_.File(name))
                                   ? dir_.File(name)
                                   : testing::MakeParamFile(dir_, name, p.type, p.model, p.sw);
      ASSERT_TRUE(doc_->Files().LoadPath(file)) << ::testing::PrintToString(messages_.Numbers());
      ASSERT_TRUE(doc_->ApplyUserValue("AccelTime", 12.5));
      doc_->SetModifiedFlag(false);
      SelectName("AccelTime");
      messages_.shown.clear();
      messages_.answers.clear();
      if (all) messages_.answers.push_back(IDOK);
      for (int a : p.answers) messages_.answers.push_back(a);
      ModalAnswerer answers = DriveCheckAnswers(p.different, false);
      bool started = true;
      answers.Run([&] { started = all ? View()->AllTransfer(true) : View()->SelectedTransfer(true); });
      EXPECT_FALSE(started);
      EXPECT_FALSE(View()->IsTransferTimerActive());
      // Said last, when said at all.
      const std::vector<int> told = messages_.Numbers();
      const int last = told.empty() ? 0 : told.back();
      const bool notWritten = last == MSG_NEW_SET_NOT_WRITTEN || last == MSG_CONVERTED_NOT_WRITTEN;
      EXPECT_EQ(notWritten ? last : 0, p.message) << ::testing::PrintToString(told);
      const DriveIdentity shown = doc_->GetParamSet()->GetFileInfo().GetIdentity();
      EXPECT_EQ(shown.driveTypeCode == 4 && shown.modelCode == 1 && shown.softwareVersion == 3.7, p.replaced);
      EXPECT_EQ(doc_->GetPath().empty(), p.replaced && p.different != EDifferent::CONVERT);
      EXPECT_EQ(readDrive(), drive);
    }
  }

  // Confirmed from the report, the converted file is written.
  doc_->SetModifiedFlag(false);
  ASSERT_TRUE(doc_->Files().LoadPath(dir_.File("other-4-1-3.5.kpf")));
  ASSERT_TRUE(doc_->ApplyUserValue("AccelTime", 12.5));
  messages_.shown.clear();
  messages_.answers = {IDOK};
  ModalAnswerer confirm = DriveCheckAnswers(EDifferent::CONVERT, true);
  bool started = false;
  confirm.Run([&] { started = View()->AllTransfer(true); });
  EXPECT_EQ(confirm.seen, (std::vector<std::string>{"DifferentDriveDlg", "ConversionReportDlg"}));
  ASSERT_TRUE(started);
  WaitForTransferEnd();
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{MSG_OVERWRITE_ALL});
  EXPECT_EQ(DriveText("AccelTime"), "12.5 s");
}

}  // namespace
}  // namespace korvane
