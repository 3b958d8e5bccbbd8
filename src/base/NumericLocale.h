#pragma once
#include <string>

namespace korvane {

// The numeric locale the program formats numbers in. It never depends on the locales
// installed on the machine: only the decimal separator and the month names change.
enum class ENumericLocale { ENGLISH = 0, GERMAN = 1, SPANISH = 2 };

// Program-wide switch; safe to read from any thread while the user-interface thread
// changes it.
ENumericLocale GetNumericLocale();
void SetNumericLocaleTo(ENumericLocale locale);

// With forceEnglish set, English. Otherwise the locale named by STR_LANGUAGE_NAME of the
// active texts: "English", "Englisch" (German) or "Inglés" (Spanish); any other text
// leaves the locale as it is.
void SetNumericLocale(bool forceEnglish);

// Formats one double with a printf-style format ("%.2f", "%g", "%8.3f" ...) and the
// current numeric locale's decimal separator. Anything in the format other than one
// floating-point conversion is copied as printf would.
std::string FormatDouble(const char* format, double value);
std::string FormatDouble(const char* format, double value, ENumericLocale locale);

// Locale-independent printf into a std::string (always "." as separator).
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Full month name (1..12) in the given locale; empty for an out-of-range month.
std::string MonthName(int month, ENumericLocale locale);

}  // namespace korvane
