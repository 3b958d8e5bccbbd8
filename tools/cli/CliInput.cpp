/*
 * Turns names and values typed on a command line into the forms the parameter set and the editors
 * accept. A name is looked up exactly, then compared without case against the sheet's normal,
 * hidden and system parameters; an edit-distance search comes last and feeds nothing but the error
 * text. A value is trimmed, compared with the parameter's entry texts, and otherwise taken as an
 * enumeration number or as a number with an optional unit. Both entry points return their result
 * or the reason through reference arguments and print nothing, so reporting is left to the caller.
 */
#include "CliInput.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <vector>

#include "EdsFile.h"
#include "NumericLocale.h"
#include "ParamInput.h"
#include "ParamScaling.h"
#include "ParamSet.h"

namespace korvane::cli {

namespace {

std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for a negative char, which a non-ASCII byte can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// Counts the insertions, deletions and substitutions between two texts, keeping a single row of
// the usual table. After pass i, row[j] is the cost of turning the first i characters of a into
// the first j of b; "sped" and "speed" give 1.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous pass's row[j - 1], which the current pass has already overwritten.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

std::string Trim(const std::string& s) {
  const size_t from = s.find_first_not_of(" \t");
  if (from == std::string::npos) return {};
  return s.substr(from, s.find_last_not_of(" \t") - from + 1);
}

}  // namespace

bool ResolveParamName(const CParamSet& set, const std::string& typed, const std::string& unknownText, std::string& name,
                      std::string& error) {
  // The exact name goes first, so names that differ only in case can still be reached.
  if (set.FindParamInfo(typed)) {
    name = typed;
    return true;
  }
  std::vector<std::string> all;
  const CEdsFile& sheet = *set.GetEdsFile();
  for (const CEdsFile::ParamMap* map : {&sheet.GetNormalParams(), &sheet.GetHiddenParams(), &sheet.GetSystemParams()})
    for (const auto& entry : *map) all.push_back(entry.first);
  std::vector<std::string> same;
  for (const std::string& n : all)
    if (SameIgnoringCase(n, typed)) same.push_back(n);
  if (same.size() == 1) {
    name = same.front();
    return true;
  }
  if (same.size() > 1) {
    error = "'" + typed + "' matches several parameters when case is ignored:";
    for (const std::string& n : same) error += " " + n;
    return false;
  }
  // The nearest names, a few edits away at most.
  const std::string lower = Lower(typed);
  std::vector<std::pair<size_t, std::string>> near;
  for (const std::string& n : all) {
    const size_t d = EditDistance(lower, Lower(n));
    // Names up to 8 characters allow 2 edits, longer ones a third of their length: 12 characters
    // allow 4.
    if (d <= std::max<size_t>(2, typed.size() / 3)) near.emplace_back(d, n);
  }
  // Pairs sort by distance and then by name, which gives ties a fixed order.
  std::sort(near.begin(), near.end());
  error = unknownText;
  if (!near.empty()) {
    error += "; did you mean";
    for (size_t i = 0; i < near.size() && i < 3; ++i) error += (i ? ", " : " ") + near[i].second;
    error += "?";
  }
  return false;
}

bool PrepareValueText(const CParamSet& set, const CParamInfo& p, const std::string& language, const std::string& typed,
                      std::string& text, std::string& error) {
  const std::string& name = p.GetSystemName();
  text = Trim(typed);
  // Value names (enumerations, special values) ignoring case, and enumerations by number.
  for (const CEnumEntry& e : p.GetEntries()) {
    const auto t = e.texts.Lookup(language);
    if (t && SameIgnoringCase(std::string(*t), text)) {
      text = std::string(*t);
      return true;
    }
  }
  static const std::regex integer(R"([+-]?\d+)");
  if (p.IsEnumerated()) {
    if (std::regex_match(text, integer)) {
      const long number = std::stol(text);
      for (const CEnumEntry& e : p.GetEntries())
        if (e.value == number)
          if (const auto t = e.texts.Lookup(language)) {
            text = std::string(*t);
            return true;
          }
    }
    // The trimmed text goes on unchanged, so true here does not mean that the value is valid.
    return true;  // the editors name what is allowed
  }
  // A number, then perhaps the parameter's unit: the rule the list's editor keeps too.
  const std::string unit = UnitText(set, name, language);
  const TypedNumber number = SplitTypedNumber(text, ".", unit);
  switch (number.kind) {
    case ETypedNumber::NUMBER: break;
    case ETypedNumber::NOT_A_NUMBER: error = name + " = " + typed + " is not a number"; return false;
    case ETypedNumber::WRONG_UNIT:
      error = name + " = " + typed + ": " +
              (unit.empty() ? std::string("this parameter has no unit") : "the unit of " + name + " is " + unit);
      return false;
    case ETypedNumber::OTHER_SEPARATOR: {
      std::string dotted = number.number;
      std::replace(dotted.begin(), dotted.end(), ',', '.');
      error = name + " = " + typed + ": use a decimal point (" + dotted + ")";
      return false;
    }
  }
  text = number.number;
  return true;
}

}  // namespace korvane::cli
