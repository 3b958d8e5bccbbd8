/*
 * Looks up numbered texts in a compiled-in English table and lets an optional hook translate them.
 * The English lookup comes first, so the hook is never asked about an unknown number.
 */
#include "Strings.h"

#include <algorithm>
#include <array>

namespace korvane {

namespace {

constexpr NumberedString kStrings[] = {
#include "StringTableData.inc"
};

TranslationHook& Hook() {
  // Built on first use, so it is ready even for a call made during static initialization.
  static TranslationHook hook;
  return hook;
}

}  // namespace

std::span<const NumberedString> AllNumberedStrings() { return std::span<const NumberedString>(kStrings); }

const char* EnglishString(int id) {
  auto all = AllNumberedStrings();
  // The binary search relies on the table's ascending numbers; an entry out of order could be
  // missed.
  auto it = std::lower_bound(all.begin(), all.end(), id, [](const NumberedString& s, int v) { return s.id < v; });
  if (it == all.end() || it->id != id) return nullptr;
  return it->text;
}

std::string LoadString(int id) {
  const char* english = EnglishString(id);
  if (!english) return std::string();
  if (Hook()) {
    std::string t = Hook()(id, english);
    if (!t.empty()) return t;
  }
  return english;
}

void SetTranslationHook(TranslationHook hook) { Hook() = std::move(hook); }

std::string ReplaceFirst(std::string text, const std::string& what, const std::string& with) {
  // Only the first match is replaced, so a text with two "%s" takes two calls, in order.
  const auto pos = text.find(what);
  if (pos != std::string::npos) text.replace(pos, what.size(), with);
  return text;
}

}  // namespace korvane
