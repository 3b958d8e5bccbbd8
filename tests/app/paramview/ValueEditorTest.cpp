#include <QComboBox>
#include <QListWidget>
#include <QMenuBar>
#include <QToolButton>

#include "CValueEditors.h"
#include "ListFixture.h"
#include "MessageIds.h"
#include "ParamListLogic.h"

namespace korvane {
namespace {

using testing::ListFixture;

class ValueEntry : public ListFixture {
 protected:
  void SetUp() override {
    ListFixture::SetUp();
    Open();
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  }
  // Focus on the one selected row, as a click leaves it.
  void FocusRow(const char* screen) {
    SelectScreen(screen);
    View()->setFocus();
  }
  CNumberEntryCtrl* Number() const { return View()->NumberEditor(); }
  // The first character opens the editor, which then has the focus for the rest.
  void Type(const QString& text) {
    QTest::keyClicks(View(), text.left(1));
    ASSERT_NE(Number(), nullptr);
    QTest::keyClicks(Number()->Edit(), text.mid(1));
  }
};

TEST_F(ValueEntry, TypedDigitStartsWithItAndEnterWithTheWholeValue) {
  FocusRow("P10");
  QTest::keyClick(View(), Qt::Key_5);
  ASSERT_NE(Number(), nullptr);
  EXPECT_EQ(Number()->Edit()->text(), "5");
  EXPECT_FALSE(Number()->Edit()->hasSelectedText());
  EXPECT_EQ(Number()->Edit()->cursorPosition(), 1);
  QTest::keyClick(Number()->Edit(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !View()->IsEditing(); }, 5000));
  QTest::keyClick(View(), Qt::Key_Return);
  ASSERT_NE(Number(), nullptr);
  EXPECT_EQ(Number()->Edit()->text(), "50");
  EXPECT_EQ(Number()->Edit()->selectedText(), "50");
  // The editor lies over the Value cell.
  const QRect cell = View()->visualRect(Model()->index(RowOfScreen("P10"), kColValue));
  EXPECT_EQ(Number()->geometry().topLeft(), cell.topLeft());
  EXPECT_EQ(Number()->width(), cell.width());
}

TEST_F(ValueEntry, EnterStoresAValidValueAndEscapeNothing) {
  FocusRow("P10");
  Type("75");
  QTest::keyClick(Number()->Edit(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !View()->IsEditing(); }, 5000));
  EXPECT_EQ(Value("Speed"), 75);
  EXPECT_TRUE(doc_->IsModified());
  Type("12");
  QTest::keyClick(Number()->Edit(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !View()->IsEditing(); }, 5000));
  EXPECT_EQ(Value("Speed"), 75);
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_TRUE(View()->hasFocus());
}

TEST_F(ValueEntry, OutOfRangeIsRefusedWithMessage50016) {
  FocusRow("P10");
  Type("150");
  QTest::keyClick(Number()->Edit(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !View()->IsEditing(); }, 5000));
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{MSG_VALUE_OUT_OF_RANGE});
  EXPECT_EQ(Value("Speed"), 50);
  // The message names the range with its unit.
  EXPECT_NE(messages_.shown.back().second.text.find("Range = 0..100 rpm"), std::string::npos)
      << messages_.shown.back().second.text;
}

// Accel: 0.0..100.0 s with "." as the display's separator. A refused text is told why; the
// parameter's own unit after the number is taken as the command line takes it.
TEST_F(ValueEntry, TypedTextsAreTakenOrRefusedWithTheReason) {
  struct Case {
    const char* text;
    int message;  // 0: taken
    double value;
  } cases[] = {
      {"5,5", MSG_WRONG_DECIMAL_SEPARATOR, 5.0},
      {"7 min", MSG_WRONG_UNIT, 5.0},
      {"150", MSG_VALUE_OUT_OF_RANGE, 5.0},
      {"7 s", 0, 7.0},
      {"8s", 0, 8.0},
      {"9.5 s", 0, 9.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    messages_.shown.clear();
    FocusRow("P2");
    Type(c.text);
    QTest::keyClick(Number()->Edit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !View()->IsEditing(); }, 5000));
    EXPECT_EQ(messages_.Numbers(), c.message ? std::vector<int>{c.message} : std::vector<int>{});
    EXPECT_DOUBLE_EQ(Value("Accel"), c.value);
  }
}

