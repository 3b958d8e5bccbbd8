/*
 * Starts child processes over pipes and drives them under deadlines taken from a steady clock. Run
 * handles one-shot programs: it collects stdout and stderr until both close, then reaps the child.
 * Peer keeps a long-running child alive: Start reads its stdout until a ready line appears, and
 * Value later looks up words in the lines gathered by then. SimDrive builds on Peer, turning those
 * lines into the ports and pty path that Connect puts into command-line arguments.
 */
#include "Processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace korvane::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as "wait forever".
int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// fds: [0] child's stdin (write end, or -1), [1] stdout, [2] stderr (-1: merged into nothing).
pid_t Spawn(const std::vector<std::string>& argv, int* in, int* out, int* err) {
  int pin[2] = {-1, -1}, pout[2] = {-1, -1}, perr[2] = {-1, -1};
  // The dup2 copies in the child drop O_CLOEXEC, so only descriptors 0, 1 and 2 outlive execvp.
  // Without the flag the child would hold the write end of its own stdin and never see it close.
  if ((in && pipe2(pin, O_CLOEXEC) != 0) || pipe2(pout, O_CLOEXEC) != 0 || (err && pipe2(perr, O_CLOEXEC) != 0))
    return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDWR);
    dup2(in ? pin[0] : devNull, STDIN_FILENO);
    dup2(pout[1], STDOUT_FILENO);
    dup2(err ? perr[1] : devNull, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only if execvp fails, so a missing program shows up as exit code 127, not as a
    // failed Spawn. _exit skips the exit handlers and stdio buffers copied from the parent.
    _exit(127);
  }
  if (in) {
    close(pin[0]);
    *in = pin[1];
  }
  // While the parent holds this write end, reading stdout can't report end of file.
  close(pout[1]);
  *out = pout[0];
  if (err) {
    close(perr[1]);
    *err = perr[0];
  }
  return pid;
}

// Death by signal maps to 128 plus its number, so SIGKILL (9) gives 137. The child is checked
// before the clock, so one that has already exited is still reaped after the deadline.
int WaitExit(pid_t pid, Clock::time_point deadline) {
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0) return -1;
    if (Clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

std::string BuildDir() {
  const char* b = std::getenv("KORVANE_BUILD_DIR");
  return b ? b : KORVANE_TEST_BUILD_DIR;
}
std::string CliBinary() { return BuildDir() + "/bin/korvane-cli"; }
std::string SimBinary() { return BuildDir() + "/bin/korvane-drivesim"; }
std::string SampleEdsDir() { return BuildDir() + "/EDS/"; }

RunResult Run(const std::vector<std::string>& argv, int timeoutMs) {
  RunResult result;
  int out = -1, err = -1;
  const pid_t pid = Spawn(argv, nullptr, &out, &err);
  if (pid < 0) return result;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  int open = 2;
  while (open > 0 && MsLeft(deadline) > 0) {
    // Both pipes are watched together, since a child blocked on a full stderr would never finish
    // its stdout.
    if (poll(fds, 2, MsLeft(deadline)) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        // poll skips negative descriptors, so a closed pipe drops out while the other is still
        // read.
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  result.exitCode = WaitExit(pid, deadline);
  if (result.exitCode == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return result;
}

Peer::~Peer() { Stop(); }

bool Peer::Start(const std::vector<std::string>& argv, const std::string& readyPrefix, std::string& error,
                 int timeoutMs) {
  pid_ = Spawn(argv, &in_, &out_, nullptr);
  if (pid_ < 0) {
    error = "cannot start " + argv[0];
    return false;
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string pending;
  while (MsLeft(deadline) > 0) {
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, MsLeft(deadline)) <= 0) break;
    char buf[1024];
    const ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) break;
    pending.append(buf, static_cast<size_t>(n));
    size_t nl;
    // A read may end mid-line: "tcp 5020\nrea" stores "tcp 5020" and keeps "rea" for the next
    // chunk.
    while ((nl = pending.find('\n')) != std::string::npos) {
      lines_.push_back(pending.substr(0, nl));
      pending.erase(0, nl + 1);
      // rfind from position 0 is a prefix test. Reading stops here, so Value only finds what was
      // printed up to this line.
      if (lines_.back().rfind(readyPrefix, 0) == 0) return true;
    }
  }
  error = argv[0] + " did not get ready; it printed:";
  for (const std::string& l : lines_) error += "\n  " + l;
  Stop();
  return false;
}

void Peer::Stop() {
  if (pid_ <= 0) return;
  // A stopped process would not act on SIGTERM until continued.
  if (paused_) kill(pid_, SIGCONT);
  if (in_ >= 0) close(in_);  // the pymodbus server ends when its stdin closes
  in_ = -1;
  kill(pid_, SIGTERM);
  if (WaitExit(pid_, Clock::now() + std::chrono::seconds(5)) == -1) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  out_ = -1;
  pid_ = -1;
}

void Peer::Pause() {
  if (pid_ > 0 && kill(pid_, SIGSTOP) == 0) paused_ = true;
}

void Peer::Resume() {
  if (pid_ > 0 && kill(pid_, SIGCONT) == 0) paused_ = false;
}

std::string Peer::Value(const std::string& key) const {
  for (const std::string& l : lines_) {
    std::istringstream in(l);
    std::string k, v;
    if (in >> k >> v && k == key) return v;
  }
  return {};
}

bool SimDrive::Start(const std::string& sheet, const std::vector<std::string>& extra, std::string& error) {
  std::vector<std::string> argv{SimBinary(),   "--eds", sheet, "--tcp", "0", "--meshlane", "0", "--rtu-pty", "-",
                                "--address", "10",  "--baud", "19200"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  if (!peer.Start(argv, "ready", error)) return false;
  // Port 0 was requested, so the real number comes from the child's output. A missing line yields
  // 0, which fails the final check.
  tcpPort = std::atoi(peer.Value("tcp").c_str());
  meshlanePort = std::atoi(peer.Value("meshlane").c_str());
  pty = peer.Value("pty");
  for (const std::string& l : peer.Lines()) {
    std::sscanf(l.c_str(), "drive type %d model %d version %lf", &driveType, &model, &version);
  }
  return tcpPort > 0 && meshlanePort > 0 && !pty.empty();
}

std::vector<std::string> SimDrive::Connect(const std::string& protocol, int address) const {
  const std::string a = std::to_string(address);
  if (protocol == "tcp") return {"--tcp", "127.0.0.1:" + std::to_string(tcpPort), "--address", a};
  if (protocol == "meshlane") return {"--meshlane", "127.0.0.1:" + std::to_string(meshlanePort)};
  return {"--serial", pty, "--baud", "19200", "--parity", "none", "--address", a};
}

}  // namespace korvane::e2e
