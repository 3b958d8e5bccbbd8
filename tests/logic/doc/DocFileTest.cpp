// The document's file commands: New, Open, loading, recent files, Save, Save As, Close,
// Convert, Drive Info and All Default.
#include <gtest/gtest.h>

#include "DocTestSupport.h"
#include "FileAccess.h"
#include "MessageIds.h"
#include "ParamScaling.h"
#include "Strings.h"

using namespace korvane;
using namespace korvane::testing;

namespace {

// Replaces the first occurrence of `what` in a file's text.
void EditFile(const std::string& path, const std::string& what, const std::string& with) {
  // The whole file is read, edited in memory and written back, so the edit must match the text as
  // saved, brackets, tabs and line ends included.
  std::string text = ReadText(path);
  const size_t at = text.find(what);
  // In a void helper this assertion leaves only the helper: the file stays unedited, the failure
  // is recorded, and the calling test carries on with its next line.
  ASSERT_NE(at, std::string::npos) << what;
  text.replace(at, what.size(), with);
  WriteText(path, text);
}

// Answers the drive information form as OK with the fields as they were offered. Queued wherever a
// save must get past the form without altering the set.
bool OkWithoutChange(CDriveInfoForm&) { return true; }

}  // namespace

TEST_F(DocFixture, NewMakesAnUntitledModifiedSetAndPreselectsTheCurrentDriveNextTime) {
  // Answers are queued before the command runs, since the command asks for them while it runs.
  // Here the chooser returns drive type 5 with software version 2.0.
  prompts.chooserAnswers.push_back(DriveIdentity{5, 2, 2.0});
  ASSERT_TRUE(doc->Files().OnNew());
  ASSERT_TRUE(doc->HasSet());
  EXPECT_EQ(prompts.chooserRequests[0].caption, "New Parameter File");
  EXPECT_FALSE(prompts.chooserRequests[0].initial.has_value());
  // Kept as a pointer so that later steps can tell the same set from an equal one built again.
  const CParamSet* set = doc->GetParamSet();
  EXPECT_EQ(set->GetFileInfo().GetIdentity(), (DriveIdentity{5, 2, 2.0}));
  EXPECT_FALSE(set->IsDescribed());
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->GetPath(), "");
  EXPECT_EQ(doc->GetTitle(), "Untitled");
  EXPECT_EQ(view.Count(HINT_SET_REPLACED), 1);
  EXPECT_EQ(frame.setReplacements, 1);

  // The unsaved set is offered for saving first; "No" goes on, a cancelled chooser keeps it.
  prompts.answers[MSG_SAVE_CHANGES] = {IDNO};
  // An empty optional is the chooser closed with Cancel.
  prompts.chooserAnswers.push_back(std::nullopt);
  EXPECT_FALSE(doc->Files().OnNew());
  ASSERT_EQ(prompts.chooserRequests.size(), 2u);
  EXPECT_EQ(prompts.chooserRequests[1].initial, (DriveIdentity{5, 2, 2.0}));
  // Answering No does not yet discard the set: it is replaced only once a drive has been chosen,
  // so cancelling here leaves the same object, still modified.
  EXPECT_EQ(doc->GetParamSet(), set);
  EXPECT_TRUE(doc->IsModified());

  // Cancel in the save question stops before the chooser.
  prompts.answers[MSG_SAVE_CHANGES] = {IDCANCEL};
  EXPECT_FALSE(doc->Files().OnNew());
  // The count is still 2, so the chooser was not opened a third time.
  EXPECT_EQ(prompts.chooserRequests.size(), 2u);
}

