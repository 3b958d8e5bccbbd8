#pragma once
#include "CValueGauge.h"

namespace korvane {

// A speed or torque gauge that also shows the reference and shows and edits the keyboard
// setpoint: keys, a typed number in the entry box, or the mouse on the pointer.
class CSetpointGauge : public CValueGauge {
  Q_OBJECT

 public:
  explicit CSetpointGauge(QWidget* parent = nullptr);

  void SetSecondLabel(const QString& label);
  void SetKeyboardValue(double v);
  // The setpoint as the window may send it (within ±400).
  double KeyboardValue() const;
  void SetReferenceValue(double v);
  double ReferenceValue() const { return reference_; }
  bool IsSetpointGauge() const override { return true; }
  QSize sizeHint() const override;
  QLineEdit* EntryBox() const { return entryBox_; }
  bool IsEditing() const { return editing_; }
  // Pixel row of the keyboard pointer.
  int PointerY() const { return PixelOf(keyboard_); }

 signals:
  // The user changed the setpoint.
  void keyboardEdited(double value);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void LayOutBoxes() override;
  void PaintExtras(QPainter& p) override;
  void LimitsChanged() override;
  int ExtraColumn() const override { return kSetpointExtraWidth; }

 private:
  bool StepKey(int key, Qt::KeyboardModifiers modifiers);
  void ChangeKeyboard(double v);
  void ShowKeyboardText();
  void StartEntry(const QString& first);
  void EndEntry();
  void UpdateEntryColour();
  // The typed number when it is one within the limits.
  bool TypedValue(double& v) const;

  QString secondLabel_;
  double keyboard_ = 0.0;
  double reference_ = 0.0;
  bool dragging_ = false;
  bool editing_ = false;
  QLineEdit* entryBox_ = nullptr;
};

}  // namespace korvane
