#pragma once
// Shared helpers of the parameter tests: fixture data sheets in a library, temporary
// directories, whole-file reading.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "EdsLibrary.h"
#include "NumericLocale.h"
#include "ParamSet.h"
#include "Radix.h"
#include "TempDir.h"

namespace korvane::test {

inline std::string FixturePath(const std::string& name) { return std::string(PARAMS_FIXTURE_DIR) + "/" + name; }
inline std::string SheetPath(const std::string& name) { return FixturePath("sheets/" + name); }

// A library indexing exactly the named fixture sheets.
inline std::unique_ptr<CEdsLibrary> MakeLibrary(std::initializer_list<const char*> sheets) {
  auto library = std::make_unique<CEdsLibrary>();
  std::vector<std::string> paths;
  for (const char* s : sheets) paths.push_back(SheetPath(s));
  EXPECT_TRUE(library->ScanFiles(paths));
  return library;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Drive type 7 (fixture sheets drive7_*), software 1.0 / 2.0, models 1 "S" and 2 "L".
inline DriveIdentity Drive7(uint8_t model = 1, double sw = 1.0) { return DriveIdentity{7, model, sw}; }

// Every test starts from the program's start-up state of the locale switches.
class ParamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetNumericLocaleTo(ENumericLocale::ENGLISH);
    SetRadixText(".");
  }
  void TearDown() override {
    SetNumericLocaleTo(ENumericLocale::ENGLISH);
    SetRadixText("NO_RADIX");
  }
};

// A set made for a drive from the given library, with the use count released on destruction.
inline std::unique_ptr<CParamSet> MakeSet(CEdsLibrary& library, const DriveIdentity& identity) {
  auto set = std::make_unique<CParamSet>(&library);
  set->CreateForDrive(identity);
  return set;
}

}  // namespace korvane::test
