/*
 * Assembles a complete data sheet as one string from default text pieces, so a test can alter a
 * single piece and keep the rest. Parameter blocks are built as value structs, adjusted by factory
 * functions, and held in a vector by the sheet struct. Rendering joins the header, the parameter
 * blocks in vector order, the system section and the groups. Nothing is checked or escaped on the
 * way, so malformed pieces pass straight into the result. Edits that no field covers can be made
 * on the finished string with the replace helper.
 */
#pragma once
// Builds small data sheet texts for the tests: a valid sheet whose pieces can be
// replaced one at a time.
#include <string>
#include <vector>

namespace korvane::test {

// Bracket handling differs by field: name, display, primary, screen and access hold bare values
// that Text() wraps, while modbus and the language lists carry their own brackets, and def is the
// whole line including its keyword.
struct ParamText {
  std::string name = "Speed";
  std::string display = "NORMAL";
  std::string primary = "NUMERICAL";
  std::string longName = "[English]=[Speed][German]=[Drehzahl]";
  std::string help = "[English]=[Motor speed][German]=[Motordrehzahl]";
  std::string helpExt = "[English]=[][German]=[]";
  std::string screen = "1.01";
  std::string access = "READ_WRITE";
  std::string modbus = "[40100]";
  std::string def = "Default=[10]";
  // Everything from the details keyword on.
  std::string details =
      "NumerParamInfo:\n"
      "SecondaryType=[UNSIGNED_INT16]\n"
      "Min=[0]\n"
      "Max=[100]\n"
      "DisplayFormat=[%.1f]\n"
      "Unit:[English]=[rpm][German]=[U/min]\n"
      "Scaling=[((RawValue+[0])*[1]*[1])/[10]]\n";

  // The details are appended without a newline, so a replacement must end with its own or the next
  // block starts on the same line.
  std::string Text() const {
    return "Parameter[" + name + "]\n" + "DisplayType=[" + display + "]\n" + "PrimaryType=[" + primary + "]\n" +
           "LongName:" + longName + "\n" + "HelpText:" + help + "\n" + "HelpTextExt:" + helpExt + "\n" + "Screen=[" +
           screen + "]\n" + "Access=[" + access + "]\n" + "ModbusAddress=" + modbus + "\n" + def + "\n" + details;
  }
};

// Only the Parameter[...] key follows the argument; the long name stays Mode and the address stays
// 40200, so a second enum parameter shares both unless the caller changes them.
inline ParamText EnumParam(const std::string& name = "Mode") {
  ParamText p;
  p.name = name;
  p.primary = "ENUMERATED";
  p.longName = "[English]=[Mode][German]=[Modus]";
  p.help = "[English]=[Control mode][German]=[Steuermodus]";
  p.modbus = "[40200]";
  p.def = "Default=[1]";
  p.details =
      "EnumParamInfo:\n"
      "Enumerations:\n"
      "Enumeration[0][English]=[Speed][German]=[Drehzahl]\n"
      "Enumeration[1][English]=[Torque][German]=[Moment]\n";
  return p;
}

inline ParamText NumParam(const std::string& name = "Speed") {
  ParamText p;
  p.name = name;
  return p;
}

// The system and groups texts refer to parameters by name, so renaming or removing Speed, Mode or
// Status in params leaves those references dangling unless they are changed too.
struct SheetText {
  std::string specNumber = "[2.0]";
  std::string edsVersion = "[3]";
  std::string languages = "[English][German]";
  std::string typeName = "VX Drive";
  std::string typeNumber = "[5]";
  std::string swVersion = "[2.0]";
  std::string models = "Model[1]Size=[A]Name=[Small]\nModel[2]Size=[B]Name=[Big]\n";
  // SystemParam can be used before its declaration because default member initializers see the
  // complete class; it must be static, or callable without relying on other members, as the object
  // is still being built.
  std::vector<ParamText> params = {NumParam("Speed"), EnumParam("Mode"), SystemParam("Status")};
  // Some lines repeat, such as AbsoluteScaledMax, so a replacement has to include enough context
  // to hit the intended one. The table keys A and B match the sizes in models.
  std::string system =
      "SystemInformation:\n"
      "Start=[Mode]\n"
      "Stop=[NO_IDX]\n"
      "Reset=[NO_IDX]\n"
      "Mode:\n"
      "Keyboard=[NO_IDX]\n"
      "Reference=[NO_IDX]\n"
      "Speed:\n"
      "Motor=[Speed]\n"
      "Keyboard=[NO_IDX]\n"
      "Reference=[NO_IDX]\n"
      "MinLimit=[NO_IDX]\n"
      "MaxLimit=[NO_IDX]\n"
      "LimitType=[UPPER_ONLY]\n"
      "DirectionLimit=[Mode]\n"
      "ForwardAndReverse=[1]\n"
      "ForwardOnly=[10]\n"
      "ReverseOnly=[NO_ENUM]\n"
      "Torque:\n"
      "Motor=[NO_IDX]\n"
      "Keyboard=[NO_IDX]\n"
      "Reference=[NO_IDX]\n"
      "MinLimit=[NO_IDX]\n"
      "MaxLimit=[NO_IDX]\n"
      "MotorCurrent=[NO_IDX]\n"
      "AbsoluteScaledMax=[20]\n"
      "OutputVoltage=[NO_IDX]\n"
      "AbsoluteScaledMaxTable:[A]=[400][B]=[690.5]\n"
      "BusVoltage=[NO_IDX]\n"
      "AbsoluteScaledMax=[800]\n"
      "MotorTemperature=[NO_IDX]\n"
      "AbsoluteScaledMax=[150]\n"
      "InverterTemperature=[NO_IDX]\n"
      "AbsoluteScaledMax=[100]\n"
      "DriveStatus=[Status]\n"
      "Off=([0],[1])\n"
      "Running=([2] [3],)\n"
      "Limiting=([4])\n"
      "Fault=()\n";
  std::string groups =
      "GroupInformation:\n"
      "Group[G1]GroupName:[English]=[Motor][German]=[Motor]\n"
      "Members([Speed],[Mode])\n";

