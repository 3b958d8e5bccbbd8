/*
 * Checks how CEdsLibrary indexes data sheets, shares loaded ones and matches drives to them. Most
 * tests write small sheets into a scratch directory, scan them and query the index, which is keyed
 * by drive type and software version. Loading is a separate step with its own cache, keyed by path
 * and counted by use. A scan replaces the index and the file lists but leaves that cache alone, so
 * one library object can be scanned repeatedly within a test. The last test runs the same steps
 * over the sheets in the source tree.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "EdsLibrary.h"
#include "Paths.h"
#include "SheetText.h"
#include "TempDir.h"

namespace korvane {
namespace {

using test::ReplaceFirst;
using test::SheetText;

// A scratch EDS directory, removed with the fixture.
class Library : public testing::Test {
 protected:
  // Returns the path in the same form in which the library reports it, so tests can compare the
  // two strings directly. Binary mode keeps the line ends as given.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Starts from SheetText's defaults and replaces just the fields that decide indexing and naming.
  // Versions are passed as text, so the sheet carries the exact spelling, brackets added here.
  static std::string Sheet(int type, const char* version, const char* edsVersion, const char* typeName = "VX Drive",
                           const char* spec = "[2.0]") {
    SheetText s;
    s.typeNumber = "[" + std::to_string(type) + "]";
    s.swVersion = std::string("[") + version + "]";
    s.edsVersion = std::string("[") + edsVersion + "]";
    s.typeName = typeName;
    s.specNumber = spec;
    return s.Text();
  }

  // dir_ is built from tmp_, so this order of declaration must stay. The separator at its end lets
  // Write append a bare file name.
  test::TempDir tmp_;
  std::string dir_ = tmp_.Path() + "/";
  CEdsLibrary lib_;
};

// Two files for type 5, version 2.0 compete for one index entry. EDS version 4 must beat 3 in both
// orders, and the loser is listed as unused with its own header data. Scanning again in the loop
// works because each scan starts its lists afresh.
TEST_F(Library, HigherEdsVersionWinsWhicheverIsFoundFirst) {
  const std::string v3 = Write("a.kpe", Sheet(5, "2.0", "3"));
  const std::string v4 = Write("b.kpe", Sheet(5, "2.0", "4"));
  for (const auto& order : {std::vector<std::string>{v3, v4}, std::vector<std::string>{v4, v3}}) {
    EXPECT_TRUE(lib_.ScanFiles(order));
    CEdsSummary s;
    ASSERT_TRUE(lib_.GetSummary(5, 2.0, s));
    EXPECT_EQ(s.path, v4);
    EXPECT_EQ(s.edsVersion, 4.0);
    const auto unused = lib_.GetUnusedFiles();
    ASSERT_EQ(unused.size(), 1u);
    EXPECT_EQ(unused[0].path, v3);
    EXPECT_EQ(unused[0].edsVersion, 3.0);
    EXPECT_EQ(unused[0].driveTypeNumber, 5);
    EXPECT_EQ(unused[0].creationDate, "1-Jan-2020");
  }
}

// With no higher EDS version to decide, the order of the list does: swapping the two files swaps
// the winner.
TEST_F(Library, EqualEdsVersionKeepsTheFirstFound) {
  const std::string a = Write("a.kpe", Sheet(5, "2.0", "3"));
  const std::string b = Write("b.kpe", Sheet(5, "2.0", "3"));
  for (const auto& [first, second] : {std::pair{a, b}, std::pair{b, a}}) {
    lib_.ScanFiles({first, second});
    std::string path;
    ASSERT_TRUE(lib_.GetSheetPath(5, 2.0, path));
    EXPECT_EQ(path, first);
    ASSERT_EQ(lib_.GetUnusedFiles().size(), 1u);
    EXPECT_EQ(lib_.GetUnusedFiles()[0].path, second);
  }
}

// The type's name comes from the sheet with the highest software version, whichever file is read
// first.
TEST_F(Library, DriveTypeIsNamedAfterItsHighestVersion) {
  const std::string oldName = Write("a.kpe", Sheet(5, "1.0", "3", "Old name"));
  const std::string newName = Write("b.kpe", Sheet(5, "2.0", "3", "New name"));
  for (const auto& order : {std::vector<std::string>{oldName, newName}, std::vector<std::string>{newName, oldName}}) {
    lib_.ScanFiles(order);
    const auto info = lib_.GetDriveTypeInfo(5);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->name, "New name");
    EXPECT_EQ(info->softwareVersion, 2.0);
  }
  // A later EDS version for the highest software version renames the type too.
  const std::string renamed = Write("c.kpe", Sheet(5, "2.0", "4", "Renamed"));
  // Version 2.0 now has EDS versions 3 and 4. The 4 takes the entry, and the type's name follows
  // it.
  lib_.ScanFiles({oldName, newName, renamed});
  EXPECT_EQ(lib_.GetDriveTypeInfo(5)->name, "Renamed");
  // ... but not for a lower one.
  const std::string lower = Write("d.kpe", Sheet(5, "1.0", "9", "Lower"));
  // EDS version 9 wins only within software version 1.0. The name still comes from 2.0, although
  // its sheet has EDS version 3.
  lib_.ScanFiles({oldName, newName, lower});
  EXPECT_EQ(lib_.GetDriveTypeInfo(5)->name, "New name");
  // This is a.kpe, which lost version 1.0 to d.kpe, 3 against 9.
  EXPECT_EQ(lib_.GetUnusedFiles().size(), 1u);
}

// Specification 1.1 counts as old and 1.5 as unsupported, while unreadable text and an absent file
// both count as invalid. The scan still succeeds, since one usable sheet is enough.
TEST_F(Library, ProblemFilesAreSortedByCode) {
  const std::string good = Write("good.kpe", Sheet(5, "2.0", "3"));
  const std::string old = Write("old.kpe", Sheet(5, "2.0", "3", "X", "[1.1]"));
  const std::string unknown = Write("unknown.kpe", Sheet(5, "2.0", "3", "X", "[1.5]"));
  const std::string garbage = Write("garbage.kpe", "this is no data sheet");
  const std::string missing = dir_ + "vanished.kpe";
  EXPECT_TRUE(lib_.ScanFiles({good, old, unknown, garbage, missing}));
  EXPECT_EQ(lib_.GetOldFiles(), std::set<std::string>{old});
  EXPECT_EQ(lib_.GetUnsupportedFiles(), std::set<std::string>{unknown});
  EXPECT_EQ(lib_.GetInvalidFiles(), (std::set<std::string>{garbage, missing}));
  // The old and unknown files name the same type and version as the good one, yet they aren't
  // unused: a file with a problem doesn't compete for the entry.
  EXPECT_TRUE(lib_.GetUnusedFiles().empty());
  EXPECT_TRUE(lib_.HasSheet(5, 2.0));
}

// The result tells whether a usable sheet was found, not whether files were seen, so it is false
// although the old file is listed. The text file holds a valid sheet for type 6 and is passed over
// for its extension.
TEST_F(Library, ScanOfADirectoryWithOnlyAnOldFileFindsNothing) {
  const std::string old = Write("old.kpe", Sheet(5, "2.0", "3", "X", "[1.0]"));
  Write("notes.txt", Sheet(6, "2.0", "3"));
  EXPECT_FALSE(lib_.Scan(dir_));
  EXPECT_EQ(lib_.GetOldFiles(), std::set<std::string>{old});
  EXPECT_EQ(lib_.GetDriveTypeCount(), 0u);
  EXPECT_TRUE(lib_.GetInvalidFiles().empty());
}

// The extension is matched in either case and must come last, so B.KPE is read and c.kpe.bak is
// not. A directory named like a sheet is skipped without being listed as invalid.
TEST_F(Library, ScanReadsEveryKpeFileOfTheDirectory) {
  const std::string a = Write("a.kpe", Sheet(7, "1.0", "1"));
  const std::string b = Write("B.KPE", Sheet(3, "1.0", "1"));
  Write("c.kpe.bak", Sheet(4, "1.0", "1"));
  std::filesystem::create_directory(dir_ + "sub.kpe");
  // The directory without its final separator works as well.
  EXPECT_TRUE(lib_.Scan(dir_.substr(0, dir_.size() - 1)));
  EXPECT_EQ(lib_.GetDriveTypes(), (std::vector<uint8_t>{3, 7}));
  std::string path;
  ASSERT_TRUE(lib_.GetSheetPath(7, 1.0, path));
  EXPECT_EQ(path, a);
  ASSERT_TRUE(lib_.GetSheetPath(3, 1.0, path));
  EXPECT_EQ(path, b);
  EXPECT_TRUE(lib_.GetInvalidFiles().empty());
}

// A sheet handed out before a scan must stay usable after it, even when its file is gone.
TEST_F(Library, ScanRebuildsTheIndexAndListsButKeepsTheCache) {
  const std::string bad = Write("bad.kpe", "x");
  const std::string good = Write("good.kpe", Sheet(5, "2.0", "3"));
  ASSERT_TRUE(lib_.Scan(dir_));
  const CEdsFile* sheet = nullptr;
  ASSERT_EQ(lib_.LoadSheet(good, sheet), EDS_LOAD_OK);
  std::filesystem::remove(bad);
  std::filesystem::remove(good);
  EXPECT_FALSE(lib_.Scan(dir_));
  EXPECT_TRUE(lib_.GetInvalidFiles().empty());
  EXPECT_FALSE(lib_.HasSheet(5, 2.0));
  // Still the one use from before the scan.
  EXPECT_EQ(lib_.GetUseCount(good), 1);
  const CEdsFile* again = nullptr;
  // The file no longer exists, so SHARED can only come from the cache.
  EXPECT_EQ(lib_.LoadSheet(good, again), EDS_LOAD_SHARED);
  EXPECT_EQ(again, sheet);
}

// Files are given in mixed order to show what gets sorted: types and software versions come back
// ascending, models don't.
TEST_F(Library, IterationAndCounts) {
  SheetText many;
  many.typeNumber = "[9]";
  many.models = "Model[4]Size=[D]Name=[d]\nModel[1]Size=[A]Name=[a]\nModel[2]Size=[B]Name=[b]\n";
  // b.kpe sets no software version and so has SheetText's own, 2.0.
  lib_.ScanFiles({Write("a.kpe", Sheet(9, "3.0", "1")), Write("b.kpe", many.Text()),
                  Write("c.kpe", Sheet(9, "1.5", "1")), Write("d.kpe", Sheet(2, "1.0", "1"))});
  EXPECT_EQ(lib_.GetDriveTypes(), (std::vector<uint8_t>{2, 9}));
  EXPECT_EQ(lib_.GetSoftwareVersions(9), (std::vector<double>{1.5, 2.0, 3.0}));
  EXPECT_EQ(lib_.GetSoftwareVersionCount(9), 3u);
  EXPECT_EQ(lib_.GetSoftwareVersionCount(8), 0u);
  const auto models = lib_.GetModels(9, 2.0);
  ASSERT_EQ(models.size(), 3u);
  EXPECT_EQ(models[0], (CModelInfo{4, "d", "D"}));  // the sheet's order
  EXPECT_EQ(lib_.GetModelCount(9, 2.0), 3u);
  // An unknown version gives 0, not the count of a neighbouring version.
  EXPECT_EQ(lib_.GetModelCount(9, 2.5), 0u);
  // The last argument is the model's number, not its position. Number 3 finds nothing although the
  // sheet has three models: 4, 1 and 2.
  EXPECT_EQ(lib_.GetModel(9, 2.0, 2), (CModelInfo{2, "b", "B"}));
  EXPECT_FALSE(lib_.GetModel(9, 2.0, 3).has_value());
}

// Each successful load adds a use and needs one release. Reaching zero only makes a sheet eligible
// for removal; UnloadUnusedSheets destroys it, and pointers to it must not be used afterwards.
TEST_F(Library, CacheSharesSheetsWithAUseCount) {
  const std::string path = Write("a.kpe", Sheet(5, "2.0", "3"));
  const CEdsFile* first = nullptr;
  const CEdsFile* second = nullptr;
  EXPECT_EQ(lib_.GetUseCount(path), 0);
  EXPECT_EQ(lib_.LoadSheet(path, first), EDS_LOAD_OK);
  EXPECT_EQ(lib_.LoadSheet(path, second), EDS_LOAD_SHARED);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(lib_.GetUseCount(path), 2);
  lib_.ReleaseSheet(first);
  lib_.ReleaseSheet(second);
  EXPECT_EQ(lib_.GetUseCount(path), 0);
  EXPECT_TRUE(lib_.IsLoaded(path));  // released, not destroyed
  lib_.UnloadUnusedSheets();
  EXPECT_FALSE(lib_.IsLoaded(path));
  // OK and not SHARED: the sheet was read from the file again.
  EXPECT_EQ(lib_.LoadSheet(path, first), EDS_LOAD_OK);
}

TEST_F(Library, UnloadKeepsSheetsInUseAndReleaseIgnoresStrangers) {
  const std::string a = Write("a.kpe", Sheet(5, "2.0", "3"));
  const std::string b = Write("b.kpe", Sheet(6, "2.0", "3"));
  const CEdsFile* sa = nullptr;
  const CEdsFile* sb = nullptr;
  ASSERT_EQ(lib_.LoadSheet(a, sa), EDS_LOAD_OK);
  ASSERT_EQ(lib_.LoadSheet(b, sb), EDS_LOAD_OK);
  // Brings b to zero uses, so the unloading below removes it while a, with one use, stays.
  lib_.ReleaseSheet(sb);
  CEdsHeader h;
  // A sheet the library didn't hand out. Releasing it, or null, must leave the counts of the
  // cached sheets unchanged.
  const CEdsFile stranger(h, {}, {}, {}, CSystemInfo(), {});
  lib_.ReleaseSheet(&stranger);
  lib_.ReleaseSheet(nullptr);
  lib_.UnloadUnusedSheets();
  EXPECT_TRUE(lib_.IsLoaded(a));
  EXPECT_EQ(lib_.GetUseCount(a), 1);
  EXPECT_FALSE(lib_.IsLoaded(b));
  EXPECT_EQ(sa->GetDriveTypeNumber(), 5);  // still alive
  EXPECT_EQ(lib_.GetCachedSheetCount(), 1u);
}

// Each kind of failed load has its own code, and none may leave a cache entry or a use behind.
TEST_F(Library, LoadFailuresCacheNothing) {
  // Header fine, the rest not: the scan indexes it, the full reading rejects it.
  const std::string broken = Write("broken.kpe", SheetText().Header() + "ParameterInformation: rubbish");
  ASSERT_TRUE(lib_.Scan(dir_));
  // A non-null start value, never dereferenced, so the null check below proves that a failed load
  // resets the pointer.
  const CEdsFile* sheet = reinterpret_cast<const CEdsFile*>(1);
  EXPECT_EQ(lib_.LoadSheet(5, 2.0, sheet), EDS_LOAD_REJECTED);
  EXPECT_EQ(sheet, nullptr);
  EXPECT_EQ(lib_.GetUseCount(broken), 0);
  EXPECT_FALSE(lib_.IsLoaded(broken));
  // Version 2.1 and type 6 aren't in the index, so these fail before a file is involved.
  EXPECT_EQ(lib_.LoadSheet(5, 2.1, sheet), EDS_LOAD_NO_SHEET);
  EXPECT_EQ(lib_.LoadSheet(6, 2.0, sheet), EDS_LOAD_NO_SHEET);
  std::filesystem::remove(broken);
  // The index still lists the sheet, as no scan has run since the removal, so the load gets as far
  // as the file and fails there.
  EXPECT_EQ(lib_.LoadSheet(5, 2.0, sheet), EDS_LOAD_FILE_ERROR);
  EXPECT_EQ(lib_.LoadSheet(dir_ + "old.kpe", sheet), EDS_LOAD_FILE_ERROR);
  EXPECT_EQ(lib_.GetCachedSheetCount(), 0u);
}

// Loading by path needs no scan. The reader's reason must reach the caller as it is, not as a
// general rejection.
TEST_F(Library, SpecNumberCodesPassThroughLoad) {
  const std::string old = Write("old.kpe", Sheet(5, "2.0", "3", "X", "[1.1]"));
  const CEdsFile* sheet = nullptr;
  EXPECT_EQ(lib_.LoadSheet(old, sheet), EDS_LOAD_SPEC_OLD);
  EXPECT_FALSE(lib_.IsLoaded(old));
}

// A drive is checked by type, software version and model, and the result names the part that is
// missing.
TEST_F(Library, DriveMatchingHasThreeDistinctFailures) {
  SheetText six;
  six.models.clear();
  for (int m = 1; m <= 6; ++m)
    six.models += "Model[" + std::to_string(m) + "]Size=[S" + std::to_string(m) + "]Name=[n]\n";
  // Tables and defaults in the fixture name sizes A and B; give it constant values only.
  six.system = SheetText().system;
  // The new sizes S1 to S6 have no entry in a table for A and B, so a constant that holds for
  // every size takes its place.
  ReplaceFirst(six.system, "AbsoluteScaledMaxTable:[A]=[400][B]=[690.5]", "AbsoluteScaledMax=[400]");
  const std::string path = Write("six.kpe", six.Text());
  ASSERT_TRUE(lib_.Scan(dir_)) << testing::PrintToString(lib_.GetInvalidFiles());

  struct Case {
    DriveIdentity drive;
    std::optional<EMissingKind> expected;  // none: a match
  };
  // Each failing row differs from the match in one field. The order is type, model, software
  // version.
  const Case cases[] = {
      {{5, 3, 2.0}, std::nullopt},
      {{4, 3, 2.0}, EMissingKind::DRIVE_TYPE},
      {{5, 3, 2.1}, EMissingKind::SOFTWARE_VERSION},  // no nearest-version fallback
      {{5, 7, 2.0}, EMissingKind::MODEL},
  };
  for (const Case& c : cases) {
    CModelInfo model;
    std::string found;
    EXPECT_EQ(lib_.MatchDrive(c.drive, &model, &found), c.expected);
    if (!c.expected) {
      EXPECT_EQ(model.size, "S3");
      EXPECT_EQ(found, path);
    }
  }

  EEdsLoadResult result = EDS_LOAD_REJECTED;
  const CEdsFile* sheet = nullptr;
  CModelInfo model;
  // No missing kind means that the drive matched. Whether the sheet could then be read is told
  // separately in result.
  EXPECT_EQ(lib_.LoadSheetForDrive({5, 6, 2.0}, result, sheet, &model), std::nullopt);
  EXPECT_EQ(result, EDS_LOAD_OK);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(model.number, 6);
  EXPECT_EQ(lib_.GetUseCount(path), 1);
  // A failed match clears the pointer and takes no use: the count of 1 is from the load above.
  EXPECT_EQ(lib_.LoadSheetForDrive({5, 7, 2.0}, result, sheet), EMissingKind::MODEL);
  EXPECT_EQ(sheet, nullptr);
  EXPECT_EQ(lib_.GetUseCount(path), 1);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// The sheets shipped with the program must all be usable.
TEST(SampleSheets, AllReadAndIndex) {
  // From the configured source tree: __FILE__ may be relative to the build directory.
  const std::string dir = (test::SourceDir() / "EDS").string() + "/";
  CEdsLibrary lib;
  // A tree without the sample directory skips the test instead of failing it.
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no sample sheets at " << dir;
  ASSERT_TRUE(lib.Scan(dir));
  EXPECT_TRUE(lib.GetInvalidFiles().empty()) << testing::PrintToString(lib.GetInvalidFiles());
  EXPECT_TRUE(lib.GetUnsupportedFiles().empty());
  EXPECT_TRUE(lib.GetOldFiles().empty());
  // An entry here would mean that two sample sheets claim the same type and software version.
  EXPECT_TRUE(lib.GetUnusedFiles().empty());
  for (uint8_t type : lib.GetDriveTypes())
    for (double version : lib.GetSoftwareVersions(type)) {
      const CEdsFile* sheet = nullptr;
      // Each pair is loaded once, so SHARED would be wrong here.
      EXPECT_EQ(lib.LoadSheet(type, version, sheet), EDS_LOAD_OK) << int(type) << " " << version;
      // A failed EXPECT doesn't end the test, so without this the lines below would use a null
      // sheet.
      if (!sheet) continue;
      EXPECT_EQ(sheet->GetDriveTypeNumber(), type);
      EXPECT_EQ(sheet->GetSoftwareVersion(), version);
      // The models indexed by the scan must agree, order included, with those of the full reading.
      EXPECT_EQ(sheet->GetModels(), lib.GetModels(type, version));
      lib.ReleaseSheet(sheet);
    }
}

}  // namespace
}  // namespace korvane