TEST_F(ValueEntry, EditingIsRefusedForSeveralRowsAndReadOnlyOnes) {
  SelectRows({0, 1});
  View()->setFocus();
  QTest::keyClick(View(), Qt::Key_Return);
  EXPECT_FALSE(View()->IsEditing());
  FocusRow("P1");  // read-only
  QTest::keyClick(View(), Qt::Key_Return);
  FocusRow("1.10");  // constant
  QTest::keyClick(View(), Qt::Key_5);
  EXPECT_FALSE(View()->IsEditing());
  EXPECT_EQ(messages_.Numbers(),
            (std::vector<int>{MSG_NO_MULTIPLE_EDIT, MSG_READ_ONLY_PARAMETER, MSG_READ_ONLY_PARAMETER}));
}

TEST_F(ValueEntry, TypedLettersOpenOnlyForASpecialValueName) {
  FocusRow("P10");  // no special values
  QTest::keyClick(View(), Qt::Key_O);
  EXPECT_FALSE(View()->IsEditing());
  FocusRow("P2");
  QTest::keyClick(View(), Qt::Key_X);
  EXPECT_FALSE(View()->IsEditing());
  QTest::keyClick(View(), Qt::Key_O);
  ASSERT_TRUE(View()->IsEditing());
  QTest::keyClicks(Number()->Edit(), "f");
  EXPECT_FALSE(Number()->Edit()->IsValid());  // "of"
  QTest::keyClicks(Number()->Edit(), "f");
  EXPECT_TRUE(Number()->Edit()->IsValid());  // "off"
  QTest::keyClick(Number()->Edit(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !View()->IsEditing(); }, 5000));
  EXPECT_EQ(Value("Accel"), 0.0);
  EXPECT_EQ(Model()->CellText(RowOfScreen("P2"), kColValue), "Off");
}

TEST_F(ValueEntry, SpecialValuesKeepTheirExactValue) {
  FocusRow("P2");
  QTest::keyClick(View(), Qt::Key_Return);
  ASSERT_NE(Number(), nullptr);
  ASSERT_NE(Number()->ListButton(), nullptr);
  QTest::mouseClick(Number()->ListButton(), Qt::LeftButton);
  ASSERT_TRUE(Number()->IsListOpen());
  EXPECT_EQ(Number()->List()->count(), 2);
  EXPECT_EQ(Number()->List()->item(1)->text(), "Tenth");
  // A float would give 0.100000001.
  Number()->Edit()->setText("tenth");
  EXPECT_EQ(Number()->GetValue(), 0.1);
  // Down moves within the list, Enter picks and stores.
  QTest::keyClick(Number()->List(), Qt::Key_Down);
  QTest::keyClick(Number()->List(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !View()->IsEditing(); }, 5000));
  EXPECT_EQ(Value("Accel"), 0.1);
}

// The special-value list does not stay open over the window once the focus is elsewhere:
// in the filter field (the editor stays open, the focus stays where the user put it) or
// back in the edit field. The value is left alone.
TEST_F(ValueEntry, SpecialValueListClosesWhenTheFocusLeavesIt) {
  const double before = Value("Accel");
  for (bool toFilter : {true, false}) {
    SCOPED_TRACE(toFilter ? "filter field" : "edit field");
    FocusRow("P2");
    QTest::keyClick(View(), Qt::Key_Return);
    ASSERT_NE(Number(), nullptr);
    QTest::mouseClick(Number()->ListButton(), Qt::LeftButton);
    ASSERT_TRUE(Number()->IsListOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Number()->List()->hasFocus(); }, 5000));
    QWidget* target = toFilter ? static_cast<QWidget*>(paramFrame_->FilterField()) : Number()->Edit();
    target->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Number()->IsListOpen(); }, 5000));
    EXPECT_FALSE(Number()->List()->isVisible());
    EXPECT_TRUE(target->hasFocus());
    // Back to the panel's one-line height.
    EXPECT_EQ(Number()->height(), Number()->LineHeight() + 2);
    EXPECT_TRUE(View()->IsEditing());
    QTest::keyClick(Number()->Edit(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !View()->IsEditing(); }, 5000));
  }
  // A menu popping up over the list leaves it open.
  FocusRow("P2");
  QTest::keyClick(View(), Qt::Key_Return);
  ASSERT_NE(Number(), nullptr);
  QTest::mouseClick(Number()->ListButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Number()->List()->hasFocus(); }, 5000));
  QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
  QApplication::sendEvent(Number()->List(), &popup);
  EXPECT_TRUE(Number()->IsListOpen());
  QTest::keyClick(Number()->List(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !View()->IsEditing(); }, 5000));
  EXPECT_EQ(Value("Accel"), before);
}

