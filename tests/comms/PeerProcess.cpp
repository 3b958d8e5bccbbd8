/*
 * Runs helper programs for the comms tests, reads what they print, and builds a pseudo-terminal
 * pair from one such program. Start spawns the child with its stdout on a pipe; ReadLine cuts that
 * stream into lines, and WaitReady and CollectLines loop over ReadLine under one overall deadline.
 * Input not yet handed out stays in pending_ between calls. Stop ends the child and closes the
 * pipe, and Start calls it first, so one object can run several children in turn.
 */
#include "PeerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace korvane::test {

namespace {

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool PeerProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
  Stop();
  int pipeFds[2];
  // Both ends close on exec; the dup2 below gives the child a stdout copy without that flag, so
  // the pipe's original descriptors do not stay open in it.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  for (const auto& e : extraEnv) envStrings.push_back(e);
  std::vector<char*> env;
  for (auto& e : envStrings) env.push_back(e.data());
  env.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or read would not report end of output once the child has
  // exited.
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    return false;
  }
  pid_ = pid;
  out_ = pipeFds[0];
  pending_.clear();
  return true;
}

bool PeerProcess::ReadLine(std::string& line, int timeoutMs) {
  const int64_t deadline = NowMs() + timeoutMs;
  for (;;) {
    // Buffered lines are served before the pipe or the deadline is looked at, so they still come
    // out after end of output.
    const auto nl = pending_.find('\n');
    if (nl != std::string::npos) {
      line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return true;
    }
    if (out_ < 0) return false;
    const int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[512];
    const ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) {
      close(out_);
      out_ = -1;
      continue;
    }
    pending_.append(buf, static_cast<size_t>(n));
  }
}

int PeerProcess::WaitReady(int timeoutMs) {
  const int64_t deadline = NowMs() + timeoutMs;
  std::string line;
  while (NowMs() < deadline) {
    if (!ReadLine(line, static_cast<int>(std::max<int64_t>(1, deadline - NowMs())))) return -1;
    if (line.rfind("READY ", 0) == 0) return std::atoi(line.c_str() + 6);
  }
  return -1;
}

std::vector<std::string> PeerProcess::CollectLines(int timeoutMs, size_t max) {
  std::vector<std::string> lines;
  const int64_t deadline = NowMs() + timeoutMs;
  std::string line;
  while (lines.size() < max) {
    const int64_t left = deadline - NowMs();
    if (left <= 0 || !ReadLine(line, static_cast<int>(left))) break;
    lines.push_back(line);
  }
  return lines;
}

void PeerProcess::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    bool gone = false;
    // 200 checks 10 ms apart give the child about 2 s to exit on SIGTERM before SIGKILL.
    for (int i = 0; i < 200 && !gone; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        gone = true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    if (!gone) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }
  if (out_ >= 0) close(out_);
  out_ = -1;
}

std::string PeersDir() { return KORVANE_PEERS_DIR; }
std::string ScriptsDir() { return KORVANE_COMMS_TEST_DIR; }

bool HavePymodbus() {
  return std::system("/usr/bin/python3 -c 'import pymodbus' >/dev/null 2>&1") == 0;
}

PtyPair::~PtyPair() {
  // socat is stopped before the directory that holds its links is removed.
  socat_.Stop();
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

bool PtyPair::Create() {
  char tmpl[] = "/tmp/korvane-pty-XXXXXX";
  if (!mkdtemp(tmpl)) return false;
  dir_ = tmpl;
  a_ = dir_ + "/a";
  b_ = dir_ + "/b";
  if (!socat_.Start({"socat", "pty,raw,echo=0,link=" + a_, "pty,raw,echo=0,link=" + b_})) return false;
  // Waits up to about 5 s (500 x 10 ms). stat follows the links, so it succeeds once the terminals
  // behind them exist too.
  for (int i = 0; i < 500; ++i) {
    struct stat st;
    if (stat(a_.c_str(), &st) == 0 && stat(b_.c_str(), &st) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace korvane::test
