/*
 * Tests the parameter list as a user meets it: the rows and texts it shows, how sorting, groups
 * and the filter change them, and how selection, commands and settings go with it. Changes are
 * made through the document, the menus or the view, and the result is mostly read back as cell
 * texts from the model. ParamList starts with no file open, so that a test can look at the empty
 * window, or put column widths into the settings and rebuild the frame, before it calls Open. Rows
 * are mostly looked up by screen text, because a row number does not survive a sort.
 */
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QStatusBar>

#include "ListFixture.h"
#include "ParamListLogic.h"

namespace korvane {
namespace {

using testing::ListFixture;

class ParamList : public ListFixture {};

TEST_F(ParamList, NormalParametersInTheDefaultOrderWithTheirTexts) {
  Open();
  // Natural order of the screens (P1 runs out after P1.2's equal runs, so it follows it);
  // the hidden and system parameters are not listed.
  EXPECT_EQ(Column(kColScreen), (QStringList{"1.2", "1.9", "1.10", "P1.2", "P1", "P2", "P10"}));
  const int speed = RowOfScreen("P10");
  EXPECT_EQ(Model()->CellText(speed, kColDescription), "Speed long");
  EXPECT_EQ(Model()->CellText(speed, kColValue), "50");
  EXPECT_EQ(Model()->CellText(speed, kColUnit), "rpm");
  EXPECT_EQ(Model()->CellText(speed, kColModified), "");
  EXPECT_EQ(Model()->CellText(RowOfScreen("1.2"), kColUnit), "");  // NO_UNIT
  EXPECT_EQ(Model()->CellText(RowOfScreen("P1.2"), kColValue), "Forward");
  // Access pictures: read-only and constant have one, the others none.
  auto picture = [&](const char* screen) {
    // A cell without a picture answers with an invalid QVariant.
    return Model()->data(Model()->index(RowOfScreen(screen), kColAccess), Qt::DecorationRole).isValid();
  };
  EXPECT_TRUE(picture("P1"));
  EXPECT_TRUE(picture("1.10"));
  EXPECT_FALSE(picture("P10"));
  EXPECT_EQ(View()->Header()->SortMarkColumn(), kColScreen);
  // The list is already sorted upwards by screen, so the next sort on that column would go down.
  EXPECT_FALSE(View()->NextSortAscending(kColScreen));
  EXPECT_EQ(Model()->headerData(kColModified, Qt::Horizontal, Qt::DisplayRole).toString(), "Modified");
}

TEST_F(ParamList, TheModelHoldsNoValues) {
  Open();
  const int speed = RowOfScreen("P10");
  // Changed behind the view's back: the next question gets the new text.
  doc_->GetParamSet()->SetValueFromUser("Speed", 75);
  EXPECT_EQ(Model()->CellText(speed, kColValue), "75");
  // The mark stands for a value other than the default, here 75 against 50.
  EXPECT_EQ(Model()->CellText(speed, kColModified), "#");
}

TEST_F(ParamList, UnitIsEmptyWhileASpecialValueNameIsShown) {
  Open();
  const int accel = RowOfScreen("P2");
  EXPECT_EQ(Model()->CellText(accel, kColUnit), "s");
  // Raw 0 has the special value name "Off" in the sheet; a unit behind a name would make no sense.
  ASSERT_TRUE(doc_->ApplyUserValue("Accel", 0.0));
  EXPECT_EQ(Model()->CellText(accel, kColValue), "Off");
  EXPECT_EQ(Model()->CellText(accel, kColUnit), "");
}

TEST_F(ParamList, SortingTogglesAndResetsTheOtherColumns) {
  Open();
  ASSERT_TRUE(doc_->ApplyUserValue("Speed", 7));
  ASSERT_TRUE(doc_->ApplyUserValue("Level", 9));
  View()->SortOnColumn(kColValue);
  const QStringList ascending = Column(kColValue);
  EXPECT_EQ(View()->Header()->SortMarkColumn(), kColValue);
  EXPECT_FALSE(View()->Header()->SortMarkIsUp());
  View()->SortOnColumn(kColValue);
  // The texts are compared, not the parameters, so two rows with the same text, such as Speed at 7
  // and Build with its default 7, may stand in either order.
  QStringList reversed = Column(kColValue);
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(reversed, ascending);
  EXPECT_TRUE(View()->Header()->SortMarkIsUp());
  // The Sort By menu checks the column sorted last.
  for (int c = 0; c < kListColumns; ++c) EXPECT_EQ(frame_->Action(cmd::kSortFirst + c)->isChecked(), c == kColValue);
  // Another column, then back: ascending again.
  View()->SortOnColumn(kColUnit);
  // Without the sort on the unit in between, this would be a third sort on the value column; here
  // it has to begin upwards again whatever direction that column had last.
  View()->SortOnColumn(kColValue);
  EXPECT_EQ(Column(kColValue), ascending);
}

// A sort after a value changed goes by the new value, also for a row the filter hid while it
// changed.
TEST_F(ParamList, ASortAfterAChangeGoesByTheNewValue) {
  Open();
  ASSERT_TRUE(doc_->ApplyUserValue("Speed", 7));
  ASSERT_TRUE(doc_->ApplyUserValue("Level", 9));
  View()->SortOnColumn(kColValue);
  // Each further sort on the same column turns the direction: up, down, and up again with the
  // third.
  View()->SortOnColumn(kColValue);
  View()->SortOnColumn(kColValue);  // ascending again, on the keys of the first sort
  const QStringList before = Column(kColScreen);
  EXPECT_LT(before.indexOf("P10"), before.indexOf("1.2"));  // Speed 7 before Level 9
  Model()->SetFilter(QStringLiteral("Level"));
  // Speed is filtered out at this moment, so no shown row tells the list that its sort key is out
  // of date.
  ASSERT_TRUE(doc_->ApplyUserValue("Speed", 11));
  Model()->SetFilter(QString());
  View()->SortOnColumn(kColValue);
  // The list stood upwards before the filter, so the first of these two sorts goes down and the
  // second up, and both orders can be compared.
  View()->SortOnColumn(kColValue);
  const QStringList after = Column(kColScreen);
  // 11 after 9 also needs a comparison by number; as text, "11" would come before "9".
  EXPECT_GT(after.indexOf("P10"), after.indexOf("1.2"));  // Speed 11 after Level 9
}

TEST_F(ParamList, AnEmptyUnitSortsLastAscendingAndFirstDescending) {
  Open();
  frame_->Action(cmd::kSortFirst + kColUnit)->trigger();
  QStringList units = Column(kColUnit);
  // A plain text comparison would put the empty units of Mode, Build and Level first. They have to
  // come after Hz, rpm, s and V, and lead only when the direction is turned.
  EXPECT_EQ(units.first(), "Hz");
  EXPECT_EQ(units.last(), "");
  frame_->Action(cmd::kSortFirst + kColUnit)->trigger();
  units = Column(kColUnit);
  EXPECT_EQ(units.first(), "");
  EXPECT_EQ(units.last(), "Hz");
}

TEST_F(ParamList, SortingKeepsTheSelectionOnItsParameter) {
  Open();
  SelectScreen("P10");
  View()->SortOnColumn(kColDescription);
  // The rows are asked for again after the sort; a number kept from before could mean another
  // parameter.
  const std::vector<int> rows = View()->SelectedRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Model()->CellText(rows.front(), kColScreen), "P10");
}

// Every index kept across a sort follows its parameter, whether a few are kept (the current
// cell) or many (here every cell of three columns).
TEST_F(ParamList, KeptIndexesFollowTheirParameterThroughASort) {
  Open();
  // With seven rows this keeps 7 indexes in the first round and 21 in the second.
  for (const int columns : {1, 3}) {
    std::vector<std::pair<QPersistentModelIndex, QString>> kept;
    for (int r = 0; r < Model()->rowCount(); ++r)
      for (int c = 0; c < columns; ++c)
        kept.emplace_back(QPersistentModelIndex(Model()->index(r, c)), Model()->CellText(r, kColScreen));
    // The same indexes go through three sorts in a row, so a slip in one of them is carried on to
    // the checks after the next.
    for (const int column : {kColDescription, kColScreen, kColValue}) {
      View()->SortOnColumn(column);
      for (const auto& [index, screen] : kept) {
        ASSERT_TRUE(index.isValid()) << columns;
        EXPECT_EQ(Model()->CellText(index.row(), kColScreen), screen) << columns << " columns, sort " << column;
      }
    }
  }
}

// The group is found by the key its menu item carries, in any view language and with "&"
// in its name; a parameter in two groups is listed in each.
class ParamListGerman : public ListFixture {
 protected:
  // The language has to be set before SetUp builds the frame, which passes it to the document.
  ParamListGerman() { language_ = "German"; }
};

TEST_F(ParamListGerman, GroupsMenuShowsTheGroupByKey) {
  Open();
  EXPECT_EQ(View()->ViewLanguage(), "German");
  QMenu* groups = frame_->GroupsMenuWidget();
  QAction* motor = nullptr;
  QAction* direction = nullptr;
  QAction* all = nullptr;
  for (QAction* a : groups->actions()) {
    // 100 is the item for all parameters; the groups follow from 101 in the order of the sheet.
    if (a->data().toInt() == 100) all = a;
    if (a->data().toInt() == 101) motor = a;
    if (a->data().toInt() == 102) direction = a;
  }
  ASSERT_TRUE(all && motor && direction);
  EXPECT_EQ(motor->text(), "&Motor & Drive DE");
  EXPECT_TRUE(motor->isEnabled());
  motor->trigger();
  // The group names Speed before Accel, yet the rows come in screen order, P2 before P10.
  EXPECT_EQ(Column(kColScreen), (QStringList{"P2", "P10"}));
  EXPECT_TRUE(motor->isChecked());
  EXPECT_FALSE(all->isChecked());
  direction->trigger();
  // Speed is a member of both groups, so P10 shows up here as well.
  EXPECT_EQ(Column(kColScreen), (QStringList{"P1.2", "P10"}));
  EXPECT_FALSE(motor->isChecked());
  EXPECT_TRUE(direction->isChecked());
  EXPECT_EQ(View()->Header()->SortMarkColumn(), kColScreen);
  all->trigger();
  EXPECT_EQ(Model()->rowCount(), 7);
  EXPECT_TRUE(all->isChecked());
  EXPECT_FALSE(direction->isChecked());
}

TEST_F(ParamList, SelectionFillsTheStatusPanes) {
  Open();
  auto* help = frame_->findChild<QLabel*>("HelpPane");
  ASSERT_NE(help, nullptr);
  SelectScreen("P10");
  EXPECT_EQ(help->text(), "Help Speed");
  EXPECT_TRUE(frame_->RangePane()->text().contains("Default = 50")) << frame_->RangePane()->text().toStdString();
  EXPECT_TRUE(frame_->RangePane()->text().startsWith("Range = ")) << frame_->RangePane()->text().toStdString();
  // Help and range belong to a single parameter, so with two rows selected both panes go empty.
  SelectRows({0, 1});
  EXPECT_EQ(help->text(), "");
  EXPECT_EQ(frame_->RangePane()->text(), "");
}

TEST_F(ParamList, HintsRepaintOnlyTheCellsConcerned) {
  Open();
  // The spy records each dataChanged signal of the model with its top left and bottom right index,
  // the two arguments read below.
  QSignalSpy spy(Model(), &QAbstractItemModel::dataChanged);
  ASSERT_TRUE(doc_->ApplyUserValue("Speed", 60));
  ASSERT_EQ(spy.count(), 1);
  const auto from = spy.at(0).at(0).value<QModelIndex>();
  const auto to = spy.at(0).at(1).value<QModelIndex>();
  EXPECT_EQ(from.row(), RowOfScreen("P10"));
  EXPECT_EQ(to.row(), from.row());
  // One signal spans the cells from the value to the modified mark, the two that a new value can
  // change.
  EXPECT_EQ(from.column(), kColValue);
  EXPECT_EQ(to.column(), kColModified);
  // A parameter outside the shown group is not looked for.
  for (QAction* a : frame_->GroupsMenuWidget()->actions())
    if (a->data().toInt() == 102) a->trigger();
  // Forgets whatever the change of group signalled, so that only the change to Level counts. Group
  // 102 holds Mode and Speed, and Level has no row in it.
  spy.clear();
  ASSERT_TRUE(doc_->ApplyUserValue("Level", 4));
  EXPECT_EQ(spy.count(), 0);
}

TEST_F(ParamList, CommandsFollowTheSelection) {
  auto enabled = [&](int c) {
    // The states are worked out on request, so they are refreshed before each question.
    frame_->UpdateCommandStates();
    return frame_->Action(c)->isEnabled();
  };
  EXPECT_FALSE(enabled(cmd::kSortFirst));
  EXPECT_FALSE(enabled(cmd::kFind));
  Open();
  EXPECT_TRUE(enabled(cmd::kSortFirst + 5));
  EXPECT_TRUE(enabled(cmd::kFind));
  // An open file is enough for sorting and finding; the commands on parameters need a selected row
  // too.
  EXPECT_FALSE(enabled(cmd::kSelectedDefault));
  EXPECT_FALSE(enabled(cmd::kProperties));
  SelectRows({0});
  EXPECT_TRUE(enabled(cmd::kSelectedDefault));
  EXPECT_TRUE(enabled(cmd::kProperties));
  EXPECT_FALSE(enabled(cmd::kSelectedToDrive));  // no drive connected
  frame_->Action(cmd::kSelectAll)->trigger();
  EXPECT_EQ(View()->SelectedRows().size(), 7u);
  EXPECT_TRUE(enabled(cmd::kSelectedDefault));
  // Properties are shown for one parameter at a time, while resetting to the default takes any
  // number of rows.
  EXPECT_FALSE(enabled(cmd::kProperties));
}

TEST_F(ParamList, SelectedDefaultResetsTheSelectedRowsOnly) {
  Open();
  ASSERT_TRUE(doc_->ApplyUserValue("Speed", 70));
  ASSERT_TRUE(doc_->ApplyUserValue("Level", 8));
  SelectScreen("P10");
  frame_->Action(cmd::kSelectedDefault)->trigger();
  EXPECT_EQ(Value("Speed"), 50);
  // Level was changed as well but is not selected, so it keeps 8 while Speed goes from 70 back to
  // its default 50.
  EXPECT_EQ(Value("Level"), 8);
}

TEST_F(ParamList, ContextMenuOffersTheSelectionCommands) {
  Open();
  SelectRows({0});
  frame_->UpdateCommandStates();
  auto* menu = frame_->findChild<QMenu*>("ParamContextMenu");
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  QList<bool> states;
  // The menu sets its items when it is about to show. Emitting the signal by hand does that
  // without opening the menu, which would wait for a user.
  emit menu->aboutToShow();
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) {
      texts << a->text();
      states << a->isEnabled();
    }
  EXPECT_EQ(texts, (QStringList{"&Default", "&To Drive", "F&rom Drive", "&Copy", "&Properties", "Add to F&avourites",
                                "Remove from Fa&vourites"}));
  // Row 0 is Level, which is no favourite yet: it can be added but not removed. The two drive
  // commands are off because no drive is connected.
  EXPECT_EQ(states, (QList<bool>{true, false, false, false, true, true, false}));
}

