#pragma once
#include <memory>
#include <string>

#include "EdsReader.h"
#include "SimSheet.h"

namespace korvane {

// The small sheet next to these tests: drive type 4, version 3.7, models 1 ("A") and 3 ("B").
inline std::string FixtureSheetPath() { return std::string(DRIVESIM_TEST_DIR) + "/sim_drive.kpe"; }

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
