#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;

namespace korvane {

// A message with a "don't show this message again" check box and OK / Cancel. The check
// box state counts only when the dialog is closed with OK.
class CDontShowAgainDlg : public QDialog {
  Q_OBJECT
 public:
  CDontShowAgainDlg(int messageNumber, int checkTextNumber, int titleNumber, QWidget* parent = nullptr);

  // Read after the dialog has closed.
  bool IsChecked() const { return checked_; }

  QCheckBox* CheckBox() const { return checkBox_; }
  QLabel* MessageLabel() const { return message_; }

  void accept() override;

 private:
  QCheckBox* checkBox_ = nullptr;  // "do not show this again"
  QLabel* message_ = nullptr;      // the message text
  bool checked_ = false;
};

}  // namespace korvane
