/*
 * Runs child programs for the tests, either as a Process that is read line by line or through
 * RunCommand, which gathers both outputs until the end. Both start the child with Spawn and
 * collect its exit code with WaitUntil, killing it when that gives up. In Process, ReadLine is the
 * one place that reads the pipe: it appends to pending_, cuts lines from it and records them in
 * lines_, and the other reading methods build on that. Deadlines use the steady clock, so changing
 * the system time does not stretch or shorten a wait.
 */
#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "Paths.h"

extern char** environ;

namespace korvane::test {

namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Never negative, because poll takes a negative time-out as waiting forever.
  return left < 0 ? 0 : static_cast<int>(left);
}

// Leaves -1 behind, which marks the end as closed and makes a second call do nothing.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Forks and execs argv. *in (when given) receives the write end of the child's stdin, else
// stdin is /dev/null; *out the read end of its stdout; *err the read end of its stderr, else
// stderr goes where `mode` says.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, int* in, int* out, int* err,
            Stderr mode) {
  int pin[2] = {-1, -1}, pout[2] = {-1, -1}, perr[2] = {-1, -1};
  auto closeAll = [&] {
    for (int* p : {pin, pout, perr}) {
      CloseFd(p[0]);
      CloseFd(p[1]);
    }
  };
  // Close-on-exec keeps these descriptors out of the executed program and of other children, where
  // a stray write end would hold back end of output. The copies dup2 makes do not carry the flag,
  // so the standard streams survive the exec.
  if ((in && pipe2(pin, O_CLOEXEC) != 0) || pipe2(pout, O_CLOEXEC) != 0 || (err && pipe2(perr, O_CLOEXEC) != 0)) {
    closeAll();
    return -1;
  }
  // Everything the child needs is prepared before the fork: only async-signal-safe calls after.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  envStrings.insert(envStrings.end(), extraEnv.begin(), extraEnv.end());
  // The programs a test runs write to drives: their write history goes into the build tree,
  // never into the user's own, unless the test names a file for it.
  const auto named = [](const std::string& e) { return e.rfind("KORVANE_HISTORY_FILE=", 0) == 0; };
  if (std::none_of(envStrings.begin(), envStrings.end(), named))
    envStrings.push_back("KORVANE_HISTORY_FILE=" + (BuildDir() / "tests" / "write-history.jsonl").string());
  // These pointers lead into envStrings, which must not change from here until the exec.
  std::vector<char*> env;
  for (std::string& e : envStrings) env.push_back(e.data());
  env.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDWR);
    dup2(in ? pin[0] : devNull, STDIN_FILENO);
    dup2(pout[1], STDOUT_FILENO);
    if (err) {
      dup2(perr[1], STDERR_FILENO);
    } else if (mode == Stderr::kMerge) {
      dup2(pout[1], STDERR_FILENO);
    } else if (mode == Stderr::kDiscard) {
      dup2(devNull, STDERR_FILENO);
    }
    execvpe(args[0], args.data(), env.data());
    // _exit skips the exit handlers and buffered output inherited from the test program. A program
    // that cannot be executed thus shows up as exit code 127, after Spawn has already returned a
    // pid.
    _exit(127);
  }
  // The parent gives up its copies of the child's ends. While it held the write end of stdout, a
  // read would never report end of output.
  CloseFd(pin[0]);
  CloseFd(pout[1]);
  CloseFd(perr[1]);
  if (pid < 0) {
    closeAll();
    return -1;
  }
  if (in) *in = pin[1];
  *out = pout[0];
  if (err) *err = perr[0];
  return pid;
}

// Waits for the child until the deadline: its exit code, 128 + signal, or -1 (still running).
int WaitUntil(pid_t pid, Clock::time_point deadline) {
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      // For example, a child ended by SIGTERM (15) gives 143.
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      return -1;
    }
    if (r < 0 || Clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Sends `signal`, waits up to 5 s, then kills and reaps. The exit code, or -1 when killed.
int EndChild(pid_t pid, int signal) {
  kill(pid, signal);
  const int rc = WaitUntil(pid, Clock::now() + std::chrono::seconds(5));
  if (rc != -1) return rc;
  kill(pid, SIGKILL);
  // This wait can block because SIGKILL cannot be caught or ignored. Without it the child would
  // remain as a zombie.
  waitpid(pid, nullptr, 0);
  return -1;
}

}  // namespace

bool Process::Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, Stderr err) {
  // Ends an earlier child first, so one object can be started again. Clearing the buffers keeps
  // Value and Lines from returning that child's output.
  Stop();
  lines_.clear();
  pending_.clear();
  if (argv.empty()) return false;
  pid_ = Spawn(argv, extraEnv, &in_, &out_, nullptr, err);
  return pid_ > 0;
}

