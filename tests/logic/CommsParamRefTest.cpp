#include <gtest/gtest.h>

#include "CommsParamRef.h"
#include "CommsStatus.h"
#include "DataTypePacking.h"
#include "ParamInfo.h"

namespace korvane {
namespace {

TEST(MakeCommsRef, CarriesNameAccessRegisterAndDataType) {
  ParamCommon common;
  common.systemName = "MaxSpeed";
  common.access = WRITE_ONLY;
  common.modbusAddress = 40210;
  CNumerParamInfo::Details details;
  details.secondaryType = DT_SIGNED_INT32;
  const CNumerParamInfo param(common, details);
  const CommsParamRef ref = MakeCommsRef(param);
  EXPECT_EQ(ref.name, "MaxSpeed");
  EXPECT_EQ(ref.access, 2);
  EXPECT_EQ(ref.reg, 40210);
  EXPECT_EQ(ref.dataType, COMMS_SIGNED_INT32);
}

// Each data-sheet type goes on the link as the value it is: the same kind, in as many registers
// as its width needs; a type with no register form is never carried.
TEST(CommsDataType, EachSheetTypeAsTheSameValueOnTheLink) {
  struct Case {
    ESecondaryType sheet;
    ECommsDataType link;
    int registers;
  } cases[] = {
      {DT_ENUM, COMMS_ENUM, 1},
      {DT_FLOAT32, COMMS_FLOAT32, 2},
      {DT_FLOAT64, COMMS_FLOAT64, 4},
      {DT_BOOL, COMMS_BOOL, 1},
      {DT_SIGNED_INT8, COMMS_SIGNED_INT8, 1},
      {DT_UNSIGNED_INT8, COMMS_UNSIGNED_INT8, 1},
      {DT_SIGNED_INT16, COMMS_SIGNED_INT16, 1},
      {DT_UNSIGNED_INT16, COMMS_UNSIGNED_INT16, 1},
      {DT_SIGNED_INT32, COMMS_SIGNED_INT32, 2},
      {DT_UNSIGNED_INT32, COMMS_UNSIGNED_INT32, 2},
      {DT_UNKNOWN, COMMS_UNKNOWN_TYPE, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommsDataType(c.sheet), c.link) << c.sheet;
    EXPECT_EQ(DataTypeRegisters(CommsDataType(c.sheet)), c.registers) << c.sheet;
  }
  EXPECT_EQ(CheckCarried(CommsDataType(DT_UNKNOWN), 40001, 4, 65535), COMMS_VALUE_NOT_CARRIED);
}

}  // namespace
}  // namespace korvane
