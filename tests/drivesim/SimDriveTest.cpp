// The simulated drive without any protocol: its registers, the write rules, the store
// register and the motor model.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Paths.h"
#include "SimDrive.h"
#include "SimFixtureSheet.h"

namespace korvane {
namespace {

// Holds a sheet and the drive built from it. Tests give register numbers such as 40100, and the
// helpers turn them into wire addresses. The motor model is moved on by Step, so a test decides
// how much simulated time passes.
class SimDriveTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(1); }

  // Replaces the drive, so registers, stored values and motor state start again. A failed
  // assertion leaves this function but not the test that called it.
  void Build(int model) {
    std::string error;
    ASSERT_TRUE(LoadFixtureSheet(model, sheet_, error)) << error;
    drive_ = std::make_unique<SimDrive>(sheet_, 7);
  }

  // Get makes no access check, so this also reads write-only registers and addresses the drive
  // does not hold.
  uint16_t Reg(long reg) const { return drive_->Get(SimDrive::WireAddress(reg)); }
  int Write(long reg, std::vector<uint16_t> values) {
    return drive_->Write(SimDrive::WireAddress(reg), values.data(), static_cast<int>(values.size()));
  }
  // The return to 0 lets the next pulse of the same command be a change from 0 to 1 again.
  void Pulse(long reg) {
    ASSERT_EQ(Write(reg, {1}), 0);
    ASSERT_EQ(Write(reg, {0}), 0);
  }
  // Adding up the step rounds, so the count can be one higher than expected: Run(0.5) takes 11
  // steps of 0.05, because ten of them add up to slightly less than 0.5. Expectations on a ramp
  // should therefore be bounds, not exact speeds.
  void Run(double seconds, double step = 0.05) {
    for (double t = 0; t < seconds; t += step) drive_->Step(step);
  }
  // Reads the 16 bits as two's complement: 0xFE70 is -400.
  int16_t Signed(long reg) const { return static_cast<int16_t>(Reg(reg)); }

  // Registers of the fixture sheet.
  static constexpr long kStart = 40200, kStop = 40201, kReset = 40202, kKeyboardMode = 40210, kReferenceMode = 40211,
                        kDirection = 40212, kMotorSpeed = 40300, kKeyboardSpeed = 40301, kReferenceSpeed = 40302,
                        kMinSpeed = 40303, kMaxSpeed = 40304, kMotorTorque = 40310, kKeyboardTorque = 40311,
                        kCurrent = 40320, kOutputVoltage = 40321, kBusVoltage = 40322, kMotorTemp = 40323,
                        kStatus = 40330;
  // The speed limits moved here as FLOAT32 values by BuildWithFloatSpeedLimits().
  static constexpr long kFloatMinSpeed = 40400, kFloatMaxSpeed = 40402;

  // A FLOAT32 takes two registers, and the limits' usual places, 40303 and 40304, are adjacent, so
  // both move to free pairs. The drive is built again because the first one was made from the
  // unchanged sheet.
  void BuildWithFloatSpeedLimits() {
    Build(1);
    for (SimParam& p : sheet_.params) {
      if (p.name != "MinSpeedLimit" && p.name != "MaxSpeedLimit") continue;
      p.type = DT_FLOAT32;
      p.reg = p.name == "MinSpeedLimit" ? kFloatMinSpeed : kFloatMaxSpeed;
    }
    drive_ = std::make_unique<SimDrive>(sheet_, 7);
  }

  SimSheet sheet_;
  std::unique_ptr<SimDrive> drive_;
};

