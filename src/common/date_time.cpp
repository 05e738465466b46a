/*
 * Converts between calendar dates, clock times, text and TDateTime, a floating-point number whose
 * whole part counts days and whose fraction is the time of day. Encoding goes through
 * DaysFromCivil and decoding through Split and CivilFromDays, with UnixDateDelta shifting between
 * days since 1970 and TDateTime days. Below zero the fraction still counts forward from midnight,
 * so -1.25 is 06:00 on day -1; Split and ComposeDateTime both keep to this rule. FormatDateTime
 * builds on the decoders, and the TryStrTo functions read the year-month-day and 24-hour forms
 * back.
 */
#include "common/date_time.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "common/errors.h"

namespace zova {

namespace {

constexpr int64_t MSecsPerDay = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so that a leap day falls at the end of its year and January and
  // February belong to the year before. 1970-01-01 becomes year 1969, era 4, year of era 369 and
  // day of year 306, which add up to 719468 and so to day 0.
  y -= m <= 2 ? 1 : 0;
  // Division truncates toward zero; the -399 makes it round down for negative years, which keeps
  // yoe within 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil, with the same March-based years: the year of the era comes first, then
// the day of that year, then the month. Day 0 gives era 4, yoe 369, doy 306 and mp 10, which is 1
// January 1970.
void CivilFromDays(int64_t z, int32_t& Year, int32_t& Month, int32_t& Day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  Day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  Month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  Year = static_cast<int32_t>(y + (Month <= 2 ? 1 : 0));
}

// Splits Value into a day number and milliseconds into that day.
void Split(TDateTime Value, int64_t& DayNumber, int64_t& MSec) {
  // Written as a negated range test so that NaN, for which each comparison is false, is refused
  // too.
  if (!(Value >= MinDateTime && Value < MaxDateTime + 1.0))
    throw EConvertError(fmt::format("Invalid date/time value {}", Value));
  const double whole = std::trunc(Value);
  DayNumber = static_cast<int64_t>(whole);
  // The absolute value makes the time run forward on negative days as well: -1.25 gives day -1 and
  // 21600000 ms.
  MSec = std::llround(std::fabs(Value - whole) * static_cast<double>(MSecsPerDay));
  // Rounding can reach a full day, as with 0.9999999999. Carrying it into the day number keeps
  // MSec below 86400000 and lets DecodeDate and DecodeTime agree on the next midnight.
  if (MSec >= MSecsPerDay) {
    MSec -= MSecsPerDay;
    DayNumber += 1;
  }
}

// A continuous count of milliseconds. Negative TDateTime values can't be subtracted directly,
// because their fraction runs against their whole part.
int64_t ToMilliseconds(TDateTime Value) {
  int64_t day = 0;
  int64_t ms = 0;
  Split(Value, day, ms);
  return day * MSecsPerDay + ms;
}

constexpr const char* ShortMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* LongMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
constexpr const char* ShortDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* LongDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

bool IsLeapYear(int32_t Year) { return (Year % 4 == 0) && (Year % 100 != 0 || Year % 400 == 0); }

int32_t DaysInAYear(int32_t Year) { return IsLeapYear(Year) ? 366 : 365; }

int32_t DaysInAMonth(int32_t Year, int32_t Month) {
  static constexpr int32_t Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > 12) return 0;
  return Month == 2 && IsLeapYear(Year) ? 29 : Days[Month - 1];
}

bool TryEncodeDate(int32_t Year, int32_t Month, int32_t Day, TDateTime& Result) {
  // The month is tested before the day, and a failure leaves Result untouched.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInAMonth(Year, Month)) return false;
  Result = static_cast<double>(DaysFromCivil(Year, Month, Day)) + UnixDateDelta;
  return true;
}

TDateTime EncodeDate(int32_t Year, int32_t Month, int32_t Day) {
  TDateTime r = 0;
  if (!TryEncodeDate(Year, Month, Day, r)) throw EConvertError("Invalid argument to date encode");
  return r;
}

TDateTime EncodeDateDay(int32_t Year, int32_t DayOfYear) {
  if (Year < 1 || Year > 9999 || DayOfYear < 1 || DayOfYear > DaysInAYear(Year))
    throw EConvertError(fmt::format("{} is not a valid day of the year {}", DayOfYear, Year));
  return EncodeDate(Year, 1, 1) + DayOfYear - 1;
}

TDateTime EncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec) {
  if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999)
    throw EConvertError("Invalid argument to time encode");
  // The largest sum, 86399999 for 23:59:59.999, fits in 32 bits, and the quotient stays below 1,
  // so a time does not spill into the day part.
  return static_cast<double>(((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec) / static_cast<double>(MSecsPerDay);
}

// A negative date needs its time subtracted: day -1 at 06:00 is -1.25, whereas adding would give
// -0.75, which is 18:00 on day 0.
TDateTime ComposeDateTime(TDateTime Date, TDateTime Time) { return Date < 0 ? Date - Time : Date + Time; }

void DecodeDate(TDateTime Value, int32_t& Year, int32_t& Month, int32_t& Day) {
  int64_t day = 0;
  int64_t ms = 0;
  Split(Value, day, ms);
  CivilFromDays(day - static_cast<int64_t>(UnixDateDelta), Year, Month, Day);
}

void DecodeTime(TDateTime Value, int32_t& Hour, int32_t& Min, int32_t& Sec, int32_t& MSec) {
  int64_t day = 0;
  int64_t ms = 0;
  Split(Value, day, ms);
  MSec = static_cast<int32_t>(ms % 1000);
  ms /= 1000;
  Sec = static_cast<int32_t>(ms % 60);
  ms /= 60;
  Min = static_cast<int32_t>(ms % 60);
  Hour = static_cast<int32_t>(ms / 60);
}

int32_t YearOf(TDateTime Value) {
  int32_t y = 0, m = 0, d = 0;
  DecodeDate(Value, y, m, d);
  return y;
}

int32_t DayOfTheYear(TDateTime Value) {
  int32_t y = 0, m = 0, d = 0;
  DecodeDate(Value, y, m, d);
  return static_cast<int32_t>(DaysFromCivil(y, m, d) - DaysFromCivil(y, 1, 1)) + 1;
}

int32_t DayOfWeek(TDateTime Value) {
  int64_t day = 0;
  int64_t ms = 0;
  Split(Value, day, ms);
  // Day 0 (30 December 1899) was a Saturday.
  int64_t w = (day + 6) % 7;
  // The remainder of a negative number is negative or zero in C++. Day -8 gives -2, moved to 5, so
  // the result is 6, a Friday.
  if (w < 0) w += 7;
  return static_cast<int32_t>(w) + 1;
}

int64_t DaysBetween(TDateTime A, TDateTime B) {
  const int64_t span = ToMilliseconds(A) - ToMilliseconds(B);
  // Counts full 24-hour spans, not changes of date: 23:00 to 22:00 the next day gives 0. The order
  // of the arguments does not matter.
  return (span < 0 ? -span : span) / MSecsPerDay;
}

TDateTime Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  const std::time_t secs = ts.tv_sec;
  localtime_r(&secs, &local);
  // tm counts years from 1900 and months from 0. Its seconds can reach 60 at a leap second, which
  // EncodeTime would refuse, hence the cap at 59.
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                    static_cast<int32_t>(ts.tv_nsec / 1000000));
}

