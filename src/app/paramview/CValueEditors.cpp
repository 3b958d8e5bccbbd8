/*
 * Implements the widgets that take a value in place: a text edit that checks itself against a
 * rule, a list of named special values, a panel that joins the two, and a drop-down box. Changes
 * of text or rule in the edit run through Recheck, and changes of cell or list state in the panel
 * run through Apply, so colour and layout follow the current state. An entry ends with editEnded,
 * which says whether to store; the widgets leave the storing to their owner, who reads the value
 * afterwards.
 */
#include "CValueEditors.h"

#include <qdrawutil.h>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>

#include "QtText.h"
#include "Radix.h"
#include "ReadNumber.h"

namespace korvane {

namespace {

const QColor kValidColour(0, 0, 255);
const QColor kInvalidColour(255, 0, 0);
const QColor kPanelColour(192, 192, 192);

QRect ToQRect(const EditorRect& r) { return QRect(r.x, r.y, r.width, r.height); }

// Decides which characters typed over the open list go on into the number edit; others just close
// the list.
bool IsNumberChar(QChar c) { return c.isDigit() || c == u'+' || c == u'-' || c == u'.'; }

}  // namespace

// ---- range edit -----------------------------------------------------------------------

CRangeEdit::CRangeEdit(QWidget* parent) : QLineEdit(parent) {
  setObjectName(QStringLiteral("RangeEdit"));
  rule_.separator = RadixText();
  connect(this, &QLineEdit::textChanged, this, [this] { Recheck(); });
  // No textChanged has come yet, so the state and colour for the empty text are set here.
  Recheck();
}

// A new rule can change the verdict on a text that stays the same, and textChanged does not fire
// for that; hence the Recheck here and in the other setters.
void CRangeEdit::SetMinMax(double minimum, double maximum) {
  rule_.minimum = minimum;
  rule_.maximum = maximum;
  Recheck();
}

void CRangeEdit::SetRangeMode(int mode) {
  rule_.rangeMode = mode;
  Recheck();
}

void CRangeEdit::SetSignRule(int rule) {
  rule_.signRule = rule;
  Recheck();
}

void CRangeEdit::AddAcceptedName(const QString& name) {
  rule_.names.push_back(FromQString(name));
  Recheck();
}

void CRangeEdit::SetUnit(const QString& unit) {
  rule_.unit = FromQString(unit);
  Recheck();
}

bool CRangeEdit::IsValidText(const QString& text) const { return IsValidRangeText(rule_, FromQString(text)); }

double CRangeEdit::GetNumber() const { return RangeTextNumber(rule_, FromQString(text())); }

// Keeps valid_ and the text colour in step with the text and the rule. It changes the palette but
// not the text, so it does not trigger itself through textChanged.
void CRangeEdit::Recheck() {
  valid_ = IsValidText(text());
  QPalette p = palette();
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::Text, valid_ ? kValidColour : kInvalidColour);
  setPalette(p);
  update();
}

// Tab is caught here and not in keyPressEvent because QWidget::event uses it to move the focus
// before keyPressEvent would see it. Returning true marks the key as handled.
bool CRangeEdit::event(QEvent* event) {
  // Tab never moves the focus out of the editor; the parent decides what it means.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
    emit tabPressed();
    return true;
  }
  return QLineEdit::event(event);
}

// Enter asks to store even when the text is invalid; the second argument carries the verdict, so
// the receiver can refuse the value.
void CRangeEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: emit editEnded(true, IsValidText(text())); return;
    case Qt::Key_Escape: emit editEnded(false, IsValidText(text())); return;
    default: QLineEdit::keyPressEvent(event);
  }
}

// ---- special-value list ---------------------------------------------------------------

CSpecialValueList::CSpecialValueList(QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("SpecialValueList"));
  // Without tracking, itemEntered would come only while a mouse button is down, and the highlight
  // would not follow the pointer.
  setMouseTracking(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // No frame: the list is exactly one line per entry high.
  setFrameShape(QFrame::NoFrame);
  setUniformItemSizes(true);
  connect(this, &QListWidget::itemEntered, this, [this](QListWidgetItem* item) { setCurrentItem(item); });
}

// Turns keys into signals for the panel. Up on the first row and Down on the last leave the list:
// with 3 entries, Down on row 2 gives 2 >= 2 and emits leftList. With no current row, currentRow()
// is -1 and Up leaves too.
void CSpecialValueList::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: emit picked(); return;
    case Qt::Key_Escape: emit escaped(); return;
    case Qt::Key_Up:
      if (currentRow() <= 0) {
        emit leftList();
        return;
      }
      break;
    case Qt::Key_Down:
      if (currentRow() >= count() - 1) {
        emit leftList();
        return;
      }
      break;
    default: break;
  }
  // Keys such as Home or Page Down carry no printable text and go on to the list's own handling. A
  // single printable character such as "5" goes to the panel instead of starting the list's search
  // by typing.
  const QString text = event->text();
  // "[" to "`" are left to the list itself.
  if (text.size() == 1 && text.at(0).isPrint() && !(text.at(0).unicode() >= 0x5B && text.at(0).unicode() <= 0x60)) {
    emit typed(text);
    return;
  }
  QListWidget::keyPressEvent(event);
}