TEST_F(SimDriveTest, ParameterDefaultsArePackedByDataType) {
  struct Case {
    long reg;
    std::vector<uint16_t> regs;
    const char* what;
  };
  // Values wider than 16 bits have their low half in the lower register: 70000 is 0x11170, so
  // 0x1170 comes first and 0x0001 second. A FLOAT64 still takes up its four registers, which read
  // 0.
  const Case cases[] = {
      {40100, {50}, "UNSIGNED_INT16"},
      {40111, {4}, "UNSIGNED_INT8"},
      {40112, {0x00FB}, "SIGNED_INT8 -5: low byte only"},
      {40120, {0x0000, 0x4000}, "FLOAT32 2.0, low half first"},
      {40122, {0x1170, 0x0001}, "UNSIGNED_INT32 70000, low half first"},
      {40124, {0xEE90, 0xFFFE}, "SIGNED_INT32 -70000"},
      {40126, {0, 0, 0, 0}, "FLOAT64 has no encoding"},
      {40130, {1}, "BOOL"},
      {40131, {0}, "ENUM"},
      {40150, {1234}, "hidden READ_ONLY parameter"},
      {40151, {7}, "CONST parameter"},
      {40110, {85}, "per-model default of model A"},
  };
  for (const Case& c : cases) {
    for (size_t k = 0; k < c.regs.size(); ++k) {
      EXPECT_TRUE(drive_->Holds(SimDrive::WireAddress(c.reg + static_cast<long>(k)))) << c.what;
      EXPECT_EQ(Reg(c.reg + static_cast<long>(k)), c.regs[k]) << c.what << ", register " << c.reg + k;
    }
  }
  // 40132 is the register just after the ENUM and 40230 lies in a gap further up.
  EXPECT_FALSE(drive_->Holds(SimDrive::WireAddress(40132)));
  EXPECT_FALSE(drive_->Holds(SimDrive::WireAddress(40130 + 100)));
}

TEST_F(SimDriveTest, IdentityRegistersNameTypeModelAndVersion) {
  // Type 4 in the high byte and model 1 in the low byte.
  EXPECT_EQ(Reg(40613), 0x0401);
  EXPECT_EQ(Reg(40140), 37);  // 3.7, base 10 for drive type 4
  // Identity registers refuse writes with code 2, as READ_ONLY parameters do, and keep their
  // value.
  EXPECT_EQ(Write(40613, {0x0402}), 2);
  EXPECT_EQ(Write(40140, {38}), 2);
  EXPECT_EQ(Reg(40613), 0x0401);

  Build(3);
  EXPECT_EQ(Reg(40613), 0x0403);
  EXPECT_EQ(Reg(40110), 160);  // model B's rated current

  // The sheet has no model 2. Loading must fail with a message that names the model asked for.
  SimSheet none;
  std::string error;
  EXPECT_FALSE(LoadFixtureSheet(2, none, error));
  EXPECT_NE(error.find("model 2"), std::string::npos) << error;
}

TEST(SimDriveIdentity, VersionEncodingAndRegistersFollowTheDriveType) {
  struct Case {
    uint8_t type;
    double version;
    uint16_t encoded;
    long versionReg;
    long storeReg;
  };
  // Types 1, 2 and 5 put the major number in the high half of a byte and the minor in the low
  // half: 2.5 is 0x25 and 10.1 is 0xA1. The others use ten times the version: 4.2 is 42. Type 200
  // gets the same encoding and registers as types 4 and 6.
  const Case cases[] = {
      {0, 1.0, 10, 0, 99999},        {1, 2.5, 0x25, 40620, 40102}, {1, 3.0, 0x30, 40620, 40102},
      {2, 1.9, 0x19, 40620, 40102},  {3, 4.2, 42, 40940, 40885},   {4, 3.7, 37, 40140, 40885},
      {5, 10.1, 0xA1, 40620, 40102}, {6, 2.0, 20, 40140, 40885},   {200, 12.3, 123, 40140, 40885},
  };
  for (const Case& c : cases) {
    // The cast makes the trace print a number; a uint8_t could be printed as a character.
    SCOPED_TRACE(static_cast<int>(c.type));
    EXPECT_EQ(SimDrive::EncodeSoftwareVersion(c.type, c.version), c.encoded);
    EXPECT_EQ(SimDrive::SoftwareVersionRegister(c.type), c.versionReg);
    EXPECT_EQ(SimDrive::StoreRegister(c.type), c.storeReg);
  }
  // Drive type 0 has no version register; the drive still answers its Drive Id.
  SimSheet sheet;
  sheet.driveType = 0;
  sheet.modelNumber = 9;
  SimDrive drive(sheet);
  // Type 0 and model 9 give 0 * 256 + 9. The sheet has no parameters, so the identity register
  // does not depend on them.
  EXPECT_EQ(drive.Get(SimDrive::WireAddress(40613)), 9);
  EXPECT_FALSE(drive.Holds(SimDrive::WireAddress(40620)));
  EXPECT_FALSE(drive.Holds(SimDrive::WireAddress(40140)));
}

