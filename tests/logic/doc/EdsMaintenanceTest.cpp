// The data-sheet maintenance plan: adding, replacing and removing sheets only at OK, the
// installed names, the report and its checksums.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <map>
#include <set>

#include "DocSheets.h"
#include "DocTestSupport.h"
#include "DriveChooser.h"
#include "EdsLibrary.h"
#include "EdsMaintenance.h"
#include "MessageIds.h"
#include "ProgramVersion.h"
#include "TempDir.h"
#include "UserPrompts.h"

using namespace korvane;
using namespace korvane::testing;
using korvane::test::ReadFile;
using korvane::test::TempDir;
using korvane::test::WriteFile;
namespace fs = std::filesystem;

namespace {

using Prompts = ScriptedDocPrompts;

// Builds a sheet with two fixed models. Type and software version say which drive it serves; the
// EDS version ranks rival sheets for that same drive.
SheetSpec Sheet(int type, double version, double edsVersion, const std::string& name = "Doc Drive") {
  SheetSpec s = DocSheet(version, {{1, "0.75", "Small"}, {2, "1.5", "Large"}}, edsVersion);
  s.driveType = type;
  s.typeName = name;
  return s;
}

// Rewrites the specification number in a finished sheet text. The text must contain the 2.0 entry:
// otherwise find returns npos and replace throws std::out_of_range, so a changed sheet format
// cannot pass unnoticed.
std::string SpecNumber(std::string text, const std::string& number) {
  const std::string from = "EDSSpecNumber=[2.0]";
  text.replace(text.find(from), from.size(), "EDSSpecNumber=[" + number + "]");
  return text;
}

// Every file of a folder with its bytes and permission bits.
std::map<std::string, std::pair<std::string, unsigned>> Snapshot(const std::string& dir) {
  std::map<std::string, std::pair<std::string, unsigned>> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    struct stat st;
    stat(e.path().c_str(), &st);
    // The mask drops the file type bits and keeps the permissions, so a comparison also catches a
    // file whose bytes are unchanged but whose read-only state is not.
    files[e.path().filename().string()] = {ReadFile(e.path().string()), st.st_mode & 07777};
  }
  return files;
}

// Gives 0 for a path that cannot be examined, so an expectation of 0444 fails for a missing file
// as well as for a writable one.
unsigned Mode(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Each test gets its own temporary tree with an installed folder and a folder of incoming files.
// Disk, library and prompts outlast a plan, so a test can drop one plan and open another over the
// results of the first.
class Maintenance : public ::testing::Test {
 protected:
  // Both folders are created up front, as some tests open a plan before anything is installed.
  void SetUp() override {
    fs::create_directories(eds);
    fs::create_directories(src);
  }
  // A sheet in the EDS folder or elsewhere.
  std::string Put(const std::string& dir, const std::string& name, const std::string& text) {
    fs::create_directories(dir);
    WriteFile(dir + name, text);
    return dir + name;
  }
  // Scans the folder before building the plan, so every plan starts from what is on disk now.
  // Reopening after Apply is how a test sees files installed by an earlier plan. The plan works on
  // the fixture's library and prompts and must not outlive them.
  std::unique_ptr<CEdsMaintenance> OpenPlan() {
    library.Scan(eds);
    auto plan = std::make_unique<CEdsMaintenance>(library, eds, &prompts);
    plan->Open();
    return plan;
  }

  // Declared first because the two folder paths below are initialised from it. Both paths end in a
  // slash, so a file path is plain concatenation.
  TempDir tmp;
  std::string eds = tmp.Path() + "/EDS/";
  std::string src = tmp.Path() + "/incoming/";
  CEdsLibrary library;
  Prompts prompts;
};

}  // namespace

TEST(EdsChecksum, SignedBytesSummedWithWrapAround) {
  struct Case {
    std::string bytes;
    int32_t sum;
  } cases[] = {
      {std::string("\x41\xC1"), 2},  // 65 + (-63)
      {std::string(), 0},
      {std::string("\xFF\xFF\xFF"), -3},
      {std::string("\x80\x7F"), -1},
      // 127 * 16909321 = 2147483767 passes the top of a 32-bit int and wraps.
      {std::string(16909321, '\x7F'), static_cast<int32_t>(2147483767LL - 4294967296LL)},
  };
  // In the last row the true sum is 120 above the largest 32-bit value, 2147483647, and the
  // wrapped result is -2147483529. In the row before it, -128 + 127 gives -1.
  for (const Case& c : cases) EXPECT_EQ(EdsChecksum(c.bytes), c.sum) << c.bytes.size() << " bytes";
}

