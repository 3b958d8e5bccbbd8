#pragma once
#include <string>

namespace korvane {

enum EMessageType { MT_INFORMATION = 0, MT_ERROR = 1, MT_WARNING = 2 };

// Button sets and answers, with the values the message boxes have always used.
// MB_DEFBUTTON2 makes the second button (No, or Cancel for OK/Cancel) the default one.
enum EMessageFlags { MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_DEFBUTTON2 = 0x100 };
enum EMessageAnswer { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
enum class EMessageIcon { INFORMATION, ERROR, WARNING };

// A message box ready to show: what ShowMessageText composes before it asks the user.
struct MessageBoxSpec {
  std::string text;
  std::string title;
  EMessageIcon icon = EMessageIcon::INFORMATION;
  int flags = MB_OK;

  bool operator==(const MessageBoxSpec&) const = default;
};

// Applies the type's icon and default title, the "UNRECOGNISED MESSAGE TYPE" rule and the
// " - ID<version>-<number>" title suffix.
MessageBoxSpec ComposeMessageBox(int number, const std::string& text, int type, const std::string& title, int flags,
                                 const std::string& programVersion);

// How logic below the user interface asks the user something. The Qt layer implements
// it with real dialogs; tests use scripted fakes.
class IUserPrompts {
 public:
  virtual ~IUserPrompts() = default;
  // Shows a composed message box (after the warning beep); returns the button pressed.
  virtual int ShowMessageBox(int number, const MessageBoxSpec& box) = 0;
  // The message with a "don't show again" check box. Returns the button (IDOK or
  // IDCANCEL) and the check box state, which reads as clear unless closed with OK.
  virtual int ShowDontShowAgain(int messageNumber, int checkTextNumber, int titleNumber, bool* dontShowAgain) = 0;
};

// The application message box. Both return 0 when there is nobody to ask.
int ShowMessage(IUserPrompts* prompts, int number, int type, int titleNumber, int flags = MB_OK);
int ShowMessageText(IUserPrompts* prompts, int number, const std::string& text, int type, const std::string& title,
                    int flags = MB_OK);

// The three texts of the "don't show again" dialog: title (STR_KORVANE_MESSAGE when 0), check box
// (STR_DONT_SHOW_AGAIN when 0) and message.
struct DontShowAgainTexts {
  std::string title, checkBox, message;
};
DontShowAgainTexts ComposeDontShowAgain(int messageNumber, int checkTextNumber, int titleNumber);

}  // namespace korvane
