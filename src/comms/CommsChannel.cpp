#include "CommsChannel.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "DataTypePacking.h"
#include "ReadBlocks.h"

namespace korvane {

namespace {
constexpr auto kIdleWait = std::chrono::milliseconds(100);
// Longer than any link takes to open or fail (a connect or a connection check with its retry),
// so that the channel's state is known when its constructor returns.
constexpr auto kStartWait = std::chrono::milliseconds(5000);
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
  // A transfer queues thousands of requests while the worker is busy: wake it only when it
  // sleeps.
  if (workerSleeping_) changed_.notify_all();
  return true;
}

CCommsChannel::Queue::iterator CCommsChannel::FindResult(int owner) {
  bool pendingAhead = false;
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->request.owner != owner) continue;
    if (it->request.status == COMMS_PENDING) {
      pendingAhead = true;
    } else if (!(it->early && pendingAhead)) {
      return it;
    }
  }
  return queue_.end();
}

int CCommsChannel::TakeResult(int owner, CCommsRequest& request, bool remove) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!connected_) return -1;
  auto it = FindResult(owner);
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
  if (it != pendingByOwner_.end() && --it->second == 0) {
    pendingByOwner_.erase(it);
    TellIdle(entry.request.owner);
  }
  --pendingTotal_;
}

void CCommsChannel::TellIdle(int owner) {
  const auto listener = idleListeners_.find(owner);
  if (listener != idleListeners_.end()) listener->second();
}

void CCommsChannel::SetIdleListener(int owner, std::function<void()> listener) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!listener) {
    idleListeners_.erase(owner);
    return;
  }
  // Told at once when the owner is idle already: its last request may have completed before
  // the listener came.
  if (pendingByOwner_.find(owner) == pendingByOwner_.end()) listener();
  idleListeners_[owner] = std::move(listener);
}

void CCommsChannel::RemoveRequests(int owner) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (owner == 0) {
    queue_.clear();
    for (const auto& [pendingOwner, count] : pendingByOwner_) TellIdle(pendingOwner);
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

void CCommsChannel::RemoveUnstarted(int owner) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Whatever the owner had before its first entry still queued has completed and was taken.
  bool previousRan = true;
  for (auto it = queue_.begin(); it != queue_.end();) {
    const CCommsRequest& r = it->request;
    if (r.owner != owner) {
      ++it;
      continue;
    }
    const bool executing = it->id == executingId_;
    const bool pending = r.status == COMMS_PENDING;
    const bool keep = !pending || executing || (r.withPrevious && previousRan);
    // A request that failed takes nothing with it: its partner has nothing to complete.
    previousRan = executing || r.status == COMMS_OK || (pending && keep);
    if (keep) {
      ++it;
      continue;
    }
    CountOut(*it);
    it = queue_.erase(it);
  }
}

bool CCommsChannel::WaitForResult(int owner, std::chrono::microseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  std::unique_lock<std::recursive_mutex> lock(lock_);
  if (!connected_) return false;
  if (HasResult(owner)) return true;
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

int CCommsChannel::LinkError() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return linkError_;
}

void CCommsChannel::SetLinkError(int error) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  linkError_ = error;
}

bool CCommsChannel::SingleReadsOnly(int owner) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return singleReadsOnly_.count(owner) != 0;
}

int CCommsChannel::ReadBlock(int, int, int, uint16_t*, int) { return COMMS_VALUE_NOT_CARRIED; }

bool CCommsChannel::BlockCandidate(const CCommsRequest& request) const {
  return request.isRead && request.blockable && request.status == COMMS_PENDING &&
         CheckCarried(request.dataType, request.reg, 2, kLastRegister) == COMMS_OK;
}

