/*
 * Runs the built korvane-cli as a child process and returns its exit status and both output
 * streams as strings. The streams go to files in a temporary directory instead of pipes, so the
 * parent can wait for the child first and read afterwards, with no full pipe to block either side.
 * Program and sample sheets are found through the source and build directories.
 */
#include "CliRunner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

extern char** environ;

namespace korvane::test {

namespace fs = std::filesystem;

namespace {

// The environment names the directories under ctest; the build also compiles them in, so
// the binary runs on its own as well.
fs::path EnvPath(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  // A variable that is set but empty counts as unset and gives the fallback.
  return (v != nullptr && *v != '\0') ? fs::path(v) : fs::path(fallback);
}

}  // namespace

fs::path SourceDir() { return EnvPath("KORVANE_SOURCE_DIR", KORVANE_CLI_TEST_SOURCE_DIR); }
fs::path BuildDir() { return EnvPath("KORVANE_BUILD_DIR", KORVANE_CLI_TEST_BUILD_DIR); }

std::vector<fs::path> SampleSheets() {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(SourceDir() / "EDS")) {
    if (e.is_regular_file() && e.path().extension() == ".kpe") out.push_back(e.path());
  }
  // Directory iteration has no defined order; sorting makes runs repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

std::string ReadFile(const fs::path& path) {
  // Binary mode keeps line endings as they are, so contents can be compared byte for byte.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

TempDir::TempDir() {
  std::random_device rd;
  path_ = fs::temp_directory_path() / ("korvane-cli-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload reports failure without throwing; an exception leaving a destructor
  // would end the test program.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

CliResult RunCli(const std::vector<std::string>& args) {
  CliResult result;
  TempDir tmp;
  const fs::path outPath = tmp.path() / "out";
  const fs::path errPath = tmp.path() / "err";
  const std::string program = (BuildDir() / "bin" / "korvane-cli").string();

  std::vector<std::string> argStore{program};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer into argStore, which must not grow or change from here until the spawn.
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return result;
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // A child ended by a signal has no exit code, so status keeps its initial value.
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

}  // namespace korvane::test
