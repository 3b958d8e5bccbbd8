#pragma once
#include <nlohmann/json.hpp>

#include "EdsFile.h"
#include "EdsLibrary.h"

namespace korvane::cli {

using Json = nlohmann::ordered_json;

// The whole model of one sheet: header, parameters (normal, hidden, system, each in key
// order), system information and groups. Keyword values are spelled as in the file,
// upper case; per-model values are objects model size -> raw value, one entry per model.
Json SheetToJson(const CEdsFile& sheet);

// The library's index and its four problem lists after a scan.
Json LibraryToJson(const CEdsLibrary& library);

// Texts from the files are bytes; anything that is not UTF-8 is replaced rather than
// making the output unusable.
std::string DumpJson(const Json& json);

}  // namespace korvane::cli
