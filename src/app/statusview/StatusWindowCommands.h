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
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
};

}  // namespace korvane
