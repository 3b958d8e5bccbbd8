#pragma once
#include <string>

namespace korvane {

// Link addresses come from installation files a distributor writes, so a link only ever
// opens a web page or a mail message: http, https and mailto. Anything else (file:,
// javascript:, a bare path, a command line) would let such a file start programs.
bool IsOpenableAddress(const std::string& address);

// Longest file name, in bytes, that DesktopLinkFileName makes (extension included).
inline constexpr size_t kMaxDesktopLinkFileName = 120;

// A file name for a desktop link named after the link text: no '/', '\\' or control
// characters, no leading '.', never empty, at most kMaxDesktopLinkFileName bytes (cut on a
// UTF-8 character boundary), ending in ".desktop".
std::string DesktopLinkFileName(const std::string& linkText);

// The freedesktop link file for an address: [Desktop Entry], Type=Link, Name, URL, Icon.
// Values are escaped so that no text can add a line (and with it another key) to the file.
std::string DesktopLinkFileContent(const std::string& name, const std::string& address, const std::string& icon);

}  // namespace korvane