TEST_F(DocFixture, NewForAnUnknownDriveLeavesTheOpenSetAlone) {
  const std::string path = SavedFile("keep.kpf");
  // A loaded file gives the document a set, a path and a clear modified flag, so the checks below
  // can show that the failed New touched none of the three.
  ASSERT_TRUE(doc->Files().LoadPath(path));
  const CParamSet* before = doc->GetParamSet();
  prompts.chooserAnswers.push_back(DriveIdentity{8, 1, 1.0});  // its sheet cannot be read
  EXPECT_FALSE(doc->Files().OnNew());
  EXPECT_EQ(prompts.Numbers().back(), MSG_CORRUPT_SHEET);
  EXPECT_EQ(doc->GetParamSet(), before);
  EXPECT_EQ(doc->GetPath(), path);
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocFixture, OpenLoadsTheFileAndRemembersItsDirectory) {
  const std::string path = SavedFile("pump.kpf", {5, 2, 2.5});
  // Cleared so that no save question comes before the Open dialog.
  doc->SetModifiedFlag(false);
  prompts.openAnswers.push_back(path);
  ASSERT_TRUE(doc->Files().OnOpen());
  // The filter holds pairs of label and pattern separated by bars, with a double bar at the end.
  EXPECT_EQ(prompts.openRequests[0].first, "Korvane Parameter files (*.kpf)|*.kpf||");
  // With no directory remembered yet, the dialog starts in the current one.
  EXPECT_EQ(prompts.openRequests[0].second, "./*.kpf");
  EXPECT_EQ(doc->GetPath(), path);
  EXPECT_EQ(doc->GetTitle(), "pump.kpf");
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(doc->GetParamSet()->IsDescribed());
  EXPECT_EQ(doc->GetParamSet()->GetFileInfo().GetIdentity(), (DriveIdentity{5, 2, 2.5}));
  // The directory is stored without a trailing slash; the next Open adds the slash and the pattern
  // itself.
  EXPECT_EQ(settings.GetString("UserSettings", "LastLoadKPFDir", ""), files.Path());
  EXPECT_EQ(doc->Files().RecentFiles().Entries().front(), path);
  EXPECT_EQ(frame.titles.back().documentTitle, "pump.kpf");

  // The next Open starts in that directory; Cancel changes nothing.
  prompts.openAnswers.push_back(std::nullopt);
  EXPECT_FALSE(doc->Files().OnOpen());
  EXPECT_EQ(prompts.openRequests[1].second, files.Path() + "/*.kpf");
  EXPECT_EQ(doc->GetPath(), path);
}

TEST_F(DocFixture, FailedLoadsShowTheirMessageAndKeepTheDocument) {
  const std::string good = SavedFile("good.kpf");
  // Each case turns a loadable file into one that fails at a different check, so that each kind of
  // failure is tied to its own message.
  struct Case {
    const char* name;
    std::string what, with;  // edit of a good file; empty `what` writes `with` as the file
    int message;
  } cases[] = {
      {"text.kpf", "", "hello, not a parameter file", MSG_NOT_A_PARAM_FILE},
      {"spec11.kpf", "KPFSpecNumber=[1.0]", "KPFSpecNumber=[1.1]", MSG_UNSUPPORTED_FILE},
      {"sheetformat.kpf", "EDSSpecNumber=[2.0]", "EDSSpecNumber=[3.0]", MSG_UNSUPPORTED_FILE},
      {"missing.kpf", "[1.01]\t[AccelTime]\t=\t[5.0]\t[s]\r\n", "", MSG_FILE_CORRUPT},
      {"unknowntype.kpf", "DriveTypeNumber=[5]", "DriveTypeNumber=[7]", MSG_NO_SHEET_FOR_FILE},
      {"corruptsheet.kpf", "DriveTypeNumber=[5]", "DriveTypeNumber=[8]", MSG_CORRUPT_SHEET},
  };
  // The file being worked on: modified, with a path.
  ASSERT_TRUE(doc->Files().LoadPath(good));
  // An unsaved value that differs from the default of 5.0. If a failed load replaced or reset the
  // set, 7.5 would be gone.
  ASSERT_TRUE(doc->ApplyUserValue("AccelTime", 7.5));
  const CParamSet* before = doc->GetParamSet();
  for (const Case& c : cases) {
    const std::string path = files.File(c.name);
    if (c.what.empty()) {
      WriteText(path, c.with);
    } else {
      // Every case starts again from the good text, so only its own edit can be the reason for the
      // failure.
      WriteText(path, ReadText(good));
      EditFile(path, c.what, c.with);
      // Removing the AccelTime line leaves one parameter fewer than the file declares. The count
      // is lowered from 7 to 6 to agree, so what the loader meets is a missing parameter and not a
      // wrong count.
      if (std::string(c.name) == "missing.kpf") EditFile(path, "ParamCount=[7]", "ParamCount=[6]");
    }
    prompts.shown.clear();
    EXPECT_FALSE(doc->Files().LoadPath(path)) << c.name;
    // The whole list is compared: one message and nothing else. LoadPath therefore puts no save
    // question here, although the document is modified.
    ASSERT_EQ(prompts.Numbers(), std::vector<int>{c.message}) << c.name;
    // The message names the file (the missing-sheet one names the drive instead).
    if (c.message != MSG_NO_SHEET_FOR_FILE) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // More detail may follow the quoted path.
      EXPECT_EQ(prompts.shown[0].box.text.rfind(LoadString(c.message) + "\n\n'" + path + "'", 0), 0u)
          << c.name << ": " << prompts.shown[0].box.text;
    }
    EXPECT_EQ(doc->GetParamSet(), before) << c.name;
    EXPECT_EQ(doc->GetPath(), good) << c.name;
    EXPECT_TRUE(doc->IsModified()) << c.name;
    EXPECT_DOUBLE_EQ(doc->GetParamSet()->GetValue("AccelTime"), 7.5) << c.name;
  }
  // A file that is not there at all.
  prompts.shown.clear();
  EXPECT_FALSE(doc->Files().LoadPath(files.File("absent.kpf")));
  // A file that cannot be read gets another message than one whose text is not a parameter file.
  EXPECT_EQ(prompts.Numbers(), std::vector<int>{MSG_PARSE_FILE_ERROR});
  EXPECT_EQ(doc->GetParamSet(), before);
}

