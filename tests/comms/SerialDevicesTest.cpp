/*
 * Checks how port numbers become device paths, how by-id links are listed with their targets, and
 * how a time-out in milliseconds becomes a count of character times. The default table is tested
 * first, then the sources that override it. Environment and file system outlive a single test, so
 * each test that changes them cleans up after itself.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "SerialChannel.h"
#include "SerialDevices.h"

namespace korvane {
namespace {

TEST(SerialDevices, DefaultMapping) {
  // The index is the port number: 1 to 4 are ttyS, 5 to 8 ttyUSB, 9 and 10 ttyACM. The empty ends,
  // 0 and 11, are just outside the range.
  const char* expected[] = {"",
                            "/dev/ttyS0",
                            "/dev/ttyS1",
                            "/dev/ttyS2",
                            "/dev/ttyS3",
                            "/dev/ttyUSB0",
                            "/dev/ttyUSB1",
                            "/dev/ttyUSB2",
                            "/dev/ttyUSB3",
                            "/dev/ttyACM0",
                            "/dev/ttyACM1",
                            ""};
  for (int port = 0; port <= 11; ++port) EXPECT_EQ(DefaultSerialDevice(port), expected[port]) << port;
}

TEST(SerialDevices, EnvironmentThenConfiguredThenDefault) {
  unsetenv("KORVANE_COM7");
  EXPECT_EQ(ResolveSerialDevice(7), "/dev/ttyUSB2");
  EXPECT_EQ(ResolveSerialDevice(7, "/dev/ttyXR0"), "/dev/ttyXR0");
  setenv("KORVANE_COM7", "/tmp/pty-a", 1);
  EXPECT_EQ(ResolveSerialDevice(7, "/dev/ttyXR0"), "/tmp/pty-a");
  setenv("KORVANE_COM7", "", 1);  // empty counts as unset
  EXPECT_EQ(ResolveSerialDevice(7), "/dev/ttyUSB2");
  unsetenv("KORVANE_COM7");
  // Port 12 is out of range, so even a configured device gives it no path.
  EXPECT_EQ(ResolveSerialDevice(12, "/dev/ttyS0"), "");
}

TEST(SerialDevices, StableNamesLeadToTheirDevices) {
  namespace fs = std::filesystem;
  // The process id keeps two simultaneous runs out of each other's directory.
  const fs::path dir = fs::path(::testing::TempDir()) / ("by-id-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "dev");
  std::ofstream(dir / "dev" / "ttyUSB0").put('x');
  std::ofstream(dir / "dev" / "ttyACM1").put('x');
  fs::create_directories(dir / "by-id");
  fs::create_symlink("../dev/ttyUSB0", dir / "by-id" / "usb-FTDI_FT232R_A50285BI-if00-port0");
  fs::create_symlink(dir / "dev" / "ttyACM1", dir / "by-id" / "usb-Arduino_Uno_7563-if00");
  fs::create_symlink("../dev/ttyUSB9", dir / "by-id" / "usb-unplugged-if00");  // leads nowhere
  std::ofstream(dir / "by-id" / "README").put('x');                            // not a link
  // Targets come back canonical, so links in the temporary directory's own path must be resolved
  // here too. The list is in name order: Arduino first, though its link was made second.
  const std::string canon = fs::canonical(dir).string();
  EXPECT_EQ(SerialDeviceAliases((dir / "by-id").string()),
            (std::vector<SerialDeviceAlias>{
                {(dir / "by-id" / "usb-Arduino_Uno_7563-if00").string(), canon + "/dev/ttyACM1"},
                {(dir / "by-id" / "usb-FTDI_FT232R_A50285BI-if00-port0").string(), canon + "/dev/ttyUSB0"},
            }));
  EXPECT_TRUE(SerialDeviceAliases((dir / "missing").string()).empty());
  fs::remove_all(dir);
}

TEST(SerialDevices, TimeOutInCharacterTimes) {
  struct Case {
    // 500 ms at 9600 baud is 500 * 9600 / 11000 = 436.4 characters, hence 437; 11 ms at 1000 baud
    // is exactly 1.
    int timeoutMs, baud, characters;
  } cases[] = {
      {500, 9600, 437},  // 11-bit characters, rounded up
      {1000, 115200, 10473},
      {11, 1000, 1},
      {0, 9600, CSerialChannel::kExtraCharacterTimes},  // none set: the link's own
      {500, 0, CSerialChannel::kExtraCharacterTimes},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CSerialChannel::ExtraCharactersFor(c.timeoutMs, c.baud), c.characters) << c.timeoutMs << " " << c.baud;
}

}  // namespace
}  // namespace korvane
