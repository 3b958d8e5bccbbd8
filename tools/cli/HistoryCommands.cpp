// korvane-cli history: the values written to drives, from the user's write history.
#include <CLI/CLI.hpp>
#include <ctime>
#include <iostream>
#include <memory>

#include "CliCommon.h"
#include "ReportTable.h"
#include "WriteHistory.h"

namespace korvane {

namespace {

// Registers one subcommand and, when it is chosen, turns its options into a row filter, reads the
// whole history file into memory and prints the rows that pass, as a table or as JSON lines. A
// --since that does not parse, an empty history path or a failed read prints an error, sets the
// exit status and returns before any row is shown. Lines that cannot be read are only counted and
// reported, and the run goes on.
struct HistoryOptions {
  std::string drive;
  std::string param;
  std::string since;
  bool json = false;
};

void RunHistory(const HistoryOptions& o) {
  HistoryFilter filter;
  filter.drive = o.drive;
  filter.param = o.param;
  if (!o.since.empty()) {
    std::time_t since = 0;
    std::string error;
    // The current time is handed in because --since may also be a span back from now, such as 12h.
    if (!ParseHistorySince(o.since, std::time(nullptr), since, error)) {
      cli::PrintError("--since " + error);
      cli::SetExitStatus(cli::kExitUsage);
      return;
    }
    filter.since = since;
  }
  const std::string path = WriteHistoryPath();
  if (path.empty()) {
    cli::PrintError("no place for the write history: neither KORVANE_HISTORY_FILE, XDG_DATA_HOME nor HOME is set");
    cli::SetExitStatus(cli::kExitFile);
    return;
  }
  std::vector<HistoryRow> all;
  int unreadable = 0;
  std::string error;
  if (!ReadWriteHistory(path, all, unreadable, error)) {
    cli::PrintError("cannot read the write history: " + error);
    cli::SetExitStatus(cli::kExitFile);
    return;
  }
  if (unreadable > 0)
    cli::PrintError(std::to_string(unreadable) + " line" + (unreadable == 1 ? "" : "s") + " of " + path +
                    " could not be read and " + (unreadable == 1 ? "is" : "are") + " left out");
  std::vector<HistoryRow> rows;
  // Matching rows are moved out of all, so all must not be read after this loop.
  for (HistoryRow& row : all)
    if (HistoryRowMatches(row, filter)) rows.push_back(std::move(row));

  if (o.json) {
    // The file's own lines, those that match.
    for (const HistoryRow& row : rows)
      std::cout << (row.kind == HistoryRow::EKind::GAP ? GapLine(row.gap, row.gap.to) : HistoryLine(row.write)) << "\n";
    // These lines do not pass through DumpJson, which otherwise sets this mark, so it is set by
    // hand. With no match nothing is printed in JSON mode.
    cli::NoteJsonPrinted();
    return;
  }
  // An empty result is not an error: the exit status stays as it is, and the path shows which file
  // was read.
  if (rows.empty()) {
    std::cout << "no writes recorded"
              << (filter.drive.empty() && filter.param.empty() && !filter.since ? "" : " that match") << " (" << path
              << ")\n";
    return;
  }
  std::cout << TableAsText(HistoryTable(rows));
}

}  // namespace

void AddHistoryCommand(CLI::App& app) {
  // The callback holds a copy of this pointer, so the strings that the options are bound to
  // outlive this function.
  auto o = std::make_shared<HistoryOptions>();
  CLI::App* cmd = app.add_subcommand(
      "history",
      "The values written to drives (by the desktop program, drive set / write and plant restore), from the "
      "user's write history; spans the history could not record are shown as incomplete");
  cmd->add_option("--drive", o->drive, "only drives whose link, drive type name or \"type T model M\" contains TEXT")
      ->type_name("TEXT");
  cmd->add_option("--param", o->param, "only this parameter (its system name)")->type_name("NAME");
  cmd->add_option("--since", o->since,
                  "only writes from this date or time on (2026-12-01, 2026-12-01T08:00, UTC), or this long back "
                  "(30m, 12h, 7d, 2w)")
      ->type_name("DATE|DURATION");
  cmd->add_flag("--json", o->json, "print the matching lines of the history as they are kept: one JSON object a line");
  cmd->callback([o] { RunHistory(*o); });
}

}  // namespace korvane