TEST_F(DocFixture, MissingSheetMessageDescribesTheDrive) {
  const std::string path = SavedFile("other.kpf", {5, 2, 1.0});
  // The drive type stays known and only the software version changes, to one without a sheet. This
  // is the other way to a missing sheet besides the unknown type 7 in the failed loads.
  EditFile(path, "SoftwareVersion=[1.0]", "SoftwareVersion=[4.5]");
  EXPECT_FALSE(doc->Files().LoadPath(path));
  ASSERT_EQ(prompts.shown.size(), 1u);
  // Compared in full: the drive's description follows the message text directly, and no path is
  // added.
  EXPECT_EQ(prompts.shown[0].box.text, LoadString(MSG_NO_SHEET_FOR_FILE) + "Large 1.5 SW4.5");
  EXPECT_EQ(prompts.shown[0].box.icon, EMessageIcon::ERROR);
}

TEST_F(DocFixture, LoadRefusedByTheViewKeepsTheDocument) {
  const std::string path = SavedFile("view.kpf");
  doc->SetModifiedFlag(false);
  const CParamSet* before = doc->GetParamSet();
  // The file itself is good; the load fails because the view turns the sheet down. The document
  // must then still hold its old set, as if nothing had been read.
  view.acceptSheets = false;
  EXPECT_FALSE(doc->Files().LoadPath(path));
  EXPECT_EQ(doc->GetParamSet(), before);
  EXPECT_EQ(doc->GetPath(), "");
  // A file joins the recent list only when its load succeeds. The list being empty also shows that
  // SavedFile adds nothing to it.
  EXPECT_TRUE(doc->Files().RecentFiles().Entries().empty());
}

TEST_F(DocFixture, OlderOrNewerSheetVersionOffersConversion) {
  // The library's sheet has version 1.0, so a file naming 0.5 is older and one naming 2.0 newer.
  // The cancelled case comes last because the check after the loop needs a document without a set.
  struct Case {
    const char* fileVersion;
    int question;
    int answer;
  } cases[] = {{"0.5", MSG_SHEET_VERSION_LOWER, IDOK},
               {"2.0", MSG_SHEET_VERSION_HIGHER, IDOK},
               {"0.5", MSG_SHEET_VERSION_LOWER, IDCANCEL}};
  for (const Case& c : cases) {
    ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 2, 2.0}));
    // The closing bracket also ends a field in the file format, so this description shows that
    // such a character survives saving, loading and conversion.
    doc->GetParamSet()->GetFileInfo().description = "Press line]2";
    ASSERT_TRUE(doc->ApplyUserValue("AccelTime", 12.3));
    const std::string path = files.File("versions.kpf");
    ASSERT_TRUE(doc->Files().SaveToPath(path));
    EditFile(path, "EDSVersion=[1.0]", std::string("EDSVersion=[") + c.fileVersion + "]");
    // With the flag clear, OnClose has nothing to ask. Closing first means that a set found after
    // the load can only have come from the load.
    doc->SetModifiedFlag(false);
    ASSERT_TRUE(doc->Files().OnClose());
    prompts.shown.clear();
    prompts.answers[c.question] = {c.answer};
    const bool loaded = doc->Files().LoadPath(path);
    ASSERT_EQ(prompts.Numbers(), std::vector<int>{c.question});
    EXPECT_EQ(prompts.shown[0].box.flags, MB_OKCANCEL);
    if (c.answer != IDOK) {
      EXPECT_FALSE(loaded);
      EXPECT_FALSE(doc->HasSet());
      continue;
    }
    ASSERT_TRUE(loaded);
    const CParamSet* set = doc->GetParamSet();
    // The converted set differs from the file on disk, so it counts as modified from the start,
    // while the path stays that of the file.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPath(), path);
    // The set now carries the version of the library's sheet, not the 0.5 or 2.0 written in the
    // file.
    EXPECT_DOUBLE_EQ(set->GetFileInfo().dataSheetVersion, 1.0);
    EXPECT_EQ(set->GetFileInfo().description, "Press line]2");
    EXPECT_EQ(set->GetFileInfo().GetIdentity(), (DriveIdentity{5, 2, 2.0}));
    EXPECT_DOUBLE_EQ(set->GetValue("AccelTime"), 12.3);
    // The file conversion is reported, and stays at hand while the file is open.
    ASSERT_FALSE(prompts.reports.empty());
    EXPECT_TRUE(prompts.reports.back().first.fromFile);
    // AccelTime has the divider 10, so 12.3 is raw 123. It fits the new sheet and is carried over
    // without being limited.
    EXPECT_EQ(prompts.reports.back().first.Find("AccelTime")->action, EConvertAction::CARRIED);
    EXPECT_NE(doc->GetConversionRecord(), nullptr);
  }
  // Every sheet acquired on the way was given back.
  ASSERT_FALSE(doc->HasSet());
  std::string sheetPath;
  ASSERT_TRUE(library.GetSheetPath(5, 2.0, sheetPath));
  // A set holds its sheet in use while it lives. A count above zero here would mean that a load,
  // whether converted or cancelled, kept a sheet after its set was gone.
  EXPECT_EQ(library.GetUseCount(sheetPath), 0);
}

