// What the user is told about a serial device that cannot be opened.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "SerialAccess.h"

using namespace korvane;

// The group advice needs two things at once, the error EACCES and a known group name. Either one
// alone gives just the device and the system's reason.
TEST(SerialAccess, MessageNamesDeviceReasonAndGroup) {
  struct Case {
    int error;
    const char* group;
    const char* groupText;  // nullptr: no group advice
  } cases[] = {
      {ENOENT, "", nullptr},
      {ENOENT, "dialout", nullptr},  // a group only helps when permission was refused
      {EACCES, "dialout", "members of the group 'dialout' may open it"},
      {EACCES, "uucp", "members of the group 'uucp' may open it"},
      {EACCES, "", nullptr},
      {EBUSY, "dialout", nullptr},
  };
  for (const Case& c : cases) {
    const std::string text = SerialOpenErrorText("/dev/ttyUSB7", c.error, c.group);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the advice may follow it.
    EXPECT_EQ(text.rfind("cannot open the serial device /dev/ttyUSB7: " + std::string(std::strerror(c.error)), 0), 0u)
        << text;
    EXPECT_EQ(text.find("group") != std::string::npos, c.groupText != nullptr) << text;
    if (c.groupText) {
      EXPECT_NE(text.find(c.groupText), std::string::npos) << text;
    }
  }
}

// The null device opens and gives an empty text. A directory fails with EISDIR, which open reports
// when write access is asked for, so the check has to open for writing too.
TEST(SerialAccess, CheckOpensTheDeviceAsTheLinkWould) {
  EXPECT_EQ(CheckSerialDevice("/dev/null"), "");
  EXPECT_EQ(CheckSerialDevice("/nonexistent/ttyKV0"),
            "cannot open the serial device /nonexistent/ttyKV0: " + std::string(std::strerror(ENOENT)));
  const std::string dir = std::filesystem::temp_directory_path().string();
  EXPECT_EQ(CheckSerialDevice(dir), "cannot open the serial device " + dir + ": " + std::strerror(EISDIR));
}