TEST_F(SimDriveTest, WritesAreCheckedAgainstAccessRangeAndEnumerations) {
  struct Case {
    long reg;
    std::vector<uint16_t> values;
    int code;
    const char* what;
  };
  // Code 2 means a register is missing or may not be written, 3 that the value is outside its
  // range or enumeration, 0 that it was taken. All rows share one drive, so an accepted value
  // stays for later rows. NaN needs its own row because it compares false with both limits, and a
  // plain test for below or above would let it pass.
  const Case cases[] = {
      {40150, {1}, 2, "READ_ONLY"},
      {40151, {1}, 2, "CONST"},
      {40999, {1}, 2, "no parameter there"},
      {40131, {1, 1}, 2, "second register not held"},
      {40100, {6001}, 3, "above the maximum"},
      {40100, {0}, 3, "below the minimum"},
      {40112, {0x0080}, 3, "SIGNED_INT8 -128 below -100"},
      {40120, {0x0000, 0x4316}, 3, "FLOAT32 150.0 above 100"},
      {40120, {0x0000, 0x7FC0}, 3, "FLOAT32 NaN lies in no range"},
      {40131, {5}, 3, "not an enumeration value"},
      {40131, {2}, 0, "an enumeration value"},
      {40202, {1}, 0, "WRITE_ONLY"},
      {40120, {0x1234}, 0, "half a FLOAT32 is not judged"},
      {40124, {0x86A1, 0x0001}, 3, "SIGNED_INT32 100001 above 100000"},
      {40124, {0x7960, 0xFFFE}, 0, "SIGNED_INT32 -100000, the minimum"},
      {40122, {0x2800, 0xEE6B}, 0, "UNSIGNED_INT32 4000000000, the maximum"},
  };
  for (const Case& c : cases) {
    // Taken before the write, so a refusal can be shown to leave the register as it was. For 40999
    // this reads an address without a parameter.
    const uint16_t before = Reg(c.reg);
    EXPECT_EQ(Write(c.reg, c.values), c.code) << c.what;
    if (c.code != 0) {
      EXPECT_EQ(Reg(c.reg), before) << c.what;
    }
  }
  // Accepted values did arrive: 4000000000 is 0xEE6B2800, with 0x2800 in the lower register.
  EXPECT_EQ(Reg(40131), 2);
  EXPECT_EQ(Reg(40122), 0x2800);
  EXPECT_EQ(Reg(40123), 0xEE6B);
}

TEST_F(SimDriveTest, RefusedMultiRegisterWriteChangesNothing) {
  // The 60 for 40100 is valid on its own but must not be kept, so every value has to be checked
  // before the first is stored.
  EXPECT_EQ(Write(40100, {60, 0}), 3);  // the second value is below DecelTime's minimum
  EXPECT_EQ(Reg(40100), 50);
  EXPECT_EQ(Reg(40101), 80);
  EXPECT_EQ(Write(40100, {60, 70}), 0);
  EXPECT_EQ(Reg(40100), 60);
  EXPECT_EQ(Reg(40101), 70);
}

TEST_F(SimDriveTest, ReadsNeedEveryRegisterHeld) {
  EXPECT_EQ(drive_->CheckRead(SimDrive::WireAddress(40100), 2), 0);
  // FLOAT64 fills 40126 to 40129, then come BOOL at 40130 and ENUM at 40131: six registers without
  // a gap. The next read starts at 40130 and fails because its third register, 40132, is not held.
  EXPECT_EQ(drive_->CheckRead(SimDrive::WireAddress(40126), 6), 0);  // FLOAT64, BOOL, ENUM
  EXPECT_EQ(drive_->CheckRead(SimDrive::WireAddress(40130), 3), 2);
  EXPECT_EQ(drive_->CheckRead(SimDrive::WireAddress(40202), 1), 0);  // write-only still reads
}