TEST_F(DocFixture, RecentFilesKeepFiveAndDropOneThatFailsToLoad) {
  std::vector<std::string> paths;
  // Six files for five places: the first one, paths[0], must fall off the end.
  for (int i = 0; i < 6; ++i) {
    paths.push_back(SavedFile("r" + std::to_string(i) + ".kpf"));
    doc->SetModifiedFlag(false);
    ASSERT_TRUE(doc->Files().LoadPath(paths.back()));
  }
  ASSERT_EQ(doc->Files().RecentFiles().Entries(),
            (std::vector<std::string>{paths[5], paths[4], paths[3], paths[2], paths[1]}));
  // Reopening an entry moves it to the front.
  ASSERT_TRUE(doc->Files().OpenRecent(3));
  // Positions count from 0, so entry 3 of 5, 4, 3, 2, 1 is paths[2]. Moving it to the front gives
  // 2, 5, 4, 3, 1.
  EXPECT_EQ(doc->Files().RecentFiles().Entries().front(), paths[2]);
  // A file that has gone leaves the list.
  std::filesystem::remove(paths[4]);
  // After that move, entry 2 is paths[4], the file just removed. The failed load takes it out and
  // the others close up to 2, 5, 3, 1.
  EXPECT_FALSE(doc->Files().OpenRecent(2));
  EXPECT_EQ(prompts.Numbers().back(), MSG_PARSE_FILE_ERROR);
  EXPECT_EQ(doc->Files().RecentFiles().Entries(), (std::vector<std::string>{paths[2], paths[5], paths[3], paths[1]}));
  // The failed reopening leaves the document on the file it had open.
  EXPECT_EQ(doc->GetPath(), paths[2]);
  // The list outlives the document.
  MakeDoc();
  // The new document has the same four entries in the same order, so the dropped file does not
  // come back.
  EXPECT_EQ(doc->Files().RecentFiles().Entries(), (std::vector<std::string>{paths[2], paths[5], paths[3], paths[1]}));
}

TEST_F(DocFixture, SaveAsNamingRules) {
  // Only the exact lower-case endings count. "PLANT.KPF" and "notes.TXT" are taken as names
  // without a known ending and get ".kpf" added, while "report.txt" is kept and selects the text
  // report.
  struct Case {
    std::string typed;
    std::string written;
    bool becomesPath;
  } cases[] = {
      {"plant", "plant.kpf", true},   {"report.txt", "report.txt", false},  {"PLANT.KPF", "PLANT.KPF.kpf", true},
      {"unit.kpf", "unit.kpf", true}, {"notes.TXT", "notes.TXT.kpf", true},
  };
  for (const Case& c : cases) {
    // Each case needs a document without a path and with a set not yet described, so the last one
    // is let go and a fresh one made.
    doc = nullptr;
    MakeDoc();
    ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
    doc->GetParamSet()->GetFileInfo().description = "Fan 7";
    // The set is new, so Save As first shows the drive information form, which needs an answer
    // before the file dialog can come.
    prompts.driveInfoEdits.push_back(OkWithoutChange);
    prompts.saveAnswers.push_back(files.File(c.typed));
    ASSERT_TRUE(doc->Files().OnSaveAs()) << c.typed;
    const std::string written = files.File(c.written);
    ASSERT_TRUE(std::filesystem::exists(written)) << c.typed;
    if (c.becomesPath) {
      EXPECT_EQ(doc->GetPath(), written);
      EXPECT_FALSE(doc->IsModified());
      EXPECT_EQ(doc->Files().RecentFiles().Entries().front(), written);
      EXPECT_EQ(settings.GetString("UserSettings", "LastSaveKPFDir", ""), files.Path());
      // A parameter file opens with a comment banner; the text is checked from position 0, so
      // nothing may stand before it.
      EXPECT_EQ(ReadText(written).rfind("//=====================================================\r\n//    Korvane ", 0),
                0u);
    } else {
      // Writing a report is an export: the document gets no path from it and its changes still
      // count as unsaved.
      EXPECT_EQ(doc->GetPath(), "") << c.typed;
      EXPECT_TRUE(doc->IsModified()) << c.typed;
      EXPECT_EQ(ReadText(written).rfind("Fan 7\r\n", 0), 0u);  // a report starts with the description
      // The recent list lasts from one case to the next, so it may already hold files of earlier
      // cases. What matters is that the report is not at its front.
      EXPECT_TRUE(doc->Files().RecentFiles().Entries().empty() ||
                  doc->Files().RecentFiles().Entries().front() != written);
    }
  }
  // Request 0 belongs to the first case, when no save directory had been stored. Later cases may
  // start elsewhere and are not compared.
  EXPECT_EQ(prompts.saveRequests[0].first, "Korvane Parameter files (*.kpf)|*.kpf|Text Files (*.txt)|*.txt||");
  EXPECT_EQ(prompts.saveRequests[0].second, "./*.kpf");
}

