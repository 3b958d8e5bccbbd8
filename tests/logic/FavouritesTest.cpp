// The favourites: which parameters of a drive type the user marked, how they are kept in the
// settings and which of them a sheet's list shows.
#include <gtest/gtest.h>

#include "Favourites.h"
#include "SettingsStore.h"
#include "TestSheet.h"

namespace korvane {
namespace {

using Names = std::vector<std::string>;

TEST(FavouritesText, NamesInBracketsAndBack) {
  struct Case {
    const char* what;
    std::string text;
    Names names;
  };
  const Case cases[] = {
      {"two names", "[Speed] [AccelTime]", {"Speed", "AccelTime"}},
      {"nothing", "", {}},
      {"commas, spaces and letters beyond ASCII stay", "[Max, forward] [Zeit ä]", {"Max, forward", "Zeit ä"}},
      {"an empty name is dropped", "[] [Speed]", {"Speed"}},
      {"text outside the brackets is no name", "x[Speed]y [Mode] z", {"Speed", "Mode"}},
      {"an unclosed bracket at the end is dropped", "[Speed] [Mo", {"Speed"}},
      {"a bracket inside a name ends it at the first close", "[[a] b]", {"[a"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseFavouritesText(c.text), c.names) << c.what;
    // What is written reads back as it was.
    EXPECT_EQ(ParseFavouritesText(FavouritesText(c.names)), c.names) << c.what;
  }
}

// A sheet of drive type 4 with five listed parameters.
class FavouritesFixture : public ::testing::Test {
 protected:
  FavouritesFixture()
      : sheet_(testing::MakeSheet({{"Accel"}, {"Mode"}, {"Speed"}, {"Torque"}, {"Zeta"}}, {})),
        favourites_(&settings_) {}

  Names Shown() const {
    Names names;
    for (const CParamInfo* p : favourites_.Params(*sheet_)) names.push_back(p->GetSystemName());
    return names;
  }

  std::unique_ptr<CEdsFile> sheet_;
  CMemorySettings settings_;
  CFavourites favourites_;
};

TEST_F(FavouritesFixture, AddRemoveOrderAndDriveTypes) {
  struct Step {
    bool add;
    int driveType;
    Names names;
    int changed;  // how many the step added or removed
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    Names kept4;  // the names kept for the sheet's drive type, in the order added
    Names shown;  // what the list shows for the sheet
    Names kept7;  // the names kept for another drive type
  };
  const Case cases[] = {
      {"the list shows the sheet's order, not the order of marking",
       {{true, 4, {"Zeta", "Accel", "Mode"}, 3}},
       {"Zeta", "Accel", "Mode"},
       {"Accel", "Mode", "Zeta"},
       {}},
      {"a name added twice is kept once",
       {{true, 4, {"Speed"}, 1}, {true, 4, {"Speed", "Accel", "Accel"}, 1}},
       {"Speed", "Accel"},
       {"Accel", "Speed"},
       {}},
      {"remove takes only the names given; one not there changes nothing",
       {{true, 4, {"Speed", "Accel", "Mode"}, 3}, {false, 4, {"Accel", "Nope"}, 1}, {false, 4, {"Nope"}, 0}},
       {"Speed", "Mode"},
       {"Mode", "Speed"},
       {}},
      {"names the sheet lacks are not shown but kept",
       {{true, 4, {"Gone", "Speed"}, 2}, {false, 4, {"Speed"}, 1}},
       {"Gone"},
       {},
       {}},
      {"each drive type has its own",
       {{true, 7, {"Speed", "Mode"}, 2}, {true, 4, {"Torque"}, 1}, {false, 7, {"Mode"}, 1}},
       {"Torque"},
       {"Torque"},
       {"Speed"}},
      {"a name holding a closing bracket cannot be kept",
       {{true, 4, {"A]b", "", "Speed"}, 1}},
       {"Speed"},
       {"Speed"},
       {}},
  };
  for (const Case& c : cases) {
    CMemorySettings settings;
    CFavourites favourites(&settings);
    for (const Step& s : c.steps) {
      const int changed = s.add ? favourites.Add(s.driveType, s.names) : favourites.Remove(s.driveType, s.names);
      EXPECT_EQ(changed, s.changed) << c.what;
    }
    EXPECT_EQ(favourites.Names(4), c.kept4) << c.what;
    EXPECT_EQ(favourites.Names(*sheet_), c.kept4) << c.what;
    Names shown;
    for (const CParamInfo* p : favourites.Params(*sheet_)) shown.push_back(p->GetSystemName());
    EXPECT_EQ(shown, c.shown) << c.what;
    EXPECT_EQ(favourites.Names(7), c.kept7) << c.what;
    // Another object over the same settings (another window, the next run) sees the same.
    EXPECT_EQ(CFavourites(&settings).Names(4), c.kept4) << c.what;
  }
}

TEST_F(FavouritesFixture, KeptUnderTheDriveTypeAndGoneWhenEmpty) {
  favourites_.Add(4, {"Speed", "Max, forward"});
  EXPECT_EQ(settings_.GetString(kFavouritesSection, "4", ""), "[Speed] [Max, forward]");
  EXPECT_TRUE(favourites_.Contains(4, "Max, forward"));
  EXPECT_FALSE(favourites_.Contains(5, "Speed"));
  favourites_.Remove(4, {"Speed", "Max, forward"});
  EXPECT_FALSE(settings_.Has(kFavouritesSection, "4"));
  EXPECT_TRUE(Shown().empty());
}

TEST(Favourites, WithoutASettingsStoreTheyLastAsLongAsTheObject) {
  CFavourites favourites(nullptr);
  EXPECT_EQ(favourites.Add(4, {"Speed"}), 1);
  EXPECT_EQ(favourites.Names(4), Names{"Speed"});
}

}  // namespace
}  // namespace korvane
