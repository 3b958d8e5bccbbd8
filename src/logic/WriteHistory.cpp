/*
 * Turns writes to a drive into single-line JSON records, appends them to a per-user file and reads
 * them back as filtered table rows. Recording threads only serialise and queue a line; one writer
 * thread takes the whole queue, appends it and, on failure, folds the batch into a running count
 * of losses that goes out as a gap line ahead of the next batch. The queue, the loss count and the
 * busy and stop flags are shared under one mutex. Reading goes from file to ParseHistoryLine to
 * HistoryRowMatches to HistoryCells, and the parser must accept whatever HistoryLine and GapLine
 * produce.
 */
#include "WriteHistory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "CommsSettings.h"
#include "ConnectionText.h"
#include "NumericLocale.h"
#include "ReportTable.h"

namespace korvane {

namespace {

using Json = nlohmann::json;

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 127 are where char is signed.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

Json OptionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// A missing key, a JSON null and a value of another type all give nullopt, so an unknown earlier
// value stays distinct from one recorded as an empty text.
std::optional<std::string> TextOrNull(const Json& j, const char* key) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::string TextOf(const Json& j, const char* key) { return TextOrNull(j, key).value_or(""); }

// Makes every folder of `path` above the file; true when they all exist afterwards.
bool MakeParentFolders(const std::string& path) {
  // The search starts at 1 to skip the root slash: "/a/b/f.jsonl" makes "/a", then "/a/b", and
  // leaves the file name alone. A folder that already exists counts as success; on another failure
  // errno is left set for Append to report.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

const char* StoreOutcomeWord(EStoreOutcome outcome) {
  switch (outcome) {
    case EStoreOutcome::STORED: return "stored";
    case EStoreOutcome::NOT_STORED: return "not stored";
    case EStoreOutcome::NOT_ASKED: return "no store asked";
  }
  return "";
}

// Compares with the words StoreOutcomeWord gives, so reading and writing share one spelling. An
// unknown word gives nullopt, which makes ParseHistoryLine refuse the line.
std::optional<EStoreOutcome> StoreOutcomeFromWord(const std::string& word) {
  for (EStoreOutcome o : {EStoreOutcome::STORED, EStoreOutcome::NOT_STORED, EStoreOutcome::NOT_ASKED})
    if (word == StoreOutcomeWord(o)) return o;
  return std::nullopt;
}

std::string WriteHistoryPath() {
  if (const char* file = std::getenv("KORVANE_HISTORY_FILE"); file && *file) return file;
  std::string data;
  // A relative XDG_DATA_HOME is ignored and HOME is used instead; otherwise the file would depend
  // on the working directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    data = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    data = std::string(home) + "/.local/share";
  } else {
    return "";
  }
  return data + "/korvane/write-history.jsonl";
}

// Fractions of a second are dropped. The format matches what ParseIsoUtc accepts, which filtering
// by time relies on.
std::string IsoUtcTime(std::chrono::system_clock::time_point t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Walks the text with `at` as the position of the next unread character. For
// "2026-12-18T06:05:48Z" it goes from 10 to 16 after the minutes, 19 after the seconds and 20
// after the Z, which is the length. The %n counts insist on full-width fields, so "2026-1-5" is
// refused.
std::optional<std::time_t> ParseIsoUtc(const std::string& text) {
  std::tm t{};
  int consumed = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &t.tm_year, &t.tm_mon, &t.tm_mday, &consumed) != 3 || consumed != 10)
    return std::nullopt;
  size_t at = 10;
  if (at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
    int used = 0;
    if (std::sscanf(text.c_str() + at + 1, "%2d:%2d%n", &t.tm_hour, &t.tm_min, &used) != 2 || used != 5)
      return std::nullopt;
    at += 1 + 5;
    if (at < text.size() && text[at] == ':') {
      if (std::sscanf(text.c_str() + at + 1, "%2d%n", &t.tm_sec, &used) != 1 || used != 2) return std::nullopt;
      at += 3;
    }
  }
  if (at < text.size() && text[at] == 'Z') ++at;
  // Text left over means the input is not a plain date or time, so "2026-12-18x" is refused rather
  // than read as its first ten characters.
  if (at != text.size()) return std::nullopt;
  if (t.tm_mon < 1 || t.tm_mon > 12 || t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour > 23 || t.tm_min > 59 ||
      t.tm_sec > 60)
    return std::nullopt;
  // struct tm counts years from 1900 and months from 0. The range checks above work on the numbers
  // as typed, so they have to come first.
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  // Kept because timegm normalises the fields in place; comparing afterwards shows whether the
  // date was moved.
  const int day = t.tm_mday;
  const std::time_t seconds = timegm(&t);
  // timegm moves 31 February on to March: a day the month does not have is refused.
  if (t.tm_mday != day) return std::nullopt;
  return seconds;
}

// Without a device name the serial port is named by its number, so port 3 becomes "COM3".
// ConnectionSettingsJson uses the same rule for its port.
std::string HistoryLinkText(const DriveConnectionChoice& choice) {
  const std::string serialName =
      choice.serialDevice.empty() ? FormatC("COM%d", choice.serialPort) : choice.serialDevice;
  return DescribeConnection(choice, serialName);
}

std::string ConnectionSettingsJson(const DriveConnectionChoice& choice) {
  Json j;
  // Demo is tested before the kind, so a demo connection is recorded as such whatever kind is also
  // set in the choice.
  if (choice.demo) {
    j["kind"] = "demo";
  } else if (choice.kind == COMMS_KIND_MODBUS_TCP) {
    j = {{"kind", "modbus-tcp"},
         {"host", choice.tcpAddress},
         {"port", choice.tcpPort},
         {"unit", choice.tcpDriveAddress}};
  } else if (choice.kind == COMMS_KIND_MESHLANE) {
    j = {{"kind", "meshlane"}, {"host", choice.meshlaneAddress}, {"port", choice.meshlanePort}};
  } else {
    j = {{"kind", "serial"},
         {"port", choice.serialDevice.empty() ? FormatC("COM%d", choice.serialPort) : choice.serialDevice},
         {"baud", choice.baudRate},
         {"parity", ParityName(choice.parity)},
         {"address", choice.serialDriveAddress}};
  }
  return j.dump();
}

std::string HistoryLine(const WriteHistoryEntry& e) {
  // The settings are parsed so that they nest as an object instead of an escaped string.
  // Exceptions are turned off: text that is not JSON becomes an empty object and the write is
  // still recorded.
  Json settings = Json::parse(e.settingsJson.empty() ? "{}" : e.settingsJson, nullptr, false);
  if (settings.is_discarded()) settings = Json::object();
  Json j;
  j["time"] = e.time;
  j["link"] = e.link;
  j["settings"] = std::move(settings);
  j["drive"] = {{"type", e.drive.driveTypeCode},
                {"typeName", e.driveTypeName},
                {"model", e.drive.modelCode},
                {"softwareVersion", e.drive.softwareVersion}};
  j["param"] = e.param;
  j["before"] = OptionalText(e.before);
  j["written"] = e.written;
  j["store"] = StoreOutcomeWord(e.store);
  // A reason is kept only for a value that was not stored; for the other outcomes it is null even
  // if the entry holds a text.
  j["storeReason"] = e.store == EStoreOutcome::NOT_STORED ? Json(e.storeReason) : Json(nullptr);
  j["file"] = OptionalText(e.file);
  // Texts that are not UTF-8 (a file name) are kept with replacement characters, not refused.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string GapLine(const HistoryGap& gap, const std::string& time) {
  Json j;
  j["time"] = time;
  j["incomplete"] = {{"from", gap.from}, {"to", gap.to}, {"lost", gap.lost}, {"reason", gap.reason}};
  // The indent of -1 gives compact output, and line breaks inside texts are escaped, so a record
  // stays on one line as ReadWriteHistory needs.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The key "incomplete" decides the kind of row. A gap needs its end time, since that is the time
// the row is filtered by; a write needs its time, parameter and a known store word. Other texts
// may be absent. `row` may already be partly filled when the result is false, so callers must not
// use it then.
bool ParseHistoryLine(const std::string& line, HistoryRow& row) {
  const Json j = Json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  row = HistoryRow{};
  if (const auto gap = j.find("incomplete"); gap != j.end()) {
    if (!gap->is_object()) return false;
    row.kind = HistoryRow::EKind::GAP;
    row.gap.from = TextOf(*gap, "from");
    row.gap.to = TextOf(*gap, "to");
    row.gap.reason = TextOf(*gap, "reason");
    const auto lost = gap->find("lost");
    row.gap.lost = lost != gap->end() && lost->is_number_integer() ? lost->get<int>() : 0;
    return !row.gap.to.empty();
  }
  WriteHistoryEntry& e = row.write;
  e.time = TextOf(j, "time");
  e.param = TextOf(j, "param");
  e.written = TextOf(j, "written");
  const std::optional<EStoreOutcome> store = StoreOutcomeFromWord(TextOf(j, "store"));
  if (e.time.empty() || e.param.empty() || !store) return false;
  e.store = *store;
  e.storeReason = TextOf(j, "storeReason");
  e.link = TextOf(j, "link");
  if (const auto s = j.find("settings"); s != j.end() && s->is_object()) e.settingsJson = s->dump();
  if (const auto d = j.find("drive"); d != j.end() && d->is_object()) {
    e.drive.driveTypeCode = static_cast<uint8_t>(d->value("type", 0));
    e.drive.modelCode = static_cast<uint8_t>(d->value("model", 0));
    e.drive.softwareVersion = d->value("softwareVersion", 0.0);
    e.driveTypeName = TextOf(*d, "typeName");
  }
  e.before = TextOrNull(j, "before");
  e.file = TextOrNull(j, "file");
  return true;
}

// Rows read before a read error stay in `rows`, so the result has to be checked before they are
// taken as the full history.
bool ReadWriteHistory(const std::string& path, std::vector<HistoryRow>& rows, int& unreadable, std::string& error) {
  rows.clear();
  unreadable = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno == ENOENT) return true;
    error = path + ": " + std::strerror(errno);
    return false;
  }
  std::string line;
  // One row is reused for all lines. Moving from it is fine because ParseHistoryLine resets it
  // before filling it.
  HistoryRow row;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (ParseHistoryLine(line, row))
      rows.push_back(std::move(row));
    else
      ++unreadable;
  }
  if (in.bad()) {
    error = path + ": read error";
    return false;
  }
  return true;
}

