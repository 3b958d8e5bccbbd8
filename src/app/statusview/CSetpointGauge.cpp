/*
 * Lets the user change a setpoint on a gauge by keys, by typing in a box or with the mouse, and
 * draws it beside a reference value. All user changes end in ChangeKeyboard, which rounds, limits,
 * shows and then reports the value with keyboardEdited; SetKeyboardValue stores a value from the
 * program without that signal. While editing_ is set the box holds unfinished typing, and values
 * arriving from outside leave its text alone. The box's key events are filtered here first, so
 * that Enter, Tab, Esc and the step keys can end an entry.
 */
#include "CSetpointGauge.h"

#include <QtWidgets/qdrawutil.h>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "QtText.h"
#include "Radix.h"

namespace korvane {

CSetpointGauge::CSetpointGauge(QWidget* parent) : CValueGauge(parent) {
  entryBox_ = new QLineEdit(this);
  entryBox_->setObjectName(QStringLiteral("setpointBox"));
  entryBox_->setAlignment(Qt::AlignRight);
  entryBox_->setFocusPolicy(Qt::ClickFocus);
  entryBox_->installEventFilter(this);
  // textEdited comes from typing only, not from setText, so ShowKeyboardText does not switch
  // editing_ on.
  connect(entryBox_, &QLineEdit::textEdited, this, [this] {
    editing_ = true;
    UpdateEntryColour();
  });
  ShowKeyboardText();
}

QSize CSetpointGauge::sizeHint() const { return CValueGauge::sizeHint(); }

void CSetpointGauge::SetSecondLabel(const QString& label) {
  secondLabel_ = label;
  update();
}

void CSetpointGauge::SetKeyboardValue(double v) {
  keyboard_ = LimitGaugeValue(limits_, v);
  if (!editing_) ShowKeyboardText();
  update();
}

// Already limited to the drive's own limits; no fixed range on top (a speed of 1200 rpm must not
// reach the drive as 400).
double CSetpointGauge::KeyboardValue() const { return keyboard_; }

void CSetpointGauge::SetReferenceValue(double v) {
  reference_ = LimitGaugeValue(limits_, v);
  update();
}

void CSetpointGauge::LimitsChanged() {
  // Both values are brought inside the new limits. No keyboardEdited is sent, since the user
  // changed nothing.
  keyboard_ = LimitGaugeValue(limits_, keyboard_);
  reference_ = LimitGaugeValue(limits_, reference_);
  if (!editing_) ShowKeyboardText();
  // Needed even during typing: a number that was within the old limits may be outside the new
  // ones, so blue can turn to red.
  UpdateEntryColour();
  CValueGauge::LimitsChanged();
}

void CSetpointGauge::ShowKeyboardText() {
  entryBox_->setText(Format(keyboard_));
  UpdateEntryColour();
}

void CSetpointGauge::ChangeKeyboard(double v) {
  // Rounds first and limits last, so rounding cannot carry the value over a limit: with one
  // decimal and an upper limit of 59.96, 59.96 rounds to 60.0 and is brought back to 59.96.
  const double limited = LimitGaugeValue(limits_, RoundToFormat(v, format_));
  keyboard_ = limited;
  ShowKeyboardText();
  update();
  emit keyboardEdited(KeyboardValue());
}

bool CSetpointGauge::StepKey(int key, Qt::KeyboardModifiers modifiers) {
  ESetpointKey k;
  switch (key) {
    case Qt::Key_PageUp: k = ESetpointKey::PAGE_UP; break;
    case Qt::Key_PageDown: k = ESetpointKey::PAGE_DOWN; break;
    case Qt::Key_Up: k = ESetpointKey::UP; break;
    case Qt::Key_Down: k = ESetpointKey::DOWN; break;
    default: return false;
  }
  ChangeKeyboard(keyboard_ + SetpointKeyStep(k, modifiers & Qt::ShiftModifier));
  return true;
}

void CSetpointGauge::keyPressEvent(QKeyEvent* event) {
  if (StepKey(event->key(), event->modifiers())) return;
  const QString text = event->text();
  // The first character of a number typed on the gauge itself opens the box. Both the point and
  // the current decimal sign are taken.
  if (text.size() == 1 && (text[0].isDigit() || text[0] == QLatin1Char('-') || text[0] == QLatin1Char('.') ||
                           text == ToQString(RadixText()))) {
    StartEntry(text);
    return;
  }
  CValueGauge::keyPressEvent(event);
}

void CSetpointGauge::StartEntry(const QString& first) {
  editing_ = true;
  entryBox_->setText(first);
  // With this reason QLineEdit does not select its text, as it would for Tab; otherwise the second
  // digit would replace the first.
  entryBox_->setFocus(Qt::OtherFocusReason);
  entryBox_->setCursorPosition(static_cast<int>(first.size()));
  UpdateEntryColour();
}

void CSetpointGauge::EndEntry() {
  editing_ = false;
  ShowKeyboardText();
}

bool CSetpointGauge::TypedValue(double& v) const {
  return ParseSetpointText(FromQString(entryBox_->text()), limits_, v);
}

void CSetpointGauge::UpdateEntryColour() {
  double v;
  QPalette pal = entryBox_->palette();
  // Blue means Enter would take the text, red that it would refuse it.
  pal.setColor(QPalette::Text, TypedValue(v) ? QColor(0, 0, 255) : QColor(255, 0, 0));
  entryBox_->setPalette(pal);
}

bool CSetpointGauge::eventFilter(QObject* watched, QEvent* event) {
  if (watched != entryBox_) return CValueGauge::eventFilter(watched, event);
  if (event->type() == QEvent::FocusOut) {
    // Leaving the box any other way than Enter or Tab keeps the setpoint as it was.
    if (editing_) EndEntry();
    // The event goes on to the box, which needs it for its own cursor handling.
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  double v;
  switch (key->key()) {
    case Qt::Key_Escape:
      // Esc throws the typed number away: nothing typed reaches a running drive by accident.
      EndEntry();
      setFocus(Qt::OtherFocusReason);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Only a number within the limits is taken; anything else stays in the box (red).
      if (!TypedValue(v)) {
        QApplication::beep();
        return true;
      }
      // Cleared before the change is reported, so that a SetKeyboardValue made in answer to
      // keyboardEdited can update the box.
      editing_ = false;
      ChangeKeyboard(v);
      setFocus(Qt::OtherFocusReason);
      return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
      // Tab takes a valid number as Enter does, but an invalid one is dropped without a beep and
      // the focus still moves on.
      const bool typed = editing_ && TypedValue(v);
      editing_ = false;
      if (typed) ChangeKeyboard(v);
      EndEntry();
      emit focusMoveRequested(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
      return true;
    }
    default:
      if (StepKey(key->key(), key->modifiers())) {
        // The step starts from the stored setpoint, not from the typed text: with 10 stored and 25
        // half typed, Up gives 10 plus one step.
        editing_ = false;
        ShowKeyboardText();
        return true;
      }
      return false;
  }
}

void CSetpointGauge::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton) return;
  const int y = event->position().toPoint().y();
  const PixelRange area = Area();
  // The grab distance is allowed beyond both ends, so the pointer can still be caught when it
  // stands at a limit.
  if (y < area.top - kPointerGrab || y > area.bottom + kPointerGrab) return;
  if (GrabsPointer(y, PointerY())) {
    dragging_ = true;
    return;
  }
  // A click away from the pointer moves the setpoint by a step and does not jump to the clicked
  // row.
  ChangeKeyboard(keyboard_ + ClickStep(y, PointerY()));
}

