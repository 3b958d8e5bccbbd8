#include "ReadNumber.h"

#include <cmath>

namespace korvane {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

double ReadNumber(std::string_view text) {
  std::ptrdiff_t i = static_cast<std::ptrdiff_t>(text.size()) - 1;
  while (i >= 0 && !IsDigit(text[static_cast<size_t>(i)])) --i;
  if (i < 0) return 0.0;

  // Digits are summed as a double: long digit runs lose precision gracefully
  // instead of overflowing an integer.
  double sum = 0.0;
  double weight = 1.0;
  int digitsRead = 0;
  int decimals = 0;
  bool separatorSeen = false;
  char stopper = '\0';
  for (; i >= 0; --i) {
    const char c = text[static_cast<size_t>(i)];
    if (IsDigit(c)) {
      sum += (c - '0') * weight;
      weight *= 10.0;
      ++digitsRead;
    } else if ((c == '.' || c == ',') && !separatorSeen) {
      separatorSeen = true;
      decimals = digitsRead;
    } else {
      stopper = c;
      break;
    }
  }
  double result = sum / std::pow(10.0, decimals);
  if (stopper == '-') result = -result;
  return result;
}

}  // namespace korvane