std::string HistoryDriveText(const WriteHistoryEntry& e) {
  const std::string numbers =
      FormatC("type %d, model %d, version %.1f", e.drive.driveTypeCode, e.drive.modelCode, e.drive.softwareVersion);
  return e.driveTypeName.empty() ? numbers : e.driveTypeName + " (" + numbers + ")";
}

std::string HistoryStoreText(const WriteHistoryEntry& e) {
  std::string text = StoreOutcomeWord(e.store);
  if (e.store == EStoreOutcome::NOT_STORED && !e.storeReason.empty()) text += ": " + e.storeReason;
  return text;
}

std::string HistoryGapText(const HistoryGap& gap) {
  return FormatC("incomplete: %d write%s not recorded", gap.lost, gap.lost == 1 ? "" : "s") +
         (gap.reason.empty() ? "" : " (" + gap.reason + ")");
}

// The conditions are combined with "and", and an empty one is skipped. With a start time set, a
// row whose time cannot be parsed is left out. The gap test sits between the time test and the
// others, so gaps obey only the time.
bool HistoryRowMatches(const HistoryRow& row, const HistoryFilter& filter) {
  if (filter.since) {
    const std::optional<std::time_t> t = ParseIsoUtc(row.Time());
    if (!t || *t < *filter.since) return false;
  }
  if (row.kind == HistoryRow::EKind::GAP) return true;
  const WriteHistoryEntry& e = row.write;
  // The parameter must match as a whole, unlike the drive below, where a part of one of three
  // texts is enough.
  if (!filter.param.empty() && Lower(filter.param) != Lower(e.param)) return false;
  if (!filter.drive.empty()) {
    const std::string wanted = Lower(filter.drive);
    const std::string typeModel = FormatC("type %d model %d", e.drive.driveTypeCode, e.drive.modelCode);
    bool found = false;
    for (const std::string& text : {e.link, e.driveTypeName, typeModel})
      if (Lower(text).find(wanted) != std::string::npos) found = true;
    if (!found) return false;
  }
  return true;
}

