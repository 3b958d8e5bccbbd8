#include <gtest/gtest.h>

#include "CommsParamRef.h"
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

}  // namespace
}  // namespace korvane