TEST(EdsChecksum, FileOrZeroWhenItCannotBeOpened) {
  TempDir tmp;
  WriteFile(tmp.File("two.kpe"), std::string("\x41\xC1"));
  EXPECT_EQ(EdsFileChecksum(tmp.File("two.kpe")), 2);
  // Zero is also the sum of an empty file, so the result alone does not tell a missing file from
  // an empty one.
  EXPECT_EQ(EdsFileChecksum(tmp.File("missing.kpe")), 0);
}

// The lowest free number wins, not one past the highest: with zv.kpe and zv2.kpe taken, the gap at
// zv1.kpe is filled. The source contributes its file name and not its folder.
TEST(InstallDestination, NumbersBeforeTheExtensionUntilFree) {
  struct Case {
    std::set<std::string> taken;
    std::string expected;
  } cases[] = {
      {{}, "/e/zv.kpe"},
      {{"/e/zv.kpe"}, "/e/zv1.kpe"},
      {{"/e/zv.kpe", "/e/zv1.kpe"}, "/e/zv2.kpe"},
      {{"/e/zv.kpe", "/e/zv2.kpe"}, "/e/zv1.kpe"},
  };
  for (const Case& c : cases) {
    // The check for a taken name is passed in, so the naming rule is tested on a plain set without
    // touching the disk.
    EXPECT_EQ(InstallDestination("/e/", "/home/u/zv.kpe", [&](const std::string& p) { return c.taken.count(p) > 0; }),
              c.expected);
  }
}

TEST_F(Maintenance, NameClashInstallsAsOneThenTwo) {
  Put(eds, "doc.kpe", SheetText(Sheet(5, 1.0, 1.0)));
  const std::string first = Put(src + "a/", "doc.kpe", SheetText(Sheet(5, 2.0, 1.0)));
  const std::string second = Put(src + "b/", "doc.kpe", SheetText(Sheet(5, 3.0, 1.0)));

  // The answers are used up in order, one for each plan: No keeps the first source in place, Yes
  // lets the second be deleted once it is installed.
  prompts.answers[MSG_FILES_ADDED_ON_EXIT] = {IDNO, IDYES};
  auto plan = OpenPlan();
  plan->AddFiles({first});
  const auto applied = plan->Apply();
  ASSERT_TRUE(applied.done);
  ASSERT_EQ(applied.installed.size(), 1u);
  EXPECT_EQ(applied.installed[0].destination, eds + "doc1.kpe");
  EXPECT_TRUE(fs::exists(first)) << "copied, not moved";

  // The second plan finds doc.kpe and doc1.kpe both taken, which is why its file becomes doc2.kpe.
  plan = OpenPlan();
  plan->AddFiles({second});
  plan->Apply();
  EXPECT_EQ(ReadFile(eds + "doc2.kpe"), SheetText(Sheet(5, 3.0, 1.0)));
  EXPECT_FALSE(fs::exists(second)) << "moved: the user asked for the source to go";
  // Installed sheets are read-only; the first one is untouched.
  EXPECT_EQ(Mode(eds + "doc1.kpe"), 0444u);
  EXPECT_EQ(Mode(eds + "doc2.kpe"), 0444u);
  EXPECT_EQ(ReadFile(eds + "doc.kpe"), SheetText(Sheet(5, 1.0, 1.0)));

  library.Scan(eds);
  // All three sheets stay usable because they differ in software version; a clash of file names
  // alone replaces nothing.
  EXPECT_EQ(library.GetSoftwareVersions(5), (std::vector<double>{1.0, 2.0, 3.0}));
}

