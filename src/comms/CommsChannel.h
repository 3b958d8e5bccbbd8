#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "CommsRequest.h"
#include "CommsSettings.h"

namespace korvane {

// How the creator of a channel waits for its link to come up: called with a test that answers
// whether the first attempt has ended, and the longest time to wait. A window passes one that
// keeps its event loop turning (a silent drive takes seconds to give up on); without one the
// constructor blocks.
using LinkWait = std::function<void(const std::function<bool()>& attemptEnded, int timeoutMs)>;

// A link to one drive with its request queue and worker thread. The user-interface thread
// queues, counts, removes and takes requests; the worker executes them one at a time and writes
// each outcome back into the queue. Every variant calls StartWorker() at the end of its
// constructor and StopWorker() at the start of its destructor.
class CCommsChannel {
 public:
  virtual ~CCommsChannel();
  CCommsChannel(const CCommsChannel&) = delete;
  CCommsChannel& operator=(const CCommsChannel&) = delete;

  // Position 0 adds at the back, 1 at the front. False when the channel is not connected.
  bool QueueRequest(const CCommsRequest& request, int position);
  // -1 not connected; 1 the first completed request of `owner` from the front was copied (and
  // removed if asked); 0 none completed. A read completed ahead of its turn, with a block of
  // registers, waits until the owner's pending requests in front of it have completed: the
  // owner sees its requests complete in queue order.
  int TakeResult(int owner, CCommsRequest& request, bool remove);
  // Pending requests of `owner`; owner 0 counts those of every client.
  int CountPending(int owner);
  // Removes every request of `owner` whatever its status; owner 0 removes all.
  void RemoveRequests(int owner);
  // Stops `owner`'s work between requests: removes its pending requests the worker has not
  // started, but lets the one being executed finish, and keeps a request that goes with one
  // already executed or executing (a write's store request). Completed requests stay to be
  // taken.
  void RemoveUnstarted(int owner);
  int NewClientId();
  // Waits until `owner` has a completed request to take, the channel goes down or `timeout`
  // passes. True when a completion is there.
  bool WaitForResult(int owner, std::chrono::microseconds timeout);
  // `listener` is called whenever `owner`'s last pending request has completed or was removed,
  // and at once when `owner` has none pending now, so that a waiting program learns without
  // polling that nothing of its own is outstanding (the end of a transfer). It is called with
  // the channel's lock held, mostly on the worker thread:
  // it must be quick and must not call the channel (e.g. it writes to an eventfd or notifies
  // a condition variable). An empty listener removes the owner's; once this returns, the one
  // it replaced is not called again.
  void SetIdleListener(int owner, std::function<void()> listener);

  bool IsConnected();
  // Why the link did not open: the system's error number of the failed attempt (ECONNREFUSED,
  // EHOSTUNREACH, ETIMEDOUT, ...), 0 when it opened or the link keeps no such number.
  int LinkError();
  // True once the drive refused a block read of `owner`'s: its reads go one at a time from
  // then on (until the owner is gone with its connection).
  bool SingleReadsOnly(int owner);
  const CCommsSettings& GetSettings() const { return *settings_; }

  // Tells the worker to stop and returns at once: the link's waits and retries end early and
  // the worker closes the link. The channel must stay alive until WorkerEnded.
  void RequestStop();
  bool WorkerEnded();

 protected:
  explicit CCommsChannel(const CCommsSettings& settings, LinkWait linkWait = {});

  // Run by the worker. The base OpenLink marks the channel connected, CloseLink clears it; a
  // variant calls the base OpenLink only once its link is really up.
  virtual bool OpenLink();
  virtual void CloseLink();
  // Executes one request (a copy); a successful read leaves the value in it. Returns the status.
  virtual int Execute(CCommsRequest& request) = 0;
  // Links that carry function-3 reads of many registers answer true and read `count`
  // registers from `firstReg` into `values` with ReadBlock, making up to `retries` + 1
  // attempts. The status is that of a request; IsBlockRefusal tells a drive that does not
  // read blocks from a failed link.
  virtual bool CarriesBlocks() const { return false; }
  virtual int ReadBlock(int driveAddress, int firstReg, int count, uint16_t* values, int retries);

  void StartWorker();
  // Called by a variant whose link failed to open, before its OpenLink returns.
  void SetLinkError(int error);
  // RequestStop, then joins: the channel is never freed under a running worker. The stop cuts
  // the link's waits short, so this takes one wait slice rather than a reply time-out.
  void StopWorker();
  // True once a stop was asked for: links end blocking waits and retries early.
  bool AbortRequested() const { return abort_.load(std::memory_order_relaxed); }
  const std::atomic<bool>* AbortFlag() const { return &abort_; }

 private:
  struct Entry {
    uint64_t id;
    CCommsRequest request;
    bool early = false;  // completed by a block read before its turn
  };
  using Queue = std::deque<Entry>;
  void WorkerMain();
  Queue::iterator FindResult(int owner);
  bool HasResult(int owner) { return FindResult(owner) != queue_.end(); }
  // With `first` the pending request the worker is about to execute: when it is a read that
  // can go with the pending reads of the registers next to it, reads them all with one
  // request and returns true (the lock is released while the link works). False when
  // `first` is to be executed on its own.
  bool ExecuteAsBlock(std::unique_lock<std::recursive_mutex>& lock, Queue::iterator first);
  bool BlockCandidate(const CCommsRequest& request) const;
  // Keeps the pending counts in step with an entry leaving the pending state or the queue.
  void CountOut(const Entry& entry);
  void TellIdle(int owner);

  std::unique_ptr<CCommsSettings> settings_;
  LinkWait linkWait_;
  std::recursive_mutex lock_;
  std::condition_variable_any changed_;
  Queue queue_;
  // Owners whose drive refused a block read.
  std::unordered_set<int> singleReadsOnly_;
  // Pending entries per owner and in all: a transfer queues thousands of requests and polls
  // these counts for every completion.
  std::unordered_map<int, int> pendingByOwner_;
  int pendingTotal_ = 0;
  uint64_t nextEntryId_ = 1;
  uint64_t executingId_ = 0;  // the entry the worker is executing on its own; 0 when none
  int lastClientId_ = 0;
  bool connected_ = false;
  int linkError_ = 0;
  bool stopRequested_ = false;
  bool workerDone_ = true;
  bool linkTried_ = false;  // the worker's OpenLink has returned
  std::atomic<bool> abort_{false};
  // Who sleeps on `changed_` (under the lock): requests and outcomes wake only those.
  bool workerSleeping_ = false;
  int resultWaiters_ = 0;
  std::unordered_map<int, std::function<void()>> idleListeners_;
  std::thread worker_;
};

}  // namespace korvane
