#pragma once
#include <array>
#include <optional>
#include <string>

#include "NumericLocale.h"

namespace korvane {

class IUserPrompts;

// The five entries of "DSTR_STRINGS.txt": distributor name, link text, link address,
// data-sheet support link text and address.
struct DistributorStrings {
  bool ok = false;
  std::array<std::string, 5> entries;
};

// Parses the file's bytes. Each entry is a double-quoted text whose closing quote is
// immediately followed by CR LF; a malformed entry stops the reading with failure.
DistributorStrings ParseDistributorStrings(const std::string& content);
// Reads GetConfigDir() + "/DSTR_STRINGS.txt" (or the given directory's file).
DistributorStrings ReadDistributorStrings();
DistributorStrings ReadDistributorStrings(const std::string& configDir);

// "hh?mm?dd?MM?yyyy" (any separators) as "%d %B %Y - %H:%M" with the locale's month
// names; STR_NEVER ("Never") when the value is absent or not a valid time.
std::string FormatLastDataSheetUpdate(const std::optional<std::string>& raw, ENumericLocale locale);

// Deletes one file after making it writable. Message 7 with the path when deletion
// fails; a file whose status cannot be read is left alone silently. Returns true when
// the file was removed.
bool RemoveFileReporting(const std::string& path, IUserPrompts* prompts);

}  // namespace korvane
