#pragma once
#include <QPointer>
#include <QWidget>

#include "ParamDocInterfaces.h"

namespace korvane {

// Converts "Name (*.ext)|*.ext|Other (*.x)|*.x||" into Qt's "Name (*.ext);;Other (*.x)".
QString QtFileFilter(const std::string& filter);

// The parameter document's questions as the desktop program asks them: the file dialogs,
// the drive chooser, "Different X", Drive Information and No EDS dialogs.
class CQtDocPrompts : public IParamDocPrompts {
 public:
  explicit CQtDocPrompts(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }
  // Tests answer file dialogs without a window (the overwrite question is still asked).
  void SetFileAnswer(std::function<bool(bool save, const std::string& initial, std::string& path)> answer) {
    fileAnswer_ = std::move(answer);
  }

  bool AskOpenPath(const std::string& filter, const std::string& initialFile, std::string& path) override;
  bool AskSavePath(const std::string& filter, const std::string& defaultExtension, const std::string& initialFile,
                   std::string& path) override;
  bool ChooseDrive(const DriveChooserRequest& request, DriveIdentity& chosen) override;
  int AskDifferentDrive(const std::string& subject) override;
  bool RunDriveInfoDialog(CDriveInfoForm& form) override;
  void ShowTextLimit(int controlId, int limit) override;
  void SetWaitCursor(bool on) override;
  void WarningBeep() override;
  int RunNoEdsDialog(const CNoEdsOffer& offer, int& chosen) override;
  void ShowConversionReport(const CConversionRecord& record, bool& dontShowAgain) override;
  bool ConfirmConvertedWrite(const CConversionRecord& record) override;

 private:
  bool ConfirmOverwrite(const std::string& path);

  QPointer<QWidget> owner_;
  std::function<bool(bool, const std::string&, std::string&)> fileAnswer_;
};

}  // namespace korvane
