/*
 * Builds the sentences the command line shows for numbered messages, failed drive requests and
 * failed stores. The functions return text and neither print nor set an exit status.
 * CommsErrorText joins the smaller pieces: the status code, CommsFailureText, ReceivedInsteadText,
 * the connection and the message number. Failures are worded by three cases: a code sent by the
 * drive, no reply, and any other status.
 */
#include "CliWording.h"

#include <algorithm>

#include "CDriveSession.h"
#include "CommsStatus.h"
#include "MessageIds.h"
#include "NumericLocale.h"
#include "ParamScaling.h"
#include "StatusModel.h"
#include "StatusTexts.h"

namespace korvane::cli {

std::string CliMessageText(int number, const std::string& desktopText) {
  switch (number) {
    case MSG_VALUE_OUT_OF_RANGE: return "the value is outside the parameter's range";
    case MSG_SHEET_VERSION_LOWER:
      return "the file was made with an older version of its data sheet than the one installed; it can be "
             "converted to the installed version (--convert-eds-version, or --convert for drive commands)";
    case MSG_SHEET_VERSION_HIGHER:
      return "the file was made with a newer version of its data sheet than the one installed (the drive's "
             "supplier has it); it can be converted to the installed version (--convert-eds-version, or "
             "--convert for drive commands)";
    case MSG_DIFFERENT_TYPES: return "the file was made for a drive of another type than the connected drive";
    case MSG_NO_FILE_OPEN: return "no parameter file given: a new one with the defaults of the connected drive is used";
    case MSG_OVERWRITE_ALL: return "writing a file replaces every parameter value on the drive";
    case MSG_NO_CONNECTION: return "no drive connection";
    case MSG_READ_ONLY_PARAMETER: return "the parameter is read-only";
    // A number without a case keeps its desktop text, so a new message needs one here only when
    // that text does not suit a terminal.
    default: return OneLine(desktopText);
  }
}

std::string ParamLabel(const CParamSet* set, const std::string& name, const std::string& language) {
  // Without a set the name stands in both places, as in "X [X]".
  return (set ? LongNameOf(*set, name, language) : name) + " [" + name + "]";
}

std::string CommsFailureText(int status, const std::string& parameter) {
  // A drive code means that the drive did answer, so the wording speaks of a refusal and not of
  // the link.
  if (IsDriveCode(status)) return "the drive refused the request for " + parameter + ": " + StatusText(status);
  if (status == COMMS_NO_REPLY) return "no answer from the drive for " + parameter;
  return "communication failed for " + parameter + ": " + StatusText(status);
}

std::string CommsErrorText(int status, const std::string& parameter, const SetAsideReplies& setAside,
                           const std::string& connection) {
  return FormatC("Comms Error %d: ", status) + CommsFailureText(status, parameter) + ReceivedInsteadText(setAside) +
         " (" + connection + ")" + FormatC(" (message %d)", CDriveSession::CommsErrorMessage(status));
}

std::string UnstoredText(const std::string& parameter, int status) {
  std::string text = "not stored: " + parameter + " (" + StatusText(status) + "): ";
  // A refusal is an answer, so the outcome is certain. In the other cases the drive may have
  // carried out the store before the reply was lost, which is why the text leaves the result open.
  if (IsDriveCode(status))
    return text + "the drive refused the store request and keeps the value only until it is switched off";
  text += status == COMMS_NO_REPLY ? "the drive did not answer the store request"
                                   : "the connection was lost during the store request";
  return text + "; the value was written, but whether the drive keeps it when switched off is not known";
}

std::string ReceivedInsteadText(const SetAsideReplies& setAside) {
  return setAside.Any() ? " (received instead: " + SetAsideText(setAside) + ")" : std::string();
}

std::string SetAsideLogText(const std::string& tag, int status, const SetAsideReplies& setAside) {
  // The empty text tells LogSetAside to write no line.
  if (!setAside.Any()) return {};
  return tag + ": set aside " + SetAsideText(setAside) + " (" +
         (status == COMMS_OK ? std::string("then answered") : StatusText(status)) + ")";
}

}  // namespace korvane::cli
