#pragma once
#include <string>
#include <vector>

#include "SetAsideReplies.h"

namespace korvane {
class CParamSet;
}

namespace korvane::cli {

// The command-line wording of a numbered message whose desktop text speaks of windows,
// dialogs or questions; other messages keep their text on one line. The number is shown
// beside it by the caller, so the desktop text can still be looked up.
std::string CliMessageText(int number, const std::string& desktopText);

// How a command names a parameter: "Long name [Name]", the long name in `language`; the name
// alone stands for it when there is no set.
std::string ParamLabel(const CParamSet* set, const std::string& name, const std::string& language);

// A failed drive request in command-line words: an exception reply by its Modbus meaning,
// a missing answer as such; `parameter` names the parameter (ParamLabel).
std::string CommsFailureText(int status, const std::string& parameter);
// The whole error line of a failed request: "Comms Error STATUS: " + CommsFailureText, what
// the link received instead, the connection and the desktop's message number.
std::string CommsErrorText(int status, const std::string& parameter, const SetAsideReplies& setAside,
                           const std::string& connection);
// " (received instead: 3 replies with a bad CRC)" after a failure; "" when the link set nothing aside.
std::string ReceivedInsteadText(const SetAsideReplies& setAside);
// The --verbose line for a request the link received replies for that did not answer it:
// "TAG: set aside 1 reply with a bad CRC (then answered)"; "" when it set nothing aside.
std::string SetAsideLogText(const std::string& tag, int status, const SetAsideReplies& setAside);

// "not stored: ..." for a write whose EEPROM store request did not succeed, with the status in
// words: a drive that refused it keeps the value only until it is switched off; when the store
// got no answer or the connection was lost, the value was written but whether the drive kept
// it is not known. `parameter` as for CommsFailureText.
std::string UnstoredText(const std::string& parameter, int status);

}  // namespace korvane::cli
