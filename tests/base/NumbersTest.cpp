/*
 * Checks the conversion between texts and numbers: lenient reading, swapping the decimal
 * separator, formatting by numeric locale, and month names. The separator text and the numeric
 * locale are settings shared by the process. The two fixtures therefore put them back after each
 * test, so that results don't depend on test order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cmath>
#include <thread>

#include "NumericLocale.h"
#include "Radix.h"
#include "ReadNumber.h"

using namespace korvane;

// The last number in the text wins. A letter ends a number, so "1.5E3" gives 3 and not 1500, and a
// second separator keeps only the digits just before it, so "1.2.3" gives 2.3. Text after the last
// number changes nothing, as in "12 A".
TEST(ReadNumber, TableOfTexts) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"+5", 5.0},      {"-0.25", -0.25}, {"3,5", 3.5},       {"2.5", 2.5},  {"1.5E3", 3.0}, {"2E-1", -1.0},
      {"1.2.3", 2.3},   {"12 A", 12.0},   {"abc", 0.0},       {"-", 0.0},    {"", 0.0},      {"+7", 7.0},
      {"-0.75", -0.75}, {"5.", 5.0},      {".5", 0.5},        {"-.5", -0.5}, {"007", 7.0},   {"x-3", -3.0},
      {"1,2,3", 2.3},   {"4-2", -2.0},    {"12.50 Hz", 12.5},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.expected) << "text: " << c.text;
}

TEST(ReadNumber, LongDigitRunsDoNotOverflow) {
  // 400 nines lie beyond the largest double, about 1.8e308, so infinity is accepted too.
  const std::string many(400, '9');
  const double v = ReadNumber(many);
  EXPECT_TRUE(std::isinf(v) || v > 1e300);
  EXPECT_DOUBLE_EQ(ReadNumber("123456789012345678"), 123456789012345678.0);
}

class RadixTest : public ::testing::Test {
 protected:
  void TearDown() override { SetRadixText("NO_RADIX"); }
};

TEST_F(RadixTest, InitialMarkerRoundTrips) {
  SetRadixText("NO_RADIX");
  EXPECT_EQ(DotToRadix("2.5"), "2NO_RADIX5");
  EXPECT_EQ(RadixToDot("2NO_RADIX5"), "2.5");
}

TEST_F(RadixTest, CommaSeparator) {
  SetRadixText(",");
  EXPECT_EQ(DotToRadix("1.5"), "1,5");
  EXPECT_EQ(RadixToDot("1,5"), "1.5");
  EXPECT_EQ(DotToRadix("no point"), "no point");
  // Only the configured separator is replaced; a point already in the text stays.
  EXPECT_EQ(RadixToDot("1.2,3"), "1.2.3");
}

class LocaleTest : public ::testing::Test {
 protected:
  void TearDown() override { SetNumericLocaleTo(ENumericLocale::ENGLISH); }
};

TEST_F(LocaleTest, FormatFollowsNumericLocale) {
  struct Case {
    ENumericLocale locale;
    const char* format;
    double value;
    const char* expected;
  } cases[] = {
      {ENumericLocale::ENGLISH, "%.2f", 12.5, "12.50"},    {ENumericLocale::GERMAN, "%.2f", 12.5, "12,50"},
      {ENumericLocale::SPANISH, "%.1f", -0.25, "-0,2"},    {ENumericLocale::GERMAN, "%.0f", 3.0, "3"},
      {ENumericLocale::ENGLISH, "%8.3f", 1.0, "   1.000"}, {ENumericLocale::GERMAN, "%g", 0.5, "0,5"},
  };
  // -0.25 is exact in binary and halfway between two results, so "%.1f" rounds to the even digit:
  // -0,2.
  for (const auto& c : cases) {
    SetNumericLocaleTo(c.locale);
    EXPECT_EQ(FormatDouble(c.format, c.value), c.expected) << c.format;
  }
}

TEST_F(LocaleTest, ProcessLocaleDoesNotLeakIntoFormatting) {
  // Whatever the process-wide C locale says, English formatting writes a point.
  std::setlocale(LC_ALL, "");
  SetNumericLocaleTo(ENumericLocale::ENGLISH);
  EXPECT_EQ(FormatDouble("%.3f", 1.25), "1.250");
  std::setlocale(LC_ALL, "C");
}

TEST_F(LocaleTest, ForceEnglishAndFollowText) {
  SetNumericLocaleTo(ENumericLocale::GERMAN);
  SetNumericLocale(true);
  EXPECT_EQ(GetNumericLocale(), ENumericLocale::ENGLISH);
  // German is set again because English is still active from the forced call and would hide
  // whether the next call changes anything.
  SetNumericLocaleTo(ENumericLocale::GERMAN);
  // Without a translation hook the active texts are English: string 50079 is "English".
  SetNumericLocale(false);
  EXPECT_EQ(GetNumericLocale(), ENumericLocale::ENGLISH);
}

TEST_F(LocaleTest, SwitchIsSafeWhileAnotherThreadFormats) {
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    while (!stop) {
      const std::string s = FormatDouble("%.1f", 1.5);
      ASSERT_TRUE(s == "1.5" || s == "1,5") << s;
    }
  });
  for (int i = 0; i < 2000; ++i) SetNumericLocale(i % 2 == 0);
  // Must come before the join, since the worker loops until it sees the flag.
  stop = true;
  worker.join();
}

TEST(MonthNames, ThreeLanguages) {
  EXPECT_EQ(MonthName(12, ENumericLocale::ENGLISH), "December");
  EXPECT_EQ(MonthName(3, ENumericLocale::GERMAN), "M\xC3\xA4rz");
  EXPECT_EQ(MonthName(1, ENumericLocale::SPANISH), "enero");
  // Months count from 1, so 0 and 13 fall outside and give an empty name.
  EXPECT_EQ(MonthName(0, ENumericLocale::ENGLISH), "");
  EXPECT_EQ(MonthName(13, ENumericLocale::ENGLISH), "");
}
