/*
 * Draws the drive's status as a cross, a square, an arrow or two bars, chosen by the status group;
 * other groups draw nothing. SetStatusGroup selects the symbol, and Step advances the position and
 * blinking held in state_, which paintEvent reads.
 */
#include "CStatusIndicator.h"

#include <QPainter>
#include <QPainterPath>

namespace korvane {

CStatusIndicator::CStatusIndicator(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void CStatusIndicator::SetStatusGroup(int group) {
  // Returning early keeps repeated reports of one group from restarting the blink.
  if (group == state_.group) return;
  state_.group = group;
  state_.blink = 0;
  update();
}

void CStatusIndicator::Step() {
  const int before = state_.position;
  const bool shown = state_.SymbolVisible();
  state_.Step(width());
  // Repaints only when the position or the symbol's visibility changed.
  if (before != state_.position || shown != state_.SymbolVisible()) update();
}

void CStatusIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  if (!state_.SymbolVisible()) return;
  p.setRenderHint(QPainter::Antialiasing);
  // Symbol size is held between 4 and 24: a height of 20 gives 16.
  const int s = std::max(std::min(height() - 4, 24), 4);
  const int cy = height() / 2;
  const QColor red(220, 0, 0), blue(0, 0, 200);
  switch (state_.group) {
    case 0: {
      const int cx = width() / 2;
      p.setPen(QPen(red, 3));
      p.drawLine(cx - s / 2, cy - s / 2, cx + s / 2, cy + s / 2);
      p.drawLine(cx - s / 2, cy + s / 2, cx + s / 2, cy - s / 2);
      break;
    }
    case 1: p.fillRect(QRect(width() / 2 - s / 2, cy - s / 2, s, s), blue); break;
    case 2:
    case 3: {
      // The arrow points the way the motor turns; it stands still pointing right at zero.
      const int x = state_.position;
      // Mirrors the arrow around x: with s 16 and x 50 the tip is at 58, or 42 for a negative
      // speed.
      const int dir = state_.speed < 0 ? -1 : 1;
      QPainterPath arrow;
      arrow.moveTo(x + dir * s / 2, cy);
      arrow.lineTo(x - dir * s / 2, cy - s / 2);
      arrow.lineTo(x - dir * s / 2, cy + s / 2);
      arrow.closeSubpath();
      p.fillPath(arrow, state_.group == 2 ? blue : red);
      break;
    }
    case 4: {
      const int cx = width() / 2;
      p.fillRect(QRect(cx - s / 2, cy - s / 2, s / 3, s), red);
      p.fillRect(QRect(cx + s / 2 - s / 3, cy - s / 2, s / 3, s), red);
      break;
    }
    default: break;
  }
}

}  // namespace korvane
