// Values typed as the parameter list's editors take them.
#include "ParamInput.h"
#include "ParamsFixture.h"

namespace korvane::test {
namespace {

// Checks the overload that takes the limits directly. Some rows separate the possible reasons for
// a refusal: "1e2" would be 100 and inside 0..1000, so it fails for its exponent form, and "5-"
// fails under a minimum of -10 because the minus sign stands after the digit.
TEST(RangeText, EditorValidity) {
  struct Case {
    const char* text;
    double min, max;
    bool valid;
  } cases[] = {
      {"50", 0, 100, true},    {"150", 0, 100, false}, {"-5", 0, 100, false},  // no minus unless min < 0
      {"+5", 0, 100, true},    {"5.5", 0, 100, true},  {"5.5.5", 0, 100, false}, {"", 0, 100, false},
      {"-", -10, 10, false},   {".", 0, 100, false},   {"-5", -10, 0, true},     {"5-", -10, 10, false},
      {"1e2", 0, 1000, false}, {"100", 0, 100, true},  {"0", 0, 100, true},      {" 5", 0, 100, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsValidRangeText(c.text, c.min, c.max, ".", {}), c.valid) << c.text << " in " << c.min << ".." << c.max;
  // The separator passed in replaces the point instead of joining it: with "," the text "5,5" is a
  // number and "5.5" is not.
  EXPECT_TRUE(IsValidRangeText("5,5", 0, 100, ",", {}));
  EXPECT_FALSE(IsValidRangeText("5.5", 0, 100, ",", {}));
  // A name must match as a whole, but upper and lower case are the same. It needs no number inside
  // the limits: "off" passes for 1..100.
  EXPECT_TRUE(IsValidRangeText("off", 1, 100, ".", {"Off"}));
  EXPECT_FALSE(IsValidRangeText("of", 1, 100, ".", {"Off"}));
}

// ---- range edit validity --------------------------------------------------------------

struct ValidityCase {
  double min, max;
  // In the rows below, mode 1 takes the range as given, mode 0 also takes its mirror image, and
  // mode 2 takes names but no number. Sign 0 adds no restriction, 1 refuses a minus sign, and 2
  // refuses values above zero but still takes "0".
  int mode, sign;
  const char* separator;
  const char* text;
  bool valid;
};

class RangeValidity : public ::testing::TestWithParam<ValidityCase> {};

// The rule gets the same two names for each row. "10 Hz" begins with digits and holds a space, so
// the name lookup is also tried on a text that the number check alone would refuse.
TEST_P(RangeValidity, Table) {
  const ValidityCase& c = GetParam();
  RangeRule rule;
  rule.names = {"Off", "10 Hz"};
  rule.minimum = c.min;
  rule.maximum = c.max;
  rule.rangeMode = c.mode;
  rule.signRule = c.sign;
  rule.separator = c.separator;
  EXPECT_EQ(IsValidRangeText(rule, c.text), c.valid)
      << '"' << c.text << "\" min " << c.min << " max " << c.max << " mode " << c.mode << " sign " << c.sign;
}

// With 2..5 mirrored, the accepted numbers are 2..5 and -5..-2: "-3" falls in the lower half, "-1"
// in the gap between the halves and "-6" beyond the end. "-0" equals the minimum of 0..100 but is
// refused for its minus sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeValidity,
    ::testing::Values(ValidityCase{0, 100, 1, 0, ".", "50", true}, ValidityCase{0, 100, 1, 0, ".", "150", false},
                      ValidityCase{0, 100, 1, 0, ".", "-5", false}, ValidityCase{0, 100, 1, 0, ".", "-0", false},
                      ValidityCase{0, 100, 1, 0, ".", "+5", true}, ValidityCase{0, 100, 1, 0, ".", "5.5", true},
                      ValidityCase{0, 100, 1, 0, ".", "5.5.5", false}, ValidityCase{0, 100, 1, 0, ".", "", false},
                      ValidityCase{0, 100, 1, 0, ".", "+", false}, ValidityCase{0, 100, 1, 0, ".", ".", false},
                      ValidityCase{0, 100, 1, 0, ".", "+.", false}, ValidityCase{0, 100, 1, 0, ".", ".5", true},
                      ValidityCase{0, 100, 1, 0, ".", "5+", false}, ValidityCase{0, 100, 1, 0, ".", "5 ", true},
                      ValidityCase{0, 100, 1, 0, ".", "1e2", false}, ValidityCase{0, 100, 1, 0, ".", "100", true},
                      ValidityCase{0, 100, 1, 0, ".", "100.0001", false}, ValidityCase{0, 100, 1, 0, ",", "5,5", true},
                      ValidityCase{0, 100, 1, 0, ",", "5.5", false},
                      // special-value names, ignoring case; a part of a name is not one
                      ValidityCase{0, 100, 1, 0, ".", "off", true}, ValidityCase{0, 100, 1, 0, ".", "OFF", true},
                      ValidityCase{0, 100, 1, 0, ".", "of", false}, ValidityCase{0, 100, 1, 0, ".", "10 hz", true},
                      ValidityCase{-10, 10, 1, 0, ".", "-5", true}, ValidityCase{-10, 10, 1, 0, ".", "5-", false},
                      ValidityCase{-10, 10, 1, 0, ".", "-", false}, ValidityCase{-10, 10, 1, 0, ".", "--5", false},
                      ValidityCase{-10, 10, 1, 0, ".", "-11", false},
                      // range mode 0 mirrors the range at zero
                      ValidityCase{2, 5, 0, 0, ".", "-3", true}, ValidityCase{2, 5, 0, 0, ".", "-1", false},
                      ValidityCase{2, 5, 0, 0, ".", "3", true}, ValidityCase{2, 5, 0, 0, ".", "-6", false},
                      ValidityCase{2, 5, 0, 1, ".", "-3", false},  // the sign rule refuses the minus sign
                      ValidityCase{-10, 10, 1, 1, ".", "-5", false}, ValidityCase{-10, 10, 1, 1, ".", "5", true},
                      ValidityCase{-10, 10, 1, 2, ".", "5", false}, ValidityCase{-10, 10, 1, 2, ".", "-5", true},
                      ValidityCase{-10, 10, 1, 2, ".", "0", true},
                      // any other range mode accepts no number
                      ValidityCase{0, 100, 2, 0, ".", "50", false}, ValidityCase{0, 100, 2, 0, ".", "off", true}));

class InputTest : public ParamsTest {
 protected:
  // The set is built from the library, so library_ must be declared first. Members are destroyed
  // in reverse order, which lets the set go while the library still exists.
  std::unique_ptr<CEdsLibrary> library_ = MakeLibrary({"drive7_sw10.kpe"});
  std::unique_ptr<CParamSet> set_ = MakeSet(*library_, Drive7(1));
};

TEST_F(InputTest, TypedValues) {
  struct Case {
    const char* name;
    const char* text;
    EUserValueStatus status;
    // Compared in USER_VALUE_OK rows alone; the 0 in the other rows is a filler.
    double value;
  } cases[] = {
      {"Timeout", "off", USER_VALUE_OK, 0.0},  // special value by name, any case
      {"Timeout", "12.5", USER_VALUE_OK, 12.5},
      {"Timeout", "50.1", USER_VALUE_OUT_OF_RANGE, 0},
      {"Offset", "-50.0", USER_VALUE_OK, -50.0},
      {"Offset", "-50.1", USER_VALUE_OUT_OF_RANGE, 0},
      {"Coarse", "0", USER_VALUE_OK, 0.0},       // the minimum as shown, not raw 4 / 10
      {"Sci", "500000", USER_VALUE_OK, 500000},  // exponent format: limits in fixed point
      {"Sci", "2000000", USER_VALUE_OUT_OF_RANGE, 0},
      {"Mode", "Torque", USER_VALUE_OK, 1},
      {"Mode", "position", USER_VALUE_OK, 2},
      {"Mode", "3", USER_VALUE_UNKNOWN_ENUM, 0},
      {"DcBus", "5", USER_VALUE_READ_ONLY, 0},
      {"FwBuild", "5", USER_VALUE_READ_ONLY, 0},
      {"SaveCmd", "Yes", USER_VALUE_NOT_STORED, 0},
      {"Nonsense", "5", USER_VALUE_UNKNOWN_PARAM, 0},
  };
  for (const Case& c : cases) {
    const UserValue v = ParseUserValue(*set_, c.name, c.text, "English", ".");
    EXPECT_EQ(v.status, c.status) << c.name << "=" << c.text;
    if (c.status == USER_VALUE_OK) {
      EXPECT_DOUBLE_EQ(v.value, c.value) << c.name << "=" << c.text;
    }
  }
  // Enum and special-value names depend on the language passed in: German "Moment" gives 1, the
  // value that "Torque" gives in the English rows, and "AUS" is accepted for Timeout as "off" is
  // there.
  EXPECT_EQ(ParseUserValue(*set_, "Mode", "Moment", "German", ".").value, 1);
  EXPECT_EQ(ParseUserValue(*set_, "Timeout", "AUS", "German", ".").status, USER_VALUE_OK);
}

}  // namespace
}  // namespace korvane::test
