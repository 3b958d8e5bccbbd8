/*
 * Plays the user against the program's modal Qt dialogs and checks what they show, what they
 * answer and what the document makes of the answers. Simple cases build a dialog and call accept()
 * or reject() on it; the others start a command that blocks in a nested event loop while
 * ModalScript's timer, ticking in that loop, handles each window. LibraryTest supplies a scanned
 * sheet library, DocWithDialogs adds a frame and a document using the program's own prompts, and
 * DocWithSimulator connects such a document to a simulated drive. The fixtures depend on order:
 * frame and prompts come before the document, and the frame lets go of the document before either
 * is destroyed.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>

#include "CConversionReportDlg.h"
#include "CDifferentDriveDlg.h"
#include "CDontShowAgainDlg.h"
#include "CDriveChooserDlg.h"
#include "CDriveInfoDlg.h"
#include "CDriveSession.h"
#include "CEventLoopWaiter.h"
#include "CHyperLink.h"
#include "CMainFrame.h"
#include "CNoEdsDlg.h"
#include "CQtDocPrompts.h"
#include "CQtDrivePrompts.h"
#include "CQtPrompts.h"
#include "ChannelHolder.h"
#include "EdsLibrary.h"
#include "MessageIds.h"
#include "ParamDoc.h"
#include "ParamSet.h"
#include "Paths.h"
#include "QtText.h"
#include "Radix.h"
#include "SettingsStore.h"
#include "ShellFixture.h"
#include "SimProcess.h"
#include "Strings.h"
#include "TempDir.h"
#include "UserPrompts.h"

namespace korvane {
namespace {

using testing::MakeFrameDocument;
using testing::MakeParamFile;

// Hands each modal window that comes up while `action` runs to `handle`, once each time it
// becomes the active one (a file dialog is back after its overwrite question). A handler
// that opens a further modal window from a click must queue the click (a timer's slot is
// not re-entered while a nested dialog runs in it).
class ModalScript {
 public:
  // The handler runs inside the timer's slot while Run() is blocked, so anything it captures by
  // reference has to live until Run() returns.
  explicit ModalScript(std::function<void(QWidget*)> handle) : handle_(std::move(handle)) {}

  // `action` usually returns only when its last modal window has closed, so the handler must close
  // or answer each window it is given; one left open keeps Run() waiting.
  void Run(const std::function<void()>& action) {
    QTimer timer;
    // Modal windows run their own event loop, and the timer keeps firing there. That is how the
    // script gets control while `action` is blocked.
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      // A window that is not visible yet is not recorded as handled, so a later tick picks it up.
      if (!modal || !modal->isVisible()) return;
      if (modal == lastHandled_) return;
      lastHandled_ = modal;
      // The name is noted before the handler runs, so a window counts as seen even if the handler
      // leaves early through an ASSERT.
      seen.push_back(modal->objectName().toStdString());
      handle_(modal);
    });
    timer.start();
    action();
    timer.stop();
  }

  // Object names in the order the windows were handled. A window that comes back after another one
  // appears again, as in dialog, message, dialog.
  std::vector<std::string> seen;

 private:
  std::function<void(QWidget*)> handle_;
  // A QPointer turns null when its widget is destroyed, so a new dialog created at the same
  // address is not mistaken for the one already handled.
  QPointer<QWidget> lastHandled_;
};

// Returns before the click happens: the event loop delivers it once the script's slot has ended.
// The button is the timer's context, so the click is dropped if the button is destroyed first.
void Click(QAbstractButton* button) { QTimer::singleShot(0, button, &QAbstractButton::click); }

// A name typed into the file dialog and confirmed with Enter.
void Type(QFileDialog* files, const QString& name) {
  // Finds the edit by the object name used in Qt's own file dialog; a native dialog would have no
  // such child widget.
  auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(edit, nullptr);
  edit->setText(name);
  // Queued: the dialog may ask a question of its own from the key press.
  QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
}

// Gives the direct children only, in display order, so comparing whole lists checks count and
// order together.
QStringList Children(const QTreeWidgetItem* item) {
  QStringList texts;
  for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
  return texts;
}

// Base for the tests that need drive types, models and versions: the sample sheets are scanned
// afresh for each test.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected texts, such as "0.75kW" and "Software Version 2.5", are written with a point,
    // so the separator is fixed here and not taken from an earlier state.
    SetRadixText(".");
    ASSERT_TRUE(library_.Scan(test::SampleEdsDir()));
  }
  // With restriction 0 the tree has every type as a root; a type code limits it to that type's
  // models. The request points at the fixture's library and must not outlive the test.
  DriveChooserRequest Request(int restriction = 0, std::optional<DriveIdentity> initial = std::nullopt) {
    DriveChooserRequest r;
    r.caption = "Pick a drive";
    r.restriction = restriction;
    r.initial = initial;
    r.library = &library_;
    return r;
  }
  CEdsLibrary library_;
};

// ---- drive chooser ----

using DriveChooser = LibraryTest;

TEST_F(DriveChooser, TreeListsTypesModelsAndTheirVersions) {
  CDriveChooserDlg d(Request());
  EXPECT_EQ(d.windowTitle(), "Pick a drive");
  QTreeWidget* tree = d.Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 3);  // types 1, 3 and 4, ascending
  EXPECT_TRUE(tree->topLevelItem(0)->text(0).startsWith("Zentrik ZC Compact"));
  EXPECT_EQ(tree->topLevelItem(1)->text(0), "Zentrik ZP Pump and Fan");
  EXPECT_EQ(tree->topLevelItem(2)->text(0), "Zentrik ZV Vector");
  const QTreeWidgetItem* compact = tree->topLevelItem(0);
  // Model 1 is sized differently in 3.0 and shows that newest text once.
  EXPECT_EQ(Children(compact), (QStringList{"0.4kW", "0.75kW", "1.5kW", "2.2kW", "4.0kW", "5.5kW"}));
  // A model lists just the versions that have it: 0.4kW is in all three, 4.0kW starts at 2.5 and
  // 5.5kW exists in 3.0 alone.
  EXPECT_EQ(Children(compact->child(0)),
            (QStringList{"Software Version 2.0", "Software Version 2.5", "Software Version 3.0"}));
  EXPECT_EQ(Children(compact->child(4)), (QStringList{"Software Version 2.5", "Software Version 3.0"}));
  EXPECT_EQ(Children(compact->child(5)), (QStringList{"Software Version 3.0"}));
  // Each level has its own picture.
  const QImage typeIcon = compact->icon(0).pixmap(16, 16).toImage();
  // QIcon has no equality comparison, so the icons are rendered at one size and compared as
  // images.
  const QImage modelIcon = compact->child(0)->icon(0).pixmap(16, 16).toImage();
  const QImage versionIcon = compact->child(0)->child(0)->icon(0).pixmap(16, 16).toImage();
  EXPECT_FALSE(typeIcon.isNull());
  EXPECT_FALSE(modelIcon.isNull());
  EXPECT_FALSE(versionIcon.isNull());
  EXPECT_NE(typeIcon, modelIcon);
  EXPECT_NE(modelIcon, versionIcon);
}

// Walks the tree by type, model and version items and checks that the OK button and Answer() agree
// at each level.
TEST_F(DriveChooser, OkOnlyOnAVersionItemAndItsAnswer) {
  CDriveChooserDlg d(Request());
  EXPECT_FALSE(d.OkButton()->isEnabled());  // nothing selected yet
  struct Case {
    // Positions from the root down, not codes. {0, 4, 0} is the first type (code 1), its fifth
    // model (code 5) and that model's first version, which is 2.5 because the model is not in 2.0.
    CDriveChooserModel::Path path;
    bool ok;
    std::optional<DriveIdentity> answer;
  } cases[] = {
      {{0}, false, std::nullopt},
      {{0, 4}, false, std::nullopt},
      {{0, 4, 0}, true, DriveIdentity{1, 5, 2.5}},
      {{2, 1, 1}, true, DriveIdentity{4, 2, 3.7}},
      {{1, 3, 0}, true, DriveIdentity{3, 4, 1.2}},
  };
  for (const Case& c : cases) {
    d.Tree()->setCurrentItem(d.ItemAt(c.path));
    EXPECT_EQ(d.OkButton()->isEnabled(), c.ok) << ::testing::PrintToString(c.path);
    const auto answer = d.Answer();
    // Has to be fatal, since the lines below dereference both optionals once one is known to hold
    // a value.
    ASSERT_EQ(answer.has_value(), c.answer.has_value()) << ::testing::PrintToString(c.path);
    if (!answer) continue;
    EXPECT_EQ(answer->driveTypeCode, c.answer->driveTypeCode);
    EXPECT_EQ(answer->modelCode, c.answer->modelCode);
    EXPECT_DOUBLE_EQ(answer->softwareVersion, c.answer->softwareVersion);
  }
  // Enter on a model item does not end the dialog.
  d.Tree()->setCurrentItem(d.ItemAt({0, 4}));
  // The call stands for Enter as well as OK. The result staying 0 shows that accept() was ignored
  // while a model, not a version, was selected.
  d.accept();
  EXPECT_EQ(d.result(), 0);
  EXPECT_FALSE(d.Answer());
}

// The request holds codes and the tree is addressed by position: type 1, model 2, version 2.5 is
// found at {0, 1, 1}.
TEST_F(DriveChooser, InitialIdentityIsOpenedAndSelected) {
  CDriveChooserDlg d(Request(0, DriveIdentity{1, 2, 2.5}));
  EXPECT_TRUE(d.ItemAt({0})->isExpanded());
  EXPECT_TRUE(d.ItemAt({0, 1})->isExpanded());
  EXPECT_FALSE(d.ItemAt({2})->isExpanded());
  EXPECT_EQ(d.Tree()->currentItem(), d.ItemAt({0, 1, 1}));
  EXPECT_TRUE(d.OkButton()->isEnabled());

  // Version 0: the model is opened, nothing chosen.
  CDriveChooserDlg noVersion(Request(0, DriveIdentity{3, 2, 0.0}));
  // Type code 3 is at index 1 because the types present are 1, 3 and 4. Version 0.0 matches no
  // version item, so the selection stops short of an answer.
  EXPECT_TRUE(noVersion.ItemAt({1, 1})->isExpanded());
  EXPECT_FALSE(noVersion.OkButton()->isEnabled());
  EXPECT_FALSE(noVersion.Answer());
}

TEST_F(DriveChooser, RestrictionMakesTheModelsTheRoots) {
  // With a restriction the paths lose their type level: {2, 0} is the third model and its first
  // version. The answer still carries the full identity, type code 4 included.
  CDriveChooserDlg d(Request(4, DriveIdentity{4, 3, 3.5}));
  QTreeWidget* tree = d.Tree();
  // Keeps the item access below in range; the exact number of models does not matter here.
  ASSERT_GE(tree->topLevelItemCount(), 5);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "4kW");
  EXPECT_EQ(tree->currentItem(), d.ItemAt({2, 0}));
  const auto answer = d.Answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->driveTypeCode, 4);
  EXPECT_EQ(answer->modelCode, 3);
  EXPECT_DOUBLE_EQ(answer->softwareVersion, 3.5);
}

TEST_F(DriveChooser, SpaceOpensAndClosesTheSelectedBranch) {
  CDriveChooserDlg d(Request());
  d.show();
  d.Tree()->setFocus();
  d.Tree()->setCurrentItem(d.ItemAt({1}));
  // The key acts on the current item, so the same key first expands the branch and then collapses
  // it.
  QTest::keyClick(d.Tree(), Qt::Key_Space);
  EXPECT_TRUE(d.ItemAt({1})->isExpanded());
  QTest::keyClick(d.Tree(), Qt::Key_Space);
  EXPECT_FALSE(d.ItemAt({1})->isExpanded());
}

TEST_F(DriveChooser, PromptAnswersTheChoiceOrCancel) {
  CQtDocPrompts prompts;
  // A recognisable starting value that the request does not contain: if it is still there after
  // Cancel, the prompt left the output alone.
  DriveIdentity chosen{9, 9, 9.9};
  ModalScript cancel([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  // Starts as the opposite of the expected answer, so a call that never came back with a result
  // could not pass.
  bool answered = true;
  cancel.Run([&] { answered = prompts.ChooseDrive(Request(0, DriveIdentity{1, 2, 2.5}), chosen); });
  EXPECT_FALSE(answered);
  EXPECT_EQ(cancel.seen, std::vector<std::string>{"DriveChooserDlg"});
  EXPECT_EQ(chosen.driveTypeCode, 9);

  // OK is enabled without any selection by the script because the request opens the chooser on an
  // existing version.
  ModalScript ok([](QWidget* w) { Click(static_cast<CDriveChooserDlg*>(w)->OkButton()); });
  ok.Run([&] { answered = prompts.ChooseDrive(Request(0, DriveIdentity{1, 2, 2.5}), chosen); });
  EXPECT_TRUE(answered);
  EXPECT_EQ(chosen.driveTypeCode, 1);
  EXPECT_EQ(chosen.modelCode, 2);
  EXPECT_DOUBLE_EQ(chosen.softwareVersion, 2.5);
}

// ---- "Different X" ----

TEST(DifferentDrive, SubjectReplacesEveryX) {
  // The subject contains no capital X, so any X found in the texts afterwards is a placeholder
  // that was not replaced.
  CDifferentDriveDlg d("model size");
  EXPECT_EQ(d.windowTitle(), "Different model size");
  EXPECT_TRUE(d.Question()->text().startsWith("The model size of the connected drive and the model size of the drive"));
  EXPECT_FALSE(d.Question()->text().contains('X'));
  // The replacement covers the other labels of the dialog too, not just the question.
  for (QLabel* label : d.findChildren<QLabel*>())
    EXPECT_FALSE(label->text().contains('X')) << label->text().toStdString();
  // New file is the choice when the user just presses OK; the answers below rely on it.
  EXPECT_TRUE(d.NewFileButton()->isChecked());
  EXPECT_FALSE(d.ConvertButton()->isChecked());
}

TEST(DifferentDrive, Answers) {
  struct Case {
    const char* what;
    // Each action must end the dialog itself, by accept(), reject() or a key.
    std::function<void(CDifferentDriveDlg&)> act;
    int result;
  } cases[] = {
      {"OK as opened", [](CDifferentDriveDlg& d) { d.accept(); }, DIFFERENT_NEW_FILE},
      {"convert, OK",
       [](CDifferentDriveDlg& d) {
         QTest::mouseClick(d.ConvertButton(), Qt::LeftButton);
         d.accept();
       },
       DIFFERENT_CONVERT},
      {"convert, then new file, OK",
       [](CDifferentDriveDlg& d) {
         // The two radio buttons exclude each other, so checking New file afterwards takes Convert
         // back and the last choice counts.
         d.ConvertButton()->setChecked(true);
         d.NewFileButton()->setChecked(true);
         d.accept();
       },
       DIFFERENT_NEW_FILE},
      {"Cancel",
       [](CDifferentDriveDlg& d) {
         // Cancel wins over a choice already made: Convert is checked, yet the result is
         // DIFFERENT_CANCEL.
         d.ConvertButton()->setChecked(true);
         d.reject();
       },
       DIFFERENT_CANCEL},
      {"Escape", [](CDifferentDriveDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, DIFFERENT_CANCEL},
  };
  for (const Case& c : cases) {
    CDifferentDriveDlg d("X");
    // The dialog is shown first so that being invisible afterwards proves that the action closed
    // it.
    d.show();
    c.act(d);
    EXPECT_FALSE(d.isVisible()) << c.what;
    EXPECT_EQ(d.result(), c.result) << c.what;
  }
}

// ---- the document through the real dialogs ----

// A frame with a real document over the sample sheets; prompts and message boxes are the
// program's own.
class DocWithDialogs : public LibraryTest {
 protected:
  // The frame comes first because the message boxes and the prompts take it as their window, and
  // the document is then built on all three.
  void SetUp() override {
    LibraryTest::SetUp();
    MainFrameServices f;
    f.settings = &settings_;
    f.messages = &messages_;
    frame_ = std::make_unique<CMainFrame>(f);
    messages_.SetMainWindow(frame_.get());
    prompts_.SetOwner(frame_.get());
    doc_ = MakeFrameDocument(*frame_, library_, messages_, prompts_, settings_);
  }
  void TearDown() override {
    // With the flag clear there are no changes to ask about. A modal question here would wait for
    // an answer with no script running to give one.
    if (doc_) doc_->SetModifiedFlag(false);
    // The document is destroyed before the frame, so the frame must stop referring to it now.
    frame_->SetDocument(nullptr);
  }
  // Writes a parameter file and loads it through the document, which leaves "open.kpf" in dir_ as
  // the document's path. The Save As tests count on that name.
  void Open(int type, int model, const std::string& sw) {
    const std::string path = MakeParamFile(dir_, "open.kpf", type, model, sw);
    ASSERT_TRUE(doc_->Files().LoadPath(path));
  }

  // Order matters: members are destroyed in reverse, so the document goes first, then the frame,
  // and only then the prompts and settings both were given pointers to.
  test::TempDir dir_;
  CMemorySettings settings_;
  CQtPrompts messages_;
  CQtDocPrompts prompts_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<CParamDoc> doc_;
};

TEST_F(DocWithDialogs, NewAndConvertAreOfferedAndNewUsesTheChooser) {
  // The enabled states are brought up to date explicitly before they are read, here and after the
  // set has changed.
  frame_->UpdateCommandStates();
  EXPECT_TRUE(frame_->Action(ID_PARAM_NEW)->isEnabled());
  EXPECT_FALSE(frame_->Action(ID_PARAM_CONVERT)->isEnabled());
  EXPECT_FALSE(frame_->Action(ID_DRIVE_INFO)->isEnabled());

  std::string caption;
  ModalScript pick([&](QWidget* w) {
    auto* d = static_cast<CDriveChooserDlg*>(w);
    caption = d->windowTitle().toStdString();
    // {1, 2, 0} is type code 3, its third model and that model's first version, 1.2. The checks
    // after the script expect drive type 3 and model number 3.
    d->Tree()->setCurrentItem(d->ItemAt({1, 2, 0}));
    Click(d->OkButton());
  });
  // trigger() returns only after the chooser has closed and the new set is made, so the results
  // can be read right after it.
  pick.Run([&] { frame_->Action(ID_PARAM_NEW)->trigger(); });
  EXPECT_EQ(pick.seen, std::vector<std::string>{"DriveChooserDlg"});
  EXPECT_EQ(caption, LoadString(STR_NEW_FILE_CAPTION));
  ASSERT_TRUE(doc_->HasSet());
  EXPECT_EQ(doc_->GetParamSet()->GetDriveTypeCode(), 3);
  EXPECT_EQ(doc_->GetParamSet()->GetModelInfo()->number, 3);

  frame_->UpdateCommandStates();
  EXPECT_TRUE(frame_->Action(ID_PARAM_CONVERT)->isEnabled());
  EXPECT_TRUE(frame_->Action(ID_DRIVE_INFO)->isEnabled());
  // New again: the chooser opens on the set's drive.
  ModalScript look([&](QWidget* w) {
    auto* d = static_cast<CDriveChooserDlg*>(w);
    // Packs the selected text and the state of the model branch into one string, so a single
    // comparison checks both.
    caption = d->Tree()->currentItem() ? d->Tree()->currentItem()->text(0).toStdString() : "";
    caption += d->ItemAt({1, 2})->isExpanded() ? " open" : " closed";
    d->reject();
  });
  // Clears the change mark of the set just created, so that the second New goes straight to the
  // chooser.
  doc_->SetModifiedFlag(false);
  look.Run([&] { frame_->Action(ID_PARAM_NEW)->trigger(); });
  EXPECT_EQ(caption, "Software Version 1.2 open");
  // Cancelling the chooser leaves the existing set in place.
  EXPECT_EQ(doc_->GetParamSet()->GetModelInfo()->number, 3);
}

TEST_F(DocWithDialogs, DifferentModelAsksAndItsAnswerIsFollowed) {
  Open(1, 1, "2.0");
  std::string title;
  // Cancel keeps the file and fails the check.
  ModalScript cancel([&](QWidget* w) {
    title = w->windowTitle().toStdString();
    static_cast<QDialog*>(w)->reject();
  });
  bool bound = true;
  // The open file is type 1, model 1, version 2.0; only the model differs from the connected
  // drive, and that is enough to bring up the question.
  cancel.Run([&] { bound = doc_->Drive().BindToDrive(DriveIdentity{1, 2, 2.0}); });
  EXPECT_FALSE(bound);
  EXPECT_EQ(cancel.seen, std::vector<std::string>{"DifferentDriveDlg"});
  EXPECT_EQ(title, "Different " + LoadString(STR_DIFFERENT_SUBJECT));
  EXPECT_EQ(doc_->GetParamSet()->GetModelInfo()->number, 1);

  // OK as opened: a new file for the connected drive.
  ModalScript ok([&](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
  // Accepting without touching the radio buttons takes the preset New file, so the set becomes
  // model 2.
  ok.Run([&] { bound = doc_->Drive().BindToDrive(DriveIdentity{1, 2, 2.0}); });
  EXPECT_TRUE(bound);
  EXPECT_EQ(doc_->GetParamSet()->GetModelInfo()->number, 2);
  // The new set has no path: it is no longer tied to the file that was open for the other model.
  EXPECT_TRUE(doc_->GetPath().empty());
}

TEST_F(DocWithDialogs, NoFileOpenAsksBeforeMakingOneAndRemembersOnlyATickedOk) {
  // The setting is stored only when the box is ticked and the dialog ends with OK. A tick followed
  // by Cancel stores nothing, and OK alone creates the file just this once.
  struct Case {
    bool tick;
    bool ok;
    bool bound;
    int stored;
  } cases[] = {
      {false, true, true, 0},
      {true, false, false, 0},
      {true, true, true, 1},
  };
  for (const Case& c : cases) {
    // Each case starts with the question switched on and no set open, whatever the case before it
    // stored or created.
    settings_.SetInt(kDocSettingsSection, kAlwaysCreateSetting, 0);
    if (doc_->HasSet()) {
      doc_->SetModifiedFlag(false);
      ASSERT_TRUE(doc_->Files().OnClose());
    }
    std::string text, box;
    ModalScript script([&](QWidget* w) {
      auto* d = qobject_cast<CDontShowAgainDlg*>(w);
      ASSERT_NE(d, nullptr);
      text = d->MessageLabel()->text().toStdString();
      box = d->CheckBox()->text().toStdString();
      d->CheckBox()->setChecked(c.tick);
      if (c.ok)
        d->accept();
      else
        d->reject();
    });
    // Preset to the wrong value, so the check below passes only if BindToDrive() assigned its
    // result.
    bool bound = !c.bound;
    script.Run([&] { bound = doc_->Drive().BindToDrive(DriveIdentity{4, 1, 3.7}); });
    EXPECT_EQ(script.seen.size(), 1u) << c.tick << c.ok;
    EXPECT_EQ(text, LoadString(MSG_NO_FILE_OPEN));
    EXPECT_EQ(box, LoadString(STR_ALWAYS_CREATE));
    EXPECT_EQ(bound, c.bound) << c.tick << c.ok;
    EXPECT_EQ(doc_->HasSet(), c.bound);
    EXPECT_EQ(settings_.GetInt(kDocSettingsSection, kAlwaysCreateSetting, 0), c.stored) << c.tick << c.ok;
  }
  // Once stored, the question is not asked again.
  doc_->SetModifiedFlag(false);
  // The last case left a set open. It is closed so that binding again takes the path for no open
  // file, now with the setting at 1.
  ASSERT_TRUE(doc_->Files().OnClose());
  // No window is expected. Should one come up, it is rejected, so the test fails on the checks
  // below and does not hang.
  ModalScript none([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  bool bound = false;
  none.Run([&] { bound = doc_->Drive().BindToDrive(DriveIdentity{4, 1, 3.7}); });
  EXPECT_TRUE(bound);
  EXPECT_TRUE(none.seen.empty());
}

// ---- Save As ----

TEST_F(DocWithDialogs, SaveAsAsksAboutTheFileItWillWrite) {
  Open(4, 1, "3.7");
  doc_->GetParamSet()->SetDescribed(true);
  struct Case {
    // The typed name and the written one differ: "x" becomes "x.kpf", and "y.KPF" becomes
    // "y.KPF.kpf" because the upper-case ending is not taken as the suffix. The question has to
    // name the written file.
    const char* typed;
    const char* written;  // exists before the save
    // The Yes case must stay last. It moves the document to x.kpf, while each pass expects the
    // file dialog to start at open.kpf.
    QMessageBox::StandardButton answer;
  } cases[] = {
      {"x", "x.kpf", QMessageBox::No},
      {"y.KPF", "y.KPF.kpf", QMessageBox::No},
      {"x", "x.kpf", QMessageBox::Yes},
  };
  for (const Case& c : cases) {
    const std::string existing = dir_.File(c.written);
    // Known content written anew for each case; finding it unchanged afterwards proves that the
    // file was not replaced.
    test::WriteFile(existing, "another file\n");
    const bool yes = c.answer == QMessageBox::Yes;
    int fileDialogs = 0;
    std::string question;
    ModalScript script([&](QWidget* w) {
      if (auto* files = qobject_cast<QFileDialog*>(w)) {
        // After "No" the file dialog is back; it is cancelled then.
        if (++fileDialogs == 1) {
          // Save As starts at the open file: the dialog selects it once the folder is read (which
          // would undo a name typed before).
          auto* list = files->findChild<QListView*>(QStringLiteral("listView"));
          ASSERT_NE(list, nullptr);
          // Waiting here runs the event loop so the dialog can finish reading the folder; after
          // five seconds the wait gives up and the assertion fails.
          ASSERT_TRUE(QTest::qWaitFor([&] { return list->selectionModel()->hasSelection(); }, 5000));
          EXPECT_EQ(files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), "open.kpf");
          // Typing over the name leaves the list with no file chosen, as a user's keys do.
          list->clearSelection();
          // The full path is typed, so the result does not depend on the folder the dialog is
          // showing.
          Type(files, ToQString(dir_.File(c.typed)));
        } else
          files->reject();
      } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
        // Appended, not assigned, so a question asked twice would make the comparison after the
        // run fail.
        question += box->objectName().toStdString() + "|" + box->text().toStdString();
        Click(box->button(c.answer));
      } else {
        // Any other dialog is turned down so that the run ends and the checks can report it.
        static_cast<QDialog*>(w)->reject();
      }
    });
    bool saved = !yes;
    script.Run([&] { saved = doc_->Files().OnSaveAs(); });
    EXPECT_EQ(saved, yes) << c.typed;
    EXPECT_EQ(question, std::string("OverwriteQuestion|") + c.written + " already exists.\nDo you want to replace it?");
    // Yes ends the save with the first file dialog. No brings the dialog back, which makes two.
    EXPECT_EQ(fileDialogs, yes ? 1 : 2) << c.typed;
    EXPECT_EQ(test::ReadFile(existing) == "another file\n", !yes) << c.typed;
  }
  EXPECT_EQ(doc_->GetPath(), dir_.File("x.kpf"));
  // A successful save also stores the folder it went to, for a later Save As.
  EXPECT_EQ(settings_.GetString(kDocSettingsSection, kLastSaveDirSetting, ""), dir_.Path());
}

TEST_F(DocWithDialogs, SaveAsToANewNameAsksNothing) {
  Open(4, 1, "3.7");
  doc_->GetParamSet()->SetDescribed(true);
  const QString typed = ToQString(dir_.File("fresh"));
  ModalScript script([&](QWidget* w) {
    // The typing runs after the handler has returned, so the path is captured by value, and the
    // timer is dropped if the file dialog is gone by then.
    if (auto* files = qobject_cast<QFileDialog*>(w))
      QTimer::singleShot(0, files, [files, typed] { Type(files, typed); });
    else
      static_cast<QDialog*>(w)->reject();
  });
  bool saved = false;
  script.Run([&] { saved = doc_->Files().OnSaveAs(); });
  EXPECT_TRUE(saved);
  // A single window, the file dialog itself, means no overwrite question came up.
  EXPECT_EQ(script.seen.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(dir_.File("fresh.kpf")));
  // Only the name with the suffix is written; no file is left under the name as typed.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("fresh")));
}

// ---- Drive Information ----

CDriveInfoForm SampleForm() {
  // All filled texts are different, so a text that lands in the wrong control makes a comparison
  // fail.
  CDriveInfoForm form;
  form.driveType = "ZV-4T0400 4 kW 400 V";
  form.modelSize = "4kW";
  form.softwareVersion = "3.7";
  form.versionLine = "PS - 1.0 - ES - 2.0 - EV - 3.1";
  form.driveName = "Conveyor 3";
  form.serialNumber = "SN-1";
  // The form separates lines with CR LF, whereas the text edit holds a plain LF. The dialog
  // converts on the way in and back again in Form().
  form.location = "Hall 2\r\nBay 4";
  form.comments = "";
  form.motorManufacturer = "Acme";
  form.motorModel = "M1";
  form.motorWiring = "Delta";
  return form;
}

TEST(DriveInfoDialog, ShowsTheFormWithReadOnlyDriveFields) {
  CDriveInfoDlg d(SampleForm(), nullptr);
  EXPECT_EQ(d.windowTitle(), "Drive Information");
  // The first three fields describe the drive itself and are read-only; the others belong to the
  // user and can be edited.
  struct Field {
    int id;
    const char* text;
    bool readOnly;
  } fields[] = {
      {1000, "ZV-4T0400 4 kW 400 V", true},
      {1001, "4kW", true},
      {1002, "3.7", true},
      {IDC_DRIVE_NAME, "Conveyor 3", false},
      {IDC_SERIAL_NUMBER, "SN-1", false},
      {IDC_MOTOR_MANUFACTURER, "Acme", false},
      {IDC_MOTOR_MODEL, "M1", false},
  };
  for (const Field& f : fields) {
    auto* edit = qobject_cast<QLineEdit*>(d.Control(f.id));
    // qobject_cast gives null for a missing control or one of another type, so this also checks
    // that the id belongs to a line edit.
    ASSERT_NE(edit, nullptr) << f.id;
    EXPECT_EQ(edit->text(), f.text) << f.id;
    EXPECT_EQ(edit->isReadOnly(), f.readOnly) << f.id;
  }
  EXPECT_EQ(qobject_cast<QLabel*>(d.Control(1025))->text(), "PS - 1.0 - ES - 2.0 - EV - 3.1");
  auto* wiring = qobject_cast<QComboBox*>(d.Control(IDC_MOTOR_WIRING));
  ASSERT_NE(wiring, nullptr);
  EXPECT_TRUE(wiring->isEditable());
  QStringList items;
  for (int i = 0; i < wiring->count(); ++i) items << wiring->itemText(i);
  // The three wirings are suggestions only: the box is editable, and a later test enters a text
  // that is not in the list.
  EXPECT_EQ(items, (QStringList{"Star", "Delta", "Six Wire"}));
  EXPECT_EQ(wiring->currentText(), "Delta");
  EXPECT_EQ(qobject_cast<QPlainTextEdit*>(d.Control(IDC_LOCATION))->toPlainText(), "Hall 2\nBay 4");
  // Nothing edited: the texts come back byte for byte.
  EXPECT_EQ(d.Form(), SampleForm());
}

TEST(DriveInfoDialog, FocusStartsOnTheRequestedEdit) {
  // 0 means that no control was requested, and the focus then starts on the drive name.
  for (int id : {0, IDC_SERIAL_NUMBER, IDC_COMMENTS}) {
    CDriveInfoForm form = SampleForm();
    form.focusControl = id;
    CDriveInfoDlg d(form, nullptr);
    // focusWidget() reports the child chosen for the focus even though the dialog is not shown or
    // active.
    EXPECT_EQ(d.focusWidget(), d.Control(id == 0 ? IDC_DRIVE_NAME : id)) << id;
  }
}

TEST(DriveInfoDialog, EditedTextsComeBackAsTyped) {
  CDriveInfoDlg d(SampleForm(), nullptr);
  d.show();
  auto* wiring = qobject_cast<QComboBox*>(d.Control(IDC_MOTOR_WIRING));
  wiring->lineEdit()->clear();
  QTest::keyClicks(wiring->lineEdit(), "Star-Delta 2");
  auto* comments = qobject_cast<QPlainTextEdit*>(d.Control(IDC_COMMENTS));
  QTest::keyClicks(comments, "one");
  // Return adds a line break to the multi-line edit instead of pressing OK; it comes back from
  // Form() as CR LF.
  QTest::keyClick(comments, Qt::Key_Return);
  QTest::keyClicks(comments, "two");
  auto* name = qobject_cast<QLineEdit*>(d.Control(IDC_DRIVE_NAME));
  name->selectAll();
  // Differs from the original in the case of one letter only, which must still count as an edit.
  QTest::keyClicks(name, "conveyor 3");
  const CDriveInfoForm form = d.Form();
  EXPECT_EQ(form.motorWiring, "Star-Delta 2");
  EXPECT_EQ(form.comments, "one\r\ntwo");
  EXPECT_EQ(form.driveName, "conveyor 3");
  EXPECT_EQ(form.location, "Hall 2\r\nBay 4");
}

TEST(DriveInfoDialog, TypingBeyondTheLimitIsRefused) {
  std::vector<std::pair<int, int>> refused;
  CDriveInfoForm form = SampleForm();
  form.driveName = "";
  form.serialNumber = std::string(35, 'L');  // came too long from a file
  // The callback gets the control id and the limit for each refused input, so the test can count
  // refusals without a message box.
  CDriveInfoDlg d(form, [&](int id, int limit) { refused.emplace_back(id, limit); });
  d.show();
  auto* name = qobject_cast<QLineEdit*>(d.Control(IDC_DRIVE_NAME));
  // The character takes two bytes in UTF-8. Accepting thirty of them shows that the limit counts
  // characters, not bytes.
  for (int i = 0; i < 30; ++i)  // thirty characters, sixty bytes
    QTest::sendKeyEvent(QTest::Click, name, Qt::Key_Adiaeresis, QString(QChar(0x00e4)), Qt::NoModifier);
  EXPECT_TRUE(refused.empty());
  // The thirty-first character is refused: the text stays as it was and the callback is called
  // once.
  QTest::keyClicks(name, "z");
  EXPECT_EQ(name->text(), QString(30, QChar(0x00e4)));
  EXPECT_EQ(refused, (std::vector<std::pair<int, int>>{{IDC_DRIVE_NAME, kDriveInfoTextLimit}}));

  // The long serial number is shown whole and may be shortened, not lengthened.
  auto* serial = qobject_cast<QLineEdit*>(d.Control(IDC_SERIAL_NUMBER));
  EXPECT_EQ(serial->text().size(), 35);
  serial->setFocus();
  // Moves the cursor to the end without selecting, so the keys below change one character and do
  // not replace the text.
  serial->end(false);
  QTest::keyClick(serial, Qt::Key_Backspace);
  EXPECT_EQ(serial->text().size(), 34);
  // Backspace took the text from 35 to 34, still above the limit of 30. One more character would
  // make it longer again, so it is refused and 34 stays.
  QTest::keyClicks(serial, "x");
  EXPECT_EQ(serial->text().size(), 34);
  // One refusal from each edit; the Backspace in between was not reported.
  EXPECT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused.back().first, IDC_SERIAL_NUMBER);
}

TEST_F(DocWithDialogs, DriveInfoCommandRefusesALongTextOnOkAndReopensOnIt) {
  Open(4, 1, "3.7");
  // One character over the limit of 30, so the dialog opens with it and OK then refuses it.
  const std::string longSerial(31, 'n');  // as a file may bring it
  doc_->GetParamSet()->GetFileInfo().serialNumber = longSerial;
  doc_->SetModifiedFlag(false);
  frame_->UpdateCommandStates();
  ASSERT_TRUE(frame_->Action(ID_DRIVE_INFO)->isEnabled());
  std::vector<std::string> focus;
  std::string limitText;
  ModalScript script([&](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      limitText = box->objectName().toStdString() + "|" + box->text().toStdString();
      Click(box->button(QMessageBox::Ok));
      return;
    }
    auto* d = static_cast<CDriveInfoDlg*>(w);
    // Recorded on each opening before anything is changed, so the list shows where the dialog
    // itself put the focus.
    focus.push_back(d->focusWidget() ? d->focusWidget()->objectName().toStdString() : "");
    // The first opening edits the name and accepts, which brings up the limit message; the second
    // opening is cancelled to end the command.
    if (focus.size() == 1) {
      qobject_cast<QLineEdit*>(d->Control(IDC_DRIVE_NAME))->setText("Fan 2");
      d->accept();
    } else {
      d->reject();
    }
  });
  script.Run([&] { frame_->Action(ID_DRIVE_INFO)->trigger(); });
  // The message comes between two openings of the dialog: OK checks the lengths, reports the long
  // text, and the dialog returns with the focus on that field.
  EXPECT_EQ(script.seen, (std::vector<std::string>{"DriveInfoDlg", "TextLimitMessage", "DriveInfoDlg"}));
  EXPECT_EQ(limitText, "TextLimitMessage|Enter no more than 30 characters.");
  EXPECT_EQ(focus, (std::vector<std::string>{"DriveName", "SerialNumber"}));
  // Cancelled in the end: nothing changed.
  EXPECT_FALSE(doc_->IsModified());
  EXPECT_EQ(doc_->GetParamSet()->GetFileInfo().serialNumber, longSerial);
  EXPECT_EQ(doc_->GetParamSet()->GetFileInfo().description, "");

  // A change through OK marks the document.
  doc_->GetParamSet()->GetFileInfo().serialNumber = "short";
  // The serial number is within the limit now, so OK goes through and the command ends after one
  // dialog.
  ModalScript edit([&](QWidget* w) {
    auto* d = static_cast<CDriveInfoDlg*>(w);
    qobject_cast<QLineEdit*>(d->Control(IDC_MOTOR_MODEL))->setText("M2");
    d->accept();
  });
  edit.Run([&] { frame_->Action(ID_DRIVE_INFO)->trigger(); });
  EXPECT_TRUE(doc_->IsModified());
  EXPECT_EQ(doc_->GetParamSet()->GetFileInfo().motorModel, "M2");
}

// ---- No EDS ----

CNoEdsOffer VersionOffer() {
  // An offer for a drive of type 4, model 1, version 3.6 for which 3.5 and 3.7 can stand in. Index
  // 1 preselects 3.7.
  CNoEdsOffer offer;
  offer.kind = EMissingKind::SOFTWARE_VERSION;
  offer.identity = DriveIdentity{4, 1, 3.6};
  offer.advanced = true;
  offer.listLabel = IDC_USE_SOFTWARE_VERSION;
  // Each choice has a text, a model number and a version. Only the value being substituted is
  // filled in: the version here, the model number when the model is missing.
  offer.choices = {{"Software Version 3.5", 0, 3.5}, {"Software Version 3.7", 0, 3.7}};
  offer.selected = 1;
  return offer;
}

TEST(NoEdsDialog, CaptionLinkAndAdvancedButton) {
  CNoEdsOffer offer = VersionOffer();
  {
    CNoEdsDlg d(offer, "Data sheets", "https://sheets.example/");
    EXPECT_TRUE(d.windowTitle().startsWith("No EDS for Drive - ID"));
    // The caption ends with the identity as type, model and version, so the missing drive can be
    // read from the title.
    EXPECT_TRUE(d.windowTitle().endsWith("-NOEDS-4,1,3.6"));
    EXPECT_EQ(d.DownloadLink()->text(), "Data sheets");
    EXPECT_EQ(d.DownloadLink()->Address(), "https://sheets.example/");
    // isHidden() tells whether the button was hidden on purpose. isVisible() would be false in
    // either case, because the dialog has not been shown.
    EXPECT_FALSE(d.AdvancedButton()->isHidden());
  }
  offer.kind = EMissingKind::DRIVE_TYPE;
  offer.advanced = false;
  // With the drive type unknown there is no substitute to list, and the Advanced button disappears
  // with the offer.
  offer.choices.clear();
  CNoEdsDlg d(offer, "x", "https://x.example/");
  EXPECT_TRUE(d.AdvancedButton()->isHidden());
  d.show();
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_EQ(d.result(), IDCANCEL);
}

TEST(NoEdsDialog, AdvancedPageListsTheSubstitutes) {
  struct Case {
    CNoEdsOffer offer;
    QString label;
    QString current;
  } cases[] = {
      {VersionOffer(), "Use &Software Version", "Software Version 3.7"},
      {[] {
         // The same offer turned into a missing model: the choices now carry model numbers 1 and 2
         // with version 0.0, and the first is preselected.
         CNoEdsOffer o = VersionOffer();
         o.kind = EMissingKind::MODEL;
         o.listLabel = IDC_USE_MODEL_SIZE;
         o.choices = {{"0.37kW", 1, 0.0}, {"0.75kW", 2, 0.0}};
         o.selected = 0;
         return o;
       }(),
       "Use &Model Size", "0.37kW"},
  };
  for (const Case& c : cases) {
    CNoEdsAdvancedDlg d(c.offer);
    // The ampersand is part of the label text and marks its shortcut key.
    EXPECT_EQ(d.ListLabel()->text(), c.label);
    EXPECT_EQ(d.List()->count(), 2);
    EXPECT_EQ(d.List()->currentText(), c.current);
    d.show();
    d.List()->setCurrentIndex(1);
    d.accept();
    EXPECT_EQ(d.result(), NOEDS_SUBSTITUTE);
    // Chosen() is an index into the offer's choices, not a model number or a version.
    EXPECT_EQ(d.Chosen(), 1);
  }
  CNoEdsAdvancedDlg cancelled(VersionOffer());
  cancelled.show();
  cancelled.reject();
  EXPECT_EQ(cancelled.result(), IDCANCEL);
}

TEST(NoEdsDialog, AdvancedOpensInItsPlaceAndEndsBoth) {
  struct Case {
    bool ok;
    int result;
    int chosen;
  } cases[] = {{true, NOEDS_SUBSTITUTE, 0}, {false, IDCANCEL, -1}};
  for (const Case& c : cases) {
    CQtDocPrompts prompts;
    // Starts at a position the first dialog is never moved to, so the comparison fails if the
    // advanced page does not come up.
    QPoint noEdsPos, advancedPos(-1, -1);
    ModalScript script([&](QWidget* w) {
      if (auto* d = qobject_cast<CNoEdsDlg*>(w)) {
        // Moved away from wherever the window system placed it, so equal positions are not just a
        // shared default.
        d->move(120, 90);
        noEdsPos = d->pos();
        // The click opens another modal window, so it has to be queued for the script to see that
        // window.
        Click(d->AdvancedButton());
      } else if (auto* a = qobject_cast<CNoEdsAdvancedDlg*>(w)) {
        advancedPos = a->pos();
        a->List()->setCurrentIndex(0);
        if (c.ok)
          a->accept();
        else
          a->reject();
      }
    });
    int chosen = -1, answer = 0;
    script.Run([&] { answer = prompts.RunNoEdsDialog(VersionOffer(), chosen); });
    // The first dialog is not listed a second time: OK or Cancel on the advanced page ends both.
    EXPECT_EQ(script.seen, (std::vector<std::string>{"NoEdsDlg", "NoEdsAdvancedDlg"}));
    EXPECT_EQ(answer, c.result);
    // Cancel leaves the output at its starting -1, while OK gives index 0, the entry the script
    // selected.
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(advancedPos, noEdsPos);
  }
}

// ---- against the simulated drive ----

// The document connected to korvane-drivesim over Modbus/TCP, with the data sheets of a
// temporary folder that holds only the sheets a test copies into it.
class DocWithSimulator : public ::testing::Test {
 protected:
  // Must run before MakeDoc(), which needs the frame made here. The simulator starts first because
  // its TCP port goes into the settings.
  void StartSim(const std::vector<std::string>& extra) {
    SetRadixText(".");
    std::string error;
    ASSERT_TRUE(sim_.StartAllLinks((test::SourceDir() / "EDS" / "zv-vector-sw3.7.kpe").string(), extra, error))
        << error;
    session_.SetWaiter(&EventLoopWaiter());
    // These values fill in the connection dialog, so a script can simply accept it to reach the
    // simulator on this machine.
    settings_.SetInt("COMMS_SETTINGS", "LastProtocol", 1);
    settings_.SetString("COMMS_SETTINGS", "MBTCP_IP_ADDR_0", "127.0.0.1");
    settings_.SetInt("COMMS_SETTINGS", "MBTCP_IP_PORT_0", sim_.TcpPort());
    // Switches off the question about creating a file when none is open, so connecting goes on
    // without it.
    settings_.SetInt(kDocSettingsSection, kAlwaysCreateSetting, 1);
    MainFrameServices f;
    f.settings = &settings_;
    f.messages = &messages_;
    frame_ = std::make_unique<CMainFrame>(f);
    messages_.SetMainWindow(frame_.get());
    docPrompts_.SetOwner(frame_.get());
  }
  // The sheets are copied before the scan; the library then knows just these, and the test decides
  // which drives have a sheet.
  void MakeDoc(const std::vector<std::string>& sheets) {
    for (const std::string& sheet : sheets)
      std::filesystem::copy_file(test::SourceDir() / "EDS" / sheet, std::filesystem::path(eds_.Path()) / sheet);
    ASSERT_TRUE(library_.Scan(eds_.Path() + "/"));
    doc_ = MakeFrameDocument(*frame_, library_, messages_, docPrompts_, settings_, &session_);
  }
  void TearDown() override {
    if (doc_) doc_->SetModifiedFlag(false);
    // The frame is missing if StartSim() stopped at its assertion, so both pointers are checked
    // before use.
    if (frame_) frame_->SetDocument(nullptr);
    // Disconnects while the simulator process and the prompts used by the session still exist.
    session_.Disconnect();
  }

  test::SimProcess sim_;
  test::TempDir eds_;
  CEdsLibrary library_;
  CMemorySettings settings_;
  CQtPrompts messages_;
  CQtDocPrompts docPrompts_;
  CQtDrivePrompts drivePrompts_{settings_};
  // The holder and both kinds of prompts are declared before the session that is built from them,
  // so they also outlive it.
  CChannelHolder holder_;
  CDriveSession session_{holder_, &messages_, &drivePrompts_};
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<CParamDoc> doc_;
};

TEST_F(DocWithSimulator, MissingSheetOffersASubstituteAndLimpModeShowsInTheTitle) {
  StartSim({});
  MakeDoc({"zv-vector-sw3.5.kpe"});  // the drive runs 3.7
  std::string substitute;
  // Tells the dialogs apart by type and accepts the rest. CheckConnectionDlg is left alone, as it
  // needs no answer from the script.
  ModalScript script([&](QWidget* w) {
    if (auto* d = qobject_cast<CNoEdsDlg*>(w)) {
      Click(d->AdvancedButton());
    } else if (auto* a = qobject_cast<CNoEdsAdvancedDlg*>(w)) {
      substitute = a->List()->currentText().toStdString();
      a->accept();
    } else if (auto* d = qobject_cast<QDialog*>(w); d && w->objectName() != "CheckConnectionDlg") {
      d->accept();  // the connection dialog, as set up
    }
  });
  bool connected = false;
  script.Run([&] { connected = doc_->Drive().ConnectDrive(); });
  ASSERT_TRUE(connected) << ::testing::PrintToString(script.seen);
  // Only the presence of the dialog is checked, because the connection windows around it are
  // listed as well.
  EXPECT_NE(std::find(script.seen.begin(), script.seen.end(), "NoEdsDlg"), script.seen.end());
  EXPECT_EQ(substitute, "Software Version 3.5");
  ASSERT_TRUE(doc_->HasSet());
  EXPECT_TRUE(doc_->GetParamSet()->IsLimpMode());
  // The set is built from the 3.5 sheet but remembers the version the drive really runs, 3.7.
  EXPECT_DOUBLE_EQ(doc_->GetParamSet()->GetLimpSoftwareVersion(), 3.7);
  EXPECT_TRUE(frame_->windowTitle().contains(ToQString(LoadString(STR_LIMP_MODE))))
      << frame_->windowTitle().toStdString();
}

TEST_F(DocWithSimulator, MissingSheetDeclinedBuildsNothing) {
  StartSim({});
  MakeDoc({"zc-compact-sw2.0.kpe"});  // the drive's type is unknown: nothing to offer
  bool advancedShown = true;
  ModalScript script([&](QWidget* w) {
    if (auto* d = qobject_cast<CNoEdsDlg*>(w)) {
      advancedShown = !d->AdvancedButton()->isHidden();
      // Accepting this dialog without the advanced page chooses no substitute, so the connection
      // fails and no set is made.
      d->accept();
    } else if (auto* d = qobject_cast<QDialog*>(w); d && w->objectName() != "CheckConnectionDlg") {
      d->accept();
    }
  });
  bool connected = true;
  script.Run([&] { connected = doc_->Drive().ConnectDrive(); });
  EXPECT_FALSE(connected);
  EXPECT_NE(std::find(script.seen.begin(), script.seen.end(), "NoEdsDlg"), script.seen.end());
  EXPECT_FALSE(advancedShown);
  EXPECT_FALSE(doc_->HasSet());
  EXPECT_FALSE(frame_->windowTitle().contains(ToQString(LoadString(STR_LIMP_MODE))));
}

TEST_F(DocWithSimulator, ExceptionOnTheDriveIdRegisterIsNamed) {
  StartSim({"--exception", "40613:2"});
  // The matching sheet is there, so the failure can only come from the exception and not from a
  // missing sheet.
  MakeDoc({"zv-vector-sw3.7.kpe"});
  std::vector<std::string> boxes;
  int connectionDialogs = 0;
  ModalScript script([&](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      boxes.push_back(box->text().toStdString());
      Click(box->button(QMessageBox::Ok));
    } else if (auto* d = qobject_cast<QDialog*>(w); d && w->objectName() != "CheckConnectionDlg") {
      // After the refusal the connection dialog comes back with what was typed: cancelled then.
      if (++connectionDialogs == 1)
        d->accept();
      else
        d->reject();
    }
  });
  bool connected = true;
  script.Run([&] { connected = doc_->Drive().ConnectDrive(); });
  EXPECT_FALSE(connected);
  EXPECT_EQ(connectionDialogs, 2);
  // Exactly one message is expected, and its text is the one for code 2, the number given to the
  // simulator above.
  EXPECT_EQ(boxes, std::vector<std::string>{DriveIdRefusalText(2)});
  EXPECT_FALSE(session_.IsConnected());
  EXPECT_FALSE(doc_->HasSet());
}

// ---- the conversion report ----

CConversionEntry Entry(const char* name, EConvertAction action, const char* from, const char* to) {
  // A null `from` or `to` leaves that side of the entry empty: a defaulted parameter has no source
  // and a dropped one has no destination.
  CConversionEntry e;
  e.name = name;
  e.longName = std::string(name) + " long";
  e.action = action;
  if (from) e.source = CConversionEntry::Side{1.0, 10.0, from, "s"};
  if (to) e.destination = CConversionEntry::Side{2.0, 20.0, to, "s"};
  return e;
}

CConversionRecord SampleRecord() {
  // Six entries: Speed and Ratio are plain carries, while Gain (rounded), Accel (clamped), NewOne
  // (default) and the last one (dropped) count as changes.
  CConversionRecord r;
  r.entries.push_back(Entry("Speed", EConvertAction::CARRIED, "1.0", "1.0"));
  CConversionEntry rounded = Entry("Gain", EConvertAction::CARRIED, "1.25", "1.3");
  rounded.rounded = true;
  r.entries.push_back(rounded);
  CConversionEntry clamped = Entry("Accel", EConvertAction::CLAMPED, "250.0", "200.0");
  clamped.bound = EClampBound::MAXIMUM;
  r.entries.push_back(clamped);
  CConversionEntry fresh = Entry("NewOne", EConvertAction::DEFAULT, nullptr, "6");
  fresh.reason = EDefaultReason::NOT_IN_SOURCE;
  r.entries.push_back(fresh);
  r.entries.push_back(Entry("Ratio", EConvertAction::CARRIED, "3", "3"));
  // The comma and the quotes in the name make the CSV writer quote the field and double the quotes
  // inside it.
  r.entries.push_back(Entry("Old, \"legacy\"", EConvertAction::DROPPED, "5", nullptr));
  return r;
}

std::vector<std::string> ListedNames(const CConversionReportDlg& d) {
  std::vector<std::string> names;
  QAbstractItemModel* m = d.View()->model();
  // Reads the model behind the view, so the names come in the order and selection the user sees,
  // after filter and sorting.
  for (int r = 0; r < m->rowCount(); ++r) names.push_back(m->index(r, 0).data().toString().toStdString());
  return names;
}

TEST(ConversionReportDialog, ChangedOnlyAndSorting) {
  CConversionReportDlg d(SampleRecord(), false);
  d.show();
  // Plain carries are hidden until "Changed only" is cleared; the order is the record's.
  EXPECT_TRUE(d.ChangedOnlyBox()->isChecked());
  EXPECT_EQ(ListedNames(d), (std::vector<std::string>{"Gain", "Accel", "NewOne", "Old, \"legacy\""}));
  d.ChangedOnlyBox()->setChecked(false);
  EXPECT_EQ(ListedNames(d).size(), 6u);
  // A click on a column title sorts by it.
  d.View()->header()->setSortIndicatorShown(true);
  // A real click on the header, five pixels inside the first column. The position is in viewport
  // coordinates, which is why the viewport receives it.
  QTest::mouseClick(d.View()->header()->viewport(), Qt::LeftButton, {},
                    QPoint(d.View()->header()->sectionViewportPosition(0) + 5, 5));
  EXPECT_EQ(ListedNames(d), (std::vector<std::string>{"Accel", "Gain", "NewOne", "Old, \"legacy\"", "Ratio", "Speed"}));
  const QAbstractItemModel* m = d.View()->model();
  // After sorting, row 0 is Accel and row 2 is NewOne. Columns 2 to 4 hold the action, its detail
  // and the value before, which is empty for NewOne as it had no source.
  EXPECT_EQ(m->index(0, 2).data().toString(), CConversionReportDlg::tr("clamped"));
  EXPECT_EQ(m->index(0, 3).data().toString(), CConversionReportDlg::tr("to the maximum"));
  EXPECT_EQ(m->index(0, 4).data().toString(), QStringLiteral("250.0 s"));
  EXPECT_EQ(m->index(2, 3).data().toString(), CConversionReportDlg::tr("not in the source"));
  EXPECT_EQ(m->index(2, 4).data().toString(), QString());
}

TEST(ConversionReportDialog, SavesWhatItListsAsCsvOrText) {
  test::TempDir dir;
  CConversionReportDlg d(SampleRecord(), false);
  // The file name's ending selects the format. "Changed only" is still checked, so Speed and Ratio
  // are missing from the saved rows.
  ASSERT_TRUE(d.SaveTo(QString::fromStdString(dir.File("report.csv"))));
  EXPECT_EQ(test::ReadFile(dir.File("report.csv")),
            "Parameter,Name,Action,Detail,Before,After\r\n"
            "Gain,Gain long,carried,rounded,1.25 s,1.3 s\r\n"
            "Accel,Accel long,clamped,to the maximum,250.0 s,200.0 s\r\n"
            "NewOne,NewOne long,default,not in the source,,6 s\r\n"
            "\"Old, \"\"legacy\"\"\",\"Old, \"\"legacy\"\" long\",dropped,unknown to the destination,5 s,\r\n");
  ASSERT_TRUE(d.SaveTo(QString::fromStdString(dir.File("report.txt"))));
  const std::string text = test::ReadFile(dir.File("report.txt"));
  // rfind() with position 0 can match only at the very start, so this checks how the text begins.
  EXPECT_EQ(text.rfind("Conversion Report\n", 0), 0u) << text;
  // The totals cover the whole record, not just the listed rows: Speed, Gain and Ratio make three
  // carried, though only Gain is listed.
  EXPECT_NE(text.find("carried: 3, carried raw: 0, clamped: 1"), std::string::npos) << text;
  EXPECT_NE(text.find("\nAccel          Accel long          clamped  to the maximum"), std::string::npos) << text;
  // The folder does not exist; the failure comes back as false, and no folder is created for it.
  EXPECT_FALSE(d.SaveTo(QString::fromStdString(dir.File("missing/report.txt"))));
}

TEST(ConversionReportDialog, DontShowAgainIsTakenOnlyWithOk) {
  for (bool ok : {true, false}) {
    CConversionReportDlg d(SampleRecord(), false);
    d.show();
    d.DontShowAgainBox()->setChecked(true);
    if (ok)
      d.accept();
    else
      d.reject();
    // The box is ticked in both rounds, so the answer follows OK alone; Cancel keeps the value the
    // dialog was opened with, false here.
    EXPECT_EQ(d.DontShowAgain(), ok);
  }
  CConversionReportDlg reopened(SampleRecord(), true);
  EXPECT_TRUE(reopened.DontShowAgainBox()->isChecked());
  reopened.DontShowAgainBox()->setChecked(false);
  reopened.accept();
  // Works in the other direction too: opened with the box ticked, clearing it and pressing OK
  // switches the report on again.
  EXPECT_FALSE(reopened.DontShowAgain());
}

TEST_F(DocWithDialogs, ConvertShowsTheReportAndTheFileMenuShowsItAgain) {
  Open(4, 1, "3.7");
  frame_->UpdateCommandStates();
  EXPECT_FALSE(frame_->Action(ID_CONVERSION_REPORT)->isEnabled());
  size_t listed = 0;
  ModalScript script([&](QWidget* w) {
    if (auto* chooser = qobject_cast<CDriveChooserDlg*>(w)) {
      // {2, 0, 0} is type code 4, its first model and that model's first version.
      chooser->Tree()->setCurrentItem(chooser->ItemAt({2, 0, 0}));
      Click(chooser->OkButton());
      return;
    }
    auto* report = qobject_cast<CConversionReportDlg*>(w);
    ASSERT_NE(report, nullptr);
    // The converted set is in place while the report is up.
    EXPECT_NE(doc_->GetConversionRecord(), nullptr);
    listed = static_cast<size_t>(report->View()->model()->rowCount());
    report->DontShowAgainBox()->setChecked(true);
    // Queued so that the handler returns before the report closes.
    QTimer::singleShot(0, report, &QDialog::accept);
  });
  script.Run([&] { frame_->Action(ID_PARAM_CONVERT)->trigger(); });
  EXPECT_EQ(script.seen, (std::vector<std::string>{"DriveChooserDlg", "ConversionReportDlg"}));
  ASSERT_NE(doc_->GetConversionRecord(), nullptr);
  size_t changed = 0;
  // Counts with IsPlainCarry() what "Changed only" should list, so the test does not depend on how
  // many parameters the sample sheets have.
  for (const CConversionEntry& e : doc_->GetConversionRecord()->entries) changed += e.IsPlainCarry() ? 0 : 1;
  EXPECT_EQ(listed, changed);
  // The stored value is the reverse of the box: ticking "don't show again" writes 0, while the
  // default passed here is 1.
  EXPECT_EQ(settings_.GetInt(kDocSettingsSection, kShowConversionReportSetting, 1), 0);

  frame_->UpdateCommandStates();
  ASSERT_TRUE(frame_->Action(ID_CONVERSION_REPORT)->isEnabled());
  ModalScript again([&](QWidget* w) {
    auto* report = qobject_cast<CConversionReportDlg*>(w);
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->DontShowAgainBox()->isChecked());
    // Closing with Cancel keeps the stored setting, which is read again after the run.
    QTimer::singleShot(0, report, &QDialog::reject);
  });
  // The menu command shows the report although the setting is 0; the setting governs only the
  // report that follows a conversion.
  again.Run([&] { frame_->Action(ID_CONVERSION_REPORT)->trigger(); });
  EXPECT_EQ(again.seen, std::vector<std::string>{"ConversionReportDlg"});
  EXPECT_EQ(settings_.GetInt(kDocSettingsSection, kShowConversionReportSetting, 1), 0);
}

}  // namespace
}  // namespace korvane
