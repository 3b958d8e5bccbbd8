#include "CEventLoopWaiter.h"

#include <QEventLoop>
#include <QTimer>

namespace korvane {

void CEventLoopWaiter::WaitMs(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool CEventLoopWaiter::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
  bool ok = false;
  // A drive on a fast link answers within a millisecond: looked for soon, then less often
  // (every 5 ms from the fifth look on).
  poll.setTimerType(Qt::PreciseTimer);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) {
      ok = true;
      loop.quit();
    } else if (poll.interval() < 5) {
      poll.setInterval(poll.interval() + 1);
    }
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  poll.start(1);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  return ok || done();
}

IWaiter& EventLoopWaiter() {
  static CEventLoopWaiter waiter;
  return waiter;
}

}  // namespace korvane
