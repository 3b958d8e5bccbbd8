/*
 * Tests reading, atomic writing and locking on real files in a temporary folder. Each read case
 * runs the check alone and then the read, and both must give the same status. The write cases look
 * at the status, the target's text and the number of entries in the folder, since a write that
 * leaves its temporary file behind would show there. A lock holds for the file that was opened and
 * not for its name, so replacing the file ends what the lock covers; the locking tests build on
 * that.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FileAccess.h"
#include "TempDir.h"

namespace korvane {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;
namespace fs = std::filesystem;

// Counts hidden names too, as directory_iterator skips only "." and "..", so a leftover temporary
// file beginning with a dot is seen.
size_t EntriesIn(const std::string& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(FileAccess, ReadersTakeOnlyRegularFilesOfASaneSize) {
  TempDir dir;
  WriteFile(dir.File("small"), "twelve bytes");
  const std::string sparse = dir.File("sparse");
  WriteFile(sparse, "");
  // LL is needed: 3 << 30 is 3221225472, more than a 32-bit int holds.
  ASSERT_EQ(truncate(sparse.c_str(), 3LL << 30), 0);  // 3 GB, no room taken
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  // The limit is inclusive. The file "small" has 12 bytes, so a limit of 12 reads it and 11 is too
  // large.
  struct Case {
    std::string path;
    uint64_t limit;
    EFileReadStatus status;
  } cases[] = {
      {dir.File("small"), kMaxInputFileBytes, EFileReadStatus::OK},
      {dir.File("small"), 12, EFileReadStatus::OK},
      {dir.File("small"), 11, EFileReadStatus::TOO_LARGE},
      {sparse, kMaxInputFileBytes, EFileReadStatus::TOO_LARGE},
      {"/dev/zero", kMaxInputFileBytes, EFileReadStatus::NOT_REGULAR},
      {dir.File("fifo"), kMaxInputFileBytes, EFileReadStatus::NOT_REGULAR},  // and no wait for a writer
      {dir.Path(), kMaxInputFileBytes, EFileReadStatus::NOT_REGULAR},
      {dir.File("missing"), kMaxInputFileBytes, EFileReadStatus::NOT_FOUND},
      {dir.File("small/below"), kMaxInputFileBytes, EFileReadStatus::NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " limit " + std::to_string(c.limit));
    EXPECT_EQ(CheckInputFile(c.path, c.limit).status, c.status);
    // Text from before must not survive a failed read: the string has to come back empty, not as
    // "stale".
    std::string contents = "stale";
    const FileReadResult r = ReadInputFile(c.path, contents, c.limit);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(contents, c.status == EFileReadStatus::OK ? "twelve bytes" : "");
    EXPECT_EQ(FileReadProblem(r, c.limit).empty(), r.Ok());
  }
  // Called without a limit, the text names the default of 32 MB.
  EXPECT_EQ(FileReadProblem({EFileReadStatus::TOO_LARGE, 0}), "larger than 32 MB, the most this program reads");
}

// A temporary name is a dot, the target's full name, another dot and exactly six letters or
// digits. "Ab3xY9" fits; five or seven characters, a "-" or an X in place of the second dot do
// not. Stale files are removed by this rule, so a looser match could delete a user's file.
TEST(FileAccess, TemporaryNamesAreTheTargetsOwn) {
  struct Case {
    const char* candidate;
    bool own;
  } cases[] = {
      {".a.kpf.Ab3xY9", true},  {".a.kpf.Ab3xY", false},  {".a.kpf.Ab3xY90", false}, {"a.kpf.Ab3xY9", false},
      {".b.kpf.Ab3xY9", false}, {".a.kpf.Ab3x-9", false}, {".a.kpfXAb3xY9", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTemporaryNameFor(c.candidate, "a.kpf"), c.own) << c.candidate;
}

// What WriteFileAtomically is asked to do and what it leaves behind.
class AtomicWrite : public ::testing::Test {
 protected:
  TempDir dir_;
  // Built from dir_, which therefore has to be declared first.
  std::string path_ = dir_.File("plant.kpf");
};

TEST_F(AtomicWrite, ReplacesKeepingTheModeAndLeavesNothingBeside) {
  WriteFile(path_, "old");
  // The write puts a new file in the old one's place, so the mode survives only if it is carried
  // over.
  chmod(path_.c_str(), 0640);
  ASSERT_TRUE(WriteFileAtomically(path_, "new").Ok());
  EXPECT_EQ(ReadFile(path_), "new");
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  // The mask drops the file type bits, which st_mode holds as well.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(EntriesIn(dir_.Path()), 1u);
}

TEST_F(AtomicWrite, RefusalsSayWhy) {
  fs::create_directory(dir_.File("folder.kpf"));
  WriteFile(path_, "old");
  ASSERT_EQ(mkfifo(dir_.File("fifo").c_str(), 0600), 0);
  FileWriteOptions mustBeNew;
  mustBeNew.mustBeNew = true;
  struct Case {
    std::string path;
    FileWriteOptions options;
    EFileWriteStatus status;
  } cases[] = {
      {dir_.File("no/such/x.kpf"), {}, EFileWriteStatus::NO_FOLDER},
      {path_ + "/x.kpf", {}, EFileWriteStatus::NO_FOLDER},      // the folder is a file
      {path_ + "/sub/x.kpf", {}, EFileWriteStatus::NO_FOLDER},  // the way runs through a file
      {dir_.File("folder.kpf"), {}, EFileWriteStatus::IS_DIRECTORY},
      {path_, mustBeNew, EFileWriteStatus::EXISTS},
      {dir_.File("fifo"), {}, EFileWriteStatus::NOT_REGULAR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const FileWriteResult r = WriteFileAtomically(c.path, "new", c.options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_FALSE(FileWriteProblem(r).empty());
  }
  EXPECT_EQ(ReadFile(path_), "old");
  // The folder, the old file and the fifo: no refused write left a temporary file.
  EXPECT_EQ(EntriesIn(dir_.Path()), 3u);
  // CheckOutputPath() gives the same answers without writing, for outputs made by other means.
  EXPECT_EQ(CheckOutputPath(dir_.File("no/such/x.pdf")).status, EFileWriteStatus::NO_FOLDER);
  EXPECT_EQ(CheckOutputPath(path_ + "/sub/x.pdf").status, EFileWriteStatus::NO_FOLDER);
  // A folder that is a file is told as such, whatever an earlier call left in errno.
  errno = EACCES;
  EXPECT_EQ(CheckOutputPath(path_ + "/x.pdf").status, EFileWriteStatus::NO_FOLDER);
  EXPECT_EQ(CheckOutputPath(dir_.File("folder.kpf")).status, EFileWriteStatus::IS_DIRECTORY);
  EXPECT_TRUE(CheckOutputPath(dir_.File("new.pdf")).Ok());
}

// Of writers racing to make one new file, exactly one succeeds and its text is the file's.
TEST_F(AtomicWrite, OnlyOneOfRacingWritersMakesANewFile) {
  FileWriteOptions options;
  options.mustBeNew = true;
  for (int round = 0; round < 20; ++round) {
    // Each round needs a missing target; remove() does not mind that there is none in the first.
    fs::remove(path_);
    // Holds the threads back until all four exist, so that they really compete.
    std::atomic<bool> go{false};
    FileWriteResult results[4];
    std::vector<std::thread> writers;
    for (int i = 0; i < 4; ++i)
      writers.emplace_back([&, i] {
        while (!go) std::this_thread::yield();
        // Each thread writes only its own slot and the slots are read after join(), so no lock is
        // needed.
        results[i] = WriteFileAtomically(path_, "writer " + std::to_string(i), options);
      });
    go = true;
    for (std::thread& t : writers) t.join();
    int winner = -1;
    for (int i = 0; i < 4; ++i) {
      if (results[i].Ok()) {
        EXPECT_EQ(winner, -1) << "round " << round << ": two writers made the file";
        winner = i;
      } else {
        EXPECT_EQ(results[i].status, EFileWriteStatus::EXISTS) << "round " << round;
      }
    }
    ASSERT_NE(winner, -1) << "round " << round;
    EXPECT_EQ(ReadFile(path_), "writer " + std::to_string(winner));
    // The three losers must also have cleared away their temporary files.
    EXPECT_EQ(EntriesIn(dir_.Path()), 1u);
  }
}

TEST_F(AtomicWrite, AWriterWaitsForTheLockOnlySoLong) {
  WriteFile(path_, "old");
  CFileLock held;
  // A wait of 0 tries just once.
  ASSERT_TRUE(held.Acquire(path_, 0).Ok());
  ASSERT_TRUE(held.Covers(path_));
  FileWriteOptions other;
  other.lockWaitMs = 50;
  EXPECT_EQ(WriteFileAtomically(path_, "other", other).status, EFileWriteStatus::LOCKED);
  EXPECT_EQ(ReadFile(path_), "old");
  // The holder itself writes; its lock then covers nothing (the file was replaced).
  FileWriteOptions mine;
  // Without this the write would wait for the lock its own caller holds.
  mine.heldLock = &held;
  ASSERT_TRUE(WriteFileAtomically(path_, "mine", mine).Ok());
  EXPECT_EQ(ReadFile(path_), "mine");
  EXPECT_FALSE(held.Covers(path_));
  // A missing file has nothing to lock.
  CFileLock none;
  // Success without a lock: a caller that needs protection has to ask Covers() as well.
  EXPECT_TRUE(none.Acquire(dir_.File("missing"), 0).Ok());
  EXPECT_FALSE(none.Covers(dir_.File("missing")));
}

// Read-change-write under the lock: no update is lost, even though every write replaces
// the file (a waiter must lock the new file, not the one it opened).
TEST_F(AtomicWrite, LockedReadChangeWriteLosesNoUpdate) {
  WriteFile(path_, "0");
  constexpr int kWriters = 4, kEach = 10;
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        // Declared inside the loop, so it is let go after each round and the others get a turn.
        CFileLock lock;  // its own open file, as another process would have
        if (!lock.Acquire(path_, 10000).Ok()) {
          ++failures;
          continue;
        }
        // Read only once the lock is held; a value read earlier could already be out of date.
        const int n = std::stoi(ReadFile(path_));
        FileWriteOptions options;
        options.heldLock = &lock;
        if (!WriteFileAtomically(path_, std::to_string(n + 1), options).Ok()) ++failures;
      }
    });
  for (std::thread& t : writers) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(ReadFile(path_), std::to_string(kWriters * kEach));
}

TEST_F(AtomicWrite, StaleTemporariesOfTheFileAreRemoved) {
  // Makes a file whose access and modification times lie the given number of seconds in the past,
  // as age decides what counts as stale.
  const auto make = [&](const std::string& name, int ageSeconds) {
    WriteFile(dir_.File(name), "left over");
    timeval times[2];
    gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= ageSeconds;
    times[1] = times[0];
    utimes(dir_.File(name).c_str(), times);
  };
  make(".plant.kpf.aB3dE9", 120);  // an interrupted save of this file
  make(".plant.kpf.fresh1", 5);    // may belong to a writer at work
  make(".other.kpf.aB3dE9", 120);  // another file's
  make("plant.kpf.aB3dE9", 120);   // not a temporary name
  // The cleaning up is a side effect of an ordinary save.
  ASSERT_TRUE(WriteFileAtomically(path_, "new").Ok());
  EXPECT_FALSE(fs::exists(dir_.File(".plant.kpf.aB3dE9")));
  for (const char* kept : {".plant.kpf.fresh1", ".other.kpf.aB3dE9", "plant.kpf.aB3dE9"})
    EXPECT_TRUE(fs::exists(dir_.File(kept))) << kept;
  // The three kept files and the new plant.kpf.
  EXPECT_EQ(EntriesIn(dir_.Path()), 4u);
}

}  // namespace
}  // namespace korvane
