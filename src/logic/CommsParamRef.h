#pragma once
#include "CommsClient.h"
#include "DataTypePacking.h"
#include "EdsTypes.h"

namespace korvane {

class CParamInfo;

// What the requester needs of a data-sheet parameter: its name, access, register and data
// type. Communications knows nothing of data sheets; this is where the two meet.
CommsParamRef MakeCommsRef(const CParamInfo& param);

// The link's data type for a data sheet's: the same kind of value in the same registers.
ECommsDataType CommsDataType(ESecondaryType type);

}  // namespace korvane
