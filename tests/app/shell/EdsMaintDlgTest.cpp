// The data-sheet maintenance dialog and EDS Properties over a real library in a folder of
// their own, and the frame's command that opens the dialog.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <map>

#include "CDriveChooserDlg.h"
#include "CEdsMaintDlg.h"
#include "CHyperLink.h"
#include "CMainFrame.h"
#include "DocSheets.h"
#include "EdsLibrary.h"
#include "MessageIds.h"
#include "QtText.h"
#include "Radix.h"
#include "ScriptedPrompts.h"
#include "SettingsStore.h"
#include "ShellFixture.h"
#include "TempDir.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using testing::ScriptedMessages;

// Tests call this again with the same arguments to get the expected content of an installed file,
// so equal arguments must give equal text. Both models are written with a point, "0.75" and "1.5",
// whatever separator the display uses.
std::string Text(int type, double version, double edsVersion, const std::string& name = "Doc Drive") {
  testing::SheetSpec s = testing::DocSheet(version, {{1, "0.75", "Small"}, {2, "1.5", "Large"}}, edsVersion);
  s.driveType = type;
  s.typeName = name;
  return testing::SheetText(s);
}

// Maps each file name to its full content, so comparing two snapshots catches added, missing,
// renamed and altered files. The map sorts by name, which removes any dependence on the order the
// directory is listed in.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = ReadFile(e.path().string());
  return files;
}

// Flattens the tree to one list and marks children with two leading spaces, so a single comparison
// checks texts, order and nesting. Only two levels are read.
std::vector<std::string> TreeTexts(const QTreeWidget* tree) {
  std::vector<std::string> texts;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* root = tree->topLevelItem(i);
    texts.push_back(FromQString(root->text(0)));
    for (int c = 0; c < root->childCount(); ++c) texts.push_back("  " + FromQString(root->child(c)->text(0)));
  }
  return texts;
}

class EdsMaintDlgTest : public ::testing::Test {
 protected:
  // The separator is set outside the fixture's own objects, so each test starts by putting it back
  // to a point. The files must be on disk before Scan; both are type 5, which gives one drive with
  // two software versions.
  void SetUp() override {
    SetRadixText(".");
    fs::create_directories(eds);
    fs::create_directories(incoming);
    WriteFile(eds + "doc-1.0.kpe", Text(5, 1.0, 1.0));
    WriteFile(eds + "doc-2.0.kpe", Text(5, 2.0, 1.0));
    library.Scan(eds);
  }
  // The choosers are static and their lambdas hold this fixture's pointer, so they must be dropped
  // before the fixture is destroyed.
  void TearDown() override { CEdsMaintDlg::SetFileChoosers({}, {}); }

  // Hands out pointers to fixture members, so a dialog built from the result must not outlive the
  // test.
  CEdsMaintDlg::Services Services() {
    CEdsMaintDlg::Services s;
    s.library = &library;
    s.edsDir = eds;
    s.messages = &messages;
    s.settings = &settings;
    s.linkText = QStringLiteral("Data sheets");
    s.linkAddress = QStringLiteral("https://dist.example/eds");
    s.lastUpdate = QStringLiteral("16 December 2002 - 09:30");
    return s;
  }
  // Add Files answers with these files.
  void Choose(const std::vector<std::string>& files) {
    // The list is captured by value because callers pass a temporary that is gone by the time the
    // button is clicked. The report path lies outside the EDS folder, so a report could not alter
    // a snapshot of it.
    CEdsMaintDlg::SetFileChoosers(
        [files, this](QWidget*, const QString& dir) {
          chooserDirs.push_back(FromQString(dir));
          QStringList list;
          for (const std::string& f : files) list << ToQString(f);
          return list;
        },
        [this](QWidget*, const QString&) { return ToQString(tmp.File("report.txt")); });
  }

  // Must stay declared before the two paths below, which are initialised from it in declaration
  // order.
  TempDir tmp;
  // The trailing slash matters: file names are appended by plain concatenation.
  std::string eds = tmp.Path() + "/EDS/";
  std::string incoming = tmp.Path() + "/in/";
  CEdsLibrary library;
  ScriptedMessages messages;
  CMemorySettings settings;
  std::vector<std::string> chooserDirs;
};

