// The command line's words for a store request that did not succeed: a drive that refused it
// is told apart from an answer that never came or a connection that was lost, and the status
// is named in words.
#include <gtest/gtest.h>

#include <string>

#include "CliWording.h"
#include "CommsStatus.h"

namespace korvane::cli {
namespace {

TEST(CliWording, AStoreThatFailedSaysWhetherTheDriveRefusedIt) {
  const std::string refused = "the drive refused the store request";
  const std::string unknown = "whether the drive keeps it when switched off is not known";
  struct Case {
    int status;
    const char* says;   // the status in words and what it means
    bool driveRefused;  // else the outcome of the store is not known
  } cases[] = {
      {4, "(exception 4 (drive failure)): ", true},
      {2, "(exception 2 (illegal data address)): ", true},
      {COMMS_NO_REPLY, "(no reply in time): the drive did not answer the store request", false},
      {COMMS_BAD_REPLY_HEADER, "(no valid reply header (time-out or connection lost)): the connection was lost", false},
      {COMMS_RECONNECT_FAILED, "(connection lost and could not be made again): the connection was lost", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const std::string text = UnstoredText("Acceleration time [AccelTime]", c.status);
    EXPECT_EQ(text.rfind("not stored: Acceleration time [AccelTime] ", 0), 0u) << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    EXPECT_EQ(text.find(refused) != std::string::npos, c.driveRefused) << text;
    EXPECT_EQ(text.find(unknown) != std::string::npos, !c.driveRefused) << text;
    EXPECT_EQ(text.find("(" + std::to_string(c.status) + ")"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace korvane::cli
