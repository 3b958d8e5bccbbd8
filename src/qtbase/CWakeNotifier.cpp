#include "CWakeNotifier.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdint>

namespace korvane {

struct CWakeNotifier::EventFd {
  int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  EventFd() = default;
  EventFd(const EventFd&) = delete;
  EventFd& operator=(const EventFd&) = delete;
  ~EventFd() {
    if (fd >= 0) close(fd);
  }
};

CWakeNotifier::CWakeNotifier(QObject* parent) : QObject(parent), fd_(std::make_shared<EventFd>()) {
  if (fd_->fd < 0) return;
  notifier_ = new QSocketNotifier(fd_->fd, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    // One read takes the sum of every call since the last one.
    uint64_t calls = 0;
    if (read(fd_->fd, &calls, sizeof calls) == static_cast<ssize_t>(sizeof calls)) emit woken();
  });
}

CWakeNotifier::~CWakeNotifier() = default;

std::function<void()> CWakeNotifier::Listener() const {
  return [fd = fd_] {
    if (fd->fd < 0) return;
    const uint64_t one = 1;
    // Fails only when the count would overflow, which still leaves it readable.
    [[maybe_unused]] const ssize_t written = write(fd->fd, &one, sizeof one);
  };
}

}  // namespace korvane