TEST_F(EdsMaintDlgTest, OpensWithTheLibraryTreeAndVersionOnlyButtons) {
  WriteFile(eds + "other.kpe", Text(3, 4.5, 1.0, "Other Drive"));
  library.Scan(eds);
  CEdsMaintDlg dialog(Services());
  // Type 3 is expected ahead of type 5, although "Other Drive" sorts after "Doc Drive" by name.
  EXPECT_EQ(TreeTexts(dialog.Tree()), (std::vector<std::string>{"Other Drive", "  Software Version 4.5", "Doc Drive",
                                                                "  Software Version 1.0", "  Software Version 2.0"}));
  EXPECT_EQ(dialog.DownloadLink()->text(), QStringLiteral("Data sheets"));
  EXPECT_EQ(dialog.DownloadLink()->Address(), QStringLiteral("https://dist.example/eds"));
  EXPECT_EQ(dialog.LastUpdate()->text(), QStringLiteral("16 December 2002 - 09:30"));

  // The single enabled case sits between disabled ones, so the buttons are seen switching on and
  // off again.
  struct Case {
    QTreeWidgetItem* item;
    bool enabled;
  } cases[] = {
      {nullptr, false},
      {dialog.Tree()->topLevelItem(1), false},
      {dialog.Tree()->topLevelItem(1)->child(1), true},
      {dialog.Tree()->topLevelItem(0), false},
  };
  for (const Case& c : cases) {
    dialog.Tree()->setCurrentItem(c.item);
    EXPECT_EQ(dialog.PropertiesButton()->isEnabled(), c.enabled);
    EXPECT_EQ(dialog.RemoveButton()->isEnabled(), c.enabled);
  }
}

TEST_F(EdsMaintDlgTest, AddFilesThenOkInstallsUnderAFreeName) {
  // The name clashes with an installed file but the software version, 3.0, does not. The sheet
  // must therefore be added beside the old one, with a 1 appended to the stem: doc-2.0 becomes
  // doc-2.01.
  const std::string source = incoming + "doc-2.0.kpe";
  WriteFile(source, Text(5, 3.0, 1.0));
  Choose({source});
  settings.SetString("UserSettings", "NewKPFDir", "/somewhere");
  messages.answers = {IDNO};  // keep the source
  CEdsMaintDlg dialog(Services());
  QTest::mouseClick(dialog.AddFilesButton(), Qt::LeftButton);
  EXPECT_EQ(chooserDirs, std::vector<std::string>{"/somewhere"});
  // The folder is remembered without its trailing slash, hence the substr.
  EXPECT_EQ(settings.GetString("UserSettings", "NewKPFDir", ""), incoming.substr(0, incoming.size() - 1));
  EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_FILES_ADDED_ON_EXIT});
  ASSERT_NE(dialog.VersionItem(5, 3.0), nullptr);
  EXPECT_FALSE(fs::exists(eds + "doc-2.01.kpe")) << "nothing before OK";
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(ReadFile(eds + "doc-2.01.kpe"), Text(5, 3.0, 1.0));
  EXPECT_TRUE(fs::exists(source));
}

TEST_F(EdsMaintDlgTest, CancelAfterAddRemoveAndReportLeavesTheFolderByteIdentical) {
  const std::string newer = incoming + "newer.kpe";
  // Same type and software version as the installed doc-1.0.kpe, but EDS version 3.0 instead of
  // 1.0.
  WriteFile(newer, Text(5, 1.0, 3.0));
  Choose({newer});
  const auto before = Snapshot(eds);
  // Answers are listed in the order the clicks below raise their messages, so the two must be
  // changed together.
  messages.answers = {IDYES /* move the source at OK */, IDYES /* remove 2.0 */, IDOK /* report at exit */};
  {
    CEdsMaintDlg dialog(Services());
    QTest::mouseClick(dialog.AddFilesButton(), Qt::LeftButton);
    dialog.Tree()->setCurrentItem(dialog.VersionItem(5, 2.0));
    QTest::mouseClick(dialog.RemoveButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.VersionItem(5, 2.0), nullptr);
    QTest::mouseClick(dialog.ReportButton(), Qt::LeftButton);
    EXPECT_EQ(messages.Numbers(),
              (std::vector<int>{MSG_FILES_ADDED_ON_EXIT, MSG_CONFIRM_REMOVE_FILE, MSG_REPORT_ON_EXIT}));
    dialog.reject();
  }
  // Compared after the dialog is destroyed, so anything its destructor did to the folder would
  // show too.
  EXPECT_EQ(Snapshot(eds), before);
  EXPECT_TRUE(fs::exists(newer));
  EXPECT_FALSE(fs::exists(tmp.File("report.txt")));
}

