// Conversion of a set, or of the values read from a file, to another drive or sheet.
#include <stdexcept>

#include "ParamConvert.h"
#include "ParamScaling.h"
#include "ParamsFixture.h"
#include "ScriptedMessages.h"
#include "UserPrompts.h"

namespace korvane::test {
namespace {

// Offers a fixed substitute model, as the user would pick it, and records the limp state.
class SubstituteModel : public IMissingSheetHandler {
 public:
  explicit SubstituteModel(uint8_t model, bool accept = true) : model_(model), accept_(accept) {}
  bool HandleFailedMatch(const CKPFException& failure, const DriveIdentity& identity, CParamSet& set) override {
    failures.push_back({failure.code, failure.subCode});
    if (!accept_) return false;
    DriveIdentity substitute = identity;
    substitute.modelCode = model_;
    set.CreateForDrive(substitute);
    set.SetLimp(EMissingKind::MODEL, identity.modelCode);
    return true;
  }
  std::vector<std::pair<EKpfFailure, int>> failures;

 private:
  uint8_t model_;
  bool accept_;
};

class ThrowingHandler : public IMissingSheetHandler {
 public:
  bool HandleFailedMatch(const CKPFException&, const DriveIdentity&, CParamSet&) override {
    throw std::runtime_error("dialog failed");
  }
};

class ConvertTest : public ParamsTest {
 protected:
  std::unique_ptr<CEdsLibrary> library_ = MakeLibrary({"drive7_sw10.kpe", "drive7_sw20.kpe"});
  std::unique_ptr<CParamSet> source_ = MakeSet(*library_, Drive7(2));
  const DriveIdentity target_ = Drive7(2, 2.0);