void CSpecialValueList::focusOutEvent(QFocusEvent* event) {
  QListWidget::focusOutEvent(event);
  // A context menu or the like over the list takes the focus only for a moment.
  if (event->reason() != Qt::PopupFocusReason) emit focusLeft();
}

// ---- number editor --------------------------------------------------------------------

CNumberEntryCtrl::CNumberEntryCtrl(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("NumerEntryCtrlWnd"));
  // The line height comes from the parent's font, which the edit and the list also get, so the
  // layout fits their text.
  const QFontMetrics fm(parent->font());
  lineHeight_ = fm.height() + fm.leading();
  setFont(parent->font());
  edit_ = new CRangeEdit(this);
  edit_->setFrame(false);
  edit_->setFont(parent->font());
  connect(edit_, &CRangeEdit::editEnded, this, &CNumberEntryCtrl::editEnded);
  // Focus given to the panel lands in the edit, so typing works at once.
  setFocusProxy(edit_);
  show();
}

// The button and the list are made with the first special value, so an editor without any has
// neither. Elsewhere a null list_ stands for that case.
void CNumberEntryCtrl::AddSpecialValue(double value, const QString& name) {
  if (!list_) {
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("SpecialListButton"));
    button_->setIcon(QIcon(QStringLiteral(":/icons/list-arrow.svg")));
    button_->setIconSize(QSize(10, 10));
    // Pressing the button must not take the focus, because an open list closes when it loses it.
    button_->setFocusPolicy(Qt::NoFocus);
    button_->show();
    connect(button_, &QToolButton::clicked, this, &CNumberEntryCtrl::OpenList);
    list_ = new CSpecialValueList(this);
    list_->setFont(font());
    list_->hide();
    connect(list_, &QListWidget::itemClicked, this, [this] { PickCurrent(); });
    connect(list_, &CSpecialValueList::picked, this, [this] { PickCurrent(); });
    // Escape in the list ends the whole entry, not just the list.
    connect(list_, &CSpecialValueList::escaped, this, [this] { emit editEnded(false, false); });
    connect(list_, &CSpecialValueList::leftList, this, [this] {
      CloseList();
      emit placeRequested();
    });
    // The list does not stay open over the window once the user works elsewhere.
    connect(list_, &CSpecialValueList::focusLeft, this, [this] { CloseList(false); });
    // CloseList comes first and returns the focus to the edit. insert() then works at the cursor:
    // with "12" in the edit and the cursor at its end, typing "7" over the list gives "127".
    connect(list_, &CSpecialValueList::typed, this, [this](const QString& text) {
      CloseList();
      if (IsNumberChar(text.at(0))) {
        edit_->insert(text);
        emit placeRequested();
      }
    });
  }
  // From here on the name itself counts as valid text in the edit, which PickCurrent relies on.
  edit_->AddAcceptedName(name);
  auto* item = new QListWidgetItem(name, list_);
  // Kept as a double: a float would store 0.1 as 0.100000001.
  item->setData(Qt::UserRole, value);
  item->setSizeHint(QSize(0, lineHeight_));
  ++specialCount_;
  Apply();
}

// The limits arrive as text and are read back into numbers. setText is still judged by the
// previous limits, so it is the Recheck inside SetMinMax that gives the final verdict on the
// initial text.
void CNumberEntryCtrl::Start(const QString& initial, const QString& minText, const QString& maxText, bool selectAll) {
  initial_ = initial;
  edit_->setText(initial);
  edit_->SetMinMax(ReadNumber(FromQString(minText)), ReadNumber(FromQString(maxText)));
  edit_->setFocus();
  if (selectAll)
    edit_->selectAll();
  else
    edit_->end(false);
}

void CNumberEntryCtrl::Place(const QRect& cell) {
  cell_ = cell;
  Apply();
}

// Computes the rectangles together and moves the widgets. The right edge passed is left + width,
// one more than QRect::right(): left 100 and width 80 give 180, not 179. The edit, button and list
// are children of the panel, so their rectangles are relative to it, while the panel's own is in
// the parent's coordinates.
void CNumberEntryCtrl::Apply() {
  const int parentHeight = parentWidget() ? parentWidget()->height() : 0;
  layout_ = LayoutNumberEditor(cell_.left(), cell_.top(), cell_.left() + cell_.width(), lineHeight_, specialCount_,
                               listOpen_, parentHeight);
  setGeometry(ToQRect(layout_.panel));
  edit_->setGeometry(ToQRect(layout_.edit));
  if (button_) button_->setGeometry(ToQRect(layout_.button));
  if (list_ && listOpen_) list_->setGeometry(ToQRect(layout_.list));
  update();
}

