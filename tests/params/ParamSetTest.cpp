// The parameter set: building for a drive, values and their change rules, defaults,
// limits, the raw value for the drive, limp state and sheet sharing.
#include <cmath>
#include <limits>
#include <regex>

#include "ParamScaling.h"
#include "ParamTransfer.h"
#include "ParamsFixture.h"

namespace korvane::test {
namespace {

class ParamSetTest : public ParamsTest {
 protected:
  std::unique_ptr<CEdsLibrary> library_ = MakeLibrary({"drive7_sw10.kpe", "drive7_sw20.kpe", "drive8_corrupt.kpe"});
};

TEST_F(ParamSetTest, MadeForDriveHoldsReadableAndConstValuesOnly) {
  auto set = MakeSet(*library_, Drive7(1));
  const CParamMap& values = set->GetValues();
  EXPECT_EQ(values.size(), ValueMapSize(*set->GetEdsFile()));
  // Normal and hidden parameters at their defaults, read-only and constant ones included.
  EXPECT_DOUBLE_EQ(set->GetValue("AccelTime"), 5.0);
  EXPECT_DOUBLE_EQ(set->GetValue("Current"), 10.0);
  EXPECT_DOUBLE_EQ(set->GetValue("DcBus"), 0.0);
  EXPECT_DOUBLE_EQ(set->GetValue("FwBuild"), 17.0);
  EXPECT_DOUBLE_EQ(set->GetValue("HiddenGain"), 12.0);
  // A name that is normal and hidden has one entry, with the normal parameter's default.
  EXPECT_DOUBLE_EQ(set->GetValue("Dup"), 3.0);
  // System parameters are present but stay 0, whatever their default.
  ASSERT_TRUE(set->HasValue("Status"));
  EXPECT_DOUBLE_EQ(set->GetValue("Status"), 0.0);
  // Write-only parameters, normal or system, have no entry and read as 0.
  EXPECT_FALSE(set->HasValue("SaveCmd"));
  EXPECT_FALSE(set->HasValue("StartCmd"));
  EXPECT_DOUBLE_EQ(set->GetValue("SaveCmd"), 0.0);
}

TEST_F(ParamSetTest, MadeForDriveHasFreshFileInformation) {
  auto set = MakeSet(*library_, DriveIdentity{7, 2, 1.04});
  const CParamFileInfo& info = set->GetFileInfo();
  EXPECT_EQ(info.driveTypeCode, 7);
  EXPECT_EQ(info.modelCode, 2);
  EXPECT_DOUBLE_EQ(info.softwareVersion, 1.0);
  EXPECT_EQ(info.driveTypeName, "");
  EXPECT_EQ(info.modelSize, "");
  EXPECT_TRUE(std::regex_match(info.creationDate, std::regex(R"(\d\d-[A-Z][a-z]+-\d{4} \d\d:\d\d)")))
      << info.creationDate;
  EXPECT_EQ(info.lastModified, info.creationDate);
  EXPECT_EQ(info.lastFromDrive, "0");
  EXPECT_EQ(info.lastToDrive, "0");
  EXPECT_EQ(info.limpModel, "OFF");
  EXPECT_EQ(info.limpSoftwareVersion, "OFF");
  EXPECT_DOUBLE_EQ(info.fileFormatNumber, 1.0);
  EXPECT_DOUBLE_EQ(info.dataSheetFormatNumber, 2.0);
  EXPECT_DOUBLE_EQ(info.dataSheetVersion, 2.0);
  EXPECT_FALSE(set->IsDescribed());
  EXPECT_EQ(set->GetModelSize(), "L");
  ASSERT_TRUE(set->GetModelInfo().has_value());
  EXPECT_EQ(set->GetModelInfo()->name, "Large");
  // Per-model values follow the model size.
  EXPECT_DOUBLE_EQ(set->GetValue("Current"), 12.35);
  EXPECT_DOUBLE_EQ(set->GetMax("Current"), 40.0);
}

TEST_F(ParamSetTest, CreateForDriveFailuresCarryTheirCodes) {
  struct Case {
    DriveIdentity identity;
    EKpfFailure code;
    int subCode;
  } cases[] = {
      {{3, 1, 1.0}, EKpfFailure::NO_SHEET_FOR_DRIVE, static_cast<int>(EMissingKind::DRIVE_TYPE)},  // unknown drive type
      {{7, 1, 1.5},
       EKpfFailure::NO_SHEET_FOR_DRIVE,
       static_cast<int>(EMissingKind::SOFTWARE_VERSION)},  // unknown software version
      {{7, 9, 1.0}, EKpfFailure::NO_SHEET_FOR_DRIVE, static_cast<int>(EMissingKind::MODEL)},  // unknown model
      {{8, 1, 1.0}, EKpfFailure::SHEET_NOT_LOADED, EDS_LOAD_REJECTED},  // the sheet's body is rejected
  };
  for (const Case& c : cases) {
    CParamSet set(library_.get());
    try {
      set.CreateForDrive(c.identity);
      ADD_FAILURE() << "no exception for type " << int(c.identity.driveTypeCode);
    } catch (const CKPFException& e) {
      EXPECT_EQ(e.code, c.code);
      EXPECT_EQ(e.subCode, c.subCode);
    }
    EXPECT_EQ(set.GetEdsFile(), nullptr);
  }
  EXPECT_EQ(library_->GetUseCount(SheetPath("drive8_corrupt.kpe")), 0);
}

TEST_F(ParamSetTest, SetsShareTheSheetThroughUseCounts) {
  const std::string path = SheetPath("drive7_sw10.kpe");
  {
    auto a = MakeSet(*library_, Drive7(1));
    auto b = MakeSet(*library_, Drive7(2));
    EXPECT_EQ(a->GetEdsFile(), b->GetEdsFile());
    EXPECT_EQ(library_->GetUseCount(path), 2);
    // Rebuilding a set gives its old use back.
    a->CreateForDrive(Drive7(1, 2.0));
    EXPECT_EQ(library_->GetUseCount(path), 1);
  }
  EXPECT_EQ(library_->GetUseCount(path), 0);
  EXPECT_EQ(library_->GetUseCount(SheetPath("drive7_sw20.kpe")), 0);
}

TEST_F(ParamSetTest, UserValuesFollowTheirChangeRules) {
  auto set = MakeSet(*library_, Drive7(1));
  // Enumerated: stored as given and always a change.
  EXPECT_TRUE(set->SetValueFromUser("Mode", set->GetValue("Mode")));
  EXPECT_TRUE(set->SetValueFromUser("Mode", 2));
  EXPECT_DOUBLE_EQ(set->GetValue("Mode"), 2.0);
  // Numerical: brought to the display precision and resolution first.
  EXPECT_FALSE(set->SetValueFromUser("AccelTime", set->GetValue("AccelTime")));
  EXPECT_TRUE(set->SetValueFromUser("Current", 12.346));
  EXPECT_DOUBLE_EQ(set->GetValue("Current"), 12.35);
  EXPECT_FALSE(set->SetValueFromUser("Current", 12.346));
  EXPECT_FALSE(set->SetValueFromUser("Current", 12.37));  // 12.37 is not a multiple of 0.05
  EXPECT_DOUBLE_EQ(set->GetValue("Current"), 12.35);
  // Unknown, write-only and non-finite values change nothing.
  EXPECT_FALSE(set->SetValueFromUser("NoSuchParam", 1.0));
  EXPECT_FALSE(set->SetValueFromUser("SaveCmd", 1.0));
  EXPECT_FALSE(set->HasValue("SaveCmd"));
  EXPECT_FALSE(set->SetValueFromUser("AccelTime", std::nan("")));
  EXPECT_DOUBLE_EQ(set->GetValue("AccelTime"), 5.0);
}

TEST_F(ParamSetTest, DriveValuesAreScaledAndReportChanges) {
  auto set = MakeSet(*library_, Drive7(1));
  EXPECT_TRUE(set->SetValueFromDrive("AccelTime", 123));
  EXPECT_DOUBLE_EQ(set->GetValue("AccelTime"), 12.3);
  EXPECT_FALSE(set->SetValueFromDrive("AccelTime", 123));
  EXPECT_TRUE(set->SetValueFromDrive("Mode", 3));
  EXPECT_DOUBLE_EQ(set->GetValue("Mode"), 3.0);
  EXPECT_FALSE(set->SetValueFromDrive("NoSuchParam", 1));
  EXPECT_FALSE(set->SetValueFromDrive("AccelTime", std::numeric_limits<double>::infinity()));
  EXPECT_DOUBLE_EQ(set->GetValue("AccelTime"), 12.3);
}

TEST_F(ParamSetTest, FreshSetIsAtItsDefaultsEvenThroughLinks) {
  for (uint8_t model : {1, 2}) {
    auto set = MakeSet(*library_, Drive7(model));
    // ALinked scales through ZRatio (default 2), which sorts after it.
    EXPECT_DOUBLE_EQ(set->GetValue("ALinked"), 20.0);
    EXPECT_FALSE(set->IsNonDefault("ALinked"));
    EXPECT_TRUE(set->SetAllDefaults().empty());
    for (const auto& [name, value] : set->GetValues()) {
      if (!set->IsSystemParam(name)) {
        EXPECT_FALSE(set->IsNonDefault(name)) << name;
      }
    }
  }
}

TEST_F(ParamSetTest, SetDefaultsListsChangedNamesInTheOrderGiven) {
  auto set = MakeSet(*library_, Drive7(1));
  set->SetValueFromUser("AccelTime", 9.0);
  set->SetValueFromUser("Offset", -3.0);
  set->SetValueFromUser("ZRatio", 5.0);
  EXPECT_TRUE(set->IsNonDefault("AccelTime"));
  // ZRatio 5 changes ALinked's shown value and default alike.
  EXPECT_DOUBLE_EQ(set->GetValue("ALinked"), 20.0);
  EXPECT_DOUBLE_EQ(set->GetDefault("ALinked"), 50.0);
  const std::vector<std::string> changed = set->SetDefaults({"ALinked", "Offset", "MotorPoles", "ZRatio", "AccelTime"});
  // ZRatio went back to 2 before ALinked was compared with its default, so ALinked,
  // still 20, is unchanged (taken in the order given it would have become 50).
  EXPECT_EQ(changed, (std::vector<std::string>{"Offset", "ZRatio", "AccelTime"}));
  EXPECT_DOUBLE_EQ(set->GetValue("ALinked"), 20.0);
  EXPECT_FALSE(set->IsNonDefault("ALinked"));
  EXPECT_EQ(set->SetAllDefaults(), std::vector<std::string>{});
}

TEST_F(ParamSetTest, RawForDriveSnapsValuesShownAtALimit) {
  auto set = MakeSet(*library_, Drive7(1));
  // Coarse: raw 4..96, divided by 10, shown without decimals. The minimum shows as 0 and
  // the maximum as 10, whose raw forms 0 and 100 lie one rounding step outside.
  struct Case {
    double value, raw;
  } cases[] = {{0.0, 4}, {10.0, 96}, {5.0, 50}, {-1.0, -10}, {11.0, 110}};
  for (const Case& c : cases) {
    set->SetValueFromUser("Coarse", c.value);
    EXPECT_DOUBLE_EQ(set->GetValue("Coarse"), c.value);
    EXPECT_DOUBLE_EQ(set->GetRawForDrive("Coarse"), c.raw) << c.value;
  }
  set->SetValueFromUser("Mode", 2);
  EXPECT_DOUBLE_EQ(set->GetRawForDrive("Mode"), 2.0);
}

TEST_F(ParamSetTest, DefaultsAndLimitsPerModelInEngineeringUnits) {
  auto small = MakeSet(*library_, Drive7(1));
  auto large = MakeSet(*library_, Drive7(2));
  EXPECT_DOUBLE_EQ(small->GetDefault("Current"), 10.0);
  EXPECT_DOUBLE_EQ(small->GetMin("Current"), 0.0);
  EXPECT_DOUBLE_EQ(small->GetMax("Current"), 20.0);
  EXPECT_DOUBLE_EQ(large->GetDefault("Current"), 12.35);
  EXPECT_DOUBLE_EQ(large->GetMax("Current"), 40.0);
  EXPECT_DOUBLE_EQ(small->GetMin("Offset"), -50.0);
  // Minimum and maximum exist for numerical parameters only.
  EXPECT_DOUBLE_EQ(small->GetMax("Mode"), 0.0);
  small->SetValueFromUser("Current", 11.0);
  EXPECT_TRUE(small->IsNonDefault("Current"));
  EXPECT_FALSE(large->IsNonDefault("Current"));
}

TEST_F(ParamSetTest, LookupsPreferNormalThenHiddenThenSystem) {
  auto set = MakeSet(*library_, Drive7(1));
  ASSERT_NE(set->FindParamInfo("Dup"), nullptr);
  EXPECT_EQ(set->FindParamInfo("Dup")->GetScreen(), "5.01");
  EXPECT_TRUE(set->IsParam("HiddenGain"));
  EXPECT_TRUE(set->IsSystemParam("Status"));
  EXPECT_FALSE(set->IsSystemParam("AccelTime"));
  EXPECT_FALSE(set->IsParam("NoSuchParam"));
  EXPECT_EQ(set->GetDriveTypeCode(), 7);
}

TEST_F(ParamSetTest, LimpTextsReadAsNumbers) {
  auto set = MakeSet(*library_, Drive7(1));
  EXPECT_FALSE(set->IsLimpMode());
  struct Case {
    const char* model;
    const char* version;
    int modelValue;
    double versionValue;
    bool limp;
  } cases[] = {
      {"OFF", "OFF", 0, 0.0, false}, {"12", "OFF", 12, 0.0, true}, {"OFF", "2,5", 0, 2.5, true},
      {"OFF", "2.5", 0, 2.5, true},  {"0", "0.0", 0, 0.0, false},  {"300", "OFF", 44, 0.0, true},
  };
  for (const Case& c : cases) {
    set->GetFileInfo().limpModel = c.model;
    set->GetFileInfo().limpSoftwareVersion = c.version;
    EXPECT_EQ(set->GetLimpModel(), c.modelValue) << c.model;
    EXPECT_DOUBLE_EQ(set->GetLimpSoftwareVersion(), c.versionValue) << c.version;
    EXPECT_EQ(set->IsLimpMode(), c.limp) << c.model << " " << c.version;
  }
}

TEST_F(ParamSetTest, SetAndClearLimp) {
  auto set = MakeSet(*library_, Drive7(1));
  set->SetLimp(EMissingKind::MODEL, 12);
  EXPECT_EQ(set->GetFileInfo().limpModel, "12");
  // A German display formats 2,5; the file text always has a "." separator.
  SetNumericLocaleTo(ENumericLocale::GERMAN);
  SetRadixText(",");
  set->SetLimp(EMissingKind::SOFTWARE_VERSION, 2.5);
  EXPECT_EQ(set->GetFileInfo().limpSoftwareVersion, "2.5");
  EXPECT_TRUE(set->IsLimpMode());
  set->ClearLimp(EMissingKind::MODEL);
  EXPECT_EQ(set->GetFileInfo().limpModel, "OFF");
  EXPECT_EQ(set->GetFileInfo().limpSoftwareVersion, "2.5");
  set->SetLimp(EMissingKind::MODEL, 3);
  set->ClearLimp();
  EXPECT_FALSE(set->IsLimpMode());
  EXPECT_EQ(set->GetFileInfo().limpModel, "OFF");
  EXPECT_EQ(set->GetFileInfo().limpSoftwareVersion, "OFF");
  set->SetLimp(EMissingKind::SOFTWARE_VERSION, 0.0);
  EXPECT_EQ(set->GetFileInfo().limpSoftwareVersion, "OFF");
}

TEST_F(ParamSetTest, StampTransferSetsOneDate) {
  auto set = MakeSet(*library_, Drive7(1));
  set->StampTransfer(true);
  EXPECT_NE(set->GetFileInfo().lastToDrive, "0");
  EXPECT_EQ(set->GetFileInfo().lastFromDrive, "0");
  SetNumericLocaleTo(ENumericLocale::GERMAN);
  set->StampTransfer(false);
  const std::string& date = set->GetFileInfo().lastFromDrive;
  bool german = false;
  for (int m = 1; m <= 12; ++m)
    german |= date.find("-" + MonthName(m, ENumericLocale::GERMAN) + "-") != std::string::npos;
  EXPECT_TRUE(german) << date;
}

TEST_F(ParamSetTest, TransferOrderPutsLinkedParametersFirst) {
  auto set = MakeSet(*library_, Drive7(1));
  EXPECT_EQ(TransferOrder(*set, {"ALinked", "AccelTime"}),
            (std::vector<std::string>{"ZRatio", "ALinked", "AccelTime"}));
  EXPECT_EQ(TransferOrder(*set, {"AccelTime", "ZRatio", "ALinked"}),
            (std::vector<std::string>{"AccelTime", "ZRatio", "ALinked"}));
  const std::vector<std::string> toDrive = TransferNames(*set, true);
  const std::vector<std::string> fromDrive = TransferNames(*set, false);
  EXPECT_EQ(toDrive.size(), set->GetEdsFile()->GetNormalParams().size());
  EXPECT_EQ(fromDrive.size(), toDrive.size() + set->GetEdsFile()->GetHiddenParams().size());
  EXPECT_EQ(fromDrive.back(), "HiddenGain");
}

TEST_F(ParamSetTest, TransferOrderStopsAtLinkCycles) {
  auto library = MakeLibrary({"drive9_cycle.kpe"});
  auto set = MakeSet(*library, DriveIdentity{9, 1, 1.0});
  // Uses links Zed (offset), CycA (base) and CycB (divider); CycA and CycB link to each other.
  EXPECT_EQ(TransferOrder(*set, {"Uses"}), (std::vector<std::string>{"Zed", "CycB", "CycA", "Uses"}));
  EXPECT_EQ(TransferOrder(*set, {"CycA", "CycB"}), (std::vector<std::string>{"CycB", "CycA"}));
  // A missing link target is listed like any other name.
  EXPECT_EQ(TransferOrder(*set, {"Unknown"}), std::vector<std::string>{"Unknown"});
}

}  // namespace
}  // namespace korvane::test
