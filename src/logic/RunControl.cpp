/*
 * Turns a run command into an ordered list of parameter writes and hands them to the drive
 * session. The parameters are found through the roles the data sheet assigns, so planning needs no
 * session and sends nothing. Queueing makes the plan first and then passes its writes on in order,
 * followed by the optional read.
 */
#include "RunControl.h"

#include "CDriveSession.h"
#include "EdsFile.h"
#include "ParamInfo.h"
#include "ParamSet.h"

namespace korvane {

namespace {

// Null when the set has no data sheet or the sheet leaves the role unassigned; callers take null
// as "command not available".
const CParamInfo* RoleParam(const CParamSet& set, int role) {
  const CEdsFile* sheet = set.GetEdsFile();
  if (!sheet || !sheet->GetSystemInfo().IsRoleAssigned(role)) return nullptr;
  return set.FindParamInfo(sheet->GetRoleParam(role));
}

}  // namespace

bool HasModeCommands(const CParamSet& set) {
  return RoleParam(set, SYS_KEYBOARD_MODE) && RoleParam(set, SYS_REFERENCE_MODE);
}

RunPlan PlanRunCommand(const CParamSet& set, ERunCommand command) {
  RunPlan plan;
  // Appends 1 and then 0 for the same parameter, so the command value does not stay set.
  auto pulse = [&plan](const CParamInfo* p) {
    plan.writes.push_back({p, 1});
    plan.writes.push_back({p, 0});
  };
  switch (command) {
    case ERunCommand::START:
      if (const CParamInfo* start = RoleParam(set, SYS_START)) {
        pulse(start);
      } else {
        plan.missing = "Start";
      }
      break;
    case ERunCommand::STOP:
      if (const CParamInfo* stop = RoleParam(set, SYS_STOP)) {
        pulse(stop);
        // A sheet without a reset role still gets its stop pulse; only a missing stop role refuses
        // the command.
        if (const CParamInfo* reset = RoleParam(set, SYS_RESET)) pulse(reset);
      } else {
        plan.missing = "Stop";
      }
      break;
    case ERunCommand::RESET:
      if (const CParamInfo* reset = RoleParam(set, SYS_RESET)) {
        pulse(reset);
      } else {
        plan.missing = "Reset";
      }
      break;
    case ERunCommand::SPEED_MODE:
    case ERunCommand::TORQUE_MODE:
      if (HasModeCommands(set)) {
        // Not null here, since HasModeCommands has just found the same role.
        const CParamInfo* mode = RoleParam(set, SYS_KEYBOARD_MODE);
        plan.writes.push_back({mode, command == ERunCommand::TORQUE_MODE ? 1.0 : 0.0});
        plan.readBack = mode;
      } else {
        plan.missing = "control mode";
      }
      break;
  }
  return plan;
}

bool QueueRunCommand(CDriveSession& session, const CParamSet& set, ERunCommand command) {
  const RunPlan plan = PlanRunCommand(set, command);
  if (!plan.missing.empty()) return false;
  const uint8_t driveType = set.GetDriveTypeCode();
  for (const RunPlan::Write& w : plan.writes)
    if (!session.QueueDriveWrite(driveType, w.param, w.raw, false, 1)) return false;
  // A mode parameter that cannot be read is written without the read back, and that still counts
  // as success.
  if (plan.readBack && plan.readBack->IsReadable() && !session.QueueDriveRead(plan.readBack, 1)) return false;
  return true;
}

}  // namespace korvane
