/*
 * Converts data sheet keywords to enum values and back, and answers questions about those values
 * from constant tables. An enum number doubles as the index into its table, so both directions
 * share one array and the row order must match the enum. Parsing falls back to the enum's unknown
 * value, while the reverse lookups check the range first and give an empty string, zero or false
 * for a number without a row.
 */
#include "EdsTypes.h"

#include <iterator>

namespace korvane {

namespace {

// Folds only ASCII a-z, so the result does not depend on the locale.
bool EqualsNoCase(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    // Stops when b ends first, which also keeps b[i] from being read past its terminator.
    if (b[i] == '\0') return false;
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  // Rejects a mere prefix: "READ" against "READ_ONLY" leaves b[4] at '_', so they differ.
  return b[i] == '\0';
}

// The position found becomes the enum value: "read_only" matches kAccess[1], giving 1, which is
// READ_ONLY. Empty text matches no keyword and yields notFound.
template <size_t N>
int FindKeyword(std::string_view text, const char* const (&keywords)[N], int notFound) {
  for (size_t i = 0; i < N; ++i)
    if (EqualsNoCase(text, keywords[i])) return static_cast<int>(i);
  return notFound;
}

template <size_t N>
const char* KeywordAt(int i, const char* const (&keywords)[N]) {
  // The sign is tested before the cast, because LIMIT_UNKNOWN is -1 and would turn into a huge
  // size_t. DISPLAY_UNKNOWN is 3, equal to N, and fails the second test.
  return (i >= 0 && static_cast<size_t>(i) < N) ? keywords[i] : "";
}

const char* const kDisplay[] = {"NORMAL", "SYSTEM", "HIDDEN"};
const char* const kPrimary[] = {"NUMERICAL", "ENUMERATED"};
const char* const kAccess[] = {"READ_WRITE", "READ_ONLY", "WRITE_ONLY", "CONST"};
const char* const kSecondary[] = {"ENUM",          "FLOAT32",      "FLOAT64",        "BOOL",         "SIGNED_INT8",
                                  "UNSIGNED_INT8", "SIGNED_INT16", "UNSIGNED_INT16", "SIGNED_INT32", "UNSIGNED_INT32"};
const char* const kLimit[] = {"UPPER_ONLY", "UPPER_AND_LOWER"};

// Indexed by ESysParamRole. The fixed size rejects surplus names, but a role added without a name
// would leave a null pointer here.
const char* const kRoleNames[SYS_ROLE_COUNT] = {"Quick Status",
                                                "Start",
                                                "Stop",
                                                "Reset",
                                                "Keyboard Mode",
                                                "Reference Mode",
                                                "Direction limit",
                                                "Motor Speed",
                                                "Keyboard Speed",
                                                "Reference Speed",
                                                "Min Speed limit",
                                                "Max Speed limit",
                                                "Motor Torque",
                                                "Keyboard Torque",
                                                "Reference Torque",
                                                "Min Torque limit",
                                                "Max Torque limit",
                                                "Motor Current",
                                                "Output Voltage",
                                                "Bus Voltage",
                                                "Motor Temperature",
                                                "Inverter Temperature",
                                                "Drive Status"};

struct Span {
  int registers;
  double lowest;
  double highest;
};
// One row per ESecondaryType, in enum order. The range checks below compare with DT_UNKNOWN, not
// with this array's length, so a new type needs its row here too. Eight-bit types and BOOL still
// take a whole register; FLOAT64 takes 64 / 16 = 4.
const Span kSpans[] = {
    {1, -128.0, 127.0},
    {2, -3.4028235e38, 3.4028235e38},
    {4, -1.7976931348623157e308, 1.7976931348623157e308},
    {1, 0.0, 1.0},
    {1, -128.0, 127.0},
    {1, 0.0, 255.0},
    {1, -32768.0, 32767.0},
    {1, 0.0, 65535.0},
    {2, -2147483648.0, 2147483647.0},
    {2, 0.0, 4294967295.0},
};

}  // namespace

EDisplayType ParseDisplayType(std::string_view text) {
  return static_cast<EDisplayType>(FindKeyword(text, kDisplay, DISPLAY_UNKNOWN));
}
EPrimaryType ParsePrimaryType(std::string_view text) {
  return static_cast<EPrimaryType>(FindKeyword(text, kPrimary, TYPE_UNKNOWN));
}
EAccessType ParseAccessType(std::string_view text) {
  return static_cast<EAccessType>(FindKeyword(text, kAccess, ACCESS_UNKNOWN));
}
ESecondaryType ParseSecondaryType(std::string_view text) {
  return static_cast<ESecondaryType>(FindKeyword(text, kSecondary, DT_UNKNOWN));
}
ELimitType ParseLimitType(std::string_view text) {
  return static_cast<ELimitType>(FindKeyword(text, kLimit, LIMIT_UNKNOWN));
}

const char* DisplayTypeKeyword(EDisplayType t) { return KeywordAt(t, kDisplay); }
const char* PrimaryTypeKeyword(EPrimaryType t) { return KeywordAt(t, kPrimary); }
const char* AccessTypeKeyword(EAccessType t) { return KeywordAt(t, kAccess); }
const char* SecondaryTypeKeyword(ESecondaryType t) { return KeywordAt(t, kSecondary); }
const char* LimitTypeKeyword(ELimitType t) { return KeywordAt(t, kLimit); }

// ACCESS_CONST and ACCESS_UNKNOWN are neither readable nor writable.
bool IsReadable(EAccessType access) { return access == READ_WRITE || access == READ_ONLY; }
bool IsWritable(EAccessType access) { return access == READ_WRITE || access == WRITE_ONLY; }

int RegisterCount(ESecondaryType type) {
  if (type < 0 || type >= DT_UNKNOWN) return 0;
  return kSpans[type].registers;
}

bool SecondaryTypeSpan(ESecondaryType type, double& lowest, double& highest) {
  // On failure both outputs keep the caller's values.
  if (type < 0 || type >= DT_UNKNOWN) return false;
  lowest = kSpans[type].lowest;
  highest = kSpans[type].highest;
  return true;
}

const char* SysParamRoleName(int role) {
  if (role < 0 || role >= SYS_ROLE_COUNT) return "";
  return kRoleNames[role];
}

}  // namespace korvane
