/*
 * Exercises the main window through its commands, keys, file drops and stored placement, with a
 * real parameter document behind it. The fixture builds both for each test and replaces whatever
 * would wait for a user: message boxes take their answers from messages_, and file dialogs return
 * nextFile_. A test therefore sets the file or the answer first, then triggers the action, then
 * looks at the frame, the document or the settings. Command availability is a state of its own,
 * which tests refresh with UpdateCommandStates() after changing what it depends on.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <fstream>

#include "CMainFrame.h"
#include "CQtDocPrompts.h"
#include "CWriteHistoryWnd.h"
#include "EdsLibrary.h"
#include "ParamDoc.h"
#include "Paths.h"
#include "QtText.h"
#include "Radix.h"
#include "ScriptedPrompts.h"
#include "SettingsStore.h"
#include "ShellFixture.h"
#include "TempDir.h"
#include "UserPrompts.h"
#include "WriteHistory.h"

namespace korvane {
namespace {

using testing::MakeFrameDocument;
using testing::MakeParamFile;
using testing::ProcessEventsFor;

// The titles come left to right with their & marks kept, so a comparison also fixes the menu order
// and the access keys.
QStringList MenuTitles(QMainWindow& w) {
  QStringList titles;
  for (QAction* a : w.menuBar()->actions()) titles << a->text();
  return titles;
}

// A frame with a real parameter document over the sample data sheets; message boxes and
// file dialogs are scripted.
class MainFrameTest : public ::testing::Test {
 protected:
  // The order matters: the library is scanned before the document is made over it, and the frame
  // must exist before MakeFrameDocument can take it.
  void SetUp() override {
    SetRadixText(".");
    library_.Scan(test::SampleEdsDir());
    MainFrameServices f;
    f.settings = &settings_;
    f.messages = &messages_;
    f.showOptions = [this](QWidget*) { ++optionsShown_; };
    frame_ = std::make_unique<CMainFrame>(f);
    doc_ = MakeFrameDocument(*frame_, library_, messages_, prompts_, settings_);
    // An empty nextFile_ plays the user cancelling the file dialog: the handler returns false and
    // leaves the path alone.
    prompts_.SetFileAnswer([this](bool, const std::string&, std::string& path) {
      if (nextFile_.empty()) return false;
      path = nextFile_;
      return true;
    });
  }

  // Keyboard shortcuts work only in an active window, so tests that press keys call this first. A
  // failing ASSERT leaves only this helper; the calling test still goes on.
  void ShowActive() {
    frame_->resize(900, 600);
    frame_->show();
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  }

  // Drops are delivered to a window on the screen only.
  void Drop(const QList<QUrl>& urls) {
    if (!frame_->isVisible()) ShowActive();
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    // As a drag does it: entering first, then the drop.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame_.get(), &enter);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame_.get(), &drop);
    // Lets events queued by the drop run before the caller checks the document. The drag events
    // only point to the mime data and do not own it, so it has to outlive both sendEvent calls and
    // is deleted here.
    ProcessEventsFor(50);
    delete mime;
  }

  test::TempDir dir_;
  CEdsLibrary library_;
  CMemorySettings settings_;
  testing::ScriptedMessages messages_;
  CQtDocPrompts prompts_;
  // Not cleared after use: each later file dialog in the same test gets this path again until the
  // test changes it.
  std::string nextFile_;
  int optionsShown_ = 0;
  // Members are destroyed in reverse order, so doc_ goes first and then frame_, while the settings
  // and messages whose addresses the frame was given still exist. Keep these two last.
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<CParamDoc> doc_;
};

// This is the state before any file is opened or other window added, which the titles and
// availability checks below rely on.
TEST_F(MainFrameTest, ParameterWindowMenusToolbarAndTitle) {
  EXPECT_EQ(frame_->CurrentWindow(), EFrameWindow::PARAMS);
  EXPECT_EQ(MenuTitles(*frame_), (QStringList{"&File", "&Edit", "&Parameters", "&Groups", "&Window", "&Help"}));
  const std::vector<int> toolbar = {32822, 32772, 32773, 32775, 0,     32821, 32791,
                                    32792, 32793, 0,     32778, 32779, 32780, 57608};
  EXPECT_EQ(frame_->ToolbarCommands(), toolbar);
  EXPECT_EQ(frame_->windowTitle(), "Korvane - Parameters");
  // Commands whose windows are not part of the program yet are unavailable, not faked.
  for (int c : {32773, 32775, 32822, 57607, 32791, 32792, 32814, 32796, 32800})
    EXPECT_FALSE(frame_->Action(c)->isEnabled()) << c;
  for (int c : {32772, 32778, 32779, 32799, 57665}) EXPECT_TRUE(frame_->Action(c)->isEnabled()) << c;
  // Nothing to save or close without a parameter set.
  for (int c : {32776, 32780, 32781, 32782, 32783, 32821}) EXPECT_FALSE(frame_->Action(c)->isEnabled()) << c;
}

// Write History opens from the Window menu over the user's history, once however often it is asked for.
TEST_F(MainFrameTest, WriteHistoryOpensFromTheWindowMenu) {
  const std::string path = dir_.Path() + "/write-history.jsonl";
  WriteHistoryEntry e;
  e.time = "2026-12-01T08:00:00Z";
  e.param = "AccelTime";
  e.written = "7.0 s";
  // One entry on one line, which is the single row expected in the window's model at the end.
  std::ofstream(path) << HistoryLine(e) << "\n";
  qputenv("KORVANE_HISTORY_FILE", QByteArray::fromStdString(path));
  // The command is looked up by its menu texts, & included, so renaming the menu or the entry
  // leaves this null and the test stops before using it.
  QAction* open = nullptr;
  for (QAction* menu : frame_->menuBar()->actions())
    if (menu->text() == "&Window")
      for (QAction* a : menu->menu()->actions())
        if (a->text() == "Write &History") open = a;
  ASSERT_NE(open, nullptr);
  frame_->UpdateCommandStates();
  ASSERT_TRUE(open->isEnabled());
  open->trigger();
  open->trigger();
  // The variable belongs to the whole process, so it is removed again before the assertions, where
  // a failure could leave the test early and pass the path on to later tests.
  qunsetenv("KORVANE_HISTORY_FILE");
  std::vector<CWriteHistoryWnd*> windows;
  // This list covers the whole application, hidden windows included, so a history window left over
  // from elsewhere would be counted too.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* h = qobject_cast<CWriteHistoryWnd*>(w)) windows.push_back(h);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_TRUE(windows[0]->isVisible());
  EXPECT_EQ(windows[0]->Model()->rowCount(), 1);
  windows[0]->close();
}

TEST_F(MainFrameTest, ConnectedPicturesDifferFromThePlainOnes) {
  QAction* connect = frame_->Action(32822);
  // Copied into an image before the switch, because the same action carries the other picture
  // afterwards.
  const QImage plain = connect->icon().pixmap(32, 32).toImage();
  EXPECT_FALSE(connect->property("connectedPicture").toBool());
  frame_->SetConnectedToolbar(true);
  EXPECT_TRUE(frame_->IsConnectedToolbar());
  EXPECT_TRUE(connect->property("connectedPicture").toBool());
  const QImage joined = connect->icon().pixmap(32, 32).toImage();
  // Without this check, an empty first image would also count as different from the second.
  EXPECT_FALSE(plain.isNull());
  EXPECT_NE(plain, joined);
  // Pictures are drawn, not scaled bitmaps: a large size is as sharp as a small one.
  EXPECT_EQ(connect->icon().pixmap(128, 128).size(), QSize(128, 128));
}

TEST_F(MainFrameTest, OpenedFileGivesTheComposedTitleAndCommands) {
  const std::string kpf = MakeParamFile(dir_, "pump.kpf", 4, 3, "3.7");
  nextFile_ = kpf;
  frame_->Action(32779)->trigger();
  // When the open fails, the numbers of the messages shown are printed, which tells why the
  // document refused the file.
  ASSERT_TRUE(doc_->HasSet()) << ::testing::PrintToString(messages_.Numbers());
  EXPECT_EQ(frame_->windowTitle(), "Korvane - ZV-4T0750 7.5 kW 400 V - 7.5kW - SW3.7 - Parameters");
  frame_->UpdateCommandStates();
  for (int c : {32776, 32780, 32781, 32821}) EXPECT_TRUE(frame_->Action(c)->isEnabled()) << c;
  // The Groups menu was rebuilt from the sheet.
  EXPECT_GT(frame_->menuBar()->actions()[2]->menu()->actions().size(), 1);
  // The file went to the recent list and its menu entry.
  EXPECT_TRUE(frame_->Action(57616)->isVisible());
  // The entry shows the file name without its folder, although the file was opened by its full
  // path.
  EXPECT_EQ(frame_->Action(57616)->text(), "&1 pump.kpf");
}

TEST_F(MainFrameTest, DroppingOneFileOpensItAndTwoDoNothing) {
  const std::string a = MakeParamFile(dir_, "a.kpf", 4, 1, "3.7");
  const std::string b = MakeParamFile(dir_, "b.kpf", 1, 2, "2.0");
  // The pair is dropped first, while no set is open, so HasSet() staying false shows that neither
  // file was taken. In the opposite order the set from the single drop would hide that.
  Drop({QUrl::fromLocalFile(ToQString(a)), QUrl::fromLocalFile(ToQString(b))});
  EXPECT_FALSE(doc_->HasSet());
  Drop({QUrl::fromLocalFile(ToQString(b))});
  ASSERT_TRUE(doc_->HasSet()) << ::testing::PrintToString(messages_.Numbers());
  EXPECT_EQ(doc_->GetPath(), b);
  EXPECT_EQ(frame_->CurrentWindow(), EFrameWindow::PARAMS);
}

TEST_F(MainFrameTest, ADroppedFileWithAVeryLongPathOpensWhole) {
  // A folder chain that makes the path far longer than 255 characters.
  std::string folder = dir_.Path();
  // Six folders of 50 characters, each with its slash, add 306 characters to the temporary path,
  // so the length check below holds wherever that path lies. Each single name stays short; only
  // the whole path is long.
  for (int i = 0; i < 6; ++i) {
    folder += "/" + std::string(50, static_cast<char>('a' + i));
    ASSERT_TRUE(QDir().mkpath(ToQString(folder)));
  }
  // The file is made directly in the temporary folder and then copied, so the long path is first
  // opened by the drop itself.
  const std::string source = MakeParamFile(dir_, "long.kpf", 4, 1, "3.7");
  const std::string target = folder + "/drive settings for the north hall pump.kpf";
  ASSERT_GT(target.size(), 300u);
  ASSERT_TRUE(QFile::copy(ToQString(source), ToQString(target)));
  Drop({QUrl::fromLocalFile(ToQString(target))});
  ASSERT_TRUE(doc_->HasSet()) << ::testing::PrintToString(messages_.Numbers());
  EXPECT_EQ(doc_->GetPath(), target);
}

TEST_F(MainFrameTest, AcceleratorsReachTheirCommands) {
  ShowActive();
  // F7 reaches a command that is unavailable while there is no status window.
  QTest::keyClick(frame_.get(), Qt::Key_F7);
  EXPECT_EQ(frame_->CurrentWindow(), EFrameWindow::PARAMS);

  auto* status = new QWidget;
  status->setObjectName("TestStatusWindow");
  frame_->SetChildWindow(EFrameWindow::STATUS, status);
  // The key press above had no effect because the command was unavailable, so the states are
  // refreshed now that a status window exists.
  frame_->UpdateCommandStates();
  QTest::keyClick(frame_.get(), Qt::Key_F7);
  ASSERT_EQ(frame_->CurrentWindow(), EFrameWindow::STATUS);
  EXPECT_EQ(MenuTitles(*frame_), (QStringList{"&File", "&Controls", "&Window", "&Help"}));
  EXPECT_EQ(frame_->ToolbarCommands(), (std::vector<int>{32822, 32772, 32773, 32775, 0, 32814}));
  EXPECT_EQ(frame_->windowTitle(), "Korvane - Status");
  // The status toolbar is always the connected one.
  EXPECT_TRUE(frame_->Action(32822)->property("connectedPicture").toBool());
  // Nothing here called SetConnectedToolbar, so going back to the parameter window must also bring
  // back the plain picture; the connected one belongs to the status window only.
  QTest::keyClick(frame_.get(), Qt::Key_F6);
  EXPECT_EQ(frame_->CurrentWindow(), EFrameWindow::PARAMS);
  EXPECT_FALSE(frame_->Action(32822)->property("connectedPicture").toBool());
  QTest::keyClick(frame_.get(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(frame_->CurrentWindow(), EFrameWindow::STATUS);
  // Qt reports Tab with Shift held as Key_Backtab, so the backward step is sent as that key and
  // not as Key_Tab.
  QTest::keyClick(frame_.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(frame_->CurrentWindow(), EFrameWindow::PARAMS);

  // Ctrl+O opens through the document.
  nextFile_ = MakeParamFile(dir_, "keys.kpf", 4, 2, "3.7");
  QTest::keyClick(frame_.get(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(doc_->HasSet());

  // Ctrl+Q quits, as in every desktop program.
  QTest::keyClick(frame_.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(frame_->isVisible());
}

TEST_F(MainFrameTest, ClipboardAliasesActOnTheFocusedField) {
  auto* edit = new QLineEdit;
  edit->setText("4.75");
  frame_->SetChildWindow(EFrameWindow::PARAMS, edit);
  ShowActive();
  // The clipboard commands act on the widget with the focus, so the field gets it once the window
  // is active.
  edit->setFocus();
  edit->selectAll();
  // Emptied so that the text found below can only come from this copy.
  QApplication::clipboard()->clear();
  QTest::keyClick(edit, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "4.75");
  // Shift+Delete cuts, Shift+Insert pastes it back twice.
  QTest::keyClick(edit, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(edit->text(), "");
  QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
  QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(edit->text(), "4.754.75");
  // And through the commands themselves (what a menu or toolbar would do).
  edit->selectAll();
  frame_->Action(57635)->trigger();
  EXPECT_EQ(edit->text(), "");
  frame_->Action(57643)->trigger();
  // The clipboard still held 4.75 from Shift+Delete. Getting 4.754.75 back shows that the first
  // command put the whole selection there and did not merely delete it.
  EXPECT_EQ(edit->text(), "4.754.75");
}

TEST_F(MainFrameTest, StatusBarPanesAndProgress) {
  frame_->SetStatusTexts("Motor rated current", "0.50 - 12.00 A", "8.10 A");
  // Range and default share one pane, separated by two tabs; the label must match exactly, spaces
  // included.
  EXPECT_EQ(frame_->RangePane()->text(), "Range = 0.50 - 12.00 A\t\tDefault = 8.10 A");
  EXPECT_GE(frame_->RangePane()->minimumWidth(), 220);
  EXPECT_EQ(frame_->Progress(), nullptr);
  frame_->ShowProgress();
  ASSERT_NE(frame_->Progress(), nullptr);
  frame_->SetProgress(40);
  EXPECT_EQ(frame_->Progress()->value(), 40);
  frame_->ShowProgress();  // a second one replaces the first
  // The 40 set on the first bar is not carried over: a new bar starts at 0.
  EXPECT_EQ(frame_->Progress()->value(), 0);
  frame_->HideProgress();
  EXPECT_EQ(frame_->Progress(), nullptr);
}

TEST_F(MainFrameTest, CloseAsksForChangesAndAlwaysSavesPlacement) {
  nextFile_ = MakeParamFile(dir_, "close.kpf", 4, 1, "3.7");
  ASSERT_TRUE(doc_->Files().OnOpen());
  // Marks the freshly opened set as changed, which is what makes closing ask a question.
  doc_->SetModifiedFlag(true);
  ShowActive();
  // The window is made normal before it is sized, so that the stored width is 700 and the stored
  // Maximize is 0.
  frame_->showNormal();
  frame_->setGeometry(40, 50, 700, 500);
  messages_.answers = {IDCANCEL};
  EXPECT_FALSE(frame_->close());
  EXPECT_TRUE(frame_->isVisible());
  // Written even though the close was cancelled.
  EXPECT_EQ(settings_.GetInt("MainWndRect", "Width", 0), 700);
  // The fallbacks, 1 here and 0 for the width, differ from the expected values, so a key that was
  // never written fails the test.
  EXPECT_EQ(settings_.GetInt("MainWndRect", "Maximize", 1), 0);
  // The set is still modified after the cancelled close, so the question comes again; No lets the
  // window close without saving.
  messages_.answers = {IDNO};
  EXPECT_TRUE(frame_->close());
}

TEST_F(MainFrameTest, PlacementOffEveryScreenIsBroughtBack) {
  // A 500 by 300 window stored at 9000, 7000 lies beyond the screens the test expects, as if a
  // monitor had been removed since the last run.
  settings_.SetInt("MainWndRect", "Left", 9000);
  settings_.SetInt("MainWndRect", "Top", 7000);
  settings_.SetInt("MainWndRect", "Width", 500);
  settings_.SetInt("MainWndRect", "Height", 300);
  settings_.SetInt("MainWndRect", "Maximize", 0);
  frame_->RestorePlacementAndShow();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Touching the primary screen's available area is enough; the exact place and size are left
  // open.
  EXPECT_TRUE(screen.intersects(frame_->geometry())) << frame_->geometry().x() << "," << frame_->geometry().y();
  EXPECT_FALSE(frame_->isMaximized());
}

TEST_F(MainFrameTest, LanguageWarningNamesTheWindow) {
  // The warning is modal and blocks its caller, so each answerer presses its own button while
  // Run() carries out the call.
  testing::ModalAnswerer ok(QMessageBox::Ok), cancel(QMessageBox::Cancel);
  bool answer = false;
  ok.Run([&] { answer = frame_->ShowLanguageWarning("Status"); });
  EXPECT_TRUE(answer);
  ASSERT_EQ(ok.seen.size(), 1u);
  EXPECT_NE(ok.seen[0].find("Warning|"), std::string::npos);
  EXPECT_NE(ok.seen[0].find("in the Status window"), std::string::npos) << ok.seen[0];
  // The answer is still true from the OK run, so false afterwards can only come from this second
  // call.
  cancel.Run([&] { answer = frame_->ShowLanguageWarning("Status"); });
  EXPECT_FALSE(answer);
}

}  // namespace
}  // namespace korvane
