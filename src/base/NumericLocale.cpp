/*
 * Formats numbers and month names without depending on the process locale. FormatC writes in the C
 * locale, and FormatDouble builds on it, swapping the decimal point afterwards. The program's own
 * choice of locale is one atomic value, English at the start; FormatC ignores it, while
 * FormatDouble falls back on it when given no locale.
 */
#include "NumericLocale.h"

#include <locale.h>
#include <atomic>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "MessageIds.h"
#include "Strings.h"

namespace korvane {

namespace {

std::atomic<int> g_locale{static_cast<int>(ENumericLocale::ENGLISH)};

// A "C" locale object for formatting, so the process-wide setlocale (which Qt sets
// from the environment) never changes how numbers are written.
locale_t CLocale() {
  // Made once on first use and kept for the life of the process, since threads may have it
  // installed at any time.
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

class ScopedCLocale {
 public:
  // uselocale switches the calling thread only, so other threads keep their locale, and the
  // destructor puts the previous one back.
  ScopedCLocale() : previous_(uselocale(CLocale())) {}
  ~ScopedCLocale() { uselocale(previous_); }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

 private:
  locale_t previous_;
};

std::string VFormat(const char* format, va_list args) {
  va_list copy;
  // The first vsnprintf uses up its argument list, so it gets the copy and args stays fresh for a
  // second pass.
  va_copy(copy, args);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  // n leaves out the terminating zero: 255 characters still fit in the buffer, 256 need the larger
  // one.
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), format, args);
  return std::string(big.data(), static_cast<size_t>(n));
}

}  // namespace

ENumericLocale GetNumericLocale() { return static_cast<ENumericLocale>(g_locale.load()); }

void SetNumericLocaleTo(ENumericLocale locale) { g_locale.store(static_cast<int>(locale)); }

void SetNumericLocale(bool forceEnglish) {
  if (forceEnglish) {
    SetNumericLocaleTo(ENumericLocale::ENGLISH);
    return;
  }
  const std::string name = LoadString(STR_LANGUAGE_NAME);
  // The translation's own word for English picks the locale, so "Englisch" means GERMAN. The
  // Spanish word is accepted in UTF-8 or Latin-1 bytes, and any other text leaves the locale
  // unchanged.
  if (name == "English")
    SetNumericLocaleTo(ENumericLocale::ENGLISH);
  else if (name == "Englisch")
    SetNumericLocaleTo(ENumericLocale::GERMAN);
  else if (name == "Ingl\xC3\xA9s" || name == "Ingl\xE9s")
    SetNumericLocaleTo(ENumericLocale::SPANISH);
}

std::string FormatC(const char* format, ...) {
  // Must stay alive until VFormat has returned, as its destructor restores the thread's locale.
  ScopedCLocale c;
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  return s;
}

std::string FormatDouble(const char* format, double value, ENumericLocale locale) {
  std::string s = FormatC(format, value);
  // Replaces every point in the result, including any in the format's literal text: 1234.5 with
  // "%.2f" gives "1234,50".
  if (locale != ENumericLocale::ENGLISH) {
    for (char& c : s)
      if (c == '.') c = ',';
  }
  return s;
}

std::string FormatDouble(const char* format, double value) { return FormatDouble(format, value, GetNumericLocale()); }

std::string MonthName(int month, ENumericLocale locale) {
  static const char* const kEnglish[12] = {"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};
  static const char* const kGerman[12] = {"Januar", "Februar", "M\xC3\xA4rz", "April",   "Mai",      "Juni",
                                          "Juli",   "August",  "September",   "Oktober", "November", "Dezember"};
  static const char* const kSpanish[12] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                           "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
  if (month < 1 || month > 12) return std::string();
  switch (locale) {
    case ENumericLocale::GERMAN: return kGerman[month - 1];
    case ENumericLocale::SPANISH: return kSpanish[month - 1];
    default: return kEnglish[month - 1];
  }
}

}  // namespace korvane