TEST_F(Maintenance, NewerVersionReplacesTheInstalledFileOnlyAtOk) {
  const std::string old = Put(eds, "old.kpe", SheetText(Sheet(5, 1.0, 1.0)));
  // Same drive type and software version as the installed sheet but EDS version 2.0 against 1.0,
  // which makes it a replacement and not a further entry.
  const std::string newer = Put(src, "new.kpe", SheetText(Sheet(5, 1.0, 2.0)));
  prompts.answers[MSG_FILES_ADDED_ON_EXIT] = {IDNO};
  auto plan = OpenPlan();
  const auto added = plan->AddFiles({newer});
  EXPECT_EQ(added.accepted, std::vector<std::string>{newer});
  EXPECT_EQ(prompts.Numbers(), std::vector<int>{MSG_FILES_ADDED_ON_EXIT}) << "no question for a newer sheet";
  EXPECT_EQ(plan->PendingRemovals(), std::set<std::string>{old});
  // The plan already answers with the incoming file while the disk still holds the old one:
  // lookups go by the pending state.
  EXPECT_EQ(plan->SheetPath(5, 1.0), newer);
  EXPECT_TRUE(fs::exists(old)) << "nothing changes before OK";

  plan->Apply();
  EXPECT_FALSE(fs::exists(old));
  library.Scan(eds);
  std::string path;
  ASSERT_TRUE(library.GetSheetPath(5, 1.0, path));
  EXPECT_EQ(path, eds + "new.kpe");
  // An old sheet left behind would turn up here, as a second file for the same drive and version.
  EXPECT_TRUE(library.GetUnusedFiles().empty());
}

TEST_F(Maintenance, OlderVersionAsksFirst) {
  const std::string installed = Put(eds, "doc.kpe", SheetText(Sheet(5, 1.0, 2.0)));
  const std::string older = Put(src, "older.kpe", SheetText(Sheet(5, 1.0, 1.0)));
  struct Case {
    int answer;
    bool added;
  } cases[] = {{IDNO, false}, {IDYES, true}};
  // Neither row calls Apply, so the installed file is still there for the second one.
  for (const Case& c : cases) {
    // The prompts are shared by the rows; without clearing, shown[0] would be the question from
    // the row before.
    prompts.shown.clear();
    prompts.answers[MSG_REPLACE_LATER_SHEET] = {c.answer};
    // The question about the sources follows an accepted file, so the declined row gets no answer
    // for it.
    if (c.added) prompts.answers[MSG_FILES_ADDED_ON_EXIT] = {IDNO};
    auto plan = OpenPlan();
    const auto added = plan->AddFiles({older});
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_EQ(prompts.shown[0].number, MSG_REPLACE_LATER_SHEET);
    EXPECT_EQ(prompts.shown[0].box.icon, EMessageIcon::WARNING);
    EXPECT_NE(prompts.shown[0].box.text.find("The File " + older + "\n\nwill replace"), std::string::npos)
        << prompts.shown[0].box.text;
    EXPECT_EQ(plan->PendingAdditions().count(older), c.added ? 1u : 0u);
    EXPECT_EQ(plan->PendingRemovals().count(installed), c.added ? 1u : 0u);
    EXPECT_EQ(plan->SheetPath(5, 1.0), c.added ? older : installed);
    EXPECT_EQ(added.refused.size(), c.added ? 0u : 1u);
  }
}

// Between two pending files a higher or equal EDS version takes the place of the first without a
// question; a lower one has to be confirmed. Whichever loses simply leaves the plan.
TEST_F(Maintenance, TwoAdditionsForOneDriveAndVersionLeaveOne) {
  struct Case {
    double firstEds, secondEds;
    std::deque<int> replaceAnswer;  // to message 50076
    bool secondWins;
  } cases[] = {
      {1.0, 2.0, {}, true},
      {1.0, 1.0, {}, true},
      {2.0, 1.0, {IDNO}, false},
      {2.0, 1.0, {IDYES}, true},
  };
  for (const Case& c : cases) {
    const std::string first = Put(src, "first.kpe", SheetText(Sheet(6, 4.0, c.firstEds, "New Drive")));
    const std::string second = Put(src, "second.kpe", SheetText(Sheet(6, 4.0, c.secondEds, "New Drive")));
    // The rows write different sheets to the same two paths, so a sheet loaded in the previous row
    // must be dropped for the new text to be read.
    library.UnloadUnusedSheets();
    prompts.answers[MSG_REPLACE_LATER_SHEET] = c.replaceAnswer;
    prompts.answers[MSG_FILES_ADDED_ON_EXIT] = {IDNO, IDNO};
    auto plan = OpenPlan();
    plan->AddFiles({first});
    plan->AddFiles({second});
    const std::string winner = c.secondWins ? second : first;
    // The flag beside the path records the answer about the source: false after No, meaning that
    // the file is copied and stays.
    EXPECT_EQ(plan->PendingAdditions(), (std::map<std::string, bool>{{winner, false}})) << c.firstEds << c.secondEds;
    EXPECT_TRUE(plan->PendingRemovals().empty()) << "a pending source is never deleted";
    EXPECT_EQ(plan->SheetPath(6, 4.0), winner);
    ASSERT_EQ(plan->Tree().size(), 1u);
    EXPECT_EQ(plan->Tree()[0].versions, std::vector<double>{4.0});
    plan->Apply();
    EXPECT_TRUE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
    EXPECT_EQ(ReadFile(eds + fs::path(winner).filename().string()), ReadFile(winner));
    // Clears the installed copy so that the next row again starts with an empty folder and sees
    // its two files compete with each other alone.
    fs::remove(eds + fs::path(winner).filename().string());
  }
}

