#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace korvane::test {

struct CliResult {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs $KORVANE_BUILD_DIR/bin/korvane-cli with the given arguments (no shell involved).
CliResult RunCli(const std::vector<std::string>& args);

std::filesystem::path SourceDir();  // $KORVANE_SOURCE_DIR
std::filesystem::path BuildDir();   // $KORVANE_BUILD_DIR
// The shipped sample sheets in the source tree, sorted by name.
std::vector<std::filesystem::path> SampleSheets();

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);

// A fresh directory under the system temp directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace korvane::test
