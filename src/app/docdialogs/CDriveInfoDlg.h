#pragma once
#include <QDialog>
#include <functional>
#include <map>

#include "DriveInfo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace korvane {

// Controls of the dialog beyond the two the logic names.
inline constexpr int IDC_LOCATION = 1005;
inline constexpr int IDC_COMMENTS = 1007;
inline constexpr int IDC_MOTOR_MODEL = 1049;
inline constexpr int IDC_MOTOR_MANUFACTURER = 1050;
inline constexpr int IDC_MOTOR_WIRING = 1051;

// Shows which drive the open set describes and edits its seven free texts. Drive name and
// serial number refuse typing beyond their limit; a text that came longer from a file is
// refused on OK by the logic, which reopens the dialog on it.
class CDriveInfoDlg : public QDialog {
  Q_OBJECT
 public:
  using TextLimitRefusal = std::function<void(int controlId, int limit)>;

  CDriveInfoDlg(const CDriveInfoForm& form, TextLimitRefusal refuse, QWidget* parent = nullptr);

  // The form with the edited texts (read after OK).
  CDriveInfoForm Form() const;
  QWidget* Control(int id) const;

 private:
  void LimitTyping(QLineEdit* edit, int id);
  static std::string MultiLineText(const QPlainTextEdit* edit, const std::string& original);

  CDriveInfoForm form_;
  TextLimitRefusal refuse_;
  QLineEdit* driveName_ = nullptr;
  QLineEdit* serialNumber_ = nullptr;
  QPlainTextEdit* location_ = nullptr;
  QLineEdit* manufacturer_ = nullptr;
  QLineEdit* motorModel_ = nullptr;
  QComboBox* wiring_ = nullptr;
  QPlainTextEdit* comments_ = nullptr;
  QLineEdit* driveType_ = nullptr;
  QLineEdit* modelSize_ = nullptr;
  QLineEdit* softwareVersion_ = nullptr;
  QLabel* versionLine_ = nullptr;
  std::map<int, QWidget*> controls_;
  std::map<QLineEdit*, QString> lastAccepted_;
};

}  // namespace korvane