TEST_F(SimDriveTest, StoreRegisterKeepsTheNamedParametersValue) {
  ASSERT_EQ(Write(40101, {90}), 0);
  // The value written is the register number of the parameter to store; the drive then copies that
  // parameter's present value, here 90.
  EXPECT_EQ(Write(40885, {40101}), 0);
  double stored = 0;
  ASSERT_TRUE(drive_->StoredValue(40101, stored));
  EXPECT_EQ(stored, 90);
  EXPECT_EQ(Reg(40885), 40101);
  ASSERT_EQ(Write(40101, {95}), 0);
  ASSERT_TRUE(drive_->StoredValue(40101, stored));
  EXPECT_EQ(stored, 90) << "a later write alone does not store";

  // Only a parameter's first register names it. 40121 is held, but it is the upper half of the
  // value at 40120. Neither refusal adds to the store count, which stays at 1.
  EXPECT_EQ(Write(40885, {40999}), 3) << "no parameter starts there";
  EXPECT_EQ(Write(40885, {40121}), 3) << "second register of a FLOAT32";
  EXPECT_EQ(drive_->StoreCount(), 1);
  EXPECT_FALSE(drive_->StoredValue(40100, stored));
}

TEST_F(SimDriveTest, StartRunsUpToTheKeyboardSpeedAndStopRunsDown) {
  ASSERT_EQ(Write(kKeyboardSpeed, {500}), 0);
  EXPECT_EQ(Reg(kReferenceSpeed), 500) << "the reference follows at once";
  Run(0.5);
  EXPECT_EQ(Reg(kStatus), 0);
  EXPECT_EQ(Reg(kMotorSpeed), 0) << "nothing moves before the start";

  Pulse(kStart);
  // The status changes with the command itself, before any Step.
  EXPECT_EQ(Reg(kStatus), 3) << "accelerating";
  int16_t last = 0;
  // Torque is sampled after each part of the ramp and one positive sample is enough, since it need
  // not stay positive to the end.
  bool torqueSeen = false;
  for (int i = 0; i < 5; ++i) {
    // Five parts of 0.1 s: after 0.5 s the speed must lie between 0 and the set point, and it must
    // not have fallen on the way.
    Run(0.1);
    EXPECT_GE(Signed(kMotorSpeed), last);
    last = Signed(kMotorSpeed);
    torqueSeen = torqueSeen || Signed(kMotorTorque) > 0;
  }
  EXPECT_GT(last, 0);
  EXPECT_LT(last, 500) << "a ramp, not a jump";
  EXPECT_TRUE(torqueSeen) << "accelerating takes torque";
  Run(3.0);
  EXPECT_EQ(Signed(kMotorSpeed), 500);
  EXPECT_EQ(Reg(kStatus), 2) << "running at speed";
  EXPECT_GT(Reg(kCurrent), 0);
  EXPECT_GT(Reg(kOutputVoltage), 0);
  EXPECT_GT(drive_->EngValue("MotorCurrent"), 0.0);
  EXPECT_LT(drive_->EngValue("MotorCurrent"), 10.0) << "within the model's full scale";

  Pulse(kStop);
  // With no text for stopping, the status stays at the running value until the motor stands still.
  EXPECT_EQ(Reg(kStatus), 2) << "still turning: not stopped yet (the sheet has no stopping text)";
  Run(0.5);
  EXPECT_LT(Signed(kMotorSpeed), 500);
  Run(3.0);
  EXPECT_EQ(Signed(kMotorSpeed), 0);
  EXPECT_EQ(Reg(kStatus), 0) << "stopped at standstill";
  EXPECT_EQ(Reg(kOutputVoltage), 0);
  EXPECT_EQ(Reg(kCurrent), 0);
}

TEST_F(SimDriveTest, StoppedDriveShowsTheDefaultStatusWhenItIsAnOffValue) {
  // Changes the default in the sheet and builds a new drive, because the existing one was made
  // with the old default.
  auto withDefault = [&](double status) {
    for (SimParam& p : sheet_.params) {
      if (p.name == "DriveStatus") p.rawDefault = status;
    }
    drive_ = std::make_unique<SimDrive>(sheet_, 7);
  };
  // 1 also counts as an off value in this sheet, so the drive shows it when stopped, both at first
  // and after a later stop.
  withDefault(1);
  EXPECT_EQ(Reg(kStatus), 1);
  Pulse(kStart);  // no set point: running at standstill
  Run(0.1);
  EXPECT_EQ(Reg(kStatus), 2);
  Pulse(kStop);
  EXPECT_EQ(Reg(kStatus), 1);
  // 2 belongs to a running drive, so the default is passed over and the stopped drive shows 0.
  withDefault(2);  // a Running value: not what a stopped drive shows
  EXPECT_EQ(Reg(kStatus), 0);
}

