#include "StringTable.h"

#include <algorithm>
#include <map>

namespace korvane {

CStringTable::CStringTable(std::shared_ptr<const LanguageList> languages, std::vector<std::string> texts)
    : languages_(std::move(languages)), texts_(std::move(texts)) {
  if (!languages_ || languages_->size() != texts_.size()) {
    languages_.reset();
    texts_.clear();
  }
}

CStringTable CStringTable::FromPairs(const std::vector<std::pair<std::string, std::string>>& entries) {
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

const std::string* CStringTable::Lookup(std::string_view language) const {
  if (!languages_) return nullptr;
  const auto it = std::lower_bound(languages_->begin(), languages_->end(), language,
                                   [](const std::string& a, std::string_view b) { return std::string_view(a) < b; });
  if (it == languages_->end() || *it != language) return nullptr;
  return &texts_[static_cast<size_t>(it - languages_->begin())];
}

bool CStringTable::Find(std::string_view language, std::string& text) const {
  const std::string* found = Lookup(language);
  if (!found) return false;
  text = *found;
  return true;
}

std::vector<std::pair<std::string, std::string>> CStringTable::Entries() const {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(texts_.size());
  for (size_t i = 0; i < texts_.size(); ++i) out.emplace_back((*languages_)[i], texts_[i]);
  return out;
}

bool CStringTable::operator==(const CStringTable& other) const {
  if (texts_ != other.texts_) return false;
  if (texts_.empty()) return true;
  return languages_ == other.languages_ || *languages_ == *other.languages_;
}

}  // namespace korvane
