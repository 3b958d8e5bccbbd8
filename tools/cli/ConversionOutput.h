#pragma once
#include <string>

#include "ConversionRecord.h"
#include "EdsJson.h"

namespace korvane::cli {

// The record of a conversion as `kpf convert` prints it, and as a write that converts its file
// shows it before anything is sent: every parameter that was not a plain carry, one line each
// under a header (none when all were), then the count of each action.
std::string ConversionTable(const CConversionRecord& record);

// The same record as JSON: every parameter with its action and both sides, and the counts.
Json ConversionJson(const CConversionRecord& record);

}  // namespace korvane::cli
