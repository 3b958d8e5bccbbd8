/*
 * Shows the drives of a library as a tree and returns the identity of the chosen one. The model
 * decides what the tree contains, which items may be confirmed and what identity they stand for,
 * while the dialog only mirrors it in tree items. The two are linked by paths of child indexes, so
 * the tree must keep the model's order and must not be sorted.
 */
#include "CDriveChooserDlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "QtText.h"

namespace korvane {

namespace {

// An image number without a case of its own gets the model icon.
QIcon ChooserIcon(int image) {
  switch (image) {
    case CHOOSER_IMAGE_DRIVE_TYPE: return QIcon(QStringLiteral(":/icons/chooser-drive-type.svg"));
    case CHOOSER_IMAGE_VERSION: return QIcon(QStringLiteral(":/icons/chooser-version.svg"));
    default: return QIcon(QStringLiteral(":/icons/chooser-model.svg"));
  }
}

}  // namespace

// The request's library must not be null, as it is dereferenced to build the model before anything
// else.
CDriveChooserDlg::CDriveChooserDlg(const DriveChooserRequest& request, QWidget* parent)
    : QDialog(parent), model_(*request.library, request.restriction) {
  setObjectName(QStringLiteral("DriveChooserDlg"));
  setWindowTitle(ToQString(request.caption));

  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("DriveTree"));
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setIconSize(QSize(16, 16));
  tree_->setMinimumSize(260, 240);
  tree_->installEventFilter(this);
  AddItems(nullptr, model_.Roots());

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setText(tr("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tree_);
  layout->addWidget(buttons);

  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { UpdateOk(); });
  // Double-clicking an item that cannot be confirmed only opens or closes it, which the tree does
  // by itself.
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (model_.IsOkEnabled(PathOf(item))) accept();
  });

  if (request.initial) {
    const CDriveChooserModel::InitialState initial = model_.Initial(*request.initial);
    // A path that the tree does not contain is skipped.
    for (const CDriveChooserModel::Path& path : initial.expanded)
      if (QTreeWidgetItem* item = ItemAt(path)) item->setExpanded(true);
    if (initial.selected)
      if (QTreeWidgetItem* item = ItemAt(*initial.selected)) tree_->setCurrentItem(item);
  }
  // Without an initial selection no change signal arrives, so the state of OK has to be set here
  // once.
  UpdateOk();
}

// Adds the items depth first and in the model's order, so each item's index under its parent
// equals its index in the model.
void CDriveChooserDlg::AddItems(QTreeWidgetItem* parent, const std::vector<CDriveChooserItem>& items) {
  for (const CDriveChooserItem& entry : items) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    item->setText(0, ToQString(entry.text));
    item->setIcon(0, ChooserIcon(entry.image));
    AddItems(item, entry.children);
  }
}

// Climbs from the item to its root and puts each index in front: the third child of the second
// root gives {1, 2}. A null item gives an empty path.
CDriveChooserModel::Path CDriveChooserDlg::PathOf(const QTreeWidgetItem* item) {
  CDriveChooserModel::Path path;
  for (; item; item = item->parent()) {
    const int index = item->parent() ? item->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(item))
                                     : item->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
    path.insert(path.begin(), index);
  }
  return path;
}

// The reverse of PathOf(). An empty path or an index out of range gives null.
QTreeWidgetItem* CDriveChooserDlg::ItemAt(const CDriveChooserModel::Path& path) const {
  QTreeWidgetItem* item = nullptr;
  for (int index : path) {
    item = item ? item->child(index) : tree_->topLevelItem(index);
    if (!item) return nullptr;
  }
  return item;
}

std::optional<DriveIdentity> CDriveChooserDlg::Answer() const {
  const QTreeWidgetItem* current = tree_->currentItem();
  // The current item can be unselected, for example after a click with Ctrl held, and then it does
  // not count as an answer.
  if (!current || !current->isSelected()) return std::nullopt;
  return model_.Answer(PathOf(current));
}

void CDriveChooserDlg::UpdateOk() {
  const QTreeWidgetItem* current = tree_->currentItem();
  ok_->setEnabled(current && model_.IsOkEnabled(PathOf(current)));
}

void CDriveChooserDlg::accept() {
  // Enter on a model item must not end the dialog without an answer.
  if (!Answer()) return;
  QDialog::accept();
}

bool CDriveChooserDlg::eventFilter(QObject* watched, QEvent* event) {
  // Space opens or closes the selected branch.
  if (watched == tree_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    if (QTreeWidgetItem* item = tree_->currentItem(); item && item->childCount() > 0) {
      item->setExpanded(!item->isExpanded());
      // The key is consumed here; on an item without children Space goes on to the normal
      // handling.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace korvane
