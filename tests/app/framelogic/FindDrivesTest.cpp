/*
 * Checks the logic of the drive search with hand-made values, without a window or a drive. The
 * tests follow the path of the data: the connection form fills the search form, the search form
 * becomes a plan of links and addresses, a hit becomes a row of the result list, and a chosen
 * drive goes back into the connection form. Most tests are tables of input and expected result,
 * with small helpers that build links and hits. The decimal separator is shared by the whole
 * process, so the row test changes it through a guard that puts it back.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "FindDrives.h"
#include "Radix.h"

namespace korvane {
namespace {

// The search form takes over all pages at once and not just the one shown: the last row is on page
// 1 and still expects its baud rate, its parity and both network endpoints.
TEST(FindDrivesForm, StartsFromWhatTheConnectionDialogShows) {
  struct Case {
    const char* what;
    // The connection dialog: page, serial port, baud rate, parity (None, Odd, Even), then the
    // network pages' address, port and unit.
    int page;
    const char *port, *baud;
    // One index becomes three flags, since a search may try several parities: index 1 gives false,
    // true, false.
    int parityIndex;
    const char *tcpAddress, *tcpPort, *unit, *meshAddress, *meshPort;
    // What the search starts from.
    bool parities[3];
    const char* hosts;
    // Address and port joined by a colon. An IPv6 address is put in brackets, so that its own
    // colons cannot be taken for the one before the port.
    const char* endpoints;
  } cases[] = {
      {"serial, odd", 0, "Com3", "19200", 1, "", "502", "10", "", "48556", {false, true, false}, "", ""},
      {"serial device", 0, "/dev/pts/4", "9600", 0, "", "502", "10", "", "48556", {true, false, false}, "", ""},
      {"network, IPv6 in brackets",
       1,
       "Com1",
       "9600",
       2,
       "10.0.0.5",
       "1502",
       "3",
       "fd00::20",
       "48000",
       {false, false, true},
       "10.0.0.5:1502",
       "[fd00::20]:48000"},
  };
  for (const Case& c : cases) {
    ConnectionForm dialog;
    // Fields and values are matched by position alone. Two texts in the wrong order would still
    // compile, so keep both lists in step; the same holds for the tie below.
    std::tie(dialog.kind, dialog.serialPort, dialog.baudRate, dialog.parityIndex) =
        std::tuple(c.page, c.port, c.baud, c.parityIndex);
    std::tie(dialog.tcpAddress, dialog.tcpPort, dialog.tcpDriveAddress, dialog.meshlaneAddress, dialog.meshlanePort) =
        std::tuple(c.tcpAddress, c.tcpPort, c.unit, c.meshAddress, c.meshPort);
    const FindDrivesForm f = FindFormFromConnection(dialog);
    EXPECT_EQ(f.kind, c.page) << c.what;
    EXPECT_EQ(f.serialPort, c.port) << c.what;
    EXPECT_EQ(f.baudRates, c.baud) << c.what;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.parities[i], c.parities[i]) << c.what << " parity " << i;
    // Every address of the line, whatever address the dialog shows.
    EXPECT_EQ(f.addresses, "1-247") << c.what;
    // No address typed: nothing to search yet, not a lone port.
    EXPECT_EQ(f.tcpHosts, c.hosts) << c.what;
    EXPECT_EQ(f.units, c.unit) << c.what;
    EXPECT_EQ(f.meshlaneEndpoints, c.endpoints) << c.what;
  }
}

// A link is named either by its port number with an empty device, or by a device path, which the
// plan pairs with port 1.
ScanLink Serial(int port, const std::string& device, int baud, ESerialParity parity) {
  ScanLink l;
  std::tie(l.kind, l.serialPort, l.serialDevice, l.baudRate, l.parity) =
      std::tuple(COMMS_KIND_SERIAL, port, device, baud, parity);
  return l;
}

// The serial fields keep their defaults.
ScanLink Net(int kind, const std::string& host, uint16_t port) {
  ScanLink l;
  std::tie(l.kind, l.host, l.port) = std::tuple(kind, host, port);
  return l;
}

// The links are compared in order. The baud rate is the outer loop and the parity the inner one:
// two rates with two parities give 9600 None, 9600 Even, 19200 None, 19200 Even.
TEST(FindDrivesPlan, EachSettingAndHostIsALinkInOrder) {
  FindDrivesForm serial;
  serial.serialPort = "Com3";
  serial.baudRates = "9600, 19200";
  serial.parities[0] = true;  // none and even
  serial.parities[2] = true;
  // A range includes both its ends, and a blank separates as well as a comma does: this text gives
  // 1, 2, 3 and 7.
  serial.addresses = "1-3 7";
  // Text that could not be scanned, on a page that is not in use. The plan must come out without a
  // problem, so only the page of `kind` may be read.
  serial.tcpHosts = "not looked at";
  FindDrivesForm device = serial;
  device.serialPort = "/dev/pts/4";
  device.baudRates = "38400";
  // Of the two parities copied from `serial` only Even is left, so one baud rate gives one link.
  device.parities[0] = false;
  device.addresses = "5";
  FindDrivesForm tcp;
  tcp.kind = COMMS_KIND_MODBUS_TCP;
  // The first host brings its own port; the second has none and gets 502.
  tcp.tcpHosts = "127.0.0.1:1502, 127.0.0.2";
  // On this page the units end up as the plan's addresses, while the text in `addresses` is
  // ignored.
  tcp.units = "1-2";
  tcp.addresses = "not looked at";
  FindDrivesForm mesh;
  mesh.kind = COMMS_KIND_MESHLANE;
  // A port range gives one link for each port, here 5000 and 5001, and the last host gets the
  // default port 48556. The plan for this kind has no addresses at all.
  mesh.meshlaneEndpoints = "127.0.0.1:5000-5001 127.0.0.3";
  struct Case {
    const char* what;
    FindDrivesForm form;
    std::vector<ScanLink> links;
    std::vector<int> addresses;
  } cases[] = {
      {"serial: each baud rate with each parity",
       serial,
       {Serial(3, "", 9600, PARITY_NONE), Serial(3, "", 9600, PARITY_EVEN), Serial(3, "", 19200, PARITY_NONE),
        Serial(3, "", 19200, PARITY_EVEN)},
       {1, 2, 3, 7}},
      {"serial device", device, {Serial(1, "/dev/pts/4", 38400, PARITY_EVEN)}, {5}},
      {"Modbus/TCP hosts, default port",
       tcp,
       {Net(COMMS_KIND_MODBUS_TCP, "127.0.0.1", 1502), Net(COMMS_KIND_MODBUS_TCP, "127.0.0.2", 502)},
       {1, 2}},
      {"Meshlane port range",
       mesh,
       {Net(COMMS_KIND_MESHLANE, "127.0.0.1", 5000), Net(COMMS_KIND_MESHLANE, "127.0.0.1", 5001),
        Net(COMMS_KIND_MESHLANE, "127.0.0.3", 48556)},
       {}},
  };
  for (const Case& c : cases) {
    ScanPlan plan;
    const auto problem = MakeFindPlan(c.form, plan);
    // The text after the check reads *problem. It is evaluated only when the check fails, which is
    // when there is a problem to read.
    ASSERT_FALSE(problem) << c.what << ": " << problem->field << " " << problem->message;
    EXPECT_EQ(plan.links, c.links) << c.what;
    EXPECT_EQ(plan.addresses, c.addresses) << c.what;
  }
}

TEST(FindDrivesPlan, AValueThatCannotBeScannedNamesItsField) {
  // One field typed wrong on the page of `kind`; every other field as it comes.
  struct Case {
    int kind;
    // A pointer to member: it says which text of the form this row replaces, so one loop can spoil
    // a different field each time.
    std::string FindDrivesForm::*text;
    const char* typed;
    const char* field;
  } cases[] = {
      {COMMS_KIND_SERIAL, &FindDrivesForm::addresses, "300", "addresses"},
      {COMMS_KIND_SERIAL, &FindDrivesForm::addresses, "", "addresses"},
      {COMMS_KIND_SERIAL, &FindDrivesForm::baudRates, "fast", "baudRates"},
      {COMMS_KIND_SERIAL, &FindDrivesForm::serialPort, "LPT1", "serialPort"},
      {COMMS_KIND_MODBUS_TCP, &FindDrivesForm::tcpHosts, " ", "tcpHosts"},
      {COMMS_KIND_MODBUS_TCP, &FindDrivesForm::tcpHosts, "127.0.0.1 127.0.0.2:99999", "tcpHosts"},
      {COMMS_KIND_MODBUS_TCP, &FindDrivesForm::units, "0", "units"},
      {COMMS_KIND_MESHLANE, &FindDrivesForm::meshlaneEndpoints, "", "meshlaneEndpoints"},
  };
  const auto problemOf = [](const FindDrivesForm& form) {
    ScanPlan plan;
    return MakeFindPlan(form, plan);
  };
  // Only the two network lists have to be filled in. The defaults of the other fields can be
  // scanned, as the check in the loop shows for each kind before a field is spoiled.
  FindDrivesForm good;
  good.tcpHosts = "127.0.0.1";
  good.meshlaneEndpoints = "127.0.0.1";
  for (const Case& c : cases) {
    FindDrivesForm form = good;
    form.kind = c.kind;
    // The form must pass before the change, so that a problem found after it comes from the one
    // field replaced.
    ASSERT_FALSE(problemOf(form)) << c.field;
    // Reads as form.*(c.text), because the dot binds more tightly than the pointer-to-member
    // operator.
    form.*c.text = c.typed;
    const auto problem = problemOf(form);
    ASSERT_TRUE(problem) << c.field << " " << c.typed;
    EXPECT_EQ(problem->field, c.field);
    EXPECT_FALSE(problem->message.empty()) << c.field;
  }
  // No parity to try.
  FindDrivesForm none = good;
  // Even is the one parity set by default, so clearing it leaves nothing to try.
  none.parities[2] = false;
  const auto problem = problemOf(none);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->field, "parities");
}

// Sets what all hits have in common. The caller adds what belongs to the answer: an identity when
// identified, a code when refused, a detail when the replies were not clean.
ScanHit Hit(ScanLink link, int address, EScanAnswer answer) {
  ScanHit h;
  h.link = std::move(link);
  h.address = address;
  h.answer = answer;
  return h;
}

// The display's decimal separator for one test.
class DisplayRadix {
 public:
  // The old text is saved before the new one is set. The destructor puts it back even when a
  // failed ASSERT leaves the test early, and guards made one after the other undo in reverse
  // order.
  explicit DisplayRadix(const char* radix) : old_(RadixText()) { SetRadixText(radix); }
  ~DisplayRadix() { SetRadixText(old_); }

 private:
  std::string old_;
};

TEST(FoundDriveRow, ShowsWhatTheDriveSaidAndWhetherASheetMatches) {
  DisplayRadix radix(".");
  ScanHit vector = Hit(Serial(1, "/dev/pts/4", 19200, PARITY_EVEN), 10, EScanAnswer::IDENTIFIED);
  // Drive type, model and version, in this order.
  vector.identity = {4, 1, 3.7};
  vector.versionRead = true;
  ScanSheet vectorSheet;
  vectorSheet.sheetPath = "/eds/zv.kpe";
  vectorSheet.driveTypeName = "ZV Vector";
  vectorSheet.modelName = "ZV-4T0750 7.5 kW 400 V";
  vectorSheet.modelSize = "7.5kW";
  ScanHit stranger = Hit(Net(COMMS_KIND_MODBUS_TCP, "127.0.0.1", 1502), 3, EScanAnswer::IDENTIFIED);
  stranger.identity = {77, 2, 1.0};
  // The identity does hold 1.0, but as the version was not read the row must leave its column
  // empty.
  stranger.versionRead = false;
  ScanSheet none;
  // With no sheet for the type, the row falls back on the numbers and shows "Type 77" and "Model
  // 2".
  none.missing = EMissingKind::DRIVE_TYPE;
  // A known type whose model no sheet has: the type's name, the model's number.
  ScanSheet typeOnly;
  typeOnly.missing = EMissingKind::MODEL;
  typeOnly.driveTypeName = "ZV Vector";
  // This kind of link has no drive address, so the 0 shows as an empty column.
  ScanHit newModel = Hit(Net(COMMS_KIND_MESHLANE, "fd00::20", 48556), 0, EScanAnswer::IDENTIFIED);
  newModel.identity = {4, 9, 2.0};
  newModel.versionRead = true;
  ScanHit refused = Hit(Serial(1, "", 9600, PARITY_NONE), 5, EScanAnswer::REFUSED);
  refused.code = 2;
  ScanHit garbled = Hit(Serial(1, "", 9600, PARITY_ODD), 7, EScanAnswer::NOT_CLEAN);
  // Shown in the model column, which is otherwise empty for a drive that was not identified.
  garbled.detail = "2 replies with a bad CRC";
  struct Case {
    ScanHit hit;
    ScanSheet sheet;
    // The fields are link, address, type, model, version, data sheet and connectable. The last one
    // follows the identification and not the sheet: the two drives without a matching sheet can
    // still be connected to, the refused and the garbled one cannot.
    FoundDriveRow row;
  } cases[] = {
      {vector, vectorSheet, {"19200, Even", "10", "ZV Vector", "ZV-4T0750 7.5 kW 400 V", "3.7", "Yes", true}},
      {stranger, none, {"127.0.0.1:1502", "3", "Type 77", "Model 2", "", "No", true}},
      {newModel, typeOnly, {"[fd00::20]:48556", "", "ZV Vector", "Model 9", "2.0", "No", true}},
      {refused, {}, {"9600, None", "5", "Refuses the identification (exception 2)", "", "", "", false}},
      {garbled, {}, {"9600, Odd", "7", "Answers, but not cleanly", "2 replies with a bad CRC", "", "", false}},
  };
  for (const Case& c : cases) {
    const FoundDriveRow row = MakeFoundDriveRow(c.hit, c.sheet);
    // Compared field by field, so that a failure names the column that differs.
    EXPECT_EQ(row.link, c.row.link);
    EXPECT_EQ(row.address, c.row.address) << c.row.link;
    EXPECT_EQ(row.driveType, c.row.driveType) << c.row.link;
    EXPECT_EQ(row.model, c.row.model) << c.row.link;
    EXPECT_EQ(row.version, c.row.version) << c.row.link;
    EXPECT_EQ(row.dataSheet, c.row.dataSheet) << c.row.link;
    EXPECT_EQ(row.connectable, c.row.connectable) << c.row.link;
  }
  // The version with the display's separator.
  DisplayRadix comma(",");
  // The separator is read when the row is made, so the same hit now gives "3,7".
  EXPECT_EQ(MakeFoundDriveRow(vector, vectorSheet).version, "3,7");
}

// What choosing a found drive leaves in the Drive Connection dialog: OK of that dialog then
// connects with exactly the drive's settings and keeps the rest as the user had it.
TEST(FoundDriveChoice, FillsTheDrivesPageAndKeepsTheOthers) {
  // Serial and network pages both start with values of their own, so that a choice that overwrites
  // a page it does not belong to is noticed.
  ConnectionForm start;
  std::tie(start.kind, start.serialPort, start.tcpAddress, start.tcpPort, start.meshlaneAddress) =
      std::tuple(COMMS_KIND_MESHLANE, "Com2", "10.1.1.1", "502", "10.2.2.2");
  start.timing[0] = {"250", "3"};
  // Differs from timing[0], so that values moved from one link to another would show. Index 2
  // keeps its defaults.
  start.timing[1] = {"900", "0"};

  DriveConnectionChoice serialDevice;
  serialDevice.kind = COMMS_KIND_SERIAL;
  serialDevice.serialPort = 1;
  serialDevice.serialDevice = "/dev/pts/4";
  serialDevice.baudRate = 38400;
  serialDevice.parity = PARITY_ODD;
  serialDevice.serialDriveAddress = 17;
  DriveConnectionChoice serialPort = serialDevice;
  // With the device path cleared, the port is named by its number alone, and the form has to bring
  // back 4 with an empty device.
  serialPort.serialPort = 4;
  serialPort.serialDevice.clear();
  serialPort.parity = PARITY_NONE;
  DriveConnectionChoice tcp;
  tcp.kind = COMMS_KIND_MODBUS_TCP;
  tcp.tcpAddress = "127.0.0.1";
  tcp.tcpPort = 1502;
  tcp.tcpDriveAddress = 3;
  DriveConnectionChoice mesh;
  mesh.kind = COMMS_KIND_MESHLANE;
  mesh.meshlaneAddress = "127.0.0.9";
  mesh.meshlanePort = 40001;

  for (const DriveConnectionChoice& drive : {serialDevice, serialPort, tcp, mesh}) {
    // A round trip: the choice is written into the form's texts, the form must pass its own check,
    // and reading it back must give the same settings.
    const ConnectionForm form = FormForFoundDrive(start, drive);
    EXPECT_FALSE(CheckConnectionForm(form)) << drive.kind;
    const DriveConnectionChoice got = ChoiceFromForm(form);
    EXPECT_EQ(got.kind, drive.kind);
    switch (drive.kind) {
      case COMMS_KIND_SERIAL:
        EXPECT_EQ(got.serialPort, drive.serialPort);
        EXPECT_EQ(got.serialDevice, drive.serialDevice);
        EXPECT_EQ(got.baudRate, drive.baudRate);
        EXPECT_EQ(got.parity, drive.parity);
        EXPECT_EQ(got.serialDriveAddress, drive.serialDriveAddress);
        // A page that the drive does not use keeps the text it had in `start`.
        EXPECT_EQ(form.tcpAddress, "10.1.1.1");
        break;
      case COMMS_KIND_MODBUS_TCP:
        EXPECT_EQ(got.tcpAddress, drive.tcpAddress);
        EXPECT_EQ(got.tcpPort, drive.tcpPort);
        EXPECT_EQ(got.tcpDriveAddress, drive.tcpDriveAddress);
        EXPECT_EQ(form.serialPort, "Com2");
        break;
      // Of the drives in the loop, only the Meshlane one comes here.
      default:
        EXPECT_EQ(got.meshlaneAddress, drive.meshlaneAddress);
        EXPECT_EQ(got.meshlanePort, drive.meshlanePort);
        EXPECT_EQ(form.tcpAddress, "10.1.1.1");
        break;
    }
    // Every link keeps the time-out and retries set for it.
    for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(form.timing[kind], start.timing[kind]) << kind;
  }
}

}  // namespace
}  // namespace korvane
