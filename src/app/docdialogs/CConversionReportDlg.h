#pragma once
#include <QDialog>

#include "ConversionRecord.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeView;
class QSortFilterProxyModel;

namespace korvane {

class CConversionReportModel;

// What a conversion did with each parameter: a sortable list, by default only what is not a
// plain carry, that can be saved as text or CSV. The "don't show again" box is taken over
// only when the dialog is closed with OK.
// Shown for a conversion made just before a write to the drive, it asks whether to write the
// converted values: accepted means write, and it has no "don't show again" box.
class CConversionReportDlg : public QDialog {
  Q_OBJECT
 public:
  enum class EUse { AFTER_CONVERSION, BEFORE_WRITE };
  CConversionReportDlg(const CConversionRecord& record, bool dontShowAgain, QWidget* parent = nullptr,
                       EUse use = EUse::AFTER_CONVERSION);
  ~CConversionReportDlg() override;

  bool DontShowAgain() const { return dontShowAgain_; }
  // Writes the rows as listed (sorted and filtered): CSV for a ".csv" name, else text.
  bool SaveTo(const QString& path);

  QTreeView* View() const { return view_; }
  QCheckBox* ChangedOnlyBox() const { return changedOnly_; }
  QCheckBox* DontShowAgainBox() const { return dontShowBox_; }
  QPushButton* SaveButton() const { return save_; }
  // The buttons that end the dialog: OK, or before a write "Write to Drive" and "Don't Write".
  QPushButton* AcceptButton() const { return accept_; }

  void accept() override;

  // The words the list uses for an action and for its detail, in the display language.
  static QString ActionText(EConvertAction action);
  static QString DetailText(const CConversionEntry& entry);

 private:
  void OnSave();
  std::vector<std::vector<std::string>> ListedRows() const;

  bool dontShowAgain_;
  EUse use_;
  QPushButton* accept_ = nullptr;
  CConversionReportModel* model_ = nullptr;
  QSortFilterProxyModel* filter_ = nullptr;
  QLabel* summary_ = nullptr;
  QTreeView* view_ = nullptr;
  QCheckBox* changedOnly_ = nullptr;
  QCheckBox* dontShowBox_ = nullptr;
  QPushButton* save_ = nullptr;
};

}  // namespace korvane
