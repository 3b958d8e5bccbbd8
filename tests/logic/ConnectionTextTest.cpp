/*
 * Covers the conversions between connection settings and text. Host, serial and parity texts are
 * parsed into values, with refusals checked as closely as successes, and a finished
 * DriveConnectionChoice is described in one line. Request statuses are turned into words, and
 * OneLine flattens a message of several lines. The parsers report success by their return value
 * and fill in reference arguments, which the tests preset so that a missing write is noticed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "CommsStatus.h"
#include "ConnectionText.h"
#include "MeshlaneExchange.h"
#include "StatusTexts.h"

using namespace korvane;

namespace {

TEST(ConnectionText, HostAndPort) {
  // 502 is the default port handed to the parser. More than one colon without brackets means a
  // bare IPv6 address, so "1:2:3" is refused as such and not split into a host and port 3. The
  // sign in "+5" is refused although common number parsers accept one.
  struct Case {
    const char* text;
    const char* address;  // null: refused
    uint16_t port;
    // Looked at only in refused rows, and as a fragment of the message; the first refused row also
    // checks that the input is quoted in it.
    const char* error = "";
  } cases[] = {
      {"127.0.0.1", "127.0.0.1", 502},
      {"127.0.0.1:1502", "127.0.0.1", 1502},
      {"[::1]:5020", "::1", 5020},
      {"[::1]", "::1", 502},
      {"::1", "::1", 502},
      {"fe80::1:2", "fe80::1:2", 502},  // a bare IPv6 address: its last group is no port
      {"localhost:600", "127.0.0.1", 600},
      {"127.0.0.1:0", nullptr, 0, "'127.0.0.1:0': the port must be a number from 1 to 65535"},
      {"127.0.0.1:65536", nullptr, 0, "the port must be a number from 1 to 65535"},
      {"127.0.0.1:port", nullptr, 0, "the port must be a number from 1 to 65535"},
      {"127.0.0.1:+5", nullptr, 0, "the port must be a number"},
      {"[::1]:", nullptr, 0, "the port must be a number"},
      {":502", nullptr, 0, "no host"},
      {"", nullptr, 0, "no host"},
      {"[::1", nullptr, 0, "write an IPv6 address as [ADDRESS]"},
      {"[::1]502", nullptr, 0, "write an IPv6 address as [ADDRESS]"},
      {"[127.0.0.1]:502", nullptr, 0, "no IPv6 address between the brackets"},
      {"1:2:3", nullptr, 0, "not an IPv6 address"},
  };
  for (const Case& c : cases) {
    std::string address = "unchanged", error;
    uint16_t port = 0;
    const bool ok = ParseHostPort(c.text, 502, address, port, error);
    EXPECT_EQ(ok, c.address != nullptr) << c.text << ": " << error;
    if (c.address) {
      EXPECT_EQ(address, c.address) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
  }
}

// The variable is cleared first, so finding it unset at the end shows that no parse has set it.
TEST(ConnectionText, SerialPortsAndDevicesLeaveTheEnvironmentAlone) {
  unsetenv("KORVANE_COM1");
  // A COM name gives its number and an empty device, in upper or lower case, up to 10. A path
  // gives port 1 and the path itself; it is recognised with a slash, so "./pty" passes and "ttyS0"
  // does not.
  struct Case {
    const char* text;
    int port;  // 0: refused
    const char* device;
  } cases[] = {
      {"COM1", 1, ""},       {"com10", 10, ""}, {"Com4", 4, ""}, {"/dev/ttyUSB3", 1, "/dev/ttyUSB3"},
      {"./pty", 1, "./pty"}, {"COM11", 0, ""},  {"COM0", 0, ""}, {"COM", 0, ""},
      {"COM1x", 0, ""},      {"ttyS0", 0, ""},  {"", 0, ""},
  };
  for (const Case& c : cases) {
    int port = -1;
    std::string device = "unchanged", error;
    const bool ok = ParseSerialTarget(c.text, port, device, error);
    EXPECT_EQ(ok, c.port != 0) << c.text;
    if (ok) {
      EXPECT_EQ(port, c.port) << c.text;
      EXPECT_EQ(device, c.device) << c.text;
    } else {
      EXPECT_EQ(error, "give COM1 to COM10 or a device path") << c.text;
    }
  }
  EXPECT_EQ(std::getenv("KORVANE_COM1"), nullptr);
}

TEST(ConnectionText, ParityNamesBothWays) {
  for (ESerialParity p : {PARITY_NONE, PARITY_ODD, PARITY_EVEN}) {
    // Starts from a parity other than the expected one, so a parse that returns true without
    // storing anything fails.
    ESerialParity back = p == PARITY_EVEN ? PARITY_NONE : PARITY_EVEN;
    ASSERT_TRUE(ParseParityName(ParityName(p), back)) << p;
    EXPECT_EQ(back, p);
  }
  ESerialParity parsed = PARITY_NONE;
  EXPECT_TRUE(ParseParityName("ODD", parsed));
  EXPECT_EQ(parsed, PARITY_ODD);
  // A refused name leaves the earlier result in place.
  EXPECT_FALSE(ParseParityName("mark", parsed));
  EXPECT_EQ(parsed, PARITY_ODD);
  // The link's own open call reads these numbers: 1 odd, 2 even, anything else none.
  EXPECT_EQ(PARITY_ODD, 1);
  EXPECT_EQ(PARITY_EVEN, 2);
  EXPECT_EQ(PARITY_NONE, 0);
}

// One choice is reused throughout, so settings of the previous kinds stay filled in and must not
// show up in the next text. The demo flag wins over the kind, which is still serial at that point.
TEST(ConnectionText, DescribesEachKind) {
  DriveConnectionChoice c;
  c.kind = COMMS_KIND_MODBUS_TCP;
  c.tcpAddress = "::1";
  c.tcpPort = 1502;
  c.tcpDriveAddress = 3;
  EXPECT_EQ(DescribeConnection(c, ""), "Modbus/TCP [::1]:1502 unit 3");
  c.kind = COMMS_KIND_MESHLANE;
  c.meshlaneAddress = "10.0.0.2";
  EXPECT_EQ(DescribeConnection(c, ""), "Meshlane 10.0.0.2:48556");
  c.kind = COMMS_KIND_SERIAL;
  c.parity = PARITY_ODD;
  c.baudRate = 19200;
  c.serialDriveAddress = 12;
  // The device name comes from the second argument; the choice itself names none here.
  EXPECT_EQ(DescribeConnection(c, "/dev/ttyS1"), "serial /dev/ttyS1, 19200 baud, parity odd, address 12");
  c.demo = true;
  EXPECT_EQ(DescribeConnection(c, ""), "the demo drive");
}

TEST(ConnectionText, SerialDeviceProblemNamesTheDeviceGiven) {
  unsetenv("KORVANE_COM1");
  DriveConnectionChoice c;
  c.kind = COMMS_KIND_SERIAL;
  c.serialPort = 1;
  c.serialDevice = "/nonexistent/korvane-tty";
  const std::string problem = SerialDeviceProblem(c);
  EXPECT_NE(problem.find("/nonexistent/korvane-tty"), std::string::npos) << problem;
  c.kind = COMMS_KIND_MODBUS_TCP;
  // The bad device is still set, but a network connection has no serial device to check, so there
  // is no problem to report.
  EXPECT_EQ(SerialDeviceProblem(c), "");
}

TEST(StatusTexts, RequestStatusesInWords) {
  // Small positive numbers are exception codes, worded where a name is known. Larger ones are
  // socket errors: 300 lies below the Meshlane base and gets no explanation, while base + 111 is
  // printed whole and explained by the system text for 111.
  struct Case {
    int status;
    std::string text;
  } cases[] = {
      {COMMS_OK, "success"},
      {COMMS_NO_REPLY, "no reply in time"},
      {COMMS_VALUE_NOT_CARRIED, "the link cannot carry this data type; nothing was sent"},
      {2, "exception 2 (illegal data address)"},
      {5, "exception 5"},
      {255, "exception 255"},
      {300, "socket error 300"},
      {kMeshlaneSocketErrorBase + 111,
       "socket error " + std::to_string(kMeshlaneSocketErrorBase + 111) + " (" + std::strerror(111) + ")"},
      {-999, "error -999"},
  };
  for (const Case& c : cases) EXPECT_EQ(StatusText(c.status), c.text) << c.status;
}

TEST(StatusTexts, OneLine) {
  // Each run of blanks and line ends becomes a single space, and the one at the end disappears.
  EXPECT_EQ(OneLine("No drive\ncould be found  at\r\nthat address\n"), "No drive could be found at that address");
  EXPECT_EQ(OneLine(""), "");
}

}  // namespace
