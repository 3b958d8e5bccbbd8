#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CDriveControlPanel.h"
#include "CValueGauge.h"
#include "DriveIdentity.h"
#include "GaugeMath.h"
#include "StatusModel.h"
#include "StatusPollDriver.h"
#include "StatusPolling.h"
#include "StatusWindowCommands.h"

namespace korvane {

class CDriveSession;
class CEdsLibrary;
class CParamSet;
class CSetpointGauge;
class CStatusModel;
class CTrendStore;
class CTrendView;
class IUserPrompts;
struct CCommsRequest;

struct StatusFrameServices {
  CDriveSession* session = nullptr;
  CEdsLibrary* library = nullptr;
  // Messages of the window's own (a trend export that cannot be written).
  IUserPrompts* messages = nullptr;
  std::string language = "English";
  // A drive is connected: the frame shows its connected toolbar.
  std::function<void()> driveConnected;
  // The window now shows this set's drive (title).
  std::function<void(const CParamSet&)> showsDrive;
  // The sheet lacks the display language: true to go on in English.
  std::function<bool(const QString& windowName)> languageWarning;
};

// The drive status window: gauges for speed, torque and five live values, and the panel
// that runs the drive. Its poll driver polls the drive through the session on a 100 ms timer
// while it is the active window, and keeps probing with "Drive Id" polls after a failure
// until the drive answers again.
class CStatusFrame : public QWidget, public IStatusWindowCommands, private IStatusPollTarget {
  Q_OBJECT

 public:
  explicit CStatusFrame(const StatusFrameServices& services, QWidget* parent = nullptr);
  ~CStatusFrame() override;

  // The Connect command.
  void Connect();
  // How a drive check shows itself: the user's own selection shows its messages; the
  // window's own after the drive answered again shows none and keeps the connection.
  enum class ESelectMode { USER, QUIET };
  bool SelectDrive(int retries, ESelectMode mode = ESelectMode::USER);
  void StartPolling();
  void StopPolling();
  // Queues a "Drive Id" poll and runs the timer: an answer selects the drive and polls it.
  void StartProbing();

  // IStatusWindowCommands
  void RunCommand(int command) override;
  bool IsCommandEnabled(int command) const override;
  bool IsCommandChecked(int command) const override;
  bool SelectDriveToShow() override;
  void Activate() override;
  void Deactivate() override;

  bool IsSetUp() const { return set_ != nullptr; }
  bool IsPolling() const { return poller_->Polling().IsPolling(); }
  EPollState PollState() const { return poller_->Polling().State(); }
  // The values shown came before the drive went silent: the gauges show them greyed.
  bool ShowsStaleValues() const { return poller_->Polling().ValuesStale(); }
  bool IsTimerRunning() const { return poller_->IsTimerRunning(); }
  const CParamSet* ParamSet() const { return set_.get(); }
  // What the window says while it has no drive.
  QString NoDriveText() const;
  CValueGauge* SpeedGauge() const { return speed_; }
  CValueGauge* TorqueGauge() const { return torque_; }
  CValueGauge* BarGauge(int i) const { return bars_[static_cast<size_t>(i)]; }
  CDriveControlPanel* Panel() const { return panel_; }
  // How many ticks ran inside another tick (a dialog opened from a tick spins the event loop).
  int NestedTicks() const { return poller_->NestedTicks(); }
  void SetDisplayLanguage(const std::string& language) { services_.language = language; }

  // The trend of the live values below the gauges; the gauges keep their layout in the
  // space above it.
  void SetTrendVisible(bool visible);
  bool IsTrendVisible() const { return trendVisible_; }
  CTrendView* TrendView() const;
  const CTrendStore* TrendStore() const { return trendStore_.get(); }
  // The polling's own record, for checks of its cadence: ticks and the gaps between them,
  // batches, and what was outstanding when a batch was queued (never anything).
  using PollStats = CStatusPollDriver::Stats;
  const PollStats& Stats() const { return poller_->TickStats(); }
  void ResetStats() { poller_->ResetStats(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  // IStatusPollTarget
  void TickStarted() override;
  bool HasDrive() const override { return set_ && model_; }
  void QueueBatch() override;
  void TakeAnswer(const CCommsRequest& request) override;
  void AnswersTaken() override;
  // The gauges show the values greyed while they are not the drive's current ones.
  void ShowStaleness() override;
  void ShowNotConnected() override;
  void ForgetRequests() override;
  bool Reidentify() override;
  void ResumePolling() override;

  void CheckSetpoints();
  void QueueRead(const std::string& name);
  void Route(const std::string& name, bool changed);
  void BuildWidgets();
  void LayOut();
  void MoveFocus(int from, bool backwards);
  void FocusChild(int child, bool backwards);
  // Which of the focus children (GaugeMath's order) are there to take the focus.
  std::array<bool, kStatusChildren> PresentChildren() const;
  void OnFocusChanged(QWidget* old, QWidget* now);
  void Pulse(int command);
  std::string Role(int role) const;
  void RecordTrend();
  void BuildTrend();
  void UpdateTrendLines();
  bool ExportTrend(const QString& path);
  int GaugeAreaHeight() const;

  StatusFrameServices services_;
  std::unique_ptr<CParamSet> set_;
  std::unique_ptr<CStatusModel> model_;
  std::string language_;
  CStatusPollDriver* poller_ = nullptr;
  bool connecting_ = false;
  bool checking_ = false;
  bool setFromDemo_ = false;  // the sheet and the trend record are the demo drive's
  std::optional<DriveIdentity> failedIdentity_;
  static constexpr int kTrendChild = 3;
  int focusedChild_ = 0;        // 0 speed gauge, 1 torque gauge, 2 panel, 3 the trend's controls
  std::set<std::string> seen_;  // names read since the widgets were built
  std::array<double, 2> keyboardSent_{0.0, 0.0};

  std::unique_ptr<CTrendStore> trendStore_;
  std::vector<StatusColumn> trendColumns_;
  QElapsedTimer trendClock_;
  bool trendVisible_ = false;
  int trendHeight_ = 0;  // 0: the default share of the window

  QPointer<CValueGauge> speed_, torque_;
  std::array<QPointer<CValueGauge>, 5> bars_;
  QPointer<CDriveControlPanel> panel_;
  QPointer<CTrendView> trend_;
  QWidget* splitHandle_ = nullptr;
};

}  // namespace korvane