TEST_F(Maintenance, RemoveOfASheetInUseShowsMessage5AndChangesNothing) {
  const std::string path = Put(eds, "doc.kpe", SheetText(Sheet(5, 1.0, 1.0)));
  auto plan = OpenPlan();
  const CEdsFile* sheet = nullptr;
  // A successful load counts as a use until ReleaseSheet, and the plan refuses to remove a sheet
  // while it is held. The refusal comes before the confirmation question, as the list of messages
  // below shows.
  ASSERT_EQ(library.LoadSheet(path, sheet), EDS_LOAD_OK);  // a parameter window holds it
  EXPECT_EQ(plan->Remove(5, 1.0), CEdsMaintenance::ERemove::IN_USE);
  EXPECT_EQ(prompts.Numbers(), std::vector<int>{MSG_FILE_IN_USE});
  EXPECT_TRUE(plan->PendingRemovals().empty());
  EXPECT_EQ(plan->SheetPath(5, 1.0), path);
  library.ReleaseSheet(sheet);

  // Once the sheet is released the same call goes on to ask: No leaves the plan as it was, Yes
  // marks the file for removal at OK.
  prompts.answers[MSG_CONFIRM_REMOVE_FILE] = {IDNO, IDYES};
  EXPECT_EQ(plan->Remove(5, 1.0), CEdsMaintenance::ERemove::DECLINED);
  EXPECT_EQ(plan->Remove(5, 1.0), CEdsMaintenance::ERemove::REMOVED);
  EXPECT_TRUE(plan->Tree().empty()) << "the emptied drive type goes too";
  EXPECT_TRUE(fs::exists(path));
  plan->Apply();
  EXPECT_FALSE(fs::exists(path));
}

// The user agreed to have the source deleted after installing. Withdrawing the addition must
// cancel that consent too, or Apply would delete a file that was not installed anywhere.
TEST_F(Maintenance, RemovingAPendingAdditionWithdrawsItAndKeepsTheSource) {
  const std::string source = Put(src, "new.kpe", SheetText(Sheet(6, 1.0, 1.0, "New Drive")));
  prompts.answers[MSG_FILES_ADDED_ON_EXIT] = {IDYES};
  prompts.answers[MSG_CONFIRM_REMOVE_FILE] = {IDYES};
  auto plan = OpenPlan();
  plan->AddFiles({source});
  EXPECT_EQ(plan->Remove(6, 1.0), CEdsMaintenance::ERemove::REMOVED);
  EXPECT_TRUE(plan->PendingAdditions().empty());
  EXPECT_TRUE(plan->PendingRemovals().empty());
  plan->Apply();
  EXPECT_TRUE(fs::exists(source));
  EXPECT_FALSE(fs::exists(eds + "new.kpe"));
}

