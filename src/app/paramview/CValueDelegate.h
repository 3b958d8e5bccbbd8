#pragma once
#include <QStyledItemDelegate>
#include <string>

namespace korvane {

class CParamDoc;
class CParamListModel;
class CStringTable;

// A data-sheet text in the view's language, else in English.
std::string TextInLanguage(const CStringTable& table, const std::string& language);

// The in-place editors of the Value cell: a number entry (with its special values) for a
// numerical parameter, a drop-down list for an enumerated one. The editors end their own
// entry (Enter, Escape, a pick, a click elsewhere) and say so through editEnded; the view
// then stores the value through setModelData, which hands it to the model's setData.
class CValueDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  CValueDelegate(CParamDoc* doc, CParamListModel* model, QObject* parent);

  // How the next editor starts: with the cell's value all selected, or with text typed
  // on the list (the typed characters, the cursor after them).
  void SetTypedStart(bool typed, const QString& initial);
  bool TypedStart() const { return typed_; }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

 signals:
  // The editor ended its entry: `store` to keep the value, `valid` whether its text is one.
  void editEnded(QWidget* editor, bool store, bool valid);
  // The editor changed its size (the special-value list opened or closed).
  void placeRequested();

 protected:
  // The editors handle their own keys and focus; the item views' default (Enter, Escape,
  // Tab and focus-out end the edit) would take those keys before the editors see them.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CParamDoc* doc_;
  CParamListModel* model_;
  bool typed_ = false;
  QString initial_;
};

}  // namespace korvane
