#include "CQtDrivePrompts.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "CCheckConnectionDlg.h"
#include "CDriveConnectionDlg.h"

namespace korvane {

bool CQtDrivePrompts::RunConnectionDialog(DriveConnectionChoice& choice) {
  CDriveConnectionDlg dialog(settings_, owner_, ports_());
  if (dialog.exec() != QDialog::Accepted) return false;
  choice = dialog.Choice();
  return true;
}

void CQtDrivePrompts::SetWaitCursor(bool on) {
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

int CQtDrivePrompts::ShowCheckingConnection(const std::function<int()>& poll) {
  // The wait cursor of the quiet polls is not wanted over a dialog with its own indicator.
  const bool cursor = QApplication::overrideCursor() != nullptr;
  if (cursor) QApplication::restoreOverrideCursor();
  CCheckConnectionDlg dialog(poll, owner_);
  const int result = dialog.Run();
  if (cursor) QApplication::setOverrideCursor(Qt::WaitCursor);
  return result;
}

void WaitInEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  // User input waits until the check is over; painting and timers go on.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace korvane
