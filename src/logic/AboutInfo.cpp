/*
 * Produces the About box texts: each amount is read from the system, reduced to KB and then
 * formatted, with an unknown amount carried as an empty optional that the formatter turns into
 * "--". The component list is put together from one line per installed file, where
 * StatComponentFile gathers the facts and ComponentLine writes them. Reading and formatting are
 * separate functions, so the formatting can be used with given numbers.
 */
#include "AboutInfo.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cinttypes>
#include <fstream>
#include <iterator>
#include <sstream>

#include "MessageIds.h"
#include "Strings.h"

namespace korvane {

namespace {

// The number after "<key>:" on a line of its own, in kB; /proc/meminfo always uses kB.
std::optional<std::uint64_t> MeminfoValue(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // The colon must follow the key directly, so a longer name that merely starts with the key is
    // passed over. The size test comes before the index into the line.
    if (line.compare(0, key.size(), key) != 0 || line.size() <= key.size() || line[key.size()] != ':') continue;
    size_t i = key.size() + 1;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // A matching line without a number ends the search; later lines are not tried.
    if (i >= line.size() || line[i] < '0' || line[i] > '9') return std::nullopt;
    std::uint64_t value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      const std::uint64_t digit = static_cast<std::uint64_t>(line[i] - '0');
      // Tests before multiplying whether value * 10 + digit still fits. With 1844674407370955161
      // so far, a next digit 5 gives exactly the 64-bit maximum and passes, while 6 lowers the
      // bound by one and the number is rejected.
      if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
    }
    return value;
  }
  return std::nullopt;
}

const char* MonthAbbreviation(int month, ENumericLocale locale) {
  static const char* const kEnglish[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The umlaut is written as its two UTF-8 bytes, which keeps the text independent of the source
  // file's encoding.
  static const char* const kGerman[12] = {"Jan", "Feb", "M\xC3\xA4r", "Apr", "Mai", "Jun",
                                          "Jul", "Aug", "Sep",        "Okt", "Nov", "Dez"};
  static const char* const kSpanish[12] = {"ene", "feb", "mar", "abr", "may", "jun",
                                           "jul", "ago", "sep", "oct", "nov", "dic"};
  // Guards the table index; a month outside 1 to 12 gives an empty text.
  if (month < 1 || month > 12) return "";
  switch (locale) {
    case ENumericLocale::GERMAN: return kGerman[month - 1];
    case ENumericLocale::SPANISH: return kSpanish[month - 1];
    default: return kEnglish[month - 1];
  }
}

}  // namespace

std::optional<std::uint64_t> ParseAvailableMemoryKb(const std::string& meminfo) {
  // MemFree also steps in when the MemAvailable line is there but its number cannot be read.
  if (auto kb = MeminfoValue(meminfo, "MemAvailable")) return kb;
  return MeminfoValue(meminfo, "MemFree");
}

std::string FormatAvailableMemory(std::optional<std::uint64_t> kb) {
  if (!kb) return "--";
  // "KB Free" in the display language.
  return FormatC("%" PRIu64 " ", *kb) + LoadString(STR_KB_FREE);
}

std::string AvailableMemoryText(const std::string& meminfoPath) {
  std::ifstream in(meminfoPath, std::ios::binary);
  if (!in) return FormatAvailableMemory(std::nullopt);
  // Read to the end of the stream instead of by file size, since files under /proc report a size
  // of 0.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return FormatAvailableMemory(ParseAvailableMemoryKb(text));
}

// The result is rounded down to whole KB: 3 blocks of 1536 bytes give 3 * 1 + (3 * 512) / 1024 =
// 4, for 4.5 KB of space.
std::uint64_t FreeKbFromBlocks(std::uint64_t freeBlocks, std::uint64_t fragmentSize) {
  // Whole KB per block first so that the product cannot overflow for any real disk;
  // the remainder covers block sizes that are not a multiple of 1024.
  return freeBlocks * (fragmentSize / 1024) + (freeBlocks * (fragmentSize % 1024)) / 1024;
}

std::string FormatFreeDiskSpace(std::optional<std::uint64_t> kb) {
  if (!kb) return "--";
  return FormatC("%" PRIu64 " KB", *kb);
}

