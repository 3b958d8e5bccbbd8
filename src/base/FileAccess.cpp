#include "FileAccess.h"

#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <thread>

#include "MessageIds.h"
#include "Strings.h"

namespace korvane {

namespace {

FileReadResult ReadFailure(EFileReadStatus status, int error = 0) { return FileReadResult{status, error}; }
FileWriteResult WriteFailure(EFileWriteStatus status, int error = 0) { return FileWriteResult{status, error}; }

// The errors of a path that leads nowhere: no such entry, or a file where a folder should be.
bool IsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

FileReadResult OpenFailure(int error) {
  return IsMissing(error) ? ReadFailure(EFileReadStatus::NOT_FOUND) : ReadFailure(EFileReadStatus::FAILED, error);
}

FileReadResult CheckStatus(const struct stat& st, uint64_t limit) {
  if (!S_ISREG(st.st_mode)) return ReadFailure(EFileReadStatus::NOT_REGULAR);
  if (static_cast<uint64_t>(st.st_size) > limit) return ReadFailure(EFileReadStatus::TOO_LARGE);
  return {};
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Whether `dir` is a folder a file could be made in, as far as its status tells.
FileWriteResult CheckFolder(const std::string& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0)
    return IsMissing(errno) ? WriteFailure(EFileWriteStatus::NO_FOLDER)
                            : WriteFailure(EFileWriteStatus::OPEN_FAILED, errno);
  if (!S_ISDIR(st.st_mode)) return WriteFailure(EFileWriteStatus::NO_FOLDER);
  return {};
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsTemporaryCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

constexpr size_t kTemporarySuffix = 6;

std::string RandomSuffix() {
  static thread_local std::mt19937 random(std::random_device{}());
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uniform_int_distribution<int> pick(0, sizeof kChars - 2);
  std::string s(kTemporarySuffix, 'x');
  for (char& c : s) c = kChars[pick(random)];
  return s;
}

// Removes what interrupted writes of `name` left in `dir`: only this file's temporaries,
// only regular files of this user, only when older than the stale age.
void RemoveStaleTemporaries(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  const time_t now = std::time(nullptr);
  while (const dirent* e = readdir(d)) {
    if (!IsTemporaryNameFor(e->d_name, name)) continue;
    const std::string path = dir + "/" + e->d_name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
    if (now - st.st_mtime >= kStaleTemporarySeconds) unlink(path.c_str());
  }
  closedir(d);
}

bool WriteAll(int fd, std::string_view contents) {
  const char* p = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// A temporary file in `dir`: unnamed when the file system can make one (the kernel frees
// it if the writer dies before it is published), else named after the target.
struct Temporary {
  int fd = -1;
  std::string named;  // path of a named temporary; empty for an unnamed one
};

bool MakeTemporary(const std::string& dir, const std::string& name, mode_t mode, Temporary& t) {
#ifdef O_TMPFILE
  t.fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (t.fd >= 0) return true;
#endif
  std::string pattern = dir + "/." + name + ".XXXXXX";
  t.fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (t.fd < 0) return false;
  t.named = pattern;
  return true;
}

// Gives an unnamed temporary a name: `target` itself when `exclusive`, else a fresh
// temporary name beside it (to be renamed over the target). False with errno set.
bool LinkUnnamed(int fd, const std::string& dir, const std::string& name, const std::string& target, bool exclusive,
                 std::string& linkedAs) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (exclusive) {
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) return false;
    linkedAs = target;
    return true;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = dir + "/." + name + "." + RandomSuffix();
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      linkedAs = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

void SyncDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

// ---- reading ------------------------------------------------------------------------------

FileReadResult CheckInputFile(const std::string& path, uint64_t limit) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return OpenFailure(errno);
  return CheckStatus(st, limit);
}

FileReadResult CheckOpenInputFile(int fd, uint64_t limit) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return ReadFailure(EFileReadStatus::FAILED, errno);
  return CheckStatus(st, limit);
}

FileReadResult ReadInputFile(const std::string& path, std::string& contents, uint64_t limit) {
  contents.clear();
  // Non-blocking, so that opening a pipe does not wait for a writer before the check.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return OpenFailure(errno);
  FileReadResult result = CheckOpenInputFile(fd, limit);
  if (result.Ok()) {
    struct stat st {};
    fstat(fd, &st);
    contents.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result = ReadFailure(EFileReadStatus::FAILED, errno);
        break;
      }
      if (n == 0) break;
      // The file may have grown since the check.
      if (contents.size() + static_cast<size_t>(n) > limit) {
        result = ReadFailure(EFileReadStatus::TOO_LARGE);
        break;
      }
      contents.append(buffer, static_cast<size_t>(n));
    }
  }
  close(fd);
  if (!result.Ok()) contents.clear();
  return result;
}

