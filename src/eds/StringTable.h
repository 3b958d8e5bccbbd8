#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// Language name -> text. Iteration is in ascending byte order of the language names.
// Every table of one sheet holds the same languages, so the (sorted) language list is
// shared between them and each table keeps only its texts, all in one block: a sheet has
// tens of thousands of these tables.
class CStringTable {
 public:
  using LanguageList = std::vector<std::string>;  // sorted ascending, no repeats

  CStringTable() = default;
  // texts[i] belongs to (*languages)[i]; both the same length.
  CStringTable(std::shared_ptr<const LanguageList> languages, const std::vector<std::string>& texts);
  // Convenience for building a table by hand (tests, tools): later entries for the
  // same language replace earlier ones.
  static CStringTable FromPairs(const std::vector<std::pair<std::string, std::string>>& entries);

  // The text for a language, or nothing when the table has none. No fallback. The view
  // lives as long as the table is neither changed nor destroyed.
  std::optional<std::string_view> Lookup(std::string_view language) const;
  bool Find(std::string_view language, std::string& text) const;
  bool Contains(std::string_view language) const { return Lookup(language).has_value(); }

  size_t Size() const { return languages_ ? languages_->size() : 0; }
  bool Empty() const { return Size() == 0; }
  // i-th entry in key order, i < Size().
  const std::string& LanguageAt(size_t i) const { return (*languages_)[i]; }
  std::string_view TextAt(size_t i) const;
  // All entries in key order (a copy; for printing and tests).
  std::vector<std::pair<std::string, std::string>> Entries() const;

  bool operator==(const CStringTable& other) const;

 private:
  std::shared_ptr<const LanguageList> languages_;
  // The end offset of every text (Size() 32-bit numbers), then the texts one after another.
  std::string block_;
};

}  // namespace korvane
