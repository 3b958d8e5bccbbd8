/*
 * Turns the sheet's role assignments into poll lists of parameter names, and turns values already
 * stored in the set into what the status window shows. The lists are built once, at construction.
 * StartReads hands out the opening round, and NextBatch then goes round the lists using two
 * indexes and two due flags. After a value is stored, Apply finds its roles and updates the view.
 * The free functions at the end format the same values as text straight from the set, without a
 * model.
 */
#include "StatusModel.h"

#include <algorithm>
#include <cmath>

#include "EdsFile.h"
#include "NumericLocale.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "ParamTransfer.h"

namespace korvane {

namespace {

constexpr int kFastRoles[] = {SYS_MOTOR_SPEED, SYS_MOTOR_TORQUE};
// The number of entries must equal kMediumCount, which NextBatch uses to wrap its index.
constexpr int kMediumRoles[] = {SYS_DRIVE_STATUS,   SYS_MOTOR_CURRENT,   SYS_OUTPUT_VOLTAGE,  SYS_BUS_VOLTAGE,
                                SYS_REFERENCE_MODE, SYS_REFERENCE_SPEED, SYS_REFERENCE_TORQUE};
// The number of entries must equal kSlowRoles: StartReads cuts slow_ at that count to leave out
// the dependencies appended behind the roles.
constexpr int kSlowRoleList[] = {SYS_INVERTER_TEMPERATURE, SYS_MOTOR_TEMPERATURE, SYS_DIRECTION_LIMIT,
                                 SYS_MIN_SPEED_LIMIT,      SYS_MAX_SPEED_LIMIT,   SYS_MIN_TORQUE_LIMIT,
                                 SYS_MAX_TORQUE_LIMIT};
constexpr int kKeyboardRoles[] = {SYS_KEYBOARD_SPEED, SYS_KEYBOARD_TORQUE};
// The position of a role here is also its index in view_.bars and the index passed to
// GetAbsScaledMax, so reordering this list alone would give bars the wrong scale.
constexpr int kBarRoles[] = {SYS_MOTOR_CURRENT, SYS_OUTPUT_VOLTAGE, SYS_BUS_VOLTAGE, SYS_MOTOR_TEMPERATURE,
                             SYS_INVERTER_TEMPERATURE};

struct ColumnSpec {
  int role;
  const char* label;
};
// The order here is the order of the columns that StatusColumns returns.
constexpr ColumnSpec kColumns[] = {
    {SYS_MOTOR_SPEED, "speed"},
    {SYS_MOTOR_TORQUE, "torque"},
    {SYS_MOTOR_CURRENT, "current"},
    {SYS_OUTPUT_VOLTAGE, "output-voltage"},
    {SYS_BUS_VOLTAGE, "bus-voltage"},
    {SYS_MOTOR_TEMPERATURE, "motor-temperature"},
    {SYS_INVERTER_TEMPERATURE, "inverter-temperature"},
    {SYS_DRIVE_STATUS, "status"},
};

}  // namespace

// The shift by one keeps 0 free for kPanelNotConnected. STATUS_NONE is tested before the shift, so
// it becomes 255 and not a neighbour of a real group.
int PanelStatusGroup(const CEdsFile& sheet, double statusValue) {
  const int group = sheet.GetStatusGroup(statusValue);
  return group == STATUS_NONE ? kPanelNoGroup : group + 1;
}

const char* PanelStatusGroupName(int panelGroup) {
  switch (panelGroup) {
    case STATUS_OFF + 1: return "Off";
    case STATUS_RUNNING + 1: return "Running";
    case STATUS_LIMITING + 1: return "Limiting";
    case STATUS_FAULT + 1: return "Fault";
    default: return "none";
  }
}

CStatusModel::CStatusModel(const CParamSet& set, std::string language) : set_(set), language_(std::move(language)) {
  // Unassigned roles stay in the list as empty names, so each list keeps a fixed length and the
  // poll indexes stay in range.
  auto names = [this](const auto& roles) {
    std::vector<std::string> out;
    for (int r : roles) out.push_back(RoleName(r));
    return out;
  };
  fast_ = names(kFastRoles);
  medium_ = names(kMediumRoles);
  keyboard_ = names(kKeyboardRoles);
  slow_ = names(kSlowRoleList);

  // The distinct role parameters: one parameter may serve several roles but should seed the
  // dependency search once.
  std::vector<std::string> roleNames;
  for (int r = 0; r < SYS_ROLE_COUNT; ++r)
    if (std::string n = RoleName(r); !n.empty() && std::find(roleNames.begin(), roleNames.end(), n) == roleNames.end())
      roleNames.push_back(n);
  // TransferOrder also yields the parameters the roles rely on. Role parameters are polled through
  // their own lists and constants cannot change, so both are dropped here.
  for (const std::string& n : TransferOrder(set_, roleNames)) {
    if (std::find(roleNames.begin(), roleNames.end(), n) != roleNames.end()) continue;
    const CParamInfo* p = set_.FindParamInfo(n);
    if (!p || p->GetAccess() == ACCESS_CONST) continue;
    dependencies_.push_back(n);
  }
  // Must come after the slow roles: the first kSlowRoles entries are taken to be roles.
  slow_.insert(slow_.end(), dependencies_.begin(), dependencies_.end());
  SetGauges();
}

// Gives an empty name when there is no sheet, when the role is unassigned, or when the set does
// not know the named parameter. Callers need only the one test for empty.
std::string CStatusModel::RoleName(int role) const {
  const CEdsFile* sheet = set_.GetEdsFile();
  if (!sheet || !sheet->GetSystemInfo().IsRoleAssigned(role)) return {};
  const std::string& name = sheet->GetRoleParam(role);
  return set_.FindParamInfo(name) ? name : std::string();
}

// Sets the scales once from what the set holds at construction. Later changes of the speed and
// torque limits arrive through Apply, while the bars keep the scale given here.
void CStatusModel::SetGauges() {
  auto limits = [this](GaugeState& g, int motor, int minRole, int maxRole) {
    const std::string m = RoleName(motor);
    g.present = !m.empty();
    if (!g.present) return;
    const std::string lo = RoleName(minRole), hi = RoleName(maxRole);
    // A limit parameter counts only once the set holds a value for it; until then the motor
    // value's own range is the scale.
    g.min = !lo.empty() && set_.HasValue(lo) ? set_.GetValue(lo) : set_.GetMin(m);
    g.max = !hi.empty() && set_.HasValue(hi) ? set_.GetValue(hi) : set_.GetMax(m);
  };
  limits(view_.speed, SYS_MOTOR_SPEED, SYS_MIN_SPEED_LIMIT, SYS_MAX_SPEED_LIMIT);
  limits(view_.torque, SYS_MOTOR_TORQUE, SYS_MIN_TORQUE_LIMIT, SYS_MAX_TORQUE_LIMIT);
  for (size_t i = 0; i < view_.bars.size(); ++i) {
    const std::string n = RoleName(kBarRoles[i]);
    view_.bars[i].present = !n.empty();
    if (n.empty()) continue;
    view_.bars[i].min = 0.0;
    // The bars are in the order of the sheet's absolute maxima.
    if (const CEdsFile* sheet = set_.GetEdsFile())
      view_.bars[i].max = std::abs(sheet->GetAbsScaledMax(static_cast<int>(i), set_.GetModelSize()));
  }
}

std::vector<std::string> CStatusModel::StartReads() {
  std::vector<std::string> out = dependencies_;
  for (const auto* list : {&slow_, &keyboard_, &medium_, &fast_}) {
    // The dependencies are already at the front of the result, so only the role part of slow_ is
    // taken; the full list would queue them twice.
    const size_t count = list == &slow_ ? static_cast<size_t>(kSlowRoles) : list->size();
    for (size_t i = 0; i < count; ++i)
      if (!(*list)[i].empty()) out.push_back((*list)[i]);
  }
  MarkQueued();
  return out;
}

// The loop sets both due flags before they are tested, so a batch has at most four names: two
// fast, one medium, one slow. With three dependencies slow_ has ten entries, and each of them
// comes up once in ten batches.
std::vector<std::string> CStatusModel::NextBatch() {
  std::vector<std::string> out;
  for (const std::string& n : fast_) {
    if (!n.empty()) out.push_back(n);
    MarkQueued();  // a skipped read marks the lists due as well
  }
  if (mediumDue_) {
    if (!medium_[mediumIndex_].empty()) out.push_back(medium_[mediumIndex_]);
    // The index moves on even when the entry was empty, so an unassigned role uses up its turn and
    // cannot block the list.
    mediumIndex_ = (mediumIndex_ + 1) % kMediumCount;
    mediumDue_ = false;
  }
  if (slowDue_) {
    if (!slow_[slowIndex_].empty()) out.push_back(slow_[slowIndex_]);
    // slow_ holds at least the seven role places, so the divisor is never zero.
    slowIndex_ = (slowIndex_ + 1) % static_cast<int>(slow_.size());
    slowDue_ = false;
  }
  return out;
}

void CStatusModel::ResetPolling() {
  mediumIndex_ = slowIndex_ = 0;
  mediumDue_ = slowDue_ = false;
}

// Only the status fields change; the gauges keep their last values.
void CStatusModel::ShowNotConnected(const std::string& text) {
  view_.statusGroup = kPanelNotConnected;
  view_.statusText = text;
}

// The value must be in the set before this call, because it is read back from there.
bool CStatusModel::Apply(const std::string& name, bool changed) {
  const CEdsFile* sheet = set_.GetEdsFile();
  if (!sheet || name.empty()) return false;
  const double v = set_.GetValue(name);
  bool routed = false;
  for (int role = 0; role < SYS_ROLE_COUNT; ++role) {
    // The loop goes on after a match, since one parameter may fill several roles and each has its
    // own place in the view.
    if (RoleName(role) != name) continue;
    routed = true;
    // Handled before the test of `changed`: ShowNotConnected may have replaced the text, and an
    // unchanged status must still bring it back.
    if (role == SYS_DRIVE_STATUS) {
      view_.statusText = ValueText(set_, name, language_);
      view_.statusGroup = PanelStatusGroup(*sheet, v);
      continue;
    }
    if (!changed) continue;
    switch (role) {
      case SYS_REFERENCE_MODE: view_.referenceMode = static_cast<int>(v); break;
      case SYS_REFERENCE_SPEED: view_.speed.reference = v; break;
      case SYS_REFERENCE_TORQUE: view_.torque.reference = v; break;
      case SYS_KEYBOARD_SPEED:
        view_.speed.keyboard = v;
        // Without a reference role the keyboard setpoint also serves as the reference mark.
        if (RoleName(SYS_REFERENCE_SPEED).empty()) view_.speed.reference = v;
        break;
      case SYS_KEYBOARD_TORQUE:
        view_.torque.keyboard = v;
        if (RoleName(SYS_REFERENCE_TORQUE).empty()) view_.torque.reference = v;
        break;
      case SYS_DIRECTION_LIMIT: view_.directionLimit = sheet->GetDirectionSetting(v); break;
      case SYS_MIN_SPEED_LIMIT: view_.speed.min = v; break;
      case SYS_MAX_SPEED_LIMIT: view_.speed.max = v; break;
      case SYS_MIN_TORQUE_LIMIT: view_.torque.min = v; break;
      case SYS_MAX_TORQUE_LIMIT: view_.torque.max = v; break;
      case SYS_MOTOR_SPEED:
        view_.speed.value = v;
        // The motor symbol turns at a speed in percent: a value in other units counts double.
        view_.motorRotation = UnitText(set_, name, language_) == "%" ? v : v * 2;
        break;
      case SYS_MOTOR_TORQUE: view_.torque.value = v; break;
      // Bar roles land here. A role that matches no bar changes nothing on screen, but the name
      // still counts as routed.
      default:
        for (size_t i = 0; i < view_.bars.size(); ++i)
          if (kBarRoles[i] == role) view_.bars[i].value = v;
        break;
    }
  }
  return routed;
}

std::vector<StatusColumn> StatusColumns(const CParamSet& set) {
  std::vector<StatusColumn> out;
  const CEdsFile* sheet = set.GetEdsFile();
  if (!sheet) return out;
  for (const ColumnSpec& c : kColumns) {
    if (!sheet->GetSystemInfo().IsRoleAssigned(c.role)) continue;
    const std::string& name = sheet->GetRoleParam(c.role);
    const CParamInfo* p = set.FindParamInfo(name);
    if (!p || !p->IsReadable()) continue;
    out.push_back({c.role, c.label, name});
  }
  return out;
}

std::string ValueWithUnit(const CParamSet& set, const std::string& name, const std::string& language) {
  const std::string value = ValueText(set, name, language);
  const std::string unit = UnitText(set, name, language);
  // A special value's name stands alone ("Off", not "Off s").
  const CParamInfo* p = set.FindParamInfo(name);
  // A numerical value whose text differs from its plainly formatted number must be showing a
  // special name, so the unit is left off.
  const bool named = p && p->IsNumerical() && value != FormatDouble(p->GetDisplayFormat().c_str(), set.GetValue(name));
  return unit.empty() || named ? value : value + " " + unit;
}

std::string ColumnText(const CParamSet& set, const StatusColumn& column, const std::string& language) {
  std::string text = std::string(column.label) + " " + ValueWithUnit(set, column.name, language);
  if (column.role == SYS_DRIVE_STATUS && set.GetEdsFile())
    text += FormatC(" (%s)", PanelStatusGroupName(PanelStatusGroup(*set.GetEdsFile(), set.GetValue(column.name))));
  return text;
}

}  // namespace korvane
