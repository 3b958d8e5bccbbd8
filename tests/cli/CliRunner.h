#pragma once
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Paths.h"
#include "Process.h"
#include "TempDir.h"

namespace korvane::test {

// Runs the built korvane-cli with the given arguments (no shell involved), bounded.
inline CommandResult RunCli(const std::vector<std::string>& args) {
  std::vector<std::string> argv{CliBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCommand(argv, 120000);
}

// `korvane-cli kpf ARGS` with the sample sheets.
inline std::vector<std::string> KpfArgs(std::vector<std::string> args) {
  args.insert(args.begin(), "kpf");
  args.insert(args.end(), {"--eds-dir", SampleEdsDir()});
  return args;
}
inline CommandResult Kpf(const std::vector<std::string>& args) { return RunCli(KpfArgs(args)); }

// The shipped sample sheets in the source tree, sorted by name.
inline std::vector<std::filesystem::path> SampleSheets() {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(SourceDir() / "EDS")) {
    if (e.is_regular_file() && e.path().extension() == ".kpe") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace korvane::test