TEST_F(SimDriveTest, SetpointBeyondTheLimitRunsAtTheLimitAndReportsLimiting) {
  // The set point of 500 is accepted although it is above the limit of 300; the limit acts on the
  // motor, not on the write. Once the set point is 200, inside the limit, the status returns to 2.
  ASSERT_EQ(Write(kMaxSpeed, {300}), 0);
  ASSERT_EQ(Write(kKeyboardSpeed, {500}), 0);
  Pulse(kStart);
  Run(3.0);
  EXPECT_EQ(Signed(kMotorSpeed), 300);
  EXPECT_EQ(Reg(kStatus), 4) << "first value of the Limiting group";
  ASSERT_EQ(Write(kKeyboardSpeed, {200}), 0);
  Run(2.0);
  EXPECT_EQ(Signed(kMotorSpeed), 200);
  EXPECT_EQ(Reg(kStatus), 2);
}

TEST_F(SimDriveTest, ForwardOnlyKeepsTheMotorFromReversing) {
  ASSERT_EQ(Write(kDirection, {2}), 0);  // "Forward only"
  // The write is taken although the direction is barred; the motor is held at 0 instead. -400 goes
  // out as 65136, its 16-bit form.
  ASSERT_EQ(Write(kKeyboardSpeed, {static_cast<uint16_t>(-400)}), 0);
  Pulse(kStart);
  Run(3.0);
  EXPECT_EQ(Signed(kMotorSpeed), 0);
  EXPECT_EQ(Reg(kStatus), 4);
  // The set point was kept and the drive is still started, so lifting the direction limit is
  // enough to reverse the motor without another start.
  ASSERT_EQ(Write(kDirection, {1}), 0);
  Run(3.0);
  EXPECT_EQ(Signed(kMotorSpeed), -400);
}

TEST_F(SimDriveTest, DirectionLimitWithBothSpeedLimitsOnTheBarredSideStandsStill) {
  struct Case {
    uint16_t direction;
    int16_t min, max, set;
    const char* what;
  };
  // Forward only allows speeds from 0 up, while the limits end at -500, so no speed meets both.
  // The motor must neither be driven to -500, against the direction, nor to the set point of 300.
  const Case cases[] = {
      {2, -1000, -500, 300, "forward only, limits -1000..-500"},
      {3, 200, 1000, -300, "reverse only, limits 200..1000"},
  };
  for (const Case& c : cases) {
    // A new drive for each row, or the first row's limits and direction would still be in force
    // while the second row's are written.
    Build(1);
    ASSERT_EQ(Write(kMinSpeed, {static_cast<uint16_t>(c.min)}), 0) << c.what;
    ASSERT_EQ(Write(kMaxSpeed, {static_cast<uint16_t>(c.max)}), 0) << c.what;
    ASSERT_EQ(Write(kDirection, {c.direction}), 0) << c.what;
    ASSERT_EQ(Write(kKeyboardSpeed, {static_cast<uint16_t>(c.set)}), 0) << c.what;
    Pulse(kStart);
    Run(3.0);
    EXPECT_EQ(Signed(kMotorSpeed), 0) << c.what;
    EXPECT_EQ(Reg(kStatus), 4) << c.what << ": held at standstill, limiting";
  }
}

