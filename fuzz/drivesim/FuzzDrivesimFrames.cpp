// Arbitrary bytes from the line, the TCP connection or the UDP socket as requests to the
// simulated drive. The first byte picks the way in (its remainder by 3: RTU, Modbus/TCP or
// Meshlane) and the drive (the quotient: drive type, and whether a running drive trips); the
// rest arrives in pieces, each led by a byte that gives its length and whether the line goes
// quiet or time passes after it.
//
// Every reply must be a frame a master can take: RTU replies carry our address and a good
// CRC, Modbus/TCP replies a length field that counts the bytes that follow, exceptions the
// function code with 0x80 and a code of 1..3, Meshlane replies the request's sequence number
// and one of the reply commands. A refused write changes nothing; a taken one reads back.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "SimDrive.h"
#include "SimFaults.h"
#include "SimMbapFramer.h"
#include "SimMeshlane.h"
#include "SimModbus.h"
#include "SimRtuFramer.h"
#include "SimSheet.h"
#include "SimWire.h"

namespace {

using korvane::SimDrive;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t kAddress = 1;             // RTU address and Modbus/TCP unit of the drive
constexpr size_t kMaxRtuRequest = 9 + 255;  // function 15/16 with the largest byte count
constexpr double kStepSeconds = 0.1;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

korvane::SimOperand Constant(double c) { return korvane::SimOperand{false, c, {}}; }
korvane::SimOperand Link(const char* name) { return korvane::SimOperand{true, 0.0, name}; }

korvane::SimParam Param(const char* name, long reg, korvane::ESecondaryType type, korvane::EAccessType access,
                        double def, double lo, double hi, double divider = 1.0) {
  korvane::SimParam p;
  p.name = name;
  p.reg = reg;
  p.type = type;
  p.access = access;
  p.rawDefault = def;
  p.rawMin = lo;
  p.rawMax = hi;
  p.scaling[3] = Constant(divider);
  return p;
}

korvane::SimParam Enum(const char* name, long reg, korvane::EAccessType access, double def,
                       std::vector<int32_t> values) {
  korvane::SimParam p;
  p.name = name;
  p.reg = reg;
  p.type = korvane::DT_ENUM;
  p.access = access;
  p.enumerated = true;
  p.rawDefault = def;
  p.enumValues = std::move(values);
  return p;
}

// Registers of the drive the checks below look at.
constexpr long kStatusRegister = 40330;
constexpr long kMotorSpeedRegister = 40300;
constexpr long kDirectionRegister = 40212;
constexpr long kTableRegister = 41000;
constexpr int kTableLength = 130;

// A small drive with one parameter of every data type, a write-protected and a constant
// parameter, scalings that link to other parameters (one pair in a cycle), parameters at the
// first and last wire address, two claiming the same register, a table of plain registers,
// and every role of the motor model. What the drive sets by itself (motor values, references
// it takes over, the status) is read-only, so a write the drive takes reads back unchanged.
korvane::SimSheet MakeSheet(uint8_t driveType) {
  using namespace korvane;
  SimSheet s;
  s.driveType = driveType;
  s.softwareVersion = 2.4;
  s.modelNumber = 2;
  s.modelSize = "A";
  auto& p = s.params;
  p.push_back(Param("AccelTime", 40100, DT_UNSIGNED_INT16, READ_WRITE, 50, 1, 6000, 10));
  p.push_back(Param("DecelTime", 40101, DT_UNSIGNED_INT16, READ_WRITE, 80, 1, 6000, 10));
  p.push_back(Param("LockWord", 40102, DT_UNSIGNED_INT16, READ_WRITE, 0, 1, 0));  // the store register of types 1, 2, 5
  p.push_back(Param("Gain", 40103, DT_FLOAT32, READ_WRITE, 1.5, -100, 100));
  p.push_back(Param("Count", 40105, DT_UNSIGNED_INT32, READ_WRITE, 70000, 0, 100000));
  p.push_back(Param("Offset", 40107, DT_SIGNED_INT32, READ_WRITE, -70000, -70000, 70000));
  p.push_back(Param("Trim", 40109, DT_SIGNED_INT8, READ_WRITE, -5, -100, 100));
  p.push_back(Param("Poles", 40110, DT_UNSIGNED_INT8, READ_WRITE, 4, 2, 16));
  p.push_back(Param("Wide", 40111, DT_FLOAT64, READ_WRITE, 0, 1, 0));
  p.push_back(Param("Enable", 40115, DT_BOOL, READ_WRITE, 1, 0, 1));
  p.push_back(Enum("Language", 40116, READ_WRITE, 0, {0, 1, 2}));
  p.push_back(Enum("AnyMode", 40117, READ_WRITE, 0, {}));
  p.push_back(Param("Serial", 40118, DT_UNSIGNED_INT16, READ_ONLY, 1234, 0, 65535));
  p.push_back(Param("Factor", 40119, DT_UNSIGNED_INT16, ACCESS_CONST, 7, 0, 100));
  p.push_back(Param("Shadow", 40100, DT_UNSIGNED_INT16, READ_WRITE, 9, 0, 65535));  // register already taken
  SimParam scaled = Param("Scaled", 40120, DT_SIGNED_INT16, READ_WRITE, 10, -1000, 1000);
  scaled.scaling[1] = Link("Gain");
  p.push_back(scaled);
  SimParam loopA = Param("LoopA", 40121, DT_UNSIGNED_INT16, READ_WRITE, 3, 0, 100);
  loopA.scaling[2] = Link("LoopB");
  SimParam loopB = Param("LoopB", 40122, DT_UNSIGNED_INT16, READ_WRITE, 4, 0, 100);
  loopB.scaling[2] = Link("LoopA");
  p.push_back(loopA);
  p.push_back(loopB);
  p.push_back(Param("First", 40001, DT_UNSIGNED_INT16, READ_WRITE, 11, 0, 65535));
  p.push_back(Param("Last", 40001 + 65534, DT_FLOAT32, READ_WRITE, -2.5, -10, 10));      // the last two wire addresses
  p.push_back(Param("Beyond", 40001 + 65535, DT_UNSIGNED_INT32, READ_WRITE, 1, 0, 10));  // would wrap: not held
  p.push_back(Param("IdShadow", SimDrive::kDriveIdRegister, DT_UNSIGNED_INT16, READ_WRITE, 5, 0, 65535));
  // A table long enough for the largest read and write.
  for (int k = 0; k < kTableLength; ++k) {
    const std::string name = "Table" + std::to_string(k);
    p.push_back(Param(name.c_str(), kTableRegister + k, DT_UNSIGNED_INT16, READ_WRITE, k, 1, 0));
  }

  p.push_back(Param("StartCmd", 40200, DT_BOOL, READ_WRITE, 0, 0, 1));
  p.push_back(Param("StopCmd", 40201, DT_BOOL, READ_WRITE, 0, 0, 1));
  p.push_back(Param("ResetCmd", 40202, DT_BOOL, WRITE_ONLY, 0, 0, 1));
  p.push_back(Enum("KeyboardMode", 40210, READ_WRITE, 0, {0, 1}));
  p.push_back(Enum("ReferenceMode", 40211, READ_ONLY, 0, {0, 1}));
  p.push_back(Enum("DirectionLimit", kDirectionRegister, READ_WRITE, 1, {1, 2, 3}));
  p.push_back(Param("MotorSpeed", kMotorSpeedRegister, DT_FLOAT32, READ_ONLY, 0, -1500, 1500));
  p.push_back(Param("KeyboardSpeed", 40302, DT_SIGNED_INT16, READ_WRITE, 0, -1500, 1500));
  p.push_back(Param("ReferenceSpeed", 40303, DT_SIGNED_INT16, READ_ONLY, 0, -1500, 1500));
  p.push_back(Param("MinSpeedLimit", 40304, DT_FLOAT32, READ_WRITE, -1000, -1500, 1500));
  p.push_back(Param("MaxSpeedLimit", 40306, DT_FLOAT32, READ_WRITE, 1000, -1500, 1500));
  p.push_back(Param("MotorTorque", 40310, DT_SIGNED_INT16, READ_ONLY, 0, -3000, 3000, 10));
  p.push_back(Param("KeyboardTorque", 40311, DT_SIGNED_INT16, READ_WRITE, 0, -3000, 3000, 10));
  p.push_back(Param("ReferenceTorque", 40312, DT_SIGNED_INT16, READ_ONLY, 0, -3000, 3000, 10));
  p.push_back(Param("MinTorqueLimit", 40313, DT_SIGNED_INT16, READ_WRITE, -1500, -3000, 3000, 10));
  p.push_back(Param("MaxTorqueLimit", 40314, DT_SIGNED_INT16, READ_WRITE, 1500, -3000, 3000, 10));
  p.push_back(Param("MotorCurrent", 40320, DT_UNSIGNED_INT16, READ_ONLY, 0, 0, 2000, 10));
  p.push_back(Param("OutputVoltage", 40321, DT_UNSIGNED_INT16, READ_ONLY, 0, 0, 1000));
  p.push_back(Param("BusVoltage", 40322, DT_UNSIGNED_INT16, READ_ONLY, 0, 0, 1000));
  p.push_back(Param("MotorTemperature", 40323, DT_SIGNED_INT16, READ_ONLY, 0, -40, 250));
  p.push_back(Param("InverterTemperature", 40324, DT_SIGNED_INT16, READ_ONLY, 0, -40, 250));
  p.push_back(Enum("DriveStatus", kStatusRegister, READ_ONLY, 0, {0, 1, 2, 3, 4, 5, 10, 11}));

  s.roles[SYS_START] = "StartCmd";
  s.roles[SYS_STOP] = "StopCmd";
  s.roles[SYS_RESET] = "ResetCmd";
  s.roles[SYS_KEYBOARD_MODE] = "KeyboardMode";
  s.roles[SYS_REFERENCE_MODE] = "ReferenceMode";
  s.roles[SYS_DIRECTION_LIMIT] = "DirectionLimit";
  s.roles[SYS_MOTOR_SPEED] = "MotorSpeed";
  s.roles[SYS_KEYBOARD_SPEED] = "KeyboardSpeed";
  s.roles[SYS_REFERENCE_SPEED] = "ReferenceSpeed";
  s.roles[SYS_MIN_SPEED_LIMIT] = "MinSpeedLimit";
  s.roles[SYS_MAX_SPEED_LIMIT] = "MaxSpeedLimit";
  s.roles[SYS_MOTOR_TORQUE] = "MotorTorque";
  s.roles[SYS_KEYBOARD_TORQUE] = "KeyboardTorque";
  s.roles[SYS_REFERENCE_TORQUE] = "ReferenceTorque";
  s.roles[SYS_MIN_TORQUE_LIMIT] = "MinTorqueLimit";
  s.roles[SYS_MAX_TORQUE_LIMIT] = "MaxTorqueLimit";
  s.roles[SYS_MOTOR_CURRENT] = "MotorCurrent";
  s.roles[SYS_OUTPUT_VOLTAGE] = "OutputVoltage";
  s.roles[SYS_BUS_VOLTAGE] = "BusVoltage";
  s.roles[SYS_MOTOR_TEMPERATURE] = "MotorTemperature";
  s.roles[SYS_INVERTER_TEMPERATURE] = "InverterTemperature";
  s.roles[SYS_DRIVE_STATUS] = "DriveStatus";
  s.statusGroups[STATUS_OFF] = {0, 1};
  s.statusGroups[STATUS_RUNNING] = {2, 3};
  s.statusGroups[STATUS_LIMITING] = {4, 5};
  s.statusGroups[STATUS_FAULT] = {10, 11};
  s.absScaledMax = {20.0, 460.0, 800.0, 150.0, 100.0};
  s.limitType = UPPER_AND_LOWER;
  s.directions = {"1", "2", "3"};
  return s;
}

// Drive types with different store and software-version registers; type 0 has neither a
// version register nor a store register below 65536.
constexpr uint8_t kDriveTypes[] = {4, 1, 3, 0};

// The drive as built, one per variant. Building one sets up all 65536 registers; copying a
// built one over the last run's drive reuses its storage and keeps the runs fast.
const SimDrive& Prototype(uint8_t variant) {
  static std::unique_ptr<SimDrive> built[8];
  std::unique_ptr<SimDrive>& d = built[variant % 8];
  if (!d) {
    d = std::make_unique<SimDrive>(MakeSheet(kDriveTypes[variant % 4]), 3);
    if ((variant / 4) % 2 != 0) d->SetTripAfter(0.35);
  }
  return *d;
}

struct Rig {
  explicit Rig(uint8_t variant) : drive(Working()) { drive = Prototype(variant); }
  static SimDrive& Working() {
    static SimDrive working(MakeSheet(0));
    return working;
  }

