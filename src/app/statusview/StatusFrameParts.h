#pragma once
// What the parts of the status window (CStatusFrame*.cpp) share.
#include "StatusModel.h"

namespace korvane {

// The bar gauges' roles, left to right.
inline constexpr int kStatusBarRoles[5] = {SYS_MOTOR_CURRENT, SYS_OUTPUT_VOLTAGE, SYS_BUS_VOLTAGE,
                                           SYS_MOTOR_TEMPERATURE, SYS_INVERTER_TEMPERATURE};

}  // namespace korvane
