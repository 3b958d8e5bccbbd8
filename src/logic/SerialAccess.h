#pragma once
#include <string>

namespace korvane {

// Why a serial device cannot be used, for the user: the device path, the reason (the
// system's text for `error`) and, when permission was refused and `group` is known, the
// group whose members may open it.
std::string SerialOpenErrorText(const std::string& path, int error, const std::string& group);

// Opens the device as the serial link will and closes it again. Empty when it opens;
// otherwise the text above, with the device's own group for a permission refusal.
std::string CheckSerialDevice(const std::string& path);

}  // namespace korvane
