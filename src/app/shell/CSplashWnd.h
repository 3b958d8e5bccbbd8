#pragma once
#include <QPointer>
#include <QWidget>

#include "CDib.h"

namespace korvane {

// The distributor's splash picture, shown once while the program starts: gone after
// 750 ms or at the first key or mouse button anywhere in the program (that input is
// swallowed).
class CSplashWnd : public QWidget {
  Q_OBJECT
 public:
  // Shows the picture over `owner` if it loads; null when there is none.
  static CSplashWnd* ShowSplash(const QString& bitmapPath, QWidget* owner);
  static CSplashWnd* Current();
  ~CSplashWnd() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  explicit CSplashWnd(QWidget* owner);
  void HideSplash();

  CDib dib_;
  int timer_ = 0;
  QPointer<QWidget> owner_;
};

}  // namespace korvane
