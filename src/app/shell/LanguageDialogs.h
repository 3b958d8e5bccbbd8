#pragma once
#include <QDialog>
#include <string>

class QCheckBox;
class QComboBox;

namespace korvane {

// Shown at start-up when the system language is none of the three: English, Deutsch or
// Español. The result is 0, 1 or 2; the close box means English (0).
class CLanguageSelectDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CLanguageSelectDlg(QWidget* parent = nullptr);
  int Choice() const { return choice_; }
  // Runs the dialog modally and answers 0, 1 or 2.
  int Run();

 public slots:
  // The close box: English.
  void reject() override;

 private:
  int choice_ = 0;
};

// The language override, chosen here and used from the next start, and the Block reads
// choice, used at once.
class CUserOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  CUserOptionsDlg(const std::string& displayLanguage, QWidget* parent = nullptr);
  // The internal name of the selected entry ("English", "Spanish", "German").
  std::string SelectedLanguage() const;
  QComboBox* LanguageList() const { return list_; }
  void SetBlockReads(bool on);
  bool BlockReads() const;
  QCheckBox* BlockReadsBox() const { return blockReads_; }

 private:
  QComboBox* list_ = nullptr;
  QCheckBox* blockReads_ = nullptr;
};

}  // namespace korvane
