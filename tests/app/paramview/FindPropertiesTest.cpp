/*
 * Tests the properties dialog and the find dialog of the parameter list on the small list drive,
 * whose file is opened before each test. The properties dialogs are built straight from the
 * parameter set and asked for their texts. A search starts from the find dialog or the repeat
 * commands, goes by the view's current row, and leaves its result in that row and in the
 * selection. The options and the history of searched texts belong to the view, so they outlive a
 * dialog, and F3 goes by them.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "CParamDialogs.h"
#include "ListFixture.h"
#include "MessageIds.h"
#include "ParamListLogic.h"

namespace korvane {
namespace {

using testing::ListFixture;

class FindAndProperties : public ListFixture {
 protected:
  void SetUp() override {
    ListFixture::SetUp();
    Open();
  }
  // The tests dereference the result, so the name must be one the sheet defines.
  const CParamInfo* Info(const char* name) { return doc_->GetParamSet()->FindParamInfo(name); }
  // Goes by the current row, not by the selection: after a search that selects several rows it
  // names the one with the focus.
  QString FocusedScreen() { return Model()->CellText(View()->currentIndex().row(), kColScreen); }
  QStringList SelectedScreens() {
    QStringList s;
    for (int r : View()->SelectedRows()) s << Model()->CellText(r, kColScreen);
    return s;
  }
};

TEST_F(FindAndProperties, PropertiesOfAnEnumeratedParameter) {
  CParamPropertiesDlg dlg(*doc_->GetParamSet(), *Info("Mode"), "English", "Forward");
  EXPECT_FALSE(dlg.ShowsRangeAndUnit());
  EXPECT_EQ(dlg.ListLines(), (QStringList{"Forward", "Reverse", "Both"}));
  EXPECT_EQ(dlg.FieldText("ListTitle"), "Enumerations:");
  EXPECT_EQ(dlg.FieldText("Name"), "Mode long");
  EXPECT_EQ(dlg.FieldText("Access"), "READ-WRITE");
  EXPECT_EQ(dlg.FieldText("Current"), "Forward");
  EXPECT_EQ(dlg.FieldText("Description"), "Help Mode");
}

TEST_F(FindAndProperties, PropertiesOfANumericalParameterWithSpecialValues) {
  // Accel has the raw default 50, the scaling [10] and one decimal, hence 5.0.
  CParamPropertiesDlg dlg(*doc_->GetParamSet(), *Info("Accel"), "English", "5.0");
  EXPECT_TRUE(dlg.ShowsRangeAndUnit());
  // Shown as the parameter shows its values: 0.1, not a whole number.
  EXPECT_EQ(dlg.ListLines(), (QStringList{"0.0 = Off", "0.1 = Tenth"}));
  EXPECT_EQ(dlg.FieldText("ListTitle"), "Special Values:");
  EXPECT_EQ(dlg.FieldText("Unit"), "s");
  EXPECT_EQ(dlg.FieldText("Default"), "5.0");
  CParamPropertiesDlg constant(*doc_->GetParamSet(), *Info("Build"), "English", "7");
  EXPECT_EQ(constant.FieldText("Access"), "CONSTANT");
}

TEST_F(FindAndProperties, FindKeepsALowerCaseHistoryWithoutRepeats) {
  {
    // The block destroys this dialog before the next one is built, so the second can only get its
    // first text from the view.
    CParamFindDlg dlg(*View(), &messages_);
    dlg.TextBox()->setEditText("Speed");
    dlg.FindNext();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
  }
  EXPECT_EQ(FocusedScreen(), "P10");
  EXPECT_EQ(View()->FindHistory(), (std::deque<std::string>{"speed"}));
  {
    CParamFindDlg dlg(*View(), &messages_);
    EXPECT_EQ(dlg.TextBox()->currentText(), "speed");
    dlg.TextBox()->setEditText("Speed");
    dlg.FindNext();
  }
  EXPECT_EQ(View()->FindHistory(), (std::deque<std::string>{"speed"}));
  CParamFindDlg dlg(*View(), &messages_);
  dlg.TextBox()->setEditText("NoSuchThing");
  dlg.FindNext();
  // A search without a match does not accept the dialog, names the lower-cased text in its message
  // and adds nothing to the history.
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  ASSERT_EQ(messages_.Numbers(), std::vector<int>{MSG_STRING_NOT_FOUND});
  EXPECT_EQ(messages_.shown[0].second.text, "Cannot find the string nosuchthing");
  EXPECT_EQ(View()->FindHistory(), (std::deque<std::string>{"speed"}));
}

TEST_F(FindAndProperties, CancelKeepsTheOptionsOfTheLastSearch) {
  CParamFindDlg dlg(*View(), &messages_);
  dlg.Option("MatchCase")->setChecked(true);
  dlg.Option("Values")->setChecked(true);
  dlg.UpButton()->setChecked(true);
  // The ticks were set in the dialog only; Cancel must not carry them into the view's options.
  dlg.findChild<QPushButton*>("Cancel")->click();
  EXPECT_FALSE(View()->Find().matchCase);
  EXPECT_FALSE(View()->Find().values);
  EXPECT_TRUE(View()->Find().down);
}

TEST_F(FindAndProperties, SelectAllDownSelectsEveryMatchAndFocusesTheLast) {
  SelectRows({0});
  CParamFindDlg dlg(*View(), &messages_);
  dlg.Option("SelectAll")->setChecked(true);
  dlg.TextBox()->setEditText("long");  // every description
  dlg.FindNext();
  EXPECT_EQ(View()->SelectedRows().size(), 7u);
  EXPECT_EQ(View()->currentIndex().row(), 6);
  dlg.TextBox()->setEditText("P1");
  dlg.FindNext();
  // From the focused last row round to the top: P1 is found last.
  EXPECT_EQ(SelectedScreens(), (QStringList{"P1.2", "P1", "P10"}));
  // The round begins with the focused row itself: P10 in row 6, then P1.2 in row 3 and P1 in row
  // 4, which keeps the focus. The selection above is listed by row, not in the order found.
  EXPECT_EQ(FocusedScreen(), "P1");
}

TEST_F(FindAndProperties, F3AndShiftF3RepeatTheLastSearch) {
  // Before any search: the empty text matches the row after the focused one.
  SelectRows({2});
  // A disabled QAction ignores trigger(), so the command states are brought up to date first.
  frame_->UpdateCommandStates();
  frame_->Action(cmd::kFindNext)->trigger();
  EXPECT_EQ(View()->currentIndex().row(), 3);
  // F3 searches for the text at the front of the history, so no dialog is needed to set one.
  View()->FindHistory().push_front("p1");
  frame_->Action(cmd::kFindNext)->trigger();  // from P1.2 (row 3) down
  EXPECT_EQ(FocusedScreen(), "P1");
  frame_->Action(cmd::kFindNext)->trigger();
  EXPECT_EQ(FocusedScreen(), "P10");
  frame_->Action(cmd::kFindNext)->trigger();  // wraps
  EXPECT_EQ(FocusedScreen(), "P1.2");
  frame_->Action(cmd::kFindPrevious)->trigger();
  EXPECT_EQ(FocusedScreen(), "P10");
  View()->FindHistory().push_front("absent");
  EXPECT_EQ(View()->FindNext(true), -1);
  EXPECT_TRUE(messages_.shown.empty());  // no message from F3
}

TEST_F(FindAndProperties, WholeWordWithAnEmptyTextEnds) {
  View()->Find().wholeWord = true;
  SelectRows({6});
  // With whole words asked for, an empty text matches no row, and the search has to come back with
  // -1 rather than go round the list for ever.
  EXPECT_EQ(View()->SearchList("", true, false), -1);
  EXPECT_EQ(View()->SearchList("", false, true), -1);
}

}  // namespace
}  // namespace korvane
