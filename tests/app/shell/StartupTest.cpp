/*
 * Starts the application object inside the test process, and the built program as a child process,
 * and checks what one start leaves for the next. Language, block reads and the recovery entry
 * travel through the stored settings, so the tests create application objects one after another
 * and compare what the later one finds. StartOptions switches the splash off and names the system
 * language, which keeps the results independent of the machine. Modal dialogs block the call that
 * opens them, so their answers are set up beforehand.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QMenuBar>
#include <QTimer>

#include "CDriveSession.h"
#include "CKorvaneApp.h"
#include "CMainFrame.h"
#include "CQtSettings.h"
#include "InstallPaths.h"
#include "LanguageDialogs.h"
#include "ParamDoc.h"
#include "Paths.h"
#include "Process.h"
#include "QtText.h"
#include "ShellFixture.h"
#include "TempDir.h"
#include "Translations.h"

namespace korvane {
namespace {

using testing::MakeParamFile;
using testing::ModalAnswerer;

// Each test starts from settings without language, placement or recovery values, and
// leaves English texts behind.
class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    CQtSettings settings;
    // What one test stores would be read by the next: a kept OverrideAppLanguage, for example,
    // would stop the language question from being asked.
    for (const char* name : {"LastSysLang", "OverrideAppLanguage", "BlockReads"}) settings.Remove("UserSettings", name);
    for (const char* name : {"Original", "Copy"}) settings.Remove("Recovery", name);
    settings.Sync();
    programPath_ = GetProgramFilePath();
  }
  // Runs after a failed ASSERT too, so a test that moves the program path cannot pass it on to the
  // next one.
  void TearDown() override {
    SetProgramFilePath(programPath_);
    LoadLanguageCatalog(QString());
  }
  std::string programPath_;
};

TEST_F(Startup, UnsupportedSystemLanguageAsksOnceAndTheChoiceSticks) {
  int asked = 0;
  {
    // The inner block destroys this application before the second one is made, so the second can
    // know the choice only from the settings.
    CKorvaneApp app;
    app.SetLanguageDialog([&] {
      ++asked;
      return 1;  // Deutsch
    });
    StartOptions options;
    options.splash = false;
    options.systemLanguage = "French";
    ASSERT_TRUE(app.Start(options));
    EXPECT_EQ(app.DisplayLanguage(), "German");
    EXPECT_TRUE(app.CatalogLoaded());
    EXPECT_EQ(app.Frame()->menuBar()->actions().front()->text(), "&Datei");
    EXPECT_EQ(app.Frame()->windowTitle(), "Korvane - Parameter");
  }
  CKorvaneApp again;
  // Answers differently from the first handler. If the question came up again, the count would be
  // 2 and the check on it would fail.
  again.SetLanguageDialog([&] {
    ++asked;
    return 2;
  });
  StartOptions options;
  options.splash = false;
  options.systemLanguage = "French";
  ASSERT_TRUE(again.Start(options));
  EXPECT_EQ(again.DisplayLanguage(), "German");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(again.Settings().GetString("UserSettings", "OverrideAppLanguage", ""), "German");
}

TEST_F(Startup, BlockReadsFollowTheUserOptions) {
  {
    CKorvaneApp app;
    StartOptions options;
    options.splash = false;
    options.systemLanguage = "English";
    ASSERT_TRUE(app.Start(options));
    EXPECT_FALSE(app.Session()->GetBlockReads()) << "off unless chosen";
    // Ticked and confirmed: used at once and kept, the language left as it was.
    bool shown = false;
    // Queued before RunUserOptions, because that call returns only when the dialog is closed. The
    // timer fires inside the dialog's own event loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<CUserOptionsDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      shown = true;
      EXPECT_FALSE(dialog->BlockReads());
      EXPECT_EQ(dialog->BlockReadsBox()->text(), "Block reads");
      dialog->BlockReadsBox()->click();
      dialog->accept();
    });
    app.RunUserOptions(app.Frame());
    // An ASSERT inside the lambda leaves only the lambda, so this flag shows whether the dialog
    // was really found.
    ASSERT_TRUE(shown);
    EXPECT_TRUE(app.Session()->GetBlockReads());
    // The fallback of -1 tells a value that was never stored from a stored 0.
    EXPECT_EQ(app.Settings().GetInt("UserSettings", "BlockReads", -1), 1);
    EXPECT_TRUE(app.Frame()->isVisible()) << "no restart for this choice";
    // Cancel changes nothing.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<CUserOptionsDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_TRUE(dialog->BlockReads()) << "the dialog shows the choice in use";
      // Unticks the box before rejecting, so a dialog that applied its state on Cancel would turn
      // block reads off here.
      dialog->BlockReadsBox()->click();
      dialog->reject();
    });
    app.RunUserOptions(app.Frame());
    EXPECT_TRUE(app.Session()->GetBlockReads());
  }
  CKorvaneApp again;
  StartOptions options;
  options.splash = false;
  options.systemLanguage = "English";
  ASSERT_TRUE(again.Start(options));
  EXPECT_TRUE(again.Session()->GetBlockReads()) << "the stored choice at the next start";
}

TEST_F(Startup, MissingCatalogKeepsEnglishTextsAndTheChosenLanguage) {
  // An installation without catalogs and without data sheets.
  test::TempDir root;
  // Only the empty folder is made; the program path set next names a file that does not exist in
  // it.
  ASSERT_EQ(mkdir(root.File("bin").c_str(), 0755), 0);
  SetProgramFilePath(root.File("bin/korvane"));
  CKorvaneApp app;
  StartOptions options;
  options.splash = false;
  options.systemLanguage = "Spanish";
  ModalAnswerer answer;
  // Start() stops at each message box until it is answered. Run() polls with a timer and closes
  // each one with its escape button, as no answer button was given.
  answer.Run([&] { ASSERT_TRUE(app.Start(options)); });
  ASSERT_GE(answer.seen.size(), 2u);
  // rfind with position 0 matches only at the start of the string. Each entry reads object name,
  // title and text, joined by "|".
  EXPECT_EQ(answer.seen[0].rfind("LanguageCatalogError|File Error|Error loading language specific DLL", 0), 0u)
      << answer.seen[0];
  // Then the data-sheet check finds nothing.
  EXPECT_NE(answer.seen[1].find("unable to locate"), std::string::npos) << answer.seen[1];
  EXPECT_FALSE(app.CatalogLoaded());
  EXPECT_EQ(app.DisplayLanguage(), "Spanish");  // data-sheet texts still follow it
  EXPECT_EQ(app.Frame()->menuBar()->actions().front()->text(), "&File");
}

TEST_F(Startup, SystemCloseKeepsARecoveryCopyThatTheNextStartOffers) {
  test::TempDir dir;
  const std::string kpf = MakeParamFile(dir, "hall.kpf", 4, 2, "3.7");
  const std::string before = test::ReadFile(kpf);
  StartOptions options;
  options.splash = false;
  options.systemLanguage = "English";
  {
    CKorvaneApp app;
    ASSERT_TRUE(app.Start(options));
    ASSERT_TRUE(app.Document()->Files().OpenDocument(kpf));
    // Marks the document as changed without editing a value, which is enough for the system close
    // to keep a copy.
    app.Document()->SetModifiedFlag(true);
    app.CloseForSystem();
  }
  EXPECT_EQ(test::ReadFile(kpf), before);  // the file itself untouched
  const std::string copy = kpf + ".recovery";
  ASSERT_EQ(access(copy.c_str(), R_OK), 0);

  CKorvaneApp next;
  ModalAnswerer yes(QMessageBox::Yes);
  yes.Run([&] { ASSERT_TRUE(next.Start(options)); });
  ASSERT_EQ(yes.seen.size(), 1u);
  // The line break after the path makes sure that the original file is named: "hall.kpf.recovery"
  // would not match.
  EXPECT_NE(yes.seen[0].find(kpf + "\n"), std::string::npos) << yes.seen[0];
  // The recovered document stays bound to the copy, so the original path is not the one in use.
  EXPECT_EQ(next.Document()->GetPath(), copy);
  EXPECT_TRUE(next.Document()->HasSet());

  // Offered once only.
  CKorvaneApp third;
  // Has no button to press, but would still record a box, so an empty list means that nothing was
  // asked.
  ModalAnswerer none;
  none.Run([&] { ASSERT_TRUE(third.Start(options)); });
  EXPECT_TRUE(none.seen.empty());
}

TEST(StartupProcess, SigtermClosesPromptlyAndLeavesTheFileAlone) {
  test::TempDir dir;
  const std::string kpf = MakeParamFile(dir, "term.kpf", 4, 1, "3.7");
  const std::string before = test::ReadFile(kpf);
  test::Process korvane;
  std::string error;
  // Set before the start, as the child takes over the environment at that moment. StartUntil then
  // waits for "ready", so the signal does not arrive in the middle of startup.
  qputenv("KORVANE_ANNOUNCE_READY", "1");
  ASSERT_TRUE(korvane.StartUntil({(test::BuildDir() / "bin" / "korvane").string(), "--no-splash", kpf}, "ready", error,
                                 30000, test::Stderr::kDiscard))
      << error;
  // Stop() sends SIGTERM and kills only when the program has not ended within 5 s.
  EXPECT_EQ(korvane.Stop(), 0);
  // Compares the whole content, so even a rewrite that kept the parameters but changed a byte
  // would fail.
  EXPECT_EQ(test::ReadFile(kpf), before);
}

TEST(StartupProcess, HelpVersionAndRefusedArguments) {
  const std::string bin = (test::BuildDir() / "bin" / "korvane").string();
  const auto version = test::RunCommand({bin, "--version"}, 20000);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("korvane ", 0), 0u) << version.out;
  const auto help = test::RunCommand({bin, "--help"}, 20000);
  EXPECT_EQ(help.exitCode, 0) << help.output;
  EXPECT_NE(help.out.find("--print"), std::string::npos);
  const auto two = test::RunCommand({bin, "a.kpf", "b.kpf"}, 20000);
  // More than one file is an argument error, reported by exit code 2 before any file matters:
  // neither name exists here.
  EXPECT_EQ(two.exitCode, 2);
}

}  // namespace
}  // namespace korvane
