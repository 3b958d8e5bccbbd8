#include "CommsParamRef.h"

#include "ParamInfo.h"

namespace korvane {

CommsParamRef MakeCommsRef(const CParamInfo& param) {
  return {param.GetSystemName(), static_cast<int>(param.GetAccess()), param.GetModbusAddress(),
          static_cast<int>(param.GetSecondaryType())};
}

}  // namespace korvane
