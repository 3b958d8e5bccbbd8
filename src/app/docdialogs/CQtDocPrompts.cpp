/*
 * Puts the parameter document's questions to the user as modal Qt dialogs and turns the outcome
 * into return values and output arguments. Each dialog lives on the stack for one call with owner_
 * as its parent, and texts are converted between std::string and QString on the way in and out.
 * Where a real dialog is cancelled, the caller's output arguments keep their old values. An
 * installed fileAnswer_ replaces the file pickers alone; the steps after them still run.
 */
#include "CQtDocPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

#include "CAboutDlg.h"
#include "CConversionReportDlg.h"
#include "CDifferentDriveDlg.h"
#include "CDriveChooserDlg.h"
#include "CDriveInfoDlg.h"
#include "CNoEdsDlg.h"
#include "CQtPrompts.h"
#include "InstallFiles.h"
#include "ParamDoc.h"
#include "QtText.h"
#include "SavePath.h"
#include "UserPrompts.h"

namespace korvane {

// Keeps the display halves and drops the patterns, since Qt reads the pattern from the parentheses
// in the display text. "A (*.a)|*.a||" splits into "A (*.a)", "*.a", "" and "": the first pair is
// kept, the empty display at index 2 ends the loop.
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

namespace {

// The document names its start as "folder/*.ext"; the pattern is the filter's business, and
// left in the name box it would be taken for the file's name.
QString StartDirectory(const std::string& initialFile) {
  const QString initial = ToQString(initialFile);
  const QFileInfo info(initial);
  if (info.fileName().contains(QLatin1Char('*')) || info.fileName().contains(QLatin1Char('?'))) return info.path();
  return initial;
}

}  // namespace

bool CQtDocPrompts::AskOpenPath(const std::string& filter, const std::string& initialFile, std::string& path) {
  if (fileAnswer_) return fileAnswer_(false, initialFile, path);
  const QString chosen =
      QFileDialog::getOpenFileName(owner_, QString(), StartDirectory(initialFile), QtFileFilter(filter));
  // Qt reports a cancelled dialog as an empty name.
  if (chosen.isEmpty()) return false;
  path = FromQString(chosen);
  return true;
}

// Repeats until a path is free, its replacement is confirmed or the picker is cancelled. Only the
// completed path is tested, asked about and returned, so the question names the very file that
// will be written.
bool CQtDocPrompts::AskSavePath(const std::string& filter, const std::string& defaultExtension,
                                const std::string& initialFile, std::string& path) {
  std::string initial = initialFile;
  for (;;) {
    std::string answer;
    if (fileAnswer_) {
      if (!fileAnswer_(true, initial, answer)) return false;
    } else {
      QFileDialog dialog(owner_, QString(), StartDirectory(initial), QtFileFilter(filter));
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      // The dialog's own question would be about the name as typed, not about the file
      // that is written once the extension is added; the question is asked below.
      dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
      if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
      answer = FromQString(dialog.selectedFiles().front());
    }
    const std::string complete = CompleteSavePath(answer, filter, defaultExtension);
    // The question is asked only if the file exists, because || stops at the first true operand.
    if (!QFileInfo::exists(ToQString(complete)) || ConfirmOverwrite(complete)) {
      path = complete;
      return true;
    }
    // "No" goes back to the file dialog, at the name refused.
    initial = complete;
  }
}

// "No" is the default button, and Qt also takes it for Escape, so only a deliberate "Yes" returns
// true.
bool CQtDocPrompts::ConfirmOverwrite(const std::string& path) {
  QMessageBox box(
      QMessageBox::Warning, QApplication::applicationDisplayName(),
      QCoreApplication::translate("korvane::CQtDocPrompts", "%1 already exists.\nDo you want to replace it?")
          .arg(QFileInfo(ToQString(path)).fileName()),
      QMessageBox::Yes | QMessageBox::No, owner_);
  box.setObjectName(QStringLiteral("OverwriteQuestion"));
  box.setDefaultButton(QMessageBox::No);
  box.button(QMessageBox::Yes)->setText(QCoreApplication::translate("korvane::CQtDocPrompts", "&Yes"));
  box.button(QMessageBox::No)->setText(QCoreApplication::translate("korvane::CQtDocPrompts", "&No"));
  return box.exec() == QMessageBox::Yes;
}

// Needs a library to choose from and returns false without one. An accepted dialog may still hold
// no answer; that counts as a refusal too, and chosen is left alone.
bool CQtDocPrompts::ChooseDrive(const DriveChooserRequest& request, DriveIdentity& chosen) {
  if (!request.library) return false;
  CDriveChooserDlg dialog(request, owner_);
  if (dialog.exec() != QDialog::Accepted) return false;
  const std::optional<DriveIdentity> answer = dialog.Answer();
  if (!answer) return false;
  chosen = *answer;
  return true;
}

int CQtDocPrompts::AskDifferentDrive(const std::string& subject) {
  CDifferentDriveDlg dialog(ToQString(subject), owner_);
  return dialog.exec();
}

// The flag goes in as the initial state and is taken back only on acceptance, so closing the
// report otherwise doesn't change the setting.
void CQtDocPrompts::ShowConversionReport(const CConversionRecord& record, bool& dontShowAgain) {
  CConversionReportDlg dialog(record, dontShowAgain, owner_);
  if (dialog.exec() == QDialog::Accepted) dontShowAgain = dialog.DontShowAgain();
}

// Uses the report dialog as a question: accepting it is the permission to write. The flag for not
// showing it again is passed as false and not read back.
bool CQtDocPrompts::ConfirmConvertedWrite(const CConversionRecord& record) {
  CConversionReportDlg dialog(record, false, owner_, CConversionReportDlg::EUse::BEFORE_WRITE);
  return dialog.exec() == QDialog::Accepted;
}

// The dialog reports an exceeded limit through the callback, which shows the message while the
// dialog is still open. Capturing this is fine because the dialog ends with this call. The
// caller's form is replaced as a whole, and only after OK.
bool CQtDocPrompts::RunDriveInfoDialog(CDriveInfoForm& form) {
  CDriveInfoDlg dialog(
      form, [this](int control, int limit) { ShowTextLimit(control, limit); }, owner_);
  if (dialog.exec() != QDialog::Accepted) return false;
  form = dialog.Form();
  return true;
}

int CQtDocPrompts::RunNoEdsDialog(const CNoEdsOffer& offer, int& chosen) {
  const DownloadLink link = NoEdsDownloadLink(ReadDistributorStrings(), kMakerWebAddress);
  CNoEdsDlg dialog(offer, ToQString(link.text), ToQString(link.address), owner_);
  const int answer = dialog.exec();
  // The index means something only for a substitute; for other answers the caller's value stays.
  if (answer == NOEDS_SUBSTITUTE) chosen = dialog.Chosen();
  return answer;
}

// The message is the same for each control, so the control's id is ignored.
void CQtDocPrompts::ShowTextLimit(int, int limit) {
  QApplication::beep();
  QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(),
                  QCoreApplication::translate("korvane::CQtDocPrompts", "Enter no more than %1 characters.").arg(limit),
                  QMessageBox::Ok, owner_);
  box.setObjectName(QStringLiteral("TextLimitMessage"));
  box.exec();
}

void CQtDocPrompts::SetWaitCursor(bool on) { SetAppWaitCursor(on); }

void CQtDocPrompts::WarningBeep() { QApplication::beep(); }

}  // namespace korvane
