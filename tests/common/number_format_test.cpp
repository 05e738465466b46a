/*
 * Checks number texts in both directions: values become short, fixed, exponent, grouped or padded
 * text, and text is parsed back into integers, doubles and extended values. Expected strings are
 * compared character by character, so a changed pad space, exponent width or rounding step shows
 * up. Decimal years are covered too, both as dates and as day counts. The locale test at the end
 * collects its results under a German locale and restores the global state before judging them,
 * because a locale belongs to the whole process and would reach other tests.
 */
#include "common/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <locale>
#include <string>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"

namespace zova {
namespace {

// The limit is fifteen significant digits, not fifteen decimals. The double sum 0.1 + 0.2 is
// slightly above 0.3, but the excess lies beyond the fifteenth digit and rounds away. The sixteen
// digits of 1234567890123456 no longer fit, so that value is rounded and moves to exponent form,
// while the fifteen-digit one above it stays fixed.
TEST(NumberFormat, FloatToStrIsShortestWithFifteenDigits) {
  const std::pair<long double, const char*> cases[] = {
      {1.5L, "1.5"},
      {2.0L, "2"},
      {-0.25L, "-0.25"},
      {0.0L, "0"},
      {0.1 + 0.2, "0.3"},
      {1.0L / 3.0L, "0.333333333333333"},
      {2.0L / 3.0L, "0.666666666666667"},
      {1e20L, "1E20"},
      {1.5e-7L, "1.5E-7"},
      {0.00001L, "0.00001"},  // fixed notation from 1E-5 up
      {0.000001L, "1E-6"},
      {123456789012345.0L, "123456789012345"},
      {1234567890123456.0L, "1.23456789012346E15"},
      {-1e300L, "-1E300"},
      {std::numeric_limits<long double>::infinity(), "INF"},
      {-std::numeric_limits<long double>::infinity(), "-INF"},
      {std::numeric_limits<long double>::quiet_NaN(), "NAN"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(FloatToStr(v), text) << static_cast<double>(v);
}

TEST(NumberFormat, FixedExponentAndThousandsForms) {
  EXPECT_EQ(FormatFixed(3.14159, 2), "3.14");
  EXPECT_EQ(FormatFixed(-2.5, 0), "-2");  // halves to even, as printf does
  // Small extended values, which fmt 9 misprinted in fixed form.
  EXPECT_EQ(FormatFixed(0.00005L, 3), "0.000");
  // Still below half of the last shown place, 0.0005, so it rounds down to zero.
  EXPECT_EQ(FormatFixed(0.00049L, 3), "0.000");
  EXPECT_EQ(FormatFixed(1e-7L, 10), "0.0000001000");
  EXPECT_EQ(FormatFixed(1234.56789L, 3), "1234.568");
  // 1E300 has 301 digits before the point; the point and two decimals make 304. A formatter with a
  // short fixed buffer would fail here.
  EXPECT_EQ(FormatFixed(1e300L, 2).size(), 304u);
  // The second argument counts significant digits, not decimals: 3 gives 1.23 and 4 gives 6.020.
  // The exponent is padded to three digits and carries its sign.
  EXPECT_EQ(FormatExponent(1.2345e-7, 3), "1.23E-007");
  EXPECT_EQ(FormatExponent(-6.02e23, 4), "-6.020E+023");
  EXPECT_EQ(FormatExponent(0, 3), "0.00E+000");
  EXPECT_EQ(FormatExponent(1e-300, 2), "1.0E-300");
  EXPECT_EQ(FormatFloatN(1234567.891, 2), "1,234,567.89");
  EXPECT_EQ(FormatFloatN(-1234, 0), "-1,234");
  EXPECT_EQ(FormatFloatN(999, 1), "999.0");
  // Six digits divide evenly into groups, so no separator may appear in front of the first one.
  EXPECT_EQ(FormatFloatN(100000, 0), "100,000");
  EXPECT_EQ(FormatFloatN(0.5, 3), "0.500");
  // FloatN lets fmt apply its own width and alignment to the grouped text as a whole: "1,234.5"
  // has 7 characters, so a width of 12 adds 5 spaces.
  EXPECT_EQ(fmt::format("[{:>12}]", FloatN(1234.5, 1)), "[     1,234.5]");
  EXPECT_EQ(fmt::format("[{:<8}]", FloatN(12, 0)), "[12      ]");
}

TEST(NumberFormat, FixedWidthColumns) {
  EXPECT_EQ(IntToStrWidth(42, 6), "    42");
  // The width is a minimum. A number longer than its column is printed whole, which shifts the
  // column but keeps the digits.
  EXPECT_EQ(IntToStrWidth(1234567, 3), "1234567");
  EXPECT_EQ(IntToStrWidth(-7, 4), "  -7");
  // The minus sign stands at the left edge of the column and the padding goes between it and the
  // digits; positive numbers are padded as usual.
  EXPECT_EQ(NegIntToStrWidth(-5, 4), "-  5");
  EXPECT_EQ(NegIntToStrWidth(5, 4), "   5");
  // The magnitude of the smallest int64_t does not fit in an int64_t, so simply negating the value
  // before printing would overflow.
  EXPECT_EQ(NegIntToStrWidth(std::numeric_limits<int64_t>::min(), 3), "-9223372036854775808");
  // The last argument is a lower limit: -1 lies below 0 and prints as "n/c", aligned left and
  // padded to the width, while 3 is printed as a number aligned right.
  EXPECT_EQ(WriteIntToStrWidth(-1, 5, 0), "n/c  ");
  EXPECT_EQ(WriteIntToStrWidth(3, 5, 0), "    3");
  EXPECT_EQ(FloatToStrWidth(3.14159, 8, 2), "    3.14");
  EXPECT_EQ(FloatToStrWidth(12345.678, 4, 1), "12345.7");
  EXPECT_EQ(NegFloatToStrWidth(-3.14159, 8, 2), "-   3.14");
  EXPECT_EQ(NegFloatToStrWidth(2.5, 6, 1), "   2.5");
  EXPECT_EQ(WriteFloatToStrWidth(-2.0, 7, 2, 0.0), "n/c    ");
  // Every ordered comparison with NaN is false, so a plain "value < limit" test would let NaN
  // through as a number. A NaN value and a NaN limit both have to give "n/c".
  EXPECT_EQ(WriteFloatToStrWidth(std::nan(""), 5, 2, 0.0), "n/c  ");
  EXPECT_EQ(WriteFloatToStrWidth(1.0, 5, 2, std::nan("")), "n/c  ");
  EXPECT_EQ(WriteFloatToStrWidth(0.125, 7, 3, 0.0), "  0.125");
  EXPECT_EQ(BuildNumberFormat(0), "0");
  EXPECT_EQ(BuildNumberFormat(-2), "0");
  EXPECT_EQ(BuildNumberFormat(3), "0.000");
}

// The limit lies between 4095, which still works, and 4096, which raises. The message starts with
// the name of the routine that was called, so one that delegates to another must not report the
// other's name.
TEST(NumberFormat, WidthLimitRaisesWithTheRoutineName) {
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[] { IntToStrWidth(1, 4096); }, "IntToStrWidth asked to write too long a string."},
      {[] { NegIntToStrWidth(1, 4096); }, "NegIntToStrWidth asked to write too long a string."},
      {[] { WriteIntToStrWidth(1, 4096, 0); }, "WriteIntToStrWidth asked to write too long a string."},
      {[] { FloatToStrWidth(1, 4096, 2); }, "FloatToStrWidth asked to write too long a string."},
      {[] { NegFloatToStrWidth(1, 4096, 2); }, "NegFloatToStrWidth asked to write too long a string."},
      {[] { WriteFloatToStrWidth(1, 4096, 2, 0); }, "WriteFloatToStrWidth asked to write too long a string."},
  };
  for (const auto& [call, message] : cases) {
    try {
      call();
      // Reached when the call returns normally; without it a missing error would pass unnoticed.
      ADD_FAILURE() << "no error for " << message;
    } catch (const EZovaError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  EXPECT_EQ(IntToStrWidth(1, 4095).size(), 4095u);
}

// Arguments are value, decimals, width and whether NaN is allowed. The exponent form is padded to
// the width as well: "-1.23E-007" has 10 characters, so a width of 12 puts two spaces in front.
TEST(NumberFormat, FormatDoubleSafeSwitchesToExponentNearZero) {
  EXPECT_EQ(FormatDoubleSafe(0.0000001, 4, 10, true), " 1.00E-007");
  EXPECT_EQ(FormatDoubleSafe(0.5, 3, 6, true), " 0.500");
  EXPECT_EQ(FormatDoubleSafe(0.0, 2, 0, true), "0.00E+000");
  EXPECT_EQ(FormatDoubleSafe(-0.00000012345, 6, 12, true), "  -1.23E-007");
  // 5E-7 shows as 0.000001 with 6 decimals, which still reads as within 1e-6 of zero.
  EXPECT_EQ(FormatDoubleSafe(5e-7, 6, 0, true), "5.00E-007");
  EXPECT_EQ(FormatDoubleSafe(2e-6, 6, 0, true), "0.000002");
  EXPECT_EQ(FormatDoubleSafe(123.456, 1, 3, true), "123.5");
  EXPECT_EQ(FormatDoubleSafe(std::numeric_limits<double>::infinity(), 2, 6, true), "   INF");
  // NAN comes back without padding despite the width of 6, unlike INF in the line before.
  EXPECT_EQ(FormatDoubleSafe(std::nan(""), 2, 6, true), "NAN");
  EXPECT_EQ(FDS(1.0, 1, 4), " 1.0");
  try {
    // With the last argument false the same NaN raises instead of being returned as text.
    FormatDoubleSafe(std::nan(""), 2, 6, false);
    ADD_FAILURE();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "A calculated value is NAN (Not a Number)");
  }
}

TEST(NumberFormat, RoundingAndCompactForms) {
  EXPECT_DOUBLE_EQ(FloatToPrecision(3.14159, 2), 3.14);
  EXPECT_DOUBLE_EQ(FloatToPrecision(-2.71828, 3), -2.718);
  EXPECT_EQ(StrToStrPrecision("3.14159", 2), "3.14");
  // Trailing zeros are dropped here, whereas FloatToStrPrecision below adds them up to the
  // requested number of decimals. Text that is no number comes back unchanged.
  EXPECT_EQ(StrToStrPrecision("2.50000", 3), "2.5");
  EXPECT_EQ(StrToStrPrecision("abc", 2), "abc");
  EXPECT_EQ(FloatToStrPrecision(2.5, 3), "2.500");
  EXPECT_EQ(FloatToStrPrecision(2.125, 2), "2.125");  // never cut
  // A whole number gets its point: "5" plus zeros would read as 500.
  EXPECT_EQ(FloatToStrPrecision(5, 2), "5.00");
  EXPECT_EQ(FloatToStrPrecision(5, 0), "5");
  // Exponent text gets no zeros: appended to "1E-7" they would change the exponent.
  EXPECT_EQ(FloatToStrPrecision(1e-7, 3), "1E-7");
  EXPECT_EQ(FloatToStrNP(1), "1");
  // The two-digit whole number ends in a bare point, while the one-digit 1 and 0 do not.
  EXPECT_EQ(FloatToStrNP(12), "12.");
  EXPECT_EQ(FloatToStrNP(1.25), "1.25");
  EXPECT_EQ(FloatToStrNP(0.123456), "0.12346");
  EXPECT_EQ(FloatToStrNP(0), "0");
}

TEST(NumberFormat, TryStrToFloatGrammar) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // Blanks may surround a number but not split it, and at least one digit is needed beside the
  // point and after an "e". Overflow and underflow differ: 1e400 is refused, while 1e-400 is
  // accepted as 0. Hexadecimal text and the words for NaN and infinity are refused in any case.
  const Case cases[] = {
      {"1.5", true, 1.5}, {" -2.25 ", true, -2.25}, {"+3", true, 3},         {".5", true, 0.5},
      {"5.", true, 5},    {"1e3", true, 1000},      {"1.5E-2", true, 0.015}, {"-1e+2", true, -100},
      {"", false, 0},     {"-", false, 0},          {".", false, 0},         {"e5", false, 0},
      {"1e", false, 0},   {"1,5", false, 0},        {"1.2.3", false, 0},     {"12abc", false, 0},
      {"+-1", false, 0},  {"1 000", false, 0},      {"1e400", false, 0},     {"1e-400", true, 0},
      {"0x10", false, 0}, {"nan", false, 0},        {"NAN", false, 0},       {"inf", false, 0},
      {"-INF", false, 0}, {"+infinity", false, 0},  {"Infinity", false, 0},
  };
  for (const auto& c : cases) {
    // A start value that no row expects shows up a call that reports success without storing a
    // result.
    double v = -99;
    EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  double v = 0;
  // A decimal comma: "." is refused, and the grouping character only when it differs.
  EXPECT_TRUE(TryStrToFloat("1,5", v, ',', '.'));
  EXPECT_DOUBLE_EQ(v, 1.5);
  EXPECT_FALSE(TryStrToFloat("1.5", v, ',', '.'));
  EXPECT_TRUE(TryStrToFloat("2,5", v, ',', ','));
  long double ld = 0;
  EXPECT_TRUE(TryStrToFloat("0.1", ld));
  // Compared exactly: where long double is wider than double, a value read as a double and then
  // widened would differ from 0.1L.
  EXPECT_EQ(ld, 0.1L);  // read at full extended precision
}

TEST(NumberFormat, IntegerParsing) {
  EXPECT_EQ(StrToIntWithInvalid("12", -1), 12);
  EXPECT_EQ(StrToIntWithInvalid(" -7 ", -1), -7);
  EXPECT_EQ(StrToIntWithInvalid("+7", -1), 7);
  EXPECT_EQ(StrToIntWithInvalid("1.5", -1), -1);
  EXPECT_EQ(StrToIntWithInvalid("", -1), -1);
  // One above the largest int32_t, so the fallback is returned instead of a wrapped value. The
  // smallest int32_t on the next line is still in range, and its fallback is 0 so that the two
  // cannot be confused.
  EXPECT_EQ(StrToIntWithInvalid("2147483648", -1), -1);
  EXPECT_EQ(StrToIntWithInvalid("-2147483648", 0), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(StrToInt64("9000000000"), 9000000000LL);
  EXPECT_THROW(StrToInt("x"), EConvertError);
  EXPECT_DOUBLE_EQ(StrToFloatWithInvalid("2.5", -1), 2.5);
  EXPECT_DOUBLE_EQ(StrToFloatWithInvalid("2,5", -1), -1);
}

TEST(NumberFormat, LenientParsingAcceptsEitherSeparator) {
  EXPECT_DOUBLE_EQ(StringToFloatRegardlessOfLocale("1.5"), 1.5);
  EXPECT_DOUBLE_EQ(StringToFloatRegardlessOfLocale("1,5"), 1.5);
  // This routine refuses a text with both marks, while NormalizeFloatString below accepts the same
  // one.
  EXPECT_THROW(StringToFloatRegardlessOfLocale("1,234.5"), EConvertError);
  // When both marks occur, the comma is dropped and the point stays the decimal mark, even in
  // "1.234,5", which gives 1.2345. Several points without a comma are taken as grouping, so
  // "1.234.567" becomes 1234567.
  const std::pair<const char*, const char*> cases[] = {
      {"1,5", "1.5"},  {"1,234.5", "1234.5"},  {"1.234,5", "1.2345"},    {"2.50", "2.5"},
      {"1e3", "1000"}, {" -0,125 ", "-0.125"}, {"1.234.567", "1234567"}, {"3", "3"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeFloatString(in), out) << in;
  // Words for the special values are no numbers under any of the attempts.
  for (const char* word : {"inf", "-Infinity", "NaN"}) {
    EXPECT_THROW(NormalizeFloatString(word), EConvertError) << word;
    EXPECT_THROW(StringToFloatRegardlessOfLocale(word), EConvertError) << word;
    EXPECT_EQ(StrToFloatWithInvalid(word, -1), -1) << word;
  }
  try {
    NormalizeFloatString("abc");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Unable to interpret \"abc\" as a floating-point number.");
  }
}

TEST(NumberFormat, CalculateIncrement) {
  // Each bound belongs to the larger step: 1000 gives 100 but 999.9 gives 10, and 50 gives 5 but
  // 49.5 gives 2. Zero still yields a positive step, 1e-20, and a negative maximum yields 0.1.
  const std::pair<long double, double> cases[] = {
      {999.9L, 10}, {1000, 100}, {5000, 100}, {100, 10},    {99, 5},        {50, 5},    {49.5L, 2}, {10, 2},
      {9.99L, 1},   {1, 1},      {0.5L, 1},   {0.05L, 0.1}, {0.004L, 0.01}, {0, 1e-20}, {-3, 0.1},
  };
  for (const auto& [maxValue, step] : cases)
    EXPECT_DOUBLE_EQ(CalculateIncrement(maxValue), step) << static_cast<double>(maxValue);
}

TEST(NumberFormat, DecimalYearsToDates) {
  struct Case {
    long double year;
    int32_t y, m, d;
  };
  // The rows agree with a year of twelve equal months: 0.5 is six months after January, so 1 July
  // in the leap year 2020 and in 2019 alike, and 0.25 is three months, so 1 April.
  const Case cases[] = {
      {2020.0L, 2020, 1, 1},     {2020.5L, 2020, 7, 1},  {2019.5L, 2019, 7, 1},
      {2021.999L, 2021, 12, 31}, {2000.25L, 2000, 4, 1}, {1.0L, 1, 1, 1},
  };
  for (const auto& c : cases) {
    int32_t y = 0, m = 0, d = 0;
    DecodeDate(FloatTimeToDateTime(c.year), y, m, d);
    EXPECT_EQ(y, c.y) << static_cast<double>(c.year);
    EXPECT_EQ(m, c.m) << static_cast<double>(c.year);
    EXPECT_EQ(d, c.d) << static_cast<double>(c.year);
  }
  EXPECT_EQ(FloatTimeToDateTime(0), MinDateTime);
  EXPECT_EQ(FloatTimeToDateTime(-5), MinDateTime);
  EXPECT_THROW(FloatTimeToDateTime(0.5L), EConvertError);  // year 0 has no date
  // A value of 1 comes back as the bare number; the date format is not applied to it.
  EXPECT_EQ(FloatTimeToDateString(1, "yyyy-mm-dd"), "1");
  EXPECT_EQ(FloatTimeToDateString(2020.5L, "yyyy-mm-dd"), "2020-07-01");
  EXPECT_EQ(FloatTimeToDateString(2019.5L, "mmm dd, yyyy"), "Jul 01, 2019");
}

// The order of the two years does not matter, and -1 reports a failure, so results are otherwise
// day counts without a sign.
TEST(NumberFormat, DaysBetweenDecimalYears) {
  EXPECT_EQ(VcdtDaysElapsed(2020.0L, 2021.0L), 366);
  EXPECT_EQ(VcdtDaysElapsed(2021.0L, 2020.0L), 366);
  EXPECT_EQ(VcdtDaysElapsed(2019.0L, 2020.0L), 365);
  EXPECT_EQ(VcdtDaysElapsed(2020.0L, 2020.5L), 182);  // 1 January to 1 July 2020
  EXPECT_EQ(VcdtDaysElapsed(0.5L, 2020.0L), -1);      // year 0 cannot be formed
  // Before the common era: 365.25-day years and rounded fractions.
  EXPECT_EQ(VcdtDaysElapsed(-100.5L, -100.0L), 183);
  // One year of 365.25 days would give 365. Half a year is 182.625 days, rounded to 183, and one
  // such half on each side of zero makes 366.
  EXPECT_EQ(VcdtDaysElapsed(-0.5L, 0.5L), 366);
  EXPECT_EQ(VcdtDaysElapsed(-1.0L, 1.0L), 730);
  EXPECT_EQ(VcdtDaysElapsed(-10.0L, -12.0L), 730);
}

TEST(NumberFormat, CommandLineStrIsTheRecordedCommandLine) {
  // Other tests may record a command line of their own; either way the text is
  // the program's command line, trimmed and non-empty.
  const std::string cmd = CommandLineStr();
  EXPECT_FALSE(cmd.empty());
  EXPECT_EQ(cmd, CommandLineText());
  EXPECT_EQ(cmd, Trim(cmd));
}

// Output and input must not follow the C locale's decimal comma.
TEST(NumberFormat, LocaleDoesNotChangeTexts) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string that the pointer
  // refers to.
  const std::string saved = old ? old : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
  std::locale::global(std::locale("de_DE.UTF-8"));
  char cText[16];
  // A control: printf follows the C locale, so "1,5" proves that the decimal comma was active
  // while the other texts were made.
  std::snprintf(cText, sizeof cText, "%.1f", 1.5);
  const std::string a = FloatToStr(1.5L);
  const std::string b = FormatDoubleSafe(0.0000001, 4, 10);
  const std::string c = FloatToStrWidth(3.14159, 8, 2);
  const std::string d = FormatFloatN(1234567.891, 2);
  const std::string e = FloatTimeToDateString(2020.5L, "mmm dd, yyyy");
  double v = 0;
  const bool parsed = TryStrToFloat("2.5", v);
  const std::string n = NormalizeFloatString("1,5");
  // Restored before the checks. Setting a named global C++ locale also sets the C locale, so the
  // saved C locale has to be put back last.
  std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_STREQ(cText, "1,5") << "the German locale did not take effect";
  EXPECT_EQ(a, "1.5");
  EXPECT_EQ(b, " 1.00E-007");
  EXPECT_EQ(c, "    3.14");
  EXPECT_EQ(d, "1,234,567.89");
  EXPECT_EQ(e, "Jul 01, 2020");
  EXPECT_TRUE(parsed);
  EXPECT_DOUBLE_EQ(v, 2.5);
  EXPECT_EQ(n, "1.5");
}

}  // namespace
}  // namespace zova
