/*
 * Paints a bar gauge by hand and leaves only the number to a child line edit. Setters that affect
 * the scale or the number format go through LimitsChanged, which limits the stored value again and
 * asks for new layout and paint. SetValue takes a shorter way and repaints just the rows the bar
 * end moved across. Scale geometry comes from the limits, the widget height and the font's line
 * height, through Area and PixelOf, so painting and partial updates agree on the pixel rows.
 * Derived gauges add a second column through the virtual methods.
 */
#include "CValueGauge.h"

#include <QtWidgets/qdrawutil.h>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "NumericLocale.h"
#include "QtText.h"

namespace korvane {

CValueGauge::CValueGauge(QWidget* parent) : QWidget(parent) {
  setFont(QFont(QStringLiteral("Arial"), 8));
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(false);
  valueBox_ = new QLineEdit(this);
  valueBox_->setObjectName(QStringLiteral("valueBox"));
  valueBox_->setReadOnly(true);
  // The gauge itself takes the focus, so that its focus signals and dotted frame work; the box
  // must not take it on a click.
  valueBox_->setFocusPolicy(Qt::NoFocus);
  valueBox_->setAlignment(Qt::AlignRight);
  valueBox_->setText(Format(value_));
}

void CValueGauge::SetLabel(const QString& label) {
  label_ = label;
  update();
}

void CValueGauge::SetUnit(const QString& unit) {
  unit_ = unit;
  update();
}

void CValueGauge::SetNumberFormat(const std::string& format) {
  format_ = format;
  valueBox_->setText(Format(value_));
  LimitsChanged();
}

void CValueGauge::SetLimitType(int limitType) {
  // Anything other than the upper-only type counts as upper and lower.
  limits_.limitType = limitType == kGaugeUpperOnly ? kGaugeUpperOnly : kGaugeUpperAndLower;
  LimitsChanged();
}

void CValueGauge::SetDirection(int direction) {
  // An unknown direction falls back to both.
  limits_.direction = direction == kDirectionForward || direction == kDirectionReverse ? direction : kDirectionBoth;
  LimitsChanged();
}

void CValueGauge::SetMinimum(double v) {
  limits_.SetMin(v);
  LimitsChanged();
}

void CValueGauge::SetMaximum(double v) {
  limits_.SetMax(v);
  LimitsChanged();
}

void CValueGauge::SetShowNumber(bool show) {
  showNumber_ = show;
  valueBox_->setVisible(show);
}

// The limited value replaces the stored one, so what a narrower range changed doesn't come back
// when the range widens again; that takes a new SetValue. The size hint is announced as changed
// because it depends on the width of the scale's end numbers.
void CValueGauge::LimitsChanged() {
  value_ = LimitGaugeValue(limits_, value_);
  valueBox_->setText(Format(value_));
  updateGeometry();
  update();
}

void CValueGauge::SetValue(double v) {
  const double shown = LimitGaugeValue(limits_, v);
  // Compares after limiting, so a reading that moves only beyond the limits causes no repaint.
  if (shown == value_) return;
  // Only the band between the old and the new bar end needs painting.
  const int a = PixelOf(value_), b = PixelOf(shown);
  value_ = shown;
  valueBox_->setText(Format(value_));
  // One extra row on each side covers the edges: bar ends at rows 100 and 80 repaint rows 79 to
  // 101. The full width is needed because the ticks beside the bar change colour with it.
  update(QRect(0, std::min(a, b) - 1, width(), std::abs(a - b) + 3));
}

void CValueGauge::SetStale(bool stale) {
  if (stale == stale_) return;
  stale_ = stale;
  // A disabled box shows its number in the palette's grey.
  valueBox_->setEnabled(!stale);
  update();
}

QString CValueGauge::Format(double v) const {
  return ToQString(FormatDouble(format_.empty() ? "%g" : format_.c_str(), v));
}

int CValueGauge::LineHeight() const { return fontMetrics().height(); }

PixelRange CValueGauge::Area() const { return ScaleArea(height(), LineHeight()); }

int CValueGauge::PixelOf(double v) const { return ValueToPixel(limits_, Area(), v); }

QSize CValueGauge::sizeHint() const {
  const GaugeScaleEnds ends = ScaleEnds(limits_);
  const QFontMetrics fm = fontMetrics();
  return {PreferredGaugeWidth(fm.horizontalAdvance(Format(ends.bottom)), fm.horizontalAdvance(Format(ends.top)),
                              IsSetpointGauge()),
          kGaugePreferredHeight};
}

// Leaves room at the left for the wider of the two end numbers, but at most half the gauge, and
// keeps right at least 4 pixels beyond left. With a width of 100, numbers 30 wide and no extra
// column, the bar runs from 40 to 96.
QRect CValueGauge::BarRect() const {
  const GaugeScaleEnds ends = ScaleEnds(limits_);
  const QFontMetrics fm = fontMetrics();
  const int numbers = std::max(fm.horizontalAdvance(Format(ends.bottom)), fm.horizontalAdvance(Format(ends.top)));
  const PixelRange area = Area();
  const int left = std::min(numbers + 10, width() / 2);
  const int right = std::max(left + 4, width() - 4 - ExtraColumn());
  return QRect(QPoint(left, area.top), QPoint(right, area.bottom));
}

void CValueGauge::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOutBoxes();
}