bool CCommsChannel::ExecuteAsBlock(std::unique_lock<std::recursive_mutex>& lock, Queue::iterator first) {
  const CCommsRequest lead = first->request;
  const uint64_t leadId = first->id;
  if (!CarriesBlocks() || !BlockCandidate(lead) || singleReadsOnly_.count(lead.owner) != 0) return false;

  // The reads that may go with it: pending reads of the same owner and drive up to the next
  // write, since a read queued after a write must see what was written.
  struct Candidate {
    uint64_t id;
    int reg;
    int dataType;
  };
  std::vector<Candidate> candidates;
  std::unordered_map<int, std::vector<size_t>> byFirstRegister;
  for (auto it = first; it != queue_.end(); ++it) {
    const CCommsRequest& r = it->request;
    if (r.status != COMMS_PENDING) continue;
    if (!r.isRead) break;
    if (r.owner != lead.owner || r.driveAddress != lead.driveAddress || !BlockCandidate(r)) continue;
    byFirstRegister[r.reg].push_back(candidates.size());
    candidates.push_back({it->id, r.reg, r.dataType});
  }
  if (candidates.size() < 2) return false;

  // The run of registers without a gap around the lead's; only that run is planned, so a
  // queue full of scattered reads costs little per request.
  const auto covered = [&](long long reg) {
    for (int back = 0; back < kMaxValueRegisters; ++back) {
      const auto found = byFirstRegister.find(static_cast<int>(reg - back));
      if (found == byFirstRegister.end()) continue;
      for (size_t i : found->second)
        if (DataTypeRegisters(candidates[i].dataType) > back) return true;
    }
    return false;
  };
  long long low = lead.reg;
  long long high = static_cast<long long>(lead.reg) + DataTypeRegisters(lead.dataType) - 1;
  while (covered(low - 1)) --low;
  while (covered(high + 1)) ++high;
  std::vector<size_t> run;
  std::vector<ReadBlockItem> items;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].reg < low || candidates[i].reg > high) continue;
    run.push_back(i);
    items.push_back({candidates[i].reg, DataTypeRegisters(candidates[i].dataType)});
  }
  const std::vector<RegisterBlock> blocks = PlanReadBlocks(items);
  // candidates[0] is the lead, and the first of the run.
  const auto block = std::find_if(blocks.begin(), blocks.end(), [](const RegisterBlock& b) {
    return std::find(b.members.begin(), b.members.end(), size_t{0}) != b.members.end();
  });
  if (block == blocks.end() || block->members.size() < 2) return false;

  std::unordered_map<uint64_t, const Candidate*> members;
  for (size_t m : block->members) members[candidates[run[m]].id] = &candidates[run[m]];
  const int firstReg = block->firstReg;
  const int count = block->count;
  std::vector<uint16_t> values(static_cast<size_t>(count));
  lock.unlock();
  const int status = ReadBlock(lead.driveAddress, firstReg, count, values.data(), lead.retries);
  lock.lock();

  if (IsBlockRefusal(status)) {
    // The same reads follow one at a time, in their turn.
    singleReadsOnly_.insert(lead.owner);
    return true;
  }
  bool completed = false;
  for (Entry& e : queue_) {
    if (e.request.status != COMMS_PENDING) continue;
    const auto member = members.find(e.id);
    if (member == members.end()) continue;
    const bool isLead = e.id == leadId;
    if (status != COMMS_OK && !isLead) continue;  // a failed link fails the request whose turn it was
    CountOut(e);
    e.request.status = status;
    if (status == COMMS_OK) {
      const Candidate& c = *member->second;
      e.request.value = UnpackValue(c.dataType, &values[static_cast<size_t>(c.reg - firstReg)]);
      e.early = !isLead;
    }
    completed = true;
  }
  if (completed && resultWaiters_ > 0) changed_.notify_all();
  return true;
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
      // Nothing to do: sleep until a new request or a stop wakes the worker.
      workerSleeping_ = true;
      changed_.wait_for(lock, kIdleWait);
      workerSleeping_ = false;
      continue;
    }
    if (ExecuteAsBlock(lock, next)) continue;
    const uint64_t id = next->id;
    CCommsRequest work = next->request;
    executingId_ = id;
    lock.unlock();
    const int status = Execute(work);
    lock.lock();
    executingId_ = 0;
    // The outcome belongs to the very request executed, if it is still queued; a request
    // removed meanwhile drops it.
    auto done = std::find_if(queue_.begin(), queue_.end(), [&](const Entry& e) {
      return e.id == id && e.request.owner == work.owner && e.request.tag == work.tag &&
             e.request.status == COMMS_PENDING;
    });
    if (done != queue_.end()) {
      if (status != COMMS_PENDING) CountOut(*done);  // a link never answers "pending"
      done->request.status = status;
      done->request.setAside = work.setAside;
      if (work.isRead && status == COMMS_OK) done->request.value = work.value;
      if (resultWaiters_ > 0) changed_.notify_all();
    }
  }
  workerDone_ = true;
  changed_.notify_all();
}

}  // namespace korvane