void CSetpointGauge::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  // Each move reports a new setpoint, not just the release. Rows beyond the gauge end at the
  // limits through ChangeKeyboard.
  ChangeKeyboard(PixelToValue(limits_, Area(), event->position().toPoint().y()));
}

void CSetpointGauge::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void CSetpointGauge::LayOutBoxes() {
  CValueGauge::LayOutBoxes();
  const int h = LineHeight();
  const int half = width() / 2;
  // At a width of 120 the box starts at 62 and is 56 wide, 2 pixels short of each side of the
  // right half. The max keeps a very narrow gauge from giving a negative width.
  entryBox_->setGeometry(half + 2, 3 * h + 4, std::max(width() - half - 4, 0), h + 6);
}

void CSetpointGauge::PaintExtras(QPainter& p) {
  const int half = width() / 2;
  p.setPen(Qt::black);
  PaintColumnTitle(p, QRect(half, 0, width() - half, height()), secondLabel_, unit_);
  if (Area().Height() <= 0) return;
  // The reference: a line across the gauge, stopping short of the pointer column.
  const int ry = PixelOf(reference_);
  p.setPen(QPen(stale_ ? QColor(128, 128, 128) : QColor(192, 0, 0), 2, stale_ ? Qt::DashLine : Qt::SolidLine));
  // At a width of 120 this ends at 94, just before the pointer's tick, which starts at 96.
  p.drawLine(2, ry, width() - 26, ry);
  // The keyboard setpoint: a raised pointer at the right edge.
  const int ky = PointerY();
  // Nine rows from ky - 4 to ky + 4, so the middle row marks the value.
  const QRect pointer(width() - 21, ky - 4, 20, 9);
  qDrawShadePanel(&p, pointer, palette(), false, 2, &palette().brush(QPalette::Button));
  p.setPen(Qt::black);
  p.drawLine(pointer.left() - 3, ky, pointer.left(), ky);
}

}  // namespace korvane
