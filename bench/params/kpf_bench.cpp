// Loading and saving a parameter file of a 5000-parameter sheet, side by side with
// parsing and serialising the same content as JSON (nlohmann-json): the file
// information and, per stored value, screen, name, value and unit.
// Inputs come from the environment (bench/params/run.sh sets them):
//   KORVANE_BENCH_EDS_DIR  directory holding the large sheet
//   KORVANE_BENCH_KPF      a parameter file made for it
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

#include "EdsLibrary.h"
#include "KpfWriter.h"
#include "ParamScaling.h"
#include "ParamSet.h"

using namespace korvane;

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The library and one set kept loaded for the whole run, so every measured load finds
// the sheet in the cache (as the program does once the sheet is in use) and measures
// the parameter file alone.
struct Fixture {
  // Must stay declared before the set, which is given a pointer to it: members are destroyed in
  // reverse order, so the set goes first.
  CEdsLibrary library;
  std::unique_ptr<CParamSet> set;
  std::string kpfPath, kpfText, jsonText, workDir;
  // Set as the last step of the constructor, so true means that the set, both texts and the work
  // directory are filled in.
  bool ok = false;

  // Each failure returns early with ok still false. Ready then reports the benchmark as skipped,
  // so the constructor itself prints nothing.
  Fixture() {
    const std::string dir = Env("KORVANE_BENCH_EDS_DIR");
    kpfPath = Env("KORVANE_BENCH_KPF");
    if (dir.empty() || kpfPath.empty() || !library.Scan(dir)) return;
    set = std::make_unique<CParamSet>(&library);
    // An exception must not leave the constructor: F() would pass it on to the benchmark, and the
    // static would be constructed again at the next call.
    try {
      set->LoadFromFile(kpfPath);
    } catch (...) {
      return;
    }
    kpfText = Slurp(kpfPath);
    // The JSON text is made from the set just loaded, so both sides of the comparison carry the
    // same values.
    jsonText = ToJson(*set).dump();
    workDir = std::filesystem::path(kpfPath).parent_path().string();
    ok = true;
  }

  // Builds the whole document from the set on each call. The save benchmarks call it inside their
  // loops, so collecting the values is timed along with writing them out.
  static nlohmann::json ToJson(const CParamSet& s) {
    const CParamFileInfo& i = s.GetFileInfo();
    nlohmann::json info = {{"driveTypeCode", i.driveTypeCode},
                           {"modelCode", i.modelCode},
                           {"softwareVersion", i.softwareVersion},
                           {"driveTypeName", i.driveTypeName},
                           {"modelSize", i.modelSize},
                           {"creationDate", i.creationDate},
                           {"lastModified", i.lastModified},
                           {"lastFromDrive", i.lastFromDrive},
                           {"lastToDrive", i.lastToDrive},
                           {"limpSoftwareVersion", i.limpSoftwareVersion},
                           {"limpModel", i.limpModel},
                           {"fileFormatNumber", i.fileFormatNumber},
                           {"dataSheetFormatNumber", i.dataSheetFormatNumber},
                           {"dataSheetVersion", i.dataSheetVersion},
                           {"description", i.description},
                           {"serialNumber", i.serialNumber},
                           {"location", i.location},
                           {"comments", i.comments},
                           {"motorManufacturer", i.motorManufacturer},
                           {"motorModel", i.motorModel},
                           {"motorWiring", i.motorWiring}};
    nlohmann::json values = nlohmann::json::array();
    // Each name must be known to the set, because the pointer from FindParamInfo is used without a
    // null test.
    for (const std::string& name : StoredParamNames(*s.GetEdsFile())) {
      const CParamInfo* p = s.FindParamInfo(name);
      values.push_back(
          {{"screen", p->GetScreen()}, {"name", name}, {"value", s.GetValue(name)}, {"unit", UnitText(*p, "English")}});
    }
    // JsonValues looks up these two keys, and "name" and "value" within each entry, so a renamed
    // key must be changed there too.
    return {{"fileInfo", info}, {"values", values}};
  }
};

// The fixture is built on the first call, which comes from Ready before a timed loop starts, so
// scanning and loading stay out of the measurements. Later calls return the same object, including
// one whose setup failed.
Fixture& F() {
  static Fixture f;
  return f;
}

bool Ready(benchmark::State& state) {
  if (!F().ok) state.SkipWithError("inputs missing: run bench/params/run.sh");
  return F().ok;
}

