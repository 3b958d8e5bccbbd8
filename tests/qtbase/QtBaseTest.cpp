/*
 * Exercises the Qt layer under the application: INI settings, text conversion, message boxes, the
 * check box dialog, bitmap drawing, language catalogs and wake-ups between threads. Showing a
 * message is a blocking call, so the dialog tests queue a zero-delay timer first; it fires inside
 * the dialog's own event loop, finds the dialog among the top-level widgets and answers it. The
 * widgets and the event loop need a QApplication before any of this runs. Files are made in
 * temporary directories, but environment variables, locale and radix text belong to the whole
 * process.
 */
#include <gtest/gtest.h>

#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "CDib.h"
#include "CDontShowAgainDlg.h"
#include "CQtPrompts.h"
#include "CQtSettings.h"
#include "CWakeNotifier.h"
#include "MessageIds.h"
#include "NumericLocale.h"
#include "QtText.h"
#include "Radix.h"
#include "Strings.h"
#include "Translations.h"

using namespace korvane;

TEST(QtSettings, RoundTripDefaultsAndBadNumbers) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Korvane.ini");
  {
    // The first object lives in its own block, so the second one below has to get its values from
    // the file.
    CQtSettings s(path);
    EXPECT_EQ(s.GetInt("MainWndRect", "Maximize", 1), 1);
    EXPECT_EQ(s.GetString("UserSettings", "OverrideAppLanguage", "NO_LANGUAGE"), "NO_LANGUAGE");
    s.SetInt("MainWndRect", "Left", -12);
    s.SetString("UserSettings", "LastLoadKPFDir", "/home/eng/Parameter Sätze");
    s.SetString("MainWndRect", "Width", "not a number");
    s.Sync();
  }
  CQtSettings again(path);
  EXPECT_EQ(again.GetInt("MainWndRect", "Left", 0), -12);
  EXPECT_EQ(again.GetString("UserSettings", "LastLoadKPFDir", ""), "/home/eng/Parameter Sätze");
  // The key exists but holds text, and the caller's default wins over a partial or zero number.
  EXPECT_EQ(again.GetInt("MainWndRect", "Width", 640), 640);
  again.Remove("MainWndRect", "Left");
  // A default of 7 tells a removed key from the stored -12.
  EXPECT_EQ(again.GetInt("MainWndRect", "Left", 7), 7);
}

TEST(QtSettings, UnreadableFileGivesDefaults) {
  QTemporaryDir dir;
  const QString path = dir.filePath("broken.ini");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The length is given because the data starts with a zero byte; taken as a C string it would be
  // empty.
  f.write("\x00\xff[[[=\n=\n\x01garbage", 17);
  f.close();
  CQtSettings s(path);
  EXPECT_EQ(s.GetInt("ParamListColWidths", "Value", 130), 130);
}

TEST(QtSettings, MachineWideUpdateValue) {
  QTemporaryDir dir;
  const QString path = dir.filePath("system.ini");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[General]\nLast KPE Update=\"09:30 16/12/2002\"\n");
  f.close();
  // The variable points the lookup at the test's own file. The stored date is day first:
  // 16/12/2002 becomes 16 December 2002.
  qputenv("KORVANE_SYSTEM_SETTINGS", path.toLocal8Bit());
  SetNumericLocaleTo(ENumericLocale::ENGLISH);
  EXPECT_EQ(GetLastDataSheetUpdateText(), "16 December 2002 - 09:30");
  qputenv("KORVANE_SYSTEM_SETTINGS", dir.filePath("missing.ini").toLocal8Bit());
  EXPECT_EQ(GetLastDataSheetUpdateText(), "Never");
  // The environment outlives this test, so the variable must not stay set for later ones.
  qunsetenv("KORVANE_SYSTEM_SETTINGS");
}

TEST(QtText, Utf8AndLatin1) {
  EXPECT_EQ(ToQString("Drehzahl \xC3\xBC"), QString::fromUtf8("Drehzahl ü"));
  // Not valid UTF-8: each byte stays one character.
  EXPECT_EQ(ToQString("Temp \xB0"
                      "C"),
            QString::fromLatin1("Temp \xB0"
                                "C"));
  // No split literal is needed here, as "o" is not a hex digit. In the Latin-1 case above, "C"
  // would be swallowed into the escape \xB0.
  EXPECT_EQ(FromQString(QString::fromUtf8("Año")), "A\xC3\xB1o");
}

