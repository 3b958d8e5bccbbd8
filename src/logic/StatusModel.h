#pragma once
#include <array>
#include <string>
#include <vector>

namespace korvane {

class CEdsFile;
class CParamSet;

// ---- What the status window shows, as plain values -------------------------------------------

// Status group numbers as the control panel shows them: 0 not connected, 1 Off, 2 Running,
// 3 Limiting, 4 Fault, 255 a status value in none of the sheet's groups.
inline constexpr int kPanelNotConnected = 0;
inline constexpr int kPanelNoGroup = 255;
int PanelStatusGroup(const CEdsFile& sheet, double statusValue);
// "Off", "Running", "Limiting", "Fault"; "none" for any other number.
const char* PanelStatusGroupName(int panelGroup);

// One gauge: its value, the reference and keyboard setpoints, and its scale.
struct GaugeState {
  bool present = false;
  double value = 0.0;
  double reference = 0.0;
  double keyboard = 0.0;
  double min = 0.0;
  double max = 0.0;
};

struct StatusView {
  int statusGroup = kPanelNotConnected;
  std::string statusText;
  int referenceMode = 0;
  int directionLimit = -1;  // the direction setting of the limit value, -1 none
  double motorRotation = 0.0;
  GaugeState speed;
  GaugeState torque;
  // Motor current, output voltage, bus voltage, motor temperature, inverter temperature.
  std::array<GaugeState, 5> bars;
};

// The status window's polling and display for one parameter set (the connected drive's):
// the poll lists from the sheet's roles, which reads come next, and what a value read from
// the drive changes on screen. The window queues the reads and routes the values through it;
// the set must outlive the model.
class CStatusModel {
 public:
  static constexpr int kMediumCount = 7;
  static constexpr int kSlowRoles = 7;

  CStatusModel(const CParamSet& set, std::string language);

  // Poll lists as parameter names; an unassigned role leaves an empty name in its place.
  const std::vector<std::string>& Fast() const { return fast_; }
  const std::vector<std::string>& Medium() const { return medium_; }
  // The slow roles, then the dependency list.
  const std::vector<std::string>& Slow() const { return slow_; }
  const std::vector<std::string>& Keyboard() const { return keyboard_; }
  // What the role values need for their scaling: the parameters their scaling refers to
  // (recursively), without the role parameters themselves and without constants.
  const std::vector<std::string>& Dependencies() const { return dependencies_; }

  // The reads of a start of polling, in queue order: the dependencies, then the slow,
  // keyboard, medium and fast roles. Unassigned roles are left out.
  std::vector<std::string> StartReads();
  // The next batch, run whenever nothing is outstanding after a completion: both fast roles,
  // then, when due, the next medium and the next slow entry (each index wrapping round).
  std::vector<std::string> NextBatch();
  // Every read or write queued makes the medium and the slow list due.
  void MarkQueued() { mediumDue_ = slowDue_ = true; }
  // Polling stopped: both round-robins start again from the front.
  void ResetPolling();
  int MediumIndex() const { return mediumIndex_; }
  int SlowIndex() const { return slowIndex_; }

  // A value of `name` was stored in the set; `changed` says whether it differed from the held
  // one. Updates the view as the routing of the window does; false for a name of no role.
  bool Apply(const std::string& name, bool changed);
  // The drive cannot be reached: the panel shows "Not Connected".
  void ShowNotConnected(const std::string& text);
  const StatusView& View() const { return view_; }

 private:
  std::string RoleName(int role) const;
  void SetGauges();

  const CParamSet& set_;
  std::string language_;
  std::vector<std::string> fast_, medium_, slow_, keyboard_, dependencies_;
  int mediumIndex_ = 0;
  int slowIndex_ = 0;
  bool mediumDue_ = false;
  bool slowDue_ = false;
  StatusView view_;
};

// ---- The status values as lines -----------------------------------------------------------------

// One shown status value: its role, a short label and the parameter's name.
struct StatusColumn {
  int role;
  const char* label;
  std::string name;
};
// The readable status values the sheet names, in the window's order: speed, torque, the five
// bars, then the drive status.
std::vector<StatusColumn> StatusColumns(const CParamSet& set);

// "value unit" of a parameter as the set holds it; a special value's name stands alone.
std::string ValueWithUnit(const CParamSet& set, const std::string& name, const std::string& language);
// A column as shown on a line: "speed 1500 rpm", the status with its group: "status Run (Running)".
std::string ColumnText(const CParamSet& set, const StatusColumn& column, const std::string& language);

}  // namespace korvane
