#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "EdsReader.h"
#include "SimSheet.h"

namespace korvane {

// The small sheet next to these tests: drive type 4, version 3.7, models 1 ("A") and 3 ("B").
inline std::string FixtureSheetPath() { return std::string(DRIVESIM_TEST_DIR) + "/sim_drive.kpe"; }

// Simulator arguments with the fixture sheet added unless they name a sheet.
inline std::vector<std::string> WithFixtureSheet(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--eds") return args;
  }
  std::vector<std::string> out{"--eds", FixtureSheetPath()};
  out.insert(out.end(), args.begin(), args.end());
  return out;
}

// Bytes as "01 03 ..." for failure messages.
inline std::string HexBytes(const std::vector<uint8_t>& bytes) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(b, sizeof b, i ? " %02X" : "%02X", bytes[i]);
    s += b;
  }
  return s;
}

inline bool LoadFixtureSheet(int model, SimSheet& sheet, std::string& error) {
  std::unique_ptr<CEdsFile> eds;
  const EEdsLoadResult rc = ReadEdsSheet(FixtureSheetPath(), eds);
  if (rc != EDS_LOAD_OK || !eds) {
    error = "cannot read " + FixtureSheetPath() + " (result " + std::to_string(rc) + ")";
    return false;
  }
  return SimSheetFromEds(*eds, model, sheet, error);
}

}  // namespace korvane
