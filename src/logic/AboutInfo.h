#pragma once
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "NumericLocale.h"

namespace korvane {

// The texts of the About box that do not need a window: free memory, free disk space, the
// build date and the list of installed components.

// MemAvailable of /proc/meminfo in KB; MemFree when the kernel is too old to report
// MemAvailable; nothing when neither line can be read.
std::optional<std::uint64_t> ParseAvailableMemoryKb(const std::string& meminfo);
// "%lu KB Free", or "--" when the amount is unknown.
std::string FormatAvailableMemory(std::optional<std::uint64_t> kb);
// Reads /proc/meminfo (or the given file) and formats it.
std::string AvailableMemoryText(const std::string& meminfoPath = "/proc/meminfo");

// Free blocks times the fragment size, in KB, kept as a 64-bit number: a disk of a few
// terabytes already has more than 2^32 KB free.
std::uint64_t FreeKbFromBlocks(std::uint64_t freeBlocks, std::uint64_t fragmentSize);
// "%lu KB", or "--" when the amount is unknown.
std::string FormatFreeDiskSpace(std::optional<std::uint64_t> kb);
// Free space of the file system holding `path` (statvfs), formatted; "--" when it fails.
std::string FreeDiskSpaceText(const std::string& path);

// The compiler's __DATE__ ("Dec  6 2002", day padded with a space) as "Dec 6 2002"; a text
// of any other shape is returned as it is.
std::string BuildDateText(const std::string& compilerDate);

// "%b %d %Y" with the day without a leading zero ("Dec 6 2002"); the month abbreviation
// follows the display language.
std::string ComponentDateText(const std::tm& date, ENumericLocale locale);

// What the component list needs to know about one installed file.
struct ComponentFileFacts {
  bool exists = false;
  std::optional<std::string> version;  // absent: the file carries no version information
  std::time_t modified = 0;
};

// The file's facts from the file system. `version` is what the caller knows of the file's
// version (our catalogs carry none).
ComponentFileFacts StatComponentFile(const std::string& path, std::optional<std::string> version);

// One line: label ": " name [" - Version " version] " - " created " " date " = " path line-end.
// A missing file shows "0" for both version and date.
std::string ComponentLine(const std::string& label, const std::string& name, const std::string& path,
                          const ComponentFileFacts& facts, const std::string& createdText, ENumericLocale locale,
                          const std::string& lineEnd);

struct AboutComponentsInput {
  std::string programPath;     // the running program file
  std::string programVersion;  // its version text
  std::string catalogDir;      // the translation catalogs, with a trailing "/"
  std::string lastUpdateText;  // the last data-sheet update, already formatted
  ENumericLocale locale = ENumericLocale::ENGLISH;
  std::string lineEnd = "\n";
};

// The whole component list: the program, the Spanish and German catalogs, the reader
// versions and the last data-sheet update. Labels come from the active numbered texts.
std::string BuildComponentList(const AboutComponentsInput& input);

}  // namespace korvane
