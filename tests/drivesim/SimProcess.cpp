/*
 * Runs the simulator and other programs as child processes of the tests and makes sure they end.
 * Spawn and WaitUntil carry the rest: one forks a child with its output on a pipe or discarded,
 * the other reaps it within a deadline. SimProcess::Start collects output lines until the
 * simulator prints "ready"; the port and terminal lookups search those saved lines, so they find
 * nothing before a start. RunCommand instead reads one program's output to its end.
 */
#include "SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "SimFixtureSheet.h"

namespace korvane {

namespace {

using Clock = std::chrono::steady_clock;

// Starts a program with stdout and stderr on a pipe (`outFd`) or, without one, on /dev/null.
pid_t Spawn(const std::vector<std::string>& argv, int* outFd) {
  int pipeFd[2] = {-1, -1};
  // The close-on-exec flag keeps both pipe ends out of exec'd programs; dup2 clears it on the
  // copies that become stdout and stderr.
  if (outFd != nullptr && pipe2(pipeFd, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDWR);
    const int out = outFd != nullptr ? pipeFd[1] : devNull;
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when exec fails, so a missing program shows up as exit code 127, not as a
    // failed Spawn. _exit skips the exit handlers and stdio buffers inherited from the test
    // process.
    _exit(127);
  }
  if (outFd == nullptr) return pid;
  // While the parent held a write end, reading would never report end of file after the child
  // exits.
  close(pipeFd[1]);
  if (pid < 0) {
    close(pipeFd[0]);
    return -1;
  }
  *outFd = pipeFd[0];
  return pid;
}

// Waits for the child to end until the deadline; its exit code, 128 + signal, or -1.
int WaitUntil(pid_t pid, Clock::time_point deadline) {
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      return -1;
    }
    // The child is checked before the clock, so one that has already ended is reaped even when the
    // deadline has passed.
    if (r < 0 || Clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

std::string SimProcess::Binary() {
  const char* build = std::getenv("KORVANE_BUILD_DIR");
  return build ? std::string(build) + "/bin/korvane-drivesim" : std::string(DRIVESIM_BINARY);
}

SimProcess::~SimProcess() {
  if (pid_ > 0) Stop(SIGKILL);
}

bool SimProcess::Start(const std::vector<std::string>& args, std::string& error) {
  std::vector<std::string> argv{Binary()};
  bool hasSheet = false;
  for (const std::string& a : args) hasSheet = hasSheet || a == "--eds";
  if (!hasSheet) {
    argv.push_back("--eds");
    argv.push_back(FixtureSheetPath());
  }
  argv.insert(argv.end(), args.begin(), args.end());
  pid_ = Spawn(argv, &out_);
  if (pid_ < 0) {
    error = "cannot start " + Binary();
    return false;
  }
  std::string pending;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    pollfd p{out_, POLLIN, 0};
    const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    // The deadline can pass after the loop's check, and a negative timeout would make poll wait
    // forever.
    if (poll(&p, 1, std::max(left, 1)) <= 0) break;
    char buf[512];
    const ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) break;  // exited before it was ready
    pending.append(buf, static_cast<size_t>(n));
    size_t nl;
    // One read may bring several lines or part of one; the unfinished rest stays in pending for
    // the next read.
    while ((nl = pending.find('\n')) != std::string::npos) {
      lines_.push_back(pending.substr(0, nl));
      pending.erase(0, nl + 1);
      if (lines_.back() == "ready") {
        // Later output (only --verbose logs) is not read; keep the pipe from filling up.
        fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
        return true;
      }
    }
  }
  error = "simulator not ready; it printed:\n";
  for (const std::string& l : lines_) error += l + "\n";
  error += pending;
  Stop(SIGKILL);
  return false;
}

int SimProcess::Stop(int signal) {
  if (pid_ <= 0) return -1;
  kill(pid_, signal);
  int rc = WaitUntil(pid_, Clock::now() + std::chrono::seconds(5));
  // rc stays -1 after the forced kill, so a caller can tell a hang from a clean exit.
  if (rc == -1) {
    kill(pid_, SIGKILL);
    WaitUntil(pid_, Clock::now() + std::chrono::seconds(5));
  }
  pid_ = -1;
  if (out_ >= 0) close(out_);
  out_ = -1;
  return rc;
}

int SimProcess::Endpoint(const char* kind) const {
  // The space makes the whole first word match: for kind "tcp", a line "tcp 5020" gives 5020.
  const std::string prefix = std::string(kind) + " ";
  for (const std::string& l : lines_) {
    if (l.rfind(prefix, 0) == 0) return std::atoi(l.c_str() + prefix.size());
  }
  return -1;
}

std::string SimProcess::PtyPath() const {
  for (const std::string& l : lines_) {
    if (l.rfind("pty ", 0) == 0) return l.substr(4);
  }
  return {};
}

CommandResult RunCommand(const std::vector<std::string>& argv, int timeoutMs) {
  CommandResult result;
  int out = -1;
  const pid_t pid = Spawn(argv, &out);
  if (pid < 0) return result;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{out, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[1024];
    const ssize_t n = read(out, buf, sizeof buf);
    if (n <= 0) break;
    result.output.append(buf, static_cast<size_t>(n));
  }
  close(out);
  // Reading and waiting share one deadline. On a timeout the output so far is kept and exitCode
  // remains -1, though the child is still killed and reaped.
  result.exitCode = WaitUntil(pid, deadline);
  if (result.exitCode == -1) {
    kill(pid, SIGKILL);
    WaitUntil(pid, Clock::now() + std::chrono::seconds(5));
  }
  return result;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv) {
  pid_ = Spawn(argv, nullptr);
}

BackgroundProcess::~BackgroundProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  if (WaitUntil(pid_, Clock::now() + std::chrono::seconds(5)) == -1) {
    kill(pid_, SIGKILL);
    WaitUntil(pid_, Clock::now() + std::chrono::seconds(5));
  }
}

std::string HexBytes(const std::vector<uint8_t>& bytes) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(b, sizeof b, i ? " %02X" : "%02X", bytes[i]);
    s += b;
  }
  return s;
}

}  // namespace korvane
