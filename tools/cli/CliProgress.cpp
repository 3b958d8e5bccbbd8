/*
 * Formats the progress of a parameter transfer and redraws it in place, remembering the width of
 * the last text so that a shorter one or a clear can blank it.
 */
#include "CliProgress.h"

namespace korvane::cli {

bool ShowTransferProgress(bool stderrIsTerminal, bool quiet, int total) {
  return stderrIsTerminal && !quiet && total > 1;
}

std::string ProgressText(bool toDrive, int done, int total) {
  // Widened before multiplying so that a large count cannot overflow int; 12 of 340 gives 3.
  const int percent = total > 0 ? static_cast<int>(static_cast<long long>(done) * 100 / total) : 0;
  return std::string(toDrive ? "writing " : "reading ") + std::to_string(done) + " of " + std::to_string(total) +
         " parameters (" + std::to_string(percent) + "%)";
}

void CProgressLine::Update(const std::string& text) {
  // A shorter text than the last one blanks the rest of it.
  const size_t pad = width_ > text.size() ? width_ - text.size() : 0;
  std::fprintf(out_, "\r%s%s", text.c_str(), std::string(pad, ' ').c_str());
  // Written again to bring the cursor back from behind the blanks.
  if (pad) std::fprintf(out_, "\r%s", text.c_str());
  std::fflush(out_);
  width_ = text.size();
}

void CProgressLine::Clear() {
  if (width_ == 0) return;
  std::fprintf(out_, "\r%s\r", std::string(width_, ' ').c_str());
  std::fflush(out_);
  width_ = 0;
}

}  // namespace korvane::cli