TEST_F(ValueEntry, EnumerationListStoresOnEnterOrClickButNotOnArrows) {
  FocusRow("P1.2");
  QTest::keyClick(View(), Qt::Key_Left);
  CEnumChoiceBox* box = View()->EnumEditor();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->view()->isVisible(); }, 5000));
  EXPECT_EQ(box->currentText(), "Forward");
  QTest::keyClick(box->view(), Qt::Key_Down);
  EXPECT_TRUE(View()->IsEditing());
  EXPECT_EQ(Value("Mode"), 0.0);
  QTest::keyClick(box->view(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !View()->IsEditing(); }, 5000));
  EXPECT_EQ(Value("Mode"), 1.0);
  // A click on an entry stores at once.
  QTest::keyClick(View(), Qt::Key_Return);
  box = View()->EnumEditor();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->view()->isVisible(); }, 5000));
  const QModelIndex both = box->model()->index(2, 0);
  const QRect r = box->view()->visualRect(both);
  QTest::mouseClick(box->view()->viewport(), Qt::LeftButton, {}, r.center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !View()->IsEditing(); }, 5000));
  EXPECT_EQ(Value("Mode"), 2.0);
  // Escape keeps the value.
  QTest::keyClick(View(), Qt::Key_Right);
  box = View()->EnumEditor();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->view()->isVisible(); }, 5000));
  QTest::keyClick(box->view(), Qt::Key_Up);
  QTest::keyClick(box->view(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !View()->IsEditing(); }, 5000));
  EXPECT_EQ(Value("Mode"), 2.0);
}

TEST_F(ValueEntry, ArrowKeysOnANumericalRowMoveTheSelection) {
  FocusRow("1.2");
  QTest::keyClick(View(), Qt::Key_Left);
  EXPECT_FALSE(View()->IsEditing());
  QTest::keyClick(View(), Qt::Key_Down);
  EXPECT_EQ(View()->currentIndex().row(), RowOfScreen("1.9"));
}

// Ctrl+Z reaches the list through the frame's Undo command; each edit and each Selected
// Default is one step, and the document is unmodified again at the state it was opened in.
TEST_F(ValueEntry, UndoAndRedoOfValueChanges) {
  ASSERT_FALSE(doc_->IsModified());
  FocusRow("P10");
  Type("75");
  QTest::keyClick(Number()->Edit(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !View()->IsEditing(); }, 5000));
  FocusRow("1.2");
  Type("9");
  QTest::keyClick(Number()->Edit(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !View()->IsEditing(); }, 5000));
  SelectRows({RowOfScreen("P10"), RowOfScreen("1.2")});
  View()->setFocus();
  frame_->Action(cmd::kSelectedDefault)->trigger();
  ASSERT_EQ(Value("Speed"), 50);
  ASSERT_EQ(Value("Level"), 3);

  frame_->UpdateCommandStates();
  QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier);  // the defaults, both at once
  EXPECT_EQ(Value("Speed"), 75);
  EXPECT_EQ(Value("Level"), 9);
  EXPECT_EQ(Model()->CellText(RowOfScreen("1.2"), kColValue), "9");
  QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Value("Level"), 3);
  EXPECT_TRUE(doc_->IsModified());
  QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Value("Speed"), 50);
  EXPECT_FALSE(doc_->IsModified());
  QTest::keyClick(View(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Value("Speed"), 75);
  EXPECT_TRUE(doc_->IsModified());
  // A new set starts a new history.
  doc_->SetModifiedFlag(false);
  ASSERT_TRUE(doc_->Files().OnClose());
  EXPECT_EQ(View()->UndoStack().count(), 0);
}

