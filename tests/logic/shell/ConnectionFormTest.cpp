/*
 * Checks the text form of the connection settings: how it is loaded and saved, checked field by
 * field, and turned into the typed choice a drive session connects with. The usual path is
 * LoadConnectionForm, an edit as a user would type it, then SaveConnectionForm and a second load,
 * or CheckConnectionForm and ChoiceFromForm. The kind selects the page in use (0 serial, 1 TCP, 2
 * Meshlane) and is also the index into the timing entries. Tests that need settings make their own
 * in-memory store, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include "ConnectionForm.h"
#include "SettingsStore.h"

namespace korvane {
namespace {

// The section that holds the form's keys. The tests also seed and read keys directly, because a
// save followed by a load would still pass if a key were renamed on both sides.
constexpr const char* kS = "COMMS_SETTINGS";

// An empty store stands for the first start. Addresses, ports and the baud rate are kept as text;
// parity is an index into ParityEntries().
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
  // A rate outside this list is still accepted as text: WhatOkHandsToTheSession passes 19200.
  EXPECT_EQ(BaudEntries(), (std::vector<std::string>{"1200", "2400", "4800", "9600", "56000"}));
  EXPECT_EQ(ParityEntries(), (std::vector<std::string>{"None", "Odd", "Even"}));
}

TEST(ConnectionForm, HistoryPutsTheUsedAddressFirst) {
  CMemorySettings settings;
  const char* names[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    // Entry i is spread over two keys with the same suffix, giving A with 5020, B with 5021 and C
    // with 5022. Suffix 0 is the entry used last, and it fills the form on loading.
    settings.SetString(kS, "MBTCP_IP_ADDR_" + std::to_string(i), names[i]);
    settings.SetInt(kS, "MBTCP_IP_PORT_" + std::to_string(i), 5020 + i);
  }
  ConnectionForm f = LoadConnectionForm(settings);
  ASSERT_EQ(f.tcpHistory.entries.size(), 3u);
  EXPECT_EQ(f.tcpAddress, "A");
  EXPECT_EQ(f.tcpPort, "5020");
  // The user picks B.
  f.kind = 1;
  // Address and port both match the stored entry B, so saving has to move that entry instead of
  // adding another.
  f.tcpAddress = "B";
  f.tcpPort = "5021";
  SaveConnectionForm(settings, f);
  const ConnectionForm again = LoadConnectionForm(settings);
  std::vector<std::string> order;
  for (const auto& e : again.tcpHistory.entries) order.push_back(e.address);
  // A, B, C becomes B, A, C: B leaves its old place and the others keep their order.
  EXPECT_EQ(order, (std::vector<std::string>{"B", "A", "C"}));
  // The port moves with its address: A is now at index 1 and still has 5020.
  EXPECT_EQ(again.tcpHistory.entries[1].port, 5020);
  EXPECT_EQ(settings.GetInt(kS, "LastProtocol", -1), 1);

  // A new address goes first, the oldest of five falls off.
  IpHistory five{{{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}}, 502};
  const auto after = five.AfterUse("new", 502);
  // The list is now new, 1, 2, 3, 4: it stays at five entries, and the former last one, 5, is
  // gone.
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after.front(), (IpHistoryEntry{"new", 502}));
  EXPECT_EQ(after.back().address, "4");
}

// Each row holds the text of the serial fields, then the typed values expected from it. The kind
// is left at its default, so the serial page is the one checked.
TEST(ConnectionForm, WhatOkHandsToTheSession) {
  struct Case {
    const char* address;
    const char* port;
    const char* baud;
    int parityIndex;
    // Set by the word "demo" in the address field; the drive address is then 0.
    bool demo;
    int driveAddress;
    int portNumber;
    int baudRate;
    ESerialParity parity;
    // Empty when a Com name gives the port; otherwise the path with surrounding blanks removed.
    const char* device;
  } cases[] = {
      {"10", "Com1", "9600", 2, false, 10, 1, 9600, PARITY_EVEN, ""},
      {"demo", "Com3", "19200", 0, true, 0, 3, 19200, PARITY_NONE, ""},
      {"247", "Com10", "56000", 1, false, 247, 10, 56000, PARITY_ODD, ""},
      // A device path is used as it is, served as port 1 (as on the command line).
      {"5", "/dev/pts/7", "1200", 2, false, 5, 1, 1200, PARITY_EVEN, "/dev/pts/7"},
      {"5", " /dev/serial/by-id/usb-FTDI_A50285BI-if00-port0 ", "9600", 2, false, 5, 1, 9600, PARITY_EVEN,
       "/dev/serial/by-id/usb-FTDI_A50285BI-if00-port0"},
  };
  for (const Case& c : cases) {
    ConnectionForm f;
    f.serialDriveAddress = c.address;
    f.serialPort = c.port;
    f.baudRate = c.baud;
    f.parityIndex = c.parityIndex;
    // The text must also pass the check, so the values expected below come from a form that would
    // be accepted.
    EXPECT_FALSE(CheckConnectionForm(f).has_value()) << c.address;
    const DriveConnectionChoice choice = ChoiceFromForm(f);
    EXPECT_EQ(choice.demo, c.demo) << c.address;
    EXPECT_EQ(choice.serialDriveAddress, c.driveAddress) << c.address;
    EXPECT_EQ(choice.serialPort, c.portNumber) << c.port;
    EXPECT_EQ(choice.baudRate, c.baudRate) << c.baud;
    EXPECT_EQ(choice.parity, c.parity) << c.parityIndex;
    EXPECT_EQ(choice.serialDevice, c.device) << c.port;
  }
}

// The port is kept under two keys, MBCP_DEVICE for a path and MBCP_COMM_PORT for a Com name. On
// loading, a stored device wins over the Com port.
TEST(ConnectionForm, ATypedDeviceIsKeptBesideTheComPort) {
  CMemorySettings settings;
  // Settings from before device paths: the Com port alone.
  settings.SetString(kS, "MBCP_COMM_PORT", "Com4");
  ConnectionForm f = LoadConnectionForm(settings);
  EXPECT_EQ(f.serialPort, "Com4");

  f.serialPort = "/dev/pts/3";
  SaveConnectionForm(settings, f);
  EXPECT_EQ(settings.GetString(kS, "MBCP_DEVICE", ""), "/dev/pts/3");
  // Saving a path leaves the Com key as it was, so Com4 survives beside the device.
  EXPECT_EQ(settings.GetString(kS, "MBCP_COMM_PORT", ""), "Com4");
  f = LoadConnectionForm(settings);
  EXPECT_EQ(f.serialPort, "/dev/pts/3");

  // Back to a Com port: the device is forgotten.
  f.serialPort = "Com2";
  SaveConnectionForm(settings, f);
  // The default "x" tells an emptied key from one that is absent: the save must leave an empty
  // value here, or the old path would win over Com2 on the next load.
  EXPECT_EQ(settings.GetString(kS, "MBCP_DEVICE", "x"), "");
  EXPECT_EQ(LoadConnectionForm(settings).serialPort, "Com2");
}

TEST(ConnectionForm, EachLinkKeepsItsTimeOutAndRetries) {
  CMemorySettings settings;
  ConnectionForm f = LoadConnectionForm(settings);
  // What the links do on their own.
  EXPECT_EQ(f.timing[0], (LinkTimingText{"500", "1"}));
  EXPECT_EQ(f.timing[1], (LinkTimingText{"3000", "1"}));
  EXPECT_EQ(f.timing[2], (LinkTimingText{"2000", "1"}));

  f.kind = 1;
  f.tcpAddress = "127.0.0.1";
  // The values differ between the links and from the defaults, so neither swapped links nor an
  // unsaved value could pass. Zero retries is a valid setting.
  f.timing[0] = {"250", "0"};
  f.timing[1] = {"1500", "3"};
  f.timing[2] = {"800", "2"};
  SaveConnectionForm(settings, f);
  // The row number is the kind, the same index as in the form's timing.
  const char* keys[][2] = {{"MBCP_TIMEOUT_MS", "MBCP_RETRIES"},
                           {"MBTCP_TIMEOUT_MS", "MBTCP_RETRIES"},
                           {"MLUDP_TIMEOUT_MS", "MLUDP_RETRIES"}};
  for (int kind = 0; kind < 3; ++kind) {
    // All three links must be stored although only kind 1 is selected.
    EXPECT_EQ(settings.GetString(kS, keys[kind][0], ""), f.timing[kind].timeoutMs) << kind;
    EXPECT_EQ(settings.GetString(kS, keys[kind][1], ""), f.timing[kind].retries) << kind;
  }
  const ConnectionForm again = LoadConnectionForm(settings);
  for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(again.timing[kind], f.timing[kind]) << kind;

  // The session gets every link's values; the chosen one is what it uses.
  const DriveConnectionChoice c = ChoiceFromForm(again);
  EXPECT_EQ(c.timing[0], (LinkTiming{250, 0}));
  EXPECT_EQ(c.timing[2], (LinkTiming{800, 2}));
  // Timing() picks the entry of the chosen kind: kind 1 gives 1500 ms and 3 retries.
  EXPECT_EQ(c.Timing(), (LinkTiming{1500, 3}));
}

// The offers come unsorted. Those with a Com number go first by number, and those with 0, which
// have no Com name, follow by path.
TEST(ConnectionForm, PortListShowsComPortsThenTheOtherDevices) {
  const std::vector<SerialPortOffer> offers = {
      {0, "/dev/ttyUSB1", "CP2102 USB to UART", ""},
      {5, "/dev/ttyUSB0", "FT232R USB UART", ""},
      {1, "/dev/ttyS0", "", ""},
      {0, "/dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0", "FT232R USB UART", "/dev/ttyUSB0"},
      {0, "/dev/ttyACM3", "", ""},
  };
  // Each entry pairs the label with the text the form takes as its port. The label adds the link
  // target and the description in parentheses where there are any, so /dev/ttyACM3 stands alone.
  // /dev/ttyUSB0 shows up twice, as Com5 and as the target of the by-id path.
  EXPECT_EQ(SerialPortEntries(offers),
            (std::vector<SerialPortEntry>{
                {"Com1  (/dev/ttyS0)", "Com1"},
                {"Com5  (/dev/ttyUSB0, FT232R USB UART)", "Com5"},
                {"/dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0  (/dev/ttyUSB0, FT232R USB UART)",
                 "/dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0"},
                {"/dev/ttyACM3", "/dev/ttyACM3"},
                {"/dev/ttyUSB1  (CP2102 USB to UART)", "/dev/ttyUSB1"},
            }));
  EXPECT_TRUE(SerialPortEntries({}).empty());
}

// Each row spoils one field and expects the check to name it. Serial addresses are refused on both
// sides of the range, at 0 and 248, while 247 passes in WhatOkHandsToTheSession. The names
// "timeout" and "retries" are shared by all three links.
TEST(ConnectionForm, RefusedValuesNameTheirField) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*edit)(ConnectionForm&);
    const char* field;
  } cases[] = {
      {"address 0", [](ConnectionForm& f) { f.serialDriveAddress = "0"; }, "serialDriveAddress"},
      {"address 248", [](ConnectionForm& f) { f.serialDriveAddress = "248"; }, "serialDriveAddress"},
      {"address text", [](ConnectionForm& f) { f.serialDriveAddress = "12a"; }, "serialDriveAddress"},
      {"Demo is not demo", [](ConnectionForm& f) { f.serialDriveAddress = "Demo"; }, "serialDriveAddress"},
      {"baud empty", [](ConnectionForm& f) { f.baudRate = ""; }, "baudRate"},
      {"no port", [](ConnectionForm& f) { f.serialPort = ""; }, "serialPort"},
      {"device name without path", [](ConnectionForm& f) { f.serialPort = "ttyUSB0"; }, "serialPort"},
      {"Com16", [](ConnectionForm& f) { f.serialPort = "Com16"; }, "serialPort"},
      {"serial time-out 5 ms", [](ConnectionForm& f) { f.timing[0].timeoutMs = "5"; }, "timeout"},
      {"serial retries 16", [](ConnectionForm& f) { f.timing[0].retries = "16"; }, "retries"},
      {"tcp time-out text",
       [](ConnectionForm& f) {
         // Without the switch to kind 1 the bad time-out would go unnoticed and the form would
         // pass.
         f.kind = 1;
         f.timing[1].timeoutMs = "2 s";
       },
       "timeout"},
      {"meshlane time-out 60001",
       [](ConnectionForm& f) {
         f.kind = 2;
         // A missing Meshlane address is refused by itself, so one is filled in to leave the
         // time-out as the only problem.
         f.meshlaneAddress = "::1";
         f.timing[2].timeoutMs = "60001";
       },
       "timeout"},
      {"meshlane retries empty",
       [](ConnectionForm& f) {
         f.kind = 2;
         f.meshlaneAddress = "::1";
         f.timing[2].retries = "";
       },
       "retries"},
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
         f.tcpPort = "65536";
       },
       "tcpPort"},
      {"meshlane port",
       [](ConnectionForm& f) {
         f.kind = 2;
         f.meshlaneAddress = "::1";
         f.meshlanePort = "-1";
       },
       "meshlanePort"},
      {"meshlane without address", [](ConnectionForm& f) { f.kind = 2; }, "meshlaneAddress"},
      {"tcp without address",
       [](ConnectionForm& f) {
         f.kind = 1;
         // An address of blanks counts as none. This replaces the one set before the edit.
         f.tcpAddress = "  ";
       },
       "tcpAddress"},
  };
  for (const Case& c : cases) {
    ConnectionForm f;
    // Set before the edit because the default TCP address is empty, which would be a second
    // problem in the TCP rows.
    f.tcpAddress = "drive.local";
    c.edit(f);
    const auto problem = CheckConnectionForm(f);
    // Stops here if nothing was refused, since the next lines read the problem.
    ASSERT_TRUE(problem.has_value()) << c.what;
    EXPECT_EQ(problem->field, c.field) << c.what;
    EXPECT_FALSE(problem->message.empty());
  }
  // Only the page in use is checked.
  ConnectionForm serial;
  serial.tcpPort = "0";
  serial.timing[1].timeoutMs = "0";
  EXPECT_FALSE(CheckConnectionForm(serial).has_value());
  // The demo drive needs no port.
  serial.serialPort = "";
  serial.serialDriveAddress = "demo";
  EXPECT_FALSE(CheckConnectionForm(serial).has_value());
}

// Parity is stored as its word and looked up among the entries on loading. "Ungerade" is not among
// them and gives index 2, Even, the same as with nothing stored.
TEST(ConnectionForm, ParityStoredInAnotherLanguageFallsBackToEven) {
  CMemorySettings settings;
  settings.SetString(kS, "MBCP_PARITY", "Ungerade");
  EXPECT_EQ(LoadConnectionForm(settings).parityIndex, 2);
  settings.SetString(kS, "MBCP_PARITY", "Odd");
  EXPECT_EQ(LoadConnectionForm(settings).parityIndex, 1);
}

TEST(ConnectionForm, SerialPortNamesSortedAsText) {
  // 0 and 16 are dropped, in line with the form refusing Com16. Text order puts Com10 and Com11
  // before Com2.
  EXPECT_EQ(SerialPortNames({2, 10, 1, 11, 16, 0}), (std::vector<std::string>{"Com1", "Com10", "Com11", "Com2"}));
  EXPECT_EQ(PortNumberFromText("Com12"), 12);
  // 0 means that the text is not a Com name.
  EXPECT_EQ(PortNumberFromText("/dev/ttyUSB0"), 0);
}

}  // namespace
}  // namespace korvane
