#include "CQtDrivePrompts.h"

#include <QApplication>
#include <utility>

#include "CCheckConnectionDlg.h"
#include "CDriveConnectionDlg.h"
#include "CQtPrompts.h"

namespace korvane {

bool CQtDrivePrompts::RunConnectionDialog(DriveConnectionChoice& choice) {
  CDriveConnectionDlg dialog(settings_, owner_, ports_());
  dialog.SetLibrary(library_);
  if (std::exchange(findFirst_, false) && library_) {
    if (!dialog.FindDrives()) return false;
    // Values the dialog refused are shown for the user to put right.
    if (dialog.result() != QDialog::Accepted && dialog.exec() != QDialog::Accepted) return false;
  } else if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  choice = dialog.Choice();
  return true;
}

void CQtDrivePrompts::SetWaitCursor(bool on) { SetAppWaitCursor(on); }

int CQtDrivePrompts::ShowCheckingConnection(const std::function<int()>& poll) {
  // The wait cursor of the quiet polls is not wanted over a dialog with its own indicator.
  const bool cursor = QApplication::overrideCursor() != nullptr;
  if (cursor) QApplication::restoreOverrideCursor();
  CCheckConnectionDlg dialog(poll, owner_);
  const int result = dialog.Run();
  if (cursor) QApplication::setOverrideCursor(Qt::WaitCursor);
  return result;
}

}  // namespace korvane
