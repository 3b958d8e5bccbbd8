/*
 * Checks the splash window's life from showing to closing, over a real owner window and with a
 * bitmap written for each test. ShowSplash returns null when a splash is already up or the bitmap
 * is missing, and Current() tells whether one is still there. Closing needs the event loop, so the
 * tests process events before they look.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QMainWindow>
#include <QTest>

#include "CSplashWnd.h"
#include "QtText.h"
#include "ShellFixture.h"
#include "TempDir.h"

namespace korvane {
namespace {

using testing::ProcessEventsFor;

class Splash : public ::testing::Test {
 protected:
  void SetUp() override {
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(ToQString(bitmap_), "BMP"));
    owner_.resize(400, 300);
    owner_.show();
  }
  // Lets the splash's close run (it deletes itself later).
  bool Gone() {
    ProcessEventsFor(20);
    return CSplashWnd::Current() == nullptr;
  }

  // Must stay ahead of bitmap_: members are initialised in order of declaration, and bitmap_ calls
  // dir_.File().
  test::TempDir dir_;
  std::string bitmap_ = dir_.File("DSTR_SPLASH.bmp");
  QMainWindow owner_;
};

TEST_F(Splash, ShownAtTheBitmapsSizeAndGoneAfterItsTime) {
  CSplashWnd* splash = CSplashWnd::ShowSplash(ToQString(bitmap_), &owner_);
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->size(), QSize(120, 80));
  // Only one at a time.
  EXPECT_EQ(CSplashWnd::ShowSplash(ToQString(bitmap_), &owner_), nullptr);
  // Its timer ends it without any input.
  for (int i = 0; i < 100 && CSplashWnd::Current(); ++i) ProcessEventsFor(20);
  // The loop above gives the timer at most 100 rounds of 20 ms, about 2 s, and ends early once the
  // splash is gone.
  EXPECT_TRUE(Gone());
}

TEST_F(Splash, AKeyOrAClickDismissesItAndIsSwallowed) {
  struct Input {
    const char* what;
    std::function<void(QWidget*)> send;
  } inputs[] = {
      {"key", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }},
      {"left button", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }},
      {"right button", [](QWidget* w) { QTest::mouseClick(w, Qt::RightButton); }},
  };
  for (const Input& input : inputs) {
    // Also shows that the previous round's splash is really gone, since a second one would be
    // refused with null.
    ASSERT_NE(CSplashWnd::ShowSplash(ToQString(bitmap_), &owner_), nullptr) << input.what;
    int keysSeen = 0;
    // Counts the presses that get as far as the owner window. Releases are left out, and returning
    // false lets every event go on.
    struct Counter : QObject {
      int* seen;
      explicit Counter(int* s) : seen(s) {}
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) ++*seen;
        return false;
      }
    } counter(&keysSeen);
    owner_.installEventFilter(&counter);
    // Sent to the owner, not to the splash: input meant for the window behind must dismiss the
    // splash too.
    input.send(&owner_);
    owner_.removeEventFilter(&counter);
    EXPECT_TRUE(Gone()) << input.what;
    EXPECT_EQ(keysSeen, 0) << input.what << " reached the window behind";
  }
}

TEST_F(Splash, NoBitmapNoSplash) {
  EXPECT_EQ(CSplashWnd::ShowSplash(ToQString(dir_.File("missing.bmp")), &owner_), nullptr);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

}  // namespace
}  // namespace korvane
