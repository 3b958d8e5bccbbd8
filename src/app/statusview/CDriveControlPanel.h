#pragma once
#include <QWidget>
#include <array>

#include "GaugeMath.h"

class QLineEdit;
class QTimer;

namespace korvane {

class CStatusIndicator;

// The buttons that run the drive (START, STOP/RESET and, when the drive has them, Speed Mode
// and Torque Mode), the drive-status text and the status indicator. The buttons are drawn by
// the panel; a button acts as soon as it is pressed.
class CDriveControlPanel : public QWidget {
  Q_OBJECT

 public:
  enum EButton { START = 0, STOP = 1, SPEED_MODE = 2, TORQUE_MODE = 3 };

  explicit CDriveControlPanel(QWidget* parent = nullptr);

  void SetModeButtons(bool present);
  bool HasModeButtons() const { return modeButtons_; }
  void SetReferenceMode(int mode);
  int ReferenceMode() const { return referenceMode_; }
  void SetStatusText(const QString& text);
  QString StatusText() const;
  void SetStatusGroup(int group);
  int StatusGroup() const;
  void SetMotorSpeed(double v);
  // A command given from the menu or keyboard shows its button pressed for 250 ms.
  void ShowPressed(int button);
  // Whether a button is still shown pressed by ShowPressed.
  bool IsShowingPress() const { return flashed_ >= 0; }
  // One 100 ms animation step.
  void Step();
  // Focus arrives from the window: forwards on the first button, backwards on the last.
  void Enter(bool backwards);

  int FocusedButton() const { return focused_; }
  bool IsDrawnPressed(int button) const;
  QRect ButtonRect(int button) const;
  CStatusIndicator* Indicator() const { return indicator_; }
  QSize sizeHint() const override;

 signals:
  void buttonPressed(int button);
  void focused();
  void focusLeft();
  // Tab past the first or last button: the window moves the focus on.
  void focusLeaveRequested(bool backwards);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void Press(int button);
  QString Caption(int button) const;

  bool modeButtons_ = true;
  int referenceMode_ = 0;
  int focused_ = -1;
  int mouseDown_ = -1;
  int flashed_ = -1;
  QTimer* flashTimer_ = nullptr;
  QLineEdit* statusText_ = nullptr;
  CStatusIndicator* indicator_ = nullptr;
  PanelLayout layout_;
};

}  // namespace korvane
