/*
 * Names the file for a recovery copy, keeps a note of it in the settings store between two runs,
 * and words the offer made from that note. The note is two strings in one section, and reading it
 * also removes it.
 */
#include "RecoveryCopy.h"

#include <sys/stat.h>

#include "MessageIds.h"
#include "SettingsStore.h"
#include "Strings.h"

namespace korvane {

namespace {
constexpr const char* kSection = "Recovery";
constexpr const char* kOriginal = "Original";
constexpr const char* kCopy = "Copy";
constexpr const char* kNone = "";
}  // namespace

std::string RecoveryPathFor(const std::string& documentPath, const std::string& fallbackDir) {
  if (!documentPath.empty()) return documentPath + ".recovery";
  std::string dir = fallbackDir.empty() ? std::string(".") : fallbackDir;
  // The "." above keeps dir from being empty here, so back() is valid; "/tmp/" and "/tmp" give the
  // same path.
  if (dir.back() == '/') dir.pop_back();
  return dir + "/Untitled.kpf.recovery";
}

void RememberRecoveryCopy(ISettingsStore& settings, const RecoveryCopy& copy) {
  settings.SetString(kSection, kOriginal, copy.original);
  settings.SetString(kSection, kCopy, copy.copy);
}

std::optional<RecoveryCopy> TakeRecoveryCopy(ISettingsStore& settings) {
  RecoveryCopy copy;
  copy.original = settings.GetString(kSection, kOriginal, kNone);
  copy.copy = settings.GetString(kSection, kCopy, kNone);
  // Removed before the file check, so a note whose file has gone is dropped too.
  settings.Remove(kSection, kOriginal);
  settings.Remove(kSection, kCopy);
  struct stat st;
  if (copy.copy.empty() || stat(copy.copy.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return copy;
}

std::string ComposeRecoveryOffer(const RecoveryCopy& copy) {
  std::string text = LoadString(MSG_RECOVERY_OFFER);
  text = ReplaceFirst(text, "%1", copy.original.empty() ? LoadString(STR_UNTITLED) : copy.original);
  return ReplaceFirst(text, "%2", copy.copy);
}

}  // namespace korvane
