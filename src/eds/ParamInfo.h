#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "EdsTypes.h"
#include "ModelValue.h"
#include "StringTable.h"

namespace korvane {

// One named value of an enumerated parameter, or a special value of a numerical one.
struct CEnumEntry {
  int32_t value = 0;
  CStringTable texts;  // language -> text

  bool operator==(const CEnumEntry& other) const = default;
};

// One operand of a scaling formula: a constant or a link to the parameter whose current
// value supplies it.
struct CScalingOperand {
  uint8_t isLink = 0;
  double constant = 0.0;       // 0.0 for a link
  std::string link = kNoLink;  // system name, "NO_LINK" for a constant

  static CScalingOperand Constant(double value);
  static CScalingOperand Link(std::string systemName);
  bool operator==(const CScalingOperand& other) const = default;
};

// engineering = ((raw + offset) * base * multiplier) / divider
struct CScalingFormula {
  CScalingOperand offset = CScalingOperand::Constant(0.0);
  CScalingOperand base = CScalingOperand::Constant(1.0);
  CScalingOperand multiplier = CScalingOperand::Constant(1.0);
  CScalingOperand divider = CScalingOperand::Constant(1.0);

  // 0 offset, 1 base, 2 multiplier, 3 divider; anything else gives the offset.
  const CScalingOperand& Operand(int i) const;
  bool operator==(const CScalingFormula& other) const = default;
};

class CEnumParamInfo;
class CNumerParamInfo;

// The fields every parameter description has, in the sheet's order.
struct ParamCommon {
  std::string systemName;
  EDisplayType displayType = DISPLAY_NORMAL;
  CStringTable longNames;
  CStringTable helpTexts;
  CStringTable extHelpTexts;
  std::string screen;
  EAccessType access = READ_WRITE;
  int32_t modbusAddress = 0;
  CModelValue defaultValue;
};

// Description of one parameter. Read-only once the sheet is loaded.
class CParamInfo {
 public:
  virtual ~CParamInfo() = default;
  CParamInfo(const CParamInfo&) = default;
  CParamInfo& operator=(const CParamInfo&) = delete;

  virtual std::unique_ptr<CParamInfo> Clone() const = 0;

  // printf-style format for one double ("%.2f"); "%.0f" for enumerated parameters.
  virtual std::string GetDisplayFormat() const = 0;
  // Unit text in a language. Enumerated parameters always answer "NO_UNIT".
  virtual bool GetUnit(std::string_view language, std::string& unit) const = 0;
  // Enumerations of an enumerated parameter, special values of a numerical one.
  virtual const std::vector<CEnumEntry>& GetEntries() const = 0;

  const std::string& GetSystemName() const { return common_.systemName; }
  EDisplayType GetDisplayType() const { return common_.displayType; }
  EPrimaryType GetPrimaryType() const { return primaryType_; }
  bool IsEnumerated() const { return primaryType_ == TYPE_ENUMERATED; }
  bool IsNumerical() const { return primaryType_ == TYPE_NUMERICAL; }

  const CStringTable& GetLongNames() const { return common_.longNames; }
  const CStringTable& GetHelpTexts() const { return common_.helpTexts; }
  const CStringTable& GetExtHelpTexts() const { return common_.extHelpTexts; }
  bool GetLongName(std::string_view language, std::string& text) const {
    return common_.longNames.Find(language, text);
  }
  bool GetHelpText(std::string_view language, std::string& text) const {
    return common_.helpTexts.Find(language, text);
  }
  bool GetExtHelpText(std::string_view language, std::string& text) const {
    return common_.extHelpTexts.Find(language, text);
  }

  const std::string& GetScreen() const { return common_.screen; }
  EAccessType GetAccess() const { return common_.access; }
  bool IsReadable() const { return korvane::IsReadable(common_.access); }
  bool IsWritable() const { return korvane::IsWritable(common_.access); }
  int32_t GetModbusAddress() const { return common_.modbusAddress; }
  ESecondaryType GetSecondaryType() const { return secondaryType_; }
  int GetRegisterCount() const { return RegisterCount(secondaryType_); }

  // Raw drive values for one model size.
  const CModelValue& GetDefault() const { return common_.defaultValue; }
  double GetDefault(std::string_view modelSize) const { return common_.defaultValue.GetValue(modelSize); }

  // The entry (enumeration or special value) whose value equals `value` exactly, or nullptr.
  const CEnumEntry* FindEntry(double value) const;
  // Its text in a language; false when there is no such entry or no text in that language.
  bool GetEntryText(double value, std::string_view language, std::string& text) const;

  // The variant, or nullptr.
  const CEnumParamInfo* AsEnum() const;
  const CNumerParamInfo* AsNumer() const;

  const ParamCommon& GetCommon() const { return common_; }

 protected:
  CParamInfo(ParamCommon common, EPrimaryType primary, ESecondaryType secondary)
      : common_(std::move(common)), primaryType_(primary), secondaryType_(secondary) {}

 private:
  ParamCommon common_;
  EPrimaryType primaryType_;
  ESecondaryType secondaryType_;
};

// Primary type ENUMERATED: the value is one of a list of named values.
class CEnumParamInfo final : public CParamInfo {
 public:
  CEnumParamInfo(ParamCommon common, std::vector<CEnumEntry> enumerations)
      : CParamInfo(std::move(common), TYPE_ENUMERATED, DT_ENUM), enumerations_(std::move(enumerations)) {}

  std::unique_ptr<CParamInfo> Clone() const override { return std::make_unique<CEnumParamInfo>(*this); }
  std::string GetDisplayFormat() const override { return "%.0f"; }
  bool GetUnit(std::string_view language, std::string& unit) const override;
  const std::vector<CEnumEntry>& GetEntries() const override { return enumerations_; }

  const std::vector<CEnumEntry>& GetEnumerations() const { return enumerations_; }

 private:
  std::vector<CEnumEntry> enumerations_;  // file order, values unique
};

// Primary type NUMERICAL: a number with limits, unit and scaling.
class CNumerParamInfo final : public CParamInfo {
 public:
  struct Details {
    ESecondaryType secondaryType = DT_FLOAT32;
    CModelValue minimum;
    CModelValue maximum;
    std::string displayFormat;
    CStringTable units;
    CScalingFormula scaling;
    std::vector<CEnumEntry> specialValues;  // file order, values unique; may be empty
  };

  CNumerParamInfo(ParamCommon common, Details details)
      : CParamInfo(std::move(common), TYPE_NUMERICAL, details.secondaryType), details_(std::move(details)) {}

  std::unique_ptr<CParamInfo> Clone() const override { return std::make_unique<CNumerParamInfo>(*this); }
  std::string GetDisplayFormat() const override { return details_.displayFormat; }
  bool GetUnit(std::string_view language, std::string& unit) const override;
  const std::vector<CEnumEntry>& GetEntries() const override { return details_.specialValues; }

  const CModelValue& GetMin() const { return details_.minimum; }
  const CModelValue& GetMax() const { return details_.maximum; }
  double GetMin(std::string_view modelSize) const { return details_.minimum.GetValue(modelSize); }
  double GetMax(std::string_view modelSize) const { return details_.maximum.GetValue(modelSize); }
  const CStringTable& GetUnits() const { return details_.units; }
  const CScalingFormula& GetScaling() const { return details_.scaling; }
  const std::vector<CEnumEntry>& GetSpecialValues() const { return details_.specialValues; }
  const Details& GetDetails() const { return details_; }

 private:
  Details details_;
};

}  // namespace korvane
