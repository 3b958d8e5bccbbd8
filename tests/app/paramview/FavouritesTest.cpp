// The favourites in the parameter window: marked from the list's context menu, shown from the
// Groups menu, kept in the settings file and printed.
#include <QCheckBox>
#include <QPrinter>
#include <fstream>
#include <iterator>

#include "CPrintOptionsDlg.h"
#include "CQtSettings.h"
#include "DocCommands.h"
#include "ListFixture.h"
#include "PrintJobs.h"

namespace korvane {
namespace {

// The list drive's window with its settings in an INI file, so that a restart of the
// settings is a new file object over the same file.
class FavouritesList : public testing::ListFixture {
 protected:
  FavouritesList() { Reopen(); }

  void Reopen() {
    qt_ = std::make_unique<CQtSettings>(ToQString(dir_.File("korvane.ini")));
    store_ = qt_.get();
  }

  QMenu* ContextMenu() const {
    auto* menu = frame_->findChild<QMenu*>("ParamContextMenu");
    EXPECT_NE(menu, nullptr);
    frame_->UpdateCommandStates();
    emit menu->aboutToShow();
    return menu;
  }
  QAction* MenuItem(const char* name) const { return ContextMenu()->findChild<QAction*>(name); }
  void SelectScreens(const std::vector<const char*>& screens) {
    View()->clearSelection();
    for (const char* s : screens)
      View()->selectionModel()->select(Model()->index(RowOfScreen(s), 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  QAction* GroupItem(int command) const {
    for (QAction* a : frame_->GroupsMenuWidget()->actions())
      if (a->data().toInt() == command) return a;
    return nullptr;
  }
  void ShowFavourites() {
    QAction* favourites = GroupItem(ID_GROUP_FAVOURITES);
    ASSERT_NE(favourites, nullptr);
    favourites->trigger();
  }
  // Speed (P10) and Mode (P1.2) marked from the context menu of the whole list.
  void MarkTwo() {
    SelectScreens({"P10", "P1.2"});
    QAction* add = MenuItem("AddToFavourites");
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->isEnabled());
    add->trigger();
  }

  std::unique_ptr<CQtSettings> qt_;
};

TEST_F(FavouritesList, MarkedFromTheContextMenuShownFromTheGroupsMenu) {
  Open();
  MarkTwo();
  // The status bar spoke of the row selected before; the new list has no selection.
  SelectScreens({"P2"});
  auto* help = frame_->findChild<QLabel*>("HelpPane");
  ASSERT_FALSE(help->text().isEmpty());
  ShowFavourites();
  EXPECT_EQ(Column(kColScreen), (QStringList{"P1.2", "P10"}));
  EXPECT_EQ(help->text(), "");
  EXPECT_EQ(frame_->RangePane()->text(), "");
  EXPECT_TRUE(GroupItem(ID_GROUP_FAVOURITES)->isChecked());
  EXPECT_FALSE(GroupItem(ID_GROUP_ALL)->isChecked());
  EXPECT_TRUE(View()->EmptyFavouritesText().isEmpty());

  // What the menu offers follows the selection: a favourite can only be removed, another row
  // only added, and a mixed selection allows both.
  struct Case {
    const char* what;
    std::vector<const char*> screens;
    bool add;
    bool remove;
  };
  GroupItem(ID_GROUP_ALL)->trigger();
  for (const Case& c : {Case{"favourites", {"P10", "P1.2"}, false, true}, Case{"others", {"P2", "1.9"}, true, false},
                        Case{"both", {"P10", "P2"}, true, true}, Case{"nothing", {}, false, false}}) {
    SelectScreens(c.screens);
    EXPECT_EQ(MenuItem("AddToFavourites")->isEnabled(), c.add) << c.what;
    EXPECT_EQ(MenuItem("RemoveFromFavourites")->isEnabled(), c.remove) << c.what;
  }

  // Removed in the favourites list, a row leaves it at once; the last one leaves the hint.
  ShowFavourites();
  SelectScreens({"P10"});
  MenuItem("RemoveFromFavourites")->trigger();
  EXPECT_EQ(Column(kColScreen), (QStringList{"P1.2"}));
  EXPECT_TRUE(GroupItem(ID_GROUP_FAVOURITES)->isChecked());
  SelectScreens({"P1.2"});
  MenuItem("RemoveFromFavourites")->trigger();
  EXPECT_EQ(Model()->rowCount(), 0);
  EXPECT_TRUE(View()->EmptyFavouritesText().contains("Add to Favourites"))
      << View()->EmptyFavouritesText().toStdString();
  GroupItem(ID_GROUP_ALL)->trigger();
  EXPECT_EQ(Model()->rowCount(), 7);
  EXPECT_TRUE(View()->EmptyFavouritesText().isEmpty());
}

// Undoing a change to a parameter the favourites do not show shows all parameters first, as
// from a group: a change nobody can see is not made.
TEST_F(FavouritesList, UndoOfAHiddenChangeLeavesTheFavourites) {
  Open();
  MarkTwo();
  ASSERT_TRUE(doc_->ApplyUserValue("Level", 8));
  SelectScreens({"1.2"});
  frame_->Action(cmd::kSelectedDefault)->trigger();
  ASSERT_EQ(Value("Level"), 3);
  ShowFavourites();
  ASSERT_EQ(Model()->rowCount(), 2);
  View()->undo();
  EXPECT_EQ(Value("Level"), 8);
  EXPECT_TRUE(GroupItem(ID_GROUP_ALL)->isChecked());
  EXPECT_FALSE(GroupItem(ID_GROUP_FAVOURITES)->isChecked());
  EXPECT_GE(Model()->RowOf(doc_->GetParamSet()->FindParamInfo("Level")), 0);
}

TEST_F(FavouritesList, TheChoiceSurvivesARestartOfTheSettings) {
  Open();
  MarkTwo();
  frame_.reset();
  doc_.reset();
  qt_.reset();  // written out
  std::ifstream file(dir_.File("korvane.ini"));
  const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(written.find("[Favourites]\n5=[Mode] [Speed]"), std::string::npos) << written;
  Reopen();
  MakeFrame();
  Open();
  ShowFavourites();
  EXPECT_EQ(Column(kColScreen), (QStringList{"P1.2", "P10"}));
}

// Page Setup's "Favourites only" prints the favourites of the drive type and nothing else.
TEST_F(FavouritesList, PrintingTheFavouritesPrintsThem) {
  Open();
  MarkTwo();
  CParamPrinter& engine = doc_->Printer();
  CPrintOptionsDlg setup(engine.Settings());
  auto* only = setup.findChild<QCheckBox*>("FavouritesOnly");
  ASSERT_NE(only, nullptr);
  EXPECT_FALSE(only->isChecked()) << "the described list stays the default";
  only->setChecked(true);
  setup.accept();
  ASSERT_TRUE(engine.Settings().favouritesOnly);

  const std::string pdf = dir_.File("favourites.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(ToQString(pdf));
  doc_->Printer().BuildPrintList();
  QString problem;
  ASSERT_TRUE(PrintPages(doc_->Printer(), printer, &problem)) << problem.toStdString();
  const auto text = test::RunCommand({"pdftotext", pdf, "-"}, 30000);
  ASSERT_EQ(text.exitCode, 0) << text.output;
  for (const char* printed : {"Speed long", "Mode long"})
    EXPECT_NE(text.out.find(printed), std::string::npos) << printed;
  for (const char* left : {"Accel long", "Level long", "Offset long"})
    EXPECT_EQ(text.out.find(left), std::string::npos) << left;
}

}  // namespace
}  // namespace korvane
