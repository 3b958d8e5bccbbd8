#include "CQtDocPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

#include "CQtPrompts.h"
#include "QtText.h"
#include "UserPrompts.h"

namespace korvane {

QString QtFileFilter(const std::string& filter) {
  // Pairs of "display|pattern", the list ended by an empty pair.
  const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    out << parts[i];
  }
  return out.join(QStringLiteral(";;"));
}

bool CQtDocPrompts::AskOpenPath(const std::string& filter, const std::string& initialFile, std::string& path) {
  if (fileAnswer_) return fileAnswer_(false, initialFile, path);
  const QString chosen = QFileDialog::getOpenFileName(owner_, QString(), ToQString(initialFile), QtFileFilter(filter));
  if (chosen.isEmpty()) return false;
  path = FromQString(chosen);
  return true;
}

bool CQtDocPrompts::AskSavePath(const std::string& filter, const std::string& defaultExtension,
                                const std::string& initialFile, std::string& path) {
  if (fileAnswer_) return fileAnswer_(true, initialFile, path);
  QFileDialog dialog(owner_, QString(), ToQString(initialFile), QtFileFilter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(ToQString(defaultExtension));
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  path = FromQString(dialog.selectedFiles().front());
  return true;
}

// The dialogs below belong to the connection and document dialogs of the program; until
// they are part of it, the question is answered as if the user cancelled it.
bool CQtDocPrompts::ChooseDrive(const DriveChooserRequest&, DriveIdentity&) { return false; }
int CQtDocPrompts::AskDifferentDrive(const std::string&) { return DIFFERENT_CANCEL; }
bool CQtDocPrompts::RunDriveInfoDialog(CDriveInfoForm&) { return false; }
int CQtDocPrompts::RunNoEdsDialog(const CNoEdsOffer&, int&) { return IDCANCEL; }

void CQtDocPrompts::ShowTextLimit(int, int) { QApplication::beep(); }

void CQtDocPrompts::SetWaitCursor(bool on) { SetAppWaitCursor(on); }

void CQtDocPrompts::WarningBeep() { QApplication::beep(); }

}  // namespace korvane
