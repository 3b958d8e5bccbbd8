// What happens when no data sheet fits a drive, and the drive chooser's tree.
#include <gtest/gtest.h>

#include "DocTestSupport.h"
#include "DriveChooser.h"
#include "MessageIds.h"
#include "ProgramVersion.h"

using namespace korvane;
using namespace korvane::testing;

// An exact match or the smallest distance wins: for 2.3 the distances to 2.0, 2.5 and 3.0 are 0.3,
// 0.2 and 0.7, so index 2. At 2.5 between 2.0 and 3.0 both are 0.5 away and the higher one is
// taken. A drive outside the range gets the end entry, and an empty list gives -1, which callers
// must not use as an index.
TEST(NearestVersion, PicksTheClosestAndTheHigherOnATie) {
  struct Case {
    std::vector<double> versions;
    double drive;
    int index;
  } cases[] = {
      {{1.0, 2.0, 2.5, 3.0}, 2.3, 2}, {{2.0, 3.0}, 2.5, 1},      {{2.0, 3.0}, 1.0, 0}, {{2.0, 3.0}, 9.9, 1},
      {{1.0, 1.2}, 1.1, 1},           {{0.9, 1.0, 1.1}, 1.0, 1}, {{4.0}, 0.0, 0},      {{}, 1.0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(NearestVersionIndex(c.versions, c.drive), c.index) << c.drive;
}

// Entries 3 and 4 of the distributor's strings are the link's text and its address. Without
// readable strings the maker's address serves as both.
TEST(NoEdsDownloadLink, DistributorSupportLinkElseTheMaker) {
  DistributorStrings read;
  read.ok = true;
  read.entries = {"Dist", "Dist site", "https://dist.example/", "Sheets", "https://dist.example/eds"};
  DistributorStrings unread = read;
  // The entries stay filled, so the ok flag alone has to cause the fallback.
  unread.ok = false;
  struct Case {
    DistributorStrings strings;
    DownloadLink link;
  } cases[] = {
      {read, {"Sheets", "https://dist.example/eds"}},
      {unread, {"https://maker.example/", "https://maker.example/"}},
  };
  for (const Case& c : cases) EXPECT_EQ(NoEdsDownloadLink(c.strings, "https://maker.example/"), c.link);
}

TEST(NoEdsCaption, NamesTheProgramAndTheDrive) {
  EXPECT_EQ(NoEdsCaption("No EDS for Drive", {5, 9, 2.3}),
            "No EDS for Drive - ID" + GetProgramVersion() + "-NOEDS-5,9,2.3");
}

// The identities read as type, model and software version. The kind passed in decides which list
// is built, and the drive's own numbers decide what goes in it.
TEST_F(DocFixture, SubstituteOffersPerMissingKind) {
  const CNoEdsOffer type = MakeNoEdsOffer(library, EMissingKind::DRIVE_TYPE, {7, 1, 1.0});
  EXPECT_FALSE(type.advanced);
  EXPECT_TRUE(type.choices.empty());

  const CNoEdsOffer model = MakeNoEdsOffer(library, EMissingKind::MODEL, {5, 9, 1.0});
  EXPECT_TRUE(model.advanced);
  EXPECT_EQ(model.listLabel, IDC_USE_MODEL_SIZE);
  // These are the models that the library has under version 1.0. The version in a model choice
  // stays 0.0 because the substitute takes it from the drive.
  EXPECT_EQ(model.choices, (std::vector<CNoEdsChoice>{{"0.75", 1, 0.0}, {"1.5", 2, 0.0}}));
  EXPECT_EQ(model.selected, 0);
  // Only the missing part is replaced: {5, 9, 1.0} with entry 1 becomes model 2, while type 5 and
  // version 1.0 stay.
  EXPECT_EQ(SubstituteIdentity(model, 1), (DriveIdentity{5, 2, 1.0}));

  // A model list only exists for a software version the library has.
  EXPECT_FALSE(MakeNoEdsOffer(library, EMissingKind::MODEL, {5, 9, 1.7}).advanced);
  // Type 7 is not in the library, so there are no versions to offer and the advanced part stays
  // off.
  EXPECT_FALSE(MakeNoEdsOffer(library, EMissingKind::SOFTWARE_VERSION, {7, 1, 1.0}).advanced);

  const CNoEdsOffer version = MakeNoEdsOffer(library, EMissingKind::SOFTWARE_VERSION, {5, 1, 2.3});
  EXPECT_TRUE(version.advanced);
  EXPECT_EQ(version.listLabel, IDC_USE_SOFTWARE_VERSION);
  ASSERT_EQ(version.choices.size(), 4u);
  EXPECT_EQ(version.choices[0].text, "Software Version 1.0");
  EXPECT_EQ(version.choices[3].text, "Software Version 3.0");
  // The preselected entry is the nearest version: 2.5 is 0.2 from the drive's 2.3 and 2.0 is 0.3
  // away, so index 2.
  EXPECT_EQ(version.selected, 2);
  EXPECT_EQ(SubstituteIdentity(version, version.selected), (DriveIdentity{5, 1, 2.5}));

  // With a comma as separator the texts show it and still read back.
  SetRadixText(",");
  const CNoEdsOffer comma = MakeNoEdsOffer(library, EMissingKind::SOFTWARE_VERSION, {5, 1, 2.3});
  EXPECT_EQ(comma.choices[2].text, "Software Version 2,5");
  EXPECT_EQ(SubstituteIdentity(comma, 2), (DriveIdentity{5, 1, 2.5}));
  EXPECT_EQ(MakeNoEdsOffer(library, EMissingKind::MODEL, {5, 9, 1.0}).choices[0].text, "0,75");
  // The separator is not an argument of the offer but set outside it, so it has to be put back.
  // The checks in between are EXPECTs, which do not leave the test early and skip this line.
  SetRadixText(".");
}

TEST_F(DocFixture, MissingSheetFlowBuildsASubstituteInLimpMode) {
  struct Case {
    DriveIdentity drive;
    EMissingKind kind;
    std::pair<int, int> answer;  // dialog result, chosen entry (-1: the preselected one)
    bool built;
    DriveIdentity setIdentity;
    // The limp values keep what the drive itself reported for the part that was substituted; the
    // other one stays 0.
    int limpModel;
    double limpVersion;
  } cases[] = {
      {{5, 9, 1.0}, EMissingKind::MODEL, {NOEDS_SUBSTITUTE, 1}, true, {5, 2, 1.0}, 9, 0.0},
      {{5, 1, 2.3}, EMissingKind::SOFTWARE_VERSION, {NOEDS_SUBSTITUTE, -1}, true, {5, 1, 2.5}, 0, 2.3},
      {{5, 1, 2.3}, EMissingKind::SOFTWARE_VERSION, {IDCANCEL, -1}, false, {}, 0, 0.0},
      {{7, 1, 1.0}, EMissingKind::DRIVE_TYPE, {IDOK, -1}, false, {}, 0, 0.0},
  };
  for (const Case& c : cases) {
    // The old document goes first, so a set made by the previous case cannot pass for one made by
    // this case.
    doc = nullptr;
    MakeDoc();
    prompts.noEdsOffers.clear();
    // The answer is queued before the call because MakeSetForDrive asks for it while it runs.
    prompts.noEdsAnswers.push_back(c.answer);
    // The beep count runs on over the cases, unlike the cleared offers, so it is compared with its
    // value before the call.
    const int beeps = prompts.beeps;
    EXPECT_EQ(doc->Files().MakeSetForDrive(c.drive), c.built) << MissingKindText(c.kind);
    EXPECT_EQ(prompts.beeps, beeps + 1);
    ASSERT_EQ(prompts.noEdsOffers.size(), 1u);
    EXPECT_EQ(prompts.noEdsOffers[0].kind, c.kind);
    EXPECT_EQ(prompts.noEdsOffers[0].advanced, c.kind != EMissingKind::DRIVE_TYPE);
    EXPECT_EQ(prompts.noEdsOffers[0].caption, NoEdsCaption("No EDS for Drive", c.drive));
    if (!c.built) {
      EXPECT_FALSE(doc->HasSet());
      continue;
    }
    const CParamSet* set = doc->GetParamSet();
    // The set has the identity of the sheet it was built from, not the drive's: drive {5, 1, 2.3}
    // gets a {5, 1, 2.5} set with 2.3 as its limp version.
    EXPECT_EQ(set->GetFileInfo().GetIdentity(), c.setIdentity);
    EXPECT_TRUE(set->IsLimpMode());
    EXPECT_EQ(set->GetLimpModel(), c.limpModel);
    EXPECT_DOUBLE_EQ(set->GetLimpSoftwareVersion(), c.limpVersion);
    EXPECT_TRUE(frame.titles.back().limpMode);
    EXPECT_EQ(frame.titles.back().limpText, "** LIMP MODE **");
  }
}

// An unusable sheet is a different failure from a missing one: one error message appears, and no
// substitute is offered.
TEST_F(DocFixture, CorruptSheetIsReportedWithoutTheDialog) {
  EXPECT_FALSE(doc->Files().MakeSetForDrive({8, 1, 1.0}));
  EXPECT_EQ(prompts.Numbers(), std::vector<int>{MSG_CORRUPT_SHEET});
  EXPECT_EQ(prompts.shown[0].box.icon, EMessageIcon::ERROR);
  EXPECT_TRUE(prompts.noEdsOffers.empty());
  EXPECT_FALSE(doc->HasSet());
}

TEST_F(DocFixture, ChooserTreeMergesModelsAcrossVersions) {
  // With 0 as the drive type the roots are the types, with models below them and versions below
  // those.
  const CDriveChooserModel tree(library, 0);
  ASSERT_EQ(tree.Roots().size(), 3u);
  const CDriveChooserItem& doc5 = tree.Roots()[0];
  EXPECT_EQ(doc5.text, "Doc Drive");
  EXPECT_EQ(doc5.image, CHOOSER_IMAGE_DRIVE_TYPE);
  EXPECT_EQ(tree.Roots()[1].text, "Other Drive");
  ASSERT_EQ(doc5.children.size(), 3u);
  // Model 1 is "0.75" under 1.0 and "0.80" later: one item with the newest text.
  const CDriveChooserItem& model1 = doc5.children[0];
  EXPECT_EQ(model1.text, "0.80");
  EXPECT_EQ(model1.number, 1);
  EXPECT_EQ(model1.image, CHOOSER_IMAGE_MODEL);
  ASSERT_EQ(model1.children.size(), 4u);
  EXPECT_EQ(model1.children[0].text, "Software Version 1.0");
  EXPECT_EQ(model1.children[0].image, CHOOSER_IMAGE_VERSION);
  EXPECT_EQ(model1.children[3].text, "Software Version 3.0");
  EXPECT_EQ(doc5.children[2].text, "4.0");
  EXPECT_EQ(doc5.children[2].children.size(), 1u);

  // A path holds one child index per level. OK needs a path that ends on a version; an index past
  // the children, such as 9, is refused as well.
  EXPECT_FALSE(tree.IsOkEnabled({0}));
  EXPECT_FALSE(tree.IsOkEnabled({0, 0}));
  EXPECT_TRUE(tree.IsOkEnabled({0, 0, 1}));
  EXPECT_FALSE(tree.IsOkEnabled({0, 0, 9}));
  // Path {0, 0, 1} is the first type (5), its first model (1) and that model's second version
  // (2.0).
  EXPECT_EQ(tree.Answer({0, 0, 1}), (DriveIdentity{5, 1, 2.0}));
  EXPECT_EQ(tree.Answer({1, 0, 0}), (DriveIdentity{6, 1, 1.0}));
  EXPECT_FALSE(tree.Answer({0, 1}).has_value());

  // Initial lists the parents to open from the outside in and selects the version itself, here
  // index 2 for 2.5.
  const auto initial = tree.Initial({5, 1, 2.5});
  EXPECT_EQ(initial.expanded, (std::vector<CDriveChooserModel::Path>{{0}, {0, 0}}));
  EXPECT_EQ(initial.selected, (CDriveChooserModel::Path{0, 0, 2}));
  // Version 0.0 matches no entry, so the tree opens down to model 2 and selects nothing.
  const auto noVersion = tree.Initial({5, 2, 0.0});
  EXPECT_EQ(noVersion.expanded, (std::vector<CDriveChooserModel::Path>{{0}, {0, 1}}));
  EXPECT_FALSE(noVersion.selected.has_value());
  EXPECT_TRUE(tree.Initial({9, 1, 1.0}).expanded.empty());
}

TEST_F(DocFixture, RestrictedChooserStartsAtTheModels) {
  SetRadixText(",");
  const CDriveChooserModel tree(library, 5);
  // The separator is back to a point before the texts are read, so the commas expected below show
  // that the texts are made in the constructor.
  SetRadixText(".");
  ASSERT_EQ(tree.Roots().size(), 3u);
  EXPECT_EQ(tree.Roots()[0].text, "0,80");
  EXPECT_EQ(tree.Roots()[0].children[1].text, "Software Version 2,0");
  EXPECT_TRUE(tree.IsOkEnabled({0, 1}));
  EXPECT_FALSE(tree.IsOkEnabled({0}));
  // The path has no level for the type here; the 5 in the answer comes from the constructor's
  // argument.
  EXPECT_EQ(tree.Answer({0, 1}), (DriveIdentity{5, 1, 2.0}));
  EXPECT_EQ(tree.Answer({2, 0}), (DriveIdentity{5, 3, 3.0}));
  const auto initial = tree.Initial({5, 3, 3.0});
  EXPECT_EQ(initial.expanded, (std::vector<CDriveChooserModel::Path>{{2}}));
  EXPECT_EQ(initial.selected, (CDriveChooserModel::Path{2, 0}));
}

TEST_F(DocFixture, MissingKindIsTheSameForTheLibraryMatchAndTheSetFailure) {
  // What the library's match and a failed CreateForDrive say is missing, for one drive.
  struct Case {
    DriveIdentity drive;
    EMissingKind kind;
    const char* text;
    const char* keyword;
  } cases[] = {
      {{7, 1, 1.0}, EMissingKind::DRIVE_TYPE, "drive type", "type"},
      {{5, 1, 2.3}, EMissingKind::SOFTWARE_VERSION, "software version", "version"},
      {{5, 9, 1.0}, EMissingKind::MODEL, "model", "model"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(library.MatchDrive(c.drive), c.kind) << c.text;
    CParamSet set(&library);
    try {
      set.CreateForDrive(c.drive);
      // This is reached only if CreateForDrive returned normally, which must count as a failure
      // too.
      ADD_FAILURE() << "made a set without a sheet: " << c.text;
    } catch (const CKPFException& failure) {
      EXPECT_EQ(failure.Missing(), c.kind) << c.text;
    }
    EXPECT_STREQ(MissingKindText(c.kind), c.text);
    EXPECT_STREQ(MissingKindKeyword(c.kind), c.keyword);
  }
  // Only a failure to find a sheet says what is missing, and only with a sub-code that names it.
  EXPECT_EQ(CKPFException(EKpfFailure::SHEET_NOT_LOADED, EDS_LOAD_REJECTED).Missing(), std::nullopt);
  // The failure is of the right sort, but sub-code 7 names no missing kind, so the result is
  // empty.
  EXPECT_EQ(CKPFException(EKpfFailure::NO_SHEET_FOR_DRIVE, 7).Missing(), std::nullopt);
}
