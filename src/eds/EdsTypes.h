#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// The keyword values of a data sheet. The numbers are the order of tables and indexes
// used elsewhere, so they are fixed; the last value of each is "keyword not recognised".

enum EDisplayType : int { DISPLAY_NORMAL = 0, DISPLAY_SYSTEM = 1, DISPLAY_HIDDEN = 2, DISPLAY_UNKNOWN = 3 };

enum EPrimaryType : int { TYPE_NUMERICAL = 0, TYPE_ENUMERATED = 1, TYPE_UNKNOWN = 2 };

enum EAccessType : int { READ_WRITE = 0, READ_ONLY = 1, WRITE_ONLY = 2, ACCESS_CONST = 3, ACCESS_UNKNOWN = 4 };

// The data type of a parameter's register value. The number is also the data type code
// the communications layer puts into its requests.
enum ESecondaryType : int {
  DT_ENUM = 0,
  DT_FLOAT32 = 1,
  DT_FLOAT64 = 2,
  DT_BOOL = 3,
  DT_SIGNED_INT8 = 4,
  DT_UNSIGNED_INT8 = 5,
  DT_SIGNED_INT16 = 6,
  DT_UNSIGNED_INT16 = 7,
  DT_SIGNED_INT32 = 8,
  DT_UNSIGNED_INT32 = 9,
  DT_UNKNOWN = 10
};

enum ELimitType : int { LIMIT_UNKNOWN = -1, UPPER_ONLY = 0, UPPER_AND_LOWER = 1 };

// Which parameter plays which part in controlling and reporting the drive.
enum ESysParamRole : int {
  SYS_QUICK_STATUS = 0,
  SYS_START = 1,
  SYS_STOP = 2,
  SYS_RESET = 3,
  SYS_KEYBOARD_MODE = 4,
  SYS_REFERENCE_MODE = 5,
  SYS_DIRECTION_LIMIT = 6,
  SYS_MOTOR_SPEED = 7,
  SYS_KEYBOARD_SPEED = 8,
  SYS_REFERENCE_SPEED = 9,
  SYS_MIN_SPEED_LIMIT = 10,
  SYS_MAX_SPEED_LIMIT = 11,
  SYS_MOTOR_TORQUE = 12,
  SYS_KEYBOARD_TORQUE = 13,
  SYS_REFERENCE_TORQUE = 14,
  SYS_MIN_TORQUE_LIMIT = 15,
  SYS_MAX_TORQUE_LIMIT = 16,
  SYS_MOTOR_CURRENT = 17,
  SYS_OUTPUT_VOLTAGE = 18,
  SYS_BUS_VOLTAGE = 19,
  SYS_MOTOR_TEMPERATURE = 20,
  SYS_INVERTER_TEMPERATURE = 21,
  SYS_DRIVE_STATUS = 22,
  SYS_ROLE_COUNT = 23
};

// The five displays that have an absolute scaled maximum, in the order the sheet keeps them.
enum EAbsScaledMax : int {
  ABS_MOTOR_CURRENT = 0,
  ABS_OUTPUT_VOLTAGE = 1,
  ABS_BUS_VOLTAGE = 2,
  ABS_MOTOR_TEMPERATURE = 3,
  ABS_INVERTER_TEMPERATURE = 4,
  ABS_SCALED_MAX_COUNT = 5
};

// Direction settings of the Direction limit parameter (-1: the value means none of them).
enum EDirectionSetting : int {
  DIRECTION_NONE = -1,
  DIRECTION_FORWARD_AND_REVERSE = 0,
  DIRECTION_FORWARD_ONLY = 1,
  DIRECTION_REVERSE_ONLY = 2
};

// Drive status groups of the Drive Status parameter (-1: the value is in none).
enum EStatusGroup : int {
  STATUS_NONE = -1,
  STATUS_OFF = 0,
  STATUS_RUNNING = 1,
  STATUS_LIMITING = 2,
  STATUS_FAULT = 3,
  STATUS_GROUP_COUNT = 4
};

// Result of reading a data sheet, and of the library's load operations.
enum EEdsLoadResult : int {
  EDS_LOAD_REJECTED = 0,      // syntax error or failed check
  EDS_LOAD_OK = 1,            // read; the caller owns the records
  EDS_LOAD_FILE_ERROR = 2,    // the path is empty or the file cannot be opened
  EDS_LOAD_SPEC_UNKNOWN = 3,  // the sheet's "EDSSpecNumber" format number is not a known one
  EDS_LOAD_SPEC_OLD = 4,      // the sheet's "EDSSpecNumber" format number is 1.0 or 1.1
  EDS_LOAD_NO_SHEET = 20,     // library: no sheet indexed for the drive type and version
  EDS_LOAD_SHARED = 21        // library: the sheet was already loaded and is shared
};

// Keyword texts are compared ignoring letter case; anything else gives the "unknown" value.
EDisplayType ParseDisplayType(std::string_view text);
EPrimaryType ParsePrimaryType(std::string_view text);
EAccessType ParseAccessType(std::string_view text);
ESecondaryType ParseSecondaryType(std::string_view text);
ELimitType ParseLimitType(std::string_view text);

// The keyword of a value ("NORMAL", "READ_ONLY", "FLOAT32" ...); empty for an unknown value.
const char* DisplayTypeKeyword(EDisplayType t);
const char* PrimaryTypeKeyword(EPrimaryType t);
const char* AccessTypeKeyword(EAccessType t);
const char* SecondaryTypeKeyword(ESecondaryType t);
const char* LimitTypeKeyword(ELimitType t);

bool IsReadable(EAccessType access);  // READ_WRITE or READ_ONLY
bool IsWritable(EAccessType access);  // READ_WRITE or WRITE_ONLY

// The holding registers a data sheet may name, in 4xxxx numbering: the wire addresses 0..65535.
inline constexpr int kFirstSheetRegister = 40001;
inline constexpr int kLastSheetRegister = 105536;

// Number of 16-bit holding registers a value of this type occupies (0 outside 0..9).
int RegisterCount(ESecondaryType type);

// The span a single "Min=" or "Max=" value must lie in. False for a type outside 0..9.
bool SecondaryTypeSpan(ESecondaryType type, double& lowest, double& highest);

// Role names as messages show them: "Quick Status", "Start", ... "Direction limit" ...
// "Drive Status". Empty outside 0..22.
const char* SysParamRoleName(int role);

// The text that marks an unassigned role, and the other "nothing here" markers.
inline constexpr const char* kNoIdx = "NO_IDX";
inline constexpr const char* kNoEnum = "NO_ENUM";
inline constexpr const char* kNoUnit = "NO_UNIT";
inline constexpr const char* kNoLink = "NO_LINK";

}  // namespace korvane
