#pragma once
#include <QApplication>
#include <QString>
#include <QTimer>
#include <functional>
#include <ostream>

// Failed comparisons of texts print the text, not its UTF-16 code units.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace korvane::test {

// Acts on the first popup menu or modal dialog that shows up while a test's call runs its
// own event loop (QMenu::exec, QDialog::exec). Polls for a bounded time; a widget that
// never shows up leaves `Seen()` false and the timer stops by itself.
class WidgetWatch {
 public:
  enum EKind { POPUP, MODAL };
  WidgetWatch(EKind kind, std::function<void(QWidget*)> act) : kind_(kind), act_(std::move(act)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  bool Seen() const { return seen_; }

 private:
  void Poll() {
    QWidget* w = kind_ == POPUP ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
    if (w) {
      timer_.stop();
      seen_ = true;
      act_(w);
      return;
    }
    if (++polls_ >= 300) timer_.stop();
  }

  EKind kind_;
  std::function<void(QWidget*)> act_;
  QTimer timer_;
  int polls_ = 0;
  bool seen_ = false;
};

}  // namespace korvane::test
