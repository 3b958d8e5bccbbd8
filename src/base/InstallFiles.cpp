/*
 * Parses the distributor text file, turns a stored time stamp into display text, and deletes files
 * with a message on failure. ReadDistributorStrings only loads the bytes and leaves judging them
 * to ParseDistributorStrings. A file that cannot be opened and a malformed one both give ok false,
 * but only the malformed one has the error marker among its entries.
 */
#include "InstallFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "InstallPaths.h"
#include "MessageIds.h"
#include "Strings.h"
#include "UserPrompts.h"

namespace korvane {

namespace {
const char kConfigTextError[] = "DSTR_CONFIG_TEXT_ERROR";

// A field of fixed position read as a decimal integer; false for anything else.
bool FieldAt(const std::string& s, size_t pos, size_t len, int* out) {
  // On failure *out keeps its old value, so callers must test the result before using it.
  if (pos + len > s.size()) return false;
  int v = 0;
  for (size_t i = pos; i < pos + len; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *out = v;
  return true;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
}  // namespace

DistributorStrings ParseDistributorStrings(const std::string& content) {
  DistributorStrings result;
  size_t p = 0;
  for (size_t i = 0; i < result.entries.size(); ++i) {
    std::string value = kConfigTextError;
    // After the first entry p stands on the CR that ended the previous one, so p + 1 skips that
    // line end. With "A" and "B" on two lines, p becomes 3 and the next CR LF is found at 8.
    const size_t e = content.find("\r\n", p + 1);
    const size_t q1 = content.find('"', p);
    const size_t q2 = q1 == std::string::npos ? std::string::npos : content.find('"', q1 + 1);
    if (q1 != std::string::npos && e != std::string::npos && q1 + 1 <= e && q2 != std::string::npos && q2 + 1 == e) {
      value = content.substr(q1 + 1, q2 - q1 - 1);
      p = q2 + 1;
    }
    result.entries[i] = value;
    // The marker doubles as the failure flag: an entry whose own text equals it also stops the
    // reading, and later entries stay empty.
    if (value == kConfigTextError) return result;
  }
  result.ok = true;
  return result;
}

DistributorStrings ReadDistributorStrings(const std::string& configDir) {
  std::ifstream in(configDir + "/DSTR_STRINGS.txt", std::ios::binary);
  if (!in) return DistributorStrings{};
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseDistributorStrings(content);
}

DistributorStrings ReadDistributorStrings() { return ReadDistributorStrings(GetConfigDir()); }

std::string FormatLastDataSheetUpdate(const std::optional<std::string>& raw, ENumericLocale locale) {
  int hour = 0, minute = 0, day = 0, month = 0, year = 0;
  // Separators and anything after the year are not checked: "14:30 05.03.2024" gives hour 14,
  // minute 30, day 5, month 3.
  if (!raw || raw->size() > 255 || !FieldAt(*raw, 0, 2, &hour) || !FieldAt(*raw, 3, 2, &minute) ||
      !FieldAt(*raw, 6, 2, &day) || !FieldAt(*raw, 9, 2, &month) || !FieldAt(*raw, 12, 4, &year))
    return LoadString(STR_NEVER);
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month range must be tested before the month indexes kDays. 29 February passes for 2024 but
  // not for 2023.
  if (hour > 23 || minute > 59 || month < 1 || month > 12 || year < 1970 || day < 1 ||
      day > kDays[month - 1] + ((month == 2 && IsLeap(year)) ? 1 : 0))
    return LoadString(STR_NEVER);
  return FormatC("%02d ", day) + MonthName(month, locale) + FormatC(" %04d - %02d:%02d", year, hour, minute);
}

bool RemoveFileReporting(const std::string& path, IUserPrompts* prompts) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR);
  if (unlink(path.c_str()) == 0) return true;
  const std::string text = ReplaceFirst(LoadString(MSG_FILE_CANNOT_BE_REMOVED), "X", path + "\n");
  ShowMessageText(prompts, MSG_FILE_CANNOT_BE_REMOVED, text, MT_ERROR, std::string());
  return false;
}

}  // namespace korvane
