#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "SimDrive.h"

namespace korvane {

// The drives' stored (EEPROM) values in a file, so that they outlive the simulator as a real
// drive's settings outlive a power cycle. An entry belongs to a drive address and the identity
// the drive reports there; a drive of another identity at that address does not take it.
//
// The file is text: a heading line, then per entry a line "drive ADDRESS TYPE MODEL VERSION"
// followed by "REGISTER VALUE" lines (raw values).
class SimStore {
 public:
  enum class ELoad { LOADED, MISSING, DAMAGED };

  explicit SimStore(std::string path) : path_(std::move(path)) {}
  const std::string& Path() const { return path_; }

  // Reads the file. MISSING and DAMAGED leave the store empty; `problem` then says what is
  // wrong, for a damaged file as "FILE:LINE: what".
  ELoad Load(std::string& problem);
  // Gives the drive at `address` the values stored for it. Returns how many it took; a value
  // it refuses (no parameter starts at that register any more, or out of range) is named in
  // `problems`.
  int Apply(uint8_t address, SimDrive& drive, std::vector<std::string>& problems) const;
  // Replaces the entry of the drive at `address` with what it stores now and writes the whole
  // file anew: into a temporary file beside it, then renamed over it, so that a reader or a
  // crash never sees half a file. False with the reason when it cannot be written.
  bool Save(uint8_t address, const SimDrive& drive, std::string& error);

 private:
  // Address, drive type, model and software version in tenths.
  using Key = std::tuple<int, int, int, long>;
  static Key KeyOf(uint8_t address, const SimDrive::Identity& identity);

  std::string path_;
  std::map<Key, std::map<long, double>> entries_;
};

}  // namespace korvane