// Half of a FLOAT32 is not judged, so a limit can come to hold NaN or an infinity. Such a
// limit is no limit: the motor ramps to its set point within the parameter's own range.
TEST_F(SimDriveTest, SpeedLimitThatIsNoNumberIsIgnored) {
  struct Case {
    long reg;
    uint16_t high;  // high half of the float; the low half of +-1000.0 is 0
    const char* what;
  };
  // Adding 1 picks the high half. With a low half of 0, 0x7FC0 makes a NaN and 0xFF80 and 0x7F80
  // make the infinities; a low half other than 0 would turn those into NaN as well.
  const Case cases[] = {
      {kFloatMinSpeed + 1, 0x7FC0, "minimum NaN"},
      {kFloatMinSpeed + 1, 0xFF80, "minimum -infinity"},
      {kFloatMaxSpeed + 1, 0x7FC0, "maximum NaN"},
      {kFloatMaxSpeed + 1, 0x7F80, "maximum +infinity"},
  };
  for (const Case& c : cases) {
    BuildWithFloatSpeedLimits();
    ASSERT_EQ(Write(c.reg, {c.high}), 0) << c.what;
    ASSERT_EQ(Write(kKeyboardSpeed, {400}), 0) << c.what;
    Pulse(kStart);
    // Exactly one step of 0.1 s, so a limit that let the motor jump to its set point would be seen
    // at once.
    Run(0.1, 0.1);
    EXPECT_GT(Signed(kMotorSpeed), 0) << c.what;
    EXPECT_LT(Signed(kMotorSpeed), 400) << c.what << ": a ramp, not a jump";
    Run(3.0);
    EXPECT_EQ(Signed(kMotorSpeed), 400) << c.what;
    EXPECT_EQ(Reg(kStatus), 2) << c.what;
  }
}

TEST_F(SimDriveTest, TripNeedsAResetBeforeTheNextStart) {
  // The trip comes within the 1 s run below, after the start.
  drive_->SetTripAfter(0.5);
  ASSERT_EQ(Write(kKeyboardSpeed, {500}), 0);
  Pulse(kStart);
  Run(1.0);
  EXPECT_EQ(drive_->State(), SimRunState::FAULT);
  EXPECT_EQ(Reg(kStatus), 10) << "first value of the Fault group";
  Pulse(kStart);
  EXPECT_EQ(Reg(kStatus), 10) << "a start does not clear a trip";
  Pulse(kStop);
  EXPECT_EQ(Reg(kStatus), 10) << "nor does a stop";
  Run(3.0);
  EXPECT_EQ(Signed(kMotorSpeed), 0) << "a tripped drive coasts down";
  // Reset only clears the trip: the drive shows stopped, and it takes a new start pulse to
  // accelerate again.
  Pulse(kReset);
  EXPECT_EQ(Reg(kStatus), 0);
  Pulse(kStart);
  EXPECT_EQ(Reg(kStatus), 3);
}

TEST_F(SimDriveTest, TorqueModeFollowsTheKeyboardTorque) {
  ASSERT_EQ(Write(kKeyboardMode, {1}), 0);
  // The reference registers follow the keyboard registers without a Step, here for the mode and at
  // 40312 for the torque.
  EXPECT_EQ(Reg(kReferenceMode), 1) << "the drive takes the mode over at once";
  ASSERT_EQ(Write(kKeyboardTorque, {600}), 0);
  EXPECT_EQ(Reg(40312), 600);
  Pulse(kStart);
  Run(3.0);
  // In this mode the torque is what settles at the set value; the speed is whatever results, so it
  // is only checked to be above 0.
  EXPECT_EQ(Signed(kMotorTorque), 600);
  EXPECT_GT(Signed(kMotorSpeed), 0);
  ASSERT_EQ(Write(kKeyboardMode, {0}), 0);
  EXPECT_EQ(Reg(kReferenceMode), 0);
}

TEST_F(SimDriveTest, TemperaturesRiseUnderLoadAndBusVoltageStaysNearNominal) {
  const int16_t cold = Signed(kMotorTemp);
  EXPECT_EQ(cold, 25);
  const uint16_t bus = Reg(kBusVoltage);
  EXPECT_GT(bus, 600);  // about 82 % of the 800 V full scale
  EXPECT_LT(bus, 700);
  // Torque and mode are both set before the start, so the load is there for the whole run.
  ASSERT_EQ(Write(kKeyboardTorque, {1500}), 0);
  ASSERT_EQ(Write(kKeyboardMode, {1}), 0);
  Pulse(kStart);
  // 120 steps of 0.5 s give the slow warming time to show. The upper bound below catches a
  // temperature that grows without end.
  Run(60.0, 0.5);
  EXPECT_GT(Signed(kMotorTemp), cold + 5);
  EXPECT_LT(Signed(kMotorTemp), 150);
  EXPECT_GT(Signed(40324), 25);
}