TEST(QtPrompts, ButtonMapping) {
  EXPECT_EQ(ButtonsForFlags(MB_OK), QMessageBox::Ok);
  EXPECT_EQ(ButtonsForFlags(MB_YESNO), QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(ButtonsForFlags(MB_YESNOCANCEL), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(ButtonsForFlags(MB_OKCANCEL), QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(AnswerForButton(QMessageBox::Yes), IDYES);
  EXPECT_EQ(AnswerForButton(QMessageBox::No), IDNO);
  EXPECT_EQ(AnswerForButton(QMessageBox::Ok), IDOK);
  EXPECT_EQ(AnswerForButton(QMessageBox::Cancel), IDCANCEL);
  // The default-button flag shares the integer with the button set and must not disturb it.
  EXPECT_EQ(ButtonsForFlags(MB_YESNO | MB_DEFBUTTON2), QMessageBox::Yes | QMessageBox::No);
}

TEST(QtPrompts, SecondButtonDefault) {
  // NoButton means no explicit preset. That is also the result for MB_OK with MB_DEFBUTTON2, where
  // there is no second button to prefer.
  const struct {
    int flags;
    QMessageBox::StandardButton preset;
  } cases[] = {
      {MB_YESNO, QMessageBox::NoButton},
      {MB_YESNO | MB_DEFBUTTON2, QMessageBox::No},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, QMessageBox::No},
      {MB_OKCANCEL | MB_DEFBUTTON2, QMessageBox::Cancel},
      {MB_OK | MB_DEFBUTTON2, QMessageBox::NoButton},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultButtonForFlags(c.flags), c.preset) << c.flags;
}

TEST(QtPrompts, NoMainWindowAnswersZero) {
  // No timer is queued here, so a modal box would block the test; without a main window the call
  // has to return 0 by itself.
  CQtPrompts prompts(nullptr);
  EXPECT_EQ(ShowMessage(&prompts, STR_INFORMATION, MT_INFORMATION, 0), 0);
}

TEST(QtPrompts, MessageBoxShowsComposedTitleAndAnswers) {
  QWidget main;
  CQtPrompts prompts(&main);
  QString seenTitle, seenText;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* mb = qobject_cast<QMessageBox*>(w)) {
        seenTitle = mb->windowTitle();
        seenText = mb->text();
        // Clicking a real button ends the blocking call below, which then maps No to IDNO. The
        // captured strings are filled by that time.
        mb->button(QMessageBox::No)->click();
      }
    }
  });
  EXPECT_EQ(ShowMessage(&prompts, STR_WARNING, MT_WARNING, 0, MB_YESNO), IDNO);
  EXPECT_TRUE(seenTitle.startsWith("Warning - ID")) << seenTitle.toStdString();
  EXPECT_TRUE(seenTitle.endsWith("-50060"));
  EXPECT_EQ(seenText, "Warning");
}

TEST(QtPrompts, EnterTakesTheDefaultButton) {
  QWidget main;
  CQtPrompts prompts(&main);
  // The cast gives both pairs the same type, which the braced list needs. The cases differ only in
  // the default button, so the same key press must give No once and Yes once.
  for (const auto& [flags, answer] : {std::pair{MB_YESNO | MB_DEFBUTTON2, IDNO}, std::pair{int(MB_YESNO), IDYES}}) {
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* mb = qobject_cast<QMessageBox*>(w)) QTest::keyClick(mb, Qt::Key_Return);
    });
    EXPECT_EQ(ShowMessage(&prompts, STR_WARNING, MT_WARNING, 0, flags), answer) << flags;
  }
}

namespace {
// Closes the next modal "don't show again" dialog after ticking its check box.
void TickAndClose(bool withOk) {
  // withOk is captured by value because this function returns before the timer fires.
  QTimer::singleShot(0, [withOk] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* dlg = qobject_cast<CDontShowAgainDlg*>(w)) {
        dlg->CheckBox()->setChecked(true);
        if (withOk)
          dlg->accept();
        else
          dlg->reject();
      }
    }
  });
}
}  // namespace