// Brings together the kinds of pending work: a replacement, a repair of a broken sheet, a refused
// file, a removal and a report. Then it drops the plan and compares both folders with their
// earlier state.
TEST_F(Maintenance, CancelLeavesTheFolderByteIdentical) {
  Put(eds, "a.kpe", SheetText(Sheet(5, 1.0, 1.0)));
  Put(eds, "b.kpe", SheetText(Sheet(5, 2.0, 1.0)));
  Put(eds, "broken.kpe", SheetText([] {
        SheetSpec s = Sheet(5, 3.0, 1.0);
        s.corruptBody = true;
        return s;
      }()));
  // Shares its name with the installed a.kpe on purpose, so that an early copy would show up as
  // changed bytes in the snapshot.
  const std::string newer = Put(src, "a.kpe", SheetText(Sheet(5, 1.0, 2.0)));
  const std::string fix = Put(src, "fix.kpe", SheetText(Sheet(5, 3.0, 2.0)));
  const std::string junk = Put(src, "junk.kpe", "not a data sheet\n");
  // Installed sheets are read-only; giving one that mode makes the snapshot notice if the plan
  // loosens the permissions ahead of time.
  chmod((eds + "a.kpe").c_str(), 0444);
  const auto before = Snapshot(eds);
  const auto sourcesBefore = Snapshot(src);

  prompts.answers[MSG_FILES_ADDED_ON_EXIT] = {IDYES};
  prompts.answers[MSG_CONFIRM_REMOVE_FILE] = {IDYES};
  {
    auto plan = OpenPlan();
    // The broken installed sheet is replaced: it must wait for OK like any other.
    const auto added = plan->AddFiles({newer, fix, junk});
    EXPECT_EQ(added.invalid, std::vector<std::string>{junk});
    // The refusal says why and where, as the command-line check does.
    ASSERT_FALSE(prompts.shown.empty());
    const std::string& refusal = prompts.shown.front().box.text;
    EXPECT_NE(refusal.find(junk + "\n    "), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("line 1: syntax error"), std::string::npos) << refusal;
    // Enter on the question about the sources keeps them.
    ASSERT_GE(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[1].number, MSG_FILES_ADDED_ON_EXIT);
    EXPECT_EQ(prompts.shown[1].box.flags, MB_YESNO | MB_DEFBUTTON2);
    EXPECT_EQ(plan->Remove(5, 2.0), CEdsMaintenance::ERemove::REMOVED);
    plan->SetReportPath(tmp.File("report.txt"));
    // a.kpe and broken.kpe are here because newer sheets displace them, b.kpe because it was
    // removed by hand; all three are still on disk at this point.
    EXPECT_EQ(plan->PendingRemovals(), (std::set<std::string>{eds + "a.kpe", eds + "b.kpe", eds + "broken.kpe"}));
  }  // Cancel: the plan goes without Apply
  EXPECT_EQ(Snapshot(eds), before);
  EXPECT_EQ(Snapshot(src), sourcesBefore);
  EXPECT_FALSE(fs::exists(tmp.File("report.txt")));
  // The refusal of the junk file comes before the question about the sources, which then concerns
  // the accepted files.
  EXPECT_EQ(prompts.Numbers(),
            (std::vector<int>{STR_INVALID_SHEET_FILES, MSG_FILES_ADDED_ON_EXIT, MSG_CONFIRM_REMOVE_FILE}));
}

TEST_F(Maintenance, APendingSourceThatNoLongerReadsIsWithdrawnNotDeleted) {
  const std::string first = Put(src, "first.kpe", SheetText(Sheet(6, 1.0, 1.0, "New Drive")));
  const std::string second = Put(src, "second.kpe", SheetText(Sheet(6, 1.0, 2.0, "New Drive")));
  prompts.answers[MSG_FILES_ADDED_ON_EXIT] = {IDNO, IDNO};
  auto plan = OpenPlan();
  plan->AddFiles({first});
  // The source goes bad while the dialog is open, and is read again.
  SheetSpec broken = Sheet(6, 1.0, 1.0, "New Drive");
  broken.corruptBody = true;
  WriteFile(first, SheetText(broken));
  // Without this the library could go on using the copy it read while the file was still good.
  library.UnloadUnusedSheets();
  // This file serves the same drive and version as the first, so the plan has to deal with the
  // pending one, which no longer reads. It may drop it from the plan but must not list it for
  // removal: that list is deleted at OK, and this is the user's own file.
  plan->AddFiles({second});
  EXPECT_TRUE(fs::exists(first));
  EXPECT_EQ(plan->PendingAdditions(), (std::map<std::string, bool>{{second, false}}));
  EXPECT_TRUE(plan->PendingRemovals().empty());
}

TEST_F(Maintenance, ReadOnlyFolderIsReportedBeforeAnythingChanges) {
  // Permission bits do not hold back the superuser, so the refusal expected here would not occur.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write into any folder";
  Put(eds, "doc.kpe", SheetText(Sheet(5, 1.0, 1.0)));
  const std::string newer = Put(src, "doc.kpe", SheetText(Sheet(5, 1.0, 2.0)));
  prompts.answers[MSG_FILES_ADDED_ON_EXIT] = {IDYES};
  auto plan = OpenPlan();
  plan->AddFiles({newer});
  const auto before = Snapshot(eds);
  // Without write permission on the folder, entries can be neither created nor deleted in it, so
  // the old sheet could not be replaced.
  chmod(eds.c_str(), 0555);
  const auto applied = plan->Apply();
  // Write permission is restored before the checks, so a failing one cannot leave a folder that
  // the cleanup is unable to empty.
  chmod(eds.c_str(), 0755);
  EXPECT_FALSE(applied.done);
  EXPECT_EQ(prompts.Numbers().back(), MSG_OPEN_FOR_WRITING);
  EXPECT_EQ(Snapshot(eds), before);
  EXPECT_TRUE(fs::exists(newer)) << "the source is not moved either";
}

