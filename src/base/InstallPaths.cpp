/*
 * Derives the installation folders by cutting the program file's path at its slashes, anew on each
 * call, so a changed override takes effect at once. The override is shared between threads and
 * guarded by the mutex.
 */
#include "InstallPaths.h"

#include <limits.h>
#include <unistd.h>

#include <mutex>

namespace korvane {

namespace {
std::mutex g_mutex;
std::string g_override;

std::string RunningExecutable() {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return std::string(buf, static_cast<size_t>(n));
}
}  // namespace

void SetProgramFilePath(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_override = path;
}

std::string GetProgramFilePath() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // An empty override counts as none, so setting an empty path returns to the running
    // executable.
    if (!g_override.empty()) return g_override;
  }
  return RunningExecutable();
}

std::string ProgramDirOf(const std::string& programFile) {
  const auto slash = programFile.find_last_of('/');
  if (slash == std::string::npos) return std::string();
  return programFile.substr(0, slash + 1);
}

std::string InstallRootOf(const std::string& programDir) {
  std::string dir = programDir;
  // Without dropping the final slash the cut would remove nothing: "/opt/k/bin/" becomes
  // "/opt/k/bin", then "/opt/k/".
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  const auto slash = dir.find_last_of('/');
  if (slash == std::string::npos) return std::string();
  return dir.substr(0, slash + 1);
}

std::string GetProgramDir() { return ProgramDirOf(GetProgramFilePath()); }
std::string GetInstallRoot() { return InstallRootOf(GetProgramDir()); }
std::string GetEdsDir() { return GetInstallRoot() + "EDS/"; }
std::string GetResDllDir() { return GetInstallRoot() + "translations/"; }
std::string GetConfigDir() { return GetInstallRoot() + "Config"; }

}  // namespace korvane
