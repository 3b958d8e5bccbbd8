#pragma once
#include <string>
#include <string_view>

namespace korvane {

class CParamSet;
class CParamInfo;
class CNumerParamInfo;

// Conversions between raw register values and engineering values of one parameter of a
// set. Scaling operands that link to another parameter take its current value in the
// same set, afresh on every call. A name the sheet does not know converts unchanged.
//
// Operands that would divide by zero never give an infinite or undefined answer: a
// divider of 0 makes every engineering value (and the resolution) 0, and a base or
// multiplier of 0 makes EngineeringToRaw answer the parameter's raw default.
double RawToEngineering(const CParamSet& set, std::string_view name, double raw);
double EngineeringToRaw(const CParamSet& set, std::string_view name, double value);
double RoundEngineering(const CParamSet& set, std::string_view name, double value);
double GetResolution(const CParamSet& set, std::string_view name);

// Texts.
std::string FormatValue(const CParamSet& set, std::string_view name, double value, std::string_view language);
std::string ValueText(const CParamSet& set, std::string_view name, std::string_view language);
// The long name in `language`, or the system name when it has none there.
std::string LongNameOf(const CParamSet& set, const std::string& name, const std::string& language);
std::string DefaultText(const CParamSet& set, std::string_view name, std::string_view language);
std::string MinText(const CParamSet& set, std::string_view name);
std::string MaxText(const CParamSet& set, std::string_view name);
std::string RangeText(const CParamSet& set, std::string_view name, std::string_view language);
// Unit in a language; empty when the sheet has none or "NO_UNIT".
std::string UnitText(const CParamInfo& info, std::string_view language);
std::string UnitText(const CParamSet& set, std::string_view name, std::string_view language);

// The same with the parameter's description already looked up (`info` may be null).
double RawToEngineering(const CParamSet& set, const CParamInfo* info, double raw);
double EngineeringToRaw(const CParamSet& set, const CParamInfo* info, double value);
double RoundEngineering(const CParamSet& set, const CParamInfo* info, double value);
double GetResolution(const CParamSet& set, const CParamInfo* info);
// A value read from a parameter file: the engineering value of the raw value whose display
// text it is, so that saving and loading gives back the raw value that was saved; a value no
// raw value shows as (typed into the file by hand) is rounded like a typed value.
double RoundFileValue(const CParamSet& set, const CParamInfo* info, double value);
// Whether the display format is coarser than the raw step, so that two neighbouring raw
// values (`raw` and the next) show, and are saved, as one text; tried at the limits, the
// default and the middle of the range for the set's model.
bool FindHiddenRawStep(const CParamSet& set, const CParamInfo* info, double& raw);
// Whether a drive that was sent raw value `sent` and answers `held` kept the value: integer
// registers must hold the very value; a floating-point one may differ by less than half the
// parameter's resolution, so that what the drive holds shows as what was sent.
bool DriveKeptValue(const CParamSet& set, const CParamInfo* info, double sent, double held);
// The numerical variant, or null; cheaper than a dynamic cast.
const CNumerParamInfo* NumerOf(const CParamInfo* info);
// Whether any operand of the parameter's scaling is a link.
bool HasScalingLinks(const CParamInfo* info);

inline constexpr const char* kUnrecognisedEnum = "*UNRECOGNISED_ENUMERTION*";

// A double truncated toward zero to a 32-bit integer; false when it does not fit.
bool TruncateToInt32(double value, int& result);

}  // namespace korvane
