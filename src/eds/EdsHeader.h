#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

// One model (size) of the drive type a sheet describes.
struct CModelInfo {
  uint8_t number = 0;  // what the drive reports as its model code
  std::string name;
  std::string size;  // the key of every per-model table

  bool operator==(const CModelInfo& other) const = default;
};

// A drive type as the library's index names it.
struct CDriveTypeInfo {
  uint8_t number = 0;
  std::string name;
  double softwareVersion = 0.0;

  bool operator==(const CDriveTypeInfo& other) const = default;
};

// The first two sections of a sheet: all the library's index reads of each file.
struct CEdsHeader {
  double edsVersion = 0.0;             // the sheet's own revision
  double specNumber = 0.0;             // format version; 2.0 for every sheet that loads
  std::vector<std::string> languages;  // file order
  uint8_t driveTypeNumber = 0;         // low 8 bits of the number in the file
  std::string driveTypeName;
  double softwareVersion = 0.0;    // reduced to one decimal
  std::vector<CModelInfo> models;  // file order, numbers unique
  std::string creationDate;        // free form
  std::string protocol;            // for example "MODBUS"

  bool operator==(const CEdsHeader& other) const = default;
};

}  // namespace korvane