TDateTime Date() { return std::trunc(Now()); }

// Walks through the pattern, replacing runs of a format letter in either case and copying other
// characters as they are. The run length picks the form: for day 5, d gives 5 and dd gives 05,
// while ddd and dddd give the short and long weekday names.
std::string FormatDateTime(std::string_view Format, TDateTime Value) {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, sec = 0, msec = 0;
  DecodeDate(Value, year, month, day);
  DecodeTime(Value, hour, minute, sec, msec);
  std::string out;
  bool afterHour = false;
  const size_t n = Format.size();
  size_t i = 0;
  auto runOf = [&](char lower) {
    size_t k = i;
    while (k < n && Lower(Format[k]) == lower) ++k;
    return k - i;
  };
  auto ampmAt = [&](size_t k) -> size_t {
    const std::string_view rest = Format.substr(k);
    auto starts = [&](std::string_view p) {
      if (rest.size() < p.size()) return false;
      for (size_t j = 0; j < p.size(); ++j)
        if (Lower(rest[j]) != p[j]) return false;
      return true;
    };
    if (starts("am/pm")) return 5;
    if (starts("a/p")) return 3;
    return 0;
  };
  // A 12-hour clock applies when the pattern holds an am/pm marker.
  bool twelveHour = false;
  // The marker usually follows the hour, so the whole pattern is searched before any output is
  // made.
  for (size_t k = 0; k < n; ++k)
    if (ampmAt(k)) twelveHour = true;

  while (i < n) {
    const char c = Format[i];
    const char lc = Lower(c);
    if (c == '\'' || c == '"') {
      // Quoted text is copied without its quotes and is not read as format letters; without a
      // closing quote it runs to the end of the pattern.
      const size_t close = Format.find(c, i + 1);
      const size_t end = close == std::string_view::npos ? n : close;
      out.append(Format.substr(i + 1, end - i - 1));
      i = close == std::string_view::npos ? n : close + 1;
      continue;
    }
    // Tested before the letters, since the m in am/pm would otherwise be read as a month or
    // minute.
    if (const size_t len = ampmAt(i)) {
      const bool pm = hour >= 12;
      out += len == 5 ? (pm ? "pm" : "am") : (pm ? "p" : "a");
      // The case of the marker's first letter sets the case of the output: AM/PM gives PM, am/pm
      // gives pm.
      if (Format[i] >= 'A' && Format[i] <= 'Z') {
        for (size_t j = out.size() - (len == 5 ? 2 : 1); j < out.size(); ++j) out[j] = static_cast<char>(out[j] - 32);
      }
      i += len;
      continue;
    }
    switch (lc) {
      case 'd': {
        const size_t len = runOf('d');
        if (len == 1)
          out += fmt::format("{}", day);
        else if (len == 2)
          out += fmt::format("{:02}", day);
        else if (len == 3)
          out += ShortDayNames[DayOfWeek(Value) - 1];
        else
          out += LongDayNames[DayOfWeek(Value) - 1];
        i += len;
        afterHour = false;
        break;
      }
      case 'm': {
        const size_t len = runOf('m');
        // One or two m after an hour mean minutes. Literals such as the colon leave afterHour set,
        // so hh:mm shows minutes while yyyy-mm shows the month; three or more m give a month name
        // in either place.
        if (afterHour && len <= 2)
          out += len == 1 ? fmt::format("{}", minute) : fmt::format("{:02}", minute);
        else if (len == 1)
          out += fmt::format("{}", month);
        else if (len == 2)
          out += fmt::format("{:02}", month);
        else if (len == 3)
          out += ShortMonthNames[month - 1];
        else
          out += LongMonthNames[month - 1];
        i += len;
        afterHour = false;
        break;
      }
      case 'y': {
        const size_t len = runOf('y');
        out += len <= 2 ? fmt::format("{:02}", year % 100) : fmt::format("{:04}", year);
        i += len;
        afterHour = false;
        break;
      }
      case 'h': {
        const size_t len = runOf('h');
        int32_t h = hour;
        if (twelveHour) {
          // On the 12-hour clock 0 and 12 both show as 12, and 13 shows as 1.
          h = hour % 12;
          if (h == 0) h = 12;
        }
        out += len == 1 ? fmt::format("{}", h) : fmt::format("{:02}", h);
        i += len;
        afterHour = true;
        break;
      }
      case 'n': {
        const size_t len = runOf('n');
        out += len == 1 ? fmt::format("{}", minute) : fmt::format("{:02}", minute);
        i += len;
        afterHour = false;
        break;
      }
      case 's': {
        const size_t len = runOf('s');
        out += len == 1 ? fmt::format("{}", sec) : fmt::format("{:02}", sec);
        i += len;
        afterHour = false;
        break;
      }
      case 'z': {
        const size_t len = runOf('z');
        out += len < 3 ? fmt::format("{}", msec) : fmt::format("{:03}", msec);
        i += len;
        afterHour = false;
        break;
      }
      case 'c':
        // The inner pattern holds no c, so the recursion ends after one level, and no am/pm
        // marker, so its hours run from 0 to 23.
        out += FormatDateTime("yyyy-mm-dd hh:nn:ss", Value);
        ++i;
        afterHour = false;
        break;
      default:
        out += c;
        ++i;
        break;
    }
  }
  return out;
}

