/*
 * Joins the counts into one phrase in a fixed order, leaving out those of zero or less; the comma
 * goes in only when text already precedes it.
 */
#include "SetAsideReplies.h"

namespace korvane {

std::string SetAsideText(const SetAsideReplies& setAside) {
  std::string text;
  const auto add = [&text](int n, const char* what) {
    if (n <= 0) return;
    if (!text.empty()) text += ", ";
    text += std::to_string(n) + (n == 1 ? " reply " : " replies ") + what;
  };
  add(setAside.badCrc, "with a bad CRC");
  add(setAside.foreignAddress, "from another slave address");
  add(setAside.stray, "to another request");
  add(setAside.cutShort, "cut short");
  return text;
}

}  // namespace korvane
