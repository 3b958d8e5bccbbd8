// The status window in the main frame, polling a drive over Modbus/TCP, for a CPU and cadence
// benchmark: korvane-statusbench PORT SECONDS [trend]. It connects, shows the status window,
// lets it poll for 4 s (the trend view switched on after 2 s), prints "measuring", polls SECONDS more and prints its
// own record of the polling; run.sh reads the CPU time from /proc/<pid>/stat meanwhile.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CDriveSession.h"
#include "CEventLoopWaiter.h"
#include "CMainFrame.h"
#include "CStatusFrame.h"
#include "ChannelHolder.h"
#include "DrivePrompts.h"
#include "EdsLibrary.h"
#include "InstallPaths.h"
#include "Radix.h"
#include "UserPrompts.h"

using namespace korvane;

namespace {

// No dialogs in a benchmark: the connection is given, and a message is printed, not shown.
class NoPrompts : public IDrivePrompts, public IUserPrompts {
 public:
  bool RunConnectionDialog(DriveConnectionChoice&) override { return false; }
  void SetWaitCursor(bool) override {}
  int ShowCheckingConnection(const std::function<int()>& poll) override {
    for (;;) {
      const int r = poll();
      if (r != kIdentifyRunning) return r;
      EventLoopWaiter().WaitMs(10);
    }
  }
  int ShowMessageBox(int number, const MessageBoxSpec& box) override {
    std::fprintf(stderr, "message %d: %s\n", number, box.text.c_str());
    return IDOK;
  }
  int ShowDontShowAgain(int, int, int, bool*) override { return IDOK; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: korvane-statusbench PORT SECONDS EDS-DIR [trend]\n");
    return 2;
  }
  QApplication app(argc, argv);
  const int port = std::atoi(argv[1]);
  const int seconds = std::atoi(argv[2]);
  const bool trend = argc > 4 && std::string(argv[4]) == "trend";
  SetRadixText(".");

  CEdsLibrary library;
  library.Scan(std::string(argv[3]) + "/");
  NoPrompts prompts;
  CChannelHolder holder;
  CDriveSession session(holder, &prompts, &prompts);
  session.SetWaiter(&EventLoopWaiter());
  DriveConnectionChoice choice;
  choice.kind = COMMS_KIND_MODBUS_TCP;
  choice.tcpAddress = "127.0.0.1";
  choice.tcpPort = static_cast<uint16_t>(port);
  choice.tcpDriveAddress = 10;
  if (!session.Connect(choice)) {
    std::fprintf(stderr, "cannot connect to port %d\n", port);
    return 1;
  }
  MainFrameServices f;
  f.messages = &prompts;
  CMainFrame frame(f);
  StatusFrameServices s;
  s.session = &session;
  s.library = &library;
  s.messages = &prompts;
  auto* status = new CStatusFrame(s);
  frame.SetChildWindow(1, status);
  frame.resize(1100, 700);
  frame.show();
  frame.activateWindow();
  int rc = 0;
  QTimer::singleShot(200, [&] { frame.ActivateStatusWindow(); });
  // The trend is switched on once the drive is set up, as a user would from the toolbar.
  QTimer::singleShot(2000, [&] {
    if (trend) status->SetTrendVisible(true);
  });
  QTimer::singleShot(4000, [&] {
    if (!status->IsSetUp() || !status->IsPolling()) {
      std::fprintf(stderr, "the status window is not polling\n");
      rc = 1;
      app.quit();
      return;
    }
    status->ResetStats();
    std::printf("measuring\n");
    std::fflush(stdout);
    QTimer::singleShot(seconds * 1000, [&] {
      const CStatusFrame::PollStats& end = status->Stats();
      const int ticks = end.ticks;
      const int batches = end.batches;
      std::printf("ticks %d in %d s (%.1f per second), longest gap between ticks %lld ms\n", ticks, seconds,
                  ticks / static_cast<double>(seconds), static_cast<long long>(end.maxTickGapMs));
      std::printf(
          "batches %d (%.1f per second), at most %d requests per batch, at most %d outstanding when a "
          "batch was queued\n",
          batches, batches / static_cast<double>(seconds), end.maxBatchRequests, end.maxOutstandingBeforeBatch);
      std::printf("polling %s, trend %s, %d requests outstanding at the end\n", status->IsPolling() ? "on" : "off",
                  status->IsTrendVisible() ? "shown" : "hidden", session.CountOutstanding());
      std::fflush(stdout);
      app.quit();
    });
  });
  app.exec();
  frame.ActivateParamWindow();
  session.Disconnect();
  return rc;
}