// The Edit menu names the change Undo and Redo act on, reaches them by its keys, and an undo
// of a row the filter or the group hides shows that row first: no change is made unseen.
TEST_F(ValueEntry, EditMenuNamesTheChangeAndUndoShowsItsRow) {
  QMenu* edit = frame_->EditMenuWidget();
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(frame_->menuBar()->actions().contains(edit->menuAction()));
  QAction* undo = frame_->Action(cmd::kUndo);
  QAction* redo = frame_->Action(cmd::kRedo);
  ASSERT_TRUE(edit->actions().contains(undo));
  ASSERT_TRUE(edit->actions().contains(redo));
  EXPECT_TRUE(undo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Z)));
  EXPECT_TRUE(redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
  EXPECT_TRUE(redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));

  const double before = Value("Accel");
  FocusRow("P2");
  frame_->UpdateCommandStates();
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_EQ(undo->text(), "&Undo");
  Type("5.5");
  QTest::keyClick(Number()->Edit(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !View()->IsEditing(); }, 5000));
  ASSERT_EQ(Value("Accel"), 5.5);
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_EQ(undo->text(), "&Undo Accel long = 5.5");

  // Typed into the filter, Undo is the field's own; the list's step waits.
  const QString typed = QStringLiteral("P10");
  paramFrame_->FilterField()->setFocus();
  QTest::keyClicks(paramFrame_->FilterField(), typed);
  EXPECT_EQ(undo->text(), "&Undo");
  EXPECT_EQ(Model()->RowOf(doc_->GetParamSet()->FindParamInfo("Accel")), -1);

  // From the list, Ctrl+Z shows the hidden row, selects it and then takes the value back.
  View()->setFocus();
  EXPECT_EQ(undo->text(), "&Undo Accel long = 5.5");
  QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Value("Accel"), before);
  EXPECT_TRUE(paramFrame_->FilterField()->text().isEmpty());
  const int row = Model()->RowOf(doc_->GetParamSet()->FindParamInfo("Accel"));
  ASSERT_GE(row, 0);
  EXPECT_EQ(View()->SelectedRows(), std::vector<int>{row});
  EXPECT_EQ(redo->text(), "&Redo Accel long = 5.5");
  EXPECT_FALSE(undo->isEnabled());

  // A group that leaves the row out gives way to all parameters; Ctrl+Shift+Z redoes.
  View()->ShowGroup(102, "2");  // "Direction": Mode and Speed
  ASSERT_EQ(Model()->RowOf(doc_->GetParamSet()->FindParamInfo("Accel")), -1);
  View()->setFocus();
  QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Value("Accel"), 5.5);
  EXPECT_TRUE(Model()->GroupKey().empty());
  EXPECT_GE(Model()->RowOf(doc_->GetParamSet()->FindParamInfo("Accel")), 0);
  // Ctrl+Y once more has nothing left to redo.
  QTest::keyClick(View(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Value("Accel"), 5.5);
  EXPECT_EQ(undo->text(), "&Undo Accel long = 5.5");
}

// Pixels of the edit field's text: blue while valid, red while not.
struct Colours {
  int blue = 0, red = 0;
};
Colours TextColours(QWidget* w) {
  const QImage image = w->grab().toImage();
  Colours c;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor p = image.pixelColor(x, y);
      if (p.blue() > 180 && p.red() < 90 && p.green() < 90) ++c.blue;
      if (p.red() > 180 && p.blue() < 90 && p.green() < 90) ++c.red;
    }
  return c;
}

TEST_F(ValueEntry, ValidityColoursOfTheText) {
  FocusRow("P10");
  QTest::keyClick(View(), Qt::Key_5);
  ASSERT_NE(Number(), nullptr);
  CRangeEdit* edit = Number()->Edit();
  edit->setText("50");
  Colours c = TextColours(edit);
  EXPECT_GT(c.blue, 5);
  EXPECT_EQ(c.red, 0);
  edit->setText("150");
  c = TextColours(edit);
  EXPECT_GT(c.red, 5);
  EXPECT_EQ(c.blue, 0);
  edit->setText("-5");
  EXPECT_GT(TextColours(edit).red, 5);
}

TEST_F(ValueEntry, MinusIsAcceptedWhereTheMinimumIsBelowZero) {
  FocusRow("1.9");  // -10..10
  QTest::keyClick(View(), Qt::Key_Minus);
  ASSERT_NE(Number(), nullptr);
  QTest::keyClicks(Number()->Edit(), "5");
  EXPECT_TRUE(Number()->Edit()->IsValid());
  QTest::keyClick(Number()->Edit(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !View()->IsEditing(); }, 5000));
  EXPECT_EQ(Value("Offset"), -5);
}

TEST_F(ValueEntry, SpecialListOpensAboveNearTheBottom) {
  QWidget parent;
  parent.resize(300, 200);
  auto* editor = new CNumberEntryCtrl(&parent);
  editor->AddSpecialValue(0, "Off");
  editor->AddSpecialValue(1, "On");
  editor->Place(QRect(10, 20, 120, 18));
  editor->OpenList();
  EXPECT_FALSE(editor->IsListAbove());
  EXPECT_EQ(editor->y(), 20);
  EXPECT_GT(editor->List()->geometry().top(), editor->Edit()->geometry().top());
  editor->CloseList();
  editor->Place(QRect(10, 190, 120, 18));
  editor->OpenList();
  EXPECT_TRUE(editor->IsListAbove());
  EXPECT_EQ(editor->y(), 190 - 2 * editor->LineHeight());
  EXPECT_LT(editor->List()->geometry().top(), editor->Edit()->geometry().top());
  editor->CloseList();
  EXPECT_EQ(editor->y(), 190);
}

