/*
 * Checks the connection form on its way from stored settings to the values a session gets, with
 * the settings held in a CMemorySettings. The tests load or build a form, edit its fields as a
 * user would, then pass it to SaveConnectionForm, CheckConnectionForm or ChoiceFromForm. `kind`
 * picks the page that counts: the tests set 1 with the TCP fields and 2 with the meshlane fields,
 * and leave the default for the serial ones. Each test makes its own store or form, so the tests
 * can run in any order.
 */
#include <gtest/gtest.h>

#include "ConnectionForm.h"
#include "SettingsStore.h"

namespace korvane {
namespace {

constexpr const char* kS = "COMMS_SETTINGS";

TEST(ConnectionForm, FirstOpeningShowsTheDefaults) {
  CMemorySettings settings;
  const ConnectionForm f = LoadConnectionForm(settings);
  EXPECT_EQ(f.kind, 0);
  EXPECT_EQ(f.serialDriveAddress, "10");
  EXPECT_EQ(f.serialPort, "Com1");
  EXPECT_EQ(f.baudRate, "9600");
  EXPECT_EQ(f.parityIndex, 2);  // Even
  EXPECT_EQ(f.tcpAddress, "");
  EXPECT_EQ(f.tcpPort, "502");
  EXPECT_EQ(f.meshlanePort, "48556");
  EXPECT_EQ(BaudEntries(), (std::vector<std::string>{"1200", "2400", "4800", "9600", "56000"}));
  EXPECT_EQ(ParityEntries(), (std::vector<std::string>{"None", "Odd", "Even"}));
}

TEST(ConnectionForm, HistoryPutsTheUsedAddressFirst) {
  CMemorySettings settings;
  const char* names[] = {"A", "B", "C"};
  // Stores A:5020, B:5021 and C:5022 under keys ending in 0, 1 and 2. Index 0 is the entry the
  // form shows when it opens.
  for (int i = 0; i < 3; ++i) {
    settings.SetString(kS, "MBTCP_IP_ADDR_" + std::to_string(i), names[i]);
    settings.SetInt(kS, "MBTCP_IP_PORT_" + std::to_string(i), 5020 + i);
  }
  ConnectionForm f = LoadConnectionForm(settings);
  ASSERT_EQ(f.tcpHistory.entries.size(), 3u);
  EXPECT_EQ(f.tcpAddress, "A");
  EXPECT_EQ(f.tcpPort, "5020");
  // The user picks B.
  f.kind = 1;
  // B and 5021 together equal a stored entry, so saving must move that entry to the front and not
  // add a second B.
  f.tcpAddress = "B";
  f.tcpPort = "5021";
  SaveConnectionForm(settings, f);
  const ConnectionForm again = LoadConnectionForm(settings);
  std::vector<std::string> order;
  for (const auto& e : again.tcpHistory.entries) order.push_back(e.address);
  EXPECT_EQ(order, (std::vector<std::string>{"B", "A", "C"}));
  // A went from slot 0 to slot 1 and kept 5020, so a port moves along with its address.
  EXPECT_EQ(again.tcpHistory.entries[1].port, 5020);
  // The fallback of -1 differs from the saved kind, so a key that was not written would show up
  // here.
  EXPECT_EQ(settings.GetInt(kS, "LastProtocol", -1), 1);

  // A new address goes first, the oldest of five falls off.
  IpHistory five{{{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}}, 502};
  const auto after = five.AfterUse("new", 502);
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after.front(), (IpHistoryEntry{"new", 502}));
  EXPECT_EQ(after.back().address, "4");
}

// Every row keeps the default kind. The word "demo" sets the flag and gives drive address 0, a
// number that is refused when typed. A port name without a Com number, such as ttyUSB0, gives port
// 0 and still passes the check. 19200 passes too, although BaudEntries does not list it.
TEST(ConnectionForm, WhatOkHandsToTheSession) {
  struct Case {
    const char* address;
    const char* port;
    const char* baud;
    // Position in ParityEntries: 0, 1 and 2 become none, odd and even.
    int parityIndex;
    bool demo;
    int driveAddress;
    int portNumber;
    int baudRate;
    ESerialParity parity;
  } cases[] = {
      {"10", "Com1", "9600", 2, false, 10, 1, 9600, PARITY_EVEN},
      {"demo", "Com3", "19200", 0, true, 0, 3, 19200, PARITY_NONE},
      {"247", "Com10", "56000", 1, false, 247, 10, 56000, PARITY_ODD},
      {"5", "ttyUSB0", "1200", 2, false, 5, 0, 1200, PARITY_EVEN},
  };
  for (const Case& c : cases) {
    ConnectionForm f;
    f.serialDriveAddress = c.address;
    f.serialPort = c.port;
    f.baudRate = c.baud;
    f.parityIndex = c.parityIndex;
    EXPECT_FALSE(CheckConnectionForm(f).has_value()) << c.address;
    const DriveConnectionChoice choice = ChoiceFromForm(f);
    EXPECT_EQ(choice.demo, c.demo) << c.address;
    EXPECT_EQ(choice.serialDriveAddress, c.driveAddress) << c.address;
    EXPECT_EQ(choice.serialPort, c.portNumber) << c.port;
    EXPECT_EQ(choice.baudRate, c.baudRate) << c.baud;
    EXPECT_EQ(choice.parity, c.parity) << c.parityIndex;
  }
}

TEST(ConnectionForm, RefusedValuesNameTheirField) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to a plain function pointer, so each row can carry its own
    // edit.
    void (*edit)(ConnectionForm&);
    const char* field;
  } cases[] = {
      {"address 0", [](ConnectionForm& f) { f.serialDriveAddress = "0"; }, "serialDriveAddress"},
      {"address 248", [](ConnectionForm& f) { f.serialDriveAddress = "248"; }, "serialDriveAddress"},
      {"address text", [](ConnectionForm& f) { f.serialDriveAddress = "12a"; }, "serialDriveAddress"},
      {"Demo is not demo", [](ConnectionForm& f) { f.serialDriveAddress = "Demo"; }, "serialDriveAddress"},
      {"baud empty", [](ConnectionForm& f) { f.baudRate = ""; }, "baudRate"},
      {"tcp drive 300",
       [](ConnectionForm& f) {
         f.kind = 1;
         f.tcpDriveAddress = "300";
       },
       "tcpDriveAddress"},
      {"tcp port 0",
       [](ConnectionForm& f) {
         f.kind = 1;
         f.tcpPort = "0";
       },
       "tcpPort"},
      {"tcp port 65536",
       [](ConnectionForm& f) {
         f.kind = 1;
         // One above 65535, the largest 16-bit port number.
         f.tcpPort = "65536";
       },
       "tcpPort"},
      {"meshlane port",
       [](ConnectionForm& f) {
         f.kind = 2;
         // With an address given, the port is the only bad value and must be the field that is
         // named.
         f.meshlaneAddress = "::1";
         f.meshlanePort = "-1";
       },
       "meshlanePort"},
      {"meshlane without address", [](ConnectionForm& f) { f.kind = 2; }, "meshlaneAddress"},
      {"tcp without address",
       [](ConnectionForm& f) {
         f.kind = 1;
         f.tcpAddress = "  ";
       },
       "tcpAddress"},
  };
  for (const Case& c : cases) {
    ConnectionForm f;
    // The TCP rows about the drive address and the port need a filled address, or tcpAddress could
    // be named in their place. The last row overwrites it with blanks, which count as no address.
    f.tcpAddress = "drive.local";
    c.edit(f);
    const auto problem = CheckConnectionForm(f);
    // Stops the test here when there is no problem, because the next lines dereference the
    // optional.
    ASSERT_TRUE(problem.has_value()) << c.what;
    EXPECT_EQ(problem->field, c.field) << c.what;
    EXPECT_FALSE(problem->message.empty());
  }
  // Only the page in use is checked.
  ConnectionForm serial;
  serial.tcpPort = "0";
  EXPECT_FALSE(CheckConnectionForm(serial).has_value());
}

TEST(ConnectionForm, ParityStoredInAnotherLanguageFallsBackToEven) {
  CMemorySettings settings;
  settings.SetString(kS, "MBCP_PARITY", "Ungerade");
  EXPECT_EQ(LoadConnectionForm(settings).parityIndex, 2);
  // A known text must still select its own entry. With the fallback alone, a loader that ignored
  // the key would pass.
  settings.SetString(kS, "MBCP_PARITY", "Odd");
  EXPECT_EQ(LoadConnectionForm(settings).parityIndex, 1);
}

TEST(ConnectionForm, SerialPortNamesSortedAsText) {
  // Six numbers give four names, as 0 and 16 are left out. Text order compares character by
  // character, which puts Com10 and Com11 before Com2.
  EXPECT_EQ(SerialPortNames({2, 10, 1, 11, 16, 0}), (std::vector<std::string>{"Com1", "Com10", "Com11", "Com2"}));
  EXPECT_EQ(PortNumberFromText("Com12"), 12);
  EXPECT_EQ(PortNumberFromText("/dev/ttyUSB0"), 0);
}

}  // namespace
}  // namespace korvane
