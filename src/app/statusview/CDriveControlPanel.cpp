/*
 * Draws up to four buttons itself and turns mouse and key input on them into the buttonPressed
 * signal; a text box and an indicator beside them are real child widgets. LayOutControlPanel gives
 * all positions, kept in layout_ and used for both painting and hit testing. Three button numbers,
 * each -1 for none, hold the state: focused_ for the keyboard, mouseDown_ for a held mouse button
 * and flashed_ for a short pressed look. Mouse and keys meet in Press, while ShowPressed changes
 * only the picture and sends nothing.
 */
#include "CDriveControlPanel.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include "CStatusIndicator.h"
#include "MessageIds.h"
#include "QtText.h"
#include "Strings.h"

namespace korvane {

namespace {
QRect ToQRect(const LayoutRect& r) { return QRect(r.x, r.y, r.w, r.h); }
}  // namespace

CDriveControlPanel::CDriveControlPanel(QWidget* parent) : QWidget(parent) {
  setFont(QFont(QStringLiteral("Arial"), 8));
  setFocusPolicy(Qt::StrongFocus);
  statusText_ = new QLineEdit(this);
  statusText_->setObjectName(QStringLiteral("statusText"));
  statusText_->setReadOnly(true);
  // A click on the text must not take the focus away from the buttons, which need it for their
  // keys.
  statusText_->setFocusPolicy(Qt::NoFocus);
  statusText_->setAlignment(Qt::AlignCenter);
  indicator_ = new CStatusIndicator(this);
  indicator_->setObjectName(QStringLiteral("statusIndicator"));
  flashTimer_ = new QTimer(this);
  flashTimer_->setSingleShot(true);
  flashTimer_->setInterval(250);
  connect(flashTimer_, &QTimer::timeout, this, [this] {
    flashed_ = -1;
    update();
  });
}

QSize CDriveControlPanel::sizeHint() const {
  // Room for four text lines plus margins: a font height of 14 gives 70 pixels, while a height of
  // 7 would give 42 and is raised to 44.
  const int h = fontMetrics().height();
  return {400, std::max(4 * h + 14, 44)};
}

void CDriveControlPanel::SetModeButtons(bool present) {
  modeButtons_ = present;
  // The focus must not stay on a button that is no longer drawn, or Enter and Space would still
  // press it. It moves to STOP, which is present in both layouts.
  if (!present && focused_ >= SPEED_MODE) focused_ = STOP;
  layout_ = LayOutControlPanel(width(), height(), modeButtons_);
  // Moves the child widgets to the new layout. Null is allowed because the handler does not use
  // its argument.
  resizeEvent(nullptr);
  update();
}

void CDriveControlPanel::SetReferenceMode(int mode) {
  referenceMode_ = mode;
  update();
}

void CDriveControlPanel::SetStatusText(const QString& text) { statusText_->setText(text); }
QString CDriveControlPanel::StatusText() const { return statusText_->text(); }
void CDriveControlPanel::SetStatusGroup(int group) { indicator_->SetStatusGroup(group); }
int CDriveControlPanel::StatusGroup() const { return indicator_->StatusGroup(); }
void CDriveControlPanel::SetMotorSpeed(double v) { indicator_->SetMotorSpeed(v); }
void CDriveControlPanel::Step() { indicator_->Step(); }

void CDriveControlPanel::ShowPressed(int button) {
  // Callers may pass a mode button the panel does not have at the moment; it is ignored.
  if (button < START || button > TORQUE_MODE || (!modeButtons_ && button >= SPEED_MODE)) return;
  flashed_ = button;
  // Restarts a running timer, so a second press within 250 ms is shown for its full time.
  flashTimer_->start();
  update();
}

bool CDriveControlPanel::IsDrawnPressed(int button) const {
  if (button == mouseDown_ || button == flashed_) return true;
  // A mode button stays latched while the drive is in its mode.
  return modeButtons_ &&
         ((button == SPEED_MODE && referenceMode_ == 0) || (button == TORQUE_MODE && referenceMode_ == 1));
}

QRect CDriveControlPanel::ButtonRect(int button) const {
  if (button < START || button > TORQUE_MODE) return {};
  return ToQRect(layout_.buttons[button]);
}

void CDriveControlPanel::resizeEvent(QResizeEvent*) {
  layout_ = LayOutControlPanel(width(), height(), modeButtons_);
  statusText_->setGeometry(ToQRect(layout_.statusText));
  indicator_->setGeometry(ToQRect(layout_.indicator));
}

QString CDriveControlPanel::Caption(int button) const {
  switch (button) {
    case START: return tr("START");
    case STOP: return tr("STOP") + QLatin1Char('\n') + tr("RESET");
    case SPEED_MODE: return ToQString(LoadString(STR_SPEED_MODE));
    case TORQUE_MODE: return ToQString(LoadString(STR_TORQUE_MODE));
    default: return {};
  }
}

void CDriveControlPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  const int count = modeButtons_ ? 4 : 2;
  for (int b = 0; b < count; ++b) {
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = ButtonRect(b);
    opt.state = QStyle::State_Enabled | (IsDrawnPressed(b) ? QStyle::State_Sunken : QStyle::State_Raised);
    if (hasFocus() && b == focused_) opt.state |= QStyle::State_HasFocus;
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
    QFont f = font();
    f.setBold(b <= STOP);
    p.setFont(f);
    p.setPen(Qt::black);
    // The caption moves one pixel right and down with the sunken button.
    const QRect text = opt.rect.translated(IsDrawnPressed(b) ? QPoint(1, 1) : QPoint());
    p.drawText(text, Qt::AlignCenter, Caption(b));
    if (hasFocus() && b == focused_) {
      p.setPen(QPen(Qt::black, 1, Qt::DotLine));
      // drawRect with a one-pixel pen covers one pixel more than the given width and height, so -5
      // leaves the same 4 pixel margin as on the left: in a button 100 wide the frame runs from 4
      // to 95.
      p.drawRect(opt.rect.adjusted(4, 4, -5, -5));
    }
  }
}

