#include "CommsChannel.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace korvane {

namespace {
constexpr auto kIdleWait = std::chrono::milliseconds(100);
// Longer than any link takes to open or fail (a connect or a connection check with its retry),
// so that the channel's state is known when its constructor returns.
constexpr auto kStartWait = std::chrono::milliseconds(5000);
// How long a side keeps watching for the other before it goes to sleep. Long enough to cover
// a caller that takes an answer and queues the next request, short enough not to matter when
// the channel is idle.
constexpr auto kSpinWait = std::chrono::microseconds(60);

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}
}  // namespace

CCommsChannel::CCommsChannel(const CCommsSettings& settings, LinkWait linkWait)
    : settings_(settings.Clone()), linkWait_(std::move(linkWait)) {}

CCommsChannel::~CCommsChannel() { StopWorker(); }

bool CCommsChannel::QueueRequest(const CCommsRequest& request, int position) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!connected_) return false;
  Entry entry{nextEntryId_++, request};
  entry.request.status = COMMS_PENDING;
  ++pendingByOwner_[entry.request.owner];
  ++pendingTotal_;
  if (position == 1) {
    queue_.push_front(std::move(entry));
  } else {
    queue_.push_back(std::move(entry));
  }
  queued_.fetch_add(1, std::memory_order_release);
  // A transfer queues thousands of requests while the worker is busy: wake it only when it
  // sleeps.
  if (workerSleeping_) changed_.notify_all();
  return true;
}

int CCommsChannel::TakeResult(int owner, CCommsRequest& request, bool remove) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!connected_) return -1;
  auto it = std::find_if(queue_.begin(), queue_.end(), [owner](const Entry& e) {
    return e.request.owner == owner && e.request.status != COMMS_PENDING;
  });
  if (it == queue_.end()) return 0;
  request = it->request;
  if (remove) queue_.erase(it);
  return 1;
}

int CCommsChannel::CountPending(int owner) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (owner == 0) return pendingTotal_;
  const auto it = pendingByOwner_.find(owner);
  return it == pendingByOwner_.end() ? 0 : it->second;
}

void CCommsChannel::CountOut(const Entry& entry) {
  if (entry.request.status != COMMS_PENDING) return;
  const auto it = pendingByOwner_.find(entry.request.owner);
  if (it != pendingByOwner_.end() && --it->second == 0) pendingByOwner_.erase(it);
  --pendingTotal_;
}

void CCommsChannel::RemoveRequests(int owner) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (owner == 0) {
    queue_.clear();
    pendingByOwner_.clear();
    pendingTotal_ = 0;
    return;
  }
  std::erase_if(queue_, [&](const Entry& e) {
    if (e.request.owner != owner) return false;
    CountOut(e);
    return true;
  });
}

bool CCommsChannel::HasResult(int owner) const {
  return std::any_of(queue_.begin(), queue_.end(),
                     [owner](const Entry& e) { return e.request.owner == owner && e.request.status != COMMS_PENDING; });
}

bool CCommsChannel::SpinUntilChanged(const std::atomic<uint64_t>& counter, uint64_t seen) {
  const auto end = std::chrono::steady_clock::now() + kSpinWait;
  for (int i = 0;; ++i) {
    if (counter.load(std::memory_order_acquire) != seen) return true;
    CpuRelax();
    if ((i & 63) == 63 && std::chrono::steady_clock::now() >= end) return false;
  }
}

bool CCommsChannel::WaitForResult(int owner, std::chrono::microseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  uint64_t seen;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!connected_) return false;
    if (HasResult(owner)) return true;
    seen = completed_.load(std::memory_order_acquire);
  }
  if (SpinUntilChanged(completed_, seen)) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (HasResult(owner)) return true;
  }
  std::unique_lock<std::recursive_mutex> lock(lock_);
  ++resultWaiters_;
  const bool got = changed_.wait_until(lock, end, [&] { return !connected_ || HasResult(owner); }) && connected_;
  --resultWaiters_;
  return got;
}

