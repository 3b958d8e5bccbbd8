/*
 * Drives CStatusModel over an in-memory sheet and checks which parameters it polls in which list,
 * how its batches rotate and where a value read ends up in the view. Each test calls Build first,
 * which makes the sheet, the set over the sheet and the model over the set. A value then takes two
 * steps: SetValueFromDrive puts it into the set, and Apply tells the model which parameter to look
 * at again. The last test leaves the model aside and checks the column texts made from the set
 * alone.
 */
#include <gtest/gtest.h>

#include "StatusModel.h"
#include "TestSheet.h"

using namespace korvane;
using namespace korvane::testing;

namespace {

// Every role assigned; the speed scales with K (whose own divider is K2) and the quick status
// with the constant C, so the dependencies are K2 and K (a constant needs no read).
class StatusModelTest : public ::testing::Test {
 protected:
  // Adds the fixed parameters and then R0, R1 and so on, one for each role, so a role can be
  // pointed at either kind. Roles absent from the argument stay unassigned.
  void Build(std::vector<std::pair<int, std::string>> roles) {
    std::vector<TestParam> params = {
        {"K2", READ_WRITE, 40900},
        {"K", READ_WRITE, 40901, false, 1, 100, DT_UNSIGNED_INT16, 1.0, "%.0f", "K2"},
        {"C", ACCESS_CONST, 40902, false, 1, 100},
        {"SPD", READ_ONLY, 41007, false, -3000, 3000, DT_SIGNED_INT16, 1.0, "%.0f", "K"},
        {"TRQ", READ_ONLY, 41012, false, -300, 300, DT_SIGNED_INT16, 1.0, "%.0f", "", "%"},
        {"STATUS", READ_ONLY, 41022, true},
    };
    for (int r = 0; r < SYS_ROLE_COUNT; ++r) {
      const std::string name = "R" + std::to_string(r);
      params.push_back({name, READ_WRITE, 41100 + r, false, -1000, 1000, DT_SIGNED_INT16, 1.0, "%.0f",
                        r == SYS_QUICK_STATUS ? "C" : ""});
    }
    CSystemInfo::StatusGroupArray groups;
    // Each list holds the values of STATUS that belong to a group: 0 is off, 1 and 2 are running,
    // 9 is a fault. A value such as 5 is in no list, which the routing test relies on.
    groups[STATUS_OFF] = {0};
    groups[STATUS_RUNNING] = {1, 2};
    groups[STATUS_FAULT] = {9};
    CSystemInfo::AbsMaxArray absMax;
    absMax.fill(CModelValue::Constant(0));
    // Negative, so that the bar's maximum of 800 shows that the sign is dropped.
    absMax[ABS_BUS_VOLTAGE] = CModelValue::Constant(-800);
    sheet = MakeSheet(params, roles, groups, absMax);
    set = MakeSet(*sheet);
    // K is divided by K2 and SPD by K. With both at 1 a raw value equals the shown one, and K2
    // goes in first because K is converted with it.
    set->SetValueFromUser("K2", 1);
    set->SetValueFromUser("K", 1);
    model = std::make_unique<CStatusModel>(*set, "English");
  }
  static std::vector<std::pair<int, std::string>> AllRoles() {
    std::vector<std::pair<int, std::string>> roles;
    // Pushed in role order, so roles[n] is the entry of role n; the assignments below and the test
    // that takes a role out index by role number.
    for (int r = 0; r < SYS_ROLE_COUNT; ++r) roles.push_back({r, "R" + std::to_string(r)});
    roles[SYS_MOTOR_SPEED].second = "SPD";
    roles[SYS_MOTOR_TORQUE].second = "TRQ";
    roles[SYS_DRIVE_STATUS].second = "STATUS";
    return roles;
  }
  static std::string R(int role) { return "R" + std::to_string(role); }

