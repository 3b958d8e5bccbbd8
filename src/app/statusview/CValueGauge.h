#pragma once
#include <QWidget>
#include <string>

#include "GaugeMath.h"

class QLineEdit;

namespace korvane {

// A vertical bar gauge for one value: label and unit at the top, the value in a read-only
// box, a scale with ticks and the bar from the zero line to the value.
class CValueGauge : public QWidget {
  Q_OBJECT

 public:
  explicit CValueGauge(QWidget* parent = nullptr);

  void SetLabel(const QString& label);
  void SetUnit(const QString& unit);
  void SetNumberFormat(const std::string& format);
  void SetLimitType(int limitType);
  void SetDirection(int direction);
  void SetMinimum(double v);
  void SetMaximum(double v);
  void SetShowNumber(bool show);
  void SetValue(double v);
  // The value shown is the last one read before the drive went silent: bar and number are
  // greyed (the bar hatched) so that it never passes for a live one.
  void SetStale(bool stale);

  double Value() const { return value_; }
  bool IsStale() const { return stale_; }
  const GaugeLimits& Limits() const { return limits_; }
  QString Label() const { return label_; }
  virtual bool IsSetpointGauge() const { return false; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {20, 20}; }
  // The bar's column inside the gauge, for tests and the painting.
  QRect BarRect() const;
  // Pixel row of a value on this gauge's scale.
  int PixelOf(double v) const;

 signals:
  void focused();
  void focusLeft();
  // Tab or Shift+Tab on the gauge: the window moves the focus on.
  void focusMoveRequested(bool backwards);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;

  virtual void LayOutBoxes();
  virtual void PaintExtras(QPainter&) {}
  virtual void LimitsChanged();
  QString Format(double v) const;
  int LineHeight() const;
  PixelRange Area() const;
  // Width of the setpoint column at the right (0 on a plain gauge).
  virtual int ExtraColumn() const { return 0; }
  void PaintColumnTitle(QPainter& p, const QRect& column, const QString& title, const QString& unit);

  QString label_, unit_;
  std::string format_;
  GaugeLimits limits_;
  double value_ = 0.0;
  bool showNumber_ = true;
  bool stale_ = false;
  QLineEdit* valueBox_ = nullptr;
};

}  // namespace korvane