bool Process::StartUntil(const std::vector<std::string>& argv, const std::string& readyPrefix, std::string& error,
                         int timeoutMs, Stderr err) {
  if (!Start(argv, {}, err)) {
    error = "cannot start " + (argv.empty() ? std::string("(nothing)") : argv[0]);
    return false;
  }
  if (WaitForLine(readyPrefix, timeoutMs)) return true;
  error = argv[0] + " did not get ready; it printed:";
  for (const std::string& l : lines_) error += "\n  " + l;
  // Text without a closing newline never became a line, so it is still in pending_.
  if (!pending_.empty()) error += "\n  " + pending_;
  Stop();
  return false;
}

bool Process::ReadLine(std::string& line, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Buffered lines are served before the pipe or the clock is looked at, so they still come out
    // after the output has ended.
    const auto nl = pending_.find('\n');
    if (nl != std::string::npos) {
      line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      lines_.push_back(line);
      return true;
    }
    if (out_ < 0) return false;
    const int left = MsLeft(deadline);
    if (left <= 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    char buf[1024];
    const ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) {
      // End of output or a read error: out_ becomes -1, and the next round returns false once
      // pending_ holds no full line.
      CloseFd(out_);
      continue;
    }
    pending_.append(buf, static_cast<size_t>(n));
  }
}

bool Process::WaitForLine(const std::string& prefix, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string line;
  while (ReadLine(line, std::max(1, MsLeft(deadline)))) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (line.rfind(prefix, 0) == 0) return true;
    if (MsLeft(deadline) <= 0) break;
  }
  return false;
}

int Process::WaitReady(int timeoutMs) {
  if (!WaitForLine("READY ", timeoutMs)) return -1;
  // ReadLine has just put the matching line last in lines_. "READY " is 6 characters long, so
  // "READY 1502" gives 1502.
  return std::atoi(lines_.back().c_str() + 6);
}

std::vector<std::string> Process::CollectLines(int timeoutMs, size_t max) {
  std::vector<std::string> lines;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string line;
  // Lines beyond `max` are not lost: they stay in pending_ or the pipe for the next read.
  while (lines.size() < max) {
    const int left = MsLeft(deadline);
    if (left <= 0 || !ReadLine(line, left)) break;
    lines.push_back(line);
  }
  return lines;
}

std::string Process::Value(const std::string& key) const {
  for (const std::string& l : lines_) {
    std::istringstream in(l);
    std::string k, v;
    // The key must equal the whole first word, and the earliest such line wins over later ones.
    if (in >> k >> v && k == key) return v;
  }
  return {};
}

int Process::Stop(int signal) {
  int rc = -1;
  if (pid_ > 0) {
    // A stopped process does not act on SIGTERM until it continues. Left paused, it would use up
    // the 5 s and be killed.
    if (paused_) kill(pid_, SIGCONT);
    paused_ = false;
    CloseFd(in_);
    rc = EndChild(pid_, signal);
    pid_ = -1;
  }
  CloseFd(in_);
  CloseFd(out_);
  return rc;
}

void Process::Pause() {
  if (pid_ > 0 && kill(pid_, SIGSTOP) == 0) paused_ = true;
}

void Process::Resume() {
  if (pid_ > 0 && kill(pid_, SIGCONT) == 0) paused_ = false;
}

std::string Describe(const CommandResult& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout:\n" + r.out + "stderr:\n" + r.err;
}

CommandResult RunCommand(const std::vector<std::string>& argv, int timeoutMs) {
  CommandResult result;
  if (argv.empty()) return result;
  int out = -1, err = -1;
  const pid_t pid = Spawn(argv, {}, nullptr, &out, &err, Stderr::kInherit);
  if (pid < 0) return result;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Both pipes are watched together. Reading one to its end first could leave the child blocked on
  // the other once that pipe is full.
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  int open = 2;
  while (open > 0 && MsLeft(deadline) > 0) {
    if (poll(fds, 2, MsLeft(deadline)) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe may report only POLLHUP. It has to be read as well, so that the read returns
      // 0 and the pipe is counted off.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        // The entry's descriptor becomes -1, which poll ignores in later rounds.
        CloseFd(fds[i].fd);
        --open;
      } else {
        (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
        result.output.append(buf, static_cast<size_t>(n));
      }
    }
  }
  for (pollfd& f : fds) CloseFd(f.fd);
  // A program can close its outputs before it exits, so it gets whatever is left of the same
  // deadline.
  result.exitCode = WaitUntil(pid, deadline);
  if (result.exitCode == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return result;
}

}  // namespace korvane::test
