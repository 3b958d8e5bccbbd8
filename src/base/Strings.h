#pragma once
#include <functional>
#include <span>
#include <string>

namespace korvane {

struct NumberedString {
  int id;
  const char* text;  // English, UTF-8
};

// Every numbered text of the program, in ascending number order.
std::span<const NumberedString> AllNumberedStrings();

// English text of a numbered string; nullptr when the number is unknown.
const char* EnglishString(int id);

// The text of a numbered string in the active display language. The Qt layer installs
// a hook that looks the number up in the loaded translation catalog; without a hook,
// or when the hook has no translation, the English text is returned. An unknown
// number gives an empty text.
std::string LoadString(int id);

using TranslationHook = std::function<std::string(int id, const char* english)>;
void SetTranslationHook(TranslationHook hook);

// Replaces the first "%s" / "%d" style conversions of a numbered text the way the
// program's messages are composed; convenience over FormatC for one text argument.
std::string ReplaceFirst(std::string text, const std::string& what, const std::string& with);

}  // namespace korvane
