#include "LinkSafety.h"

namespace korvane {

namespace {

bool IsControlOrSpace(unsigned char c) { return c <= 0x20 || c == 0x7f; }

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Desktop entry string values know \s \n \t \r and \\; the other control characters have
// no escape and are dropped.
std::string EscapeDesktopValue(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case ' ':
        // Only a leading space would be lost when the file is read back.
        out += i == 0 ? "\\s" : " ";
        break;
      default:
        if (c >= 0x20 && c != 0x7f) out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

bool IsOpenableAddress(const std::string& address) {
  if (address.empty()) return false;
  for (unsigned char c : address)
    if (IsControlOrSpace(c)) return false;
  const size_t colon = address.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::string scheme = Lower(address.substr(0, colon));
  const std::string rest = address.substr(colon + 1);
  if (scheme == "mailto") return !rest.empty();
  if (scheme != "http" && scheme != "https") return false;
  // A web address names a host: "//" and then something that is not already the path.
  if (rest.size() < 3 || rest.compare(0, 2, "//") != 0) return false;
  const char first = rest[2];
  return first != '/' && first != '\\' && first != '?' && first != '#' && first != ':' && first != '@';
}

std::string DesktopLinkFileName(const std::string& linkText) {
  static const std::string kExtension = ".desktop";
  std::string name;
  for (unsigned char c : linkText) {
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
      name += '_';
    else
      name += static_cast<char>(c);
  }
  // No hidden file, and no name of dots or blanks only.
  const size_t start = name.find_first_not_of(". ");
  name = start == std::string::npos ? std::string() : name.substr(start);
  const size_t end = name.find_last_not_of(' ');
  name = end == std::string::npos ? std::string() : name.substr(0, end + 1);
  if (name.empty()) name = "Link";
  const size_t maxStem = kMaxDesktopLinkFileName - kExtension.size();
  if (name.size() > maxStem) {
    size_t cut = maxStem;
    // Step back over UTF-8 continuation bytes so that no character is cut in half.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
    const size_t last = name.find_last_not_of(' ');
    name.resize(last == std::string::npos ? 0 : last + 1);
    if (name.empty()) name = "Link";
  }
  return name + kExtension;
}

std::string DesktopLinkFileContent(const std::string& name, const std::string& address, const std::string& icon) {
  return "[Desktop Entry]\nType=Link\nName=" + EscapeDesktopValue(name) + "\nURL=" + EscapeDesktopValue(address) +
         "\nIcon=" + EscapeDesktopValue(icon) + "\n";
}

}  // namespace korvane
