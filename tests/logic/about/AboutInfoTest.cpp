/*
 * Checks the texts that describe the machine and the installation: free memory, free disk space,
 * build date, file dates and the component list. The memory and disk tests give the parsers and
 * formatters literal input first, then go through real paths, where a figure that cannot be had
 * ends as "--". The component tests share a fixture that makes a temporary tree, dates files in it
 * and compares whole lines, paths included. That fixture switches the process to UTC for each test
 * and puts the former time zone back afterwards.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <regex>

#include "AboutInfo.h"
#include "TempDir.h"

using namespace korvane;
using korvane::test::TempDir;
using korvane::test::WriteFile;

namespace {

// MemFree stands before MemAvailable and has another value, so a parser that took the first line
// it knows would give 1234567 instead of 9876543.
const char kMeminfo[] =
    "MemTotal:       16318480 kB\n"
    "MemFree:         1234567 kB\n"
    "MemAvailable:    9876543 kB\n"
    "Buffers:          345678 kB\n";

struct MemCase {
  const char* name;
  std::string text;
  // nullopt means that no usable number was found, which is kept apart from 0 kB free.
  std::optional<std::uint64_t> kb;
};

TEST(AvailableMemory, ParsesMeminfo) {
  // MemFree counts only when there is no MemAvailable line. The key has to match up to its colon:
  // "MemAvailableX: 5" is passed over and MemFree gives 7. The two texts with an unusable
  // MemAvailable have no MemFree line, so they do not settle whether a fallback would apply there.
  const MemCase cases[] = {
      {"available", kMeminfo, 9876543},
      {"old kernel without MemAvailable", "MemTotal: 100 kB\nMemFree:    42 kB\n", 42},
      {"neither line", "MemTotal: 100 kB\nBuffers: 3 kB\n", std::nullopt},
      {"not a number", "MemAvailable:   lots kB\n", std::nullopt},
      {"similar key is not the key", "MemAvailableX: 5 kB\nMemFree: 7 kB\n", 7},
      {"above 32 bits", "MemAvailable: 6000000000 kB\n", 6000000000ull},
      {"overflowing number", "MemAvailable: 99999999999999999999999 kB\n", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseAvailableMemoryKb(c.text), c.kb) << c.name;
}

TEST(AvailableMemory, Formats) {
  EXPECT_EQ(FormatAvailableMemory(9876543), "9876543 KB Free");
  EXPECT_EQ(FormatAvailableMemory(6000000000ull), "6000000000 KB Free");
  EXPECT_EQ(FormatAvailableMemory(std::nullopt), "--");
}

TEST(AvailableMemory, ReadsTheFile) {
  TempDir dir;
  WriteFile(dir.File("meminfo"), kMeminfo);
  EXPECT_EQ(AvailableMemoryText(dir.File("meminfo")), "9876543 KB Free");
  EXPECT_EQ(AvailableMemoryText(dir.File("absent")), "--");
  // Without an argument the figure comes from the running machine, so only its form can be
  // checked; a machine that yields "--" fails here.
  EXPECT_TRUE(std::regex_match(AvailableMemoryText(), std::regex("[0-9]+ KB Free")));
}

TEST(FreeDiskSpace, KeepsAllSixtyFourBits) {
  // The product has to be formed before the division by 1024: 3 blocks of 512 are 1536 bytes,
  // which rounds down to 1 KB, while 512 / 1024 first would give 0. The last case passes through
  // 2^56 bytes on its way to 2^46 KB.
  struct {
    std::uint64_t blocks, fragment, kb;
  } const cases[] = {
      {0, 4096, 0},
      {3, 512, 1},
      {1024, 1000, 1000},
      // 8 TiB free: 2^33 KB, more than 32 bits hold.
      {std::uint64_t{1} << 31, 4096, std::uint64_t{1} << 33},
      {(std::uint64_t{1} << 32) + 5, 1024, (std::uint64_t{1} << 32) + 5},
      {std::uint64_t{1} << 40, 65536, std::uint64_t{1} << 46},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FreeKbFromBlocks(c.blocks, c.fragment), c.kb) << c.blocks << " blocks of " << c.fragment;
  EXPECT_EQ(FormatFreeDiskSpace(FreeKbFromBlocks(std::uint64_t{1} << 31, 4096)), "8589934592 KB");
  EXPECT_EQ(FormatFreeDiskSpace(std::nullopt), "--");
}

TEST(FreeDiskSpace, OfARealAndAMissingPath) {
  TempDir dir;
  // The message asks for the space again, so the figure printed on a failure can differ from the
  // one that was matched.
  EXPECT_TRUE(std::regex_match(FreeDiskSpaceText(dir.Path()), std::regex("[0-9]+ KB")))
      << FreeDiskSpaceText(dir.Path());
  EXPECT_EQ(FreeDiskSpaceText(dir.File("no/such/dir")), "--");
  EXPECT_EQ(FreeDiskSpaceText(""), "--");
}

TEST(BuildDate, DayWithoutPadding) {
  // The day may be padded with a space or a zero, and only a leading one goes: "01" becomes "1"
  // but "10" keeps its zero. Text that is no date comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"Dec  6 2002", "Dec 6 2002"},  {"Dec 16 2002", "Dec 16 2002"}, {"Jan 01 2020", "Jan 1 2020"},
      {"Jan 10 2020", "Jan 10 2020"}, {"not a date", "not a date"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(BuildDateText(in), out) << in;
}

TEST(ComponentDate, MonthFollowsTheLanguage) {
  // tm_year counts from 1900 and tm_mon from 0, so month 2 is March. The language changes the
  // month name only; the order month, day, year stays.
  std::tm march{};
  march.tm_year = 2024 - 1900;
  march.tm_mon = 2;
  march.tm_mday = 5;
  std::tm december{};
  december.tm_year = 2002 - 1900;
  december.tm_mon = 11;
  december.tm_mday = 16;
  EXPECT_EQ(ComponentDateText(march, ENumericLocale::ENGLISH), "Mar 5 2024");
  EXPECT_EQ(ComponentDateText(march, ENumericLocale::GERMAN), "M\xC3\xA4r 5 2024");
  EXPECT_EQ(ComponentDateText(march, ENumericLocale::SPANISH), "mar 5 2024");
  EXPECT_EQ(ComponentDateText(december, ENumericLocale::ENGLISH), "Dec 16 2002");
  EXPECT_EQ(ComponentDateText(december, ENumericLocale::GERMAN), "Dez 16 2002");
  EXPECT_EQ(ComponentDateText(december, ENumericLocale::SPANISH), "dic 16 2002");
}

// An installation tree in a temporary directory, read in UTC so that file dates do not
// depend on the machine's time zone.
class ComponentListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // The value is copied before setenv, which may invalidate the pointer that getenv returned.
    if (tz) oldTz_ = tz;
    hadTz_ = tz != nullptr;
    setenv("TZ", "UTC", 1);
    tzset();
    mkdir((dir_.Path() + "/bin").c_str(), 0755);
    mkdir((dir_.Path() + "/translations").c_str(), 0755);
  }
  void TearDown() override {
    // A TZ that was set but empty is not the same as no TZ, hence the flag beside the saved
    // string.
    if (hadTz_)
      setenv("TZ", oldTz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  // Writes a file dated at noon UTC of the given day.
  std::string Place(const std::string& relPath, int year, int month, int day) {
    const std::string path = dir_.File(relPath);
    WriteFile(path, "x");
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    // timegm takes the fields as UTC whatever TZ says. December 6 2002 goes in as year 102, month
    // 11, day 6.
    const std::time_t t = timegm(&tm);
    // Access time first, then modification time.
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    return path;
  }
  // Only names the paths and creates nothing: a test that does not call Place for a file gets it
  // listed as missing.
  AboutComponentsInput Input() const {
    AboutComponentsInput in;
    in.programPath = dir_.File("bin/korvane");
    in.programVersion = "3.1.0.4";
    in.catalogDir = dir_.Path() + "/translations/";
    in.lastUpdateText = "16 December 2002 - 09:30";
    return in;
  }

  TempDir dir_;
  std::string oldTz_;
  bool hadTz_ = false;
};

TEST_F(ComponentListTest, LineForEachKindOfFile) {
  const std::string path = Place("bin/korvane", 2002, 12, 6);
  const std::string missing = dir_.File("translations/korvane_de.qm");
  struct {
    const char* name;
    ComponentFileFacts facts;
    std::string line;
  } const cases[] = {
      {"with version", StatComponentFile(path, "3.1.0.4"),
       "Application: korvane - Version 3.1.0.4 - Created Dec 6 2002 = " + path + "\n"},
      {"without version information", StatComponentFile(path, std::nullopt),
       "Application: korvane - Created Dec 6 2002 = " + path + "\n"},
      {"missing file", StatComponentFile(missing, "3.1.0.4"),
       "Application: korvane - Version 0 - Created 0 = " + path + "\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ComponentLine("Application", "korvane", path, c.facts, "Created", ENumericLocale::ENGLISH, "\n"), c.line)
        << c.name;
}

TEST_F(ComponentListTest, WholeListWithAMissingGermanCatalog) {
  const std::string program = Place("bin/korvane", 2026, 12, 15);
  const std::string spanish = Place("translations/korvane_es.qm", 2026, 1, 2);
  const std::string german = dir_.File("translations/korvane_de.qm");
  // A catalog that exists without a version leaves the version out, while a missing one still gets
  // its line, with 0 for both version and date.
  EXPECT_EQ(BuildComponentList(Input()), "Application: korvane - Version 3.1.0.4 - Created Dec 15 2026 = " + program +
                                             "\n" + "Language DLL: korvane_es.qm - Created Jan 2 2026 = " + spanish +
                                             "\n" + "Language DLL: korvane_de.qm - Version 0 - Created 0 = " + german +
                                             "\n" +
                                             "EDS Parser Version = 2.0, KPF Parser Version = 1.0\n"
                                             "Last KPE update : 16 December 2002 - 09:30\n");
}

TEST_F(ComponentListTest, NumbersAndDatesFollowTheLanguage) {
  Place("bin/korvane", 2026, 3, 1);
  AboutComponentsInput in = Input();
  in.locale = ENumericLocale::GERMAN;
  in.lineEnd = "\r\n";
  const std::string text = BuildComponentList(in);
  EXPECT_NE(text.find("Created M\xC3\xA4r 1 2026 = "), std::string::npos) << text;
  EXPECT_NE(text.find("EDS Parser Version = 2,0, KPF Parser Version = 1,0\r\n"), std::string::npos) << text;
  // A bare newline ahead of the first "\r\n" would be found at a smaller position; later line ends
  // are not looked at.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
}

}  // namespace
