// The parameter window, offscreen, for bench/paramview/run.sh:
//   paramview_bench open EDSDIR FILE             starts the window, then opens the file until the
//                                                list has been painted
//   paramview_bench sort EDSDIR FILE ROUNDS      sorts on each column, against std::sort of the
//                                                same key texts with a plain comparison
//   paramview_bench read EDSDIR PORT ROUNDS      All From Drive from the simulator on loopback,
//                                                with the longest gap of a 5 ms timer meanwhile
// Times go to stdout as "name value" lines (milliseconds).
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CDriveSession.h"
#include "CEventLoopWaiter.h"
#include "CMainFrame.h"
#include "CParamListModel.h"
#include "CParamView.h"
#include "CQtDrivePrompts.h"
#include "ChannelHolder.h"
#include "EdsLibrary.h"
#include "NumericLocale.h"
#include "ParamDoc.h"
#include "ParamListLogic.h"
#include "ParamSet.h"
#include "Radix.h"
#include "SettingsStore.h"
#include "UserPrompts.h"

using namespace korvane;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Every question is answered with OK; every message is printed, so that a failed run shows why.
class AnswerOk : public IUserPrompts {
 public:
  int ShowMessageBox(int number, const MessageBoxSpec& box) override {
    std::fprintf(stderr, "message %d: %s\n", number, box.text.c_str());
    ++shown;
    return IDOK;
  }
  int ShowDontShowAgain(int, int, int, bool* dontShowAgain) override {
    if (dontShowAgain) *dontShowAgain = false;
    return IDOK;
  }
  int shown = 0;
};

// The parameter window as the program builds it, in a main frame.
struct Window {
  explicit Window(const std::string& edsDir, CDriveSession* session = nullptr) {
    SetRadixText(".");
    library.Scan(edsDir);
    MainFrameServices f;
    f.settings = &settings;
    f.messages = &messages;
    frame = std::make_unique<CMainFrame>(f);
    ParamDocServices d;
    d.library = &library;
    d.messages = &messages;
    d.settings = &settings;
    d.frame = frame.get();
    d.session = session;
    doc = std::make_unique<CParamDoc>(d);
    frame->SetDocument(doc.get());
    ParamViewServices v{doc.get(), frame.get(), &settings, &messages};
    paramFrame = new CParamFrame(v);
    frame->SetChildWindow(0, paramFrame);
    frame->ActivateParamWindow();
    frame->resize(1100, 700);
    frame->show();
    QApplication::processEvents();
  }
  ~Window() {
    frame.reset();
    doc.reset();
  }
  CParamView* View() const { return paramFrame->View(); }

  CEdsLibrary library;
  CMemorySettings settings;
  AnswerOk messages;
  std::unique_ptr<CMainFrame> frame;
  std::unique_ptr<CParamDoc> doc;
  CParamFrame* paramFrame = nullptr;
};

// Runs the event loop until the list's viewport has painted once more.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget* w) : widget_(w) { w->installEventFilter(this); }
  void Wait() {
    painted_ = false;
    widget_->update();
    while (!painted_) QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::Paint) painted_ = true;
    return false;
  }

 private:
  QWidget* widget_;
  bool painted_ = false;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

int Open(const std::string& edsDir, const std::string& file) {
  const auto start = Clock::now();
  Window w(edsDir);
  const auto ready = Clock::now();
  PaintWatch paint(w.View()->viewport());
  // As the program opens a file it is given (command line, a drop, the recent list's path).
  if (!w.frame->OpenDroppedFile(QString::fromStdString(file))) return 1;
  paint.Wait();
  const auto shown = Clock::now();
  if (w.View()->ListModel()->rowCount() == 0) return 1;
  std::printf("rows %d\nwindow_ms %.3f\nopen_ms %.3f\n", w.View()->ListModel()->rowCount(), Ms(ready - start),
              Ms(shown - ready));
  return 0;
}

