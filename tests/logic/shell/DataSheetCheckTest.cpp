/*
 * Runs the data-sheet check on a temporary folder and looks at what it shows, how often it beeps
 * and which files it leaves. The fixture writes one good sheet; each test adds the problem files
 * it needs and queues the answers before calling CheckDataSheets. The library is handed over
 * unscanned, so its file lists afterwards are the work of the check itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "DataSheetCheck.h"
#include "EdsLibrary.h"
#include "MessageIds.h"
#include "Paths.h"
#include "ScriptedPrompts.h"
#include "TempDir.h"

namespace korvane {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Changes the first match in a copy. If the text is not found the test fails; otherwise a reworded
// sample sheet would quietly give a second good file in place of the intended problem.
std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  const auto at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A data-sheet folder with a good sheet and, on request, one file of each problem kind.
class DataSheetCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    good_ = ReadFile(std::string(KORVANE_TEST_SOURCE_DIR) + "/EDS/zc-compact-sw2.0.kpe");
    WriteFile(dir_.File("good.kpe"), good_);
  }
  void AddInvalid() { WriteFile(dir_.File("broken.kpe"), "this is not a data sheet\n"); }
  void AddUnsupported() {
    WriteFile(dir_.File("future.kpe"), Replaced(good_, "EDSSpecNumber=[2.0]", "EDSSpecNumber=[9.0]"));
  }
  void AddOld() { WriteFile(dir_.File("old.kpe"), Replaced(good_, "EDSSpecNumber=[2.0]", "EDSSpecNumber=[1.0]")); }
  // The same drive and version with a lower sheet version: loses to good.kpe.
  void AddUnused() { WriteFile(dir_.File("unused.kpe"), Replaced(good_, "EDSVersion=[3]", "EDSVersion=[2]")); }

  TempDir dir_;
  std::string good_;
  CEdsLibrary library_;
  testing::ScriptedMessages messages_;
  int beeps_ = 0;
  // Counts instead of sounding. The tests expect one beep for each message shown.
  std::function<void()> beep_ = [this] { ++beeps_; };
};

TEST_F(DataSheetCheck, CleanFolderSaysNothing) {
  EXPECT_TRUE(CheckDataSheets(library_, dir_.Path(), &messages_, beep_));
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_EQ(beeps_, 0);
}

TEST_F(DataSheetCheck, EmptyFolderIsAnErrorAndTheCheckGoesOn) {
  TempDir empty;
  // Only the lack of sheets is seen to return false here; problem files beside a good sheet still
  // give true in the next test.
  EXPECT_FALSE(CheckDataSheets(library_, empty.Path(), &messages_, beep_));
  ASSERT_EQ(messages_.Numbers(), std::vector<int>{MSG_NO_SHEETS_FOUND});
  EXPECT_EQ(messages_.shown[0].second.icon, EMessageIcon::ERROR);
  EXPECT_EQ(beeps_, 1);
}

TEST_F(DataSheetCheck, EveryProblemInOrderAndYesRemovesTheFiles) {
  AddInvalid();
  AddUnsupported();
  AddOld();
  AddUnused();
  // Answers are used in the order of the messages: OK for the unsupported file, Yes for the
  // invalid one, Yes for the outdated ones. Old and unused files share one question, so four
  // problem files make three messages.
  messages_.answers = {IDOK, IDYES, IDYES};
  EXPECT_TRUE(CheckDataSheets(library_, dir_.Path(), &messages_, beep_));
  EXPECT_EQ(messages_.Numbers(),
            (std::vector<int>{MSG_UNSUPPORTED_SHEETS, MSG_INVALID_SHEETS_FOUND, MSG_OUT_OF_DATE_SHEETS}));
  EXPECT_EQ(beeps_, 3);
  EXPECT_EQ(messages_.shown[1].second.flags, MB_YESNO);
  EXPECT_EQ(messages_.shown[1].second.title.find("Warning") != std::string::npos, true);
  EXPECT_FALSE(Exists(dir_.File("broken.kpe")));
  EXPECT_FALSE(Exists(dir_.File("old.kpe")));
  EXPECT_FALSE(Exists(dir_.File("unused.kpe")));
  EXPECT_TRUE(Exists(dir_.File("future.kpe")));  // unsupported files are only reported
  EXPECT_TRUE(Exists(dir_.File("good.kpe")));
  // There is no new scan here, so the lists must be emptied along with the files.
  EXPECT_TRUE(library_.GetInvalidFiles().empty());
  EXPECT_TRUE(library_.GetOldFiles().empty());
  EXPECT_TRUE(library_.GetUnusedFiles().empty());
}

TEST_F(DataSheetCheck, NoKeepsFilesAndLists) {
  AddInvalid();
  AddUnused();
  messages_.answers = {IDNO, IDNO};
  CheckDataSheets(library_, dir_.Path(), &messages_, beep_);
  EXPECT_EQ(messages_.Numbers(), (std::vector<int>{MSG_INVALID_SHEETS_FOUND, MSG_OUT_OF_DATE_SHEETS}));
  EXPECT_TRUE(Exists(dir_.File("broken.kpe")));
  EXPECT_TRUE(Exists(dir_.File("unused.kpe")));
  // After No the lists must still name the files, matching what is on the disk.
  EXPECT_EQ(library_.GetInvalidFiles().size(), 1u);
  EXPECT_EQ(library_.GetUnusedFiles().size(), 1u);
}

// Without an unused file beside it, an old one still brings up the shared question, and Yes
// removes it.
TEST_F(DataSheetCheck, OldFileAloneAsksOnce) {
  AddOld();
  messages_.answers = {IDYES};
  CheckDataSheets(library_, dir_.Path(), &messages_, beep_);
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{MSG_OUT_OF_DATE_SHEETS});
  EXPECT_FALSE(Exists(dir_.File("old.kpe")));
}

}  // namespace
}  // namespace korvane