// The current cell may leave the edited Value cell (a click elsewhere, a key) while the editor
// is open: the value is stored only when the entry ends, as one step that can be undone.
TEST_F(ValueEntry, MovingTheCurrentCellAwayKeepsTheEditOpen) {
  FocusRow("P10");
  View()->selectionModel()->setCurrentIndex(Model()->index(RowOfScreen("P10"), kColValue),
                                            QItemSelectionModel::NoUpdate);
  Type("75");
  View()->selectionModel()->setCurrentIndex(Model()->index(RowOfScreen("1.2"), kColValue),
                                            QItemSelectionModel::NoUpdate);
  ASSERT_TRUE(View()->IsEditing());
  EXPECT_EQ(Value("Speed"), 50);
  EXPECT_EQ(View()->UndoStack().count(), 0);
  QTest::keyClick(Number()->Edit(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !View()->IsEditing(); }, 5000));
  EXPECT_EQ(Value("Speed"), 75);
  EXPECT_EQ(View()->UndoStack().count(), 1);
}

// Only the Value cell of a parameter the user may write is editable; a value set on it goes
// through the document.
TEST_F(ValueEntry, TheModelTakesValuesOnlyInWritableValueCells) {
  const struct {
    const char* screen;
    int column;
    bool editable;
  } cells[] = {
      {"P10", kColValue, true},   {"P1.2", kColValue, true},  {"P1", kColValue, false},
      {"1.10", kColValue, false}, {"P10", kColScreen, false}, {"P10", kColDescription, false},
  };
  for (const auto& c : cells) {
    SCOPED_TRACE(std::string(c.screen) + " column " + std::to_string(c.column));
    const QModelIndex index = Model()->index(RowOfScreen(c.screen), c.column);
    EXPECT_EQ(Model()->flags(index).testFlag(Qt::ItemIsEditable), c.editable);
  }
  const QModelIndex speed = Model()->index(RowOfScreen("P10"), kColValue);
  EXPECT_FALSE(Model()->setData(speed, QStringLiteral("fast"), Qt::EditRole));
  EXPECT_FALSE(Model()->setData(Model()->index(RowOfScreen("P10"), kColScreen), 42, Qt::EditRole));
  EXPECT_EQ(Value("Speed"), 50);
  EXPECT_FALSE(doc_->IsModified());
  EXPECT_TRUE(Model()->setData(speed, 42, Qt::EditRole));
  EXPECT_EQ(Value("Speed"), 42);
  EXPECT_TRUE(doc_->IsModified());
  EXPECT_EQ(Model()->CellText(RowOfScreen("P10"), kColValue), "42");
}

TEST_F(ValueEntry, ClosingTheFileCancelsTheEdit) {
  FocusRow("P10");
  Type("77");
  ASSERT_TRUE(View()->IsEditing());
  ASSERT_TRUE(doc_->Files().OnClose());
  EXPECT_FALSE(View()->IsEditing());
  QApplication::processEvents();
  EXPECT_TRUE(messages_.shown.empty());
}

// A value the sheet has no name for is reported once, when it arrives, and replaced by the
// default; painting the list says nothing.
TEST_F(ValueEntry, UnrecognisedEnumerationIsReportedOnceOnArrival) {
  ASSERT_TRUE(doc_->Files().OnClose());
  std::string text = test::ReadFile(path_);
  // The value of the row "[P1.2]\t[Mode]\t=\t[0]\t[]".
  const size_t at = text.find("[Mode]");
  ASSERT_NE(at, std::string::npos) << text;
  const size_t open = text.find('[', at + 1), close = text.find(']', open);
  text.replace(open + 1, close - open - 1, "9");
  test::WriteFile(path_, text);
  Open();
  (void)QTest::qWaitFor([&] { return !messages_.shown.empty(); }, 5000);
  ASSERT_EQ(messages_.Numbers(), std::vector<int>{MSG_UNKNOWN_ENUM_VALUE})
      << (messages_.shown.empty() ? "" : messages_.shown[0].second.text);
  EXPECT_NE(messages_.shown[0].second.text.find("Enumeration number =  9"), std::string::npos)
      << messages_.shown[0].second.text;
  EXPECT_NE(messages_.shown[0].second.text.find("Mode long"), std::string::npos);
  EXPECT_EQ(Value("Mode"), 0.0);
  View()->viewport()->grab();
  View()->viewport()->repaint();
  testing::ProcessEventsFor(50);
  EXPECT_EQ(messages_.shown.size(), 1u);
}

}  // namespace
}  // namespace korvane
