#pragma once
#include <QDialog>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QRadioButton;

namespace korvane {

class CParamInfo;
class CParamSet;
class CParamView;
class IUserPrompts;

// Everything the data sheet says about one parameter.
class CParamPropertiesDlg : public QDialog {
  Q_OBJECT

 public:
  CParamPropertiesDlg(const CParamSet& set, const CParamInfo& info, const std::string& language,
                      const QString& currentValue, QWidget* parent = nullptr);
  QString FieldText(const char* name) const;
  QStringList ListLines() const;
  bool ShowsRangeAndUnit() const;

 private:
  QListWidget* list_ = nullptr;
  QLabel* rangeRow_ = nullptr;
};

// The search text, its options and history for the parameter list; the options and the
// history live in the view, so they last as long as the window.
class CParamFindDlg : public QDialog {
  Q_OBJECT

 public:
  CParamFindDlg(CParamView& view, IUserPrompts* messages, QWidget* parent = nullptr);
  QComboBox* TextBox() const { return text_; }
  QCheckBox* Option(const char* name) const;
  QRadioButton* UpButton() const { return up_; }
  QRadioButton* DownButton() const { return down_; }
  void FindNext();

 private:
  CParamView& view_;
  IUserPrompts* messages_;
  QComboBox* text_ = nullptr;
  QRadioButton* up_ = nullptr;
  QRadioButton* down_ = nullptr;
};

}  // namespace korvane
