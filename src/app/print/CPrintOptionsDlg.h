#pragma once
#include <QDialog>
#include <QStringList>

#include "ParamPrinter.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace korvane {

// Page Setup: the three headers, which parameters to print (of them, the favourites only or all)
// and the margins in millimetres.
// OK refuses a margin that is not a whole number from 0 to 50 and keeps the dialog open.
class CPrintOptionsDlg : public QDialog {
  Q_OBJECT

 public:
  CPrintOptionsDlg(PrintSettings& settings, QWidget* parent = nullptr);
  // Test seam: how a refused margin is reported (a message box unless set).
  void SetRefusalHandler(std::function<void(const QString&)> handler) { refusal_ = std::move(handler); }

  void accept() override;

 private:
  PrintSettings& settings_;
  QStringList choices_;
  QCheckBox* pageHeader_;
  QCheckBox* mainHeader_;
  QCheckBox* pageFooter_;
  QComboBox* option_;
  QCheckBox* favouritesOnly_;
  QLineEdit* margins_[4];
  std::function<void(const QString&)> refusal_;
};

}  // namespace korvane