std::string FreeDiskSpaceText(const std::string& path) {
  struct statvfs st;
  // statvfs counts blocks in units of f_frsize; f_bsize serves only where the file system leaves
  // that field at 0.
  if (path.empty() || statvfs(path.c_str(), &st) != 0) return FormatFreeDiskSpace(std::nullopt);
  // All free blocks, including those reserved for the super-user: the amount the disk has.
  return FormatFreeDiskSpace(FreeKbFromBlocks(st.f_bfree, st.f_frsize ? st.f_frsize : st.f_bsize));
}

std::string BuildDateText(const std::string& compilerDate) {
  // "Mmm dd yyyy" with the day padded by a space or a zero.
  if (compilerDate.size() != 11 || compilerDate[3] != ' ' || compilerDate[6] != ' ') return compilerDate;
  std::string day = compilerDate.substr(4, 2);
  // Removes one padding character at most: " 6" and "06" become "6", while "10" and "16" stay
  // whole.
  if (day[0] == ' ' || day[0] == '0') day.erase(0, 1);
  return compilerDate.substr(0, 3) + " " + day + " " + compilerDate.substr(7);
}

// std::tm counts months from 0 and years from 1900, so tm_mon 11, tm_mday 6 and tm_year 102 give
// "Dec 6 2002" in English.
std::string ComponentDateText(const std::tm& date, ENumericLocale locale) {
  return FormatC("%s %d %d", MonthAbbreviation(date.tm_mon + 1, locale), date.tm_mday, date.tm_year + 1900);
}

ComponentFileFacts StatComponentFile(const std::string& path, std::optional<std::string> version) {
  ComponentFileFacts facts;
  struct stat st;
  // On failure the default facts go back and the caller's version is dropped, which ComponentLine
  // shows as a missing file.
  if (path.empty() || stat(path.c_str(), &st) != 0) return facts;
  facts.exists = true;
  facts.version = std::move(version);
  // Linux file systems keep no creation time that can be relied on (ext4's birth time is
  // missing on many others and on copies), so the last change of the file stands in.
  facts.modified = st.st_mtime;
  return facts;
}

std::string ComponentLine(const std::string& label, const std::string& name, const std::string& path,
                          const ComponentFileFacts& facts, const std::string& createdText, ENumericLocale locale,
                          const std::string& lineEnd) {
  std::string version = "0";
  std::string date = "0";
  bool showVersion = true;
  if (facts.exists) {
    // The version part is left out only for a file that exists without version information. A
    // missing file keeps the "0" and does show it.
    showVersion = facts.version.has_value();
    if (showVersion) version = *facts.version;
    std::tm tm{};
    const std::time_t t = facts.modified;
    // The date is in the local time zone. localtime_r fills the caller's own structure, so no
    // buffer is shared with other threads; a time it cannot convert shows as "0".
    date = localtime_r(&t, &tm) ? ComponentDateText(tm, locale) : std::string("0");
  }
  std::string line = label + ": " + name;
  if (showVersion) line += " - Version " + version;
  line += " - " + createdText + " " + date + " = " + path + lineEnd;
  return line;
}

std::string BuildComponentList(const AboutComponentsInput& in) {
  const std::string created = LoadString(STR_CREATED);
  std::string text =
      ComponentLine(LoadString(STR_APPLICATION), "korvane", in.programPath,
                    StatComponentFile(in.programPath, in.programVersion), created, in.locale, in.lineEnd);
  for (const char* catalog : {"korvane_es.qm", "korvane_de.qm"}) {
    const std::string path = in.catalogDir + catalog;
    // Catalogs are passed without a version, so their lines carry none unless the file is missing.
    text += ComponentLine(LoadString(STR_LANGUAGE_DLL), catalog, path, StatComponentFile(path, std::nullopt), created,
                          in.locale, in.lineEnd);
  }
  text += "EDS Parser Version = " + FormatDouble("%.1f", 2.0, in.locale) + ", " +
          "KPF Parser Version = " + FormatDouble("%.1f", 1.0, in.locale) + in.lineEnd;
  text += LoadString(STR_LAST_KPE_UPDATE) + " " + in.lastUpdateText + in.lineEnd;
  return text;
}

}  // namespace korvane