TEST_F(DocFixture, SaveOfANewSetAsksForTheDriveInformationOnce) {
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  // The check runs inside the form's answer, so it sees the state at that very moment. Testing the
  // order after OnSave had returned would be too late.
  prompts.driveInfoEdits.push_back([this](CDriveInfoForm& form) {
    EXPECT_TRUE(prompts.saveRequests.empty());  // before the file dialog
    form.driveName = "Conveyor";
    return true;
  });
  prompts.saveAnswers.push_back(files.File("conveyor"));
  ASSERT_TRUE(doc->Files().OnSave());
  EXPECT_EQ(doc->GetPath(), files.File("conveyor.kpf"));
  EXPECT_TRUE(doc->GetParamSet()->IsDescribed());
  // The name typed in the form is what the file stores as its description.
  EXPECT_NE(ReadText(doc->GetPath()).find("Description=[Conveyor]"), std::string::npos);

  // Later saves go to the path; a later Save As does not ask again.
  ASSERT_TRUE(doc->ApplyUserValue("AccelTime", 9.9));
  // No file dialog answer is queued for this save, because the document has a path by now.
  ASSERT_TRUE(doc->Files().OnSave());
  EXPECT_FALSE(doc->IsModified());
  prompts.saveAnswers.push_back(files.File("copy.kpf"));
  ASSERT_TRUE(doc->Files().OnSaveAs());
  // One form for three saves: once the set is described, neither Save nor Save As asks again.
  EXPECT_EQ(prompts.driveInfoForms.size(), 1u);
  EXPECT_EQ(doc->GetPath(), files.File("copy.kpf"));
  // Save As of a named file starts at that file.
  EXPECT_EQ(prompts.saveRequests.back().second, files.File("conveyor.kpf"));
}

TEST_F(DocFixture, CancelledDriveInformationAbandonsTheSave) {
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  prompts.driveInfoEdits.push_back([](CDriveInfoForm& form) {
    // The form is changed before it is cancelled. The set's own information must stay as it was,
    // so it may take over the fields only after OK.
    form.driveName = "typed but cancelled";
    return false;
  });
  EXPECT_FALSE(doc->Files().OnSaveAs());
  // Cancelling the form ends the command before the file dialog is reached.
  EXPECT_TRUE(prompts.saveRequests.empty());
  EXPECT_FALSE(doc->GetParamSet()->IsDescribed());
  EXPECT_EQ(doc->GetParamSet()->GetFileInfo().description, "");
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocFixture, FailedSaveShowsFileErrorAndKeepsTheDocument) {
  const std::string path = SavedFile("kept.kpf");
  ASSERT_TRUE(doc->Files().LoadPath(path));
  ASSERT_TRUE(doc->ApplyUserValue("AccelTime", 3.3));
  const std::string before = ReadText(path);
  const std::string lastModified = doc->GetParamSet()->GetFileInfo().lastModified;
  // The directory does not exist, so the file cannot be created and the write itself fails.
  prompts.saveAnswers.push_back(files.File("no/such/dir/x.kpf"));
  EXPECT_FALSE(doc->Files().OnSaveAs());
  EXPECT_EQ(prompts.Numbers().back(), MSG_FILE_ERROR);
  EXPECT_EQ(prompts.shown.back().box.text,
            LoadString(MSG_FILE_ERROR) + "\n\n'" + files.File("no/such/dir/x.kpf") + "'");
  // The path must not move to the failed name, or the next Save would go there instead of to the
  // file in use.
  EXPECT_EQ(doc->GetPath(), path);
  EXPECT_TRUE(doc->IsModified());
  // A save that did not happen must leave no trace in the set, its time of last change included.
  EXPECT_EQ(doc->GetParamSet()->GetFileInfo().lastModified, lastModified);
  EXPECT_EQ(ReadText(path), before);
}