TEST_F(Maintenance, AFolderThatCannotBeChangedChangesNothing) {
  // A folder that is gone cannot take files either; the sources stay where they are.
  const std::string newer = Put(src, "doc.kpe", SheetText(Sheet(5, 1.0, 2.0)));
  prompts.answers[MSG_FILES_ADDED_ON_EXIT] = {IDYES};
  auto plan = OpenPlan();
  plan->AddFiles({newer});
  // The folder disappears after the plan was opened, so Apply has to find this out itself. The
  // last check of the test shows that it does not create the folder anew.
  fs::remove_all(eds);
  const auto applied = plan->Apply();
  EXPECT_FALSE(applied.done);
  ASSERT_FALSE(prompts.shown.empty());
  EXPECT_EQ(prompts.shown.back().number, MSG_OPEN_FOR_WRITING);
  EXPECT_NE(prompts.shown.back().box.text.find("\n" + eds), std::string::npos);
  EXPECT_TRUE(fs::exists(newer));
  EXPECT_FALSE(fs::exists(eds));
}

TEST_F(Maintenance, MissingSourceAtOkIsReportedAndTheRestGoesOn) {
  const std::string gone = Put(src, "gone.kpe", SheetText(Sheet(6, 1.0, 1.0, "New Drive")));
  // A different software version, so that both files stay pending and neither displaces the other.
  const std::string stays = Put(src, "stays.kpe", SheetText(Sheet(6, 2.0, 1.0, "New Drive")));
  prompts.answers[MSG_FILES_ADDED_ON_EXIT] = {IDNO};
  auto plan = OpenPlan();
  plan->AddFiles({gone, stays});
  // The source vanishes between being accepted and OK; Apply collects its path in `missing`, tells
  // the user and still installs the other file.
  fs::remove(gone);
  const auto applied = plan->Apply();
  EXPECT_EQ(applied.missing, std::vector<std::string>{gone});
  EXPECT_EQ(prompts.shown.back().number, MSG_FILE_NOT_FOUND);
  EXPECT_EQ(prompts.shown.back().box.text, "The file " + gone + "\n\ncan no longer be found.");
  EXPECT_TRUE(fs::exists(eds + "stays.kpe"));
}

TEST_F(Maintenance, PropertiesOfACorruptSheetOffersItsRemoval) {
  SheetSpec broken = Sheet(5, 1.0, 1.0);
  broken.corruptBody = true;
  const std::string path = Put(eds, "broken.kpe", SheetText(broken));
  Put(eds, "good.kpe", SheetText(Sheet(5, 2.0, 1.0)));
  auto plan = OpenPlan();
  int shown = 0;
  // The callback receives sheets that could be loaded. Its check for version 2.0 would fail if the
  // corrupt 1.0 sheet were ever passed to it.
  auto show = [&](const CEdsFile& sheet) {
    ++shown;
    EXPECT_EQ(sheet.GetSoftwareVersion(), 2.0);
  };
  EXPECT_EQ(plan->Properties(5, 2.0, show), CEdsMaintenance::EProperties::SHOWN);
  EXPECT_EQ(shown, 1);
  // A use left behind would make a later Remove of this sheet answer IN_USE.
  EXPECT_EQ(library.GetUseCount(eds + "good.kpe"), 0) << "released after showing";

  prompts.answers[MSG_SHEET_CORRUPT_REMOVE] = {IDNO, IDYES};
  EXPECT_EQ(plan->Properties(5, 1.0, show), CEdsMaintenance::EProperties::CORRUPT_KEPT);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(plan->Properties(5, 1.0, show), CEdsMaintenance::EProperties::CORRUPT_REMOVED);
  EXPECT_FALSE(fs::exists(path)) << "this removal is at once, as the message says";
  EXPECT_EQ(plan->Tree()[0].versions, std::vector<double>{2.0});
}

