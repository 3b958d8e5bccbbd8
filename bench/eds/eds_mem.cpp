// Peak resident memory of one fully loaded sheet, in a process of its own so nothing else
// inflates the figure. Prints one line of key=value pairs for bench/eds/run.sh.
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "EdsReader.h"

namespace {

long PeakKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;  // KiB on Linux
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: eds_mem SHEET.kpe\n");
    return 2;
  }
  const long before = PeakKiB();
  korvane::CEdsReader reader;
  std::unique_ptr<korvane::CEdsFile> sheet;
  const korvane::EEdsLoadResult r = reader.ReadSheet(argv[1], sheet);
  const long after = PeakKiB();
  if (r != korvane::EDS_LOAD_OK) {
    std::fprintf(stderr, "eds_mem: %s: result %d\n", argv[1], static_cast<int>(r));
    return 1;
  }
  const double fileKiB = static_cast<double>(std::filesystem::file_size(argv[1])) / 1024.0;
  std::printf("file_kib=%.0f peak_kib=%ld baseline_kib=%ld params=%zu\n", fileKiB, after, before,
              sheet->GetParamCount());
  return 0;
}
