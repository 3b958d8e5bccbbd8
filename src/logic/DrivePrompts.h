#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "CommsSettings.h"

namespace korvane {

// How long a link waits for each answer and how often it asks again. Zero time-out: the
// link's own default; negative retries: every request keeps the count its caller gives.
struct LinkTiming {
  int timeoutMs = 0;
  int retries = -1;
  bool operator==(const LinkTiming&) const = default;
};

// What the Drive Connection dialog hands over after OK: the chosen connection type and
// the values of all three pages (OK confirms every page, so all of them are filled).
struct DriveConnectionChoice {
  int kind = 0;       // connection type index: 0 serial, 1 Modbus/TCP, 2 Meshlane
  bool demo = false;  // the serial page's drive address text was exactly "demo"

  // Serial page.
  int serialPort = 1;  // 1 for COM1, 0 when no port was chosen
  int baudRate = 9600;
  ESerialParity parity = PARITY_EVEN;
  std::string serialDevice;  // a device path named instead of the port's own, or empty
  int serialDriveAddress = 10;

  // Modbus/TCP page.
  std::string tcpAddress;
  uint16_t tcpPort = 502;
  int tcpDriveAddress = 10;

  // Meshlane page (the drive address is always 0).
  std::string meshlaneAddress;
  uint16_t meshlanePort = 48556;

  // Time-out and retries of each connection type, indexed by `kind`.
  LinkTiming timing[3];
  const LinkTiming& Timing() const { return timing[kind >= 0 && kind <= 2 ? kind : 0]; }
};

// Result of one identification poll while the identification is still running.
inline constexpr int kIdentifyRunning = -20;
// Result of the Checking Connection wait when the user cancels it. Kept apart from every
// request status (Modbus exception codes are small positive numbers, link errors negative,
// socket errors large positive) so that a cancel is never taken for a drive's answer.
inline constexpr int kCheckCancelled = std::numeric_limits<int>::min();

// The questions the drive session asks the user beyond message boxes (those go through
// IUserPrompts). The Qt layer implements them with the real dialogs.
class IDrivePrompts {
 public:
  virtual ~IDrivePrompts() = default;

  // Runs the Drive Connection dialog modally; false on Cancel (choice untouched).
  virtual bool RunConnectionDialog(DriveConnectionChoice& choice) = 0;

  // Wait cursor around a drive check.
  virtual void SetWaitCursor(bool on) = 0;

  // The Checking Connection dialog, shown modally: calls `poll` every 100 ms until it
  // answers something other than kIdentifyRunning and returns that answer, or returns
  // kCheckCancelled when the user cancels (a dialog maps its Cancel button to it).
  virtual int ShowCheckingConnection(const std::function<int()>& poll) = 0;
};

}  // namespace korvane
