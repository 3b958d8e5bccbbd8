// korvane-cli drive ...: identify a drive, read and write its parameters, watch it and run
// it, through the same session, channels and parameter set as the desktop program.
#include "DriveCommands.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

#include "CliCommon.h"
#include "DriveCli.h"
#include "EdsJson.h"
#include "MessageIds.h"
#include "MissingSheet.h"
#include "NumericLocale.h"
#include "ParamScaling.h"
#include "RunControl.h"
#include "StatusModel.h"
#include "Strings.h"

namespace korvane {

// Registers the drive command group and carries out identify and the five run controls. Each
// callback builds a CDriveContext for its one run, and failures end in a printed error and an exit
// status, since the callbacks return nothing. Identify only connects and looks the drive up in the
// data-sheet library. A run control opens the drive with its parameter set, has PlanRunCommand
// turn the command into writes, sends them, then reads back the mode or status, so that a drive
// left tripped is reported although the writes succeeded.
void AddDriveWatchCommand(CLI::App& drive);

namespace {

using cli::CDriveContext;
using cli::DriveOptions;
using cli::Json;
using cli::PrintError;
using cli::SetExitStatus;

// ---- drive identify -----------------------------------------------------------------------

struct IdentifyOptions {
  DriveOptions drive;
  bool json = false;
};

// Calls Identify and not Open, so a drive that no data sheet supports is still described. The
// missing kind then blanks the sheet-dependent fields; model and path are used only when it is
// empty.
void RunIdentify(const IdentifyOptions& o) {
  CDriveContext ctx(o.drive);
  DriveIdentity id;
  if (!ctx.Identify(id)) return;
  CModelInfo model;
  std::string path;
  const std::optional<EMissingKind> missingKind = ctx.Library().MatchDrive(id, &model, &path);
  const char* missing = missingKind ? MissingKindKeyword(*missingKind) : nullptr;
  if (o.json) {
    // Looked up apart from MatchDrive, so the type's name can appear even when the model or
    // software version has no sheet.
    const auto typeInfo = ctx.Library().GetDriveTypeInfo(id.driveTypeCode);
    const bool found = !missingKind;
    Json j;
    j["driveType"] = id.driveTypeCode;
    j["driveTypeName"] = typeInfo ? Json(typeInfo->name) : Json(nullptr);
    j["model"] = id.modelCode;
    j["modelName"] = found ? Json(model.name) : Json(nullptr);
    j["modelSize"] = found ? Json(model.size) : Json(nullptr);
    j["softwareVersion"] = id.softwareVersion;
    j["connection"] = ctx.Describe();
    j["sheet"] = found ? Json(path) : Json(nullptr);
    j["missing"] = missing ? Json(missing) : Json(nullptr);
    std::cout << cli::DumpJson(j) << "\n";
  } else {
    const auto typeInfo = ctx.Library().GetDriveTypeInfo(id.driveTypeCode);
    std::cout << "Drive type:       " << static_cast<int>(id.driveTypeCode)
              << (typeInfo ? "  " + typeInfo->name : std::string()) << "\n";
    std::cout << "Model:            " << static_cast<int>(id.modelCode)
              << (!missingKind ? "  " + model.name + " (size " + model.size + ")" : std::string()) << "\n";
    std::cout << "Software version: " << FormatC("%.1f", id.softwareVersion) << "\n";
    if (!missingKind) {
      std::cout << "Data sheet:       " << path << "\n";
    } else {
      std::cout << "Data sheet:       none: this drive " << missing << " is not supported\n";
    }
  }
  // Comes after the report in both output forms, so a script still gets the complete JSON along
  // with the exit status.
  if (missingKind) {
    PrintError(std::string("no data sheet supports this drive ") + missing +
               FormatC(" (drive type %d, model %d, software version %.1f)", id.driveTypeCode, id.modelCode,
                       id.softwareVersion));
    SetExitStatus(cli::kExitNoSheet);
  }
}

// ---- drive start | stop | reset | speed-mode | torque-mode ---------------------------------

struct CommandOptions {
  DriveOptions drive;
  ERunCommand command = ERunCommand::START;
  std::string name;
  bool json = false;
};

// What a run control left behind: the mode it set, or the drive's status (null when the
// sheet names none to read), and the trip it is in, if any.
void PrintRunResult(CDriveContext& ctx, const CommandOptions& o, const CParamInfo* shown, bool read,
                    const std::string& trip) {
  // An empty trip text means not tripped. The JSON keeps the same keys for every command, with
  // null standing for an absent parameter or trip.
  if (o.json) {
    Json j;
    j["command"] = o.name;
    j["connection"] = ctx.Describe();
    j["parameter"] = shown ? cli::ParamValueJson(ctx.Set(), shown->GetSystemName(), ctx.Language()) : Json(nullptr);
    j["tripped"] = !trip.empty();
    j["trip"] = trip.empty() ? Json(nullptr) : Json(trip);
    std::cout << cli::DumpJson(j) << "\n";
    return;
  }
  if (!shown) {
    std::cout << "done\n";
  } else if (!read) {
    // Reached for a mode parameter that cannot be read: the write went through, but there is no
    // value from the drive to show.
    std::cout << shown->GetSystemName() << " written\n";
  } else if (o.command == ERunCommand::SPEED_MODE || o.command == ERunCommand::TORQUE_MODE) {
    std::cout << shown->GetSystemName() << " = " << ctx.ValueWithUnit(shown->GetSystemName()) << "\n";
  } else {
    std::cout << "Drive status: " << ctx.ValueWithUnit(shown->GetSystemName()) << "\n";
  }
}

// Each step needs the one before it: the plan needs the opened set, and the read-back must follow
// the writes to show their effect. Open, WriteAll and ReadIntoSet print their own failures, so the
// early returns add no message.
void RunCommand(const CommandOptions& o) {
  CDriveContext ctx(o.drive);
  if (!ctx.Open()) return;
  const RunPlan plan = PlanRunCommand(ctx.Set(), o.command);
  // Checked before the first write, so a command the sheet cannot fully express changes nothing on
  // the drive.
  if (!plan.missing.empty()) {
    PrintError("the drive's data sheet names no " + plan.missing + " parameter; nothing was written");
    SetExitStatus(cli::kExitNoSheet);
    return;
  }
  std::vector<CDriveContext::Write> writes;
  // Keeps the plan's order, which WriteAll follows when it sends the values.
  for (const RunPlan::Write& w : plan.writes) writes.push_back({w.param, w.raw});
  if (!ctx.WriteAll(writes)) return;

  // The drive's status after the command, when its sheet names one: a drive left tripped
  // did not do what was asked.
  const CEdsFile& sheet = *ctx.Set().GetEdsFile();
  // Stays null when the sheet assigns no status role, so each later use tests the pointer first.
  const CParamInfo* status = sheet.GetSystemInfo().IsRoleAssigned(SYS_DRIVE_STATUS)
                                 ? ctx.Set().FindParamInfo(sheet.GetRoleParam(SYS_DRIVE_STATUS))
                                 : nullptr;
  const CParamInfo* mode = plan.readBack;
  std::vector<std::string> reads;
  if (mode && mode->IsReadable()) reads.push_back(mode->GetSystemName());
  if (status && status->IsReadable()) reads.push_back(status->GetSystemName());
  const bool read = !reads.empty() && ctx.ReadIntoSet(reads);
  // Only a readable mode makes a failed read final. After start, for example, a failed status read
  // falls through to the plain "done", because the command itself was written.
  if (!reads.empty() && !read && mode && mode->IsReadable()) return;  // the failure is printed
  std::string trip;
  // Needs a successful read: without one the set does not hold the drive's status from after the
  // command.
  if (read && status && status->IsReadable() &&
      PanelStatusGroup(sheet, ctx.Set().GetValue(status->GetSystemName())) == STATUS_FAULT + 1) {
    trip = ctx.ValueWithUnit(status->GetSystemName());
    PrintError("the drive is tripped after " + o.name + ": " + trip + " (" + status->GetSystemName() + ")");
    SetExitStatus(cli::kExitDiffers);
  }
  // The mode takes precedence over the status as the value shown; a trip found through the status
  // is still passed along.
  if (mode) {
    PrintRunResult(ctx, o, mode, mode->IsReadable(), trip);
  } else if (read) {
    PrintRunResult(ctx, o, status, true, trip);
  } else {
    PrintRunResult(ctx, o, nullptr, false, trip);
  }
}

}  // namespace

void AddDriveCommands(CLI::App& app) {
  CLI::App* drive = app.add_subcommand("drive", "A connected drive: identify, read, write, watch and run it");
  drive->require_subcommand(1);

  // The callback shares ownership of the options, because parsing fills them and runs the callback
  // after this function has returned.
  auto identify = std::make_shared<IdentifyOptions>();
  CLI::App* identifyCmd =
      drive->add_subcommand("identify", "Read the drive's type, model and software version and find its data sheet");
  cli::AddDriveOptions(*identifyCmd, identify->drive);
  identifyCmd->add_flag("--json", identify->json, "print JSON");
  identifyCmd->callback([identify] { RunIdentify(*identify); });

  struct Named {
    const char* name;
    const char* help;
    ERunCommand command;
  };
  static const Named kCommands[] = {
      {"start", "Start the drive (start pulse)", ERunCommand::START},
      {"stop", "Stop the drive and reset it (stop and reset pulses)", ERunCommand::STOP},
      {"reset", "Reset the drive (reset pulse)", ERunCommand::RESET},
      {"speed-mode", "Switch the drive to speed control", ERunCommand::SPEED_MODE},
      {"torque-mode", "Switch the drive to torque control", ERunCommand::TORQUE_MODE},
  };
  for (const Named& n : kCommands) {
    // A fresh object per pass keeps the commands' flags apart; command and name come from the same
    // table row and must stay paired.
    auto o = std::make_shared<CommandOptions>();
    o->command = n.command;
    o->name = n.name;
    CLI::App* cmd = drive->add_subcommand(n.name, n.help);
    cli::AddDriveOptions(*cmd, o->drive);
    cmd->add_flag("--json", o->json, "print JSON");
    cmd->callback([o] { RunCommand(*o); });
  }

  AddDriveWatchCommand(*drive);
}

}  // namespace korvane
