/*
 * Builds complete data sheets as text from small descriptions, so a test can state only what
 * differs from the defaults. DocSheet fills a SheetSpec with the parameters of DocParams and two
 * groups, and SheetText turns the spec into the text that the reader parses. Values and limits are
 * raw register numbers throughout; the display value comes from the scaling written beside them.
 * The system section is fixed text that refers to StartCmd and Status by name, so a spec with
 * other parameters must still supply those two.
 */
#pragma once
// Data sheets for the document tests, written as sheet text so that they go through the
// real reader and library. Shared with the command-line transfer tests.
#include <cstdio>
#include <string>
#include <vector>

namespace korvane::testing {

// One parameter of a sheet. SheetText uses type, min, max, format, unit, scaling and specials only
// for numerical parameters, and entries only for enumerated ones; the rest is written for both.
struct SheetParam {
  std::string name;
  std::string display = "NORMAL";
  bool enumerated = false;
  std::string access = "READ_WRITE";
  int reg = 41000;
  std::string type = "UNSIGNED_INT16";
  // Raw values before scaling. With the divider 10, a default of 50 is shown as 5.0.
  long min = 0, max = 1000, def = 0;
  std::string format = "%.0f";
  std::string unit = "NO_UNIT";
  // Each part carries its own brackets, so that a part can also name another parameter, as
  // P[Ratio] does.
  std::string scaling[4] = {"[0]", "[1]", "[1]", "[1]"};  // offset, base, multiplier, divider
  std::vector<std::pair<int, std::string>> entries;       // enumerations
  std::vector<std::pair<int, std::string>> specials;      // special values of a numerical parameter
  std::string screen = "1.01";
};

struct SheetModel {
  int number;
  std::string size;
  std::string name;
};

struct SheetSpec {
  int driveType = 5;
  std::string typeName = "Doc Drive";
  double softwareVersion = 1.0;
  double edsVersion = 1.0;
  std::vector<SheetModel> models;
  std::vector<SheetParam> params;
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;  // English name, members
  bool corruptBody = false;  // a header the index accepts over a body the reader rejects
};

// Gives versions one decimal, so 2 becomes "2.0". The tests that edit saved files search for
// versions in this form.
inline std::string Fmt1(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

inline std::string SheetText(const SheetSpec& s) {
  std::string t;
  t += "EDSInformation:\n  EDSSpecNumber=[2.0]\n  EDSVersion=[" + Fmt1(s.edsVersion) + "]\n";
  t += "  CreationDate=[1-Jan-2024]\n  SupportedProtocol=[MODBUS]\n  SupportedLanguages: [English] [German]\n";
  t += "DriveInformation:\n  DriveTypeName=[" + s.typeName + "]\n  DriveTypeNumber=[" + std::to_string(s.driveType) +
       "]\n  SoftwareVersion=[" + Fmt1(s.softwareVersion) + "]\n  SupportedModels:\n";
  for (const SheetModel& m : s.models)
    t += "  Model [" + std::to_string(m.number) + "] Size=[" + m.size + "] Name=[" + m.name + "]\n";
  t += "ParameterInformation:\n";
  // Stops after a complete header and leaves the last bracket open, so the index finds the drive
  // type while reading the parameters fails.
  if (s.corruptBody) return t + "Parameter [Broken]\n  DisplayType=[NORMAL] PrimaryType=[\n";
  for (const SheetParam& p : s.params) {
    t += "Parameter [" + p.name + "]\n  DisplayType=[" + p.display + "] PrimaryType=[" +
         (p.enumerated ? "ENUMERATED" : "NUMERICAL") + "]\n";
    t += "  LongName: [English]=[" + p.name + " long] [German]=[" + p.name + " lang]\n";
    t += "  HelpText: [English]=[Help " + p.name + "] [German]=[Hilfe " + p.name + "]\n";
    t += "  HelpTextExt: [English]=[] [German]=[]\n";
    t += "  Screen=[" + p.screen + "] Access=[" + p.access + "] ModbusAddress=[" + std::to_string(p.reg) + "]\n";
    // The default is written raw; for an enumerated parameter it is the number of one of its
    // entries.
    t += "  Default=[" + std::to_string(p.def) + "]\n";
    if (p.enumerated) {
      t += "  EnumParamInfo:\n  Enumerations:\n";
      for (const auto& [v, text] : p.entries)
        t += "  Enumeration [" + std::to_string(v) + "] [English]=[" + text + "] [German]=[" + text + "]\n";
    } else {
      t += "  NumerParamInfo:\n  SecondaryType=[" + p.type + "] Min=[" + std::to_string(p.min) + "] Max=[" +
           std::to_string(p.max) + "] DisplayFormat=[" + p.format + "]\n";
      t += "  Unit: [English]=[" + p.unit + "] [German]=[" + p.unit + "]\n";
      // For AccelTime this gives ((RawValue+[0])*[1]*[1])/[10], so raw 50 reads as 5.0 and the
      // limits 1 to 6000 as 0.1 to 600.
      t += "  Scaling=[((RawValue+" + p.scaling[0] + ")*" + p.scaling[1] + "*" + p.scaling[2] + ")/" + p.scaling[3] +
           "]\n";
      if (!p.specials.empty()) t += "  SpecialValues:\n";
      for (const auto& [v, text] : p.specials)
        t += "  SpecialValue [" + std::to_string(v) + "] [English]=[" + text + "] [German]=[" + text + "]\n";
    }
  }
  t += R"(SystemInformation:
  Start=[StartCmd] Stop=[NO_IDX] Reset=[NO_IDX]
  Mode: Keyboard=[NO_IDX] Reference=[NO_IDX]
  Speed: Motor=[NO_IDX] Keyboard=[NO_IDX] Reference=[NO_IDX] MinLimit=[NO_IDX] MaxLimit=[NO_IDX]
  LimitType=[UPPER_ONLY]
  DirectionLimit=[NO_IDX] ForwardAndReverse=[NO_ENUM] ForwardOnly=[NO_ENUM] ReverseOnly=[NO_ENUM]
  Torque: Motor=[NO_IDX] Keyboard=[NO_IDX] Reference=[NO_IDX] MinLimit=[NO_IDX] MaxLimit=[NO_IDX]
  MotorCurrent=[NO_IDX] AbsoluteScaledMax=[20]
  OutputVoltage=[NO_IDX] AbsoluteScaledMax=[400]
  BusVoltage=[NO_IDX] AbsoluteScaledMax=[800]
  MotorTemperature=[NO_IDX] AbsoluteScaledMax=[150]
  InverterTemperature=[NO_IDX] AbsoluteScaledMax=[100]
  DriveStatus=[Status]
    Off=([0]) Running=([1]) Limiting=([2]) Fault=([3])
GroupInformation:
)";
  // Groups are numbered from 1 in the order of the spec.
  int index = 1;
  for (const auto& [name, members] : s.groups) {
    t += "  Group [" + std::to_string(index++) + "] GroupName: [English]=[" + name + "] [German]=[" + name +
         " DE] Members (";
    // The comma goes before every member but the first: AccelTime and Speed give
    // [AccelTime],[Speed].
    for (size_t i = 0; i < members.size(); ++i) t += (i ? ",[" : "[") + members[i] + "]";
    t += ")\n";
  }
  return t;
}

inline SheetParam Named(std::string name) {
  SheetParam p;
  p.name = std::move(name);
  return p;
}

// The parameters of the document tests' drive type. Registers stay clear of the identity
// (40613), version (40620) and store (40102, 40885) registers.
inline std::vector<SheetParam> DocParams() {
  // Covers each access kind and the display kinds NORMAL, HIDDEN and SYSTEM. The file tests rely
  // on details here, such as the count of 7 in a saved file and AccelTime's screen 1.01, unit and
  // default, so a change to this list can break their text edits.
  std::vector<SheetParam> p;
  SheetParam accel = Named("AccelTime");
  accel.reg = 41001, accel.min = 1, accel.max = 6000, accel.def = 50, accel.format = "%.1f", accel.unit = "s";
  accel.scaling[3] = "[10]";
  accel.screen = "1.01";
  p.push_back(accel);
  SheetParam speed = Named("Speed");  // scaled by the value of Ratio, which sorts after it
  speed.reg = 41002, speed.min = 0, speed.max = 3000, speed.def = 1500, speed.unit = "rpm";
  // The multiplier is the value of Ratio: with the defaults, raw 1500 times 2 is shown as 3000.
  speed.scaling[2] = "P[Ratio]";
  speed.screen = "1.02";
  p.push_back(speed);
  SheetParam ratio = Named("Ratio");
  ratio.reg = 41003, ratio.min = 1, ratio.max = 10, ratio.def = 2, ratio.screen = "1.03";
  p.push_back(ratio);
  SheetParam mode = Named("Mode");
  mode.enumerated = true, mode.reg = 41004, mode.def = 0, mode.entries = {{0, "Speed"}, {1, "Torque"}};
  mode.screen = "2.01";
  p.push_back(mode);
  SheetParam bus = Named("DcBus");
  bus.access = "READ_ONLY", bus.reg = 41005, bus.def = 0, bus.unit = "V", bus.screen = "3.01";
  p.push_back(bus);
  SheetParam build = Named("FwBuild");
  // The limit is raised from the usual 1000 to leave room for larger build numbers.
  build.access = "CONST", build.reg = 41006, build.def = 17, build.max = 9999, build.screen = "3.02";
  p.push_back(build);
  SheetParam save = Named("SaveCmd");
  save.enumerated = true, save.access = "WRITE_ONLY", save.reg = 41007, save.entries = {{0, "No"}, {1, "Yes"}};
  save.screen = "3.03";
  p.push_back(save);
  SheetParam hidden = Named("HiddenGain");
  hidden.display = "HIDDEN", hidden.reg = 41010, hidden.def = 12, hidden.max = 100, hidden.screen = "9.01";
  p.push_back(hidden);
  SheetParam status = Named("Status");
  status.display = "SYSTEM", status.access = "READ_ONLY", status.reg = 41020, status.max = 10, status.screen = "0.01";
  p.push_back(status);
  SheetParam start = Named("StartCmd");
  start.display = "SYSTEM", start.access = "WRITE_ONLY", start.reg = 41021, start.max = 1, start.screen = "0.02";
  p.push_back(start);
  return p;
}

// Sheets made here differ only in versions and models. The parameters are the same in each, so a
// conversion between two of them finds every parameter again by name.
inline SheetSpec DocSheet(double version, std::vector<SheetModel> models, double edsVersion = 1.0) {
  SheetSpec s;
  s.softwareVersion = version;
  s.edsVersion = edsVersion;
  s.models = std::move(models);
  s.params = DocParams();
  s.groups = {{"Ramps", {"AccelTime", "Speed"}}, {"Motor", {"Mode"}}};
  return s;
}

}  // namespace korvane::testing
