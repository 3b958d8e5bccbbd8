/*
 * Composes message boxes from numbered texts and passes them to the prompt interface. ShowMessage
 * turns numbers into texts, ShowMessageText has the box composed with the running version, and the
 * answer comes back unchanged. Composing shows nothing, so it can be checked without a user
 * interface.
 */
#include "UserPrompts.h"

#include "MessageIds.h"
#include "NumericLocale.h"
#include "ProgramVersion.h"
#include "Strings.h"

namespace korvane {

MessageBoxSpec ComposeMessageBox(int number, const std::string& text, int type, const std::string& title, int flags,
                                 const std::string& programVersion) {
  MessageBoxSpec box;
  box.text = text;
  box.title = title;
  box.flags = flags;
  switch (type) {
    case MT_INFORMATION:
      box.icon = EMessageIcon::INFORMATION;
      if (box.title.empty()) box.title = LoadString(STR_INFORMATION);
      break;
    case MT_ERROR:
      box.icon = EMessageIcon::ERROR;
      if (box.title.empty()) box.title = LoadString(STR_ERROR);
      break;
    case MT_WARNING:
      box.icon = EMessageIcon::WARNING;
      if (box.title.empty()) box.title = LoadString(STR_WARNING);
      break;
    default:
      // Replaces the caller's text, title and buttons, so an unknown type leaves only OK to press.
      box.text = "UNRECOGNISED MESSAGE TYPE";
      box.title = "UNRECOGNISED MESSAGE TYPE";
      box.flags = MB_OK;
      box.icon = EMessageIcon::ERROR;
      break;
  }
  box.title += FormatC(" - ID%s-%d", programVersion.c_str(), number);
  return box;
}

int ShowMessageText(IUserPrompts* prompts, int number, const std::string& text, int type, const std::string& title,
                    int flags) {
  if (!prompts) return 0;
  return prompts->ShowMessageBox(number, ComposeMessageBox(number, text, type, title, flags, GetProgramVersion()));
}

int ShowMessage(IUserPrompts* prompts, int number, int type, int titleNumber, int flags) {
  if (!prompts) return 0;
  // An empty title, from 0 or from an unknown number, makes ComposeMessageBox use the type's
  // default.
  const std::string title = titleNumber != 0 ? LoadString(titleNumber) : std::string();
  return ShowMessageText(prompts, number, LoadString(number), type, title, flags);
}

DontShowAgainTexts ComposeDontShowAgain(int messageNumber, int checkTextNumber, int titleNumber) {
  DontShowAgainTexts t;
  // Only 0 selects the default; an unknown nonzero number gives an empty title.
  t.title = LoadString(titleNumber != 0 ? titleNumber : STR_KORVANE_MESSAGE);
  t.checkBox = LoadString(checkTextNumber != 0 ? checkTextNumber : STR_DONT_SHOW_AGAIN);
  t.message = LoadString(messageNumber);
  return t;
}

}  // namespace korvane
