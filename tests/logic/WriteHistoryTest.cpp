// The write history's lines, its filter and "since", and its writer when the file cannot be
// written for a while.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "ReportTable.h"
#include "TempDir.h"
#include "WriteHistory.h"

using namespace korvane;
using korvane::test::TempDir;

namespace {

// A write that was stored, with no value before and no file; tests overwrite the fields they are
// about. The drive {5, 1, 1.0} is type 5, model 1, version 1.0, which the filter and table tests
// look for in words.
WriteHistoryEntry Entry(const std::string& time, const std::string& param, const std::string& written) {
  WriteHistoryEntry e;
  e.time = time;
  e.link = "Modbus/TCP 127.0.0.1:5020 unit 10";
  e.settingsJson = R"({"host":"127.0.0.1","kind":"modbus-tcp","port":5020,"unit":10})";
  e.drive = {5, 1, 1.0};
  e.driveTypeName = "Doc Drive";
  e.param = param;
  e.written = written;
  e.store = EStoreOutcome::STORED;
  return e;
}

// Leaves kind at the row's default, which has to be a write; GapRow sets its own.
HistoryRow WriteRow(const WriteHistoryEntry& e) {
  HistoryRow row;
  row.write = e;
  return row;
}

// A gap of two lost writes. The history table shows such a row under to, the end of the gap.
HistoryRow GapRow(const std::string& from, const std::string& to) {
  HistoryRow row;
  row.kind = HistoryRow::EKind::GAP;
  row.gap = {from, to, 2, "No space left on device"};
  return row;
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  // A null value unsets the variable. The old value is copied into a string, because setenv may
  // change or free the text getenv pointed to.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // An empty old_ means the variable was not set before, which is not the same as set to an empty
  // text, so it is unset again.
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name has to outlive the object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(WriteHistoryLines, WritesAndGapsReadBackAsTheyWereRecorded) {
  WriteHistoryEntry full = Entry("2026-12-18T06:05:48Z", "AccelTime", "7.7 s");
  full.before = "12.0 s";
  // The quotes and the comma have to survive being written as JSON and read back.
  full.file = "/plant/line \"3\"/pump,1.kpf";
  full.store = EStoreOutcome::NOT_STORED;
  full.storeReason = "exception 4 (drive failure)";
  WriteHistoryEntry bare = Entry("2026-12-18T06:05:49Z", "Mode", "Torque");
  bare.store = EStoreOutcome::NOT_ASKED;
  bare.storeReason = "left over";  // only a refused store keeps its reason

  for (const WriteHistoryEntry& e : {full, bare}) {
    SCOPED_TRACE(e.param);
    // The file holds one entry per line, so a newline inside an entry would split it in two for
    // the reader.
    const std::string line = HistoryLine(e);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    HistoryRow row;
    ASSERT_TRUE(ParseHistoryLine(line, row)) << line;
    ASSERT_EQ(row.kind, HistoryRow::EKind::WRITE);
    EXPECT_EQ(row.write.time, e.time);
    EXPECT_EQ(row.write.link, e.link);
    EXPECT_EQ(row.write.settingsJson, e.settingsJson);
    EXPECT_EQ(row.write.drive, e.drive);
    EXPECT_EQ(row.write.driveTypeName, e.driveTypeName);
    EXPECT_EQ(row.write.before, e.before);
    EXPECT_EQ(row.write.written, e.written);
    EXPECT_EQ(row.write.store, e.store);
    EXPECT_EQ(row.write.storeReason, e.store == EStoreOutcome::NOT_STORED ? e.storeReason : "");
    EXPECT_EQ(row.write.file, e.file);
  }
  // Unknown values are null, not empty texts; the outcome is in words.
  EXPECT_NE(HistoryLine(bare).find(R"("before":null)"), std::string::npos);
  EXPECT_NE(HistoryLine(bare).find(R"("file":null)"), std::string::npos);
  EXPECT_NE(HistoryLine(bare).find(R"("store":"no store asked")"), std::string::npos);

  HistoryRow gap;
  // The second argument is a later time, 06:02, yet the row's own time is the gap's end, 06:01.
  ASSERT_TRUE(ParseHistoryLine(
      GapLine({"2026-12-18T06:00:00Z", "2026-12-18T06:01:00Z", 3, "File too large"}, "2026-12-18T06:02:00Z"), gap));
  EXPECT_EQ(gap.kind, HistoryRow::EKind::GAP);
  EXPECT_EQ(gap.gap.lost, 3);
  EXPECT_EQ(gap.Time(), "2026-12-18T06:01:00Z");
  EXPECT_EQ(HistoryGapText(gap.gap), "incomplete: 3 writes not recorded (File too large)");
}

TEST(WriteHistoryLines, LinesThatAreNotTheHistorysOwnAreRefused) {
  const std::string good = HistoryLine(Entry("2026-12-18T06:05:48Z", "AccelTime", "7.7 s"));
  // Each line breaks off or lacks something the reader insists on, so a damaged line is refused
  // and not taken for a write with empty fields.
  const std::string cases[] = {
      "",
      good.substr(0, good.size() / 2),  // cut short by a full disk
      "[1,2]",
      R"({"time":"2026-12-18T06:05:48Z","written":"1","store":"stored"})",            // no parameter
      R"({"time":"2026-12-18T06:05:48Z","param":"A","written":"1","store":"kept"})",  // no such outcome
      R"({"param":"A","written":"1","store":"stored"})",                              // no time
      R"({"time":"2026-12-18T06:05:48Z","incomplete":{"from":"x","lost":1}})",        // a gap without its end
  };
  for (const std::string& line : cases) {
    HistoryRow row;
    EXPECT_FALSE(ParseHistoryLine(line, row)) << line;
  }
}

TEST(WriteHistorySince, DatesAndDurations) {
  const std::time_t now = *ParseIsoUtc("2026-12-18T12:00:00Z");
  // A bare number, a unit alone, an unknown unit and trailing text are refused. So are dates that
  // do not exist: 31 February is not moved on into March.
  struct Case {
    const char* text;
    std::optional<std::time_t> since;
  } cases[] = {
      {"7d", now - 7 * 86400},
      {"12h", now - 12 * 3600},
      {"30m", now - 30 * 60},
      {"2w", now - 14 * 86400},
      {"0d", now},
      {"7D", now - 7 * 86400},
      {"2026-12-01", *ParseIsoUtc("2026-12-01T00:00:00Z")},
      {"2026-12-01T08:30", *ParseIsoUtc("2026-12-01T08:30:00Z")},
      {"2026-12-01T08:30:15Z", *ParseIsoUtc("2026-12-01T08:30:00Z") + 15},
      {"", std::nullopt},
      {"7", std::nullopt},
      {"d", std::nullopt},
      {"7y", std::nullopt},
      {"-7d", std::nullopt},
      {"7dd", std::nullopt},
      {"2026-02-31", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"2026-12-01T25:00", std::nullopt},
      {"2026-12-01 junk", std::nullopt},
  };
  for (const Case& c : cases) {
    std::time_t since = -1;
    std::string error;
    const bool ok = ParseHistorySince(c.text, now, since, error);
    EXPECT_EQ(ok, c.since.has_value()) << "'" << c.text << "'";
    if (c.since && ok) {
      EXPECT_EQ(since, *c.since) << c.text;
    }
    if (!c.since) {
      // The message has to quote the text that was refused. For the empty text find returns 0, so
      // there any message passes.
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
    }
  }
  EXPECT_EQ(*ParseIsoUtc("1970-01-02"), 86400);
}

TEST(WriteHistoryFilter, ByDriveParameterAndTime) {
  WriteHistoryEntry other = Entry("2026-12-10T09:00:00Z", "Speed", "1200 rpm");
  other.link = "serial /dev/ttyUSB0, 19200 baud, parity even, address 3";
  other.drive = {6, 1, 1.0};
  other.driveTypeName = "Other Drive";
  // Drive and parameter filters let the gap through, since the lost writes could have been to any
  // drive or parameter; so 3 is in every list without a since. Only the time can rule it out: the
  // gap ended on 6 December, before the since of 9 December.
  const std::vector<HistoryRow> rows = {
      WriteRow(Entry("2026-12-01T08:00:00Z", "AccelTime", "7.7 s")),  // 0
      WriteRow(other),                                                // 1
      WriteRow(Entry("2026-12-17T10:00:00Z", "Mode", "Torque")),      // 2
      GapRow("2026-12-05T00:00:00Z", "2026-12-06T00:00:00Z"),         // 3
  };
  const std::time_t dec9 = *ParseIsoUtc("2026-12-09");
  struct Case {
    const char* what;
    HistoryFilter filter;
    std::vector<int> shown;
  } cases[] = {
      {"everything", {}, {0, 1, 2, 3}},
      {"link part", {"127.0.0.1", "", std::nullopt}, {0, 2, 3}},
      {"serial device", {"ttyUSB0", "", std::nullopt}, {1, 3}},
      {"type name, any case", {"other drive", "", std::nullopt}, {1, 3}},
      {"type and model", {"type 5 model 1", "", std::nullopt}, {0, 2, 3}},
      {"parameter, any case", {"", "accelTIME", std::nullopt}, {0, 3}},
      {"a parameter is named whole", {"", "Accel", std::nullopt}, {3}},
      {"since", {"", "", dec9}, {1, 2}},
      {"all three", {"Doc", "Mode", dec9}, {2}},
      {"no such drive", {"10.0.0.9", "", std::nullopt}, {3}},
  };
  for (const Case& c : cases) {
    std::vector<int> shown;
    for (size_t i = 0; i < rows.size(); ++i)
      if (HistoryRowMatches(rows[i], c.filter)) shown.push_back(static_cast<int>(i));
    EXPECT_EQ(shown, c.shown) << c.what;
  }
}

TEST(WriteHistoryTable, CellsOfWritesAndGapsAndTheirCsv) {
  WriteHistoryEntry e = Entry("2026-12-01T08:00:00Z", "AccelTime", "7.7 s");
  e.before = "12.0 s";
  e.store = EStoreOutcome::NOT_STORED;
  e.storeReason = "exception 4 (drive failure)";
  e.file = "/files/pump, line 3.kpf";
  const std::vector<HistoryRow> rows = {WriteRow(e), GapRow("2026-12-05T00:00:00Z", "2026-12-06T00:00:00Z")};
  const ReportRows table = HistoryTable(rows);
  ASSERT_EQ(table.size(), 3u);
  // A gap fills all eight columns too, with its text in the last one, so table and CSV keep their
  // shape.
  for (const auto& r : table) EXPECT_EQ(r.size(), static_cast<size_t>(kHistoryColumns));
  EXPECT_EQ(table[1],
            (std::vector<std::string>{"2026-12-01T08:00:00Z", "AccelTime", "12.0 s", "7.7 s",
                                      "not stored: exception 4 (drive failure)",
                                      "Doc Drive (type 5, model 1, version 1.0)", e.link, "/files/pump, line 3.kpf"}));
  EXPECT_EQ(table[2][0], "2026-12-06T00:00:00Z");
  EXPECT_EQ(table[2][7], "incomplete: 2 writes not recorded (No space left on device) since 2026-12-05T00:00:00Z");
  // The comma in the file name puts the cell in quotes, and CSV rows end in CRLF.
  EXPECT_NE(TableAsCsv(table).find(",\"/files/pump, line 3.kpf\"\r\n"), std::string::npos) << TableAsCsv(table);
}

TEST(WriteHistoryPathTest, TheOverrideThenTheDataFolder) {
  // The override wins when it is not empty. Next comes XDG_DATA_HOME, but only as an absolute
  // path, then .local/share under HOME. With none of them the path is empty.
  struct Case {
    const char* file;
    const char* xdg;
    const char* home;
    std::string path;
  } cases[] = {
      {"/tmp/h.jsonl", "/data", "/home/u", "/tmp/h.jsonl"},
      {nullptr, "/data", "/home/u", "/data/korvane/write-history.jsonl"},
      {"", "/data", "/home/u", "/data/korvane/write-history.jsonl"},
      {nullptr, nullptr, "/home/u", "/home/u/.local/share/korvane/write-history.jsonl"},
      {nullptr, "relative/data", "/home/u", "/home/u/.local/share/korvane/write-history.jsonl"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    // One scope per case: each variable is back at its old value before the next case sets it.
    ScopedEnv file("KORVANE_HISTORY_FILE", c.file);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(WriteHistoryPath(), c.path);
  }
}

TEST(WriteHistoryWriter, AppendsInOrderAndMakesItsFolder) {
  TempDir dir;
  const std::string path = dir.Path() + "/data/korvane/write-history.jsonl";
  {
    // Neither data nor korvane exists yet in the new folder, so the writer has to make both.
    CWriteHistory history(path);
    for (const char* p : {"A", "B", "C"}) history.Record(Entry("2026-12-18T06:00:00Z", p, "1"));
    ASSERT_TRUE(history.Flush(std::chrono::seconds(10)));
  }
  {
    // A second object on the same path has to append, or A, B and C would be gone.
    CWriteHistory history(path);
    history.Record(Entry("2026-12-18T06:00:01Z", "D", "2"));
    // The destructor writes what is still queued.
  }
  std::vector<HistoryRow> rows;
  int unreadable = 0;
  std::string error;
  ASSERT_TRUE(ReadWriteHistory(path, rows, unreadable, error)) << error;
  EXPECT_EQ(unreadable, 0);
  std::string params;
  for (const HistoryRow& r : rows) params += r.write.param;
  EXPECT_EQ(params, "ABCD");
}

TEST(WriteHistoryWriter, AFileThatCannotBeWrittenLeavesAGapLineOnceItCanAgain) {
  TempDir dir;
  // A regular file where the folder should be: no one, not even root, can make the history.
  const std::string folder = dir.Path() + "/share";
  std::ofstream(folder) << "not a folder";
  const std::string path = folder + "/write-history.jsonl";
  CWriteHistory history(path);
  history.Record(Entry("2026-12-18T06:00:00Z", "A", "1"));
  history.Record(Entry("2026-12-18T06:00:05Z", "B", "2"));
  // Flush is true once the queue is dealt with, also when the writes were lost; false means it ran
  // out of time.
  ASSERT_TRUE(history.Flush(std::chrono::seconds(10)));
  EXPECT_EQ(history.LostCount(), 2);

  // With the file gone the folder can be made, and the next Record gives the writer its chance to
  // try again.
  std::filesystem::remove(folder);
  history.Record(Entry("2026-12-18T06:01:00Z", "C", "3"));
  ASSERT_TRUE(history.Flush(std::chrono::seconds(10)));
  // Back to 0 because the gap line now tells of the two writes. It stands before C, so the file
  // stays in time order.
  EXPECT_EQ(history.LostCount(), 0);

  std::vector<HistoryRow> rows;
  int unreadable = 0;
  std::string error;
  ASSERT_TRUE(ReadWriteHistory(path, rows, unreadable, error)) << error;
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].kind, HistoryRow::EKind::GAP);
  EXPECT_EQ(rows[0].gap.lost, 2);
  EXPECT_EQ(rows[0].gap.from, "2026-12-18T06:00:00Z");
  EXPECT_EQ(rows[0].gap.to, "2026-12-18T06:00:05Z");
  EXPECT_NE(rows[0].gap.reason.find("Not a directory"), std::string::npos) << rows[0].gap.reason;
  EXPECT_EQ(rows[1].write.param, "C");
}

// A file system that fills: a file-size limit in a child process lets the first line in and
// no more, until the limit is lifted. A line cut short by the limit must not stay behind.
TEST(WriteHistoryWriter, AFullFileSystemCostsLinesButNeverLeavesOneCutShort) {
  TempDir dir;
  const std::string path = dir.Path() + "/write-history.jsonl";
  // RLIMIT_FSIZE holds for the whole process, so it is set in a child. The fork comes before the
  // history is made, since a child gets only the thread that called fork and not a writer already
  // running.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
    // One bit per kind of failure, as the child reports only through its exit status.
    int status = 0;
    {
      CWriteHistory history(path);
      history.Record(Entry("2026-12-18T06:00:00Z", "A", "1"));
      if (!history.Flush(std::chrono::seconds(10))) status |= 1;
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      // Only the soft limit goes down. The hard one stays as it was, which is what lets the
      // process raise the soft limit again below.
      limit.rlim_cur = std::filesystem::file_size(path) + 40;  // part of the next line fits
      setrlimit(RLIMIT_FSIZE, &limit);
      history.Record(Entry("2026-12-18T06:00:01Z", "B", "2"));
      history.Record(Entry("2026-12-18T06:00:02Z", "C", "3"));
      if (!history.Flush(std::chrono::seconds(10))) status |= 1;
      // B and C both count as lost, and the part of a line that did fit must be taken back.
      if (history.LostCount() != 2) status |= 2;
      limit.rlim_cur = limit.rlim_max;
      setrlimit(RLIMIT_FSIZE, &limit);
      history.Record(Entry("2026-12-18T06:00:03Z", "D", "4"));
      if (!history.Flush(std::chrono::seconds(10))) status |= 1;
      if (history.LostCount() != 0) status |= 4;
    }
    // Ends the child without the test program's exit handlers, which are for the parent to run.
    // _exit runs no destructors either, so the history has its own scope above and is finished by
    // now.
    _exit(status);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a flush timed out, 2: lines not counted lost, 4: the gap not written";

  std::vector<HistoryRow> rows;
  int unreadable = 0;
  std::string error;
  ASSERT_TRUE(ReadWriteHistory(path, rows, unreadable, error)) << error;
  EXPECT_EQ(unreadable, 0) << Lines(path).size() << " lines";
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].write.param, "A");
  ASSERT_EQ(rows[1].kind, HistoryRow::EKind::GAP);
  EXPECT_EQ(rows[1].gap.lost, 2);
  EXPECT_EQ(rows[1].gap.from, "2026-12-18T06:00:01Z");
  EXPECT_EQ(rows[1].gap.to, "2026-12-18T06:00:02Z");
  EXPECT_EQ(rows[2].write.param, "D");
}

