/*
 * Puts an editor over a Value cell, fills it from the parameter list and hands the result to the
 * model. The item view drives the order: createEditor picks the widget by the parameter's type,
 * setEditorData loads the cell's text or the typed characters, and setModelData stores after an
 * entry has ended. A number travels as an engineering value and an enumerated choice as its
 * entry's own value, so the model's setData has to take both. The editors' signals are passed on
 * as the delegate's own through the event queue.
 */
#include "CValueDelegate.h"

#include <QPointer>

#include "CParamListModel.h"
#include "CValueEditors.h"
#include "EdsFile.h"
#include "ParamDoc.h"
#include "ParamInfo.h"
#include "ParamListLogic.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "QtText.h"

namespace korvane {

std::string TextInLanguage(const CStringTable& table, const std::string& language) {
  std::string text;
  if (!table.Find(language, text)) table.Find("English", text);
  return text;
}

CValueDelegate::CValueDelegate(CParamDoc* doc, CParamListModel* model, QObject* parent)
    : QStyledItemDelegate(parent), doc_(doc), model_(model) {}

// Has to run before the editor is filled, since setEditorData reads both fields. Without typing
// the text is emptied, so characters from an earlier start are not kept.
void CValueDelegate::SetTypedStart(bool typed, const QString& initial) {
  typed_ = typed;
  initial_ = typed ? initial : QString();
}

QWidget* CValueDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  const CParamSet* set = doc_ ? doc_->GetParamSet() : nullptr;
  const CParamInfo* info = model_->Info(index.row());
  // With a null editor the view opens none; this is the case when there is no document or set, or
  // the row has no parameter.
  if (!set || !info) return nullptr;
  const std::string& lang = model_->Language();
  auto* self = const_cast<CValueDelegate*>(this);
  if (info->GetPrimaryType() == TYPE_NUMERICAL) {
    auto* editor = new CNumberEntryCtrl(parent);
    // The entry values are raw while the editor works in engineering units, so they are converted
    // here and GetValue can return them in the same unit as typed numbers.
    for (const CEnumEntry& e : info->GetEntries())
      editor->AddSpecialValue(RawToEngineering(*set, info, e.value), ToQString(TextInLanguage(e.texts, lang)));
    editor->Place(option.rect);
    editor->Edit()->SetUnit(ToQString(ListUnitText(*set, *info, lang)));
    // Queued: the entry ends inside the editor's own key or mouse handling, and ending it
    // closes the editor.
    connect(
        editor, &CNumberEntryCtrl::editEnded, self,
        [self, guard = QPointer<QWidget>(editor)](bool store, bool valid) {
          // A queued call can arrive after the editor is deleted, because the delegate is its
          // receiver; the guard is then null and nothing is sent.
          if (guard) emit self->editEnded(guard, store, valid);
        },
        Qt::QueuedConnection);
    connect(editor, &CNumberEntryCtrl::placeRequested, self, &CValueDelegate::placeRequested, Qt::QueuedConnection);
    return editor;
  }
  auto* box = new CEnumChoiceBox(parent);
  box->setFont(parent->font());
  box->setGeometry(option.rect);
  for (const CEnumEntry& e : info->GetEntries()) box->addItem(ToQString(TextInLanguage(e.texts, lang)));
  connect(
      box, &CEnumChoiceBox::editEnded, self,
      [self, guard = QPointer<QWidget>(box)](bool store) {
        if (guard) emit self->editEnded(guard, store, true);
      },
      Qt::QueuedConnection);
  connect(box, &CEnumChoiceBox::placeRequested, self, &CValueDelegate::placeRequested, Qt::QueuedConnection);
  return box;
}

void CValueDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const CParamSet* set = doc_ ? doc_->GetParamSet() : nullptr;
  const CParamInfo* info = model_->Info(index.row());
  if (!set || !info) return;
  const QString current = model_->CellText(index.row(), kColValue);
  if (auto* number = qobject_cast<CNumberEntryCtrl*>(editor)) {
    const std::string& name = info->GetSystemName();
    number->Start(typed_ ? initial_ : current, ToQString(MinText(*set, name)), ToQString(MaxText(*set, name)), !typed_);
  } else if (auto* box = qobject_cast<CEnumChoiceBox*>(editor)) {
    // Stays -1, which selects nothing in the box, when no entry has the cell's text.
    int selected = -1;
    for (int i = 0; i < box->count(); ++i)
      if (box->itemText(i) == current) selected = i;
    box->setCurrentIndex(selected);
  }
}

void CValueDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  const CParamInfo* info = model_->Info(index.row());
  if (!info) return;
  if (auto* number = qobject_cast<CNumberEntryCtrl*>(editor)) {
    // A text that is no value stores nothing; the view says why.
    if (number->Edit()->IsValidText(number->Edit()->text())) model->setData(index, number->GetValue(), Qt::EditRole);
  } else if (auto* box = qobject_cast<CEnumChoiceBox*>(editor)) {
    const QString text = box->currentText();
    // The text is turned back into its entry with the same language lookup that filled the box in
    // createEditor. The two must stay alike, or nothing matches and nothing is stored.
    for (const CEnumEntry& e : info->GetEntries())
      if (ToQString(TextInLanguage(e.texts, model_->Language())) == text) {
        model->setData(index, e.value, Qt::EditRole);
        break;
      }
  }
}

void CValueDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                          const QModelIndex&) const {
  // bottom() is top + height - 1: a cell 20 high at top -19 has bottom 0 and keeps its editor
  // visible, at top -20 it has -1 and the editor hides.
  const QRect& cell = option.rect;
  // Scrolled out above the view: the editor waits hidden.
  const bool visible = cell.isValid() && cell.bottom() >= 0;
  if (auto* number = qobject_cast<CNumberEntryCtrl*>(editor)) {
    number->Place(cell);
    number->setVisible(visible);
    number->update();
  } else {
    editor->setGeometry(cell.left(), cell.top(), cell.width(), editor->height());
    editor->setVisible(visible);
  }
}

void CValueDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  // The open list is a window of its own, so it is closed before the base class disposes of the
  // box.
  if (auto* box = qobject_cast<CEnumChoiceBox*>(editor)) box->hidePopup();
  QStyledItemDelegate::destroyEditor(editor, index);
}

// QObject's version returns false, so no event is held back from the editors here.
bool CValueDelegate::eventFilter(QObject* watched, QEvent* event) { return QObject::eventFilter(watched, event); }

}  // namespace korvane
