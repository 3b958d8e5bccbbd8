#pragma once
#include <QWidget>

#include "GaugeMath.h"

namespace korvane {

// A symbol for the drive's status group: a blinking red cross (not connected), a blue square
// (off), a blue arrow moving with the motor (running; red while limiting), two blinking red
// bars (fault), nothing for a status in no group.
class CStatusIndicator : public QWidget {
  Q_OBJECT

 public:
  explicit CStatusIndicator(QWidget* parent = nullptr);

  void SetStatusGroup(int group);
  int StatusGroup() const { return state_.group; }
  void SetMotorSpeed(double v) { state_.SetMotorSpeed(v); }
  // One 100 ms animation step.
  void Step();
  const IndicatorState& State() const { return state_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  IndicatorState state_;
};

}  // namespace korvane
