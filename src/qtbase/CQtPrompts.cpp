/*
 * Shows the program's prompts as Qt dialogs and answers in message-box codes. The flags choose the
 * buttons and the preset one, the box runs modally, and the pressed button is mapped back to an
 * ID.
 */
#include "CQtPrompts.h"

#include <QApplication>

#include "CDontShowAgainDlg.h"
#include "QtText.h"

namespace korvane {

QMessageBox::StandardButtons ButtonsForFlags(int flags) {
  // The low four bits hold the button style; the other flags are masked off so that they cannot
  // spoil the match.
  switch (flags & 0xF) {
    case MB_OKCANCEL: return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNOCANCEL: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO: return QMessageBox::Yes | QMessageBox::No;
    default: return QMessageBox::Ok;
  }
}

QMessageBox::StandardButton DefaultButtonForFlags(int flags) {
  // MB_YESNO with MB_DEFBUTTON2 presets No; without that flag Qt picks the default.
  if (!(flags & MB_DEFBUTTON2)) return QMessageBox::NoButton;  // the style's own choice: the first
  switch (flags & 0xF) {
    case MB_OKCANCEL: return QMessageBox::Cancel;
    case MB_YESNOCANCEL:
    case MB_YESNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
  }
}

int AnswerForButton(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
  }
}

// Qt stacks override cursors, so a call with true needs one matching call with false, on early
// exits too.
void SetAppWaitCursor(bool on) {
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

CQtPrompts::CQtPrompts(QWidget* mainWindow) : mainWindow_(mainWindow) {}

void CQtPrompts::SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }

int CQtPrompts::ShowMessageBox(int /*number*/, const MessageBoxSpec& box) {
  // The pointer also turns null when the window is destroyed; the answer is then 0 and no box
  // appears.
  if (!mainWindow_) return 0;
  QApplication::beep();
  QMessageBox::Icon icon = QMessageBox::Information;
  if (box.icon == EMessageIcon::ERROR) icon = QMessageBox::Critical;
  if (box.icon == EMessageIcon::WARNING) icon = QMessageBox::Warning;
  QMessageBox mb(icon, ToQString(box.title), ToQString(box.text), ButtonsForFlags(box.flags), mainWindow_);
  if (const QMessageBox::StandardButton preset = DefaultButtonForFlags(box.flags); preset != QMessageBox::NoButton)
    mb.setDefaultButton(preset);
  return AnswerForButton(static_cast<QMessageBox::StandardButton>(mb.exec()));
}

int CQtPrompts::ShowDontShowAgain(int messageNumber, int checkTextNumber, int titleNumber, bool* dontShowAgain) {
  CDontShowAgainDlg dlg(messageNumber, checkTextNumber, titleNumber, mainWindow_);
  const int result = dlg.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
  // Written after Cancel as well, where it is false whatever the box showed.
  if (dontShowAgain) *dontShowAgain = dlg.IsChecked();
  return result;
}

}  // namespace korvane
