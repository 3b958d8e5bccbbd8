#pragma once
#include <cstdio>
#include <string>

namespace korvane::cli {

// Whether a transfer shows its progress: only on a terminal, not when asked to be quiet,
// and only for more than one parameter (one request is over before a line could help).
bool ShowTransferProgress(bool stderrIsTerminal, bool quiet, int total);

// "reading 12 of 340 parameters (3%)"; the percentage is rounded down, so 100% means done.
std::string ProgressText(bool toDrive, int done, int total);

// One updating line: each update returns to the start of the line and writes over what the
// last one wrote; Clear leaves the line empty, with the cursor at its start.
class CProgressLine {
 public:
  explicit CProgressLine(std::FILE* out) : out_(out) {}
  void Update(const std::string& text);
  void Clear();
  bool Shown() const { return width_ > 0; }

 private:
  std::FILE* out_;
  size_t width_ = 0;  // characters on the line now
};

}  // namespace korvane::cli