// Another program writing the file holds its lock: the window does not wait for it (it
// never sleeps) but says so, and the file stays as that program leaves it. A program may
// have Save As make only new files.
TEST_F(DocFixture, SavesMeetOtherWritersOfTheFile) {
  const std::string path = SavedFile("shared.kpf");
  ASSERT_TRUE(doc->Files().LoadPath(path));
  ASSERT_TRUE(doc->ApplyUserValue("AccelTime", 3.3));
  const std::string before = ReadText(path);
  {
    CFileLock other;
    // The lock is held by a second object for the length of this block. It is given up at the
    // closing brace, which lets the same OnSave succeed right afterwards.
    ASSERT_TRUE(other.Acquire(path, 0).Ok());
    prompts.shown.clear();
    EXPECT_FALSE(doc->Files().OnSave());
    ASSERT_EQ(prompts.Numbers(), std::vector<int>{MSG_OPEN_FOR_WRITING});
    // The path is followed by the reason, so the user can tell a file in use from one that cannot
    // be opened.
    EXPECT_EQ(prompts.shown[0].box.text,
              LoadString(MSG_OPEN_FOR_WRITING) + "\n\n'" + path + "': " + LoadString(STR_FILE_BEING_WRITTEN));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ReadText(path), before);
  }
  EXPECT_TRUE(doc->Files().OnSave());
  EXPECT_NE(ReadText(path), before);

  const std::string taken = files.File("taken.kpf");
  WriteText(taken, "someone else's");
  // From here on, Save As refuses a name that already exists. The refusal uses the same message
  // number as the locked file and leaves the existing text alone.
  doc->Files().SetSaveRules({0, true});
  prompts.shown.clear();
  prompts.saveAnswers.push_back(taken);
  EXPECT_FALSE(doc->Files().OnSaveAs());
  EXPECT_EQ(prompts.Numbers(), std::vector<int>{MSG_OPEN_FOR_WRITING});
  EXPECT_EQ(ReadText(taken), "someone else's");
  EXPECT_EQ(doc->GetPath(), path);
  // The rule is still in force; a name that is not taken passes it and becomes the document's
  // path.
  prompts.saveAnswers.push_back(files.File("fresh.kpf"));
  EXPECT_TRUE(doc->Files().OnSaveAs());
  EXPECT_EQ(doc->GetPath(), files.File("fresh.kpf"));
}

TEST_F(DocFixture, SaveModifiedAsksAndCanAbortOutstandingRequests) {
  const std::string path = SavedFile("busy.kpf");
  ASSERT_TRUE(doc->Files().LoadPath(path));
  Connect();
  ASSERT_TRUE(doc->ApplyUserValue("AccelTime", 4.4));
  // While the channel is held, the queued read cannot finish, so the drive stays busy for as long
  // as the test needs.
  channel->Hold();
  ASSERT_TRUE(doc->Drive().QueueRead("Ratio"));
  ASSERT_TRUE(doc->Drive().IsBusy());

  // Yes, then Cancel in the abort question: nothing is saved or closed.
  prompts.answers[MSG_SAVE_CHANGES] = {IDYES};
  // Two questions follow each other: first whether to save, then whether to abort the requests.
  // Cancel in the second undoes the Yes given in the first.
  prompts.answers[MSG_ABORT_COMMS_TASKS] = {IDCANCEL};
  EXPECT_FALSE(doc->Files().OnClose());
  EXPECT_TRUE(doc->HasSet());
  // The read is still queued: Cancel must not have dropped any request.
  EXPECT_EQ(doc->Drive().PendingReads().size(), 1u);

  // The question names the file.
  ASSERT_FALSE(prompts.shown.empty());
  EXPECT_EQ(prompts.shown.front().number, MSG_SAVE_CHANGES);
  EXPECT_EQ(prompts.shown.front().box.text,
            "Save changes to parameter file?\n" + path.substr(path.find_last_of('/') + 1));

  // Yes and OK: the requests are dropped, the file saved, the set closed.
  prompts.answers[MSG_SAVE_CHANGES] = {IDYES};
  prompts.answers[MSG_ABORT_COMMS_TASKS] = {IDOK};
  EXPECT_TRUE(doc->Files().OnClose());
  // Released only after the close, so closing cannot have waited for the drive to answer.
  channel->Release();
  EXPECT_FALSE(doc->HasSet());
  EXPECT_FALSE(doc->Drive().IsBusy());
  EXPECT_TRUE(doc->Drive().PendingReads().empty());
  EXPECT_NE(ReadText(path).find("[AccelTime]\t=\t[4.4]"), std::string::npos);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->GetTitle(), "Untitled");
  // The list has not been cleared since the first attempt, so entry 0 is still its save question,
  // with Yes, No and Cancel.
  EXPECT_EQ(prompts.shown[0].box.flags, MB_YESNOCANCEL);
}

