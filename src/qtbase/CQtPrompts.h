#pragma once
#include <QMessageBox>
#include <QPointer>

#include "UserPrompts.h"

class QWidget;

namespace korvane {

// The program-wide wait cursor on or off (the calls nest).
void SetAppWaitCursor(bool on);

// Maps the message-box flags and answers to Qt's buttons and back.
QMessageBox::StandardButtons ButtonsForFlags(int flags);
// The button Enter presses when the flags ask for the second one; NoButton otherwise.
QMessageBox::StandardButton DefaultButtonForFlags(int flags);
int AnswerForButton(QMessageBox::StandardButton button);

// The user prompts of the desktop program: real message boxes owned by the main window.
class CQtPrompts : public IUserPrompts {
 public:
  explicit CQtPrompts(QWidget* mainWindow = nullptr);
  void SetMainWindow(QWidget* mainWindow);

  int ShowMessageBox(int number, const MessageBoxSpec& box) override;
  int ShowDontShowAgain(int messageNumber, int checkTextNumber, int titleNumber, bool* dontShowAgain) override;

 private:
  QPointer<QWidget> mainWindow_;
};

}  // namespace korvane