int CCommsChannel::NewClientId() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return ++lastClientId_;
}

bool CCommsChannel::IsConnected() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return connected_;
}

bool CCommsChannel::OpenLink() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  connected_ = true;
  changed_.notify_all();
  return true;
}

void CCommsChannel::CloseLink() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  connected_ = false;
  changed_.notify_all();
}

void CCommsChannel::StartWorker() {
  std::unique_lock<std::recursive_mutex> lock(lock_);
  stopRequested_ = false;
  workerDone_ = false;
  linkTried_ = false;
  abort_ = false;
  try {
    worker_ = std::thread(&CCommsChannel::WorkerMain, this);
  } catch (const std::system_error&) {
    workerDone_ = true;  // no thread: the channel stays not connected
    return;
  }
  // The first request follows at once: it is accepted only if the link is up by then.
  if (linkWait_) {
    lock.unlock();
    linkWait_(
        [this] {
          std::lock_guard<std::recursive_mutex> guard(lock_);
          return linkTried_ || workerDone_;
        },
        static_cast<int>(kStartWait.count()));
    return;
  }
  changed_.wait_for(lock, kStartWait, [this] { return linkTried_ || workerDone_; });
}

void CCommsChannel::RequestStop() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Set even while not connected: a worker still opening its link must not go on to serve.
  stopRequested_ = true;
  // Whatever the worker is waiting for was asked by a caller that is gone: the outcome would
  // be dropped, so there is no point in waiting out a silent drive.
  abort_ = true;
  changed_.notify_all();
}

bool CCommsChannel::WorkerEnded() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return workerDone_;
}

void CCommsChannel::StopWorker() {
  if (!worker_.joinable()) return;
  RequestStop();
  worker_.join();
}

void CCommsChannel::WorkerMain() {
  if (!OpenLink()) {
    CloseLink();
    std::lock_guard<std::recursive_mutex> guard(lock_);
    linkTried_ = true;
    workerDone_ = true;
    changed_.notify_all();
    return;
  }
  std::unique_lock<std::recursive_mutex> lock(lock_);
  linkTried_ = true;
  changed_.notify_all();
  for (;;) {
    if (stopRequested_) {
      CloseLink();
      break;
    }
    auto next =
        std::find_if(queue_.begin(), queue_.end(), [](const Entry& e) { return e.request.status == COMMS_PENDING; });
    if (next == queue_.end()) {
      // A caller taking answers one at a time queues its next request within moments: watch
      // for it before sleeping. Woken early by a new request or a stop.
      const uint64_t seen = queued_.load(std::memory_order_acquire);
      lock.unlock();
      const bool more = SpinUntilChanged(queued_, seen);
      lock.lock();
      if (!more && !stopRequested_ && queued_.load(std::memory_order_acquire) == seen) {
        workerSleeping_ = true;
        changed_.wait_for(lock, kIdleWait);
        workerSleeping_ = false;
      }
      continue;
    }
    const uint64_t id = next->id;
    CCommsRequest work = next->request;
    lock.unlock();
    const int status = Execute(work);
    lock.lock();
    // The outcome belongs to the very request executed, if it is still queued; a request
    // removed meanwhile drops it.
    auto done = std::find_if(queue_.begin(), queue_.end(), [&](const Entry& e) {
      return e.id == id && e.request.owner == work.owner && e.request.tag == work.tag &&
             e.request.status == COMMS_PENDING;
    });
    if (done != queue_.end()) {
      if (status != COMMS_PENDING) CountOut(*done);  // a link never answers "pending"
      done->request.status = status;
      if (work.isRead && status == COMMS_OK) done->request.value = work.value;
      completed_.fetch_add(1, std::memory_order_release);
      if (resultWaiters_ > 0) changed_.notify_all();
    }
  }
  workerDone_ = true;
  changed_.notify_all();
}

}  // namespace korvane
