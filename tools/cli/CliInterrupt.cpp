#include "CliInterrupt.h"

#include <csignal>

namespace korvane::cli {

namespace {

volatile std::sig_atomic_t g_signal = 0;
struct sigaction g_oldInt {};
struct sigaction g_oldTerm {};
int g_depth = 0;

void OnSignal(int signal) {
  if (g_signal == 0) g_signal = signal;
}

}  // namespace

CInterruptScope::CInterruptScope() {
  // A scope inside another (one drive of a command that works on several) keeps what the
  // outer one noted and its handlers.
  if (g_depth++ > 0) return;
  g_signal = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // The worker threads may take the signal too: their waits go on where they were.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &g_oldInt);
  sigaction(SIGTERM, &action, &g_oldTerm);
}

CInterruptScope::~CInterruptScope() {
  if (--g_depth > 0) return;
  sigaction(SIGINT, &g_oldInt, nullptr);
  sigaction(SIGTERM, &g_oldTerm, nullptr);
}

int InterruptSignal() { return g_signal; }

bool Interrupted() { return g_signal != 0; }

const char* InterruptName(int signal) {
  return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

namespace {
constexpr int kSignalExitBase = 128;
}  // namespace

int InterruptExitStatus(int signal) { return kSignalExitBase + signal; }

bool IsInterruptExitStatus(int status) { return status > kSignalExitBase; }

}  // namespace korvane::cli