int Sort(const std::string& edsDir, const std::string& file, int rounds) {
  Window w(edsDir);
  if (!w.doc->LoadPath(file)) return 1;
  PaintWatch paint(w.View()->viewport());
  paint.Wait();
  CParamView* view = w.View();
  const CParamSet& set = *w.doc->GetParamSet();
  const std::vector<const CParamInfo*> rows = view->ListModel()->Rows();
  std::printf("rows %zu\n", rows.size());
  for (int c = 0; c < kListColumns; ++c) {
    std::vector<double> ours, painted, plain;
    std::vector<std::string> keys;
    for (const CParamInfo* info : rows) keys.push_back(ListSortKey(set, *info, c, view->ViewLanguage()));
    for (int r = 0; r < rounds; ++r) {
      auto t0 = Clock::now();
      view->SortOnColumn(c);
      auto t1 = Clock::now();
      paint.Wait();
      auto t2 = Clock::now();
      ours.push_back(Ms(t1 - t0));
      painted.push_back(Ms(t2 - t0));
      std::vector<std::string> copy = keys;
      // The same number of orders as the view does: one per sort, alternating.
      t0 = Clock::now();
      if (r % 2 == 0)
        std::sort(copy.begin(), copy.end());
      else
        std::sort(copy.begin(), copy.end(), std::greater<>());
      t1 = Clock::now();
      plain.push_back(Ms(t1 - t0));
    }
    // The first sort on a column makes its keys; the later ones reuse them.
    std::printf("sort_first_%d_ms %.3f\nsort_%d_ms %.3f\nsort_painted_%d_ms %.3f\nstdsort_%d_ms %.3f\n", c,
                ours.front(), c, Median(ours), c, Median(painted), c, Median(plain));
  }
  return 0;
}

int Read(const std::string& edsDir, int port, int rounds) {
  CChannelHolder holder;
  AnswerOk sessionMessages;
  CMemorySettings promptSettings;
  CQtDrivePrompts drivePrompts(promptSettings);
  CDriveSession session(holder, &sessionMessages, &drivePrompts);
  session.SetWaiter(&EventLoopWaiter());
  Window w(edsDir, &session);
  DriveConnectionChoice choice;
  choice.kind = COMMS_KIND_MODBUS_TCP;
  choice.tcpAddress = "127.0.0.1";
  choice.tcpPort = static_cast<uint16_t>(port);
  choice.tcpDriveAddress = 10;
  if (!session.Connect(choice) || !w.doc->CheckConnectedDrive()) {
    std::fprintf(stderr, "no drive\n");
    return 1;
  }
  CParamView* view = w.View();
  std::printf("rows %d\n", view->ListModel()->rowCount());
  // The longest time the event loop left a 5 ms timer waiting beyond its period.
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(5);
  QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
  std::vector<double> times;
  std::vector<double> gaps;
  for (int r = 0; r < rounds; ++r) {
    longestGap = 0;
    sinceTick.start();
    ticker.start();
    const auto t0 = Clock::now();
    if (!view->AllTransfer(false)) {
      std::fprintf(stderr, "All From Drive did not start\n");
      return 1;
    }
    const auto tQueued = Clock::now();
    // Sleeps until events come, as the program's own event loop does (the 5 ms ticker sees to it
    // that some always come). The overload with a time limit drops WaitForMoreEvents and would
    // spin a core, which the simulator and the channel's worker need on a small machine.
    while (view->IsTransferTimerActive()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const auto t1 = Clock::now();
    ticker.stop();
    if (w.messages.shown || sessionMessages.shown) return 1;
    times.push_back(Ms(t1 - t0));
    gaps.push_back(static_cast<double>(longestGap));
    std::printf("round %d read_ms %.3f start_ms %.3f longest_gap_ms %lld queued %d\n", r, Ms(t1 - t0), Ms(tQueued - t0),
                static_cast<long long>(longestGap), view->Transfers().GetQueued());
  }
  std::printf("read_ms %.3f\nlongest_gap_ms %.3f\n", Median(times), *std::max_element(gaps.begin(), gaps.end()));
  session.Disconnect();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: paramview_bench open|sort|read EDSDIR FILE|PORT [ROUNDS]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string mode = argv[1];
  const std::string edsDir = argv[2];
  const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
  if (mode == "open") return Open(edsDir, argv[3]);
  if (mode == "sort") return Sort(edsDir, argv[3], rounds);
  if (mode == "read") return Read(edsDir, std::atoi(argv[3]), rounds);
  return 2;
}
