#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// ---- reading ------------------------------------------------------------------------------

// The largest data sheet or parameter file the readers take. Real sheets are a few
// megabytes; anything far beyond is not one of ours, and reading it whole would only
// exhaust the memory.
inline constexpr uint64_t kMaxInputFileBytes = 32u * 1024u * 1024u;

enum class EFileReadStatus {
  OK,
  NOT_FOUND,    // no such file (or a folder on the way is missing)
  NOT_REGULAR,  // a folder, a device, a pipe...
  TOO_LARGE,    // above the limit
  FAILED        // the system refused: `error` says why
};

struct FileReadResult {
  EFileReadStatus status = EFileReadStatus::OK;
  int error = 0;  // errno for FAILED
  bool Ok() const { return status == EFileReadStatus::OK; }
};

// Whether `path` is a regular file of at most `limit` bytes, by its status alone.
FileReadResult CheckInputFile(const std::string& path, uint64_t limit = kMaxInputFileBytes);
// Checks the open file itself (so a file swapped after a check is caught too).
FileReadResult CheckOpenInputFile(int fd, uint64_t limit = kMaxInputFileBytes);
// The whole file into `contents`, after the same checks on the open file.
FileReadResult ReadInputFile(const std::string& path, std::string& contents, uint64_t limit = kMaxInputFileBytes);
// Why a read failed, in the display language, without the path: "not a regular file", ...
std::string FileReadProblem(const FileReadResult& result, uint64_t limit = kMaxInputFileBytes);

// ---- writing ------------------------------------------------------------------------------

enum class EFileWriteStatus {
  OK,
  NO_FOLDER,     // the folder to write in does not exist (or is no folder)
  IS_DIRECTORY,  // the path names a folder
  NOT_REGULAR,   // the path names a device, a pipe...: never replaced by a file
  EXISTS,        // the file had to be new, but another writer made it first
  LOCKED,        // another writer holds the file and did not let go in time
  OPEN_FAILED,   // no file could be made in the folder: `error` says why
  WRITE_FAILED   // writing, flushing or publishing failed: `error` says why
};

struct FileWriteResult {
  EFileWriteStatus status = EFileWriteStatus::OK;
  int error = 0;  // errno for OPEN_FAILED / WRITE_FAILED
  bool Ok() const { return status == EFileWriteStatus::OK; }
};

// Why a write failed, in the display language (the system's own text for its errors),
// without the path.
std::string FileWriteProblem(const FileWriteResult& result);

// Whether a file could be made at `path` by a writer that does not go through
// WriteFileAtomically (a printer's PDF): its folder exists and may be written to, and the
// name is not a folder's.
FileWriteResult CheckOutputPath(const std::string& path);

// An advisory lock (flock) on an existing file, held until destruction. Writers of a file
// take it for the whole of a read-change-write, so that two of them never interleave.
// The lock follows the file at the path: when another writer replaced it while this one
// waited, the new file is locked instead.
class CFileLock {
 public:
  CFileLock() = default;
  CFileLock(const CFileLock&) = delete;
  CFileLock& operator=(const CFileLock&) = delete;
  ~CFileLock() { Release(); }

  // Waits up to `waitMs` for the lock (0: one try). A missing file needs no lock: OK,
  // and nothing is held. LOCKED when the other writer kept it.
  FileWriteResult Acquire(const std::string& path, int waitMs);
  void Release();
  // Held on the file that is now at `path`.
  bool Covers(const std::string& path) const;

 private:
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

struct FileWriteOptions {
  // The file must not exist yet: checked when the new file is put in place, so of two
  // writers racing for one name only one succeeds.
  bool mustBeNew = false;
  // How long to wait for another writer's lock on the file.
  int lockWaitMs = 0;
  // A lock the caller already holds on the file (for a read-change-write).
  const CFileLock* heldLock = nullptr;
};

// How long a leftover temporary of an interrupted write is left alone: a younger one may
// still belong to a writer at work.
inline constexpr int kStaleTemporarySeconds = 60;

// Writes `contents` to `path` so that the file is either the old one or the whole new
// one: the text goes to a temporary in the same folder (unnamed where the file system
// allows, so that the kernel removes it when the writer dies), is flushed to the disk and
// then put in place. Takes the file's lock unless `heldLock` covers it. Leftover
// temporaries of this file older than kStaleTemporarySeconds are removed first.
FileWriteResult WriteFileAtomically(const std::string& path, std::string_view contents,
                                    const FileWriteOptions& options = {});

// The name pattern of a named temporary for `fileName`: "." + name + "." + six characters.
bool IsTemporaryNameFor(std::string_view candidate, std::string_view fileName);

}  // namespace korvane