// CheckAll works on the disk at once and rescans the folder, while additions and removals wait for
// OK. The test shows that the rescan does not lose them.
TEST_F(Maintenance, CheckAllRemovesBadSheetsOnYesAndKeepsThePendingWork) {
  SheetSpec broken = Sheet(5, 1.0, 1.0);
  broken.corruptBody = true;
  const std::string bad = Put(eds, "broken.kpe", SheetText(broken));
  const std::string removed = Put(eds, "two.kpe", SheetText(Sheet(5, 2.0, 1.0)));
  const std::string added = Put(src, "new.kpe", SheetText(Sheet(6, 1.0, 1.0, "New Drive")));
  prompts.answers[MSG_FILES_ADDED_ON_EXIT] = {IDNO};
  prompts.answers[MSG_CONFIRM_REMOVE_FILE] = {IDYES};
  prompts.answers[MSG_INVALID_SHEETS_FOUND] = {IDYES};
  auto plan = OpenPlan();
  plan->AddFiles({added});
  plan->Remove(5, 2.0);
  EXPECT_EQ(plan->CheckAll(), std::vector<std::string>{bad});
  EXPECT_FALSE(fs::exists(bad));
  // After the rescan the tree still shows what OK will do.
  ASSERT_EQ(plan->Tree().size(), 1u);
  EXPECT_EQ(plan->Tree()[0].name, "New Drive");
  EXPECT_EQ(plan->PendingRemovals(), std::set<std::string>{removed});

  prompts.shown.clear();
  // The second run finds nothing bad, since the broken file went in the first, and reports that
  // all sheets are valid.
  EXPECT_TRUE(plan->CheckAll().empty());
  EXPECT_EQ(prompts.Numbers(), std::vector<int>{MSG_ALL_SHEETS_VALID});
}

// Six files fill the five sections. The third serves the same drive and version as the first with
// a lower EDS version, so it counts as unused; specification 1.0 is old, 9.0 unsupported, and the
// garbage text invalid.
TEST_F(Maintenance, ReportListsEverySheetWithSizeAndChecksum) {
  const std::string one = Put(eds, "a-one.kpe", SheetText(Sheet(5, 1.0, 2.0)));
  // The name differs from that of the other type 5 sheets, and the expected text has it on all
  // their lines: the report prints one name for a drive type, not the name inside each sheet.
  const std::string two = Put(eds, "b-two.kpe", SheetText(Sheet(5, 2.0, 1.0, "Doc Drive Mk2")));
  const std::string lost = Put(eds, "c-lost.kpe", SheetText(Sheet(5, 1.0, 1.0)));
  const std::string old = Put(eds, "d-old.kpe", SpecNumber(SheetText(Sheet(7, 1.0, 1.0)), "1.0"));
  const std::string bad = Put(eds, "e-bad.kpe", "garbage\n");
  const std::string odd = Put(eds, "f-odd.kpe", SpecNumber(SheetText(Sheet(7, 1.0, 1.0)), "9.0"));
  library.ScanFiles({one, two, lost, old, bad, odd});
  // Sizes and checksums worked out here, byte by byte.
  auto sum = [](const std::string& path) {
    int64_t s = 0;
    // Bytes from 128 up count as negative, so 0xC1 adds 193 - 256 = -63. The sum is kept in 64
    // bits and agrees with the report as long as it fits into 32.
    for (unsigned char c : ReadFile(path)) s += c < 128 ? c : c - 256;
    return std::to_string(s);
  };
  auto size = [](const std::string& path) { return std::to_string(ReadFile(path).size()); };
  const std::string heading = "Korvane Version " + GetProgramVersion() + " EDS Report - Generated 07-March-2026 09:05";
  const std::string expected =
      heading + "\r\n" + std::string(heading.size(), '=') + "\r\n\r\n" + "Working From - " + eds + "\r\n" +
      "EDS Parser Version 2.0\r\nKPF Parser Version 1.0\r\n\r\n"
      "Working Electronic data sheet files\r\n-----------------------------------\r\n"
      "Doc Drive Mk2\tSW Version-1.0\tEDS Version-2.0\tEDS Spec-2.0\tCreation Date 1-Jan-2024\tFile Size " +
      size(one) + " Bytes\tCheckSum " + sum(one) + "\r\n" +
      "Doc Drive Mk2\tSW Version-2.0\tEDS Version-1.0\tEDS Spec-2.0\tCreation Date 1-Jan-2024\tFile Size " + size(two) +
      " Bytes\tCheckSum " + sum(two) + "\r\n\r\n" +
      "Unused Electronic data sheet files\r\n----------------------------------\r\n"
      "Doc Drive Mk2\tSW Version-1.0\tEDS Version-1.0\tEDS Spec-2.0\tCreation Date 1-Jan-2024\tFile Size " +
      size(lost) + " Bytes\tCheckSum " + sum(lost) + "\r\n\t" + lost + "\r\n\r\n" +
      "Old Specification Electronic data sheet files\r\n---------------------------------------------\r\n" + old +
      "\r\n\r\n" + "Invalid Electronic data sheet files\r\n-----------------------------------\r\n" + bad + "\r\n\r\n" +
      "Unsupported Electronic data sheet files\r\n---------------------------------------\r\n" + odd + "\r\n";
  std::tm when{};
  // tm counts years from 1900 and months from 0, so 126 and 2 give the year and the March in the
  // heading. Passing the time in keeps the expected text fixed.
  when.tm_year = 126, when.tm_mon = 2, when.tm_mday = 7, when.tm_hour = 9, when.tm_min = 5;
  EXPECT_EQ(ComposeEdsReport(library, eds, GetProgramVersion(), when, "."), expected);

  // A display with a decimal comma shows the numbers with it.
  const std::string comma = ComposeEdsReport(library, eds, GetProgramVersion(), when, ",");
  // The separator is a parameter of the report, so this needs no change to the display setting.
  EXPECT_NE(comma.find("EDS Parser Version 2,0\r\nKPF Parser Version 1,0\r\n"), std::string::npos);
  EXPECT_NE(comma.find("\tSW Version-2,0\tEDS Version-1,0\tEDS Spec-2,0\t"), std::string::npos);
}

