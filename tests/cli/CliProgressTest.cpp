// The progress line of korvane-cli transfers: when it shows, what it says, and that each
// update overwrites the last one and the end leaves the line empty.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CliProgress.h"

namespace korvane::cli {
namespace {

TEST(CliProgress, ShownOnlyOnATerminalUnlessQuietForSeveralParameters) {
  struct Case {
    bool terminal, quiet;
    int total;
    bool shown;
  } cases[] = {
      {true, false, 2, true},  {true, false, 5000, true},   {true, false, 1, false},
      {true, false, 0, false}, {false, false, 5000, false}, {true, true, 5000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.terminal << " " << c.quiet << " " << c.total);
    EXPECT_EQ(ShowTransferProgress(c.terminal, c.quiet, c.total), c.shown);
  }
}

TEST(CliProgress, CountAndPercentageRoundedDown) {
  struct Case {
    bool toDrive;
    int done, total;
    const char* text;
  } cases[] = {
      {false, 0, 340, "reading 0 of 340 parameters (0%)"},
      {false, 12, 340, "reading 12 of 340 parameters (3%)"},
      {true, 339, 340, "writing 339 of 340 parameters (99%)"},  // not done yet: never 100%
      {true, 340, 340, "writing 340 of 340 parameters (100%)"},
      {false, 4999999, 5000000, "reading 4999999 of 5000000 parameters (99%)"},  // no overflow
      {false, 0, 0, "reading 0 of 0 parameters (0%)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressText(c.toDrive, c.done, c.total), c.text);
}

// What the line writes, captured from a memory stream.
class ProgressLineTest : public ::testing::Test {
 protected:
  void SetUp() override { out_ = open_memstream(&buffer_, &size_); }
  void TearDown() override {
    if (out_) std::fclose(out_);
    std::free(buffer_);
  }
  std::string Written() {
    std::fflush(out_);
    return std::string(buffer_, size_);
  }
  std::FILE* out_ = nullptr;
  char* buffer_ = nullptr;
  size_t size_ = 0;
};

TEST_F(ProgressLineTest, UpdatesOverwriteAndClearLeavesAnEmptyLine) {
  CProgressLine line(out_);
  EXPECT_FALSE(line.Shown());
  line.Clear();  // nothing shown: nothing written
  EXPECT_EQ(Written(), "");
  line.Update("reading 9 of 10");
  EXPECT_TRUE(line.Shown());
  line.Update("reading 10 of 10");
  // A shorter text blanks what is left of the longer one and puts the cursor after itself.
  line.Update("done");
  line.Clear();
  EXPECT_FALSE(line.Shown());
  EXPECT_EQ(Written(), std::string("\rreading 9 of 10") + "\rreading 10 of 10" + "\rdone" + std::string(12, ' ') +
                           "\rdone" + "\r    \r");
  // No line feed anywhere: the terminal's line is reused, not scrolled.
  EXPECT_EQ(Written().find('\n'), std::string::npos);
}

}  // namespace
}  // namespace korvane::cli
