/*
 * Simulates a drive behind a map of 16-bit registers, with a simple model of the motor, its
 * electrical values and its temperatures. The constructor lays the parameters of a sheet over the
 * register cells and publishes a first state. After that, Step advances the model by a span of
 * time and puts the results into the registers, while Write checks a whole request, stores it and
 * lets the drive react to it. Both work out targets and motion with the same functions, so the
 * status shown after a write fits the step that follows. Registers hold raw values; the model
 * works in engineering units and converts through each parameter's scaling.
 */
#include "SimDrive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "DataTypePacking.h"
#include "PlainText.h"

namespace korvane {

namespace {

// Stands for "no such parameter or value". It must be tested with isnan, since a NaN does not even
// equal itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kRampSeconds = 2.0;  // zero to full speed
constexpr int kMaxLinkDepth = 8;      // scaling links deeper than this are taken as cycles

// The span of an integer data type; floating types pass unchanged.
double ClampToType(int type, double value) {
  switch (type) {
    // Booleans and enums take the span of an unsigned 16-bit register, so 70000 becomes 65535.
    case DT_BOOL:
    case DT_ENUM:
    case DT_UNSIGNED_INT16: return std::clamp(value, 0.0, 65535.0);
    case DT_SIGNED_INT8: return std::clamp(value, -128.0, 127.0);
    case DT_UNSIGNED_INT8: return std::clamp(value, 0.0, 255.0);
    case DT_SIGNED_INT16: return std::clamp(value, -32768.0, 32767.0);
    case DT_SIGNED_INT32: return std::clamp(value, -2147483648.0, 2147483647.0);
    case DT_UNSIGNED_INT32: return std::clamp(value, 0.0, 4294967295.0);
    default: return value;
  }
}

// A role can be left open in two ways, by an empty name or by kNoIdx.
bool Assigned(const std::string& name) { return !name.empty() && name != kNoIdx; }

// Limits of 0 and 0 mean that no range is given, and so does a minimum above the maximum.
// Enumerated parameters are judged by their list of values instead.
bool HasRange(const SimParam& p) { return !p.enumerated && p.rawMin <= p.rawMax && !(p.rawMin == 0 && p.rawMax == 0); }

// A first-order lag. The share of the way covered is capped at 1, so a long step lands on the
// target and does not overshoot: from 0 towards 10 with tau 0.2, a step of 0.05 s gives 2.5 and a
// step of 1 s gives 10.
double Approach(double value, double target, double seconds, double tau) {
  if (tau <= 0) return target;
  return value + (target - value) * std::min(1.0, seconds / tau);
}

}  // namespace

// Types above 6 share the last entry. The 0 for type 0 means that there is no version register,
// and SetReported tests for it.
long SimDrive::SoftwareVersionRegister(uint8_t driveType) {
  static const long kRegs[] = {0, 40620, 40620, 40940, 40140, 40620, 40140};
  return kRegs[std::min<int>(driveType, 6)];
}

// Writing a parameter's register number into this register stores that parameter's present value;
// see Write.
long SimDrive::StoreRegister(uint8_t driveType) {
  static const long kRegs[] = {99999, 40102, 40102, 40885, 40885, 40102, 40885};
  return kRegs[std::min<int>(driveType, 6)];
}

// Types 1, 2 and 5 keep the major number above a four-bit minor digit, the others use plain
// decimal: version 4.2 gives 4 * 16 + 2 = 66 for the former and 42 for the latter. Rounding to
// tenths first keeps a floating error from changing a digit.
uint16_t SimDrive::EncodeSoftwareVersion(uint8_t driveType, double version) {
  const int base = (driveType == 1 || driveType == 2 || driveType == 5) ? 16 : 10;
  const long tenths = std::lround(version * 10.0);
  const long major = tenths / 10;
  const long minor = tenths % 10;
  return static_cast<uint16_t>((major * base + minor) & 0xFFFF);
}

SimDrive::SimDrive(SimSheet sheet, uint64_t seed) : sheet_(std::move(sheet)), cells_(65536), rng_(seed) {
  for (int r = 0; r < SYS_ROLE_COUNT; ++r) roleParam_[r] = -1;
  for (int i = 0; i < static_cast<int>(sheet_.params.size()); ++i) {
    const SimParam& p = sheet_.params[i];
    byName_.emplace(p.name, i);  // keeps the first of two equal names
    const int n = DataTypeRegisters(p.type);
    // Registers outside what a 16-bit wire address can reach are not on the drive.
    if (n == 0 || p.reg < 40001 || p.reg + n - 1 > 40001 + 65535) continue;
    bool free = true;
    // All registers must be free, so a parameter that overlaps an earlier one even partly gets
    // none. It can still be found by name, and RawOf then gives its default.
    for (int k = 0; k < n; ++k) free = free && cells_[WireAddress(p.reg + k)].param < 0;
    if (!free) continue;  // an earlier parameter owns these registers
    for (int k = 0; k < n; ++k) {
      Cell& c = cells_[WireAddress(p.reg + k)];
      c.param = i;
      const bool writable = p.access == READ_WRITE || p.access == WRITE_ONLY;
      c.flags = static_cast<uint8_t>(HELD | (writable ? WRITABLE : 0));
    }
    // Must follow the claiming of the cells, because SetRaw ignores a parameter that does not own
    // its registers.
    SetRaw(i, p.rawDefault);
  }
  // Roles are looked up after the loop above, once byName_ is complete. Role 0 is skipped and
  // stays at -1.
  for (int r = 1; r < SYS_ROLE_COUNT; ++r) {
    if (Assigned(sheet_.roles[r])) roleParam_[r] = FindIndex(sheet_.roles[r]);
  }

  // The identity registers report what the drive is, whatever the sheet says about them.
  SetReported(Identity{sheet_.driveType, sheet_.modelNumber, sheet_.softwareVersion});
  Cell& store = cells_[WireAddress(StoreRegister(sheet_.driveType))];
  // Set after the identity, so the store register stays writable if the two should fall on the
  // same cell. It is held even when the sheet has no parameter there.
  store.flags = static_cast<uint8_t>((store.flags & ~IDENTITY) | HELD | WRITABLE | STORE);

  const double motorMax = FullScale(ABS_MOTOR_TEMPERATURE, SYS_MOTOR_TEMPERATURE, 100.0);
  const double inverterMax = FullScale(ABS_INVERTER_TEMPERATURE, SYS_INVERTER_TEMPERATURE, 100.0);
  // The same ambient formula as in Step, so an idle drive starts in balance: 25, or 40 percent of
  // full scale where that is lower, such as 20 for a full scale of 50.
  motorTemp_ = std::min(25.0, 0.4 * motorMax);
  inverterTemp_ = std::min(25.0, 0.4 * inverterMax);
  busVoltage_ = 0.82 * FullScale(ABS_BUS_VOLTAGE, SYS_BUS_VOLTAGE, 100.0);
  // A step of no length moves nothing but fills the measured values and the status, so the first
  // read already finds them.
  Step(0.0);
}

int SimDrive::FindIndex(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? -1 : it->second;
}

double SimDrive::RawOf(int index) const {
  const SimParam& p = sheet_.params[index];
  const int n = DataTypeRegisters(p.type);
  // Checking the first register is enough, since the constructor gives a parameter all of its
  // registers or none.
  if (n == 0 || cells_[WireAddress(p.reg)].param != index) return p.rawDefault;
  uint16_t regs[4] = {0, 0, 0, 0};
  for (int k = 0; k < n; ++k) regs[k] = cells_[WireAddress(p.reg + k)].value;
  return UnpackValue(p.type, regs);
}

// A link takes the engineering value of another parameter. An unknown name or a chain that is too
// deep gives 0, which ends the recursion when two parameters link to each other.
double SimDrive::Operand(const SimOperand& op, int depth) const {
  if (!op.isLink) return op.constant;
  const int j = FindIndex(op.link);
  if (j < 0 || depth >= kMaxLinkDepth) return 0.0;
  return EngOf(j, depth + 1);
}

double SimDrive::EngOf(int index, int depth) const {
  const SimParam& p = sheet_.params[index];
  const double raw = RawOf(index);
  if (p.enumerated) return raw;
  const double o = Operand(p.scaling[0], depth), b = Operand(p.scaling[1], depth);
  const double m = Operand(p.scaling[2], depth), d = Operand(p.scaling[3], depth);
  // A divisor of zero, which can also come from a broken link, leaves the raw value unscaled.
  if (d == 0.0) return raw;
  return ((o + raw) * b * m) / d;
}

// The inverse of EngOf. With offset 0, factors 1 and 1 and divisor 10, raw 1500 reads as 150, and
// 150 turns back into 10 * 150 / 1 / 1 - 0 = 1500. A factor of zero cannot be undone, so the value
// then passes unchanged.
double SimDrive::EngToRaw(int index, double eng) const {
  const SimParam& p = sheet_.params[index];
  if (p.enumerated) return eng;
  const double o = Operand(p.scaling[0], 0), b = Operand(p.scaling[1], 0);
  const double m = Operand(p.scaling[2], 0), d = Operand(p.scaling[3], 0);
  if (b == 0.0 || m == 0.0) return eng;
  return d * eng / m / b - o;
}

// Does nothing for a parameter without registers of its own.
void SimDrive::SetRaw(int index, double raw) {
  const SimParam& p = sheet_.params[index];
  const int n = DataTypeRegisters(p.type);
  if (n == 0 || cells_[WireAddress(p.reg)].param != index) return;
  uint16_t regs[kMaxValueRegisters];
  PackValue(p.type, raw, regs);  // FLOAT64 has no encoding and stays all zero
  for (int k = 0; k < n; ++k) {
    Cell& c = cells_[WireAddress(p.reg + k)];
    // Identity cells keep their value, so they go on reporting what SetReported put there.
    if ((c.flags & IDENTITY) == 0) c.value = regs[k];
  }
}

// A role without a parameter is skipped quietly, so Step can publish every measured value without
// asking what the sheet offers.
void SimDrive::SetEng(int role, double eng) {
  const int i = roleParam_[role];
  if (i < 0) return;
  const SimParam& p = sheet_.params[i];
  double raw = EngToRaw(i, eng);
  // Integers are rounded before the limits apply, and the clamp to the type comes last, so that
  // the result fits its registers even when the sheet's range is wider than the type.
  if (p.type != DT_FLOAT32 && p.type != DT_FLOAT64) raw = std::round(raw);
  if (HasRange(p)) raw = std::clamp(raw, p.rawMin, p.rawMax);
  raw = ClampToType(p.type, raw);
  SetRaw(i, raw);
}

double SimDrive::RawValue(std::string_view name) const {
  const int i = FindIndex(name);
  return i < 0 ? kNaN : RawOf(i);
}

double SimDrive::EngValue(std::string_view name) const {
  const int i = FindIndex(name);
  return i < 0 ? kNaN : EngOf(i);
}

// Gives NaN for a role that is out of bounds or has no parameter; RoleOr turns that into a
// fallback.
double SimDrive::RoleValue(int role) const {
  if (role < 0 || role >= SYS_ROLE_COUNT || roleParam_[role] < 0) return kNaN;
  return EngOf(roleParam_[role]);
}

double SimDrive::RoleOr(int role, double fallback) const {
  const double v = RoleValue(role);
  // The fallback also replaces a NaN held by an existing float parameter.
  return std::isnan(v) ? fallback : v;
}

// Looks up by register number and leaves `raw` alone when nothing was stored there.
bool SimDrive::StoredValue(long reg, double& raw) const {
  auto it = stored_.find(reg);
  if (it == stored_.end()) return false;
  raw = it->second;
  return true;
}

void SimDrive::SetReported(const Identity& identity) {
  reported_ = identity;
  Cell& id = cells_[WireAddress(kDriveIdRegister)];
  // The type is the high byte and the model the low byte: type 2, model 17 gives 529.
  id.value = static_cast<uint16_t>(identity.driveType * 256 + identity.model);
  // Replaces all earlier flags, so a register that the sheet calls writable loses that here.
  id.flags = HELD | IDENTITY;
  if (long reg = SoftwareVersionRegister(identity.driveType); reg != 0) {
    Cell& v = cells_[WireAddress(reg)];
    v.value = EncodeSoftwareVersion(identity.driveType, identity.version);
    v.flags = HELD | IDENTITY;
  }
}

// Puts a stored value back under the same rules as a write, and changes nothing when it refuses.
bool SimDrive::RestoreStored(long reg, double raw) {
  // The upper bound keeps the cast to 16 bits below from turning one register into another.
  if (reg < 40001 || reg > 0xFFFF) return false;
  const int i = StoreTarget(static_cast<uint16_t>(reg));
  if (i < 0) return false;
  uint16_t regs[kMaxValueRegisters] = {};
  PackValue(sheet_.params[i].type, raw, regs);
  if (CheckValue(i, regs) != 0) return false;
  SetRaw(i, raw);
  // The value is read back from the registers, so the stored number is the one they can hold, with
  // a float's rounding for instance.
  stored_[reg] = RawOf(i);
  return true;
}

// The texts are tried in order of preference: the first wanted text that exists wins, wherever it
// stands in the sheet's list. NaN means that none was found.
double SimDrive::EnumByText(int index, std::initializer_list<std::string_view> texts) const {
  if (index < 0) return kNaN;
  const SimParam& p = sheet_.params[index];
  for (std::string_view wanted : texts) {
    for (size_t k = 0; k < p.enumTexts.size() && k < p.enumValues.size(); ++k) {
      if (EqualsIgnoringCase(p.enumTexts[k], wanted)) return p.enumValues[k];
    }
  }
  return kNaN;
}

// Like EnumByText for the status parameter, but the value must also belong to the given status
// group, so a matching text from another group is not used.
double SimDrive::GroupValueByText(int group, std::initializer_list<std::string_view> texts) const {
  const std::vector<double>& values = sheet_.statusGroups[group];
  const int i = roleParam_[SYS_DRIVE_STATUS];
  if (i < 0) return kNaN;
  const SimParam& p = sheet_.params[i];
  for (std::string_view wanted : texts) {
    for (size_t k = 0; k < p.enumTexts.size() && k < p.enumValues.size(); ++k) {
      if (EqualsIgnoringCase(p.enumTexts[k], wanted) &&
          std::find(values.begin(), values.end(), static_cast<double>(p.enumValues[k])) != values.end())
        return p.enumValues[k];
    }
  }
  return kNaN;
}

double SimDrive::StatusValue(SimRunState state, SimMotion motion, bool limiting) const {
  const auto& g = sheet_.statusGroups;
  // A stopped drive shows the sheet's default status when that is one of the Off values
  // ("ready" rather than "stopped", say), else the first Off value.
  double off = g[STATUS_OFF].empty() ? 0.0 : g[STATUS_OFF].front();
  if (const int i = roleParam_[SYS_DRIVE_STATUS]; i >= 0) {
    const double d = sheet_.params[i].rawDefault;
    if (std::find(g[STATUS_OFF].begin(), g[STATUS_OFF].end(), d) != g[STATUS_OFF].end()) off = d;
  }
  // Without any running values the status falls back to 1, as the Off status falls back to 0.
  const double firstRunning = g[STATUS_RUNNING].empty() ? 1.0 : g[STATUS_RUNNING].front();
  auto running = [&](std::initializer_list<std::string_view> texts) {
    const double v = GroupValueByText(STATUS_RUNNING, texts);
    return std::isnan(v) ? firstRunning : v;
  };
  switch (state) {
    case SimRunState::RUNNING:
      // Limiting takes precedence over the motion, provided the sheet has a status for it.
      if (limiting && !g[STATUS_LIMITING].empty()) return g[STATUS_LIMITING].front();
      switch (motion) {
        case SimMotion::ACCELERATING: return running({"Accelerating", "Starting", "Running"});
        case SimMotion::DECELERATING:
        case SimMotion::STOPPING: return running({"Decelerating", "Running"});
        case SimMotion::STANDSTILL:
        case SimMotion::AT_SPEED: return running({"Running"});
      }
      return firstRunning;
    // A sheet without fault values shows a tripped drive with the Off status.
    case SimRunState::FAULT: return g[STATUS_FAULT].empty() ? off : g[STATUS_FAULT].front();
    default:
      // Told to stop, the motor still turns while it runs down.
      if (motion != SimMotion::STANDSTILL && !g[STATUS_RUNNING].empty()) return running({"Stopping", "Decelerating"});
      return off;
  }
}

void SimDrive::PublishActiveFault() {
  const int i = FindIndex("ActiveFault");
  if (i < 0 || !sheet_.params[i].enumerated) return;
  double value = EnumByText(i, {"No fault"});
  if (state_ == SimRunState::FAULT) {
    // The trip's status text without its " trip" ("Overcurrent trip" names "Overcurrent").
    const int s = roleParam_[SYS_DRIVE_STATUS];
    // The same status that PublishStatus writes, so the named fault agrees with the status
    // register.
    const double status = StatusValue(state_, motion_, false);
    const SimParam* sp = s >= 0 ? &sheet_.params[s] : nullptr;
    std::string cause;
    for (size_t k = 0; sp && k < sp->enumTexts.size() && k < sp->enumValues.size(); ++k) {
      if (sp->enumValues[k] == status) cause = sp->enumTexts[k];
    }
    constexpr std::string_view kTrip = " trip";
    // The text must be longer than the ending, so " trip" alone is not cut down to an empty cause.
    if (cause.size() > kTrip.size() && EqualsIgnoringCase(cause.substr(cause.size() - kTrip.size()), kTrip))
      cause.resize(cause.size() - kTrip.size());
    double named = EnumByText(i, {cause});
    if (std::isnan(named)) {
      // No matching text: any cause other than "No fault".
      const SimParam& p = sheet_.params[i];
      for (int32_t v : p.enumValues) {
        if (v != value) {
          named = v;
          break;
        }
      }
    }
    if (!std::isnan(named)) value = named;
  }
  // When the sheet offers neither a matching cause nor a "No fault" text, the register keeps its
  // value.
  if (!std::isnan(value)) SetRaw(i, value);
}

// Returns 0, or 2 when a register is not held. The 2 and 3 used here and in Write match the Modbus
// exception codes for an illegal address and an illegal value.
int SimDrive::CheckRead(uint16_t start, int count) const {
  for (int k = 0; k < count; ++k) {
    if (!Holds(static_cast<uint16_t>(start + k))) return 2;
  }
  return 0;
}

int SimDrive::CheckValue(int index, const uint16_t* regs) const {
  const SimParam& p = sheet_.params[index];
  const double v = UnpackValue(p.type, regs);
  if (p.enumerated) {
    // An enumerated parameter without listed values accepts everything.
    if (!p.enumValues.empty() &&
        std::find(p.enumValues.begin(), p.enumValues.end(), static_cast<int32_t>(v)) == p.enumValues.end())
      return 3;
    return 0;
  }
  if (!HasRange(p)) return 0;
  // FLOAT32 loses precision on the way; do not refuse a limit that was sent as a float.
  const double slack = p.type == DT_FLOAT32 ? 1e-6 * std::max({1.0, std::fabs(p.rawMin), std::fabs(p.rawMax)}) : 0.0;
  // Written so that a NaN, which lies in no range, is refused too.
  return (v >= p.rawMin - slack && v <= p.rawMax + slack) ? 0 : 3;
}

// Finds the parameter that starts at this register, or -1. The second register of a 32-bit value
// is refused, so a value can be stored only through its first register.
int SimDrive::StoreTarget(uint16_t reg) const {
  const Cell& c = cells_[WireAddress(reg)];
  if (reg < 40001 || c.param < 0 || sheet_.params[c.param].reg != reg) return -1;
  return c.param;
}

// The whole request is checked before the first cell changes, so a refused write leaves nothing
// behind. A count of zero or less succeeds without effect.
int SimDrive::Write(uint16_t start, const uint16_t* values, int count) {
  if (count <= 0) return 0;
  const long first = start, last = long{start} + count - 1;
  if (last > 0xFFFF) return 2;
  for (int k = 0; k < count; ++k) {
    if (!IsWritable(static_cast<uint16_t>(start + k))) return 2;
  }
  std::vector<int> touched;
  for (int k = 0; k < count; ++k) {
    const Cell& c = cells_[start + k];
    if ((c.flags & STORE) != 0 && StoreTarget(values[k]) < 0) return 3;
    // A parameter's registers lie side by side, so comparing with the last entry is enough to list
    // each parameter once.
    if (c.param >= 0 && (touched.empty() || touched.back() != c.param)) touched.push_back(c.param);
  }
  // A value is judged only when the write carries all of its registers.
  for (int i : touched) {
    const SimParam& p = sheet_.params[i];
    const long a = WireAddress(p.reg), n = DataTypeRegisters(p.type);
    if (a < first || a + n - 1 > last) continue;
    // The offset leads to the parameter's own values: for a request from address 100 and a
    // parameter at 102, it is the third value.
    if (int rc = CheckValue(i, values + (a - first)); rc != 0) return rc;
  }
  for (int k = 0; k < count; ++k) cells_[start + k].value = values[k];
  // Storing waits until all values are in place, so one request can change a parameter and store
  // its new value. It also comes before OnWritten, so the reactions do not alter what is stored.
  for (int k = 0; k < count; ++k) {
    if ((cells_[start + k].flags & STORE) == 0) continue;
    const int i = StoreTarget(values[k]);
    stored_[sheet_.params[i].reg] = RawOf(i);
    ++storeCount_;
  }
  // Reactions run last, so each of them sees the complete request.
  for (int i : touched) OnWritten(i);
  return 0;
}

void SimDrive::OnWritten(int index) {
  const double v = RawOf(index);
  // Start works only from Off, so a tripped drive has to be reset first. The run time begins anew,
  // because the trip in Step counts from the start. An open role is -1 and never equals a written
  // parameter's index.
  if (index == roleParam_[SYS_START] && v != 0 && state_ == SimRunState::OFF) {
    state_ = SimRunState::RUNNING;
    runTime_ = 0.0;
  }
  if (index == roleParam_[SYS_STOP] && v != 0 && state_ == SimRunState::RUNNING) {
    state_ = SimRunState::OFF;
  }
  // A reset leads to Off and not back to running; the drive needs a new start.
  if (index == roleParam_[SYS_RESET] && v != 0 && state_ == SimRunState::FAULT) state_ = SimRunState::OFF;
  // The drive takes the keyboard settings over as its references at once, so a read of the
  // reference right after the write already sees the new value.
  if (index == roleParam_[SYS_KEYBOARD_MODE] && roleParam_[SYS_REFERENCE_MODE] >= 0 &&
      roleParam_[SYS_REFERENCE_MODE] != index)
    SetRaw(roleParam_[SYS_REFERENCE_MODE], v);
  // Speed and torque are copied as engineering values, since the two parameters may be scaled
  // differently; the mode above is copied raw.
  if (index == roleParam_[SYS_KEYBOARD_SPEED] && roleParam_[SYS_REFERENCE_SPEED] != index)
    SetEng(SYS_REFERENCE_SPEED, EngOf(index));
  if (index == roleParam_[SYS_KEYBOARD_TORQUE] && roleParam_[SYS_REFERENCE_TORQUE] != index)
    SetEng(SYS_REFERENCE_TORQUE, EngOf(index));
  // What the motor is about to do shows at once, not only from the next step on.
  motion_ = MotionOf(state_ == SimRunState::RUNNING, speed_, ComputeTargets(state_ == SimRunState::RUNNING).target);
  // limiting_ dates from the last step, so it counts only while the drive still runs.
  PublishStatus(limiting_ && state_ == SimRunState::RUNNING);
}

void SimDrive::PublishStatus(bool limiting) {
  const int i = roleParam_[SYS_DRIVE_STATUS];
  if (i >= 0) SetRaw(i, StatusValue(state_, motion_, limiting));
  PublishActiveFault();
}

void SimDrive::RangeOf(int motorRole, int minRole, int maxRole, double fallback, double& lo, double& hi) const {
  // The span serves where the sheet gives no usable maximum limit. Both ends of the raw range are
  // scaled and the larger size is taken: raw -500 to 1000 with divisor 10 gives 50 and 100, so
  // 100.
  double span = fallback;
  if (const int m = roleParam_[motorRole]; m >= 0 && HasRange(sheet_.params[m])) {
    const SimParam& p = sheet_.params[m];
    // Engineering value of the raw maximum, through the motor parameter's own scaling.
    const double o = Operand(p.scaling[0], 0), b = Operand(p.scaling[1], 0);
    const double mu = Operand(p.scaling[2], 0), d = Operand(p.scaling[3], 0);
    if (!p.enumerated && d != 0.0)
      span = std::max(std::fabs((o + p.rawMax) * b * mu / d), std::fabs((o + p.rawMin) * b * mu / d));
  }
  if (!std::isfinite(span)) span = fallback;
  // A limit that is not a number (half of a float written, say) is no limit.
  double mx = RoleOr(maxRole, span);
  if (!std::isfinite(mx)) mx = span;
  const double mn = RoleValue(minRole);
  // With an upper limit only, or no usable lower one, the range is symmetric: a maximum of 1500
  // gives -1500 to 1500.
  if (sheet_.limitType == UPPER_ONLY || !std::isfinite(mn)) {
    lo = -std::fabs(mx);
    hi = std::fabs(mx);
  } else {
    // The limits are sorted, because clamp needs the lower one first and the registers may hold
    // them the other way round.
    lo = std::min(mn, mx);
    hi = std::max(mn, mx);
  }
  // Equal limits leave no span, so the fallback takes their place.
  if (!(hi - lo > 0)) {
    lo = -std::fabs(fallback);
    hi = std::fabs(fallback);
  }
}

// Takes the sheet's own maximum first, then the size of the parameter's raw maximum, then the
// fallback. With a positive fallback the result is positive, which the divisions in Step depend
// on.
double SimDrive::FullScale(int absIndex, int role, double fallback) const {
  const double m = sheet_.absScaledMax[absIndex];
  if (m > 0) return m;
  if (const int i = roleParam_[role]; i >= 0 && HasRange(sheet_.params[i])) {
    const double v = std::fabs(sheet_.params[i].rawMax);
    if (v > 0) return v;
  }
  return fallback;
}

// Works out the limits, the control mode and the target without changing the drive, so that
// OnWritten can look ahead with it as well.
SimDrive::Targets SimDrive::ComputeTargets(bool running) const {
  Targets t;
  RangeOf(SYS_MOTOR_SPEED, SYS_MIN_SPEED_LIMIT, SYS_MAX_SPEED_LIMIT, 100.0, t.lo, t.hi);
  RangeOf(SYS_MOTOR_TORQUE, SYS_MIN_TORQUE_LIMIT, SYS_MAX_TORQUE_LIMIT, 150.0, t.tlo, t.thi);
  if (roleParam_[SYS_DIRECTION_LIMIT] >= 0) {
    char text[64];
    // The sheet names its directions as text, so the value is printed without decimals to compare
    // it: 1.0 becomes "1".
    std::snprintf(text, sizeof text, "%.0f", RoleValue(SYS_DIRECTION_LIMIT));
    // Limits wholly on the barred side leave only standstill.
    if (sheet_.directions[1] == text) {
      t.lo = std::max(t.lo, 0.0);
      t.hi = std::max(t.hi, 0.0);
    } else if (sheet_.directions[2] == text) {
      t.lo = std::min(t.lo, 0.0);
      t.hi = std::min(t.hi, 0.0);
    }
  }
  // The tiny floor keeps the later divisions from dividing by zero when a barred direction leaves
  // 0 to 0.
  t.speedSpan = std::max({std::fabs(t.lo), std::fabs(t.hi), 1e-9});
  t.torqueSpan = std::max({std::fabs(t.tlo), std::fabs(t.thi), 1e-9});
  // The reference mode decides when the sheet has one, else the keyboard mode; a value other than
  // 0 means torque control.
  const int modeRole = roleParam_[SYS_REFERENCE_MODE] >= 0 ? SYS_REFERENCE_MODE : SYS_KEYBOARD_MODE;
  t.torqueMode = RoleOr(modeRole, 0.0) != 0.0;
  if (running) {
    if (!t.torqueMode) {
      // The keyboard setting comes before the reference, and with neither the set value is 0.
      const double set = RoleOr(SYS_KEYBOARD_SPEED, RoleOr(SYS_REFERENCE_SPEED, 0.0));
      t.target = std::clamp(set, t.lo, t.hi);
      t.limiting = t.target != set;
    } else {
      const double set = RoleOr(SYS_KEYBOARD_TORQUE, RoleOr(SYS_REFERENCE_TORQUE, 0.0));
      t.torqueTarget = std::clamp(set, t.tlo, t.thi);
      t.limiting = t.torqueTarget != set;
      // A torque-controlled motor with a light load runs up in the torque's direction.
      t.target = std::clamp(t.speedSpan * t.torqueTarget / t.torqueSpan, t.lo, t.hi);
    }
  }
  return t;
}

// The sign of the product tells the direction: from 500 to 300 it is negative, so decelerating;
// from -500 to -800 it is positive, so accelerating. A reversal counts as decelerating until the
// speed has passed zero.
SimMotion SimDrive::MotionOf(bool running, double speed, double target) {
  if (!running) return speed != 0 ? SimMotion::STOPPING : SimMotion::STANDSTILL;
  if (std::fabs(target - speed) <= 1e-9) return speed != 0 ? SimMotion::AT_SPEED : SimMotion::STANDSTILL;
  // Away from zero (or from standstill) is accelerating; towards zero decelerating.
  return speed * (target - speed) >= 0 ? SimMotion::ACCELERATING : SimMotion::DECELERATING;
}

void SimDrive::Step(double seconds) {
  // A negative time counts as none, which also keeps the clamp of the speed change in order.
  seconds = std::max(0.0, seconds);
  if (state_ == SimRunState::RUNNING) {
    runTime_ += seconds;
    // A trip time of 0 or less means no trip. This comes before the targets are computed, so the
    // step that trips already treats the motor as no longer running.
    if (tripAfter_ > 0 && runTime_ >= tripAfter_) state_ = SimRunState::FAULT;
  }
  const bool running = state_ == SimRunState::RUNNING;
  const Targets t = ComputeTargets(running);
  const double tlo = t.tlo, thi = t.thi;
  const double speedSpan = t.speedSpan, torqueSpan = t.torqueSpan;
  const bool torqueMode = t.torqueMode, limiting = t.limiting;
  const double target = t.target;
  double torqueTarget = t.torqueTarget;
  // A span of 1500 gives 750 per second, so a step of 0.1 s moves the speed by at most 75.
  const double rate = speedSpan / kRampSeconds;
  const double delta = target - speed_;
  speed_ += std::clamp(delta, -rate * seconds, rate * seconds);
  const bool ramping = std::fabs(target - speed_) > 1e-9;
  motion_ = MotionOf(running, speed_, target);

  if (running && !torqueMode) {
    // The load takes 20 percent of the torque span at full speed, and ramping adds or removes 40
    // percent. With a span of 150, half speed and accelerating, that is 15 + 60 = 75.
    torqueTarget = 0.2 * torqueSpan * speed_ / speedSpan + (ramping ? (delta > 0 ? 0.4 : -0.4) * torqueSpan : 0.0);
  }
  torque_ = std::clamp(Approach(torque_, torqueTarget, seconds, 0.2), tlo, thi);

  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  const double ratedCurrent = FullScale(ABS_MOTOR_CURRENT, SYS_MOTOR_CURRENT, 10.0);
  // A motor that is running down still counts as energised, so its current fades only once it
  // stands.
  const bool energised = running || std::fabs(speed_) > 1e-6;
  // Idling takes 12 percent of the rated current, and full torque adds 55 percent.
  const double currentTarget = energised ? ratedCurrent * (0.12 + 0.55 * std::fabs(torque_) / torqueSpan) : 0.0;
  current_ = Approach(current_, currentTarget, seconds, 0.1);
  // The noise goes only into the published value. Added to current_ it would pile up from step to
  // step and reach the temperatures.
  const double shownCurrent = std::max(0.0, current_ + (energised ? 0.003 * ratedCurrent * noise(rng_) : 0.0));

  outputVoltage_ = 0.92 * FullScale(ABS_OUTPUT_VOLTAGE, SYS_OUTPUT_VOLTAGE, 100.0) * std::fabs(speed_) / speedSpan;
  const double busMax = FullScale(ABS_BUS_VOLTAGE, SYS_BUS_VOLTAGE, 100.0);
  // Worked out afresh each time, so its noise cannot build up either; the voltage sags by 3
  // percent at rated current.
  busVoltage_ = busMax * 0.82 * (1.0 - 0.03 * current_ / ratedCurrent) + 0.002 * busMax * noise(rng_);

  const double load = current_ / ratedCurrent;
  const double motorMax = FullScale(ABS_MOTOR_TEMPERATURE, SYS_MOTOR_TEMPERATURE, 100.0);
  const double inverterMax = FullScale(ABS_INVERTER_TEMPERATURE, SYS_INVERTER_TEMPERATURE, 100.0);
  const double motorAmbient = std::min(25.0, 0.4 * motorMax), inverterAmbient = std::min(25.0, 0.4 * inverterMax);
  // Heating grows with the square of the load. For a maximum of 100 and half load the motor heads
  // for 25 + 50 * 0.25 = 37.5, more slowly than the inverter, with a time constant of 20 s against
  // 8 s.
  motorTemp_ = Approach(motorTemp_, motorAmbient + (0.75 * motorMax - motorAmbient) * load * load, seconds, 20.0);
  inverterTemp_ =
      Approach(inverterTemp_, inverterAmbient + (0.7 * inverterMax - inverterAmbient) * load * load, seconds, 8.0);

  // Kept for OnWritten, which publishes the status between steps.
  limiting_ = limiting;
  SetEng(SYS_MOTOR_SPEED, speed_);
  SetEng(SYS_MOTOR_TORQUE, torque_);
  SetEng(SYS_MOTOR_CURRENT, shownCurrent);
  SetEng(SYS_OUTPUT_VOLTAGE, outputVoltage_);
  SetEng(SYS_BUS_VOLTAGE, busVoltage_);
  SetEng(SYS_MOTOR_TEMPERATURE, motorTemp_);
  SetEng(SYS_INVERTER_TEMPERATURE, inverterTemp_);
  // Comes last, when the state, the motion and the measured values of this step are settled.
  PublishStatus(limiting && running);
}

}  // namespace korvane
