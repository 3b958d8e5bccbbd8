#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "EdsHeader.h"
#include "EdsTypes.h"
#include "GroupInfo.h"
#include "ParamInfo.h"
#include "SystemInfo.h"

namespace korvane {

// One loaded data sheet. Owns everything below it and is read-only once built; the
// library shares it between parameter sets.
class CEdsFile {
 public:
  // System name -> description, ascending byte order of the names.
  using ParamMap = std::map<std::string, std::unique_ptr<CParamInfo>, std::less<>>;
  using GroupList = std::vector<std::pair<std::string, CGroupInfo>>;  // group index -> group, file order

  CEdsFile(CEdsHeader header, ParamMap normal, ParamMap system, ParamMap hidden, CSystemInfo systemInfo,
           GroupList groups);
  CEdsFile(const CEdsFile&) = delete;
  CEdsFile& operator=(const CEdsFile&) = delete;

  // Header.
  const CEdsHeader& GetHeader() const { return header_; }
  double GetEdsVersion() const { return header_.edsVersion; }
  double GetSpecNumber() const { return header_.specNumber; }
  const std::vector<std::string>& GetSupportedLanguages() const { return header_.languages; }
  bool SupportsLanguage(std::string_view language) const;
  uint8_t GetDriveTypeNumber() const { return header_.driveTypeNumber; }
  const std::string& GetDriveTypeName() const { return header_.driveTypeName; }
  double GetSoftwareVersion() const { return header_.softwareVersion; }
  const std::vector<CModelInfo>& GetModels() const { return header_.models; }
  const CModelInfo* FindModel(uint8_t number) const;  // first model with that number
  const std::string& GetCreationDate() const { return header_.creationDate; }
  const std::string& GetProtocol() const { return header_.protocol; }

  // Parameters. The name search tries normal, then hidden, then system parameters.
  const CParamInfo* FindParam(std::string_view systemName) const;
  bool IsParam(std::string_view systemName) const { return FindParam(systemName) != nullptr; }
  bool IsSystemParam(std::string_view systemName) const;
  const CParamInfo* FindParam(EDisplayType map, std::string_view systemName) const;

  const ParamMap& GetNormalParams() const { return normal_; }
  const ParamMap& GetSystemParams() const { return system_; }
  const ParamMap& GetHiddenParams() const { return hidden_; }
  const ParamMap& GetParams(EDisplayType map) const;  // an unknown type gives the normal map
  size_t GetParamCount() const { return normal_.size() + system_.size() + hidden_.size(); }

  // System information.
  const CSystemInfo& GetSystemInfo() const { return systemInfo_; }
  const std::string& GetRoleParam(int role) const { return systemInfo_.GetRoleParam(role); }
  double GetAbsScaledMax(int which, std::string_view modelSize) const {
    return systemInfo_.GetAbsScaledMax(which, modelSize);
  }
  int GetDirectionSetting(double value) const { return systemInfo_.GetDirectionSetting(value); }
  int GetStatusGroup(double value) const { return systemInfo_.GetStatusGroup(value); }
  ELimitType GetLimitType() const { return systemInfo_.GetLimitType(); }

  // Groups.
  const GroupList& GetGroups() const { return groups_; }
  std::optional<CGroupInfo> FindGroup(std::string_view index) const;
  bool GetGroup(std::string_view index, CGroupInfo& group) const;
  // Index of the first group whose name in `language` equals `name`.
  bool FindGroupByName(std::string_view name, std::string_view language, std::string& index) const;

 private:
  CEdsHeader header_;
  ParamMap normal_;
  ParamMap system_;
  ParamMap hidden_;
  CSystemInfo systemInfo_;
  GroupList groups_;
};

}  // namespace korvane