TEST_F(DocFixture, SaveModifiedInTheStatusWindowDoesNotAskAboutRequests) {
  const std::string path = SavedFile("status.kpf");
  ASSERT_TRUE(doc->Files().LoadPath(path));
  // Register 41003 is Ratio. The drive answers with 2, which is also its default, once the held
  // read is let through.
  driveValues[41003] = 2;
  Connect();
  ASSERT_TRUE(doc->ApplyUserValue("AccelTime", 4.5));
  channel->Hold();
  ASSERT_TRUE(doc->Drive().QueueRead("Ratio"));
  // With the parameter window not in front, saving leaves the requests to the drive running, so
  // there is nothing to ask about them.
  frame.paramWindow = false;
  prompts.answers[MSG_SAVE_CHANGES] = {IDYES};
  EXPECT_TRUE(doc->Files().SaveModified());
  EXPECT_EQ(prompts.Numbers(), std::vector<int>{MSG_SAVE_CHANGES});
  EXPECT_TRUE(doc->Drive().IsBusy());
  // Lets the held read finish and its completion be handled before the test ends.
  channel->Release();
  DrainCompletions();
}

TEST_F(DocFixture, AllDefaultLeavesTheModifiedFlag) {
  const std::string path = SavedFile("defaults.kpf");
  ASSERT_TRUE(doc->Files().LoadPath(path));
  // Written straight to the set, past the document, so the modified flag stays clear and only
  // OnAllDefault could raise it.
  doc->GetParamSet()->SetValueFromUser("AccelTime", 99.0);  // a change the document did not see
  ASSERT_FALSE(doc->IsModified());
  doc->OnAllDefault();
  // The sheet's default is raw 50, which the divider 10 turns into 5.0.
  EXPECT_DOUBLE_EQ(doc->GetParamSet()->GetValue("AccelTime"), 5.0);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(view.Count(HINT_REDRAW_ALL), 1);
}

TEST_F(DocFixture, UserValuesAndSelectedDefaultsMarkTheDocument) {
  const std::string path = SavedFile("values.kpf");
  ASSERT_TRUE(doc->Files().LoadPath(path));
  // Drops the hints sent by the load, so the lists compared below hold only those of the steps
  // under test.
  view.hints.clear();
  // Returns whether the value changed. An equal value is no change: no flag and no hint.
  EXPECT_FALSE(doc->ApplyUserValue("AccelTime", 5.0));  // already the value
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(doc->ApplyUserValue("AccelTime", 6.0));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(view.hints, (std::vector<std::pair<int, std::string>>{{HINT_VALUE_CHANGED, "AccelTime"}}));

  doc->SetModifiedFlag(false);
  view.hints.clear();
  doc->SetSelectedDefaults({"Ratio", "AccelTime"});
  EXPECT_TRUE(doc->IsModified());
  // Ratio still has its default, so only AccelTime, going from 6.0 back to 5.0, is reported to the
  // view.
  EXPECT_EQ(view.hints, (std::vector<std::pair<int, std::string>>{{HINT_VALUE_CHANGED, "AccelTime"}}));
  doc->SetModifiedFlag(false);
  doc->SetSelectedDefaults({"Ratio"});
  // When every selected parameter already has its default, nothing changes and the flag stays
  // clear.
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocFixture, DriveInfoCommandMarksOnlyARealChange) {
  const std::string path = SavedFile("info.kpf");
  ASSERT_TRUE(doc->Files().LoadPath(path));
  // OK alone is not a change; the document is marked only when a field differs afterwards.
  prompts.driveInfoEdits.push_back(OkWithoutChange);
  doc->Files().OnDriveInfo();
  EXPECT_FALSE(doc->IsModified());
  prompts.driveInfoEdits.push_back([](CDriveInfoForm& f) {
    f.motorWiring = "Star-ish";
    return true;
  });
  // Counted before the command, so that the larger number afterwards shows the window title was
  // set again.
  const size_t titles = frame.titles.size();
  doc->Files().OnDriveInfo();
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->GetParamSet()->GetFileInfo().motorWiring, "Star-ish");
  EXPECT_GT(frame.titles.size(), titles);
}