std::string FileReadProblem(const FileReadResult& result, uint64_t limit) {
  switch (result.status) {
    case EFileReadStatus::OK: return {};
    case EFileReadStatus::NOT_FOUND: return LoadString(STR_FILE_NOT_FOUND);
    case EFileReadStatus::NOT_REGULAR: return LoadString(STR_FILE_NOT_REGULAR);
    case EFileReadStatus::TOO_LARGE:
      return ReplaceFirst(LoadString(STR_FILE_TOO_LARGE), "%d", std::to_string(limit / (1024 * 1024)));
    case EFileReadStatus::FAILED: return std::strerror(result.error);
  }
  return {};
}

// ---- writing ------------------------------------------------------------------------------

std::string FileWriteProblem(const FileWriteResult& result) {
  switch (result.status) {
    case EFileWriteStatus::OK: return {};
    case EFileWriteStatus::NO_FOLDER: return LoadString(STR_FOLDER_MISSING);
    case EFileWriteStatus::IS_DIRECTORY: return LoadString(STR_PATH_IS_FOLDER);
    case EFileWriteStatus::NOT_REGULAR: return LoadString(STR_FILE_NOT_REGULAR);
    case EFileWriteStatus::EXISTS: return LoadString(STR_FILE_MADE_MEANWHILE);
    case EFileWriteStatus::LOCKED: return LoadString(STR_FILE_BEING_WRITTEN);
    case EFileWriteStatus::OPEN_FAILED:
    case EFileWriteStatus::WRITE_FAILED: return std::strerror(result.error);
  }
  return {};
}

FileWriteResult CheckOutputPath(const std::string& path) {
  const std::string dir = DirectoryOf(path);
  const FileWriteResult folder = CheckFolder(dir);
  if (!folder.Ok()) return folder;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return WriteFailure(EFileWriteStatus::IS_DIRECTORY);
  if (access(dir.c_str(), W_OK) != 0) return WriteFailure(EFileWriteStatus::OPEN_FAILED, errno);
  return {};
}

bool IsTemporaryNameFor(std::string_view candidate, std::string_view fileName) {
  if (candidate.size() != fileName.size() + 2 + kTemporarySuffix) return false;
  if (candidate[0] != '.' || candidate.substr(1, fileName.size()) != fileName || candidate[fileName.size() + 1] != '.')
    return false;
  for (char c : candidate.substr(fileName.size() + 2))
    if (!IsTemporaryCharacter(c)) return false;
  return true;
}

FileWriteResult CFileLock::Acquire(const std::string& path, int waitMs) {
  Release();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      // Nothing there to guard (a new file is made exclusively or simply put in place), or
      // nothing this user may read, which no writer of ours could lock either.
      if (errno == ENOENT || errno == EACCES) return {};
      return WriteFailure(EFileWriteStatus::OPEN_FAILED, errno);
    }
    bool gotIt = false;
    for (;;) {
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        gotIt = true;
        break;
      }
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!gotIt) {
      const int error = errno;
      close(fd);
      return error == EWOULDBLOCK ? WriteFailure(EFileWriteStatus::LOCKED)
                                  : WriteFailure(EFileWriteStatus::OPEN_FAILED, error);
    }
    struct stat held {
    }, now{};
    fstat(fd, &held);
    if (stat(path.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
      fd_ = fd;
      device_ = held.st_dev;
      inode_ = held.st_ino;
      return {};
    }
    // The writer before us replaced the file while we waited: lock the new one.
    close(fd);
  }
}

