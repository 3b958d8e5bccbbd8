// Raw and engineering values, rounding to the resolution, and the value, default,
// limit, range and unit texts.
#include <cmath>

#include "DisplayFormat.h"
#include "ParamScaling.h"
#include "ParamsFixture.h"

namespace korvane::test {
namespace {

class ScalingTest : public ParamsTest {
 protected:
  void SetUp() override {
    ParamsTest::SetUp();
    set_ = MakeSet(*library_, Drive7(1));
  }
  std::unique_ptr<CEdsLibrary> library_ = MakeLibrary({"drive7_sw10.kpe"});
  std::unique_ptr<CParamSet> set_;
};

TEST_F(ScalingTest, ConversionsBothWays) {
  struct Case {
    const char* name;
    double raw;          // raw value from the drive
    double engineering;  // what it shows as
  } cases[] = {
      {"MotorPoles", 1234, 1234},  // identity scaling
      {"Offset", -25, -2.5},       // divided by 10
      {"Offset", 0, 0},
      {"Current", 247, 12.35},  // divided by 20, "%.2f"
      {"Gain", 5, 1.25},        // FLOAT32, divided by 4
      {"Mode", 3, 3},           // enumerated values are never scaled
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(RawToEngineering(*set_, c.name, c.raw), c.engineering) << c.name;
    EXPECT_DOUBLE_EQ(EngineeringToRaw(*set_, c.name, c.engineering), c.raw) << c.name;
  }
}

// What a drive answers after a write: integer registers hold the very value or another one; a
// float register may come back within half the resolution (0.001 / 4 for Gain) and still shows
// as what was sent.
TEST_F(ScalingTest, DriveKeptTheValueWithinTheResolution) {
  struct Case {
    const char* name;
    double sent, held;
    bool kept;
  } cases[] = {
      {"MotorPoles", 1234, 1234, true},
      {"MotorPoles", 1234, 1235, false},
      {"Offset", -25, -25, true},
      {"Offset", -25, -24, false},
      {"Gain", 8.012, static_cast<float>(8.012), true},  // the register's own rounding
      {"Gain", 8.012, 8.0121, true},                     // 0.000025 apart
      {"Gain", 8.012, 8.013, false},                     // one resolution step apart
      {"Gain", 8.012, 8.016, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DriveKeptValue(*set_, set_->FindParamInfo(c.name), c.sent, c.held), c.kept)
        << c.name << " sent " << c.sent << " held " << c.held;
}

TEST_F(ScalingTest, TypedValuesRoundHalvesUpToTheResolution) {
  struct Case {
    const char* name;
    double typed, stored, raw;
  } cases[] = {
      {"Offset", -2.54, -2.5, -25},  {"Offset", -2.56, -2.6, -26},  // floor(-25.6 + 0.5) = -26 tenths
      {"Offset", -2.55, -2.5, -25},                                 // a half rounds upward
      {"Offset", 2.55, 2.6, 26},     {"Current", 1.23, 1.20, 24},   // largest multiple of 0.05 not above 1.23
      {"Current", 1.27, 1.25, 25},   {"Gain", 1.2504, 1.25, 5},     // FLOAT32: "%.3f", steps of 0.001 / 4
      {"Gain", 2.003, 2.003, 8.012},                                // a float register keeps the fraction
      {"MotorPoles", 4.5, 5, 5},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(RoundEngineering(*set_, c.name, c.typed), c.stored, 1e-12) << c.name << " " << c.typed;
    set_->SetValueFromUser(c.name, c.typed);
    EXPECT_NEAR(set_->GetValue(c.name), c.stored, 1e-12) << c.name << " " << c.typed;
    EXPECT_NEAR(set_->GetRawForDrive(c.name), c.raw, 1e-9) << c.name << " " << c.typed;
  }
}

TEST_F(ScalingTest, ResolutionFollowsTheDataType) {
  EXPECT_DOUBLE_EQ(GetResolution(*set_, "Offset"), 0.1);
  EXPECT_DOUBLE_EQ(GetResolution(*set_, "Current"), 0.05);
  EXPECT_DOUBLE_EQ(GetResolution(*set_, "Gain"), 0.001 / 4);
  EXPECT_DOUBLE_EQ(GetResolution(*set_, "MotorPoles"), 1.0);
  EXPECT_DOUBLE_EQ(GetResolution(*set_, "ALinked"), 2.0);  // multiplier linked to ZRatio = 2
  EXPECT_DOUBLE_EQ(GetResolution(*set_, "Mode"), 0.0);
}

TEST_F(ScalingTest, ZeroOperandsGiveZeroAndNeverAnUnboundedRawValue) {
  // ZeroBase: base 0 (raw default 5). ZeroDiv: divider 0 (raw default 7).
  for (const char* name : {"ZeroBase", "ZeroDiv"}) {
    EXPECT_DOUBLE_EQ(GetResolution(*set_, name), 0.0) << name;
    EXPECT_DOUBLE_EQ(RawToEngineering(*set_, name, 40), 0.0) << name;
    EXPECT_DOUBLE_EQ(RoundEngineering(*set_, name, 3.3), 0.0) << name;
    EXPECT_EQ(ValueText(*set_, name, "English"), "0.0") << name;
    set_->SetValueFromUser(name, 12.0);
    EXPECT_DOUBLE_EQ(set_->GetValue(name), 0.0) << name;
    for (double v : {0.0, 12.0, -7.5, 1e300}) {
      EXPECT_TRUE(std::isfinite(EngineeringToRaw(*set_, name, v))) << name << " " << v;
      EXPECT_TRUE(std::isfinite(set_->GetRawForDrive(name))) << name;
    }
  }
  // A zero base or multiplier leaves every raw value at 0, so the sheet's default is sent.
  EXPECT_DOUBLE_EQ(EngineeringToRaw(*set_, "ZeroBase", 3.0), 5.0);
  // A zero multiplier through a link behaves the same way.
  set_->SetValueFromDrive("ZRatio", 0);
  EXPECT_DOUBLE_EQ(set_->GetValue("ZRatio"), 0.0);
  EXPECT_DOUBLE_EQ(EngineeringToRaw(*set_, "ALinked", 20.0), 10.0);
  EXPECT_DOUBLE_EQ(RawToEngineering(*set_, "ALinked", 10), 0.0);
}

TEST_F(ScalingTest, LinkedOperandIsResolvedOnEveryConversion) {
  EXPECT_DOUBLE_EQ(RawToEngineering(*set_, "ALinked", 10), 20.0);
  EXPECT_EQ(FormatValue(*set_, "ALinked", RawToEngineering(*set_, "ALinked", 10), "English"), "20.0");
  set_->SetValueFromUser("ZRatio", 3);
  // The same raw value now shows otherwise; the stored value stays and converts back differently.
  EXPECT_DOUBLE_EQ(RawToEngineering(*set_, "ALinked", 10), 30.0);
  EXPECT_EQ(FormatValue(*set_, "ALinked", RawToEngineering(*set_, "ALinked", 10), "English"), "30.0");
  EXPECT_DOUBLE_EQ(set_->GetValue("ALinked"), 20.0);
  EXPECT_NEAR(set_->GetRawForDrive("ALinked"), 6.0, 1e-9);
}

TEST_F(ScalingTest, EnumeratedTexts) {
  struct Case {
    double value;
    const char* language;
    const char* text;
  } cases[] = {
      {2.6, "English", "Off"},
      {2.4, "English", "Position"},
      {1, "German", "Moment"},
      {0, "French", ""},  // the entry exists, the language does not
      {7, "English", kUnrecognisedEnum},
      {-0.7, "English", "Speed"},  // -0.2 truncates to 0
      {1e12, "English", kUnrecognisedEnum},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatValue(*set_, "Mode", c.value, c.language), c.text) << c.value;
  EXPECT_EQ(DefaultText(*set_, "Mode", "English"), "Speed");
  EXPECT_EQ(RangeText(*set_, "Mode", "English"), "");
  EXPECT_EQ(MinText(*set_, "Mode"), "");
}

TEST_F(ScalingTest, SpecialValueTexts) {
  EXPECT_EQ(FormatValue(*set_, "Timeout", 0.0, "English"), "OFF");
  EXPECT_EQ(FormatValue(*set_, "Timeout", 0.0, "German"), "AUS");
  EXPECT_EQ(FormatValue(*set_, "Timeout", 0.1, "English"), "0.1");
  EXPECT_EQ(FormatValue(*set_, "Timeout", 12.5, "English"), "12.5");
  // No text in the language: the number.
  EXPECT_EQ(FormatValue(*set_, "Timeout", 0.0, "French"), "0.0");
  EXPECT_EQ(ValueText(*set_, "Timeout", "English"), "OFF");
  EXPECT_EQ(RangeText(*set_, "Timeout", "English"), "OFF,0.1..50.0");
  EXPECT_EQ(RangeText(*set_, "Timeout", "French"), "0.0..50.0");
  EXPECT_EQ(MinText(*set_, "Timeout"), "0.0");
  EXPECT_EQ(MaxText(*set_, "Timeout"), "50.0");
}

TEST_F(ScalingTest, NumberTextsFollowFormatAndLocale) {
  EXPECT_EQ(RangeText(*set_, "AccelTime", "English"), "0.0..300.0");
  EXPECT_EQ(RangeText(*set_, "Current", "English"), "0.00..20.00");
  EXPECT_EQ(RangeText(*set_, "Offset", "English"), "-50.0..50.0");
  EXPECT_EQ(DefaultText(*set_, "Current", "English"), "10.00");
  SetNumericLocaleTo(ENumericLocale::GERMAN);
  EXPECT_EQ(ValueText(*set_, "Current", "German"), "10,00");
  EXPECT_EQ(RangeText(*set_, "Offset", "German"), "-50,0..50,0");
}

TEST_F(ScalingTest, UnitTexts) {
  EXPECT_EQ(UnitText(*set_, "AccelTime", "English"), "s");
  EXPECT_EQ(UnitText(*set_, "MotorPoles", "English"), "");  // "NO_UNIT"
  EXPECT_EQ(UnitText(*set_, "Mode", "English"), "");
  EXPECT_EQ(UnitText(*set_, "AccelTime", "French"), "");
  EXPECT_EQ(UnitText(*set_, "NoSuchParam", "English"), "");
}

TEST_F(ScalingTest, FormatsFromTheSheetNeverReachPrintfUnchecked) {
  EXPECT_EQ(ValueText(*set_, "Hostile", "English"), "42");  // "%s%n"
  EXPECT_EQ(ValueText(*set_, "IntFmt", "English"), "42");   // "%d" of a double
  EXPECT_EQ(ValueText(*set_, "Sci", "English"), "1.23e+04");
  EXPECT_EQ(ValueText(*set_, "Padded", "English"), "   -2.50");
}

TEST(DisplayFormat, DecimalPlaces) {
  struct Case {
    const char* format;
    int places;
  } cases[] = {{"%.2f", 2},   {"%8.3f", 3}, {"%.0f", 0},          {"%d", 0}, {"%f", 0}, {"%8f", 0}, {"%.f", 0}, {"", 0},
               {"%.12f", 12}, {"%.3e", 3},  {"%.99999999f", 1000}};
  for (const Case& c : cases) EXPECT_EQ(DecimalPlaces(c.format), c.places) << c.format;
}

TEST(DisplayFormat, ShownAndFileTexts) {
  struct Case {
    const char* format;
    double value;
    const char* shown;
    const char* file;
  } cases[] = {
      {"%.2f", 1.5, "1.50", "1.50"},
      {"%.1f", -2.5, "-2.5", "-2.5"},
      {"%8.2f", -2.5, "   -2.50", "-2.50"},  // no padding in the file
      {"%-8.1f", 3, "3.0     ", "3.0"},
      {"%.2e", 12345, "1.23e+04", "12345.00"},  // exponents never reach the file
      {"%g", 0.5, "0.5", "0.500000"},
      {"%d", 42, "42", "42.000000"},
      {"%5.1f%%", 12.5, " 12.5%", "12.5"},
      {"%.1f A", 3, "3.0 A", "3.0"},
      {"%s", 7, "7", "7"},  // no usable conversion
      {"%*d", 7, "7", "7"},
      {"%f%f", 7, "7", "7"},
      {"", 7, "7", "7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDisplay(c.format, c.value, ENumericLocale::ENGLISH), c.shown) << c.format;
    EXPECT_EQ(FileValueText(c.format, c.value), c.file) << c.format;
  }
  EXPECT_EQ(FormatDisplay("%.2f", 1.5, ENumericLocale::GERMAN), "1,50");
  EXPECT_EQ(FileValueText("%.2f", std::nan("")), "0.00");
}

TEST(Int32Truncation, StaysWithinRange) {
  int v = 0;
  EXPECT_TRUE(TruncateToInt32(-2.9, v));
  EXPECT_EQ(v, -2);
  EXPECT_TRUE(TruncateToInt32(2147483647.5, v));
  EXPECT_EQ(v, 2147483647);
  EXPECT_FALSE(TruncateToInt32(2147483648.0, v));
  EXPECT_FALSE(TruncateToInt32(-2147483649.0, v));
  EXPECT_FALSE(TruncateToInt32(std::nan(""), v));
}

}  // namespace
}  // namespace korvane::test
