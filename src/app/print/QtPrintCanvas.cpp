/*
 * Puts the print engine's text and lines on a borrowed QPainter. Sizes are measured with the
 * painter's current font on its own device, so layout and drawing share the same pixel units.
 */
#include "QtPrintCanvas.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPaintDevice>

#include "QtText.h"

namespace korvane {

CQtPrintCanvas::CQtPrintCanvas(QPainter& painter) : painter_(painter) {}

QFont CQtPrintCanvas::PrintFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSizeF(9.0);
  return font;
}

PrintMetrics CQtPrintCanvas::Metrics() const {
  const QFontMetrics fm(painter_.font(), painter_.device());
  PrintMetrics m;
  // At least 1, like the average width below, so that dividing by either cannot be a division by
  // zero.
  m.lineHeight = std::max(1, fm.lineSpacing());
  m.averageWidth = std::max(1, fm.averageCharWidth());
  m.pageWidth = painter_.device()->width();
  m.pageHeight = painter_.device()->height();
  m.dotsPerInchX = painter_.device()->logicalDpiX();
  return m;
}

int CQtPrintCanvas::TextWidth(const std::string& text) const {
  return QFontMetrics(painter_.font(), painter_.device()).horizontalAdvance(ToQString(text));
}

void CQtPrintCanvas::DrawText(int x, int y, const std::string& text) {
  // y is the top of the line, as the layout counts lines; Qt draws on the baseline.
  const QFontMetrics fm(painter_.font(), painter_.device());
  // With an ascent of 12, a line whose top is at 100 gets its baseline at 112.
  painter_.drawText(QPoint(x, y + fm.ascent()), ToQString(text));
}

void CQtPrintCanvas::DrawLine(int x1, int y1, int x2, int y2) { painter_.drawLine(x1, y1, x2, y2); }

}  // namespace korvane
