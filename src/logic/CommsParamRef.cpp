/*
 * Translates a data-sheet parameter into the plain reference that communications takes, with its
 * secondary type mapped to the link's own type code.
 */
#include "CommsParamRef.h"

#include "ParamInfo.h"

namespace korvane {

CommsParamRef MakeCommsRef(const CParamInfo& param) {
  return {param.GetSystemName(), static_cast<int>(param.GetAccess()), param.GetModbusAddress(),
          CommsDataType(param.GetSecondaryType())};
}

ECommsDataType CommsDataType(ESecondaryType type) {
  // Every data-sheet type is named here, so that a new one cannot pass unmapped.
  switch (type) {
    case DT_ENUM: return COMMS_ENUM;
    case DT_FLOAT32: return COMMS_FLOAT32;
    case DT_FLOAT64: return COMMS_FLOAT64;
    case DT_BOOL: return COMMS_BOOL;
    case DT_SIGNED_INT8: return COMMS_SIGNED_INT8;
    case DT_UNSIGNED_INT8: return COMMS_UNSIGNED_INT8;
    case DT_SIGNED_INT16: return COMMS_SIGNED_INT16;
    case DT_UNSIGNED_INT16: return COMMS_UNSIGNED_INT16;
    case DT_SIGNED_INT32: return COMMS_SIGNED_INT32;
    case DT_UNSIGNED_INT32: return COMMS_UNSIGNED_INT32;
    case DT_UNKNOWN: return COMMS_UNKNOWN_TYPE;
  }
  // Reached only by a value that no case names. A default label instead would silence the
  // compiler's warning about a type left out.
  return COMMS_UNKNOWN_TYPE;
}

}  // namespace korvane