std::string DateTimeToStr(TDateTime Value) {
  int32_t h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(Value, h, m, s, ms);
  // Exactly midnight prints as a bare date, which TryStrToDateTime reads back as the same value.
  if (h == 0 && m == 0 && s == 0 && ms == 0) return DateToStr(Value);
  return FormatDateTime("yyyy-mm-dd hh:nn:ss", Value);
}

std::string DateToStr(TDateTime Value) { return FormatDateTime("yyyy-mm-dd", Value); }

std::string TimeToStr(TDateTime Value) { return FormatDateTime("hh:nn:ss", Value); }

namespace {

// Reads 1 to MaxDigits digits at S[Pos]; false when there is none.
bool ReadDigits(std::string_view S, size_t& Pos, size_t MaxDigits, int32_t& Value) {
  const size_t start = Pos;
  Value = 0;
  // The digit limit also rules out overflow. Digits beyond it stay unread, so a five-digit year
  // fails at the test for the dash that follows.
  while (Pos < S.size() && Pos - start < MaxDigits && S[Pos] >= '0' && S[Pos] <= '9')
    Value = Value * 10 + (S[Pos++] - '0');
  return Pos > start;
}

std::string_view TrimBlanks(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
  return S;
}

bool ParseDate(std::string_view S, size_t& Pos, TDateTime& Value) {
  int32_t y = 0, m = 0, d = 0;
  // S[Pos++] steps over the dash while testing it, and the bounds test before it keeps the index
  // within the text.
  if (!ReadDigits(S, Pos, 4, y) || Pos >= S.size() || S[Pos++] != '-') return false;
  if (!ReadDigits(S, Pos, 2, m) || Pos >= S.size() || S[Pos++] != '-') return false;
  if (!ReadDigits(S, Pos, 2, d)) return false;
  return TryEncodeDate(y, m, d, Value);
}

bool ParseTime(std::string_view S, size_t& Pos, TDateTime& Value) {
  int32_t h = 0, n = 0, sec = 0;
  if (!ReadDigits(S, Pos, 2, h) || Pos >= S.size() || S[Pos++] != ':') return false;
  if (!ReadDigits(S, Pos, 2, n)) return false;
  // Seconds may be left out and then count as 0, but a second colon must be followed by digits.
  if (Pos < S.size() && S[Pos] == ':') {
    ++Pos;
    if (!ReadDigits(S, Pos, 2, sec)) return false;
  }
  // Checked here because EncodeTime would raise an exception, while the callers promise a plain
  // false.
  if (h > 23 || n > 59 || sec > 59) return false;
  Value = EncodeTime(h, n, sec, 0);
  return true;
}

}  // namespace

bool TryStrToDate(std::string_view S, TDateTime& Value) {
  S = TrimBlanks(S);
  size_t pos = 0;
  TDateTime v = 0;
  // Text left over after the date makes the whole string invalid, and Value is written on success
  // alone.
  if (!ParseDate(S, pos, v) || pos != S.size()) return false;
  Value = v;
  return true;
}

bool TryStrToTime(std::string_view S, TDateTime& Value) {
  S = TrimBlanks(S);
  size_t pos = 0;
  TDateTime v = 0;
  if (!ParseTime(S, pos, v) || pos != S.size()) return false;
  Value = v;
  return true;
}

bool TryStrToDateTime(std::string_view S, TDateTime& Value) {
  S = TrimBlanks(S);
  size_t pos = 0;
  TDateTime date = 0, time = 0;
  if (!ParseDate(S, pos, date)) return false;
  if (pos < S.size()) {
    // A date may stand alone, but whatever follows it must start with a space and be a complete
    // time; a T between the two is refused.
    if (S[pos] != ' ') return false;
    while (pos < S.size() && S[pos] == ' ') ++pos;
    if (!ParseTime(S, pos, time) || pos != S.size()) return false;
  }
  Value = ComposeDateTime(date, time);
  return true;
}

}  // namespace zova
