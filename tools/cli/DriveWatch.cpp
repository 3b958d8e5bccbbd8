// korvane-cli drive watch: the live values of the status window, as lines and as CSV.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>

#include "CliCommon.h"
#include "CliInterrupt.h"
#include "DriveCli.h"
#include "EdsJson.h"
#include "NumericLocale.h"
#include "ParamScaling.h"
#include "StatusCsv.h"
#include "StatusModel.h"
#include "WaitInterface.h"

namespace korvane {

namespace {

using cli::CDriveContext;
using cli::PrintError;
using cli::SetExitStatus;

// The CSV log. Every row is flushed as it is written, so that a failing disk shows at once.
class CCsvLog {
 public:
  ~CCsvLog() {
    if (file_) std::fclose(file_);
  }
  bool Open(const std::string& path) {
    path_ = path;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) error_ = errno;
    return file_ != nullptr;
  }
  bool IsOpen() const { return file_ != nullptr; }
  // False once a line could not be written whole; the reason is kept.
  bool WriteLine(const std::string& line) {
    if (!file_ || error_) return false;
    errno = 0;
    if (std::fputs(line.c_str(), file_) == EOF || std::fputc('\n', file_) == EOF || std::fflush(file_) != 0)
      error_ = errno ? errno : EIO;
    return error_ == 0;
  }
  // "cannot write 'PATH': REASON" after a failure.
  std::string FailureText() const { return "cannot write '" + path_ + "': " + std::strerror(error_); }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  int error_ = 0;
};

struct WatchOptions {
  cli::DriveOptions drive;
  int intervalMs = 1000;
  std::string csv;
  int count = 0;
  bool stopOnError = false;
  bool json = false;   // one JSON object per poll, one per line
  bool force = false;  // --csv may replace an existing file
};

void RunWatch(const WatchOptions& o) {
  if (o.intervalMs < 10 || o.count < 0) {
    PrintError("--interval must be at least 10 ms and --count not negative");
    SetExitStatus(cli::kExitUsage);
    return;
  }
  if (!o.csv.empty() && !cli::CheckOverwrite(o.csv, o.force)) return;
  CDriveContext ctx(o.drive);
  if (!ctx.Open()) return;
  const std::vector<StatusColumn> shown = StatusColumns(ctx.Set());
  std::vector<std::string> names;
  for (const StatusColumn& c : shown) names.push_back(c.name);
  if (shown.empty()) {
    PrintError("the drive's data sheet names no status parameter to watch");
    SetExitStatus(cli::kExitNoSheet);
    return;
  }

  // A log that cannot be written ends the watch: rows that are not kept must not look kept.
  CCsvLog csv;
  const auto csvFailed = [&] {
    PrintError(csv.FailureText());
    SetExitStatus(cli::kExitFile);
  };
  if (!o.csv.empty() && (!csv.Open(o.csv) || !csv.WriteLine(StatusCsvHeader(ctx.Set(), shown, ctx.Language())))) {
    csvFailed();
    return;
  }

  // Interrupted (Ctrl+C or SIGTERM), the watch ends after the poll under way.
  cli::CInterruptScope interrupts;
  // An outage shows in the rows and polling goes on until the drive answers again, unless
  // the first failure is to end the command.
  ctx.SetQuiet(!o.stopOnError);
  CSleepingWaiter waiter(10);
  for (int cycle = 0; (o.count == 0 || cycle < o.count) && !cli::Interrupted(); ++cycle) {
    const auto start = std::chrono::steady_clock::now();
    const bool read = ctx.ReadIntoSet(names);
    if (!read && o.stopOnError) break;
    const std::string time = CsvTimestamp(std::chrono::system_clock::now());
    if (o.json) {
      cli::Json row;
      row["time"] = time;
      cli::Json values = cli::Json::array();
      if (read)
        for (const StatusColumn& s : shown) values.push_back(cli::ParamValueJson(ctx.Set(), s.name, ctx.Language()));
      row["parameters"] = std::move(values);
      row["failure"] = read ? cli::Json(nullptr) : cli::Json(ctx.LastFailure());
      std::cout << row.dump(-1, ' ', false, cli::Json::error_handler_t::replace) << std::endl;
    }
    if (!read) {
      if (!o.json) std::cout << time << "  " << ctx.LastFailure() << std::endl;
      if (csv.IsOpen() && !csv.WriteLine(StatusCsvRow(ctx.Set(), shown, ctx.Language(), time, nullptr))) {
        csvFailed();
        break;
      }
    } else {
      std::string line = time;
      for (const StatusColumn& s : shown) line += "  " + ColumnText(ctx.Set(), s, ctx.Language());
      if (!o.json) std::cout << line << std::endl;
      const std::vector<double> values = StatusColumnValues(ctx.Set(), shown);
      if (csv.IsOpen() && !csv.WriteLine(StatusCsvRow(ctx.Set(), shown, ctx.Language(), time, &values))) {
        csvFailed();
        break;
      }
    }
    if (o.count != 0 && cycle + 1 >= o.count) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        start + std::chrono::milliseconds(o.intervalMs) - std::chrono::steady_clock::now());
    // Woken early by an interrupt.
    waiter.WaitUntil([] { return cli::Interrupted(); }, static_cast<int>(std::max<int64_t>(0, left.count())));
  }
}

}  // namespace

void AddDriveWatchCommand(CLI::App& drive) {
  auto o = std::make_shared<WatchOptions>();
  CLI::App* cmd = drive.add_subcommand("watch", "Poll the drive's status values and print them live");
  cli::AddDriveOptions(*cmd, o->drive);
  cmd->add_option("--interval", o->intervalMs, "milliseconds between polls (default 1000)");
  cmd->add_option("--csv", o->csv, "also log the values with timestamps to this CSV file");
  cli::AddForceOption(*cmd, o->force);
  cmd->add_option("--count", o->count,
                  "stop after this many polls; 0 (the default) polls until interrupted (Ctrl+C or SIGTERM)");
  cmd->add_flag("--json", o->json, "print each poll as one JSON object on a line of its own");
  cmd->add_flag("--stop-on-error", o->stopOnError,
                "end with exit status 4 at the first failed poll (default: show the failure and keep polling)");
  cmd->callback([o] { RunWatch(*o); });
}

}  // namespace korvane