bool ParseHistorySince(const std::string& text, std::time_t now, std::time_t& since, std::string& error) {
  if (const std::optional<std::time_t> t = ParseIsoUtc(text)) {
    since = *t;
    return true;
  }
  // A duration: digits, then the unit.
  size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  // Exactly one character must follow the digits. Six digits at most keep stol from throwing and
  // the product small: 999999 weeks is about 6e11 seconds, which fits a 64-bit time_t.
  if (digits > 0 && digits <= 6 && digits + 1 == text.size()) {
    static constexpr struct {
      char unit;
      std::time_t seconds;
    } kUnits[] = {{'m', 60}, {'h', 3600}, {'d', 86400}, {'w', 7 * 86400}};
    const std::time_t count = std::stol(text.substr(0, digits));
    for (const auto& u : kUnits)
      if (std::tolower(static_cast<unsigned char>(text.back())) == u.unit) {
        // For "7d" this is now - 7 * 86400, that is 604800 seconds back.
        since = now - count * u.seconds;
        return true;
      }
  }
  error = "'" + text + "': give a date (2026-12-01, 2026-12-01T08:00) or a time back from now (30m, 12h, 7d, 2w)";
  return false;
}

std::vector<std::string> HistoryCells(const HistoryRow& row) {
  // The time, six empty cells and the text make the eight columns, matching the header in
  // HistoryTable.
  if (row.kind == HistoryRow::EKind::GAP)
    return {row.gap.to, "", "", "", "", "", "", HistoryGapText(row.gap) + " since " + row.gap.from};
  const WriteHistoryEntry& e = row.write;
  return {e.time,
          e.param,
          e.before.value_or(""),
          e.written,
          HistoryStoreText(e),
          HistoryDriveText(e),
          e.link,
          e.file.value_or("")};
}

