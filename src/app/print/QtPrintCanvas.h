#pragma once
#include <QFont>
#include <QPainter>

#include "ParamPrinter.h"

namespace korvane {

// The print engine's drawing on a QPainter (a printer, a PDF file or a preview page). The
// list pads its columns with spaces, so the font is the system's fixed-pitch font.
class CQtPrintCanvas : public IPrintCanvas {
 public:
  explicit CQtPrintCanvas(QPainter& painter);
  // The font a print uses, sized for the device's resolution.
  static QFont PrintFont();

  PrintMetrics Metrics() const override;
  int TextWidth(const std::string& text) const override;
  void DrawText(int x, int y, const std::string& text) override;
  void DrawLine(int x1, int y1, int x2, int y2) override;

 private:
  QPainter& painter_;
};

}  // namespace korvane
