/*
 * Works the two language dialogs with nobody at the screen: the selection dialog blocks in Run(),
 * so each click or close is queued beforehand and fires inside its event loop, while the options
 * dialog is never run and is read through its list.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include "LanguageDialogs.h"

namespace korvane {
namespace {

TEST(LanguageSelectDialog, ButtonsAndCloseBox) {
  for (int button = 0; button < 3; ++button) {
    CLanguageSelectDlg dialog;
    QTimer::singleShot(0, &dialog, [&] { dialog.findChild<QPushButton*>(QString("language%1").arg(button))->click(); });
    EXPECT_EQ(dialog.Run(), button);
  }
  CLanguageSelectDlg closed;
  QTimer::singleShot(0, &closed, [&] { closed.reject(); });
  // Closing without a choice gives 0, the same result as the button language0.
  EXPECT_EQ(closed.Run(), 0);
  // English is the default button, and each language is named in itself.
  CLanguageSelectDlg names;
  EXPECT_TRUE(names.findChild<QPushButton*>("language0")->isDefault());
  EXPECT_EQ(names.findChild<QPushButton*>("language1")->text(), "Deutsch");
  EXPECT_EQ(names.findChild<QPushButton*>("language2")->text(), QString::fromUtf8("Español"));
}

TEST(UserOptionsDialog, ListOrderAndSelection) {
  // List positions are not button numbers: Spanish is 1 here but language2 in the selection
  // dialog, and German is 2 here but language1 there.
  const std::pair<const char*, int> cases[] = {{"English", 0}, {"Spanish", 1}, {"German", 2}};
  for (const auto& [language, index] : cases) {
    CUserOptionsDlg dialog(language);
    EXPECT_EQ(dialog.LanguageList()->currentIndex(), index) << language;
    EXPECT_EQ(dialog.SelectedLanguage(), language);
  }
  CUserOptionsDlg dialog("English");
  ASSERT_EQ(dialog.LanguageList()->count(), 3);
  EXPECT_EQ(dialog.LanguageList()->itemText(1), "Spanish");
  dialog.LanguageList()->setCurrentIndex(2);
  EXPECT_EQ(dialog.SelectedLanguage(), "German");
}

}  // namespace
}  // namespace korvane