TEST_F(ParamList, ColumnWidthsComeFromAndGoToTheSettings) {
  // The old frame goes first, since it writes its own widths on the way out and would overwrite
  // the one set below. The new view reads the settings when it is built.
  frame_.reset();
  doc_.reset();
  settings_.SetInt("ParamListColWidths", "Description", 222);
  MakeFrame();
  EXPECT_EQ(View()->columnWidth(kColDescription), 222);
  // Nothing is stored for this column, so it gets its default width.
  EXPECT_EQ(View()->columnWidth(kColValue), 130);
  View()->setColumnWidth(kColUnit, 91);
  frame_.reset();
  EXPECT_EQ(settings_.GetInt("ParamListColWidths", "Unit", 0), 91);
  // A width nobody touched is written too. The 0 is what GetInt would give for a missing entry, so
  // 40 must really be in the settings.
  EXPECT_EQ(settings_.GetInt("ParamListColWidths", "Access", 0), 40);
}

// The description column takes the room the window leaves; the last column (a mark only)
// keeps its width, and the description's own width is what the settings keep.
TEST_F(ParamList, TheDescriptionTakesTheSpareWidth) {
  frame_.reset();
  doc_.reset();
  settings_.SetInt("ParamListColWidths", "Description", 222);
  MakeFrame();
  Open();
  frame_->show();
  const auto total = [this] {
    int sum = 0;
    for (int c = 0; c < kListColumns; ++c) sum += View()->columnWidth(c);
    return sum;
  };
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  const int lastWidth = View()->columnWidth(kListColumns - 1);
  // Makes sure there is spare width at all: the other columns plus the description's own 222 have
  // to be narrower than the viewport, or the checks below would prove nothing.
  ASSERT_GT(View()->viewport()->width(), total() - View()->columnWidth(kColDescription) + 222);
  EXPECT_EQ(total(), View()->viewport()->width());
  EXPECT_EQ(View()->horizontalScrollBar()->maximum(), 0);

  const int described = View()->columnWidth(kColDescription);
  frame_->resize(frame_->width() + 300, frame_->height());
  // The columns follow once the resize has been handled, so the test waits for the width instead
  // of reading it at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return View()->columnWidth(kColDescription) == described + 300; }, 2000))
      << View()->columnWidth(kColDescription);
  EXPECT_EQ(View()->columnWidth(kListColumns - 1), lastWidth);

  // Another column made wider takes its room from the description.
  View()->setColumnWidth(kColValue, View()->columnWidth(kColValue) + 50);
  // 300 gained from the window less 50 given to the value column leaves 250.
  EXPECT_EQ(View()->columnWidth(kColDescription), described + 250);
  EXPECT_EQ(total(), View()->viewport()->width());

  // A window narrower than the columns: the description keeps its own width, the list scrolls.
  frame_->resize(300, frame_->height());
  ASSERT_TRUE(QTest::qWaitFor([&] { return View()->columnWidth(kColDescription) == 222; }, 2000))
      << View()->columnWidth(kColDescription);

  // Stretched again before the frame goes, so that the width on screen and the width to be stored
  // differ. Only 222 may reach the settings; otherwise the column would start from the stretched
  // width next time.
  frame_->resize(1400, frame_->height());
  ASSERT_TRUE(QTest::qWaitFor([&] { return View()->columnWidth(kColDescription) > 222; }, 2000));
  frame_.reset();
  EXPECT_EQ(settings_.GetInt("ParamListColWidths", "Description", 0), 222);
}

