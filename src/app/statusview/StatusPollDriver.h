#pragma once
#include <QElapsedTimer>
#include <QObject>

#include "StatusPolling.h"

class QTimer;

namespace korvane {

class CDriveSession;
struct CCommsRequest;

// What the poll driver asks of the window whose values it polls.
class IStatusPollTarget {
 public:
  virtual ~IStatusPollTarget() = default;
  // A tick begins (the window's own animations step on with it).
  virtual void TickStarted() = 0;
  // A drive's sheet is set up, so reads can be queued and answers stored.
  virtual bool HasDrive() const = 0;
  // Queues the next batch of reads and any changed setpoints.
  virtual void QueueBatch() = 0;
  // An answer to one of the window's requests.
  virtual void TakeAnswer(const CCommsRequest& request) = 0;
  // The tick's answers are taken (the trend records, the gauges show whether they are live).
  virtual void AnswersTaken() = 0;
  // The gauges show whether their values are the drive's current ones.
  virtual void ShowStaleness() = 0;
  // No drive answers the window.
  virtual void ShowNotConnected() = 0;
  // The drive stopped answering: what the window counted as outstanding is dropped.
  virtual void ForgetRequests() = 0;
  // The drive answered a probe: it is identified again, quietly. True when the window has a
  // drive to poll.
  virtual bool Reidentify() = 0;
  // Polling starts again after the drive was identified again.
  virtual void ResumePolling() = 0;
};

// The status window's poll driver: its 100 ms timer, the polling state (CStatusPolling) and
// the order of a tick: a batch of reads, the answers, the probing of a silent drive and its
// identification when it answers again.
class CStatusPollDriver : public QObject {
  Q_OBJECT

 public:
  // Ticks and the gaps between them, batches, and what was outstanding when a batch was
  // queued (never anything).
  struct Stats {
    int ticks = 0;
    qint64 maxTickGapMs = 0;
    qint64 tickSpanMs = 0;  // first to last tick
    int batches = 0;
    int maxOutstandingBeforeBatch = 0;
    int maxBatchRequests = 0;
  };

  CStatusPollDriver(CDriveSession* session, IStatusPollTarget& target, QObject* parent);

  // Polling starts with the full read the window has queued.
  void Start();
  void Stop();
  // Queues a "Drive Id" poll and runs the timer.
  void StartProbing();

  const CStatusPolling& Polling() const { return polling_; }
  bool IsTimerRunning() const;
  // How many ticks ran inside another tick (a dialog opened from a tick spins the event loop).
  int NestedTicks() const { return nestedTicks_; }
  const Stats& TickStats() const { return stats_; }
  void ResetStats();

 private:
  void Tick();
  void Reselect();
  void RunBatch();
  void TakeCompletion(const CCommsRequest& request, bool& endTick);

  CDriveSession* session_;
  IStatusPollTarget& target_;
  QTimer* timer_ = nullptr;
  CStatusPolling polling_;
  bool inTick_ = false;
  int nestedTicks_ = 0;
  Stats stats_;
  QElapsedTimer statsClock_;
  qint64 firstTickMs_ = -1, lastTickMs_ = -1;
};

}  // namespace korvane
