#pragma once
#include <string>
#include <vector>

namespace korvane {

class CDriveSession;
class CParamInfo;
class CParamSet;

// The run commands of the status window's control panel and menu.
enum class ERunCommand { START, STOP, RESET, SPEED_MODE, TORQUE_MODE };

// What a command sends: raw values written in this order (never stored in EEPROM), then
// optionally a read of the mode parameter to show what the drive took.
struct RunPlan {
  struct Write {
    const CParamInfo* param;
    double raw;
  };
  std::vector<Write> writes;
  const CParamInfo* readBack = nullptr;
  // Empty when the command can be sent; otherwise the role the data sheet does not name
  // ("Start", "Stop", "Reset", "control mode") and nothing is sent.
  std::string missing;
};

// Start is a start pulse (1 then 0); Stop is the STOP/RESET button: a stop pulse, then a
// reset pulse when the sheet has one; Reset a reset pulse alone; the modes write 1 (torque)
// or 0 (speed) to the keyboard mode role and read it back. The modes need both mode roles,
// as the panel shows its mode buttons only then.
RunPlan PlanRunCommand(const CParamSet& set, ERunCommand command);

// Queues the plan through the session with the sheet's drive type code, no store, one retry.
// False when the plan is missing a role or a request could not be queued.
bool QueueRunCommand(CDriveSession& session, const CParamSet& set, ERunCommand command);

// Whether the panel offers the mode commands (both mode roles assigned).
bool HasModeCommands(const CParamSet& set);

}  // namespace korvane