  uint16_t Reg(long reg) const { return drive.Get(SimDrive::WireAddress(reg)); }

  // The status shown always matches the drive's state.
  void CheckStatus() const {
    const uint16_t status = Reg(kStatusRegister);
    switch (drive.State()) {
      case korvane::SimRunState::OFF:
        // Told to stop, the drive shows a Running value until the motor stands still.
        if (drive.Motion() == korvane::SimMotion::STANDSTILL)
          Check(status == 0, "stopped drive shows its Off status");
        else
          Check(status == 2, "a drive running down shows a Running value");
        break;
      case korvane::SimRunState::RUNNING:
        Check(status == 2 || status == 4, "running drive shows Running or Limiting");
        break;
      case korvane::SimRunState::FAULT: Check(status == 10, "tripped drive shows its Fault status"); break;
    }
    const float speed = Speed();
    Check(std::isfinite(speed) && std::fabs(speed) <= 1500.0f, "motor speed is a number within its range");
  }

  float Speed() const {
    const uint32_t bits = uint32_t{Reg(kMotorSpeedRegister)} | uint32_t{Reg(kMotorSpeedRegister + 1)} << 16;
    float speed;
    static_assert(sizeof speed == sizeof bits);
    std::memcpy(&speed, &bits, sizeof speed);
    return speed;
  }

