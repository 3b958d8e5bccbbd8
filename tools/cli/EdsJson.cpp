/*
 * Turns data sheets, the library index and parameter values into JSON for the command-line tool.
 * Small helpers each convert one piece, and SheetToJson and LibraryToJson join the pieces into
 * whole documents. Sheet texts are kept in all their languages, keyed by language, while
 * ParamValueJson takes the one language it is given. Nothing is printed here: the caller prints
 * the string from DumpJson, which also notes that JSON was put out.
 */
#include "EdsJson.h"

#include <cstdio>
#include <string>

#include "CliCommon.h"
#include "NumericLocale.h"
#include "ParamScaling.h"
#include "Strings.h"

namespace korvane::cli {

namespace {

// Starts as an object and not as null, so a table without texts gives {}.
Json Texts(const CStringTable& table) {
  Json out = Json::object();
  for (size_t i = 0; i < table.Size(); ++i) out[table.LanguageAt(i)] = std::string(table.TextAt(i));
  return out;
}

// Writes one key for each model size, with no short form for a constant as in the text output.
// Sizes A and B with 10 and 20 give {"A": 10, "B": 20}. If two models share a size, they share the
// key.
Json PerModel(const CModelValue& value, const std::vector<CModelInfo>& models) {
  Json out = Json::object();
  for (const CModelInfo& m : models) out[m.size] = value.GetValue(m.size);
  return out;
}

Json Entries(const std::vector<CEnumEntry>& entries) {
  Json out = Json::array();
  for (const CEnumEntry& e : entries) out.push_back(Json{{"value", e.value}, {"texts", Texts(e.texts)}});
  return out;
}

// The key tells the two kinds apart: "link" holds a parameter name, "constant" a number.
Json Operand(const CScalingOperand& op) {
  if (op.isLink != 0) return Json{{"link", op.link}};
  return Json{{"constant", op.constant}};
}

// The set of keys depends on the kind of parameter. Limits, unit, scaling and special values exist
// only for numeric ones and enumerations only for enumerated ones; a missing key means "does not
// apply".
Json Param(const CParamInfo& p, const std::vector<CModelInfo>& models) {
  Json j;
  j["name"] = p.GetSystemName();
  j["displayType"] = DisplayTypeKeyword(p.GetDisplayType());
  j["primaryType"] = PrimaryTypeKeyword(p.GetPrimaryType());
  j["access"] = AccessTypeKeyword(p.GetAccess());
  j["screen"] = p.GetScreen();
  j["modbusAddress"] = p.GetModbusAddress();
  j["secondaryType"] = SecondaryTypeKeyword(p.GetSecondaryType());
  j["displayFormat"] = p.GetDisplayFormat();
  j["default"] = PerModel(p.GetDefault(), models);
  if (const CNumerParamInfo* n = p.AsNumer()) {
    j["min"] = PerModel(n->GetMin(), models);
    j["max"] = PerModel(n->GetMax(), models);
  }
  j["longName"] = Texts(p.GetLongNames());
  j["help"] = Texts(p.GetHelpTexts());
  j["helpExt"] = Texts(p.GetExtHelpTexts());
  if (const CNumerParamInfo* n = p.AsNumer()) {
    j["unit"] = Texts(n->GetUnits());
    const CScalingFormula& s = n->GetScaling();
    // The position gives the role: ((raw + offset) * base * multiplier) / divider. With [10, 2, 1,
    // 4], raw 40 gives (50 * 2 * 1) / 4 = 25.
    j["scaling"] = Json::array({Operand(s.offset), Operand(s.base), Operand(s.multiplier), Operand(s.divider)});
    j["specialValues"] = Entries(n->GetSpecialValues());
  } else if (const CEnumParamInfo* e = p.AsEnum()) {
    j["enumerations"] = Entries(e->GetEnumerations());
  }
  return j;
}

// These names become JSON keys, so changing one changes the output format. The order follows the
// index passed to GetAbsScaledMax, and a larger count needs a further name, or the last entry is a
// null pointer.
const char* const kAbsMaxNames[ABS_SCALED_MAX_COUNT] = {"Motor Current", "Output Voltage", "Bus Voltage",
                                                        "Motor Temperature", "Inverter Temperature"};
const char* const kStatusGroupNames[STATUS_GROUP_COUNT] = {"Off", "Running", "Limiting", "Fault"};

Json Models(const std::vector<CModelInfo>& models) {
  Json out = Json::array();
  for (const CModelInfo& m : models)
    out.push_back(Json{{"model", m.number}, {"modelName", m.name}, {"modelSize", m.size}});
  return out;
}

Json Summary(const CEdsSummary& s) {
  return Json{{"file", s.path},
              {"driveType", s.driveTypeNumber},
              {"softwareVersion", s.softwareVersion},
              {"specNumber", s.specNumber},
              {"edsVersion", s.edsVersion},
              {"creationDate", s.creationDate}};
}

Json Paths(const std::set<std::string>& paths) {
  Json out = Json::array();
  for (const std::string& p : paths) out.push_back(p);
  return out;
}

}  // namespace

Json SheetToJson(const CEdsFile& sheet) {
  const CEdsHeader& h = sheet.GetHeader();
  Json out;
  out["header"] =
      Json{{"edsVersion", h.edsVersion},     {"specNumber", h.specNumber},       {"languages", h.languages},
           {"driveType", h.driveTypeNumber}, {"driveTypeName", h.driveTypeName}, {"softwareVersion", h.softwareVersion},
           {"creationDate", h.creationDate}, {"protocol", h.protocol},           {"models", Models(h.models)}};

  // The three parameter maps go into one flat array; the displayType of each entry still shows
  // where it came from.
  Json params = Json::array();
  for (EDisplayType map : {DISPLAY_NORMAL, DISPLAY_HIDDEN, DISPLAY_SYSTEM}) {
    for (const auto& [name, info] : sheet.GetParams(map)) params.push_back(Param(*info, h.models));
  }
  out["parameters"] = std::move(params);

  const CSystemInfo& sys = sheet.GetSystemInfo();
  Json roles = Json::object();
  // Roles are keyed by their number as text ("0", "1" and so on), while the text output of show
  // prints role names.
  for (int r = 0; r < SYS_ROLE_COUNT; ++r) roles[std::to_string(r)] = sys.GetRoleParam(r);
  Json directions = Json::array();
  for (const std::string& d : sys.GetDirectionEnums()) directions.push_back(d);
  Json groups = Json::object();
  for (int g = 0; g < STATUS_GROUP_COUNT; ++g) groups[kStatusGroupNames[g]] = sys.GetStatusGroups()[g];
  Json absMax = Json::object();
  for (int i = 0; i < ABS_SCALED_MAX_COUNT; ++i) absMax[kAbsMaxNames[i]] = PerModel(sys.GetAbsScaledMax(i), h.models);
  out["system"] = Json{{"roles", std::move(roles)},
                       {"limitType", LimitTypeKeyword(sys.GetLimitType())},
                       {"directions", std::move(directions)},
                       {"statusGroups", std::move(groups)},
                       {"absoluteScaledMax", std::move(absMax)}};

  Json groupList = Json::array();
  for (const auto& [index, group] : sheet.GetGroups()) {
    groupList.push_back(Json{{"index", index}, {"names", Texts(group.names)}, {"members", group.members}});
  }
  out["groups"] = std::move(groupList);
  return out;
}

// Mirrors the index, with drive types that hold versions, and adds the files outside it in four
// lists. Lists without files appear as [].
Json LibraryToJson(const CEdsLibrary& library) {
  Json types = Json::array();
  for (const auto& [number, entry] : library.GetIndex()) {
    Json versions = Json::array();
    for (const auto& [version, v] : entry.versions) {
      // The map key is not written separately, since the summary already carries the software
      // version.
      Json j = Summary(v.summary);
      j["models"] = Models(v.models);
      versions.push_back(std::move(j));
    }
    types.push_back(Json{{"driveType", number},
                         {"driveTypeName", entry.info.name},
                         {"softwareVersion", entry.info.softwareVersion},
                         {"versions", std::move(versions)}});
  }
  Json unused = Json::array();
  for (const CEdsSummary& s : library.GetUnusedFiles()) unused.push_back(Summary(s));
  return Json{{"driveTypes", std::move(types)},
              {"invalid", Paths(library.GetInvalidFiles())},
              {"unsupported", Paths(library.GetUnsupportedFiles())},
              {"old", Paths(library.GetOldFiles())},
              {"unused", std::move(unused)}};
}

// Marks JSON as printed, so call it only for text that is really put out. Letters outside ASCII
// stay as they are, and bytes that are not valid UTF-8 are replaced instead of raising an
// exception.
std::string DumpJson(const Json& json) {
  NoteJsonPrinted();
  return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

Json DateJson(const std::string& text) {
  // "15-December-2026 10:51", month names of any display language.
  int day = 0, year = 0, hour = 0, minute = 0;
  char month[32] = {};
  // The width 31 leaves room for the terminator in month. All five fields must be read, so a date
  // without a time gives null.
  if (std::sscanf(text.c_str(), "%d-%31[^-]-%d %d:%d", &day, month, &year, &hour, &minute) != 5) return nullptr;
  // The name must match exactly, including case. A name shared by two languages, such as April in
  // English and German, is the same month in both, so the first match is enough. The example above
  // becomes "2026-12-15T10:51"; an unknown name gives null.
  for (ENumericLocale locale : {ENumericLocale::ENGLISH, ENumericLocale::GERMAN, ENumericLocale::SPANISH})
    for (int m = 1; m <= 12; ++m)
      if (MonthName(m, locale) == month) return FormatC("%04d-%02d-%02dT%02d:%02d", year, m, day, hour, minute);
  return nullptr;
}

// The keys are the same in every case: without a value, the value, text and raw entries are null
// instead of missing, and the getters are not called.
Json ParamValueJson(const CParamSet& set, const std::string& name, const std::string& language) {
  const CParamInfo* p = set.FindParamInfo(name);
  Json j;
  j["name"] = name;
  if (set.HasValue(name)) {
    j["value"] = set.GetValue(name);
    j["text"] = ValueText(set, name, language);
    j["raw"] = set.GetRawForDrive(name);
  } else {
    j["value"] = nullptr;
    j["text"] = nullptr;
    j["raw"] = nullptr;
  }
  j["unit"] = UnitText(set, name, language);
  // An unknown name has no parameter info, and its register is then null.
  j["register"] = p ? Json(p->GetModbusAddress()) : Json(nullptr);
  return j;
}

}  // namespace korvane::cli