TEST(DontShowAgainDlg, CheckBoxCountsOnlyOnOk) {
  struct Case {
    bool ok;
    int answer;
    bool checked;
  } cases[] = {{true, IDOK, true}, {false, IDCANCEL, false}};
  QWidget main;
  CQtPrompts prompts(&main);
  for (const auto& c : cases) {
    // Starts as the opposite of the expected value, so the test passes only if the call writes it.
    // On Cancel it goes from true to false although the box was ticked.
    bool checked = !c.checked;
    TickAndClose(c.ok);
    EXPECT_EQ(prompts.ShowDontShowAgain(STR_INFORMATION, 0, 0, &checked), c.answer);
    EXPECT_EQ(checked, c.checked);
  }
}

TEST(DontShowAgainDlg, Texts) {
  CDontShowAgainDlg dlg(STR_ERROR, 0, 0);
  EXPECT_EQ(dlg.windowTitle(), "Korvane Message");
  EXPECT_EQ(dlg.CheckBox()->text(), "Don't Show this message again");
  EXPECT_FALSE(dlg.CheckBox()->isChecked());
  EXPECT_FALSE(dlg.IsChecked());
}

TEST(Dib, LoadSizeAndDraw) {
  QTemporaryDir dir;
  const QString path = dir.filePath("DSTR_LOGO.bmp");
  QImage img(4, 2, QImage::Format_RGB32);
  img.fill(Qt::red);
  // One blue pixel in the bottom right corner of a red image: a flip in either direction would
  // move it.
  img.setPixel(3, 1, qRgb(0, 0, 255));
  ASSERT_TRUE(img.save(path, "BMP"));

  CDib dib;
  EXPECT_EQ(dib.GetSize(), QSize(0, 0));
  QImage target(8, 4, QImage::Format_RGB32);
  target.fill(Qt::white);
  {
    // Each painter gets its own block, so that it has finished before the target's pixels are read
    // or another painter opens on it.
    QPainter p(&target);
    EXPECT_FALSE(dib.Draw(p, QRect(0, 0, 8, 4)));
  }
  EXPECT_FALSE(dib.Load(dir.filePath("missing.bmp")));
  ASSERT_TRUE(dib.Load(path));
  EXPECT_EQ(dib.GetSize(), QSize(4, 2));
  {
    QPainter p(&target);
    EXPECT_TRUE(dib.Draw(p, QRect(0, 0, 8, 4)));  // scaled x2
  }
  EXPECT_EQ(QColor(target.pixel(0, 0)), QColor(Qt::red));
  // At double size, source pixel (3, 1) covers x 6 to 7 and y 2 to 3, so the far corner is blue.
  EXPECT_EQ(QColor(target.pixel(7, 3)), QColor(0, 0, 255));
  {
    QPainter p(&target);
    EXPECT_TRUE(dib.Draw(p, QRect(0, 0, 4, 2)));  // same size: plain copy
  }
  // After the scaled drawing this pixel came from source (1, 0) and was red; blue shows that the
  // unscaled drawing replaced it.
  EXPECT_EQ(QColor(target.pixel(3, 1)), QColor(0, 0, 255));
}

TEST(Translations, MissingCatalogKeepsEnglishAndSetsRadix) {
  QTemporaryDir dir;
  // The directory is empty, so "de" fails and the built-in English text stays, while "en" below
  // succeeds without a catalog.
  EXPECT_FALSE(LoadLanguageCatalog("de", dir.path()));
  EXPECT_EQ(LoadString(STR_ERROR), "Error");
  EXPECT_EQ(RadixText(), ".");
  EXPECT_TRUE(LoadLanguageCatalog("en", dir.path()));
  SetRadixText("NO_RADIX");
}

// Wake-ups from another thread arrive as one woken() on this thread, however many came before
// the event loop turned; the next one is a new woken().
TEST(WakeNotifier, WakeUpsFromAnotherThreadArriveOnThisOne) {
  CWakeNotifier notifier;
  QSignalSpy spy(&notifier, &CWakeNotifier::woken);
  const std::function<void()> listener = notifier.Listener();
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) listener();
  });
  // Joining before the event loop turns makes sure all three calls are already pending when the
  // first woken() is delivered.
  worker.join();
  ASSERT_TRUE(spy.wait(5000));
  // Delivers whatever is still queued, so a surplus woken() would show up in the count.
  QCoreApplication::processEvents();
  EXPECT_EQ(spy.count(), 1);
  // A call made after delivery must signal again; if the pending state were never cleared, this
  // wait would time out.
  std::thread([&] { listener(); }).join();
  ASSERT_TRUE(spy.wait(5000));
  EXPECT_EQ(spy.count(), 2);
}
