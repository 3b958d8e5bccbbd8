/*
 * Answers look-ups on a loaded data sheet. The constructor moves all parts in, and the const
 * methods then search them: parameters by name in three ordered maps, and languages, models and
 * groups by a walk in stored order where the first match wins. Pointers handed out refer to
 * objects this class owns and must not outlive it.
 */
#include "EdsFile.h"

namespace korvane {

CEdsFile::CEdsFile(CEdsHeader header, ParamMap normal, ParamMap system, ParamMap hidden, CSystemInfo systemInfo,
                   GroupList groups)
    : header_(std::move(header)),
      normal_(std::move(normal)),
      system_(std::move(system)),
      hidden_(std::move(hidden)),
      systemInfo_(std::move(systemInfo)),
      groups_(std::move(groups)) {}

bool CEdsFile::SupportsLanguage(std::string_view language) const {
  for (const std::string& l : header_.languages)
    if (l == language) return true;
  return false;
}

const CModelInfo* CEdsFile::FindModel(uint8_t number) const {
  for (const CModelInfo& m : header_.models)
    if (m.number == number) return &m;
  return nullptr;
}

namespace {
const CParamInfo* FindIn(const CEdsFile::ParamMap& map, std::string_view name) {
  // The map's transparent comparison (std::less<>) lets a string_view be looked up without
  // building a std::string.
  const auto it = map.find(name);
  return it == map.end() ? nullptr : it->second.get();
}
}  // namespace

const CParamInfo* CEdsFile::FindParam(std::string_view systemName) const {
  if (const CParamInfo* p = FindIn(normal_, systemName)) return p;
  // Hidden comes before system, so a name present in both gives the hidden description, though
  // IsSystemParam() is still true for it.
  if (const CParamInfo* p = FindIn(hidden_, systemName)) return p;
  return FindIn(system_, systemName);
}

const CParamInfo* CEdsFile::FindParam(EDisplayType map, std::string_view systemName) const {
  return FindIn(GetParams(map), systemName);
}

bool CEdsFile::IsSystemParam(std::string_view systemName) const { return FindIn(system_, systemName) != nullptr; }

const CEdsFile::ParamMap& CEdsFile::GetParams(EDisplayType map) const {
  switch (map) {
    case DISPLAY_SYSTEM: return system_;
    case DISPLAY_HIDDEN: return hidden_;
    default: return normal_;
  }
}

std::optional<CGroupInfo> CEdsFile::FindGroup(std::string_view index) const {
  // Returns a copy, unlike FindModel(), so the result may outlive the file.
  for (const auto& [key, group] : groups_)
    if (key == index) return group;
  return std::nullopt;
}

bool CEdsFile::GetGroup(std::string_view index, CGroupInfo& group) const {
  for (const auto& [key, g] : groups_)
    if (key == index) {
      group = g;
      return true;
    }
  // `group` is written only on a match and keeps its old content here.
  return false;
}

bool CEdsFile::FindGroupByName(std::string_view name, std::string_view language, std::string& index) const {
  for (const auto& [key, group] : groups_) {
    const auto text = group.names.Lookup(language);
    // A group for which Lookup gives nothing is passed over; the comparison is exact, including
    // case.
    if (text && *text == name) {
      index = key;
      return true;
    }
  }
  return false;
}

}  // namespace korvane
