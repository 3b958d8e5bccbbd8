/*
 * Checks how a failed connection attempt is classified and put into words.
 * DiagnoseConnectionFailure reduces the state of the link, its error and the request status to a
 * ConnectionFailure, a kind with a system error number. ConnectionFailureMessage and
 * ConnectionFailureText then combine that pair with the connection settings into a message number
 * and a text. The text tests build their failures by hand, so the two stages are checked apart.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "CommsStatus.h"
#include "ConnectionFailure.h"
#include "MeshlaneExchange.h"
#include "MessageIds.h"

namespace korvane {
namespace {

TEST(ConnectionFailure, WhatTheLinkOrTheStatusMeans) {
  using K = EConnectionFailure;
  // With no open link the link error decides; with an open one the status does. A serial device
  // that cannot be opened belongs to the second group here, as it shows only in the status of the
  // request.
  struct Case {
    const char* what;
    bool linkOpened;
    int linkError;
    // A COMMS_ status, or kMeshlaneSocketErrorBase plus a system error number; the last row
    // expects that number back with the base taken off.
    int status;
    ConnectionFailure expected;
  } cases[] = {
      {"nothing listens", false, ECONNREFUSED, 0, {K::REFUSED, ECONNREFUSED}},
      {"host unreachable", false, EHOSTUNREACH, 0, {K::NO_ROUTE, EHOSTUNREACH}},
      {"network unreachable", false, ENETUNREACH, 0, {K::NO_ROUTE, ENETUNREACH}},
      {"no connection in time", false, ETIMEDOUT, 0, {K::CONNECT_TIMEOUT, ETIMEDOUT}},
      // A Meshlane drive that leaves the connection check unanswered keeps no error.
      {"silent connection check", false, 0, 0, {K::NO_ANSWER, 0}},
      {"other socket error", false, EACCES, 0, {K::LINK_ERROR, EACCES}},
      {"serial time-out", true, 0, COMMS_NO_REPLY, {K::NO_ANSWER, 0}},
      {"Modbus/TCP time-out", true, 0, COMMS_BAD_REPLY_HEADER, {K::NO_ANSWER, 0}},
      {"serial device does not open", true, 0, COMMS_SERIAL_NOT_SENT, {K::LINK_ERROR, 0}},
      {"Meshlane refusal seen on receive",
       true,
       0,
       kMeshlaneSocketErrorBase + ECONNREFUSED,
       {K::REFUSED, ECONNREFUSED}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DiagnoseConnectionFailure(c.linkOpened, c.linkError, c.status), c.expected) << c.what;
}

// The time-out is stored under the connection's kind, since each kind keeps its own timing.
DriveConnectionChoice Tcp(const char* address, uint16_t port, int driveAddress, int timeoutMs) {
  DriveConnectionChoice c;
  c.kind = COMMS_KIND_MODBUS_TCP;
  c.tcpAddress = address;
  c.tcpPort = port;
  c.tcpDriveAddress = driveAddress;
  c.timing[COMMS_KIND_MODBUS_TCP].timeoutMs = timeoutMs;
  return c;
}

TEST(ConnectionFailure, TextsNameTheConnectionAndTheTimeOut) {
  using K = EConnectionFailure;
  DriveConnectionChoice serial;
  serial.kind = COMMS_KIND_SERIAL;
  serial.serialPort = 1;
  serial.serialDevice = "/dev/pts/4";
  serial.serialDriveAddress = 3;
  serial.timing[COMMS_KIND_SERIAL].timeoutMs = 500;
  // Its time-out is left at the default, for which the text expects 2 s, and the message is the
  // one without a drive address.
  DriveConnectionChoice meshlane;
  meshlane.kind = COMMS_KIND_MESHLANE;
  meshlane.meshlaneAddress = "192.168.7.9";
  meshlane.meshlanePort = 48556;
  DriveConnectionChoice slowSerial = serial;
  slowSerial.timing[COMMS_KIND_SERIAL].timeoutMs = 0;  // the link's own wait: 500 characters
  // 500 characters of 11 bits are 5500 bits; at 9600 baud they take 0.573 s, the wait named in the
  // text.
  slowSerial.baudRate = 9600;
  struct Case {
    ConnectionFailure failure;
    DriveConnectionChoice choice;
    int message;
    const char* text;
  } cases[] = {
      {{K::REFUSED, ECONNREFUSED},
       Tcp("127.0.0.1", 5020, 10, 0),
       MSG_CONNECTION_REFUSED,
       "Connection refused by 127.0.0.1:5020"},
      {{K::NO_ROUTE, EHOSTUNREACH}, Tcp("10.9.8.7", 502, 10, 0), MSG_NO_ROUTE_TO_HOST, "No route to host 10.9.8.7:502"},
      {{K::CONNECT_TIMEOUT, ETIMEDOUT},
       Tcp("::1", 502, 10, 0),
       MSG_CONNECT_TIMED_OUT,
       "No connection to [::1]:502 within 3 s"},
      {{K::NO_ANSWER, 0},
       Tcp("127.0.0.1", 502, 11, 2000),
       MSG_NO_ANSWER_FROM_ADDRESS,
       "no answer from drive address 11 at 127.0.0.1:502 within 2 s"},
      {{K::NO_ANSWER, 0},
       serial,
       MSG_NO_ANSWER_FROM_ADDRESS,
       "no answer from drive address 3 at /dev/pts/4 within 0.5 s"},
      {{K::NO_ANSWER, 0},
       slowSerial,
       MSG_NO_ANSWER_FROM_ADDRESS,
       "no answer from drive address 3 at /dev/pts/4 within 0.573 s"},
      {{K::NO_ANSWER, 0},
       meshlane,
       MSG_NO_ANSWER_FROM_DRIVE,
       "no answer from the drive at 192.168.7.9:48556 within 2 s"},
      {{K::LINK_ERROR, EACCES},
       Tcp("127.0.0.1", 502, 10, 0),
       MSG_LINK_FAILED,
       "Could not connect to 127.0.0.1:502:\nPermission denied"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConnectionFailureMessage(c.failure, c.choice), c.message) << c.text;
    // Waits appear in seconds without trailing zeros, 2000 ms as "2 s" and 500 ms as "0.5 s", and
    // an IPv6 address gets brackets to set it apart from the port.
    EXPECT_EQ(ConnectionFailureText(c.failure, c.choice), c.text);
  }
}

// The failure carries error number 0, so the reason cannot come from it; the text has to find it
// out from the device itself. That is why the path must not exist on the test machine.
TEST(ConnectionFailure, ASerialDeviceThatDoesNotOpenIsNamedWithTheReason) {
  DriveConnectionChoice c;
  c.kind = COMMS_KIND_SERIAL;
  c.serialPort = 1;
  c.serialDevice = "/nonexistent/ttyKV9";
  EXPECT_EQ(
      ConnectionFailureText({EConnectionFailure::LINK_ERROR, 0}, c),
      "Could not connect to /nonexistent/ttyKV9:\ncannot open the serial device /nonexistent/ttyKV9: No such file "
      "or directory");
}

}  // namespace
}  // namespace korvane
