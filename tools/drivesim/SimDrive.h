#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "SimSheet.h"

namespace korvane {

enum class SimRunState { OFF, RUNNING, FAULT };
// What the motor is doing, for the status shown: a drive that was told to stop still reports
// stopping while the load runs down.
enum class SimMotion { STANDSTILL, ACCELERATING, AT_SPEED, DECELERATING, STOPPING };

// One simulated drive: the holding registers of every parameter of its data sheet, the
// identity registers, the store register, and a small motor model that moves the status
// values the way a running drive would. Protocol-free: the servers translate their frames
// into reads and writes of wire addresses (register - 40001, low 16 bits).
class SimDrive {
 public:
  explicit SimDrive(SimSheet sheet, uint64_t seed = 1);

  static constexpr long kDriveIdRegister = 40613;
  static uint16_t WireAddress(long reg) { return static_cast<uint16_t>((reg - 40001) & 0xFFFF); }
  // Register that reports the software version for a drive type; 0 for none.
  static long SoftwareVersionRegister(uint8_t driveType);
  // Register that stores a parameter permanently when its register number is written to it.
  static long StoreRegister(uint8_t driveType);
  // major * base + minor, base 16 for drive types 1, 2 and 5 and 10 for the others.
  static uint16_t EncodeSoftwareVersion(uint8_t driveType, double version);

  bool Holds(uint16_t addr) const { return (cells_[addr].flags & HELD) != 0; }
  bool IsWritable(uint16_t addr) const { return (cells_[addr].flags & WRITABLE) != 0; }
  uint16_t Get(uint16_t addr) const { return cells_[addr].value; }

  // 0 when every register of the range is held, else Modbus exception code 2.
  int CheckRead(uint16_t start, int count) const;
  // Writes `count` registers from `start` and lets the drive react. All or nothing:
  // 2 when a register is not held or not writable, 3 when a value is refused (outside the
  // parameter's range, not one of its enumerations, or a store request naming no parameter).
  int Write(uint16_t start, const uint16_t* values, int count);

  // Advances the motor model by `seconds`.
  void Step(double seconds);
  // The running drive trips into the fault state this long after each start (<= 0: never).
  void SetTripAfter(double seconds) { tripAfter_ = seconds; }

  SimRunState State() const { return state_; }
  // The drive-status value for a state: within the state's status group the value whose
  // English text names what the motor does ("Accelerating", "Running", "Stopping", ...), else
  // the group's first value.
  double StatusValue(SimRunState state, SimMotion motion, bool limiting) const;
  SimMotion Motion() const { return motion_; }
  const SimSheet& Sheet() const { return sheet_; }

  // Parameter values by system name (NaN when the sheet has no such parameter).
  double RawValue(std::string_view name) const;
  double EngValue(std::string_view name) const;
  // Engineering value of the parameter playing a role (NaN when the role is unassigned).
  double RoleValue(int role) const;
  bool IsRoleAssigned(int role) const { return roleParam_[role] >= 0; }

  // Raw value kept by the last store request for the parameter at `reg`.
  bool StoredValue(long reg, double& raw) const;
  int StoreCount() const { return storeCount_; }
  // Every value kept by store requests, by the parameter's first register.
  const std::map<long, double>& StoredValues() const { return stored_; }
  // A value kept over a power cycle: the parameter whose first register is `reg` takes `raw`
  // and keeps it as stored. False when no parameter starts there or the value is refused.
  bool RestoreStored(long reg, double raw);

  // What the drive says it is: its sheet's type, model and software version unless told otherwise.
  struct Identity {
    uint8_t driveType = 0;
    uint8_t model = 0;
    double version = 0.0;
  };
  const Identity& Reported() const { return reported_; }
  // Reports another identity in the Drive Id register and the software version register of
  // `driveType` (a type or version no data sheet describes, say); everything else stays the sheet's.
  void SetReported(const Identity& identity);

 private:
  enum : uint8_t { HELD = 1, WRITABLE = 2, STORE = 4, IDENTITY = 8 };
  struct Cell {
    uint16_t value = 0;
    uint8_t flags = 0;
    int param = -1;
  };

  int FindIndex(std::string_view name) const;
  double RawOf(int index) const;
  double EngOf(int index, int depth = 0) const;
  double EngToRaw(int index, double eng) const;
  double Operand(const SimOperand& op, int depth) const;
  void SetRaw(int index, double raw);
  void SetEng(int role, double eng);
  double RoleOr(int role, double fallback) const;
  void RangeOf(int motorRole, int minRole, int maxRole, double fallback, double& lo, double& hi) const;
  double FullScale(int absIndex, int role, double fallback) const;
  int CheckValue(int index, const uint16_t* regs) const;
  // The parameter whose first register is `reg` (the value of a store request), or -1.
  int StoreTarget(uint16_t reg) const;
  void OnWritten(int index);
  void PublishStatus(bool limiting);
  // Speed and torque ranges and where the motor heads for, from the present parameters.
  struct Targets {
    double lo = 0, hi = 0, tlo = 0, thi = 0, speedSpan = 1, torqueSpan = 1;
    double target = 0, torqueTarget = 0;
    bool torqueMode = false, limiting = false;
  };
  Targets ComputeTargets(bool running) const;
  static SimMotion MotionOf(bool running, double speed, double target);
  // The value of an enumerated parameter whose English text is one of `texts` (first match
  // in the order given), or NaN.
  double EnumByText(int index, std::initializer_list<std::string_view> texts) const;
  double GroupValueByText(int group, std::initializer_list<std::string_view> texts) const;
  // "ActiveFault" names the cause of a trip while the drive is tripped, "No fault" otherwise.
  void PublishActiveFault();

  SimSheet sheet_;
  std::vector<Cell> cells_;
  std::unordered_map<std::string, int> byName_;
  int roleParam_[SYS_ROLE_COUNT];
  std::map<long, double> stored_;
  Identity reported_;
  int storeCount_ = 0;

  SimRunState state_ = SimRunState::OFF;
  SimMotion motion_ = SimMotion::STANDSTILL;
  bool limiting_ = false;
  double runTime_ = 0.0;
  double tripAfter_ = 0.0;
  double speed_ = 0.0, torque_ = 0.0, current_ = 0.0, outputVoltage_ = 0.0, busVoltage_ = 0.0;
  double motorTemp_ = 0.0, inverterTemp_ = 0.0;
  std::mt19937_64 rng_;
};

}  // namespace korvane