  std::unique_ptr<CParamSet> Convert() {
    auto dest = ConvertSet(*source_, target_, library_.get(), nullptr, nullptr);
    EXPECT_NE(dest, nullptr);
    return dest;
  }
};

TEST_F(ConvertTest, NumericalValuesByTheirRules) {
  source_->SetValueFromUser("MotorPoles", 7);
  source_->SetValueFromUser("Gain", -7.125);
  source_->SetValueFromUser("AccelTime", 250.0);
  source_->SetValueFromUser("Offset", -12.3);
  source_->SetValueFromUser("Current", 31.2);
  source_->SetValueFromDrive("DcBus", 560);
  source_->SetValueFromUser("HiddenGain", 77);
  auto dest = Convert();
  EXPECT_DOUBLE_EQ(dest->GetValue("MotorPoles"), 7.0);   // same scaling: the value
  EXPECT_NEAR(dest->GetValue("Gain"), -7.1, 1e-12);      // rounded to "%.1f"
  EXPECT_DOUBLE_EQ(dest->GetValue("AccelTime"), 200.0);  // clamped to the new maximum
  EXPECT_NEAR(dest->GetValue("Offset"), -12.3, 1e-12);   // other scaling, same unit: the value
  // Other scaling and unit: raw 624 carries over. The destination shows one decimal of a
  // 0.01 step, so the value stays exact (it shows as 6.2) and writes back as 624.
  EXPECT_DOUBLE_EQ(dest->GetValue("Current"), 6.24);
  EXPECT_EQ(ValueText(*dest, "Current", "English"), "6.2");
  EXPECT_DOUBLE_EQ(dest->GetRawForDrive("Current"), 624.0);
  EXPECT_DOUBLE_EQ(dest->GetValue("DcBus"), 560.0);  // read-only values carry over too
  EXPECT_DOUBLE_EQ(dest->GetValue("HiddenGain"), 77.0);
  EXPECT_DOUBLE_EQ(dest->GetValue("FwBuild"), 18.0);  // constants keep the destination's
  EXPECT_DOUBLE_EQ(dest->GetValue("NewParam"), 6.0);  // unknown to the source: default
  EXPECT_DOUBLE_EQ(dest->GetValue("Status"), 0.0);    // system parameters are never carried
  EXPECT_FALSE(dest->IsParam("Coarse"));
  EXPECT_FALSE(dest->IsDescribed());
  EXPECT_DOUBLE_EQ(dest->GetFileInfo().softwareVersion, 2.0);
}

TEST_F(ConvertTest, BelowTheMinimumIsRaisedToIt) {
  source_->SetValueFromUser("MotorPoles", 1);  // below the minimum of 2 in both sheets
  EXPECT_DOUBLE_EQ(source_->GetValue("MotorPoles"), 1.0);
  auto dest = Convert();
  EXPECT_DOUBLE_EQ(dest->GetValue("MotorPoles"), 2.0);
}

TEST_F(ConvertTest, SpecialValuesFollowTheirNames) {
  // OFF is raw 0 in the source and raw 255 in the destination.
  EXPECT_EQ(ValueText(*source_, "Timeout", "English"), "OFF");
  auto dest = Convert();
  EXPECT_DOUBLE_EQ(dest->GetRawForDrive("Timeout"), 255.0);
  EXPECT_EQ(ValueText(*dest, "Timeout", "English"), "OFF");
  source_->SetValueFromUser("Timeout", 12.5);
  dest = Convert();
  EXPECT_DOUBLE_EQ(dest->GetValue("Timeout"), 12.5);
}

TEST_F(ConvertTest, EnumerationsByTextThenNumberThenDefault) {
  struct Case {
    double source;
    const char* sourceText;
    double dest;
  } cases[] = {
      {1, "Torque", 0},  // the text exists under another number
      {0, "Speed", 1},
      {2, "Position", 2},  // text unknown, the number exists ("Vector")
      {3, "Off", 1},       // neither: the destination default
  };
  for (const Case& c : cases) {
    source_->SetValueFromUser("Mode", c.source);
    ASSERT_EQ(ValueText(*source_, "Mode", "English"), c.sourceText);
    auto dest = Convert();
    EXPECT_DOUBLE_EQ(dest->GetValue("Mode"), c.dest) << c.sourceText;
  }
}

TEST_F(ConvertTest, ValuesFromAFileCarryNormalParametersOnly) {
  const CParamMap values = {{"AccelTime", 250.0}, {"Mode", 3},     {"MotorPoles", 9},
                            {"HiddenGain", 77},   {"FwBuild", 99}, {"Offset", -1.234},
                            {"Current", 31.25},   {"Unknown", 5},  {"Status", 4}};
  auto dest = ConvertValues(values, target_, library_.get(), nullptr, nullptr);
  ASSERT_NE(dest, nullptr);
  EXPECT_DOUBLE_EQ(dest->GetValue("AccelTime"), 200.0);
  EXPECT_DOUBLE_EQ(dest->GetValue("Mode"), 1.0);  // no enumeration 3: default
  EXPECT_DOUBLE_EQ(dest->GetValue("MotorPoles"), 9.0);
  EXPECT_NEAR(dest->GetValue("Offset"), -1.23, 1e-12);
  EXPECT_DOUBLE_EQ(dest->GetValue("Current"), 31.3);  // the value to "%.1f", halves up; units are not compared
  EXPECT_DOUBLE_EQ(dest->GetValue("HiddenGain"), 40.0);
  EXPECT_DOUBLE_EQ(dest->GetValue("FwBuild"), 18.0);
  EXPECT_DOUBLE_EQ(dest->GetValue("Status"), 0.0);
  EXPECT_DOUBLE_EQ(dest->GetValue("Timeout"), 25.5);  // absent from the map: default
  auto numbered = ConvertValues({{"Mode", 0.0}}, target_, library_.get(), nullptr, nullptr);
  EXPECT_DOUBLE_EQ(numbered->GetValue("Mode"), 0.0);  // by number, not by text
}

TEST_F(ConvertTest, OtherEdsVersionIsConvertedAsTheDocumentDoes) {
  const std::string sheet3 = SheetPath("drive7_sw10_eds3.kpe");
  TempDir dir;
  source_->SetValueFromUser("AccelTime", 42.0);
  source_->SetValueFromUser("HiddenGain", 77);
  source_->GetFileInfo().description = "Line 4";
  source_->SaveToFile(dir.File("old.kpf"), "");
  // Only the sheet with EDS version 3 is installed now.
  CEdsLibrary newer;
  ASSERT_TRUE(newer.ScanFiles({sheet3}));
  std::unique_ptr<CParamSet> converted;
  {
    CParamSet loading(&newer);
    try {
      loading.LoadFromFile(dir.File("old.kpf"));
      FAIL() << "no version exception";
    } catch (CEDSVersionException& e) {
      const double found = e.GetSheet()->GetEdsVersion();
      e.ReleaseSheet();
      converted = ConvertValues(e.values, e.fileInfo.GetIdentity(), &newer, nullptr, nullptr);
      ASSERT_NE(converted, nullptr);
      converted->CopyFileInfo(e.fileInfo);
      converted->GetFileInfo().dataSheetVersion = found;
    }
  }
  EXPECT_DOUBLE_EQ(converted->GetValue("AccelTime"), 42.0);
  EXPECT_DOUBLE_EQ(converted->GetValue("HiddenGain"), 12.0);  // hidden: the new sheet's default
  EXPECT_EQ(converted->GetFileInfo().description, "Line 4");
  EXPECT_DOUBLE_EQ(converted->GetFileInfo().dataSheetVersion, 3.0);
  EXPECT_EQ(newer.GetUseCount(sheet3), 1);
  converted.reset();
  EXPECT_EQ(newer.GetUseCount(sheet3), 0);
}

TEST_F(ConvertTest, MissingDestinationSheet) {
  // No handler: nothing is made.
  EXPECT_EQ(ConvertSet(*source_, Drive7(3, 1.0), library_.get(), nullptr, nullptr), nullptr);
  // Model 3 exists only for software 2.0; the handler substitutes model 1.
  SubstituteModel substitute(1);
  auto dest = ConvertSet(*source_, Drive7(3, 1.0), library_.get(), &substitute, nullptr);
  ASSERT_NE(dest, nullptr);
  EXPECT_EQ(substitute.failures, (std::vector<std::pair<EKpfFailure, int>>{
                                     {EKpfFailure::NO_SHEET_FOR_DRIVE, static_cast<int>(EMissingKind::MODEL)}}));
  EXPECT_EQ(dest->GetFileInfo().modelCode, 1);
  EXPECT_EQ(dest->GetLimpModel(), 3);
  // The user declines.
  SubstituteModel declined(1, false);
  EXPECT_EQ(ConvertSet(*source_, DriveIdentity{42, 1, 1.0}, library_.get(), &declined, nullptr), nullptr);
  EXPECT_EQ(declined.failures, (std::vector<std::pair<EKpfFailure, int>>{
                                   {EKpfFailure::NO_SHEET_FOR_DRIVE, static_cast<int>(EMissingKind::DRIVE_TYPE)}}));
  // Anything else going wrong shows string 2.
  korvane::testing::ScriptedMessages prompts;
  ThrowingHandler throwing;
  EXPECT_EQ(ConvertValues({}, DriveIdentity{42, 1, 1.0}, library_.get(), &throwing, &prompts), nullptr);
  EXPECT_EQ(prompts.Numbers(), std::vector<int>{2});
}

TEST_F(ConvertTest, ConversionLeavesNoSheetInUse) {
  const std::string path20 = SheetPath("drive7_sw20.kpe");
  {
    auto dest = Convert();
    EXPECT_EQ(library_->GetUseCount(path20), 1);
  }
  EXPECT_EQ(library_->GetUseCount(path20), 0);
  EXPECT_EQ(library_->GetUseCount(SheetPath("drive7_sw10.kpe")), 1);
}

TEST(ScalingEquality, OperandByOperand) {
  CScalingFormula a;
  CScalingFormula b;
  EXPECT_TRUE(SameScaling(a, b));
  b.divider = CScalingOperand::Constant(10);
  EXPECT_FALSE(SameScaling(a, b));
  a.divider = CScalingOperand::Link("X");
  b.divider = CScalingOperand::Link("X");
  EXPECT_TRUE(SameScaling(a, b));
  b.divider = CScalingOperand::Link("Y");
  EXPECT_FALSE(SameScaling(a, b));
}

// The texts a user wrote about the file and its dates follow the values; what says which drive
// and sheet the file is for stays the converted set's own.
TEST_F(ConvertTest, FileTextsAndDatesFollowTheValues) {
  CParamFileInfo& from = source_->GetFileInfo();
  from.description = "pump 3";
  from.serialNumber = "SN-1";
  from.location = "hall B";
  from.comments = "line one\nline two";
  from.motorManufacturer = "maker";
  from.motorModel = "M-90";
  from.motorWiring = "star";
  from.creationDate = "01/02/2020 10:00:00";
  from.lastModified = "02/02/2020 10:00:00";
  from.lastFromDrive = "03/02/2020 10:00:00";
  from.lastToDrive = "04/02/2020 10:00:00";
  from.limpModel = "1";
  auto dest = Convert();
  const CParamFileInfo before = dest->GetFileInfo();
  CarryFileTexts(from, dest->GetFileInfo());
  const CParamFileInfo& to = dest->GetFileInfo();

  CParamFileInfo expected = before;
  expected.description = "pump 3";
  expected.serialNumber = "SN-1";
  expected.location = "hall B";
  expected.comments = "line one\nline two";
  expected.motorManufacturer = "maker";
  expected.motorModel = "M-90";
  expected.motorWiring = "star";
  expected.creationDate = "01/02/2020 10:00:00";
  expected.lastModified = "02/02/2020 10:00:00";
  expected.lastFromDrive = "03/02/2020 10:00:00";
  expected.lastToDrive = "04/02/2020 10:00:00";
  EXPECT_TRUE(to == expected);
  EXPECT_EQ(to.GetIdentity(), target_);
  EXPECT_EQ(to.limpModel, before.limpModel);
}

}  // namespace
}  // namespace korvane::test
