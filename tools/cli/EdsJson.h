#pragma once
#include <nlohmann/json.hpp>

#include "EdsFile.h"
#include "EdsLibrary.h"
#include "ParamSet.h"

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
// Marks the command's JSON document as printed (no error object follows it).
std::string DumpJson(const Json& json);

// A date text of a parameter file ("15-December-2026 10:51") in ISO 8601, or null for "0"
// and anything else that is no date.
Json DateJson(const std::string& text);

// One parameter's value as every command shows it: name, value, text, unit, raw, register
// (value, text and raw null for a parameter the set holds no value for).
Json ParamValueJson(const CParamSet& set, const std::string& name, const std::string& language);

}  // namespace korvane::cli