void SetBytes(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// Writes and flushes a file the way the parameter-file writer does, for the JSON side.
void WriteDurably(const std::string& path, const std::string& text) {
  // The temporary file lies beside the target, so the rename stays within one file system and can
  // replace the target in one step.
  const std::string temp = path + ".tmp";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The conditions run left to right: open, write, then flush. A short write counts as a failure,
  // and any failure ends the process, so no timing is reported for a file that was not fully
  // written.
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || fsync(fd) != 0) abort();
  close(fd);
  // Renaming comes after fsync, so the new name is not given to data that is still unflushed.
  rename(temp.c_str(), path.c_str());
}

// ---- loading ------------------------------------------------------------------------------

void BM_KpfLoadFile(benchmark::State& state) {
  if (!Ready(state)) return;
  for (auto _ : state) {
    // A new set is filled in each pass, and its construction and destruction are timed too. The
    // shared library is what keeps the sheet in the cache.
    CParamSet set(&F().library);
    set.LoadFromFile(F().kpfPath);
    benchmark::DoNotOptimize(set.GetValues().size());
  }
  SetBytes(state, F().kpfText.size());
}

// Parsing into a DOM and taking the values into the same kind of map the set holds.
CParamMap JsonValues(const std::string& text) {
  // parse throws on malformed text and at() on a missing key; the text comes from ToJson, which
  // supplies the keys used here.
  const nlohmann::json j = nlohmann::json::parse(text);
  CParamMap values;
  for (const auto& v : j.at("values")) values.emplace(v.at("name").get<std::string>(), v.at("value").get<double>());
  // Copies one information field out as a string. The other fields are parsed into the DOM but not
  // taken from it.
  benchmark::DoNotOptimize(j.at("fileInfo").at("description").get<std::string>());
  return values;
}

void BM_JsonLoadFile(benchmark::State& state) {
  if (!Ready(state)) return;
  const std::string path = F().workDir + "/content.json";
  // Written once before the loop, so the flush to disk is not part of the load time.
  WriteDurably(path, F().jsonText);
  for (auto _ : state) benchmark::DoNotOptimize(JsonValues(Slurp(path)).size());
  SetBytes(state, F().jsonText.size());
}

void BM_KpfLoadInMemory(benchmark::State& state) {
  if (!Ready(state)) return;
  for (auto _ : state) {
    CParamSet set(&F().library);
    // Same parameter file as BM_KpfLoadFile, but from the text the fixture holds, so the gap
    // between the two results is roughly the cost of reading the file.
    set.LoadFromText(F().kpfText);
    benchmark::DoNotOptimize(set.GetValues().size());
  }
  SetBytes(state, F().kpfText.size());
}

void BM_JsonLoadInMemory(benchmark::State& state) {
  if (!Ready(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(JsonValues(F().jsonText).size());
  SetBytes(state, F().jsonText.size());
}

// ---- saving -------------------------------------------------------------------------------

void BM_KpfSaveFile(benchmark::State& state) {
  if (!Ready(state)) return;
  const std::string path = F().workDir + "/bench_out.kpf";
  // Saves under a name of its own, leaving the file in kpfPath, which the load benchmarks read,
  // untouched.
  for (auto _ : state) F().set->SaveToFile(path, "");
  // The rate is based on the size of the loaded file, not on the bytes written in this loop.
  SetBytes(state, F().kpfText.size());
}

void BM_JsonSaveFile(benchmark::State& state) {
  if (!Ready(state)) return;
  const std::string path = F().workDir + "/bench_out.json";
  // Building the DOM, dumping it and the durable write are all timed, as the counterpart to
  // SaveToFile starting from the same set.
  for (auto _ : state) WriteDurably(path, Fixture::ToJson(*F().set).dump());
  SetBytes(state, F().jsonText.size());
}

void BM_KpfSaveInMemory(benchmark::State& state) {
  if (!Ready(state)) return;
  // Builds the text and drops it, with no file involved; DoNotOptimize on its size keeps the call
  // from being removed.
  for (auto _ : state) benchmark::DoNotOptimize(BuildKpfText(*F().set, "").size());
  SetBytes(state, F().kpfText.size());
}

void BM_JsonSaveInMemory(benchmark::State& state) {
  if (!Ready(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(Fixture::ToJson(*F().set).dump().size());
  SetBytes(state, F().jsonText.size());
}

}  // namespace

// Benchmarks run in the order registered, so each parameter-file result is followed by its JSON
// counterpart. The unit affects how times are shown, not how they are measured.
BENCHMARK(BM_KpfLoadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonLoadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KpfLoadInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonLoadInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KpfSaveFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonSaveFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KpfSaveInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonSaveInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