// The shipped demo sheet names its status values; the drive shows the one that says what the
// motor does, and the active-fault parameter names the cause of a trip.
TEST(SimDriveDemoSheet, StatusFollowsTheMotorAndTheActiveFaultNamesTheTrip) {
  std::unique_ptr<CEdsFile> eds;
  ASSERT_EQ(ReadEdsSheet((test::SourceDir() / "EDS" / "zv-vector-sw3.7.kpe").string(), eds), EDS_LOAD_OK);
  SimSheet sheet;
  std::string error;
  ASSERT_TRUE(SimSheetFromEds(*eds, 1, sheet, error)) << error;
  // ADD_FAILURE does not leave the function, so a missing name still needs a parameter to return;
  // the first one lets the test go on to its other checks.
  auto param = [&](const char* name) -> const SimParam& {
    for (const SimParam& p : sheet.params) {
      if (p.name == name) return p;
    }
    ADD_FAILURE() << name;
    return sheet.params.front();
  };
  SimDrive drive(sheet, 3);
  // The first run lasts about 6.4 s from Start to Stop, short of these 8 s; the second, of 9 s,
  // goes past them.
  drive.SetTripAfter(8.0);
  auto write = [&](const char* name, double raw) {
    // Goes through int32_t because converting a negative double straight to an unsigned type is
    // undefined; from int32_t it wraps, so -1 becomes 0xFFFF. One register is written, so this
    // suits 16-bit parameters.
    const uint16_t v = static_cast<uint16_t>(static_cast<int32_t>(raw));
    return drive.Write(SimDrive::WireAddress(param(name).reg), &v, 1);
  };
  auto pulse = [&](const char* name) {
    ASSERT_EQ(write(name, 1), 0) << name;
    ASSERT_EQ(write(name, 0), 0) << name;
  };
  // Looks the raw value up in the parameter's enumeration, so the checks compare the sheet's
  // words. A value without a text comes back as a number, which shows up in the failure message.
  auto text = [&](const char* name) {
    const SimParam& p = param(name);
    const double v = drive.RawValue(name);
    for (size_t k = 0; k < p.enumValues.size(); ++k) {
      if (p.enumValues[k] == v) return p.enumTexts[k];
    }
    return "value " + std::to_string(v);
  };
  auto run = [&](double seconds) {
    for (double t = 0; t < seconds; t += 0.05) drive.Step(0.05);
  };
  // Within the speed limit, so nothing is limiting.
  const double full = std::floor(drive.RawValue("MaxSpeedLimit") * 0.8);

  EXPECT_EQ(text("DriveStatus"), "Stopped");
  EXPECT_EQ(text("ActiveFault"), "No fault");
  ASSERT_EQ(write("KeyboardSpeed", full), 0);
  pulse("Start");
  run(0.2);
  EXPECT_EQ(text("DriveStatus"), "Accelerating");
  run(3.0);
  EXPECT_EQ(text("DriveStatus"), "Running");
  const double atSpeed = drive.RawValue("MotorSpeed");
  EXPECT_GT(atSpeed, 0);
  // Halving the set point while running makes the motor slow down without a Stop, which must read
  // as Decelerating and not as Stopping.
  ASSERT_EQ(write("KeyboardSpeed", std::floor(full / 2)), 0);
  run(0.2);
  EXPECT_EQ(text("DriveStatus"), "Decelerating");
  run(3.0);
  pulse("Stop");
  run(0.2);
  EXPECT_GT(drive.RawValue("MotorSpeed"), 0) << "the load still runs down";
  EXPECT_EQ(text("DriveStatus"), "Stopping");
  run(3.0);
  EXPECT_EQ(drive.RawValue("MotorSpeed"), 0);
  EXPECT_EQ(text("DriveStatus"), "Stopped");

  pulse("Start");
  run(9.0);
  EXPECT_EQ(text("DriveStatus"), "Overcurrent trip");
  EXPECT_EQ(text("ActiveFault"), "Overcurrent");
  // The fault name clears with the reset itself, while the motor may still be coasting after the
  // trip; the 3 s let it come to rest before Stopped is expected.
  pulse("Reset");
  EXPECT_EQ(text("ActiveFault"), "No fault");
  run(3.0);
  EXPECT_EQ(text("DriveStatus"), "Stopped");
}

}  // namespace
}  // namespace korvane
