/*
 * Checks how the main window's placement is stored and read back, and how a saved rectangle is
 * moved onto the screens present at start. Each settings test begins with its own empty store, so
 * none depends on another.
 */
#include <gtest/gtest.h>

#include "SettingsStore.h"
#include "WindowPlacement.h"

namespace korvane {
namespace {

TEST(Placement, FirstStartHasNoRectangleAndIsMaximised) {
  CMemorySettings settings;
  const WindowPlacement p = ReadPlacement(settings);
  EXPECT_FALSE(p.HasRect());
  EXPECT_TRUE(p.maximize);
}

TEST(Placement, WrittenValuesReadBack) {
  CMemorySettings settings;
  WritePlacement(settings, {{-1900, 40, 1200, 800}, false});
  // The fallbacks differ from the values written, so a missing key fails here instead of passing
  // by chance.
  EXPECT_EQ(settings.GetInt("MainWndRect", "Left", 0), -1900);
  EXPECT_EQ(settings.GetInt("MainWndRect", "Width", 0), 1200);
  EXPECT_EQ(settings.GetInt("MainWndRect", "Maximize", 1), 0);
  const WindowPlacement p = ReadPlacement(settings);
  EXPECT_EQ(p.rect, (PlaceRect{-1900, 40, 1200, 800}));
  EXPECT_FALSE(p.maximize);
}

TEST(Placement, SavedRectanglesAreBroughtOntoAScreen) {
  const std::vector<PlaceRect> one = {{0, 0, 1920, 1050}};
  // A second monitor left of the first one.
  const std::vector<PlaceRect> two = {{0, 0, 1920, 1050}, {-1280, 0, 1280, 1000}};
  struct Case {
    const char* what;
    PlaceRect saved;
    std::vector<PlaceRect> screens;
    // Size is kept where it fits and the position is moved: far right gives 1920 - 800 = 1120. A
    // rectangle of 4000 x 3000 is cut to the screen's 1920 x 1050, and without screens nothing
    // changes.
    PlaceRect placed;
  } cases[] = {
      {"well on the screen", {100, 100, 800, 600}, one, {100, 100, 800, 600}},
      {"on the second monitor", {-1200, 50, 800, 600}, two, {-1200, 50, 800, 600}},
      {"monitor unplugged since", {-1200, 50, 800, 600}, one, {0, 50, 800, 600}},
      {"far right", {5000, 200, 800, 600}, one, {1120, 200, 800, 600}},
      {"title bar above the screen", {300, -500, 800, 600}, one, {300, 0, 800, 600}},
      {"larger than the screen", {-50, -50, 4000, 3000}, one, {0, 0, 1920, 1050}},
      {"only a sliver showing", {1900, 300, 800, 600}, one, {1120, 300, 800, 600}},
      {"no screens known", {5000, 5000, 800, 600}, {}, {5000, 5000, 800, 600}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitOntoScreens(c.saved, c.screens), c.placed) << c.what;
}

}  // namespace
}  // namespace korvane
