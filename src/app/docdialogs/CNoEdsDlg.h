#pragma once
#include <QDialog>

#include "MissingSheet.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace korvane {

class CHyperLink;

// The page of substitutes: the drive is worked with as another model or software version
// of its type. exec() answers NOEDS_SUBSTITUTE or IDCANCEL.
class CNoEdsAdvancedDlg : public QDialog {
  Q_OBJECT
 public:
  CNoEdsAdvancedDlg(const CNoEdsOffer& offer, QWidget* parent = nullptr);

  // Index into offer.choices of the entry shown when the dialog ended.
  int Chosen() const { return chosen_; }
  QComboBox* List() const { return list_; }
  QLabel* ListLabel() const { return listLabel_; }
  QPushButton* OkButton() const { return ok_; }

  void accept() override;
  void reject() override;

 private:
  QComboBox* list_ = nullptr;  // 1040
  QLabel* listLabel_ = nullptr;
  QPushButton* ok_ = nullptr;
  int chosen_ = -1;
};

// Tells the user that no data sheet supports the drive, with the link to the data sheets'
// download, and offers the substitutes through "Advanced >>". exec() answers IDOK,
// IDCANCEL or NOEDS_SUBSTITUTE.
class CNoEdsDlg : public QDialog {
  Q_OBJECT
 public:
  CNoEdsDlg(const CNoEdsOffer& offer, const QString& linkText, const QString& linkAddress, QWidget* parent = nullptr);

  int Chosen() const { return chosen_; }
  QPushButton* AdvancedButton() const { return advanced_; }
  CHyperLink* DownloadLink() const { return link_; }
  // Where the advanced page was opened; for tests.
  QPoint AdvancedPosition() const { return advancedPos_; }

  void reject() override;

 private:
  void RunAdvanced();

  CNoEdsOffer offer_;
  QPushButton* advanced_ = nullptr;  // 1036
  CHyperLink* link_ = nullptr;       // 1083
  int chosen_ = -1;
  QPoint advancedPos_;
};

}  // namespace korvane
