/*
 * Renders a conversion record in two forms, JSON for programs and a text table for people. The
 * JSON holds every entry and puts null where a side or keyword is absent. The table leaves out
 * plain carries and folds bound, reason, mapping or the two raw numbers into one Detail column,
 * picked by the action.
 */
#include "ConversionOutput.h"

#include <optional>
#include <vector>

#include "CliWording.h"
#include "NumericLocale.h"
#include "ReportTable.h"

namespace korvane::cli {

namespace {

Json SideJson(const std::optional<CConversionEntry::Side>& side) {
  // Null keeps the key in the object, so a reader finds "source" and "destination" in every
  // parameter.
  if (!side) return Json(nullptr);
  return Json{{"value", side->value},
              {"raw", side->raw ? Json(*side->raw) : Json(nullptr)},
              {"text", side->text},
              {"unit", side->unit}};
}

// An empty keyword stands for "does not apply". The pointer itself must not be null, since its
// first character is read.
Json KeywordJson(const char* keyword) { return *keyword ? Json(keyword) : Json(nullptr); }

// What an entry's action says beyond its name: the bound, the reason, both numbers...
std::string ConversionDetail(const CConversionEntry& e) {
  switch (e.action) {
    case EConvertAction::CARRIED: return e.rounded ? "rounded" : "";
    case EConvertAction::CLAMPED: return BoundKeyword(e.bound);
    case EConvertAction::DEFAULT: return ReasonKeyword(e.reason);
    case EConvertAction::ENUMERATION: return MappingKeyword(e.mapping);
    case EConvertAction::SPECIAL:
      // Either side or its raw number may be absent, and the arrow needs both.
      if (e.source && e.source->raw && e.destination && e.destination->raw)
        return FormatC("%g -> %g", *e.source->raw, *e.destination->raw);
      return "";
    default: return "";
  }
}

}  // namespace

Json ConversionJson(const CConversionRecord& record) {
  Json parameters = Json::array();
  for (const CConversionEntry& e : record.entries)
    parameters.push_back(Json{{"name", e.name},
                              {"longName", e.longName},
                              {"action", ActionKeyword(e.action)},
                              {"rounded", e.rounded},
                              {"bound", KeywordJson(BoundKeyword(e.bound))},
                              {"reason", KeywordJson(ReasonKeyword(e.reason))},
                              {"mapping", KeywordJson(MappingKeyword(e.mapping))},
                              {"source", SideJson(e.source)},
                              {"destination", SideJson(e.destination)}});
  Json counts = Json::object();
  const auto n = record.CountActions();
  // The index serves as both enum value and array position, so the actions must be numbered from 0
  // without gaps. Actions that did not occur are listed too, with 0.
  for (int i = 0; i < kConvertActionCount; ++i) counts[ActionKeyword(static_cast<EConvertAction>(i))] = n[i];
  return Json{{"parameters", parameters}, {"counts", counts}};
}

std::string ConversionTable(const CConversionRecord& record) {
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"Parameter", "Action", "Detail", "From", "To"});
  for (const CConversionEntry& e : record.entries) {
    if (e.IsPlainCarry()) continue;
    rows.push_back({e.name, ActionKeyword(e.action), ConversionDetail(e), e.source ? TextWithUnit(*e.source) : "-",
                    e.destination ? TextWithUnit(*e.destination) : "-"});
  }
  // The header is the first row, so a size of 1 means there is nothing to tabulate and the summary
  // stands alone.
  const std::string text = rows.size() > 1 ? TableAsText(rows) : std::string();
  return text + ActionSummary(record) + "\n";
}

}  // namespace korvane::cli
