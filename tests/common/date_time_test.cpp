/*
 * Checks the date and time functions, whose values count days from 30 December 1899 with the time
 * of day as the fraction. The cases go from encoding and decoding through calendar arithmetic to
 * formatting and parsing. Values before day 0 get special attention, because there the fraction is
 * subtracted from the day number, and plain arithmetic on two values goes wrong.
 */
#include "common/date_time.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/errors.h"

namespace zova {
namespace {

TEST(DateTime, KnownDayNumbers) {
  // Day 0 is 30 December 1899; 1 January 1970 is 25569; the calendar's ends.
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_EQ(EncodeDate(1970, 1, 1), UnixDateDelta);
  // The day after 29 February 2000, so it also pins that a year divisible by 400 has a leap day.
  EXPECT_EQ(EncodeDate(2000, 3, 1), 36586.0);
  EXPECT_EQ(EncodeDate(1, 1, 1), MinDateTime);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465.0);
  EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
  EXPECT_THROW(EncodeDate(2019, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDate(2020, 13, 1), EConvertError);
  EXPECT_EQ(EncodeDate(2020, 2, 29), EncodeDate(2020, 3, 1) - 1);
}

TEST(DateTime, DecodeRoundTripsAcrossTheCalendar) {
  // A step of 997 days lands on varying months and days from year 1 to 9999 without visiting every
  // date.
  for (TDateTime d = MinDateTime; d <= 2958465.0; d += 997.0) {
    int32_t y = 0, m = 0, day = 0;
    DecodeDate(d, y, m, day);
    EXPECT_EQ(EncodeDate(y, m, day), d);
  }
  int32_t y = 0, m = 0, d = 0;
  // A NaN and a day before the calendar's first must raise instead of giving a date.
  EXPECT_THROW(DecodeDate(std::nan(""), y, m, d), EConvertError);
  EXPECT_THROW(DecodeDate(MinDateTime - 1, y, m, d), EConvertError);
}

TEST(DateTime, DayOfYearWeekAndLeapYears) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_EQ(DaysInAYear(2020), 366);
  // In a leap year January to June have 31+29+31+30+31+30 = 182 days, so 1 July is day 183.
  EXPECT_EQ(DayOfTheYear(EncodeDate(2020, 7, 1)), 183);
  EXPECT_EQ(DayOfTheYear(EncodeDate(2019, 12, 31)), 365);
  EXPECT_EQ(EncodeDateDay(2020, 183), EncodeDate(2020, 7, 1));
  EXPECT_THROW(EncodeDateDay(2019, 366), EConvertError);
  // Days of the week run from 1 for Sunday to 7 for Saturday.
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 1)), 2);    // a Monday
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);  // a Saturday
  EXPECT_EQ(DayOfWeek(MinDateTime), 2);               // 1 January 0001 (proleptic Gregorian) was a Monday
}

TEST(DateTime, TimesAndNegativeValues) {
  int32_t h = 0, n = 0, s = 0, ms = 0;
  DecodeTime(EncodeTime(13, 45, 30, 250), h, n, s, ms);
  EXPECT_EQ(h, 13);
  EXPECT_EQ(n, 45);
  EXPECT_EQ(s, 30);
  EXPECT_EQ(ms, 250);
  // Before 1899 the fraction still counts forward: -1.25 is 29 December 1899, 06:00.
  const TDateTime v = ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0));
  // The day is -1 and 06:00 is 0.25, joined as -1 - 0.25. Plain addition would give -0.75, which
  // reads as 18:00 on day 0.
  EXPECT_DOUBLE_EQ(v, -1.25);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", v), "1899-12-29 06:00");
  // Only 18 hours lie between the two. Subtracting the raw values would give 1.25 and so one whole
  // day too many.
  EXPECT_EQ(DaysBetween(v, EncodeDate(1899, 12, 30)), 0);
  EXPECT_EQ(DaysBetween(EncodeDate(2020, 1, 1), EncodeDate(2021, 1, 1)), 366);
  // The order of the arguments does not matter, and the 365.5 days between them are cut to 365.
  EXPECT_EQ(DaysBetween(EncodeDate(2021, 1, 1), EncodeDate(2020, 1, 1) + 0.5), 365);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(DateTime, FormatPatterns) {
  // Plain addition is enough here because the date lies after day 0.
  const TDateTime v = EncodeDate(2019, 7, 4) + EncodeTime(15, 7, 9, 5);
  const std::pair<const char*, const char*> cases[] = {
      {"yyyy-mm-dd", "2019-07-04"},
      {"mmm dd, yyyy", "Jul 04, 2019"},
      {"d/m/yy", "4/7/19"},
      {"dddd, mmmm d", "Thursday, July 4"},
      {"ddd", "Thu"},
      {"hh:nn:ss.zzz", "15:07:09.005"},
      {"h:mm", "15:07"},  // m right after an hour means minutes
      {"h:mm am/pm", "3:07 pm"},
      {"'Day' d", "Day 4"},
      {"\"yyyy\" yyyy", "yyyy 2019"},
      {"YYYY-MM-DD", "2019-07-04"},
      {"c", "2019-07-04 15:07:09"},
  };
  for (const auto& [pattern, text] : cases) EXPECT_EQ(FormatDateTime(pattern, v), text) << pattern;
  // At midnight the time part is left out of the text.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2020, 1, 2)), "2020-01-02");
  EXPECT_EQ(DateTimeToStr(v), "2019-07-04 15:07:09");
  EXPECT_EQ(TimeToStr(v), "15:07:09");
}

TEST(DateTime, ReadsBackItsOwnTexts) {
  const TDateTime v = EncodeDate(1850, 12, 31) + 0;  // before 1899: the time still counts forward
  const TDateTime t = EncodeTime(23, 59, 58, 0);
  TDateTime r = 0;
  ASSERT_TRUE(TryStrToDateTime(" " + DateTimeToStr(ComposeDateTime(v, t)) + " ", r));
  // The tolerance is in days: 1e-8 is a little under a millisecond.
  EXPECT_NEAR(r, ComposeDateTime(v, t), 1e-8);
  const struct {
    const char* Text;
    bool Date, Time, DateTime;
  } cases[] = {
      {"2024-02-29", true, false, true},
      {"2023-02-29", false, false, false},
      {"2024-2-5", true, false, true},
      {"12:30", false, true, false},
      {"24:00:00", false, false, false},
      {"2024-02-29 12:30", false, false, true},
      {"2024-02-29T12:30", false, false, false},
      {"2024-02-29x", false, false, false},
      {"", false, false, false},
  };
  // Each text goes through all three parsers. A date alone also passes as a date with time, but a
  // time alone does not, and a date followed by a time is refused by the date parser.
  for (const auto& c : cases) {
    EXPECT_EQ(TryStrToDate(c.Text, r), c.Date) << c.Text;
    EXPECT_EQ(TryStrToTime(c.Text, r), c.Time) << c.Text;
    EXPECT_EQ(TryStrToDateTime(c.Text, r), c.DateTime) << c.Text;
  }
}

TEST(DateTime, NowIsToday) {
  const TDateTime now = Now();
  EXPECT_GT(now, EncodeDate(2024, 1, 1));
  const TDateTime today = Date();
  EXPECT_EQ(today, std::trunc(today));
  // Compared with a fresh Now, since midnight may pass between the first reading and the call to
  // Date.
  EXPECT_LE(today, Now());
}

}  // namespace
}  // namespace zova
