#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "DriveCli.h"
#include "DriveIdentity.h"

namespace korvane::cli {

// One drive and one parameter file, for a command that works on several drives one after
// another. Each operation is what `drive read --all -o`, `drive write --yes` and Compare with
// Drive do, through the same code: failures are printed as those print them and raise the
// exit status; the result says what this drive came to.
struct DriveFileJob {
  DriveOptions drive;
  std::string file;
  bool force = false;   // read: the file may replace an existing one
  bool verify = false;  // write: read every written parameter back and compare
  // The drive that must answer: another drive type, model or software version is refused
  // before anything is transferred (IDENTITY_DIFFERS).
  std::optional<DriveIdentity> expected;
};

enum class EDriveFileEnd {
  DONE,              // all of it was done; differences, if any, are in the result
  NOT_IDENTIFIED,    // the drive did not answer, or nothing could be bound to it
  IDENTITY_DIFFERS,  // another drive than expected answers: nothing was transferred
  FAILED,            // the file was refused, or a transfer did not complete
};

// A parameter whose value in the file is not the drive's.
struct ValueDifference {
  std::string name;
  std::string file;   // the file's value text with its unit
  std::string drive;  // the drive's
};

struct DriveFileResult {
  EDriveFileEnd end = EDriveFileEnd::FAILED;
  std::optional<DriveIdentity> identity;  // the drive's, once it answered its identification
  std::string connection;                 // which drive, for messages
  std::string written;                    // read: the file saved
  std::vector<std::string> notCarried;    // left out: the link cannot carry their values
  size_t compared = 0;                    // compare, write with verify: parameters compared
  std::vector<ValueDifference> differences;
};

// The whole set of the drive's data sheet into `file` (a new file unless `force`).
DriveFileResult ReadDriveIntoFile(const DriveFileJob& job);
// The file's values against the drive's, as Compare with Drive marks them.
DriveFileResult CompareDriveWithFile(const DriveFileJob& job);
// Every value of the file to the drive with its store request, after the whole file was
// checked; with `verify` read back.
DriveFileResult WriteFileToDrive(const DriveFileJob& job);

}  // namespace korvane::cli
