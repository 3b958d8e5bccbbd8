/*
 * Makes words for messages out of request status numbers, multi-line texts and enumeration
 * entries. The functions are independent of each other and keep no state between calls except a
 * constant table of exception names.
 */
#include "StatusTexts.h"

#include <cstring>
#include <map>

#include "CDriveSession.h"
#include "CommsStatus.h"
#include "MeshlaneExchange.h"
#include "NumericLocale.h"
#include "ParamInfo.h"

namespace korvane {

// The separator is left out while the result is still empty. An entry without a text in the
// language adds an empty name instead of being skipped.
std::string EntryNames(const CParamInfo& p, const std::string& language) {
  std::string names;
  for (const CEnumEntry& e : p.GetEntries()) {
    names += (names.empty() ? "" : ", ") + std::string(e.texts.Lookup(language).value_or(""));
  }
  return names;
}

// Breaks become spaces first, so that they join the runs collapsed next: "a\r\n b" has three
// spaces after the first step and ends as "a b". Trailing spaces go; a leading run leaves one
// space.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  std::string out;
  for (char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string StatusText(int status) {
  static const std::map<int, const char*> kExceptions = {{1, "illegal function"},
                                                         {2, "illegal data address"},
                                                         {3, "illegal data value"},
                                                         {4, "drive failure"},
                                                         {6, "drive busy"}};
  // Named codes are matched before the ranges below, so a code listed here wins even if its number
  // falls within one of them.
  switch (status) {
    case COMMS_OK: return "success";
    case COMMS_NO_REPLY: return "no reply in time";
    case COMMS_SERIAL_NOT_SENT: return "serial link not open, or the request could not be sent";
    case COMMS_TOO_MANY_VALUES: return "more register values than requested";
    case COMMS_TOO_FEW_VALUES: return "fewer register values than requested";
    case COMMS_BAD_REPLY_HEADER: return "no valid reply header (time-out or connection lost)";
    case COMMS_BAD_MESHLANE_REPLY: return "malformed Meshlane reply";
    case COMMS_NOT_SENT_OR_BAD_REPLY: return "request not sent or reply not valid";
    case COMMS_RECONNECT_FAILED: return "connection lost and could not be made again";
    case COMMS_CHECK_REFUSED: return "Meshlane connection check refused";
    case COMMS_VALUE_NOT_CARRIED: return "the link cannot carry this data type; nothing was sent";
    case COMMS_REGISTER_OUT_OF_RANGE: return "register number outside the Modbus range; nothing was sent";
    case kIdentifyFailed: return "the connection could not be used";
    default: break;
  }
  // An exception without an entry in the table shows its number alone: 5 gives "exception 5",
  // while 6 gives "exception 6 (drive busy)".
  if (status >= 1 && status <= 255) {
    auto it = kExceptions.find(status);
    return FormatC("exception %d", status) + (it != kExceptions.end() ? std::string(" (") + it->second + ")" : "");
  }
  // Meshlane hands a receive error over as its base plus errno (a drive gone from a UDP
  // port answers "Connection refused").
  if (status > kMeshlaneSocketErrorBase && status < kMeshlaneSocketErrorBase + 4096)
    return FormatC("socket error %d (%s)", status, std::strerror(status - kMeshlaneSocketErrorBase));
  // Reached by large codes outside the window above the Meshlane base; their number is no errno
  // offset, so no system text is looked up.
  if (status > 255) return FormatC("socket error %d", status);
  // What is left is zero or negative and not named in the switch.
  return FormatC("error %d", status);
}

}  // namespace korvane
