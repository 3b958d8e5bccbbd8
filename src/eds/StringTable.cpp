/*
 * Stores the texts of one table in a single string, with the language names in a separate sorted
 * list that tables can share. Lookup finds a language's position in that list, and TextAt turns
 * the position into a view through the stored end offsets. Find and Entries copy the bytes out, so
 * their results outlive the table.
 */
#include "StringTable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

namespace korvane {

CStringTable::CStringTable(std::shared_ptr<const LanguageList> languages, const std::vector<std::string>& texts)
    : languages_(std::move(languages)) {
  // Dropping the list makes Size() 0, so bad input gives an empty table and the loops over Size()
  // never touch the unfilled block.
  if (!languages_ || languages_->size() != texts.size() || texts.empty()) {
    languages_.reset();
    return;
  }
  size_t total = 0;
  for (const std::string& t : texts) total += t.size();
  const size_t head = texts.size() * sizeof(uint32_t);
  block_.resize(head + total);
  uint32_t end = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    std::memcpy(block_.data() + head + end, texts[i].data(), texts[i].size());
    end += static_cast<uint32_t>(texts[i].size());
    // Offsets count from the start of the text area, not of the block: "ab", "" and "cde" store 2,
    // 2 and 5 behind a head of 12 bytes. They are copied bytewise because a char buffer promises
    // no alignment for 32-bit numbers.
    std::memcpy(block_.data() + i * sizeof(uint32_t), &end, sizeof end);
  }
}

std::string_view CStringTable::TextAt(size_t i) const {
  const size_t head = Size() * sizeof(uint32_t);
  uint32_t begin = 0, end = 0;
  // A text begins where the one before it ends; the first has no predecessor and begins at 0.
  if (i > 0) std::memcpy(&begin, block_.data() + (i - 1) * sizeof(uint32_t), sizeof begin);
  std::memcpy(&end, block_.data() + i * sizeof(uint32_t), sizeof end);
  return std::string_view(block_.data() + head + begin, end - begin);
}

CStringTable CStringTable::FromPairs(const std::vector<std::pair<std::string, std::string>>& entries) {
  // The map supplies the ascending order without repeats that the binary search in Lookup relies
  // on.
  std::map<std::string, std::string> sorted;
  for (const auto& [language, text] : entries) sorted[language] = text;
  auto languages = std::make_shared<LanguageList>();
  std::vector<std::string> texts;
  for (auto& [language, text] : sorted) {
    languages->push_back(language);
    texts.push_back(text);
  }
  return CStringTable(std::move(languages), std::move(texts));
}

std::optional<std::string_view> CStringTable::Lookup(std::string_view language) const {
  if (!languages_) return std::nullopt;
  const auto it = std::lower_bound(languages_->begin(), languages_->end(), language,
                                   [](const std::string& a, std::string_view b) { return std::string_view(a) < b; });
  if (it == languages_->end() || *it != language) return std::nullopt;
  return TextAt(static_cast<size_t>(it - languages_->begin()));
}

bool CStringTable::Find(std::string_view language, std::string& text) const {
  const std::optional<std::string_view> found = Lookup(language);
  if (!found) return false;
  text.assign(*found);
  return true;
}

std::vector<std::pair<std::string, std::string>> CStringTable::Entries() const {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(Size());
  for (size_t i = 0; i < Size(); ++i) out.emplace_back((*languages_)[i], std::string(TextAt(i)));
  return out;
}

bool CStringTable::operator==(const CStringTable& other) const {
  if (Size() != other.Size() || block_ != other.block_) return false;
  // Empty tables hold no list, so this must come before the lists are dereferenced.
  if (Size() == 0) return true;
  return languages_ == other.languages_ || *languages_ == *other.languages_;
}

}  // namespace korvane