  // Time passes. A drive kept to one direction never starts turning the other way.
  void Step() {
    const float before = Speed();
    drive.Step(kStepSeconds);
    CheckStatus();
    const uint16_t direction = Reg(kDirectionRegister);
    if (direction == 2 && before >= 0) Check(Speed() >= 0, "forward-only drive does not turn in reverse");
    if (direction == 3 && before <= 0) Check(Speed() <= 0, "reverse-only drive does not turn forward");
  }

  korvane::SimFaults faults;
  SimDrive& drive;
};

// The registers a write PDU names (wire addresses), so that a refused write can be checked
// to have changed none of them and a taken one to read back.
struct WriteSpan {
  bool isWrite = false;
  uint16_t start = 0;
  std::vector<uint16_t> values;  // what the request carries, as far as it carries it
  std::vector<uint16_t> before;  // the registers before the request
};

WriteSpan SpanOf(const Rig& rig, const uint8_t* pdu, size_t length) {
  WriteSpan w;
  if (length < 5 || (pdu[0] != 6 && pdu[0] != 16)) return w;
  w.isWrite = true;
  w.start = Be16(pdu + 1);
  if (pdu[0] == 6) {
    w.values.push_back(Be16(pdu + 3));
  } else {
    const size_t count = std::min<size_t>(Be16(pdu + 3), 125);
    for (size_t k = 0; k < count && 6 + 2 * k + 1 < length; ++k) w.values.push_back(Be16(pdu + 6 + 2 * k));
  }
  for (size_t k = 0; k < w.values.size(); ++k) w.before.push_back(rig.drive.Get(static_cast<uint16_t>(w.start + k)));
  return w;
}

void CheckWriteOutcome(const Rig& rig, const WriteSpan& w, bool taken) {
  if (!w.isWrite) return;
  for (size_t k = 0; k < w.values.size(); ++k) {
    const uint16_t now = rig.drive.Get(static_cast<uint16_t>(w.start + k));
    if (taken)
      Check(now == w.values[k], "a write the drive took reads back");
    else
      Check(now == w.before[k], "a refused write changes nothing");
  }
}

// A reply PDU to a request PDU: the request's function code with the data it asks for, or
// the function code with 0x80 and an exception code.
void CheckReplyPdu(const uint8_t* req, size_t reqLength, const uint8_t* reply, size_t length) {
  Check(reqLength >= 1 && length >= 2, "reply PDU has a function code and data");
  const uint8_t function = req[0];
  if (reply[0] == static_cast<uint8_t>(function | 0x80) && length == 2) {
    Check(reply[1] >= 1 && reply[1] <= 3, "exception code is 1, 2 or 3");
    if (function != 3 && function != 6 && function != 16) Check(reply[1] == 1, "unknown function: exception 1");
    return;
  }
  Check(reply[0] == function, "reply carries the request's function code");
  switch (function) {
    case 3: {
      Check(reqLength == 5, "read reply only to a whole read request");
      const uint16_t count = Be16(req + 3);
      Check(count >= 1 && count <= 125, "read count within 1..125");
      Check(reply[1] == 2 * count && length == 2u + reply[1], "read reply byte count matches the count asked for");
      return;
    }
    case 6:
      Check(reqLength == 5 && length == 5 && std::equal(reply, reply + 5, req), "single write echoes the request");
      return;
    case 16:
      Check(reqLength >= 6 && reqLength == 6u + req[5], "multiple write reply only to a whole request");
      Check(length == 5 && std::equal(reply, reply + 5, req), "multiple write reply echoes start and count");
      return;
    default: Fail("unknown function code answered without exception");
  }
}

// Serial line: pieces led by a byte: length in bits 0..4; bit 5 ends the piece with the CRC
// of everything the framer holds and the piece, so that mutated requests still get past the
// CRC check; the line goes quiet after the piece (bit 6); time passes after it (bit 7).
void RunRtu(Rig& rig, const uint8_t* data, size_t size) {
  korvane::SimRtuFramer framer;
  std::deque<uint8_t> line;  // what the framer should hold
  Bytes frame, reply;

  auto handle = [&](const Bytes& f) {
    Check(f.size() >= 4 && korvane::SimCrc16(f.data(), f.size()) == 0, "framer passes only frames with a good CRC");
    const uint8_t function = f[1];
    if (function >= 1 && function <= 6) Check(f.size() == 8, "function 1..6 frames are 8 bytes");
    if (function == 15 || function == 16) Check(f.size() == 9u + f[6], "function 15/16 frames end after their data");
    Check(f.size() <= kMaxRtuRequest, "frame fits the RTU size");
    const uint8_t* pdu = f.data() + 1;
    const size_t pduLength = f.size() - 3;
    const WriteSpan span = SpanOf(rig, pdu, pduLength);
    const bool answered = korvane::SimHandleRtuFrame(rig.drive, rig.faults, kAddress, f, reply);
    if (f[0] != kAddress) {
      Check(!answered, "no reply to a broadcast or another drive's frame");
      if (f[0] != 0) CheckWriteOutcome(rig, span, false);
    } else {
      Check(answered, "a frame for this drive is answered");
      Check(reply.size() >= 5 && reply.size() <= 256, "RTU reply length");
      Check(reply[0] == kAddress, "RTU reply carries the drive's address");
      Check(korvane::SimCrc16(reply.data(), reply.size()) == 0, "RTU reply CRC");
      CheckReplyPdu(pdu, pduLength, reply.data() + 1, reply.size() - 3);
      CheckWriteOutcome(rig, span, (reply[1] & 0x80) == 0);
    }
    rig.CheckStatus();
  };

  auto drain = [&](bool silence) {
    for (;;) {
      const auto r = framer.Take(silence, frame);
      if (r == korvane::SimRtuFramer::TAKE_NONE) {
        Check(framer.Buffered() == line.size(), "framer keeps what it has not taken");
        Check(!silence || line.empty(), "a quiet line ends whatever was buffered");
        Check(line.size() <= kMaxRtuRequest, "framer does not hoard bytes");
        return;
      }
      if (r == korvane::SimRtuFramer::TAKE_DISCARDED) {
        Check(framer.Buffered() == 0 && !line.empty(), "discard drops what was buffered");
        line.clear();
        continue;
      }
      Check(frame.size() <= line.size() && std::equal(frame.begin(), frame.end(), line.begin()),
            "frame is the oldest bytes of the line");
      line.erase(line.begin(), line.begin() + static_cast<long>(frame.size()));
      Check(framer.Buffered() == line.size(), "framer keeps the bytes after the frame");
      handle(frame);
    }
  };

  size_t pos = 0;
  while (pos < size) {
    const uint8_t lead = data[pos++];
    const size_t n = std::min<size_t>(lead & 0x1F, size - pos);
    Bytes piece(data + pos, data + pos + n);
    pos += n;
    if (lead & 0x20) {
      Bytes whole(line.begin(), line.end());
      whole.insert(whole.end(), piece.begin(), piece.end());
      const uint16_t crc = korvane::SimCrc16(whole.data(), whole.size());
      piece.push_back(static_cast<uint8_t>(crc & 0xFF));
      piece.push_back(static_cast<uint8_t>(crc >> 8));
    }
    framer.Push(piece.data(), piece.size());
    line.insert(line.end(), piece.begin(), piece.end());
    drain(false);
    if (lead & 0x40) drain(true);
    if (lead & 0x80) rig.Step();
  }
  drain(true);
}

// TCP stream: pieces led by a byte: length in bits 0..6, time passes after it (bit 7). A
// stream the framer gives up on is a closed connection; the next piece opens a new one.
void RunMbap(Rig& rig, const uint8_t* data, size_t size) {
  korvane::SimMbapFramer framer;
  Bytes frame, reply;
  size_t pos = 0;
  while (pos < size) {
    const uint8_t lead = data[pos++];
    const size_t n = std::min<size_t>(lead & 0x7F, size - pos);
    framer.Push(data + pos, n);
    pos += n;
    for (;;) {
      const auto r = framer.Take(frame);
      if (r == korvane::SimMbapFramer::TAKE_NONE) break;
      if (r == korvane::SimMbapFramer::TAKE_BROKEN) {
        framer = korvane::SimMbapFramer();
        break;
      }
      Check(frame.size() >= 8 && frame.size() <= 260, "MBAP frame length");
      Check(frame[2] == 0 && frame[3] == 0, "framer passes Modbus frames only");
      Check(Be16(frame.data() + 4) == frame.size() - 6, "MBAP frame ends where its length field says");
      const uint8_t* pdu = frame.data() + 7;
      const size_t pduLength = frame.size() - 7;
      const WriteSpan span = SpanOf(rig, pdu, pduLength);
      const bool answered = korvane::SimHandleMbapFrame(rig.drive, rig.faults, kAddress, frame, reply);
      if (frame[6] != kAddress && frame[6] != 0xFF) {
        Check(!answered, "no reply to another unit");
        CheckWriteOutcome(rig, span, false);
      } else {
        Check(answered, "a frame for this unit is answered");
        Check(reply.size() >= 9 && reply.size() <= 260, "MBAP reply length");
        Check(reply[0] == frame[0] && reply[1] == frame[1], "transaction bytes come back as sent");
        Check(reply[2] == 0 && reply[3] == 0, "reply protocol id 0");
        Check(Be16(reply.data() + 4) == reply.size() - 6, "reply length field counts the bytes that follow");
        Check(reply[6] == frame[6], "reply carries the request's unit");
        CheckReplyPdu(pdu, pduLength, reply.data() + 7, reply.size() - 7);
        CheckWriteOutcome(rig, span, (reply[7] & 0x80) == 0);
      }
      rig.CheckStatus();
    }
    if (lead & 0x80) rig.Step();
  }
}

// UDP: datagrams led by a byte: 16 bytes, or (bit 6) as many as bits 0..4 say; time passes
// before the datagram (bit 7).
void RunMeshlane(Rig& rig, const uint8_t* data, size_t size) {
  size_t pos = 0;
  while (pos < size) {
    const uint8_t lead = data[pos++];
    if (lead & 0x80) rig.Step();
    const size_t n = std::min<size_t>((lead & 0x40) ? (lead & 0x1F) : korvane::kMeshlaneDatagramSize, size - pos);
    const Bytes request(data + pos, data + pos + n);  // exactly the datagram, so overreads are caught
    pos += n;
    Bytes reply(korvane::kMeshlaneDatagramSize, 0xAA);

    const bool meshlane = n == korvane::kMeshlaneDatagramSize && request[3] == korvane::kMeshlaneMarker;
    const uint8_t command = meshlane ? request[5] : 0;
    const long reg = meshlane ? (long{request[6]} << 8) | request[7] : 0;
    const uint16_t addr = SimDrive::WireAddress(reg);
    const uint16_t before = rig.drive.Get(addr);
    const bool answered =
        korvane::SimHandleMeshlane(rig.drive, rig.faults, request.data(), request.size(), reply.data());
    Check(answered == meshlane, "Meshlane answers exactly the 16-byte datagrams with its marker");
    if (!answered) {
      Check(rig.drive.Get(addr) == before, "an ignored datagram changes nothing");
      continue;
    }
    Check(std::equal(reply.begin(), reply.begin() + 3, request.begin()), "sequence number comes back unchanged");
    Check(reply[3] == korvane::kMeshlaneMarker, "reply carries the marker");
    auto zeroFrom = [&](size_t first) {
      for (size_t i = first; i < reply.size(); ++i) Check(reply[i] == 0, "unused reply bytes are zero");
    };
    const bool known = command == 0x82 || command == 0x84 || command == 0x86;
    if (!known) {
      Check(reply[4] == 0 && reply[5] == 0xFF && reply[6] == 1, "unknown command: 0xFF with error 1");
      zeroFrom(7);
    } else if (reply[5] == static_cast<uint8_t>(command + 0x21)) {
      Check(reply[4] == 0, "failed reply has no length");
      Check(reply[6] >= 1 && reply[6] <= 3, "failed reply carries error 1..3");
      zeroFrom(7);
    } else {
      Check(reply[5] == command + 1, "reply command is the request's plus one");
      switch (command) {
        case 0x82:
          Check(reply[4] == 3 && reply[6] == 2, "connection check reply");
          zeroFrom(7);
          break;
        case 0x84:
          Check(reply[4] == 4 && reg >= 40001 && rig.drive.Holds(addr), "read reply for a held register only");
          zeroFrom(8);
          break;
        case 0x86:
          Check(reply[4] == 2 && reg >= 40001, "write reply");
          zeroFrom(6);
          break;
      }
    }
    if (command == 0x86 && reply[5] == 0x87) {
      Check(rig.drive.Get(addr) == Be16(request.data() + 8), "a write the drive took reads back");
    } else {
      Check(rig.drive.Get(addr) == before, "a refused write or a read changes nothing");
    }
    rig.CheckStatus();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Rig rig(static_cast<uint8_t>(data[0] / 3));
  rig.CheckStatus();
  switch (data[0] % 3) {
    case 0: RunRtu(rig, data + 1, size - 1); break;
    case 1: RunMbap(rig, data + 1, size - 1); break;
    default: RunMeshlane(rig, data + 1, size - 1); break;
  }
  return 0;
}
