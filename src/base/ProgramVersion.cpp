/*
 * Joins the four version macros with dots through the locale-independent formatter.
 */
#include "ProgramVersion.h"

#include "NumericLocale.h"

namespace korvane {

std::string GetProgramVersion() {
  return FormatC("%d.%d.%d.%d", KORVANE_VERSION_MAJOR, KORVANE_VERSION_MINOR, KORVANE_VERSION_PATCH,
                 KORVANE_VERSION_TWEAK);
}

}  // namespace korvane