void CDriveControlPanel::Press(int button) {
  focused_ = button;
  update();
  emit buttonPressed(button);
}

void CDriveControlPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int count = modeButtons_ ? 4 : 2;
  for (int b = 0; b < count; ++b) {
    if (!ButtonRect(b).contains(event->position().toPoint())) continue;
    setFocus(Qt::MouseFocusReason);
    mouseDown_ = b;
    Press(b);  // on the press, not the release
    return;
  }
}

void CDriveControlPanel::mouseReleaseEvent(QMouseEvent*) {
  // Clears the pressed look wherever the mouse is let go; the command went out on the press.
  mouseDown_ = -1;
  update();
}

void CDriveControlPanel::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
      focused_ >= 0) {
    // A held key sends one command. The repeats are still consumed here, so they do not travel on
    // to the parent.
    if (!event->isAutoRepeat()) {
      ShowPressed(focused_);
      Press(focused_);
    }
    return;
  }
  QWidget::keyPressEvent(event);
}

bool CDriveControlPanel::focusNextPrevChild(bool next) {
  const int n = NextPanelButton(focused_, !next, modeButtons_);
  // No further button on this side. The window is asked to move the focus, and true is returned
  // either way so that Qt does not also apply its own tab order.
  if (n < 0) {
    emit focusLeaveRequested(!next);
    return true;
  }
  focused_ = n;
  update();
  return true;
}

void CDriveControlPanel::Enter(bool backwards) {
  focused_ = EntryPanelButton(backwards, modeButtons_);
  setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  update();
}

void CDriveControlPanel::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // Only the first focus picks a button; later ones return to the button used last. Enter sets
  // focused_ itself before it asks for the focus.
  if (focused_ < 0) focused_ = EntryPanelButton(event->reason() == Qt::BacktabFocusReason, modeButtons_);
  update();
  emit focused();
}

void CDriveControlPanel::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // The release may go elsewhere once the focus is lost, so the button must not stay drawn as
  // held.
  mouseDown_ = -1;
  update();
  emit focusLeft();
}

}  // namespace korvane