TEST_F(Maintenance, ReportAtOkShowsASheetRemovedBySameOkAsFileError) {
  Put(eds, "a.kpe", SheetText(Sheet(5, 1.0, 1.0)));
  Put(eds, "b.kpe", SheetText(Sheet(5, 2.0, 1.0)));
  prompts.answers[MSG_CONFIRM_REMOVE_FILE] = {IDYES};
  // A German display: the report is a file and keeps the point all the same.
  SetRadixText(",");
  auto plan = OpenPlan();
  // The library was scanned while b.kpe still existed, so the report lists it; by the time the
  // report is written the file is deleted, which gives FILE ERROR and checksum 0.
  plan->Remove(5, 2.0);
  plan->SetReportPath(tmp.File("report.txt"));
  const auto applied = plan->Apply();
  // The separator outlives the test and this fixture does not restore it, so it is set back before
  // the checks.
  SetRadixText(".");
  EXPECT_TRUE(applied.reportWritten);
  const std::string report = ReadFile(tmp.File("report.txt"));
  EXPECT_NE(report.find("SW Version-2.0\tEDS Version-1.0\tEDS Spec-2.0\tCreation Date 1-Jan-2024\tFILE ERROR\t"
                        "CheckSum 0\r\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("SW Version-1.0\tEDS Version-1.0\tEDS Spec-2.0\tCreation Date 1-Jan-2024\tFile Size "),
            std::string::npos);

  // A report that cannot be created says so.
  plan = OpenPlan();
  // The parent folder does not exist, so the file cannot be created. The plan has no other work,
  // which shows that Apply attempts the report even then.
  plan->SetReportPath(tmp.File("no-such-folder/report.txt"));
  EXPECT_TRUE(plan->Apply().reportFailed);
  EXPECT_EQ(prompts.Numbers().back(), MSG_CANNOT_OPEN_EDS_REPORT);
}

TEST_F(Maintenance, AfterOkTheRescannedLibraryOffersTheNewDrive) {
  Put(eds, "doc.kpe", SheetText(Sheet(5, 1.0, 1.0)));
  const std::string source = Put(src, "new.kpe", SheetText(Sheet(6, 1.0, 1.0, "New Drive")));
  prompts.answers[MSG_FILES_ADDED_ON_EXIT] = {IDNO};
  auto plan = OpenPlan();
  plan->AddFiles({source});
  // The tree shows the pending drive beside the installed one before anything is copied.
  ASSERT_EQ(plan->Tree().size(), 2u);
  EXPECT_EQ(plan->Tree()[1].name, "New Drive");
  plan->Apply();
  // The chooser reads the library, so the folder is scanned again after Apply and before the
  // chooser is built.
  library.Scan(eds);
  const CDriveChooserModel chooser(library, 0);
  ASSERT_EQ(chooser.Roots().size(), 2u);
  EXPECT_EQ(chooser.Roots()[1].text, "New Drive");
}