  // Starts from the numeric defaults, so the numeric details block with its range and scaling
  // stays in place.
  static ParamText SystemParam(const std::string& name) {
    ParamText p = NumParam(name);
    p.display = "SYSTEM";
    p.access = "READ_ONLY";
    p.modbus = "[40300]";
    p.def = "Default=[0]";
    return p;
  }

  std::string Header() const {
    return "EDSInformation:\n"
           "EDSSpecNumber=" +
           specNumber +
           "\n"
           "EDSVersion=" +
           edsVersion +
           "\n"
           "CreationDate=[1-Jan-2020]\n"
           "SupportedProtocol=[MODBUS]\n"
           "SupportedLanguages:" +
           languages +
           "\n"
           "DriveInformation:\n"
           "DriveTypeName=[" +
           typeName +
           "]\n"
           "DriveTypeNumber=" +
           typeNumber +
           "\n"
           "SoftwareVersion=" +
           swVersion +
           "\n"
           "SupportedModels:\n" +
           models;
  }

  // An empty params vector still leaves the ParameterInformation heading, directly followed by the
  // system section.
  std::string Text() const {
    std::string s = Header() + "ParameterInformation:\n";
    for (const ParamText& p : params) s += p.Text();
    return s + system + groups;
  }
};

// Replaces the first occurrence of `what`; false when there is none (a test bug).
inline bool ReplaceFirst(std::string& text, const std::string& what, const std::string& with) {
  // An empty search string matches at position 0, so the replacement is inserted at the front and
  // the result is true.
  const auto at = text.find(what);
  // The text is left untouched here, so a caller that ignores the result would go on testing the
  // unmodified sheet.
  if (at == std::string::npos) return false;
  text.replace(at, what.size(), with);
  return true;
}

}  // namespace korvane::test