void CValueGauge::LayOutBoxes() {
  const int h = LineHeight();
  const int columnWidth = IsSetpointGauge() ? width() / 2 : width();
  // Sits below the two title lines and the unit line of PaintColumnTitle. With a line height of 14
  // the unit's row ends at 43 and the box starts at 46.
  valueBox_->setGeometry(2, 3 * h + 4, std::max(columnWidth - 4, 0), h + 6);
}

void CValueGauge::PaintColumnTitle(QPainter& p, const QRect& column, const QString& title, const QString& unit) {
  const int h = LineHeight();
  const QFontMetrics fm = fontMetrics();
  const bool wrap = fm.horizontalAdvance(title) > column.width();
  // Aligned to the bottom of two lines, so a title that fits on one line stands directly above the
  // unit.
  p.drawText(QRect(column.x(), 1, column.width(), 2 * h),
             Qt::AlignHCenter | Qt::AlignBottom | (wrap ? Qt::TextWordWrap : 0), title);
  p.drawText(QRect(column.x(), 1 + 2 * h, column.width(), h), Qt::AlignHCenter | Qt::AlignTop, unit);
}

void CValueGauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  p.setPen(Qt::black);
  const int columnWidth = IsSetpointGauge() ? width() / 2 : width();
  PaintColumnTitle(p, QRect(0, 0, columnWidth, height()), label_, unit_);

  const QRect bar = BarRect();
  const PixelRange area = Area();
  // When the gauge is too low for a scale, only the titles, the extras and the focus frame are
  // painted.
  if (area.Height() > 0) {
    qDrawShadePanel(&p, bar.adjusted(-2, -2, 2, 2), palette(), true, 2);
    const int zero = ZeroLine(limits_, area);
    const int end = PixelOf(value_);
    // Ticks, with every second one labelled against the bar.
    const GaugeScaleEnds ends = ScaleEnds(limits_);
    const double step = TickStep(ends.Span(), area.Height(), LineHeight());
    const std::vector<double> ticks = TickValues(ends, step);
    const QFontMetrics fm = fontMetrics();
    for (double t : ticks) {
      const int y = ValueToPixel(limits_, area, t);
      // Ticks beside the filled part are green; an empty bar has none, not even at zero.
      const bool onBar = y >= std::min(zero, end) && y <= std::max(zero, end) && zero != end;
      p.setPen(onBar ? QColor(0, 160, 0) : Qt::gray);
      p.drawLine(bar.left() - 6, y, bar.left() - 3, y);
      // Counts the steps from zero, so labels stay on even multiples whatever the scale's ends:
      // with a step of 10, 20 is labelled and 30 isn't. Rounding absorbs floating-point error in
      // t.
      const long index = std::lround(t / step);
      if (index % 2 == 0) {
        p.setPen(Qt::black);
        const QString text = Format(t);
        p.drawText(QRect(0, y - fm.height() / 2, bar.left() - 8, fm.height()), Qt::AlignRight | Qt::AlignVCenter, text);
      }
    }
    p.setPen(Qt::gray);
    for (int y : {ValueToPixel(limits_, area, ends.top), ValueToPixel(limits_, area, ends.bottom)})
      p.drawLine(bar.left(), y, bar.right(), y);
    if (end != zero) {
      // The value may lie on either side of zero, so the two rows are put in order first.
      const QRect filled(QPoint(bar.left(), std::min(zero, end)), QPoint(bar.right(), std::max(zero, end)));
      if (stale_) {
        p.fillRect(filled, QColor(200, 200, 200));
        p.fillRect(filled, QBrush(QColor(128, 128, 128), Qt::BDiagPattern));
      } else {
        p.fillRect(filled, QColor(0, 0, 128));
      }
    }
    p.setPen(Qt::black);
    // Drawn after the bar so that the fill doesn't cover the zero line.
    p.drawLine(0, zero, width() - 1, zero);
  }
  PaintExtras(p);
  if (hasFocus()) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    // A one-pixel outline reaches one pixel past the rectangle's size, so it is shrunk to stay
    // inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void CValueGauge::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
  emit focused();
}

void CValueGauge::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
  emit focusLeft();
}

// Returning true tells Qt that the key is dealt with, so Qt doesn't move the focus itself; whoever
// receives the signal has to do it.
bool CValueGauge::focusNextPrevChild(bool next) {
  emit focusMoveRequested(!next);
  return true;
}

}  // namespace korvane
