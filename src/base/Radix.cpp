/*
 * Keeps the decimal separator as program-wide text behind a mutex and converts texts between it
 * and a dot. Each conversion works on one copy of the separator, so a change made meanwhile cannot
 * mix two in a result.
 */
#include "Radix.h"

#include <mutex>

namespace korvane {

namespace {
std::mutex g_mutex;
std::string g_radix = "NO_RADIX";
}  // namespace

std::string RadixText() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_radix;
}

void SetRadixText(const std::string& radix) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_radix = radix;
}

std::string RadixToDot(const std::string& text) {
  const std::string radix = RadixText();
  // An empty separator would match everywhere without advancing i, and the loop would never end.
  if (radix.empty()) return text;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, radix.size(), radix) == 0) {
      out += '.';
      i += radix.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string DotToRadix(const std::string& text) {
  const std::string radix = RadixText();
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '.')
      out += radix;
    else
      out += c;
  }
  return out;
}

}  // namespace korvane
