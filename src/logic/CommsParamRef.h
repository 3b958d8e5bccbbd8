#pragma once
#include "CommsClient.h"

namespace korvane {

class CParamInfo;

// What the requester needs of a data-sheet parameter: its name, access, register and data
// type. Communications knows nothing of data sheets; this is where the two meet.
CommsParamRef MakeCommsRef(const CParamInfo& param);

}  // namespace korvane
