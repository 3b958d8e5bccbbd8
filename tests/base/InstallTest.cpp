/*
 * Checks the directories derived from the program file's path, the reading of distributor texts
 * and last-update stamps, stored settings and file removal. The parsers run over tables in which
 * bad input yields a false flag or a fallback text. The program path is state shared by the
 * process, so the test that sets it also clears it. The removal test depends on its order: one
 * file is deleted, then asked for again while missing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "InstallFiles.h"
#include "InstallPaths.h"
#include "ScriptedMessages.h"
#include "SettingsStore.h"
#include "TempDir.h"
#include "UserPrompts.h"

using namespace korvane;
namespace fs = std::filesystem;

TEST(InstallPaths, DerivedFromProgramFile) {
  SetProgramFilePath("/opt/Tool/bin/korvane");
  EXPECT_EQ(GetProgramDir(), "/opt/Tool/bin/");
  // The root is the program directory less its last component: /opt/Tool/bin/ gives /opt/Tool/.
  EXPECT_EQ(GetInstallRoot(), "/opt/Tool/");
  EXPECT_EQ(GetEdsDir(), "/opt/Tool/EDS/");
  EXPECT_EQ(GetResDllDir(), "/opt/Tool/translations/");
  EXPECT_EQ(GetConfigDir(), "/opt/Tool/Config");
  // An empty path drops the override, so the directories follow the running binary again.
  SetProgramFilePath("");
  // The running test binary lives in <build>/tests/.
  const char* build = std::getenv("KORVANE_BUILD_DIR");
  if (build) {
    // Appending an empty path adds a trailing slash, which path comparison counts: /b and /b/ are
    // unequal.
    EXPECT_EQ(fs::path(GetInstallRoot()), fs::canonical(build) / "");
  }
}

TEST(InstallPaths, ShallowPaths) {
  EXPECT_EQ(ProgramDirOf("korvane"), "");
  EXPECT_EQ(InstallRootOf("/bin/"), "/");
  EXPECT_EQ(InstallRootOf(""), "");
}

// An entry counts once its closing quote is directly followed by CR LF. Entries read before a
// failure are kept, so a missing final line end fails but still yields A, while a blank after the
// first closing quote leaves the error text in the first entry.
TEST(DistributorStrings, Parsing) {
  struct Case {
    std::string content;
    bool ok;
    std::string first;
  } cases[] = {
      {"\"A\"\r\n\"B\"\r\n\"C\"\r\n\"D\"\r\n\"E\"\r\n", true, "A"},
      {"name: \"A\"\r\nx\"B\"\r\n\"C\"\r\n\"D\"\r\n  \"E\"\r\n", true, "A"},     // text before the quotes
      {"\"A\"\r\n\"B\"\r\n\"C\"\r\n\"D\"\r\n\"E\"", false, "A"},                 // last entry without line end
      {"\"A\"\n\"B\"\n\"C\"\n\"D\"\n\"E\"\n", false, "DSTR_CONFIG_TEXT_ERROR"},  // LF only
      {"\"A\" \r\n\"B\"\r\n\"C\"\r\n\"D\"\r\n\"E\"\r\n", false, "DSTR_CONFIG_TEXT_ERROR"},
      {"", false, "DSTR_CONFIG_TEXT_ERROR"},
      {"\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n", true, ""},
  };
  for (const auto& c : cases) {
    const DistributorStrings d = ParseDistributorStrings(c.content);
    EXPECT_EQ(d.ok, c.ok) << c.content;
    EXPECT_EQ(d.entries[0], c.first) << c.content;
  }
  const DistributorStrings full = ParseDistributorStrings("\"A\"\r\n\"B\"\r\n\"C\"\r\n\"D\"\r\n\"E\"\r\n");
  EXPECT_EQ(full.entries[4], "E");
}

TEST(DistributorStrings, MissingFileFails) { EXPECT_FALSE(ReadDistributorStrings("/nonexistent-dir").ok); }

// Digits are taken from fixed columns, with hour at 0, minute at 3, day at 6, month at 9 and year
// at 12, whatever separates them. "9:30 ..." shifts them by one and gives Never, as do 31 February
// and hour 25.
TEST(LastUpdate, FormatsByPosition) {
  struct Case {
    std::optional<std::string> raw;
    ENumericLocale locale;
    std::string expected;
  } cases[] = {
      {"09:30 16/12/2002", ENumericLocale::ENGLISH, "16 December 2002 - 09:30"},
      {"09x30y16z12w2002", ENumericLocale::ENGLISH, "16 December 2002 - 09:30"},
      {"23:05 01.03.2010", ENumericLocale::GERMAN, "01 M\xC3\xA4rz 2010 - 23:05"},
      {"07:00 05/05/2020", ENumericLocale::SPANISH, "05 mayo 2020 - 07:00"},
      {std::nullopt, ENumericLocale::ENGLISH, "Never"},
      {"", ENumericLocale::ENGLISH, "Never"},
      {"garbage", ENumericLocale::ENGLISH, "Never"},
      {"9:30 16/12/2002", ENumericLocale::ENGLISH, "Never"},
      {"09:30 31/02/2002", ENumericLocale::ENGLISH, "Never"},
      {"25:30 16/12/2002", ENumericLocale::ENGLISH, "Never"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatLastDataSheetUpdate(c.raw, c.locale), c.expected);
}

TEST(Settings, DefaultsAndNonNumericText) {
  CMemorySettings s;
  EXPECT_EQ(s.GetInt("MainWndRect", "Maximize", 1), 1);
  EXPECT_EQ(s.GetString("UserSettings", "LastSysLang", "NO_LANGUAGE"), "NO_LANGUAGE");
  s.SetString("MainWndRect", "Width", "wide");
  EXPECT_EQ(s.GetInt("MainWndRect", "Width", 0), 0);
  s.SetInt("MainWndRect", "Width", -640);
  EXPECT_EQ(s.GetInt("MainWndRect", "Width", 0), -640);
  // The number exceeds 2147483647, so the default of 130 comes back rather than a wrapped value.
  s.SetString("ParamListColWidths", "Value", "99999999999999");
  EXPECT_EQ(s.GetInt("ParamListColWidths", "Value", 130), 130);
  s.Remove("MainWndRect", "Width");
  EXPECT_FALSE(s.Has("MainWndRect", "Width"));
}

TEST(RemoveFile, RemovesReadOnlyFileAndReportsFailure) {
  const korvane::test::TempDir tmp;
  const fs::path dir = tmp.Path();
  const fs::path file = dir / "a.kpe";
  std::ofstream(file) << "x";
  chmod(file.c_str(), 0444);
  korvane::testing::ScriptedMessages prompts;
  EXPECT_TRUE(RemoveFileReporting(file.string(), &prompts));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(prompts.shown.empty());

  // A missing file is left alone without a message.
  EXPECT_FALSE(RemoveFileReporting(file.string(), &prompts));
  EXPECT_TRUE(prompts.shown.empty());

  // A directory cannot be unlinked: message 7 naming the path.
  const fs::path sub = dir / "sub";
  fs::create_directories(sub);
  EXPECT_FALSE(RemoveFileReporting(sub.string(), &prompts));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].first, 7);
  EXPECT_EQ(prompts.shown[0].second.text,
            "A file error has ocurred.\nThe file " + sub.string() + "\n\ncannot be removed.");
}