ReportRows HistoryTable(const std::vector<HistoryRow>& rows) {
  ReportRows table{{"time", "parameter", "before", "written", "store", "drive", "link", "file"}};
  for (const HistoryRow& row : rows) table.push_back(HistoryCells(row));
  return table;
}

// ---- the writer -----------------------------------------------------------------------------

CWriteHistory::CWriteHistory(std::string path) : path_(std::move(path)), thread_([this] { Run(); }) {}

CWriteHistory::~CWriteHistory() {
  {
    // The flag is set under the mutex so that it cannot change between the writer's test of its
    // condition and its going to sleep, which would lose the wake-up and hang the join.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

// The caller must hold mutex_. The first loss fixes the start of the span; later ones move its end
// and replace the reason, so the gap line gives the latest reason only.
void CWriteHistory::CountLost(const std::string& time, const std::string& reason) {
  if (lost_.lost == 0) lost_.from = time;
  lost_.to = time;
  ++lost_.lost;
  lost_.reason = reason;
}

void CWriteHistory::Record(const WriteHistoryEntry& entry) {
  // The JSON is built before the lock is taken, which keeps the time other threads wait short.
  Line line{entry.time, HistoryLine(entry) + "\n"};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // At the limit the new write is dropped and counted, so memory stays bounded and the caller
    // does not wait for the disk.
    if (queue_.size() >= kQueueLimit) {
      CountLost(entry.time, "the history could not keep up");
      return;
    }
    queue_.push_back(std::move(line));
  }
  wake_.notify_one();
}

bool CWriteHistory::Flush(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Both parts are needed: once the writer has swapped the queue out, it is empty although the
  // batch is not yet in the file.
  return idle_.wait_for(lock, limit, [this] { return queue_.empty() && !busy_; });
}

int CWriteHistory::LostCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lost_.lost;
}

int CWriteHistory::QueuedCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(queue_.size());
}

bool CWriteHistory::Append(const std::string& text, std::string& error) {
  // Done for each batch, so a folder removed while the program runs is made again.
  if (!MakeParentFolders(path_)) {
    error = std::strerror(errno);
    return false;
  }
  const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // The size before writing is the point to cut back to if the text goes in only partly.
  struct stat before {};
  const bool sized = ::fstat(fd, &before) == 0;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 also ends the attempt, since repeating it could loop forever.
    if (n <= 0) {
      error = n < 0 ? std::strerror(errno) : "nothing could be written";
      // A line cut short would be unreadable and hide the gap: the file goes back to its end before.
      if (sized && done > 0) (void)!::ftruncate(fd, before.st_size);
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

// Runs on thread_, which is declared last in the class so that the mutex, conditions and queue
// exist before it starts. The lock is held except while a batch is formatted and written.
void CWriteHistory::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) break;  // stopping, with everything written
    // Swapping takes all waiting lines in one step and leaves an empty queue for Record to fill
    // during the write.
    std::deque<Line> batch;
    batch.swap(queue_);
    // The writes lost so far are told of by this batch; should it fail, they are lost still.
    const HistoryGap gap = lost_;
    lost_ = HistoryGap{};
    busy_ = true;
    lock.unlock();

    std::string text;
    // The gap line and the batch go out in one Append, so they succeed or fail together.
    if (gap.lost > 0) text = GapLine(gap, IsoUtcTime(std::chrono::system_clock::now())) + "\n";
    for (const Line& line : batch) text += line.text;
    std::string error;
    const bool written = Append(text, error);

    lock.lock();
    if (!written) {
      // In time order: the gap before the batch, the batch, then what a full queue lost
      // meanwhile (told of with the next batch either way).
      const HistoryGap meanwhile = lost_;
      // With 2 writes lost before, a batch of 3 and 1 lost meanwhile, the count becomes 2, then 5,
      // then 6. The start stays that of the oldest loss, or the batch's first line if there was
      // none.
      lost_ = gap;
      for (const Line& line : batch) CountLost(line.time, error);
      if (meanwhile.lost > 0) {
        lost_.lost += meanwhile.lost;
        lost_.to = meanwhile.to;
      }
    }
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
  busy_ = false;
  idle_.notify_all();
}

// The path is worked out once, so later changes to the environment have no effect. The static owns
// the history, and its destruction at program exit writes what is queued and joins the thread.
IWriteHistory* UserWriteHistory() {
  static const std::unique_ptr<CWriteHistory> history = [] {
    const std::string path = WriteHistoryPath();
    return path.empty() ? nullptr : std::make_unique<CWriteHistory>(path);
  }();
  return history.get();
}

}  // namespace korvane
