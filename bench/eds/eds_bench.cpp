// Data-sheet reading side by side with its baselines:
//   full read of a large sheet   vs  nlohmann-json parse of the same content (eds show --json)
//                                vs  reading the file's bytes
//   library scan of a directory  vs  opening each file and reading its first 4 KiB
// Inputs come from the environment (bench/eds/run.sh sets them):
//   KORVANE_BENCH_SHEET  the large sheet     KORVANE_BENCH_JSON  its JSON rendering
//   KORVANE_BENCH_DIR    directory of many small sheets
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "EdsLibrary.h"
#include "EdsReader.h"

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  // getenv returns null for an unset variable, and building a std::string from null is undefined,
  // so unset becomes an empty string, which Require turns down.
  return v ? v : "";
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Callers must return when this gives false, since SkipWithError marks the run as failed but does
// not leave the benchmark function. The test is for existence alone, so a directory passes as well
// as a file.
bool Require(benchmark::State& state, const std::string& path) {
  if (path.empty() || !std::filesystem::exists(path)) {
    state.SkipWithError("input missing: run bench/eds/run.sh");
    return false;
  }
  return true;
}

void SetBytes(benchmark::State& state, size_t bytes) {
  // The library divides this total by the measured time to get a rate: 10 iterations over a
  // 2,000,000-byte input report 20,000,000 bytes. Both factors are made signed 64-bit first
  // because SetBytesProcessed takes an int64_t.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// --- one large sheet -----------------------------------------------------------------------

void BM_SheetFullRead(benchmark::State& state) {
  const std::string path = Env("KORVANE_BENCH_SHEET");
  if (!Require(state, path)) return;
  for (auto _ : state) {
    // Reader and sheet are built anew in each pass, so no state carries over, and freeing the
    // sheet at the end of the body is part of the measured time.
    korvane::CEdsReader reader;
    std::unique_ptr<korvane::CEdsFile> sheet;
    if (reader.ReadSheet(path, sheet) != korvane::EDS_LOAD_OK) state.SkipWithError("sheet rejected");
    benchmark::DoNotOptimize(sheet.get());
  }
  // The size is looked up after the loop, outside the timing.
  SetBytes(state, std::filesystem::file_size(path));
}

void BM_JsonParse(benchmark::State& state) {
  const std::string path = Env("KORVANE_BENCH_JSON");
  if (!Require(state, path)) return;
  for (auto _ : state) {
    // Opening the file belongs inside the loop, because the sheet read it is compared with also
    // starts from a path.
    std::ifstream in(path, std::ios::binary);
    nlohmann::json j = nlohmann::json::parse(in);
    benchmark::DoNotOptimize(j.size());
  }
  // The rate uses the size of the JSON file, which need not equal that of the sheet, so compare
  // the two by time per pass rather than by bytes per second.
  SetBytes(state, std::filesystem::file_size(path));
}

void BM_FileBytes(benchmark::State& state) {
  const std::string path = Env("KORVANE_BENCH_SHEET");
  if (!Require(state, path)) return;
  for (auto _ : state) {
    std::string bytes = Slurp(path);
    benchmark::DoNotOptimize(bytes.data());
  }
  SetBytes(state, std::filesystem::file_size(path));
}

// The same two parses from memory, without the file system.
void BM_SheetFullReadInMemory(benchmark::State& state) {
  const std::string path = Env("KORVANE_BENCH_SHEET");
  if (!Require(state, path)) return;
  // Read once before the loop, so the timing covers parsing and no file access.
  const std::string text = Slurp(path);
  for (auto _ : state) {
    korvane::CEdsReader reader;
    std::unique_ptr<korvane::CEdsFile> sheet;
    if (reader.ReadSheetText(text, sheet) != korvane::EDS_LOAD_OK) state.SkipWithError("sheet rejected");
    benchmark::DoNotOptimize(sheet.get());
  }
  SetBytes(state, text.size());
}

void BM_JsonParseInMemory(benchmark::State& state) {
  const std::string path = Env("KORVANE_BENCH_JSON");
  if (!Require(state, path)) return;
  const std::string text = Slurp(path);
  for (auto _ : state) {
    nlohmann::json j = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(j.size());
  }
  SetBytes(state, text.size());
}

// --- a directory of many sheets ------------------------------------------------------------

void BM_LibraryScan(benchmark::State& state) {
  std::string dir = Env("KORVANE_BENCH_DIR");
  if (!Require(state, dir)) return;
  // back() needs a non-empty string, which Require has already ensured. For example, "/tmp/sheets"
  // becomes "/tmp/sheets/", and a path that already ends in a slash stays as it is.
  if (dir.back() != '/') dir += '/';
  size_t indexed = 0;
  for (auto _ : state) {
    // A new library in each pass makes the scan start from an empty index.
    korvane::CEdsLibrary library;
    if (!library.Scan(dir)) state.SkipWithError("no sheet read");
    // Reset in each pass, so the counter shows the sheets of one scan and not the sum over the
    // iterations.
    indexed = 0;
    // An index entry can hold several versions of one type, so versions are added up: two types
    // with 3 and 1 versions count as 4 sheets.
    for (const auto& [type, entry] : library.GetIndex()) indexed += entry.versions.size();
  }
  state.counters["sheets"] = static_cast<double>(indexed);
}

void BM_OpenRead4KiB(benchmark::State& state) {
  const std::string dir = Env("KORVANE_BENCH_DIR");
  if (!Require(state, dir)) return;
  size_t files = 0;
  for (auto _ : state) {
    files = 0;
    char buffer[4096];
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      // The extension comparison is case-sensitive, so a file ending in ".KPE" is passed over.
      if (e.path().extension() != ".kpe") continue;
      const int fd = ::open(e.path().c_str(), O_RDONLY);
      if (fd < 0) continue;
      // A file shorter than the buffer gives a short read and still counts. DoNotOptimize keeps
      // the result in use; its value is not checked.
      benchmark::DoNotOptimize(::read(fd, buffer, sizeof buffer));
      ::close(fd);
      ++files;
    }
  }
  // This counts the files opened, while the counter of BM_LibraryScan counts what the index holds,
  // so the two agree only if the scan indexes each of these files once.
  state.counters["sheets"] = static_cast<double>(files);
}

BENCHMARK(BM_SheetFullRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetFullReadInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParseInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRead4KiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
