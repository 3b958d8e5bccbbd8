#pragma once
#include <optional>
#include <string>

#include "ConnectionForm.h"
#include "DriveScan.h"

namespace korvane {

// The fields of the Find Drives dialog as typed: the link kind and, for each kind, where to
// look. Lists are separated by commas or spaces.
struct FindDrivesForm {
  int kind = COMMS_KIND_SERIAL;  // ECommsKind
  // Serial: the port ("Com1" or a device path), the baud rates and parities to try, the
  // slave addresses to probe at each setting ("1-247", "1,5,10-20").
  std::string serialPort = "Com1";
  std::string baudRates = "19200";
  bool parities[3] = {false, false, true};  // in the order of the parity list: None, Odd, Even
  std::string addresses = "1-247";
  // Modbus/TCP: hosts ("192.168.0.20:502", "192.168.0.10-40", "192.168.0.0/24") and unit ids.
  std::string tcpHosts;
  std::string units = "1";
  // Meshlane: endpoints ("192.168.0.20:48556", "127.0.0.1:48556-48560").
  std::string meshlaneEndpoints;
};

// What the Drive Connection dialog shows now, as the place to start looking: its link kind,
// the serial port with its baud rate and parity and every address, the Modbus/TCP host with
// its port and the unit typed there, the Meshlane endpoint.
FindDrivesForm FindFormFromConnection(const ConnectionForm& form);

// A field of the form that cannot be scanned, and why.
struct FindFormProblem {
  std::string field;  // "serialPort", "baudRates", "parities", "addresses", "tcpHosts", "units", "meshlaneEndpoints"
  std::string message;
};
// The scan the form asks for: serial settings one after another (each baud rate with each
// parity), each host or endpoint its own link. Only the fields of the chosen kind count.
std::optional<FindFormProblem> MakeFindPlan(const FindDrivesForm& form, ScanPlan& plan);

// One row of the found list, as shown.
struct FoundDriveRow {
  std::string link;          // "19200, Even" / "127.0.0.1:502"
  std::string address;       // slave address or unit id; empty for Meshlane
  std::string driveType;     // the type's name, or its number when no sheet knows it
  std::string model;         // the model's name, its number, or what came instead of an answer
  std::string version;       // "3.7"; empty when the version was not read
  std::string dataSheet;     // "Yes" / "No"; empty for a drive that gave no identity
  bool connectable = false;  // identified: choosing it connects
  bool operator==(const FoundDriveRow&) const = default;
};
FoundDriveRow MakeFoundDriveRow(const ScanHit& hit, const ScanSheet& sheet);

// The Drive Connection dialog's fields after choosing a found drive: the drive's link kind,
// and on that kind's page its port, baud rate, parity and address (or host, port and unit);
// the other pages and every link's time-out and retries stay as they were.
ConnectionForm FormForFoundDrive(const ConnectionForm& current, const DriveConnectionChoice& drive);

}  // namespace korvane
