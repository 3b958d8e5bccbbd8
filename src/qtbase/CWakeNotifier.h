#pragma once
#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace korvane {

// Brings a wake-up from any thread to the thread of this object: Listener() gives a function
// that another thread (a channel's worker) may call at any time, also after this object is
// gone, and each call makes woken() be emitted here through the event loop (an eventfd
// watched by a QSocketNotifier). Calls made before the event loop turns are emitted once.
// Without an eventfd the listener does nothing and woken() never comes.
class CWakeNotifier : public QObject {
  Q_OBJECT

 public:
  explicit CWakeNotifier(QObject* parent = nullptr);
  ~CWakeNotifier() override;

  std::function<void()> Listener() const;

 signals:
  void woken();

 private:
  struct EventFd;
  std::shared_ptr<EventFd> fd_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace korvane
