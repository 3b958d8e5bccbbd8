/*
 * Runs one scan of the data-sheet folder, then walks the library's problem lists in a fixed order,
 * asking before it removes files. The local `show` puts the optional beep ahead of every message.
 */
#include "DataSheetCheck.h"

#include "EdsLibrary.h"
#include "InstallFiles.h"
#include "MessageIds.h"
#include "UserPrompts.h"

namespace korvane {

bool CheckDataSheets(CEdsLibrary& library, const std::string& directory, IUserPrompts* prompts,
                     const std::function<void()>& beep) {
  auto show = [&](int number, int type, int title, int flags) {
    if (beep) beep();
    return ShowMessage(prompts, number, type, title, flags);
  };
  // A failed scan does not end the check: the lists below are still examined, and this result is
  // returned at the end.
  const bool found = library.Scan(directory);
  if (!found) show(MSG_NO_SHEETS_FOUND, MT_ERROR, 0, MB_OK);
  if (!library.GetUnsupportedFiles().empty()) show(MSG_UNSUPPORTED_SHEETS, MT_WARNING, 0, MB_OK);
  if (!library.GetInvalidFiles().empty()) {
    if (show(MSG_INVALID_SHEETS_FOUND, MT_WARNING, STR_WARNING, MB_YESNO) == IDYES) {
      for (const std::string& path : library.GetInvalidFiles()) RemoveFileReporting(path, prompts);
      library.ClearInvalidFiles();
    }
  }
  // One question covers both lists; any answer but Yes leaves files and lists alone.
  if (!library.GetUnusedFiles().empty() || !library.GetOldFiles().empty()) {
    if (show(MSG_OUT_OF_DATE_SHEETS, MT_WARNING, STR_WARNING, MB_YESNO) == IDYES) {
      for (const auto& unused : library.GetUnusedFiles()) RemoveFileReporting(unused.path, prompts);
      for (const std::string& path : library.GetOldFiles()) RemoveFileReporting(path, prompts);
      library.ClearUnusedAndOldFiles();
    }
  }
  return found;
}

}  // namespace korvane
