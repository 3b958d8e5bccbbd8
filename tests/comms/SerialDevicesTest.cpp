#include <gtest/gtest.h>

#include <cstdlib>

#include "SerialDevices.h"

namespace korvane {
namespace {

TEST(SerialDevices, DefaultMapping) {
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
  EXPECT_EQ(ResolveSerialDevice(12, "/dev/ttyS0"), "");
}

}  // namespace
}  // namespace korvane