void CFileLock::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool CFileLock::Covers(const std::string& path) const {
  struct stat st {};
  return fd_ >= 0 && stat(path.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
}

FileWriteResult WriteFileAtomically(const std::string& path, std::string_view contents,
                                    const FileWriteOptions& options) {
  // Write beside the real file, so the final rename stays on one file system and
  // replaces the target of a symbolic link rather than the link.
  std::string target = path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  const std::string dir = DirectoryOf(target);
  const std::string name = FileNameOf(target);
  const FileWriteResult folder = CheckFolder(dir);
  if (!folder.Ok()) return folder;
  struct stat existing {};
  const bool exists = stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return WriteFailure(EFileWriteStatus::IS_DIRECTORY);
  if (exists && !S_ISREG(existing.st_mode)) return WriteFailure(EFileWriteStatus::NOT_REGULAR);
  if (exists && options.mustBeNew) return WriteFailure(EFileWriteStatus::EXISTS);

  CFileLock ownLock;
  if (exists && !(options.heldLock && options.heldLock->Covers(target))) {
    const FileWriteResult locked = ownLock.Acquire(target, options.lockWaitMs);
    if (!locked.Ok()) return locked;
    // The file seen above may have been replaced while we waited.
    if (stat(target.c_str(), &existing) != 0) existing = {};
  }
  RemoveStaleTemporaries(dir, name);

  mode_t mode;
  if (exists && existing.st_mode != 0) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  Temporary temp;
  if (!MakeTemporary(dir, name, mode, temp)) return WriteFailure(EFileWriteStatus::OPEN_FAILED, errno);

  FileWriteResult result;
  const auto fail = [&](EFileWriteStatus status) {
    if (result.Ok()) result = WriteFailure(status, errno);
  };
  if (fchmod(temp.fd, mode) != 0 && errno != EPERM) fail(EFileWriteStatus::WRITE_FAILED);
  if (result.Ok() && !WriteAll(temp.fd, contents)) fail(EFileWriteStatus::WRITE_FAILED);
  if (result.Ok() && fsync(temp.fd) != 0) fail(EFileWriteStatus::WRITE_FAILED);

  std::string linked = temp.named;  // the name the new text has in the folder so far
  if (result.Ok() && temp.named.empty()) {
    std::string as;
    if (!LinkUnnamed(temp.fd, dir, name, target, options.mustBeNew, as))
      fail(errno == EEXIST && options.mustBeNew ? EFileWriteStatus::EXISTS : EFileWriteStatus::WRITE_FAILED);
    else
      linked = as;
  } else if (result.Ok() && options.mustBeNew) {
    // link() refuses an existing name: the check and the creation are one step.
    if (link(temp.named.c_str(), target.c_str()) != 0)
      fail(errno == EEXIST ? EFileWriteStatus::EXISTS : EFileWriteStatus::WRITE_FAILED);
    else
      unlink(temp.named.c_str());
    linked = result.Ok() ? target : temp.named;
  }
  if (close(temp.fd) != 0) fail(EFileWriteStatus::WRITE_FAILED);
  if (result.Ok() && linked != target && rename(linked.c_str(), target.c_str()) != 0)
    fail(EFileWriteStatus::WRITE_FAILED);
  if (!result.Ok()) {
    if (!linked.empty() && linked != target) unlink(linked.c_str());
    return result;
  }
  SyncDirectory(dir);
  return result;
}

}  // namespace korvane