// A file system that hangs (a FIFO nobody reads stands for it): recording never waits for the
// writer. What the bounded queue cannot hold is counted lost and told of once writing goes on.
TEST(WriteHistoryWriter, AWriterThatHangsNeverHoldsUpTheRecording) {
  TempDir dir;
  const std::string path = dir.Path() + "/write-history.jsonl";
  // Opening a FIFO for writing blocks until someone opens it for reading, which holds the writer
  // in open().
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::string received;
  std::atomic<bool> done{false};
  // Declared outside the scope, as it has to run on while the history is destroyed.
  std::thread reader;
  {
    CWriteHistory history(path);
    history.Record(Entry("2026-12-18T06:00:00Z", "first", "1"));
    // The writer takes it and then waits in open() for a reader.
    for (int i = 0; i < 5000 && history.QueuedCount() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The first entry must have left the queue, or it would take up a place and six writes would
    // be lost instead of five.
    ASSERT_EQ(history.QueuedCount(), 0);
    // Everything below returns at once: the queue fills, then writes are counted lost.
    const int limit = static_cast<int>(CWriteHistory::kQueueLimit);
    for (int i = 0; i < limit + 5; ++i) history.Record(Entry("2026-12-18T06:00:01Z", "p" + std::to_string(i), "1"));
    EXPECT_EQ(history.QueuedCount(), limit);
    EXPECT_EQ(history.LostCount(), 5);
    // Each batch opens the FIFO anew: read until the history is done with it.
    reader = std::thread([&] {
      while (!done) {
        // Waits for the writer's next open; read then returns 0 when the writer closes, and the
        // loop comes back here.
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) break;
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<size_t>(n));
        ::close(fd);
      }
    });
    // Now the queue drains, with one gap line for the five lost writes, after which the lost count
    // is 0.
    ASSERT_TRUE(history.Flush(std::chrono::seconds(20)));
    EXPECT_EQ(history.LostCount(), 0);
  }
  // Set before the reader is let go, so that it sees done when it comes out of open() and does not
  // wait there again.
  done = true;
  // A reader waiting in open() is let go by a writer that opens and closes at once.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
  // With O_NONBLOCK the open fails at once when no reader is waiting, so the test does not hang if
  // the reader has already left; there is then nothing to close.
  if (fd >= 0) ::close(fd);
  // received has no lock, so it is read only after the reader has ended.
  reader.join();

  std::istringstream lines(received);
  int writes = 0, gaps = 0, lost = 0;
  std::string first;
  for (std::string line; std::getline(lines, line);) {
    HistoryRow row;
    ASSERT_TRUE(ParseHistoryLine(line, row)) << line;
    if (row.kind == HistoryRow::EKind::GAP) {
      ++gaps;
      lost += row.gap.lost;
    } else if (++writes == 1) {
      first = row.write.param;
    }
  }
  // Every write recorded is in the file or counted in the one gap line.
  EXPECT_EQ(first, "first");
  // The one entry the writer held plus a full queue.
  EXPECT_EQ(writes, 1 + static_cast<int>(CWriteHistory::kQueueLimit));
  EXPECT_EQ(gaps, 1);
  EXPECT_EQ(lost, 5);
}