TEST_F(ParamList, ClosingTheFileEmptiesTheList) {
  Open();
  ASSERT_GT(Model()->rowCount(), 0);
  ASSERT_TRUE(doc_->Files().OnClose());
  // The view and its model stay alive after the close; only the rows go.
  EXPECT_EQ(Model()->rowCount(), 0);
}

TEST_F(ParamList, FilterNarrowsTheRowsAndEscapeClearsIt) {
  Open();
  QLineEdit* filter = paramFrame_->FilterField();
  // Upper case finds "Speed long", so the filter ignores case.
  filter->setText("SPEED");
  EXPECT_EQ(Column(kColScreen), (QStringList{"P10"}));
  filter->setText("forw");  // value text
  EXPECT_EQ(Column(kColScreen), (QStringList{"P1.2"}));
  View()->SortOnColumn(kColScreen);
  // Sorting must not bring back the rows the filter has taken out.
  EXPECT_EQ(Model()->rowCount(), 1);
  filter->setFocus();
  QTest::keyClick(filter, Qt::Key_Escape);
  EXPECT_EQ(filter->text(), "");
  // Escape has to lift the filter itself and not just empty the field, hence all seven rows are
  // back.
  EXPECT_EQ(Model()->rowCount(), 7);
}

TEST_F(ParamList, AnEmptyWindowNamesTheFirstStepsUntilASetIsOpen) {
  const QString steps = View()->FirstStepsText();
  for (const char* key : {"F5", "Ctrl+O", "Ctrl+N"}) EXPECT_TRUE(steps.contains(key)) << steps.toStdString();
  // The steps are drawn on the empty list, not only known to the code.
  frame_->show();
  QApplication::processEvents();
  const QImage shown = View()->viewport()->grab().toImage();
  // An untouched viewport would have this colour throughout, so each pixel that differs counts as
  // drawn.
  const QRgb base = View()->palette().color(QPalette::Base).rgb();
  int drawn = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) drawn += shown.pixel(x, y) != base;
  EXPECT_GT(drawn, 0) << "nothing drawn on the empty list";
  Open();
  EXPECT_TRUE(View()->FirstStepsText().isEmpty());
}

TEST_F(ParamList, TheValueColumnFitsTheLongestEnumerationText) {
  // A narrow Value column kept from an earlier session: "Reverse" would be cut.
  frame_.reset();
  doc_.reset();
  settings_.SetInt("ParamListColWidths", "Value", 12);
  MakeFrame();
  // Shows that the stored 12 was taken over and is too narrow; without this the check after Open
  // could pass with nothing widened.
  EXPECT_LT(View()->columnWidth(kColValue), QFontMetrics(View()->font()).horizontalAdvance("Reverse"));
  Open();
  const QFontMetrics fm(View()->font());
  // Mode shows "Forward" at this point, so the width has to come from all its enumeration texts
  // and not just from the value on display.
  EXPECT_GT(View()->columnWidth(kColValue), fm.horizontalAdvance("Reverse"));
}

}  // namespace
}  // namespace korvane