TEST_F(EdsMaintDlgTest, RemoveOfASheetInUseShowsMessage5) {
  const CEdsFile* sheet = nullptr;
  // Holds the sheet in use until ReleaseSheet at the end. The removal is then refused before any
  // confirmation is asked, so no answer is scripted.
  ASSERT_EQ(library.LoadSheet(eds + "doc-1.0.kpe", sheet), EDS_LOAD_OK);  // an open parameter window
  CEdsMaintDlg dialog(Services());
  dialog.Tree()->setCurrentItem(dialog.VersionItem(5, 1.0));
  QTest::mouseClick(dialog.RemoveButton(), Qt::LeftButton);
  EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_FILE_IN_USE});
  EXPECT_NE(dialog.VersionItem(5, 1.0), nullptr);
  EXPECT_TRUE(dialog.Plan().PendingRemovals().empty());
  library.ReleaseSheet(sheet);
}

TEST_F(EdsMaintDlgTest, PropertiesShowTheSheetWithTheDisplaySeparator) {
  SetRadixText(",");
  CEdsMaintDlg dialog(Services());
  dialog.Tree()->setCurrentItem(dialog.VersionItem(5, 2.0));
  int shown = 0;
  dialog.SetPropertiesHook([&](CEdsPropertiesDlg& properties) {
    ++shown;
    EXPECT_EQ(properties.DriveType()->text(), QStringLiteral("Doc Drive"));
    EXPECT_EQ(properties.SoftwareVersion()->text(), QStringLiteral("2,0"));
    EXPECT_EQ(properties.EdsVersion()->text(), QStringLiteral("1,0"));
    ASSERT_EQ(properties.Models()->count(), 2);
    EXPECT_EQ(properties.Models()->item(0)->text(), QStringLiteral("0,75"));
    ASSERT_EQ(properties.Languages()->count(), 2);
    EXPECT_EQ(properties.Languages()->item(1)->text(), QStringLiteral("German"));
    // One hidden and two system parameters in the document tests' sheet.
    EXPECT_EQ(properties.StatusLine()->text(), QStringLiteral("ES - 2,0 HP - 1 SP - 2"));
    // Queued rather than called directly, so the dialog closes from its event loop after the hook
    // has returned.
    QTimer::singleShot(0, &properties, &QDialog::accept);
  });
  QTest::mouseClick(dialog.PropertiesButton(), Qt::LeftButton);
  SetRadixText(".");
  // Without this check, a hook that never ran would skip its expectations and the test would still
  // pass.
  EXPECT_EQ(shown, 1);
  // Properties must give back its hold on the sheet once closed.
  EXPECT_EQ(library.GetUseCount(eds + "doc-2.0.kpe"), 0);
}

TEST_F(EdsMaintDlgTest, AfterOkFromTheFrameTheChooserOffersTheNewDrive) {
  const std::string source = incoming + "new-drive.kpe";
  WriteFile(source, Text(9, 1.5, 1.0, "New Drive"));
  Choose({source});
  messages.answers = {IDNO};
  MainFrameServices services;
  services.runEdsMaintenance = [&](QWidget* owner) { RunEdsMaintenance(owner, library, eds, &messages, &settings); };
  CMainFrame frame(services);
  bool handled = false;
  QTimer timer;
  // The trigger below does not return while the modal dialog is open, so this timer drives the
  // dialog from inside its event loop.
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<CEdsMaintDlg*>(QApplication::activeModalWidget());
    if (!dialog || handled) return;
    // Set before acting, so a tick that arrives during AddFiles or accept does nothing.
    handled = true;
    dialog->AddFiles();
    dialog->accept();
  });
  timer.start();
  // Refreshes the action's state first, because triggering a disabled action has no effect.
  frame.UpdateCommandStates();
  ASSERT_TRUE(frame.Action(cmd::kEdsMaintenance)->isEnabled());
  frame.Action(cmd::kEdsMaintenance)->trigger();
  timer.stop();
  ASSERT_TRUE(handled);
  EXPECT_TRUE(fs::exists(eds + "new-drive.kpe"));

  DriveChooserRequest request;
  request.caption = "New";
  // The test does not rescan, so the new drive appears only if OK has already updated this
  // library.
  request.library = &library;
  CDriveChooserDlg chooser(request);
  std::vector<std::string> roots;
  for (int i = 0; i < chooser.Tree()->topLevelItemCount(); ++i)
    roots.push_back(FromQString(chooser.Tree()->topLevelItem(i)->text(0)));
  EXPECT_EQ(roots, (std::vector<std::string>{"Doc Drive", "New Drive"}));
}

}  // namespace
}  // namespace korvane
