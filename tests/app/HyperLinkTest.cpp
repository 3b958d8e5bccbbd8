/*
 * Sends a CHyperLink in a shown window mouse, hover, key and context menu events and checks its
 * state, colours, menu, desktop file and properties sheet. The fixture replaces what lies outside
 * the program: an opener records the addresses instead of starting a browser, and a temporary
 * directory serves as the desktop. Menus and dialogs run their own event loop inside the call that
 * opens them. A WidgetWatch therefore has to be made before that call; its callback looks at the
 * widget and closes it from within the loop.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "CHyperLink.h"
#include "TempDir.h"
#include "WidgetWatch.h"

using namespace korvane;
using korvane::test::ReadFile;
using korvane::test::TempDir;
using korvane::test::WidgetWatch;
using korvane::test::WriteFile;

namespace {

class HyperLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window_);
    // window_ is the parent and deletes the link, so link_ is a plain pointer that must not be
    // deleted here.
    link_ = new CHyperLink(QStringLiteral("Zentrik on the Web"), &window_);
    layout->addWidget(link_);
    link_->SetAddress(QStringLiteral("https://korvane.example/drives"));
    // Reads openSucceeds_ at the time of each call, so a test can switch between success and
    // failure without setting another opener.
    link_->SetUrlOpener([this](const QUrl& url) {
      opened_.push_back(url.toString());
      return openSucceeds_;
    });
    link_->SetDesktopDir(QString::fromStdString(desktop_.Path()));
    window_.show();
  }

  // The event goes straight to the link and is handled before sendEvent() returns. The real
  // pointer does not move, so the result does not depend on where it is.
  void Enter() {
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), link_->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(link_, &e);
  }
  void Leave() {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(link_, &e);
  }
  void Click() { QTest::mouseClick(link_, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2)); }
  QColor Drawn() const { return link_->palette().color(link_->foregroundRole()); }
  // Right button over the link; `act` runs on the menu if one shows.
  bool RightClick(std::function<void(QMenu*)> act) {
    // sendEvent() below does not return while the menu is open, so only the watch's timer can
    // reach the menu.
    WidgetWatch watch(WidgetWatch::POPUP, [&](QWidget* w) {
      auto* menu = qobject_cast<QMenu*>(w);
      if (act && menu) act(menu);
      // Ends the menu's event loop also when `act` triggered nothing; otherwise the test would
      // hang in sendEvent().
      w->close();
    });
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2), link_->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(link_, &e);
    return watch.Seen();
  }
  // The link's text from SetUp plus the suffix, so the two texts have to be changed together.
  std::string DesktopFile() const { return desktop_.File("Zentrik on the Web.desktop"); }

  TempDir desktop_;
  QWidget window_;
  CHyperLink* link_ = nullptr;
  std::vector<QString> opened_;
  bool openSucceeds_ = true;
};

// Hover red covers the other colours while the pointer is over the link. What shows after leaving
// tells whether the link was opened: blue before the click, purple after it, and still purple
// after a second hover.
TEST_F(HyperLinkTest, ColoursFollowTheStates) {
  EXPECT_TRUE(link_->font().underline());
  EXPECT_EQ(Drawn(), QColor(0, 0, 255));

  Enter();
  EXPECT_EQ(link_->State(), CHyperLink::STATE_HOVER);
  EXPECT_EQ(Drawn(), QColor(255, 0, 0));
  Leave();
  EXPECT_EQ(Drawn(), QColor(0, 0, 255)) << "leaving an unvisited link restores blue";

  Enter();
  Click();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], QStringLiteral("https://korvane.example/drives"));
  EXPECT_EQ(Drawn(), QColor(255, 0, 0)) << "still under the pointer";
  Leave();
  EXPECT_EQ(link_->State(), CHyperLink::STATE_VISITED);
  EXPECT_EQ(Drawn(), QColor(128, 0, 128));

  Enter();
  EXPECT_EQ(Drawn(), QColor(255, 0, 0));
  Leave();
  EXPECT_EQ(Drawn(), QColor(128, 0, 128));
}

TEST_F(HyperLinkTest, ClickWithoutHoverAndFailedOpen) {
  // Without tracking there is no hover state to cover the result, so the state can be checked
  // right after the click, with no Leave() in between.
  link_->SetTrackHover(false);
  openSucceeds_ = false;
  Click();
  EXPECT_EQ(opened_.size(), 1u);
  EXPECT_EQ(link_->State(), CHyperLink::STATE_NORMAL) << "a link that did not open stays unvisited";
  openSucceeds_ = true;
  Click();
  EXPECT_EQ(link_->State(), CHyperLink::STATE_VISITED);
  EXPECT_EQ(Drawn(), QColor(128, 0, 128));
  Enter();
  EXPECT_EQ(Drawn(), QColor(128, 0, 128)) << "no hover colour without hover tracking";
}

TEST_F(HyperLinkTest, NotClickable) {
  EXPECT_EQ(link_->cursor().shape(), Qt::PointingHandCursor);
  link_->SetClickable(false);
  EXPECT_EQ(link_->cursor().shape(), Qt::ForbiddenCursor);
  // The mouse, the Return key and a direct call are three ways to open the link, and all of them
  // must be refused.
  Click();
  QTest::keyClick(link_, Qt::Key_Return);
  EXPECT_FALSE(link_->Open());
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(link_->State(), CHyperLink::STATE_NORMAL);

  // Starts as true, so the false expected below can only come from the menu's own action.
  bool openEnabled = true;
  EXPECT_TRUE(RightClick(
      [&](QMenu* menu) { openEnabled = menu->findChild<QAction*>(QStringLiteral("openAction"))->isEnabled(); }));
  EXPECT_FALSE(openEnabled);
  link_->SetClickable(true);
  EXPECT_EQ(link_->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(HyperLinkTest, RefusedAddressesNeverReachTheOpener) {
  // Other schemes, plain paths, a command line and an empty address. The http entry with three
  // slashes has an accepted scheme but no host.
  const char* const refused[] = {
      "file:///etc/passwd", "javascript:alert(1)",     "/usr/bin/xterm", "xterm -e sh", "ftp://files.example/", "",
      "http:///etc/passwd", "data:text/html,<b>x</b>",
  };
  for (const char* address : refused) {
    link_->SetAddress(QString::fromUtf8(address));
    // Tried by click and by direct call, since the click shows only through opened_ and gives no
    // result of its own.
    Click();
    EXPECT_FALSE(link_->Open()) << address;
  }
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(link_->State(), CHyperLink::STATE_NORMAL);

  // An accepted address on the same link shows that the refused ones were stopped by the link and
  // not by an opener that does not work.
  link_->SetAddress(QStringLiteral("mailto:service@korvane.example"));
  Click();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], QStringLiteral("mailto:service@korvane.example"));
}

TEST_F(HyperLinkTest, ShortcutMenu) {
  QStringList texts;
  // The starting values differ from the expected ones, so the checks fail if the callback does not
  // run.
  bool menuOpenWhileShown = false;
  Qt::CursorShape cursorWhileShown = Qt::BlankCursor;
  // The link must be hovered first, or the STATE_NORMAL check after the menu would prove nothing.
  Enter();
  EXPECT_TRUE(RightClick([&](QMenu* menu) {
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) texts << a->text();
    menuOpenWhileShown = link_->IsMenuOpen();
    cursorWhileShown = link_->cursor().shape();
  }));
  // QAction::text() keeps the ampersands that mark the shortcut letters, so moving one breaks this
  // comparison.
  EXPECT_EQ(texts, QStringList({"&Open", "Copy Shor&tcut", "Add to &Desktop", "P&roperties"}));
  EXPECT_TRUE(menuOpenWhileShown);
  EXPECT_EQ(cursorWhileShown, Qt::ArrowCursor);
  EXPECT_EQ(link_->State(), CHyperLink::STATE_NORMAL) << "the menu leaves the hover state";
  EXPECT_FALSE(link_->IsMenuOpen());
  EXPECT_EQ(link_->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(HyperLinkTest, DisabledShortcutMenuDoesNothing) {
  link_->SetShortcutMenuEnabled(false);
  // RightClick() tests for an empty `act` before using it. False means that no popup had shown by
  // the time the event was handled.
  EXPECT_FALSE(RightClick(nullptr));
  EXPECT_FALSE(link_->IsMenuOpen());
  EXPECT_TRUE(opened_.empty());
}

TEST_F(HyperLinkTest, MenuCommandsCopyAndOpen) {
  // A known text goes in first, so that a link address left by an earlier copy cannot pass the
  // check.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  EXPECT_TRUE(
      RightClick([](QMenu* menu) { menu->findChild<QAction*>(QStringLiteral("copyShortcutAction"))->trigger(); }));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://korvane.example/drives"));
  EXPECT_TRUE(opened_.empty());

  EXPECT_TRUE(RightClick([](QMenu* menu) { menu->findChild<QAction*>(QStringLiteral("openAction"))->trigger(); }));
  EXPECT_EQ(opened_.size(), 1u);
  EXPECT_EQ(link_->State(), CHyperLink::STATE_VISITED);
}

TEST_F(HyperLinkTest, AddToDesktopAsksBeforeReplacing) {
  std::vector<QString> asked;
  // The prompt captures this by reference, so setting it to true further down changes the answer
  // without a new prompt.
  bool replace = false;
  link_->SetReplacePrompt([&](QWidget*, const QString& path) {
    asked.push_back(path);
    return replace;
  });
  link_->SetErrorReport([](QWidget*, const QString& path) { ADD_FAILURE() << "error for " << path.toStdString(); });

  EXPECT_TRUE(
      RightClick([](QMenu* menu) { menu->findChild<QAction*>(QStringLiteral("addToDesktopAction"))->trigger(); }));
  EXPECT_TRUE(asked.empty()) << "nothing to replace yet";
  const std::string first =
      "[Desktop Entry]\nType=Link\nName=Zentrik on the Web\nURL=https://korvane.example/drives\nIcon=text-html\n";
  EXPECT_EQ(ReadFile(DesktopFile()), first);

  // The file is named after the link's text, which stays the same. The new address therefore meets
  // the old file and the prompt has to come.
  link_->SetAddress(QStringLiteral("https://korvane.example/other"));
  EXPECT_FALSE(link_->AddToDesktop());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], QString::fromStdString(DesktopFile()));
  EXPECT_EQ(ReadFile(DesktopFile()), first) << "declined: the old file stays";

  replace = true;
  EXPECT_TRUE(link_->AddToDesktop());
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_NE(ReadFile(DesktopFile()).find("URL=https://korvane.example/other\n"), std::string::npos);
}

TEST_F(HyperLinkTest, AddToDesktopReportsAnUnwritableFolder) {
  // A plain file stands where a parent folder would have to be. The path cannot be created even by
  // a user whom permissions do not stop.
  WriteFile(desktop_.File("plain-file"), "x");
  link_->SetDesktopDir(QString::fromStdString(desktop_.File("plain-file/Desktop")));
  int errors = 0;
  link_->SetErrorReport([&](QWidget*, const QString&) { ++errors; });
  EXPECT_FALSE(link_->AddToDesktop());
  EXPECT_EQ(errors, 1);
}

TEST_F(HyperLinkTest, PropertiesSheet) {
  QString title, tab, text, address;
  bool readOnly = false;
  // The values are copied out while the sheet is open; w->close() then lets ShowProperties()
  // return.
  WidgetWatch watch(WidgetWatch::MODAL, [&](QWidget* w) {
    title = w->windowTitle();
    auto* tabs = w->findChild<QTabWidget*>();
    if (tabs) tab = tabs->tabText(0);
    auto* t = w->findChild<QLineEdit*>(QStringLiteral("linkText"));
    auto* a = w->findChild<QLineEdit*>(QStringLiteral("linkAddress"));
    // If a field is missing, nothing is read and readOnly stays false, so the test fails in the
    // checks below instead of crashing here.
    if (t && a) {
      text = t->text();
      address = a->text();
      readOnly = t->isReadOnly() && a->isReadOnly();
    }
    w->close();
  });
  link_->ShowProperties();
  ASSERT_TRUE(watch.Seen());
  EXPECT_EQ(title, QStringLiteral("Properties"));
  EXPECT_EQ(tab, QStringLiteral("General"));
  EXPECT_EQ(text, QStringLiteral("Zentrik on the Web"));
  EXPECT_EQ(address, QStringLiteral("https://korvane.example/drives"));
  EXPECT_TRUE(readOnly);
}

}  // namespace
