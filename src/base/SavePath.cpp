/*
 * Settles a save's final file name by walking the filter's fields and testing the path against
 * each listed extension.
 */
#include "SavePath.h"

namespace korvane {

bool EndsWithText(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string CompleteSavePath(const std::string& path, const std::string& filter, const std::string& defaultExtension) {
  // The filter is "display|pattern|display|pattern||"; patterns may list several "*.ext;*.x".
  size_t start = 0;
  // Fields alternate and a display text comes first, so a "*.ext" inside a display text is never
  // tested.
  bool isPattern = false;
  while (start <= filter.size()) {
    size_t end = filter.find('|', start);
    if (end == std::string::npos) end = filter.size();
    if (isPattern) {
      const std::string patterns = filter.substr(start, end - start);
      size_t p = 0;
      while (p <= patterns.size()) {
        size_t q = patterns.find(';', p);
        if (q == std::string::npos) q = patterns.size();
        const std::string pattern = patterns.substr(p, q - p);
        // "*.txt" is tested as the suffix ".txt", dot included, so "notxt" does not match; a bare
        // "*." is skipped by the size test.
        if (pattern.size() > 2 && pattern.compare(0, 2, "*.") == 0 && EndsWithText(path, pattern.substr(1)))
          return path;
        p = q + 1;
      }
    }
    isPattern = !isPattern;
    start = end + 1;
  }
  return path + "." + defaultExtension;
}

}  // namespace korvane
