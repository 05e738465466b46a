#pragma once
// Date-time values as the program keeps them: days since 30 December 1899 as
// a double, the fraction being the time of day (before 1899 the whole part
// counts days back and the fraction still counts forward from midnight).
// Proleptic Gregorian calendar, years 1 to 9999. Texts are English and never
// depend on the locale.

#include <cstdint>
#include <string>
#include <string_view>

namespace zova {

using TDateTime = double;

// 1 January 0001, 00:00: stands for "no date".
inline constexpr TDateTime MinDateTime = -693593.0;
// 31 December 9999, 23:59:59.999.
inline constexpr TDateTime MaxDateTime = 2958465.99999999;
// 1 January 1970 in TDateTime.
inline constexpr TDateTime UnixDateDelta = 25569.0;

bool IsLeapYear(int32_t Year);
int32_t DaysInAYear(int32_t Year);
int32_t DaysInAMonth(int32_t Year, int32_t Month);

// Raise EConvertError ("Invalid argument to date encode") outside the calendar.
TDateTime EncodeDate(int32_t Year, int32_t Month, int32_t Day);
bool TryEncodeDate(int32_t Year, int32_t Month, int32_t Day, TDateTime& Result);
// Day 1 is 1 January; raises EConvertError outside 1..DaysInAYear(Year).
TDateTime EncodeDateDay(int32_t Year, int32_t DayOfYear);
// Raises EConvertError ("Invalid argument to time encode") outside a day.
TDateTime EncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec);
// A date plus a time of day, honouring the rule for dates before 1899.
TDateTime ComposeDateTime(TDateTime Date, TDateTime Time);

// Raise EConvertError for values outside MinDateTime..MaxDateTime or NaN.
void DecodeDate(TDateTime Value, int32_t& Year, int32_t& Month, int32_t& Day);
void DecodeTime(TDateTime Value, int32_t& Hour, int32_t& Min, int32_t& Sec, int32_t& MSec);
int32_t YearOf(TDateTime Value);
// 1 for 1 January.
int32_t DayOfTheYear(TDateTime Value);
// 1 = Sunday ... 7 = Saturday.
int32_t DayOfWeek(TDateTime Value);

// Whole days between two values, whatever their order.
int64_t DaysBetween(TDateTime A, TDateTime B);

// The local date and time now, and today's date.
TDateTime Now();
TDateTime Date();

// Formats with the usual pattern letters (case-insensitive): d dd ddd dddd,
// m mm mmm mmmm (minutes right after an hour), yy yyyy, h hh, n nn, s ss,
// z zzz, am/pm, a/p; text in '...' or "..." is copied; "/" is the date
// separator "/" and ":" the time separator; "c" is "yyyy-mm-dd hh:nn:ss".
std::string FormatDateTime(std::string_view Format, TDateTime Value);
// "yyyy-mm-dd hh:nn:ss", or "yyyy-mm-dd" when the time of day is 0.
std::string DateTimeToStr(TDateTime Value);
std::string DateToStr(TDateTime Value);
std::string TimeToStr(TDateTime Value);

// Read the texts the three writers above produce: "yyyy-mm-dd", "hh:nn:ss"
// (seconds optional) and a date, optionally followed by a blank and a time.
// Surrounding blanks are allowed; anything else, or a date or time outside
// the calendar, gives false.
bool TryStrToDate(std::string_view S, TDateTime& Value);
bool TryStrToTime(std::string_view S, TDateTime& Value);
bool TryStrToDateTime(std::string_view S, TDateTime& Value);

}  // namespace zova
