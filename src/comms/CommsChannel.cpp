#include "CommsChannel.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace korvane {

namespace {
constexpr auto kIdleWait = std::chrono::milliseconds(100);
constexpr auto kStartWait = std::chrono::milliseconds(500);
constexpr auto kStopWait = std::chrono::milliseconds(5000);
}  // namespace

CCommsChannel::CCommsChannel(const CCommsSettings& settings) : settings_(settings.Clone()) {}

CCommsChannel::~CCommsChannel() { StopWorker(); }

bool CCommsChannel::QueueRequest(const CCommsRequest& request, int position) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!connected_) return false;
  Entry entry{nextEntryId_++, request};
  entry.request.status = COMMS_PENDING;
  if (position == 1) {
    queue_.push_front(std::move(entry));
  } else {
    queue_.push_back(std::move(entry));
  }
  changed_.notify_all();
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
  return static_cast<int>(std::count_if(queue_.begin(), queue_.end(), [owner](const Entry& e) {
    return e.request.status == COMMS_PENDING && (owner == 0 || e.request.owner == owner);
  }));
}

void CCommsChannel::RemoveRequests(int owner) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (owner == 0) {
    queue_.clear();
    return;
  }
  std::erase_if(queue_, [owner](const Entry& e) { return e.request.owner == owner; });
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
  abort_ = false;
  try {
    worker_ = std::thread(&CCommsChannel::WorkerMain, this);
  } catch (const std::system_error&) {
    workerDone_ = true;  // no thread: the channel stays not connected
    return;
  }
  // Gives a quick link the chance to come up before the first request; the outcome shows
  // later as accepted or refused requests.
  changed_.wait_for(lock, kStartWait, [this] { return connected_ || workerDone_; });
}

void CCommsChannel::StopWorker() {
  if (!worker_.joinable()) return;
  {
    std::unique_lock<std::recursive_mutex> lock(lock_);
    // Set even while not connected: a worker still opening its link must not go on to serve.
    stopRequested_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, kStopWait, [this] { return workerDone_; });
  }
  abort_ = true;
  worker_.join();
}

void CCommsChannel::WorkerMain() {
  if (!OpenLink()) {
    CloseLink();
    std::lock_guard<std::recursive_mutex> guard(lock_);
    workerDone_ = true;
    changed_.notify_all();
    return;
  }
  std::unique_lock<std::recursive_mutex> lock(lock_);
  for (;;) {
    if (stopRequested_) {
      CloseLink();
      break;
    }
    auto next = std::find_if(queue_.begin(), queue_.end(),
                             [](const Entry& e) { return e.request.status == COMMS_PENDING; });
    if (next == queue_.end()) {
      // Woken early by a new request or a stop.
      changed_.wait_for(lock, kIdleWait);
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
      done->request.status = status;
      if (work.isRead && status == 0) done->request.value = work.value;
    }
  }
  workerDone_ = true;
  changed_.notify_all();
}

}  // namespace korvane
