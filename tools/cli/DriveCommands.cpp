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
#include "ParamInput.h"
#include "ParamScaling.h"
#include "ParamTransfer.h"
#include "RunControl.h"
#include "Strings.h"
#include "ValueInput.h"

namespace korvane {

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

void RunIdentify(const IdentifyOptions& o) {
  CDriveContext ctx(o.drive);
  DriveIdentity id;
  if (!ctx.Identify(id)) {
    SetExitStatus(cli::kExitUsage);
    return;
  }
  CModelInfo model;
  std::string path;
  const EDriveMatch match = ctx.Library().MatchDrive(id, &model, &path);
  const int missingKind = MissingKindOfMatch(match);
  const char* missing = missingKind != 0 ? MissingKindKeyword(missingKind) : nullptr;
  if (o.json) {
    Json j;
    j["driveType"] = id.driveTypeCode;
    j["model"] = id.modelCode;
    j["softwareVersion"] = id.softwareVersion;
    j["sheet"] = match == DRIVE_MATCH_OK ? Json(path) : Json(nullptr);
    j["missing"] = missing ? Json(missing) : Json(nullptr);
    std::cout << cli::DumpJson(j) << "\n";
  } else {
    const auto typeInfo = ctx.Library().GetDriveTypeInfo(id.driveTypeCode);
    std::cout << "Drive type:       " << static_cast<int>(id.driveTypeCode)
              << (typeInfo ? "  " + typeInfo->name : std::string()) << "\n";
    std::cout << "Model:            " << static_cast<int>(id.modelCode)
              << (match == DRIVE_MATCH_OK ? "  " + model.name + " (size " + model.size + ")" : std::string()) << "\n";
    std::cout << "Software version: " << FormatC("%.1f", id.softwareVersion) << "\n";
    if (match == DRIVE_MATCH_OK) {
      std::cout << "Data sheet:       " << path << "\n";
    } else {
      std::cout << "Data sheet:       none: this drive " << missing << " is not supported\n";
    }
  }
  if (match != DRIVE_MATCH_OK) SetExitStatus(cli::kExitFailed);
}

// ---- drive get ----------------------------------------------------------------------------

struct GetOptions {
  DriveOptions drive;
  std::vector<std::string> names;
  bool json = false;
};

void RunGet(const GetOptions& o) {
  CDriveContext ctx(o.drive);
  if (!ctx.Open()) return;
  std::vector<const CParamInfo*> params;
  if (!ctx.FindParams(o.names, params)) return;
  if (!ctx.ReadIntoSet(o.names)) return;
  Json all = Json::array();
  for (const std::string& n : o.names) {
    if (o.json) {
      all.push_back(Json{{"name", n},
                         {"value", ctx.Set().GetValue(n)},
                         {"text", ValueText(ctx.Set(), n, ctx.Language())},
                         {"unit", UnitText(ctx.Set(), n, ctx.Language())}});
    } else {
      std::cout << n << " = " << ctx.ValueWithUnit(n) << "\n";
    }
  }
  if (o.json) std::cout << cli::DumpJson(all) << "\n";
}

// ---- drive set ----------------------------------------------------------------------------

struct SetOptions {
  DriveOptions drive;
  std::vector<std::string> assignments;
  bool noStore = false;
};

void RunSet(const SetOptions& o) {
  std::vector<std::string> names;
  std::vector<std::string> texts;
  for (const std::string& a : o.assignments) {
    const size_t eq = a.find('=');
    if (eq == std::string::npos || eq == 0) {
      PrintError("'" + a + "': write NAME=VALUE");
      SetExitStatus(cli::kExitUsage);
      return;
    }
    names.push_back(a.substr(0, eq));
    texts.push_back(a.substr(eq + 1));
  }
  CDriveContext ctx(o.drive);
  if (!ctx.Open()) return;
  std::vector<const CParamInfo*> params;
  if (!ctx.FindParams(names, params)) return;
  for (const CParamInfo* p : params) {
    if (!p->IsWritable()) {
      PrintError("'" + p->GetSystemName() + "' cannot be written: its access is " + AccessTypeKeyword(p->GetAccess()));
      SetExitStatus(cli::kExitUsage);
      return;
    }
  }
  // Ranges and raw values of linked parameters depend on the drive's current operands.
  std::vector<std::string> operands;
  for (const std::string& n : TransferOrder(ctx.Set(), names)) {
    const CParamInfo* p = ctx.Set().FindParamInfo(n);
    if (p && p->IsReadable() && std::find(names.begin(), names.end(), n) == names.end()) operands.push_back(n);
  }
  if (!operands.empty() && !ctx.ReadIntoSet(operands)) return;

  // Operands among the targets are set first, so the parameters using them convert with
  // the new values.
  std::vector<CDriveContext::Write> writes;
  for (const std::string& n : TransferOrder(ctx.Set(), names)) {
    const auto at = std::find(names.begin(), names.end(), n);
    if (at == names.end()) continue;
    const size_t i = static_cast<size_t>(at - names.begin());
    const CParamInfo* p = params[i];
    double value = 0;
    std::string error;
    if (!ParseTypedValue(ctx.Set(), *p, ctx.Language(), texts[i], value, error)) {
      PrintError(error);
      SetExitStatus(cli::kExitUsage);
      return;
    }
    writes.push_back({p, RawForTypedValue(ctx.Set(), *p, value)});
  }
  // What was asked, as the drive's own text, for a readback that does not match.
  std::map<std::string, std::string> asked;
  for (const CDriveContext::Write& w : writes) {
    const std::string& n = w.param->GetSystemName();
    asked[n] = ctx.Set().HasValue(n) ? ctx.ValueWithUnit(n) : FormatC("raw %g", w.raw);
  }
  if (!ctx.WriteAll(writes, !o.noStore)) return;

  // Read back what the drive now holds.
  std::vector<std::string> readable;
  for (const CParamInfo* p : params)
    if (p->IsReadable()) readable.push_back(p->GetSystemName());
  if (!readable.empty() && !ctx.ReadIntoSet(readable)) return;
  for (const CParamInfo* p : params) {
    if (p->IsReadable()) {
      std::cout << p->GetSystemName() << " = " << ctx.ValueWithUnit(p->GetSystemName()) << "\n";
    } else {
      std::cout << p->GetSystemName() << " written\n";
    }
  }
  // A drive may take a write and keep something else (its own limits, a coarser register):
  // that is not success.
  for (const CDriveContext::Write& w : writes) {
    const CParamInfo* p = w.param;
    const std::string& n = p->GetSystemName();
    if (!p->IsReadable() || !ctx.Set().HasValue(n)) continue;
    const double held = ctx.Set().GetRawForDrive(n);
    const bool same =
        p->GetSecondaryType() == DT_FLOAT32 ? static_cast<float>(held) == static_cast<float>(w.raw) : held == w.raw;
    if (!same) {
      PrintError(n + ": " + asked[n] + " was written, but the drive holds " + ctx.ValueWithUnit(n));
      SetExitStatus(cli::kExitUsage);
    }
  }
}

// ---- drive start | stop | reset | speed-mode | torque-mode ---------------------------------

struct CommandOptions {
  DriveOptions drive;
  ERunCommand command = ERunCommand::START;
};

void RunCommand(const CommandOptions& o) {
  CDriveContext ctx(o.drive);
  if (!ctx.Open()) return;
  const RunPlan plan = PlanRunCommand(ctx.Set(), o.command);
  if (!plan.missing.empty()) {
    PrintError("the drive's data sheet names no " + plan.missing + " parameter; nothing was written");
    SetExitStatus(cli::kExitUsage);
    return;
  }
  std::vector<CDriveContext::Write> writes;
  for (const RunPlan::Write& w : plan.writes) writes.push_back({w.param, w.raw});
  if (!ctx.WriteAll(writes, false)) return;
  if (const CParamInfo* mode = plan.readBack) {
    if (mode->IsReadable()) {
      if (!ctx.ReadIntoSet({mode->GetSystemName()})) return;
      std::cout << mode->GetSystemName() << " = " << ctx.ValueWithUnit(mode->GetSystemName()) << "\n";
    } else {
      std::cout << mode->GetSystemName() << " written\n";
    }
    return;
  }
  const CEdsFile& sheet = *ctx.Set().GetEdsFile();
  const CParamInfo* status = sheet.GetSystemInfo().IsRoleAssigned(SYS_DRIVE_STATUS)
                                 ? ctx.Set().FindParamInfo(sheet.GetRoleParam(SYS_DRIVE_STATUS))
                                 : nullptr;
  if (status && status->IsReadable() && ctx.ReadIntoSet({status->GetSystemName()})) {
    std::cout << "Drive status: " << ctx.ValueWithUnit(status->GetSystemName()) << "\n";
  } else {
    std::cout << "done\n";
  }
}

}  // namespace

