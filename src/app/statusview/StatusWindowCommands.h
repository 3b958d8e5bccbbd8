#pragma once

namespace korvane {

// What the main frame asks of the status window: its commands (Connect, Start, Stop, Speed
// Mode, Torque Mode and Trend by their command ids) and being shown or hidden.
class IStatusWindowCommands {
 public:
  virtual ~IStatusWindowCommands() = default;
  virtual void RunCommand(int command) = 0;
  virtual bool IsCommandEnabled(int command) const = 0;
  // Whether a command that switches something on and off (the trend view) is on.
  virtual bool IsCommandChecked(int /*command*/) const { return false; }
  // Before the window becomes current: selects the drive it is to show (connecting first
  // when there is no connection, then checking the drive). False leaves the window behind.
  virtual bool SelectDriveToShow() { return true; }
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
};

}  // namespace korvane
