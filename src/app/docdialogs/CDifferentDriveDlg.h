#pragma once
#include <QDialog>

class QLabel;
class QRadioButton;

namespace korvane {

// Asks what to do when the connected drive differs from the open file's drive in `subject`
// (every "X" of the texts stands for it). exec() answers DIFFERENT_CONVERT,
// DIFFERENT_NEW_FILE or DIFFERENT_CANCEL.
class CDifferentDriveDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CDifferentDriveDlg(const QString& subject, QWidget* parent = nullptr);

  QRadioButton* ConvertButton() const { return convert_; }
  QRadioButton* NewFileButton() const { return newFile_; }
  QLabel* Question() const { return question_; }

  void accept() override;
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* question_ = nullptr;       // 1016
  QRadioButton* convert_ = nullptr;  // 1015, text 1019
  QRadioButton* newFile_ = nullptr;  // 1018, text 1020
  QLabel* convertText_ = nullptr;
  QLabel* newFileText_ = nullptr;
};

}  // namespace korvane
