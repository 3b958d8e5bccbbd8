#pragma once
#include <QDialog>
#include <optional>

#include "DriveChooser.h"
#include "ParamDocInterfaces.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

// The tree of drive types, models and software versions of the data-sheet library, for
// New and Convert. OK is offered only on a software-version item.
class CDriveChooserDlg : public QDialog {
  Q_OBJECT
 public:
  CDriveChooserDlg(const DriveChooserRequest& request, QWidget* parent = nullptr);

  // The identity of the selected item; none unless a version item is selected.
  std::optional<DriveIdentity> Answer() const;

  QTreeWidget* Tree() const { return tree_; }
  QPushButton* OkButton() const { return ok_; }
  // Child indexes of an item from the roots down.
  static CDriveChooserModel::Path PathOf(const QTreeWidgetItem* item);
  QTreeWidgetItem* ItemAt(const CDriveChooserModel::Path& path) const;

  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddItems(QTreeWidgetItem* parent, const std::vector<CDriveChooserItem>& items);
  void UpdateOk();

  CDriveChooserModel model_;
  QTreeWidget* tree_ = nullptr;  // drive types, their software versions and models
  QPushButton* ok_ = nullptr;
};

}  // namespace korvane