// listOpen_ is set before Apply so that the layout counts the list as open and the list has its
// rectangle before it is shown.
void CNumberEntryCtrl::OpenList() {
  if (!list_) return;
  listOpen_ = true;
  Apply();
  list_->show();
  list_->raise();
  list_->setFocus();
  list_->setCurrentRow(0);
  emit placeRequested();
}

// Returns at once when the list is already closed. That also ends the way back through focusLeft:
// hiding the list can call CloseList(false) from inside this call, and the inner call then does
// nothing.
void CNumberEntryCtrl::CloseList(bool focusEdit) {
  if (!list_ || !listOpen_) return;
  // Cleared first: hiding the focused list moves the focus, which comes back here.
  listOpen_ = false;
  list_->hide();
  if (focusEdit) edit_->setFocus();
  Apply();
  // The panel's area changes with the list, so the parent repaints what lay under it.
  if (parentWidget()) parentWidget()->update();
}

// The name replaces the text, and since it was added as an accepted name the entry can end as
// valid. Without a current row nothing happens and the entry goes on.
void CNumberEntryCtrl::PickCurrent() {
  if (QListWidgetItem* item = list_ ? list_->currentItem() : nullptr) {
    edit_->setText(item->text());
    CloseList();
    Finish(true);
  }
}

void CNumberEntryCtrl::Finish(bool store) { emit editEnded(store, edit_->IsValidText(edit_->text())); }

// Names are tried before the number: with an entry named "Off" of value 0, the text "off" gives 0.
// Callers check the text's validity first, as the delegate's setModelData does.
double CNumberEntryCtrl::GetValue() const {
  const QString text = edit_->text();
  if (list_)
    for (int i = 0; i < list_->count(); ++i)
      if (list_->item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
        return list_->item(i)->data(Qt::UserRole).toDouble();
  return edit_->GetNumber();
}

void CNumberEntryCtrl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kPanelColour);
  // The edit has no frame of its own, so a sunken line is drawn 2 pixels outside it: an edit at
  // 4,4 of 60 x 16 gets a frame at 2,2 of 64 x 20.
  const QRect e = edit_->geometry().adjusted(-2, -2, 2, 2);
  qDrawShadePanel(&p, e, palette(), true, 1);
}

void CNumberEntryCtrl::focusInEvent(QFocusEvent*) { edit_->setFocus(); }

// ---- enumeration list -----------------------------------------------------------------

CEnumChoiceBox::CEnumChoiceBox(QWidget* parent) : QComboBox(parent) {
  setObjectName(QStringLiteral("EnumChoiceBox"));
  setEditable(false);
  setMaxVisibleItems(8);
  // While the list is open the keys go to its view and not to the box's keyPressEvent, so Escape
  // has to be caught there.
  view()->installEventFilter(this);
  // Chosen in the open list with Enter or a click.
  connect(this, &QComboBox::activated, this, [this] { Finish(true); });
}

// Begins a new entry: clearing finished_ lets Finish report once more.
void CEnumChoiceBox::Open() {
  finished_ = false;
  setFocus();
  showPopup();
}

// Several paths can end one entry, such as a pick in the list or a key on the box. The flag lets
// the first through and drops the rest until Open clears it.
void CEnumChoiceBox::Finish(bool store) {
  if (finished_) return;
  finished_ = true;
  emit editEnded(store);
}

void CEnumChoiceBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: Finish(true); return;
    case Qt::Key_Escape: Finish(false); return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      // QComboBox would step the selection of the closed box on these keys; here they open the
      // list, where the moving is done.
      emit placeRequested();
      showPopup();
      return;
    default: QComboBox::keyPressEvent(event);
  }
}

bool CEnumChoiceBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view() && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // Closes the list and discards in one step; returning true keeps the view from handling the
    // same Escape.
    hidePopup();
    Finish(false);
    return true;
  }
  return QComboBox::eventFilter(watched, event);
}

void CEnumChoiceBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    Finish(false);
    QComboBox::mousePressEvent(event);
    return;
  }
  if (event->button() == Qt::LeftButton) {
    // The shown text is remembered and selected again once the list is open, so opening alone
    // leaves the choice as it was.
    const QString current = currentText();
    showPopup();
    setCurrentIndex(findText(current));
    return;
  }
  QComboBox::mousePressEvent(event);
}

}  // namespace korvane
