/*
 * Checks how a message number, type, title and version become a message box, and how numbered
 * texts are looked up and translated. Showing a message is tested through a scripted prompt object
 * that records the number with the composed box and hands back a prepared answer. The translation
 * hook is shared by the process, so the test that installs one removes it at its end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MessageIds.h"
#include "ProgramVersion.h"
#include "ScriptedMessages.h"
#include "Strings.h"
#include "UserPrompts.h"

using namespace korvane;

// An empty title is replaced by the type's name, then " - ID", the version, a dash and the number
// follow. An empty version leaves its place blank, as in "ID-50062".
TEST(MessageTitle, ComposedByType) {
  struct Case {
    int type;
    std::string title;
    std::string version;
    int number;
    std::string expectedTitle;
    EMessageIcon icon;
  } cases[] = {
      {MT_ERROR, "", "3.1.0.4", MSG_NO_SHEETS_FOUND, "Error - ID3.1.0.4-50062", EMessageIcon::ERROR},
      {MT_INFORMATION, "", "3.1.0.4", 1, "Information - ID3.1.0.4-1", EMessageIcon::INFORMATION},
      {MT_WARNING, "", "3.1.0.4", STR_WARNING, "Warning - ID3.1.0.4-50060", EMessageIcon::WARNING},
      {MT_ERROR, "Comms Error 3", "3.1.0.4", MSG_COMMS_ERROR_TIMEOUT, "Comms Error 3 - ID3.1.0.4-50037",
       EMessageIcon::ERROR},
      {MT_ERROR, "", "", MSG_NO_SHEETS_FOUND, "Error - ID-50062", EMessageIcon::ERROR},
  };
  for (const auto& c : cases) {
    const MessageBoxSpec box = ComposeMessageBox(c.number, "text", c.type, c.title, MB_YESNO, c.version);
    EXPECT_EQ(box.title, c.expectedTitle);
    EXPECT_EQ(box.text, "text");
    EXPECT_EQ(box.icon, c.icon);
    EXPECT_EQ(box.flags, MB_YESNO);
  }
}

// Type 3 overrides the caller's text, title and buttons, but version and number stay in the title.
TEST(MessageTitle, UnrecognisedTypeReplacesTextTitleAndButtons) {
  const MessageBoxSpec box = ComposeMessageBox(42, "text", 3, "title", MB_YESNO, "1.2.3.4");
  EXPECT_EQ(box.text, "UNRECOGNISED MESSAGE TYPE");
  EXPECT_EQ(box.title, "UNRECOGNISED MESSAGE TYPE - ID1.2.3.4-42");
  EXPECT_EQ(box.flags, MB_OK);
  EXPECT_EQ(box.icon, EMessageIcon::ERROR);
}

TEST(ShowMessage, LoadsNumberedTextsAndForwardsAnswer) {
  korvane::testing::ScriptedMessages prompts;
  prompts.answers = {IDYES};
  EXPECT_EQ(ShowMessage(&prompts, STR_DONT_SHOW_AGAIN, MT_WARNING, STR_KORVANE_MESSAGE, MB_YESNO), IDYES);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].first, STR_DONT_SHOW_AGAIN);
  EXPECT_EQ(prompts.shown[0].second.text, "Don't Show this message again");
  EXPECT_EQ(prompts.shown[0].second.title, "Korvane Message - ID" + GetProgramVersion() + "-50048");
}

TEST(ShowMessage, NoWindowAnswersZero) {
  EXPECT_EQ(ShowMessage(nullptr, STR_DONT_SHOW_AGAIN, MT_ERROR, 0), 0);
  EXPECT_EQ(ShowMessageText(nullptr, 1, "x", MT_ERROR, ""), 0);
}

TEST(ProgramVersion, FourParts) {
  const std::string v = GetProgramVersion();
  int a, b, c, d;
  char tail;
  // The trailing %c would raise the count to 5 if anything followed the fourth number, so 4 means
  // exactly four parts.
  EXPECT_EQ(std::sscanf(v.c_str(), "%d.%d.%d.%d%c", &a, &b, &c, &d, &tail), 4) << v;
}

TEST(DontShowAgain, DefaultTitleAndCheckBoxText) {
  // The arguments are message, check box and title numbers; zero for the last two selects the
  // default texts.
  const DontShowAgainTexts t = ComposeDontShowAgain(STR_INFORMATION, 0, 0);
  EXPECT_EQ(t.title, "Korvane Message");
  EXPECT_EQ(t.checkBox, "Don't Show this message again");
  EXPECT_EQ(t.message, "Information");
  const DontShowAgainTexts u = ComposeDontShowAgain(STR_INFORMATION, STR_ERROR, STR_WARNING);
  EXPECT_EQ(u.title, "Warning");
  EXPECT_EQ(u.checkBox, "Error");
}

TEST(NumberedStrings, TableIsSortedAndUnique) {
  auto all = AllNumberedStrings();
  ASSERT_FALSE(all.empty());
  // Strictly less rejects duplicate numbers as well as a wrong order.
  for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].id, all[i].id) << all[i].id;
}

TEST(NumberedStrings, HookTranslatesAndFallsBack) {
  SetTranslationHook([](int id, const char* english) -> std::string {
    if (id == STR_ERROR) return "Fehler";
    return std::string();  // no translation: English stays
    (void)english;
  });
  EXPECT_EQ(LoadString(STR_ERROR), "Fehler");
  EXPECT_EQ(LoadString(STR_WARNING), "Warning");
  EXPECT_EQ(LoadString(999999), "");
  // Without this reset, later tests in the process would still get "Fehler".
  SetTranslationHook(nullptr);
  EXPECT_EQ(LoadString(STR_ERROR), "Error");
}