  // Declared in the order they depend on each other. Members are destroyed in reverse, so the
  // model goes before the set it was given and the set before its sheet.
  std::unique_ptr<CEdsFile> sheet;
  std::unique_ptr<CParamSet> set;
  std::unique_ptr<CStatusModel> model;
};

TEST_F(StatusModelTest, PollListsAndTheStartOfPolling) {
  Build(AllRoles());
  EXPECT_EQ(model->Dependencies(), (std::vector<std::string>{"K2", "K"}));
  EXPECT_EQ(model->Fast(), (std::vector<std::string>{"SPD", "TRQ"}));
  EXPECT_EQ(model->Medium(), (std::vector<std::string>{"STATUS", R(17), R(18), R(19), R(5), R(9), R(14)}));
  EXPECT_EQ(model->Slow(), (std::vector<std::string>{R(21), R(20), R(6), R(10), R(11), R(15), R(16), "K2", "K"}));
  EXPECT_EQ(model->Keyboard(), (std::vector<std::string>{R(8), R(13)}));
  const std::vector<std::string> start = model->StartReads();
  // Dependencies lead, as values after them are scaled with them. Then come the slow roles without
  // repeating K2 and K, the keyboard, medium and fast lists: 2 + 7 + 2 + 7 + 2 = 20 names.
  const std::vector<std::string> expected = {"K2",  "K",      R(21), R(20), R(6),  R(10), R(11), R(15), R(16), R(8),
                                             R(13), "STATUS", R(17), R(18), R(19), R(5),  R(9),  R(14), "SPD", "TRQ"};
  EXPECT_EQ(start, expected);
}

TEST_F(StatusModelTest, EachBatchReadsBothFastRolesOneMediumAndOneSlowEntry) {
  Build(AllRoles());
  model->StartReads();
  std::vector<std::string> mediums, slows;
  for (int batch = 0; batch < 10; ++batch) {
    const std::vector<std::string> b = model->NextBatch();
    ASSERT_EQ(b.size(), 4u) << batch;
    EXPECT_EQ(b[0], "SPD");
    EXPECT_EQ(b[1], "TRQ");
    mediums.push_back(b[2]);
    slows.push_back(b[3]);
  }
  // Medium wraps after 7, slow after the 7 slow roles and the 2 dependencies.
  EXPECT_EQ(mediums[7], mediums[0]);
  EXPECT_EQ(mediums[8], mediums[1]);
  EXPECT_EQ(slows[7], "K2");
  EXPECT_EQ(slows[8], "K");
  EXPECT_EQ(slows[9], slows[0]);
  // Ten batches over nine slow entries leave the index at 10 mod 9 = 1.
  EXPECT_EQ(model->SlowIndex(), 1);
  model->ResetPolling();
  EXPECT_EQ(model->MediumIndex(), 0);
  EXPECT_EQ(model->SlowIndex(), 0);
}

TEST_F(StatusModelTest, UnassignedRolesAreSkippedButTheirTurnPasses) {
  // Medium turn 0 is the status, which has no parameter here, and turn 1 is the motor current. The
  // first two slow turns are unassigned roles as well, so the batches have no slow entry although
  // SlowIndex moves on to 2.
  Build({{SYS_MOTOR_SPEED, "SPD"}, {SYS_MOTOR_CURRENT, R(17)}});
  EXPECT_TRUE(model->Dependencies() == (std::vector<std::string>{"K2", "K"}));
  EXPECT_FALSE(model->View().torque.present);
  EXPECT_TRUE(model->View().speed.present);
  EXPECT_TRUE(model->View().bars[0].present);
  EXPECT_FALSE(model->View().bars[1].present);
  EXPECT_EQ(model->NextBatch(), (std::vector<std::string>{"SPD"}));         // medium 0: status, unassigned
  EXPECT_EQ(model->NextBatch(), (std::vector<std::string>{"SPD", R(17)}));  // medium 1
  EXPECT_EQ(model->MediumIndex(), 2);
  EXPECT_EQ(model->SlowIndex(), 2);
}

TEST_F(StatusModelTest, ValuesReadAreRoutedToWhatShowsThem) {
  Build(AllRoles());
  EXPECT_EQ(model->View().bars[ABS_BUS_VOLTAGE].max, 800);  // the bar's scale: the absolute maximum
  // Puts the value in the set and has the model apply it. With dividers of 1, raw and shown values
  // are the same.
  auto check = [&](const std::string& name, double raw, bool changed) {
    set->SetValueFromDrive(name, raw);
    return model->Apply(name, changed);
  };
  // Status: always shown, changed or not, with its group.
  EXPECT_TRUE(check("STATUS", 1, false));
  EXPECT_EQ(model->View().statusGroup, 2);
  EXPECT_EQ(model->View().statusText, "One");
  check("STATUS", 0, true);
  EXPECT_EQ(model->View().statusGroup, 1);
  EXPECT_EQ(model->View().statusText, "Zero");
  set->SetValueFromDrive("STATUS", 5);  // in no group
  model->Apply("STATUS", true);
  EXPECT_EQ(model->View().statusGroup, kPanelNoGroup);

  // Everything else only when the value changed.
  check(R(SYS_MAX_SPEED_LIMIT), 750, false);
  EXPECT_NE(model->View().speed.max, 750);
  check(R(SYS_MAX_SPEED_LIMIT), 750, true);
  EXPECT_EQ(model->View().speed.max, 750);

  // One row per role with the view field it must reach. The values all differ, so a value that
  // lands in another row's field does not pass for the right one.
  struct Routed {
    int role;
    double value;
    double (*shown)(const StatusView&);
  } routed[] = {
      {SYS_REFERENCE_MODE, 3, [](const StatusView& v) { return double(v.referenceMode); }},
      {SYS_REFERENCE_SPEED, 120, [](const StatusView& v) { return v.speed.reference; }},
      {SYS_REFERENCE_TORQUE, 40, [](const StatusView& v) { return v.torque.reference; }},
      {SYS_KEYBOARD_SPEED, 77, [](const StatusView& v) { return v.speed.keyboard; }},
      {SYS_KEYBOARD_TORQUE, 12, [](const StatusView& v) { return v.torque.keyboard; }},
      {SYS_DIRECTION_LIMIT, 2, [](const StatusView& v) { return double(v.directionLimit); }},
      {SYS_MIN_SPEED_LIMIT, -600, [](const StatusView& v) { return v.speed.min; }},
      {SYS_MIN_TORQUE_LIMIT, -90, [](const StatusView& v) { return v.torque.min; }},
      {SYS_MAX_TORQUE_LIMIT, 95, [](const StatusView& v) { return v.torque.max; }},
      {SYS_MOTOR_CURRENT, 11, [](const StatusView& v) { return v.bars[0].value; }},
      {SYS_INVERTER_TEMPERATURE, 45, [](const StatusView& v) { return v.bars[4].value; }},
  };
  for (const Routed& r : routed) {
    check(R(r.role), r.value, true);
    EXPECT_EQ(r.shown(model->View()), r.value) << r.role;
  }
  // A keyboard value does not stand in for an assigned reference.
  EXPECT_EQ(model->View().speed.reference, 120);
  check(R(SYS_DIRECTION_LIMIT), 7, true);
  EXPECT_EQ(model->View().directionLimit, DIRECTION_NONE);

  // The motor symbol turns at the speed, doubled unless the unit is percent.
  check("SPD", 300, true);
  EXPECT_EQ(model->View().speed.value, 300);
  EXPECT_EQ(model->View().motorRotation, 600);
  check("TRQ", 20, true);
  EXPECT_EQ(model->View().torque.value, 20);
  EXPECT_FALSE(model->Apply("K", true));  // no role: nothing shown

  model->ShowNotConnected("Not Connected");
  EXPECT_EQ(model->View().statusGroup, kPanelNotConnected);
  EXPECT_EQ(model->View().statusText, "Not Connected");
}

TEST_F(StatusModelTest, KeyboardValueStandsInForAMissingReference) {
  auto roles = AllRoles();
  // kNoIdx marks the role as unassigned, which is what lets the keyboard value fill both fields.
  roles[SYS_REFERENCE_SPEED].second = kNoIdx;
  Build(roles);
  set->SetValueFromDrive(R(SYS_KEYBOARD_SPEED), 55);
  model->Apply(R(SYS_KEYBOARD_SPEED), true);
  EXPECT_EQ(model->View().speed.keyboard, 55);
  EXPECT_EQ(model->View().speed.reference, 55);
}

TEST_F(StatusModelTest, ColumnsAndTheirTexts) {
  Build(AllRoles());
  const std::vector<StatusColumn> columns = StatusColumns(*set);
  ASSERT_EQ(columns.size(), 8u);
  EXPECT_STREQ(columns[0].label, "speed");
  EXPECT_EQ(columns[0].name, "SPD");
  EXPECT_STREQ(columns[7].label, "status");
  set->SetValueFromDrive("SPD", 1500);
  set->SetValueFromDrive("STATUS", 1);
  EXPECT_EQ(ColumnText(*set, columns[0], "English"), "speed 1500 rpm");
  // Nothing was read for TRQ, so it shows 0.
  EXPECT_EQ(ColumnText(*set, columns[1], "English"), "torque 0 %");
  EXPECT_EQ(ColumnText(*set, columns[7], "English"), "status One (Running)");
  struct Group {
    int number;
    const char* name;
  } groups[] = {{1, "Off"}, {2, "Running"}, {3, "Limiting"}, {4, "Fault"}, {255, "none"}, {0, "none"}};
  for (const Group& g : groups) EXPECT_STREQ(PanelStatusGroupName(g.number), g.name);
}

}  // namespace
