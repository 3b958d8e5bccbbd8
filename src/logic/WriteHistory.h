#pragma once
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DriveIdentity.h"
#include "DrivePrompts.h"
#include "ReportTable.h"

namespace korvane {

// The write history: every value written to a drive, one JSON object per line in a file of
// the user's. The document's drive part records each write as the drive takes it; the
// Write History window and `korvane-cli history` read the file back.

// What became of the request to keep a written value over a power cycle.
enum class EStoreOutcome { STORED, NOT_STORED, NOT_ASKED };
// "stored", "not stored", "no store asked": the words in the file.
const char* StoreOutcomeWord(EStoreOutcome outcome);
std::optional<EStoreOutcome> StoreOutcomeFromWord(const std::string& word);

// One value written to a drive.
struct WriteHistoryEntry {
  std::string time;          // when the drive took the value: ISO 8601 UTC
  std::string link;          // which connection, as messages name it
  std::string settingsJson;  // the connection's settings as one JSON object
  DriveIdentity drive;
  std::string driveTypeName;          // the data sheet's name of the drive type, when known
  std::string param;                  // system name
  std::optional<std::string> before;  // the drive's value before the write, when it was known
  std::string written;
  EStoreOutcome store = EStoreOutcome::NOT_ASKED;
  std::string storeReason;          // why a value was not stored
  std::optional<std::string> file;  // the parameter file the value came from
};

// A span in which writes happened that the history could not record.
struct HistoryGap {
  std::string from, to;  // times of the first and the last write not recorded
  int lost = 0;
  std::string reason;
};

// One line of the file read back.
struct HistoryRow {
  enum class EKind { WRITE, GAP } kind = EKind::WRITE;
  WriteHistoryEntry write;
  HistoryGap gap;
  // The time the row is sorted and filtered by: the write's, or the end of the gap.
  const std::string& Time() const { return kind == EKind::WRITE ? write.time : gap.to; }
};

// The history file: $KORVANE_HISTORY_FILE when set, else write-history.jsonl in the korvane
// folder of $XDG_DATA_HOME (~/.local/share without it). Empty when neither that nor $HOME is set.
std::string WriteHistoryPath();

// "2026-12-18T06:05:48Z".
std::string IsoUtcTime(std::chrono::system_clock::time_point t);
// Reads "YYYY-MM-DD", "YYYY-MM-DDTHH:MM[:SS]" with an optional "Z" (UTC) into seconds since 1970.
std::optional<std::time_t> ParseIsoUtc(const std::string& text);

// The link and the settings of a connection, as a write's entry names them.
std::string HistoryLinkText(const DriveConnectionChoice& choice);
std::string ConnectionSettingsJson(const DriveConnectionChoice& choice);

std::string HistoryLine(const WriteHistoryEntry& entry);
std::string GapLine(const HistoryGap& gap, const std::string& time);
// False for a line that is not one of the history's own (a line cut short, another program's).
bool ParseHistoryLine(const std::string& line, HistoryRow& row);

// Every row of the file in file order; lines that cannot be read are counted in `unreadable`.
// A missing file is an empty history; false with `error` when the file cannot be read.
bool ReadWriteHistory(const std::string& path, std::vector<HistoryRow>& rows, int& unreadable, std::string& error);

// Which rows to show. A gap is shown whatever the drive and parameter (its writes may be of
// any) when it ends at or after `since`.
struct HistoryFilter {
  std::string drive;  // part of the link, the drive type's name or "type T model M" (any case)
  std::string param;  // the system name (any case)
  std::optional<std::time_t> since;
};
bool HistoryRowMatches(const HistoryRow& row, const HistoryFilter& filter);
// How the drive of a row is shown: "TypeName (type 3, model 2, version 1.2)".
std::string HistoryDriveText(const WriteHistoryEntry& entry);
// What the store column says: "stored", "not stored: exception 4 (drive failure)", ...
std::string HistoryStoreText(const WriteHistoryEntry& entry);
// What a gap row says: "incomplete: 3 writes not recorded (No space left on device)".
std::string HistoryGapText(const HistoryGap& gap);

// "--since": a date or time as ParseIsoUtc reads it, or a duration back from `now`: a number
// and one of m (minutes), h, d, w ("7d"). False with the reason otherwise.
bool ParseHistorySince(const std::string& text, std::time_t now, std::time_t& since, std::string& error);

// The columns of a row: time, parameter, before, written, store, drive, link, file. A gap
// says what it is in the last column, where a long text widens no other.
inline constexpr int kHistoryColumns = 8;
std::vector<std::string> HistoryCells(const HistoryRow& row);
// The rows under a header line, for TableAsCsv (the window's export) and TableAsText (the CLI).
ReportRows HistoryTable(const std::vector<HistoryRow>& rows);

// Where writes are recorded.
class IWriteHistory {
 public:
  virtual ~IWriteHistory() = default;
  // Never blocks for long and never fails the write it records.
  virtual void Record(const WriteHistoryEntry& entry) = 0;
};

// Appends to a file from a thread of its own. Record only queues the line; when the queue is
// full, or the file cannot be written (no space, no permission, no folder), the writes are
// counted as lost and, as soon as the file can be written again, a gap line says so before
// the next write.
class CWriteHistory : public IWriteHistory {
 public:
  static constexpr size_t kQueueLimit = 4096;

  explicit CWriteHistory(std::string path);
  // Writes what is queued, then ends the thread.
  ~CWriteHistory() override;
  CWriteHistory(const CWriteHistory&) = delete;
  CWriteHistory& operator=(const CWriteHistory&) = delete;

  void Record(const WriteHistoryEntry& entry) override;
  // Waits until every line recorded so far was written or counted as lost; false when that
  // took longer than `limit`.
  bool Flush(std::chrono::milliseconds limit);
  // Writes recorded that are not in the file and not yet told of by a gap line (those a batch
  // being written tells of are not counted).
  int LostCount() const;
  // Lines waiting for the writer to take them.
  int QueuedCount() const;
  const std::string& Path() const { return path_; }

 private:
  struct Line {
    std::string time;
    std::string text;
  };
  void Run();
  // Appends the text whole, or leaves the file as it was; false with the reason.
  bool Append(const std::string& text, std::string& error);
  void CountLost(const std::string& time, const std::string& reason);

  const std::string path_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Line> queue_;
  bool busy_ = false;
  bool stop_ = false;
  HistoryGap lost_;
  std::thread thread_;
};

// The history of the user running the program, on WriteHistoryPath(); made on first use.
// Null when there is no path for it.
IWriteHistory* UserWriteHistory();

}  // namespace korvane
