#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "CheckConnection.h"
#include "CommsClient.h"
#include "CommsRequest.h"
#include "CommsSettings.h"
#include "DemoDrive.h"
#include "DriveIdentity.h"
#include "DrivePrompts.h"
#include "MessageIds.h"
#include "WaitInterface.h"

namespace korvane {

class CChannelHolder;
class CCommsChannel;
class CParamInfo;
class CParamSet;
class IUserPrompts;

// Message numbers of the session.

// Identification result for "no connection" and for a stray or refused follow-up.
inline constexpr int kIdentifyFailed = -21;

// The message for an identification that the drive answered with an exception code.
std::string DriveIdRefusalText(int exceptionCode);

// The one way the rest of the program talks to the connected drive: it owns the current
// requester, identifies the drive, queues reads and writes, hands out completions, keeps
// the busy flag and, in demo mode, answers reads itself. User-interface thread only.
class CDriveSession {
 public:
  using ChannelSource = std::function<CCommsChannel*(const CCommsSettings&)>;

  // The holder (and the prompts) must outlive the session: the session's requester queues
  // on the holder's channel until the session is destroyed.
  CDriveSession(CChannelHolder& holder, IUserPrompts* messages, IDrivePrompts* drivePrompts);
  ~CDriveSession();
  CDriveSession(const CDriveSession&) = delete;
  CDriveSession& operator=(const CDriveSession&) = delete;

  // Runs the connection dialog; on OK replaces the connection with the chosen one.
  bool RunConnectionDialog();
  // Runs the connection dialog and identifies the drive. A check that fails (no answer, a
  // refused connection, the drive's refusal) says why and opens the dialog again, which shows
  // what was typed; it ends when the drive is identified, the user cancels either dialog, or
  // the choice opens no link (demo mode). True with `identity` filled once identified.
  bool ConnectAndCheck(int retries, DriveIdentity* identity);
  // What OK of the dialog does with its values (also used by programs without the dialog).
  bool Connect(const DriveConnectionChoice& choice);
  void Disconnect();
  bool IsConnected() const { return requester_ != nullptr; }
  // The kind of link to the connected drive (ECommsKind); none without a connection and in
  // demo mode, where the pretend drive answers every parameter itself.
  std::optional<int> GetLinkKind() const {
    if (!requester_) return std::nullopt;
    return linkKind_;
  }
  bool IsBusy() const { return busy_ != 0; }

  // What a failed check does with the connection: the user's own check drops it; a window
  // that found its drive answering again keeps it, to go on probing.
  enum class ECheckFailure { DISCONNECT, KEEP_CONNECTION };
  // Identifies the connected drive (Drive Id, then the software version), waiting with the
  // Checking Connection prompt. On success `identity` receives the drive's identity.
  bool CheckDrive(bool showMessages, int retries, DriveIdentity* identity = nullptr,
                  ECheckFailure onFailure = ECheckFailure::DISCONNECT);
  // One poll of the identification: -20 running, 0 complete, anything else failed.
  int IdentifyStep();

  void QueueDriveIdPoll();
  bool QueueDriveRead(const CParamInfo* param, int retries);
  // Block reads: parameter reads whose registers follow each other go to the drive as one
  // request (Modbus links only). Kept across connections; off at first. A drive that refuses
  // a block is read one parameter at a time until it is disconnected.
  void SetBlockReads(bool on);
  bool GetBlockReads() const { return blockReads_; }
  // True when the connected drive refused a block read.
  bool BlockReadsRefused() const { return requester_ && requester_->SingleReadsOnly(); }
  bool QueueDriveWrite(uint8_t driveTypeCode, const CParamInfo* param, double value, bool store, int retries);
  // 1 one completion taken, 0 none, -1 no connection.
  int NextCompletion(CCommsRequest& request);
  // Waits up to `timeout` until NextCompletion has something to give. True when it has (the
  // demo drive always answers at once); false on time-out or without a connection.
  bool WaitCompletion(std::chrono::microseconds timeout);
  int CountOutstanding() const;
  // `listener` is told whenever nothing of the session's is outstanding any more: at once
  // when that is so already, then each time its last request completes (see
  // CCommsChannel::SetIdleListener: it runs on the channel's worker thread and must be quick).
  // Kept across connections until replaced; empty removes it. Not called in demo mode, whose
  // pretend drive answers at once.
  void SetIdleListener(std::function<void()> listener);
  void FlushRequests();
  // Stops the requests between two of them: those not started yet are dropped, the one under
  // way finishes, and a write that has gone out keeps its store request. Completions stay to
  // be taken. (The demo drive answers at once: it has nothing under way.)
  void StopBetweenRequests();
  // 1 nothing outstanding, 0 the user (or the caller) refused, 2 dropped after the user agreed.
  int AskAbortRequests(bool noPrompt);
  static int CommsErrorMessage(int status);

