// The document's commands as the main frame offers them: when each is available, and the
// Groups menu of the open set.
#include <gtest/gtest.h>

#include "DocCommands.h"
#include "DocTestSupport.h"
#include "MessageIds.h"

using namespace korvane;
using namespace korvane::testing;

TEST_F(DocFixture, CommandEnabling) {
  struct Case {
    int command;
    bool noSet, withSet, connected, busy;
  } cases[] = {
      {ID_PARAM_NEW, true, true, true, true},          {ID_PARAM_OPEN, true, true, true, true},
      {ID_FILE_MRU_FIRST + 1, true, true, true, true}, {ID_PARAM_CLOSE, false, true, true, true},
      {ID_PARAM_SAVE, false, true, true, true},        {ID_PARAM_SAVE_AS, false, true, true, true},
      {ID_DRIVE_INFO, false, true, true, true},        {ID_PARAM_CONVERT, false, true, true, true},
      {ID_ALL_DEFAULT, false, true, true, false},      {ID_ALL_TO_DRIVE, false, false, true, false},
      {ID_ALL_FROM_DRIVE, false, false, true, false},  {ID_STOP_COMMS, false, false, false, true},
      {ID_CONNECT, true, true, true, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDocCommandEnabled(*doc, c.command), c.noSet) << c.command;
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  for (const Case& c : cases) EXPECT_EQ(IsDocCommandEnabled(*doc, c.command), c.withSet) << c.command;
  driveValues[41003] = 2;
  Connect();
  for (const Case& c : cases) EXPECT_EQ(IsDocCommandEnabled(*doc, c.command), c.connected) << c.command;
  channel->Hold();
  ASSERT_TRUE(doc->Drive().QueueRead("Ratio"));
  for (const Case& c : cases) EXPECT_EQ(IsDocCommandEnabled(*doc, c.command), c.busy) << c.command;
  channel->Release();
  DrainCompletions();
}

// The File menu's Conversion Report is there only while the open set came from a conversion.
TEST_F(DocFixture, ConversionReportIsOfferedForAConvertedSetOnly) {
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  EXPECT_FALSE(IsDocCommandEnabled(*doc, ID_CONVERSION_REPORT));
  prompts.chooserAnswers.push_back(DriveIdentity{5, 2, 2.0});
  prompts.reportAnswers.push_back(false);
  ASSERT_TRUE(doc->Files().OnConvert());
  EXPECT_TRUE(IsDocCommandEnabled(*doc, ID_CONVERSION_REPORT));
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 1, 1.0}));
  EXPECT_FALSE(IsDocCommandEnabled(*doc, ID_CONVERSION_REPORT));
}

TEST_F(DocFixture, GroupsMenuListsTheGroupsOfTheOpenSet) {
  EXPECT_TRUE(BuildGroupsMenu(*doc).items.empty());
  const int before = frame.setReplacements;
  ASSERT_TRUE(doc->Files().MakeSetForDrive({5, 2, 2.0}));
  EXPECT_GT(frame.setReplacements, before);
  const GroupsMenu menu = BuildGroupsMenu(*doc);
  EXPECT_EQ(menu.title, "&Groups");
  ASSERT_EQ(menu.items.size(), 3u);
  EXPECT_EQ(menu.items[0].command, 100);
  EXPECT_EQ(menu.items[0].text, "&All Parameters");
  EXPECT_TRUE(menu.items[0].checked);
  EXPECT_EQ(menu.items[1].text, "&Ramps");
  EXPECT_EQ(menu.items[2].command, 102);
  // The favourites follow the groups, also while the drive type has none.
  EXPECT_TRUE(menu.favourites);
  // Without a set the popup holds only a separator.
  prompts.answers[MSG_SAVE_CHANGES] = {IDNO};
  ASSERT_TRUE(doc->Files().OnClose());
  EXPECT_TRUE(BuildGroupsMenu(*doc).items.empty());
  EXPECT_FALSE(BuildGroupsMenu(*doc).favourites);
}
