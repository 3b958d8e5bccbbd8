#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// Language name -> text. Iteration is in ascending byte order of the language names.
// Every table of one sheet holds the same languages, so the (sorted) language list is
// shared between them and each table keeps only its texts: a sheet has tens of
// thousands of these tables.
class CStringTable {
 public:
  using LanguageList = std::vector<std::string>;  // sorted ascending, no repeats

  CStringTable() = default;
  // texts[i] belongs to (*languages)[i]; both the same length.
  CStringTable(std::shared_ptr<const LanguageList> languages, std::vector<std::string> texts);
  // Convenience for building a table by hand (tests, tools): later entries for the
  // same language replace earlier ones.
  static CStringTable FromPairs(const std::vector<std::pair<std::string, std::string>>& entries);

  // The text for a language, or nullptr when the table has none. No fallback.
  const std::string* Lookup(std::string_view language) const;
  bool Find(std::string_view language, std::string& text) const;
  bool Contains(std::string_view language) const { return Lookup(language) != nullptr; }

  size_t Size() const { return texts_.size(); }
  bool Empty() const { return texts_.empty(); }
  // i-th entry in key order, i < Size().
  const std::string& LanguageAt(size_t i) const { return (*languages_)[i]; }
  const std::string& TextAt(size_t i) const { return texts_[i]; }
  // All entries in key order (a copy; for printing and tests).
  std::vector<std::pair<std::string, std::string>> Entries() const;

  bool operator==(const CStringTable& other) const;

 private:
  std::shared_ptr<const LanguageList> languages_;
  std::vector<std::string> texts_;
};

}  // namespace korvane