  // The last identified drive (type and model 255 and version -1.0 before the first one).
  DriveIdentity GetDriveIdentity() const { return {driveTypeCode_, modelCode_, softwareVersion_}; }
  // What the last CheckDrive's wait ended with (0, a status, or kCheckCancelled).
  int GetLastCheckResult() const { return lastCheckResult_; }
  // The connection made by the last Connect (what failure messages name).
  const DriveConnectionChoice& GetConnection() const { return connection_; }
  // The retries a request gets: those set for the link, else the caller's.
  int RetriesFor(int callerRetries) const { return linkRetries_ >= 0 ? linkRetries_ : callerRetries; }
  CCommsClient* GetRequester() const { return requester_.get(); }

  // Demo mode: no channel, reads answered by the pretend drive using the status window's set.
  bool IsDemoMode() const { return demoMode_; }
  void SetDemoMode(bool on) { demoMode_ = on; }
  void SetDemoParamSet(const CParamSet* statusSet) { demoSet_ = statusSet; }
  size_t DemoQueueSize() const { return demo_.Size(); }

  // How the session waits (the quiet polls before the Checking Connection prompt); the
  // waiter must outlive the session. Also a test seam, as are the two below.
  void SetWaiter(IWaiter* waiter) { waiter_ = waiter ? waiter : &SleepingWaiter(); }
  // Where channels come from, and the random source of the demo drive.
  void SetChannelSource(ChannelSource source) { channelSource_ = std::move(source); }
  void SetRandomSource(RandomSource random) { demo_.SetRandomSource(std::move(random)); }

 private:
  // How a new channel waits for its link: through the waiter unless that only sleeps.
  LinkWait LinkWaitForChannel() const;
  // Says why the link or the drive failed the identification (see ConnectionFailure.h).
  void ShowConnectionFailure(bool linkOpened, int status);

  ChannelSource channelSource_;
  IUserPrompts* messages_;
  IDrivePrompts* drivePrompts_;
  IWaiter* waiter_ = &SleepingWaiter();

  int32_t busy_ = 0;
  std::unique_ptr<CCommsClient> requester_;
  std::function<void()> idleListener_;
  int linkKind_ = COMMS_KIND_SERIAL;
  int32_t identificationRetries_ = -1;
  uint8_t driveTypeCode_ = 255;
  uint8_t modelCode_ = 255;
  double softwareVersion_ = -1.0;
  int lastCheckResult_ = 0;
  DriveConnectionChoice connection_;
  int linkRetries_ = -1;

  bool blockReads_ = false;

  bool demoMode_ = false;
  CDemoDrive demo_;
  const CParamSet* demoSet_ = nullptr;
};

// Waiting for a session's requests without polling, for a program without an event loop:
// WaitUntil asks `done` again as soon as the channel's worker says that nothing of the
// session's is outstanding (a condition variable), and besides every `sliceMs` for what the
// caller watches meanwhile (a stop request, the progress it shows, a stall). WaitMs sleeps.
class CSessionIdleWaiter : public IWaiter {
 public:
  CSessionIdleWaiter(CDriveSession& session, int sliceMs);
  void WaitMs(int ms) override;
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs) override;

 private:
  // Shared with the listener, which the channel may call after the waiter is gone.
  struct Signal {
    std::mutex lock;
    std::condition_variable idle;
    bool told = false;
  };
  CDriveSession& session_;
  int sliceMs_;
  std::shared_ptr<Signal> signal_ = std::make_shared<Signal>();
};

}  // namespace korvane
