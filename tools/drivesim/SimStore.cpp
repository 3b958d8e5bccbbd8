/*
 * Keeps stored register values per drive in memory and mirrors them in a text file. Load parses
 * the whole file into entries_, Apply hands a drive the values filed under its address and
 * reported identity, and Save replaces that one entry and rewrites everything. Load and Save share
 * the heading and line format, so a change to one needs the same change in the other. Load should
 * run before the first Save, because Save writes only what entries_ holds.
 */
#include "SimStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace korvane {

namespace {

// Load compares the first line with this text exactly, so changing it makes existing files load as
// DAMAGED.
constexpr const char* kHeading = "korvane-drivesim stored values 1";

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// The whole line must be taken by the values read.
bool AtEnd(std::istringstream& in) {
  in >> std::ws;
  // Anything but white space after the last value leaves the stream short of its end, so "40001 5
  // x" is rejected.
  return in.eof();
}

}  // namespace

// Rounding to tenths makes the key independent of floating-point noise and matches the "%.1f" that
// Save writes: 4.1 gives 41, is written as 4.1 and reads back as 41.
SimStore::Key SimStore::KeyOf(uint8_t address, const SimDrive::Identity& identity) {
  return {address, identity.driveType, identity.model, std::lround(identity.version * 10.0)};
}

SimStore::ELoad SimStore::Load(std::string& problem) {
  entries_.clear();
  std::ifstream in(path_);
  if (!in) {
    problem = Errno(path_);
    return ELoad::MISSING;
  }
  // Lines are collected here and moved into entries_ only after the last one passes, so a damaged
  // file leaves no partial set behind.
  std::map<Key, std::map<long, double>> read;
  std::map<long, double>* entry = nullptr;
  std::string line;
  int number = 0;
  auto damaged = [&](const std::string& what) {
    problem = path_ + ":" + std::to_string(number) + ": " + what;
    return ELoad::DAMAGED;
  };
  while (std::getline(in, line)) {
    ++number;
    if (number == 1) {
      if (line != kHeading) return damaged("not a file of stored values (expected \"" + std::string(kHeading) + "\")");
      continue;
    }
    std::istringstream fields(line);
    std::string first;
    if (!(fields >> first) || first[0] == '#') continue;
    if (first == "drive") {
      int address = 0, type = 0, model = 0;
      double version = 0;
      if (!(fields >> address >> type >> model >> version) || !AtEnd(fields) || address < 1 || address > 247 ||
          type < 0 || type > 255 || model < 0 || model > 255 || !(version >= 0))
        return damaged("expected \"drive ADDRESS TYPE MODEL VERSION\"");
      const Key key{address, type, model, std::lround(version * 10.0)};
      if (read.count(key) != 0) return damaged("a second entry for the drive at address " + std::to_string(address));
      entry = &read[key];
      continue;
    }
    // The first word was already taken as a string, so the line is parsed again from its start.
    std::istringstream values(line);
    long reg = 0;
    double raw = 0;
    if (!(values >> reg >> raw) || !AtEnd(values) || reg < 40001 || reg > 40001 + 65535 || !std::isfinite(raw))
      return damaged("expected \"REGISTER VALUE\" with a register 40001..105536 and a number");
    if (entry == nullptr) return damaged("a value before the first \"drive\" line");
    (*entry)[reg] = raw;
  }
  if (number == 0) {
    number = 1;
    return damaged("empty file");
  }
  entries_ = std::move(read);
  return ELoad::LOADED;
}

int SimStore::Apply(uint8_t address, SimDrive& drive, std::vector<std::string>& problems) const {
  const auto it = entries_.find(KeyOf(address, drive.Reported()));
  if (it == entries_.end()) return 0;
  int taken = 0;
  for (const auto& [reg, raw] : it->second) {
    if (drive.RestoreStored(reg, raw)) {
      ++taken;
    } else {
      char text[160];
      std::snprintf(text, sizeof text, "%s: drive %d: register %ld takes no stored value %.17g", path_.c_str(), address,
                    reg, raw);
      problems.emplace_back(text);
    }
  }
  return taken;
}

bool SimStore::Save(uint8_t address, const SimDrive& drive, std::string& error) {
  // Entries of other addresses and identities stay in the map and are written back unchanged.
  entries_[KeyOf(address, drive.Reported())] = drive.StoredValues();
  std::string text = std::string(kHeading) + "\n";
  char line[96];
  for (const auto& [key, values] : entries_) {
    const auto& [a, type, model, tenths] = key;
    std::snprintf(line, sizeof line, "drive %d %d %d %.1f\n", a, type, model, tenths / 10.0);
    text += line;
    for (const auto& [reg, raw] : values) {
      // Seventeen significant digits bring a double back exactly.
      std::snprintf(line, sizeof line, "%ld %.17g\n", reg, raw);
      text += line;
    }
  }
  // The process id keeps two simulators from writing the same temporary file, and the shared
  // directory lets rename replace the target in one step.
  const std::string temp = path_ + ".tmp" + std::to_string(getpid());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return error = Errno(temp), false;
  size_t done = 0;
  // write may take only part of the text, so the loop goes on from the bytes already written.
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // No fsync: the rename already keeps a half-written file from view when the simulator dies,
  // and a simulated drive need not outlive the machine.
  if (done != text.size()) {
    // The reason is taken before close and unlink, which may change errno.
    error = Errno("write " + temp);
    close(fd);
    unlink(temp.c_str());
    return false;
  }
  close(fd);
  if (rename(temp.c_str(), path_.c_str()) != 0) {
    error = Errno("rename " + temp + " to " + path_);
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace korvane