TEST_F(DocFixture, ConvertKeepsTheDescriptionAndDatesAndThePath) {
  const std::string path = SavedFile("convert.kpf", {5, 1, 1.0});
  ASSERT_TRUE(doc->Files().LoadPath(path));
  CParamFileInfo& old = doc->GetParamSet()->GetFileInfo();
  old.description = "Mixer";
  old.location = "Hall 2\r\nBay 4";
  old.lastFromDrive = "3-March-2024 10:00";
  // Copied rather than referred to: `old` points into the set that the conversion replaces and
  // must not be used after OnConvert.
  const std::string created = old.creationDate;
  ASSERT_TRUE(doc->ApplyUserValue("AccelTime", 20.0));
  prompts.chooserAnswers.push_back(DriveIdentity{5, 2, 2.0});
  ASSERT_TRUE(doc->Files().OnConvert());
  EXPECT_EQ(prompts.chooserRequests[0].caption, "Convert Parameter File To...");
  // The chooser starts at the present type and model but with version 0.0, unlike New, which
  // offers the full identity.
  EXPECT_EQ(prompts.chooserRequests[0].initial, (DriveIdentity{5, 1, 0.0}));
  const CParamSet* set = doc->GetParamSet();
  EXPECT_EQ(set->GetFileInfo().GetIdentity(), (DriveIdentity{5, 2, 2.0}));
  EXPECT_EQ(set->GetFileInfo().description, "Mixer");
  EXPECT_EQ(set->GetFileInfo().location, "Hall 2\r\nBay 4");
  EXPECT_EQ(set->GetFileInfo().lastFromDrive, "3-March-2024 10:00");
  EXPECT_EQ(set->GetFileInfo().creationDate, created);
  EXPECT_DOUBLE_EQ(set->GetValue("AccelTime"), 20.0);
  EXPECT_TRUE(doc->IsModified());
  // The converted set keeps the file's path, so a plain Save would write the new form over that
  // file.
  EXPECT_EQ(doc->GetPath(), path);

  // Cancel in the chooser converts nothing.
  prompts.chooserAnswers.push_back(std::nullopt);
  EXPECT_FALSE(doc->Files().OnConvert());
  EXPECT_EQ(doc->GetParamSet(), set);
}

TEST_F(DocFixture, EachConversionReportsWhatItDidUntilSwitchedOff) {
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  // The limit of 600 is raw 6000 divided by 10. The user's value is accepted above it; it is the
  // conversion that brings it into range.
  ASSERT_TRUE(doc->ApplyUserValue("AccelTime", 700.0));  // above the maximum of 600
  EXPECT_EQ(doc->GetConversionRecord(), nullptr);
  // The report comes with the converted set in place, the box clear; the user ticks it.
  prompts.chooserAnswers.push_back(DriveIdentity{5, 2, 2.0});
  prompts.reportAnswers.push_back(true);
  ASSERT_TRUE(doc->Files().OnConvert());
  ASSERT_EQ(prompts.reports.size(), 1u);
  // The second member is the state of the box when the report opened, not the user's answer.
  EXPECT_FALSE(prompts.reports[0].second);
  // Refers into the list of reports, so it is used only before the next report is added, which
  // could move the entries.
  const CConversionRecord& record = prompts.reports[0].first;
  ASSERT_NE(record.Find("AccelTime"), nullptr);
  EXPECT_EQ(record.Find("AccelTime")->action, EConvertAction::CLAMPED);
  EXPECT_DOUBLE_EQ(record.Find("AccelTime")->destination->value, doc->GetParamSet()->GetValue("AccelTime"));
  // The fallback is 1, so a setting that was never written could not pass for the expected 0. The
  // later check for 1 uses the fallback 0 for the same reason.
  EXPECT_EQ(settings.GetInt(kDocSettingsSection, kShowConversionReportSetting, 1), 0);
  ASSERT_NE(doc->GetConversionRecord(), nullptr);
  EXPECT_EQ(doc->GetConversionRecord()->entries, record.entries);

  // Switched off: the next conversion shows nothing, the File menu still shows it, with the
  // box ticked; clearing it there switches the report back on.
  prompts.chooserAnswers.push_back(DriveIdentity{5, 1, 1.0});
  // This conversion also makes a record, although no report is shown. The menu command below
  // displays that newer record.
  ASSERT_TRUE(doc->Files().OnConvert());
  EXPECT_EQ(prompts.reports.size(), 1u);
  prompts.reportAnswers.push_back(false);
  doc->Files().OnConversionReport();
  ASSERT_EQ(prompts.reports.size(), 2u);
  EXPECT_TRUE(prompts.reports[1].second);
  EXPECT_EQ(prompts.reports[1].first.entries, doc->GetConversionRecord()->entries);
  EXPECT_EQ(settings.GetInt(kDocSettingsSection, kShowConversionReportSetting, 0), 1);

  // Another set has no conversion behind it.
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  EXPECT_EQ(doc->GetConversionRecord(), nullptr);
  doc->Files().OnConversionReport();
  // Without a record the command shows nothing, so the count stays at 2.
  EXPECT_EQ(prompts.reports.size(), 2u);
}
