/*
 * Sets up what the parameter list tests work on: a small drive sheet, a parameter file made from
 * it by the command-line program, and a main frame with a document and the parameter window. SetUp
 * prepares all of these but loads nothing; a test calls Open for that, then reads the list through
 * the model's cell texts and acts on it through the view's selection. Settings and scripted
 * messages are members of the fixture, so they outlive a frame that a test drops and builds again
 * with MakeFrame.
 */
#pragma once
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "CMainFrame.h"
#include "CParamListModel.h"
#include "CParamView.h"
#include "CQtDocPrompts.h"
#include "CliExit.h"
#include "DocSheets.h"
#include "EdsLibrary.h"
#include "ParamDoc.h"
#include "ParamSet.h"
#include "Paths.h"
#include "Process.h"
#include "QtText.h"
#include "Radix.h"
#include "ScriptedPrompts.h"
#include "SettingsStore.h"
#include "ShellFixture.h"
#include "TempDir.h"

namespace korvane::testing {

// A small drive type whose screens exercise the natural order, with a read-only, a constant,
// an enumerated and a hidden parameter, special values and two groups sharing a member.
inline std::string ListSheetText() {
  SheetSpec s;
  // Type 5, model 1 and version 1.0 are asked for again on the command line in SetUp; the two
  // places must agree.
  s.driveType = 5;
  s.typeName = "List Drive";
  s.softwareVersion = 1.0;
  s.models = {{1, "0.75", "Small"}};
  auto p = [](const char* name, const char* screen, int reg) {
    SheetParam x = Named(name);
    x.screen = screen;
    x.reg = reg;
    return x;
  };
  SheetParam speed = p("Speed", "P10", 41001);
  speed.min = 0, speed.max = 100, speed.def = 50, speed.unit = "rpm";
  SheetParam accel = p("Accel", "P2", 41002);
  accel.min = 0, accel.max = 1000, accel.def = 50, accel.format = "%.1f", accel.unit = "s", accel.scaling[3] = "[10]";
  SheetParam mode = p("Mode", "P1.2", 41003);
  mode.enumerated = true, mode.entries = {{0, "Forward"}, {1, "Reverse"}, {2, "Both"}};
  SheetParam bus = p("DcBus", "P1", 41004);
  bus.access = "READ_ONLY", bus.unit = "V";
  SheetParam build = p("Build", "1.10", 41005);
  build.access = "CONST", build.def = 7;
  SheetParam level = p("Level", "1.2", 41006);
  level.min = 0, level.max = 10, level.def = 3;
  SheetParam offset = p("Offset", "1.9", 41007);
  offset.min = -10, offset.max = 10, offset.def = 0, offset.type = "SIGNED_INT16", offset.unit = "Hz";
  SheetParam hidden = p("Secret", "0.1", 41008);
  hidden.display = "HIDDEN";
  SheetParam status = p("Status", "0.01", 41020);
  status.display = "SYSTEM", status.access = "READ_ONLY", status.max = 10;
  SheetParam start = p("StartCmd", "0.02", 41021);
  start.display = "SYSTEM", start.access = "WRITE_ONLY", start.max = 1;
  // Given in another order than their screens sort in, so a sorted list is the list's own work.
  // Seven of the ten are listed; the hidden one and the two system ones are not.
  s.params = {speed, accel, mode, bus, build, level, offset, hidden, status, start};
  // The Groups menu numbers its items in this order: 101 for the first group, 102 for the second.
  s.groups = {{"Motor & Drive", {"Speed", "Accel"}}, {"Direction", {"Mode", "Speed"}}};
  std::string t = SheetText(s);
  // Special values of Accel: raw 0 "Off" and raw 1 "Tenth" (0.1 s).
  const size_t at = t.find("\n", t.find("Scaling=", t.find("Parameter [Accel]"))) + 1;
  // The finds above work from the inside out: the heading of Accel, the first "Scaling=" after it,
  // the end of that line. One past it is the start of the next line, where the new lines go in.
  t.insert(at,
           "  SpecialValues:\n  SpecialValue [0] [English]=[Off] [German]=[Aus]\n"
           "  SpecialValue [1] [English]=[Tenth] [German]=[Zehntel]\n");
  return t;
}

// A main frame with the real document, the parameter window plugged in and a file of the
// list drive open. Message boxes are scripted.
class ListFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected texts, such as 5.0, are written with a point.
    SetRadixText(".");
    const std::string eds = dir_.File("eds");
    std::filesystem::create_directories(eds);
    {
      // The block closes the stream, so the sheet is completely written before the scan and the
      // program read it.
      std::ofstream out(eds + "/list_10.kpe");
      out << ListSheetText();
    }
    library_.Scan(eds);
    path_ = dir_.File("list.kpf");
    const auto r = test::RunCommand(
        {test::CliBinary(), "kpf", "new", "--eds-dir", eds, "--type", "5", "--model", "1", "--sw", "1.0", "-o", path_},
        30000);
    ASSERT_EQ(r.exitCode, test::kExitOk) << r.output;
    MakeFrame();
  }

  // The window goes before the document it watches.
  void TearDown() override {
    // Members are destroyed in the reverse order of their declaration, which would take doc_
    // before frame_; the explicit resets turn that round.
    frame_.reset();
    doc_.reset();
  }

  void MakeFrame() {
    MainFrameServices f;
    // store_ and language_ are read here, and SetUp already calls this method, so a derived
    // fixture has to set them in its constructor.
    f.settings = store_;
    f.messages = &messages_;
    frame_ = std::make_unique<CMainFrame>(f);
    doc_ = testing::MakeFrameDocument(*frame_, library_, messages_, prompts_, *store_);
    doc_->SetDisplayLanguage(language_);
    ParamViewServices v;
    v.document = doc_.get();
    v.frame = frame_.get();
    v.settings = store_;
    v.messages = &messages_;
    // Set anew for each frame; after frame_.reset() neither this pointer nor View() and Model()
    // may be used until MakeFrame has run again.
    paramFrame_ = new CParamFrame(v);
    frame_->SetChildWindow(EFrameWindow::PARAMS, paramFrame_);
    frame_->ActivateParamWindow();
    frame_->resize(900, 600);
  }

  // A failed ASSERT leaves only this helper, not the test that called it.
  void Open() {
    ASSERT_TRUE(doc_->Files().LoadPath(path_)) << ::testing::PrintToString(messages_.Numbers());
    frame_->ActivateParamWindow();
    QApplication::processEvents();
  }

  CParamView* View() const { return paramFrame_->View(); }
  CParamListModel* Model() const { return View()->ListModel(); }
  QStringList Column(int c) const {
    QStringList out;
    for (int r = 0; r < Model()->rowCount(); ++r) out << Model()->CellText(r, c);
    return out;
  }
  // Gives -1 for a screen that is not listed, be it hidden, filtered out or outside the shown
  // group. A row found here holds only until the next sort, filter or change of group.
  int RowOfScreen(const QString& screen) const {
    for (int r = 0; r < Model()->rowCount(); ++r)
      if (Model()->CellText(r, 1) == screen) return r;
    return -1;
  }
  void SelectRows(std::initializer_list<int> rows) {
    View()->clearSelection();
    for (int r : rows)
      View()->selectionModel()->select(Model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The first row given becomes the current one, from which a search starts; NoUpdate leaves the
    // selection just made as it is. An empty list of rows keeps the old current row.
    if (rows.size())
      View()->selectionModel()->setCurrentIndex(Model()->index(*rows.begin(), 0), QItemSelectionModel::NoUpdate);
  }
  void SelectScreen(const QString& screen) { SelectRows({RowOfScreen(screen)}); }
  double Value(const char* name) const { return doc_->GetParamSet()->GetValue(name); }

  std::string language_ = "English";
  test::TempDir dir_;
  CEdsLibrary library_;
  CMemorySettings settings_;
  // Where the frame, the document and the list keep their settings.
  ISettingsStore* store_ = &settings_;
  ScriptedMessages messages_;
  CQtDocPrompts prompts_;
  std::string path_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<CParamDoc> doc_;
  CParamFrame* paramFrame_ = nullptr;
};

}  // namespace korvane::testing
