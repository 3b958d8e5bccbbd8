/*
 * Turns a data sheet's display format into text for a value without giving that format itself to
 * printf. Parse takes the format apart; FormatDisplay builds a new specification from the accepted
 * pieces, with width and precision capped, and hands that to FormatDouble. When Parse rejects the
 * format, DecimalPlaces supplies the digit count for a plain "%.Nf". FileValueText goes through
 * the same two helpers but takes only the precision from them.
 */
#include "DisplayFormat.h"

#include <cmath>
#include <string>

namespace korvane {

namespace {

constexpr int kMaxDigits = 1000;
// Beyond this a fixed-point text only gets longer, not more exact.
constexpr int kMaxPrecision = 60;
constexpr int kMaxWidth = 200;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Stops at the first non-digit, so text without leading digits gives 0. The early return at 1000
// also keeps n from overflowing on a long run of digits.
int LeadingNumber(std::string_view s) {
  int n = 0;
  for (char c : s) {
    if (!IsDigit(c)) break;
    n = n * 10 + (c - '0');
    if (n > kMaxDigits) return kMaxDigits;
  }
  return n;
}

struct ParsedFormat {
  bool valid = false;          // exactly one usable conversion
  std::string prefix, suffix;  // literal text, "%%" already reduced to "%"
  std::string flags;
  // -1 means the format gives none. A bare "." as in "%.f" is different: it gives precision 0, as
  // in printf.
  int width = -1;
  int precision = -1;
  char conversion = 'f';
  bool integer = false;  // d, i, o, u, x, X, c
};

// Literal text goes to prefix until the conversion is stored, then to suffix: "a%%b%5.1f V" gives
// prefix "a%b", width 5, precision 1 and suffix " V". Rejections return a fresh ParsedFormat, so
// no half-filled pieces get out.
ParsedFormat Parse(std::string_view f) {
  ParsedFormat p;
  int conversions = 0;
  std::string* literal = &p.prefix;
  for (size_t i = 0; i < f.size();) {
    if (f[i] != '%') {
      *literal += f[i++];
      continue;
    }
    if (i + 1 < f.size() && f[i + 1] == '%') {
      *literal += '%';
      i += 2;
      continue;
    }
    ++i;
    std::string flags;
    while (i < f.size() && (f[i] == '-' || f[i] == '+' || f[i] == ' ' || f[i] == '#' || f[i] == '0' || f[i] == '\''))
      flags += f[i++];
    int width = -1;
    if (i < f.size() && f[i] == '*') return ParsedFormat{};
    if (i < f.size() && IsDigit(f[i])) {
      size_t start = i;
      while (i < f.size() && IsDigit(f[i])) ++i;
      width = LeadingNumber(f.substr(start, i - start));
    }
    int precision = -1;
    if (i < f.size() && f[i] == '.') {
      ++i;
      if (i < f.size() && f[i] == '*') return ParsedFormat{};
      size_t start = i;
      while (i < f.size() && IsDigit(f[i])) ++i;
      precision = LeadingNumber(f.substr(start, i - start));
    }
    // Length modifiers are dropped, as the argument is a double whatever the format says; a kept
    // "L" would make printf expect a long double.
    while (i < f.size() &&
           (f[i] == 'h' || f[i] == 'l' || f[i] == 'L' || f[i] == 'q' || f[i] == 'j' || f[i] == 'z' || f[i] == 't'))
      ++i;
    if (i >= f.size()) return ParsedFormat{};
    const char conv = f[i++];
    bool integer = false;
    switch (conv) {
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A': break;
      case 'd':
      case 'i':
      case 'o':
      case 'u':
      case 'x':
      case 'X':
      case 'c': integer = true; break;
      default: return ParsedFormat{};
    }
    if (++conversions > 1) return ParsedFormat{};
    p.flags = flags;
    p.width = width;
    p.precision = precision;
    p.conversion = conv;
    p.integer = integer;
    literal = &p.suffix;
  }
  p.valid = conversions == 1;
  return p;
}

// Undoes Parse's reduction of "%%", since the rebuilt text goes through formatting again.
std::string EscapePercent(const std::string& s) {
  std::string out;
  for (char c : s) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

}  // namespace

int DecimalPlaces(std::string_view format) {
  if (format.empty()) return 0;
  std::string_view rest = format.substr(0, format.size() - 1);
  const size_t dot = rest.find('.');
  if (dot != std::string_view::npos) return LeadingNumber(rest.substr(dot + 1));
  return LeadingNumber(rest);
}

std::string FormatDisplay(std::string_view format, double value, ENumericLocale locale) {
  const ParsedFormat p = Parse(format);
  std::string spec;
  if (!p.valid) {
    int places = DecimalPlaces(format);
    if (places > kMaxPrecision) places = kMaxPrecision;
    spec = "%." + std::to_string(places) + "f";
  } else {
    spec = EscapePercent(p.prefix) + "%";
    for (char c : p.flags)
      if (c != '\'') spec += c;
    if (p.width >= 0) spec += std::to_string(p.width < kMaxWidth ? p.width : kMaxWidth);
    int precision = p.precision;
    // "%05d" becomes "%05.0f"; without the 0, printf's own default would add six decimals.
    if (p.integer && precision < 0) precision = 0;
    if (precision >= 0) spec += "." + std::to_string(precision < kMaxPrecision ? precision : kMaxPrecision);
    spec += p.integer ? 'f' : p.conversion;
    spec += EscapePercent(p.suffix);
  }
  return FormatDouble(spec.c_str(), value, locale);
}

std::string FormatDisplay(std::string_view format, double value) {
  return FormatDisplay(format, value, GetNumericLocale());
}

std::string FileValueText(std::string_view format, double value) {
  const ParsedFormat p = Parse(format);
  int precision;
  if (p.valid)
    precision = p.precision >= 0 ? p.precision : 6;
  else
    precision = DecimalPlaces(format);
  if (precision > kMaxPrecision) precision = kMaxPrecision;
  // printf would write "inf" or "nan", which the lexer does not accept as a number, so such values
  // are stored as 0.
  if (!std::isfinite(value)) value = 0.0;
  return FormatC("%.*f", precision, value);
}

}  // namespace korvane