void AddDriveCommands(CLI::App& app) {
  CLI::App* drive = app.add_subcommand("drive", "A connected drive: identify, read, write, watch and run it");
  drive->require_subcommand(1);

  auto identify = std::make_shared<IdentifyOptions>();
  CLI::App* identifyCmd =
      drive->add_subcommand("identify", "Read the drive's type, model and software version and find its data sheet");
  cli::AddDriveOptions(*identifyCmd, identify->drive);
  identifyCmd->add_flag("--json", identify->json, "print JSON");
  identifyCmd->callback([identify] { RunIdentify(*identify); });

  auto get = std::make_shared<GetOptions>();
  CLI::App* getCmd = drive->add_subcommand("get", "Read parameters and print their values");
  getCmd->add_option("names", get->names, "parameter system names")->required();
  cli::AddDriveOptions(*getCmd, get->drive);
  getCmd->add_flag("--json", get->json, "print JSON");
  getCmd->callback([get] { RunGet(*get); });

  auto set = std::make_shared<SetOptions>();
  CLI::App* setCmd = drive->add_subcommand("set", "Write parameters (NAME=VALUE) and read them back");
  setCmd->add_option("assignments", set->assignments, "NAME=VALUE, VALUE a number or a value name")->required();
  cli::AddDriveOptions(*setCmd, set->drive);
  setCmd->add_flag("--no-store", set->noStore, "do not ask the drive to keep the values over a power cycle");
  setCmd->callback([set] { RunSet(*set); });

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
    auto o = std::make_shared<CommandOptions>();
    o->command = n.command;
    CLI::App* cmd = drive->add_subcommand(n.name, n.help);
    cli::AddDriveOptions(*cmd, o->drive);
    cmd->callback([o] { RunCommand(*o); });
  }

  AddDriveWatchCommand(*drive);
}

}  // namespace korvane
