/*
 * Reads sampling dates out of taxon labels and turns them into tip dates, calibration lines and
 * decimal years. A search hands each label to ExtractTimeInfoFromLabel, which picks a year reader
 * or a calendar-date reader from the current settings, and MakeTipDate then encodes the year,
 * month and day it returns. The settings must therefore be in place before a search starts.
 * Results collect in FTipDates, where the label search puts a null for a label without a date, and
 * messages collect in Log.
 */
#include "divtime/tip_dates_finder.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cmath>

#include "common/date_time.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "trees/calibration_records.h"

namespace zova {

namespace {

// The system clock counts in UTC, so around New Year this can differ from the local year.
int32_t TodaysYear() {
  const auto Today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return static_cast<int32_t>(std::chrono::year_month_day(Today).year());
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The whole text must be a number: "05" gives 5, while "5x", a leading blank or an overflow fails.
// Value may already be changed when the result is false, as "5x" stores 5 first.
bool ParseInt(const std::string& Text, int32_t& Value) {
  if (Text.empty()) return false;
  const auto [p, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return ec == std::errc() && p == Text.data() + Text.size();
}

}  // namespace

TTipDatePosition IntToDatePosition(int32_t Index) {
  // tdpLast is the upper bound, so it has to stay the highest position of the enumeration.
  if (Index < 0 || Index > tdpLast) throw EZovaError("Invalid value for date position");
  return static_cast<TTipDatePosition>(Index);
}

std::string CleanTipDateLabel(const std::string& Label) {
  if (!Label.empty() && Label.front() == '\'' && Label.back() == '\'') return ReplaceAll(Label, "_", " ");
  return Trim(Label);
}

TTipDate MakeTipDate(const std::string& Label, int32_t Year, int32_t Month, int32_t Day) {
  TTipDate d;
  d.Name = CleanTipDateLabel(Label);
  // EncodeDate comes before the casts: it raises for an impossible date, so the narrowing to 16
  // bits only sees years up to 9999.
  d.SampleTime = EncodeDate(Year, Month, Day);
  d.Year = static_cast<uint16_t>(Year);
  d.Month = static_cast<uint16_t>(Month);
  d.Day = static_cast<uint16_t>(Day);
  return d;
}

long double TipDateDecimalYear(const TTipDate& Date) {
  int32_t y = 0, m = 0, d = 0;
  // The year is decoded from SampleTime, not taken from the Year field, so both parts of the sum
  // come from one value. 2 January 2021 gives 2021 + 2/365, about 2021.0055.
  DecodeDate(Date.SampleTime, y, m, d);
  return static_cast<long double>(y) +
         static_cast<double>(DayOfTheYear(Date.SampleTime)) / static_cast<double>(DaysInAYear(y));
}

std::string TipDateString(const TTipDate& Date) { return FormatDateTime("yyyy-mm-dd", Date.SampleTime); }

std::string TipDateCalibrationString(const TTipDate& Date) {
  return fmt::format("!Taxon='{}' sampleTime={};", Date.Name, TipDateString(Date));
}

// The expression takes digits with at most one point or comma among or after them, so
// "A_12.5_2009" yields "12.5" and "2009".
TTipDatesFinder::TTipDatesFinder(int32_t CurrentYear)
    : FCurrentYear(CurrentYear > 0 ? CurrentYear : TodaysYear()), FNumber("[0-9]+[.,]?[0-9]*") {
  MaxYear = FCurrentYear;
}

// ---- numbers and years ----

bool TTipDatesFinder::IsValidYear(long double Value) const {
  // The fraction is cut before comparing, so 2024.7 is still valid when MaxYear is 2024. The
  // finite test refuses the "inf" and "nan" that from_chars can read.
  const long double y = std::trunc(Value);
  return std::isfinite(Value) && y >= MinYear && y <= MaxYear;
}

long double TTipDatesFinder::Convert2DigitDate(long double Value) const {
  // With a current year of 2024 the pivot is 24: 24 becomes 2024 and 25 becomes 1925. A fraction
  // is kept, so 24.9 becomes 2024.9.
  const long double Pivot = FCurrentYear - 2000;
  return std::trunc(Value) > Pivot ? Value + 1900 : Value + 2000;
}

bool TTipDatesFinder::ParseNumber(const std::string& Text, long double& Value) const {
  const std::string t = Trim(Text);
  if (t.empty()) return false;
  double v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // Leftover characters fail the parse, so a number with a decimal comma such as "12,5" is
  // refused. Value is set only on success.
  if (ec != std::errc() || p != t.data() + t.size()) return false;
  Value = v;
  return true;
}

bool TTipDatesFinder::YearFromFixed(const std::string& Label, bool Last, int32_t Width, long double& Year) const {
  const std::string t = Trim(Label);
  if (static_cast<int32_t>(t.size()) < Width) return false;
  long double v = 0;
  // The cut is by characters, not by digits: the last four of "A_2009" are "2009", but those of
  // "A_2009b" are "009b", which fails.
  if (!ParseNumber(Last ? t.substr(t.size() - static_cast<size_t>(Width)) : t.substr(0, static_cast<size_t>(Width)), v))
    return false;
  if (Width == 2) v = Convert2DigitDate(v);
  if (!IsValidYear(v)) return false;
  Year = v;
  return true;
}

bool TTipDatesFinder::YearAny4Or2(const std::string& Label, long double& Year) {
  FFour.clear();
  FTwo.clear();
  std::string Run;
  // The loop goes one step past the end so that a run of digits closing the label is stored too.
  // Only runs of exactly four or two digits count; "20090314" gives neither.
  for (size_t i = 0; i <= Label.size(); ++i) {
    if (i < Label.size() && IsDigit(Label[i])) {
      Run += Label[i];
      continue;
    }
    if (Run.size() == 4) FFour.push_back(Run);
    if (Run.size() == 2) FTwo.push_back(Run);
    Run.clear();
  }
  // Two-digit runs are tried only when no four-digit run is a valid year. With a current year of
  // 2024, "A_1998_2005_12" gives 2005, while "A_3100_98" passes over 3100 and gives 1998.
  for (const auto* List : {&FFour, &FTwo}) {
    bool Found = false;
    long double Best = 0;
    for (const std::string& s : *List) {
      long double v = 0;
      if (!ParseNumber(s, v)) continue;
      if (List == &FTwo) v = Convert2DigitDate(v);
      if (IsValidYear(v) && (!Found || v > Best)) {
        Best = v;
        Found = true;
      }
    }
    if (Found) {
      Year = Best;
      return true;
    }
  }
  return false;
}

std::vector<std::string> TTipDatesFinder::NumberMatches(const std::string& Label) const {
  std::vector<std::string> Out;
  for (auto It = std::sregex_iterator(Label.begin(), Label.end(), FNumber); It != std::sregex_iterator(); ++It)
    Out.push_back(Trim(It->str()));
  return Out;
}

bool TTipDatesFinder::FindNthNumber(const std::string& Label, int32_t Nth, long double& Year) const {
  const std::vector<std::string> M = NumberMatches(Label);
  // Digits must be positive for a number to be found: at 0 the text is cut to nothing below and
  // the parse fails.
  const size_t Want = static_cast<size_t>(std::max(Digits, 0));
  std::string Kept;
  if (Nth == 1) {
    if (M.empty()) return false;
    // Numbers shorter than a year are passed over; the last one stands
    // when none is long enough.
    size_t i = 0;
    while (M[i].size() < Want && i + 1 < M.size()) ++i;
    Kept = M[i];
  } else {
    // Unlike the first position, the later ones count every match and skip none. With Digits 4,
    // "A_7_2009_11" gives 2009 both as first and as second number, and its third, "11", is too
    // short.
    if (static_cast<int32_t>(M.size()) < Nth || M[static_cast<size_t>(Nth - 1)].size() < Want) return false;
    Kept = M[static_cast<size_t>(Nth - 1)];
  }
  // The leading digits are kept, so "20090314" gives 2009 with Digits 4.
  if (Kept.size() > Want) Kept.resize(Want);
  long double v = 0;
  if (!ParseNumber(Kept, v)) return false;
  // The length of the kept text decides, not Digits: a lone "98" accepted as first number with
  // Digits 4 still becomes 1998.
  Year = Kept.size() == 2 ? Convert2DigitDate(v) : v;
  return true;
}

std::vector<long double> TTipDatesFinder::FindAllNumbers(const std::string& Label) const {
  std::vector<long double> Out;
  const size_t Want = static_cast<size_t>(std::max(Digits, 0));
  for (std::string s : NumberMatches(Label)) {
    // Positions counted from the end keep the trailing digits, the reverse of FindNthNumber:
    // "14032009" gives 2009 with Digits 4.
    if (s.size() > Want) s = s.substr(s.size() - Want);
    long double v = 0;
    // A match that does not parse is dropped, so it does not count as a position in
    // FindNthFromLast.
    if (!ParseNumber(s, v)) continue;
    Out.push_back(Digits == 2 && s.size() == 2 ? Convert2DigitDate(v) : v);
  }
  return Out;
}

bool TTipDatesFinder::FindNthFromLast(const std::string& Label, int32_t Nth, long double& Year) const {
  const std::vector<long double> All = FindAllNumbers(Label);
  if (static_cast<int32_t>(All.size()) < Nth) return false;
  // Nth starts at 1, so 1 is the last element; the size test above keeps the index from wrapping
  // below zero.
  Year = All[All.size() - static_cast<size_t>(Nth)];
  return true;
}

bool TTipDatesFinder::SubstringFromDelimiter(const std::string& Label, std::string& Text) const {
  if (Delimiter.empty()) return false;
  // The first occurrence counts, so text after a later delimiter stays in the result. A label that
  // ends with its only delimiter gives false.
  const size_t p = Label.find(Delimiter);
  if (p == std::string::npos) return false;
  Text = Label.substr(p + Delimiter.size());
  return !Text.empty();
}

bool TTipDatesFinder::YearUsingPosition(const std::string& Label, long double& Year) const {
  switch (TipDatePosition) {
    case tdpBegin:
      // Any Digits other than 4 reads two characters here.
      return YearFromFixed(Label, false, Digits == 4 ? 4 : 2, Year);
    case tdpEnd:
      return YearFromFixed(Label, true, Digits == 4 ? 4 : 2, Year);
    case tdpFirst:
      return FindNthNumber(Label, 1, Year);
    case tdpSecond:
      return FindNthNumber(Label, 2, Year);
    case tdpThird:
      return FindNthNumber(Label, 3, Year);
    case tdpThirdToLast:
      return FindNthFromLast(Label, 3, Year);
    case tdpSecondToLast:
      return FindNthFromLast(Label, 2, Year);
    case tdpLast:
      return FindNthFromLast(Label, 1, Year);
  }
  return false;
}

bool TTipDatesFinder::YearUsingDelimiter(const std::string& Label, long double& Year) const {
  if (IsCalendarDate) {
    double d = 0;
    if (!DateUsingDelimiter(Label, d)) return false;
    Year = YearOf(d);
    return true;
  }
  std::string Text;
  if (!SubstringFromDelimiter(Label, Text)) return false;
  Text = Trim(Text);
  if (static_cast<int32_t>(Text.size()) > Digits) Text.resize(static_cast<size_t>(std::max(Digits, 0)));
  long double v = 0;
  if (!ParseNumber(Text, v)) return false;
  Year = Digits == 2 ? Convert2DigitDate(v) : v;
  return true;
}

// ---- calendar dates ----

std::string TTipDatesFinder::DatePattern() const {
  // Format letters become one digit each; anything else is matched as it
  // stands (escaped, so a "." in the format means a point).
  std::string Pattern;
  // "yyyy-mm-dd" becomes four, two and two digit classes joined by hyphens. The digit counts are
  // exact, so "2019-3-14" does not match it.
  for (char c : Lower(Trim(DateFormat))) {
    if (c == 'd' || c == 'm' || c == 'y' || c == 's')
      Pattern += "[0-9]";
    else if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
      Pattern += std::string("\\") + c;
    else
      Pattern += c;
  }
  return Pattern;
}

const std::regex& TTipDatesFinder::DateRegex() const {
  const std::string Pattern = DatePattern();
  // The pattern text is the cache key, so a changed DateFormat is noticed at the next search. It
  // is stored after the compile, so an expression that raises leaves the old key with the old
  // regex.
  if (Pattern != FDatePattern) {
    FDateRegex = std::regex(Pattern);
    FDatePattern = Pattern;
  }
  return FDateRegex;
}

double TTipDatesFinder::ConvertStringToDate(const std::string& Text) const {
  const std::string Invalid = "invalid date: " + Text;
  const std::string F = Lower(Trim(DateFormat));
  // Month and day start at 1, so a format without them, such as "yyyymm" or "yyyy", dates to the
  // first day of the period.
  int32_t y = 1, m = 1, d = 1;
  if (Text.find_first_of("-/") != std::string::npos) {
    // Fields in the order the format names them, split at the separator.
    const char Sep = Text.find('-') != std::string::npos ? '-' : '/';
    std::string Order;
    // Repeated letters collapse into one, so "dd/mm/yyyy" gives "dmy" and "14/03/2019" is read as
    // day 14, month 3, year 2019.
    for (char c : F)
      if ((c == 'y' || c == 'm' || c == 'd') && (Order.empty() || Order.back() != c)) Order += c;
    std::vector<std::string> Parts;
    size_t Start = 0;
    for (size_t p; (p = Text.find(Sep, Start)) != std::string::npos; Start = p + 1) Parts.push_back(Text.substr(Start, p - Start));
    Parts.push_back(Text.substr(Start));
    if (Order.size() != 3 || Parts.size() != 3) throw EConvertError(Invalid);
    for (size_t i = 0; i < 3; ++i) {
      int32_t v = 0;
      if (!ParseInt(Parts[i], v)) throw EConvertError(Invalid);
      // A year field of one or two digits goes through the pivot; longer ones are taken as
      // written.
      if (Order[i] == 'y') y = Parts[i].size() <= 2 ? static_cast<int32_t>(Convert2DigitDate(v)) : v;
      if (Order[i] == 'm') m = v;
      if (Order[i] == 'd') d = v;
    }
    TDateTime Result = 0;
    // TryEncodeDate refuses days that the calendar lacks, such as 30 February, which the digit
    // pattern lets through.
    if (!TryEncodeDate(y, m, d, Result)) throw EConvertError(Invalid);
    return Result;
  }
  // Reads a field at the place its letters have in the format. For "yyyymmdd" and "20190314" the
  // day is taken at offset 6, the month at 4 and the year at 0.
  auto Part = [&](const char* Key, size_t Len, int32_t& Out) {
    const size_t p = F.find(Key);
    const size_t From = p == std::string::npos ? 0 : p;
    if (From + Len > Text.size() || !ParseInt(Text.substr(From, Len), Out)) throw EConvertError(Invalid);
  };
  // The length of the format chooses the fields, and the cases fall through on purpose: 8 reads
  // day, month and year, 6 month and year, 4 the year alone.
  switch (F.size()) {
    case 2: {
      int32_t v = 0;
      if (!ParseInt(Text, v)) throw EConvertError(Invalid);
      y = static_cast<int32_t>(Convert2DigitDate(v));
      TDateTime Result = 0;
      if (!TryEncodeDate(y, 1, 1, Result)) throw EConvertError(Invalid);
      return Result;
    }
    case 8:
      Part("dd", 2, d);
      [[fallthrough]];
    case 6:
      Part("mm", 2, m);
      [[fallthrough]];
    case 4: {
      Part("yyyy", 4, y);
      TDateTime Result = 0;
      if (!TryEncodeDate(y, m, d, Result)) throw EConvertError(Invalid);
      // The time of day added here does not reach a TTipDate, as ExtractTimeInfoFromLabel passes
      // on only year, month and day.
      return Result + EncodeTime(1, 2, 0, 0);
    }
    default:
      throw EConvertError(Invalid);
  }
}

bool TTipDatesFinder::DateUsingPosition(const std::string& Label, TTipDatePosition Position, double& Date) const {
  // This measures the pattern, not the format: a single "y" already makes five characters, so it
  // turns away an empty format or one of a plain character or two.
  if (DatePattern().size() < 3) return false;
  const std::regex& R = DateRegex();
  // Every match, each search starting one character after the previous
  // match began, so overlapping dates are found too.
  size_t Limit = SIZE_MAX;
  // The limit saves searching beyond the wanted match. It also means that a count other than 2 or
  // 3 in the tests for the second and third position can only be too few.
  if (Position == tdpBegin || Position == tdpFirst) Limit = 1;
  if (Position == tdpSecond) Limit = 2;
  if (Position == tdpThird) Limit = 3;
  std::vector<std::string> Matches;
  std::smatch M;
  for (size_t From = 0; Matches.size() < Limit && From <= Label.size();) {
    const std::string Rest = Label.substr(From);
    if (!std::regex_search(Rest, M, R)) break;
    // The text is copied out now because M points into Rest, which ends with this pass.
    Matches.push_back(M.str());
    // With "yyyymmdd", "120190314" gives "12019031" and then "20190314". The last position yields
    // 14 March 2019; the first yields nothing, as month 90 is invalid and no other match is tried.
    From += static_cast<size_t>(M.position(0)) + 1;
  }
  if (Matches.empty()) return false;
  std::string Picked;
  switch (Position) {
    case tdpBegin:
    case tdpFirst:
      Picked = Matches[0];
      break;
    case tdpEnd:
    case tdpLast:
      Picked = Matches.back();
      break;
    case tdpSecond:
      if (Matches.size() != 2) return false;
      Picked = Matches[1];
      break;
    case tdpThird:
      if (Matches.size() != 3) return false;
      Picked = Matches[2];
      break;
    case tdpThirdToLast:
      if (Matches.size() < 3) return false;
      Picked = Matches[Matches.size() - 3];
      break;
    case tdpSecondToLast:
      if (Matches.size() < 2) return false;
      Picked = Matches[Matches.size() - 2];
      break;
  }
  if (Picked.empty()) return false;
  // An impossible date becomes a plain "not found", so one bad label does not end the whole
  // search.
  try {
    Date = ConvertStringToDate(Picked);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

bool TTipDatesFinder::DateUsingDelimiter(const std::string& Label, double& Date) const {
  std::string Text;
  if (DatePattern().size() < 3 || !SubstringFromDelimiter(Label, Text)) return false;
  std::smatch M;
  // The date need not follow the delimiter directly; the first match anywhere after it is used.
  if (!std::regex_search(Text, M, DateRegex())) return false;
  try {
    Date = ConvertStringToDate(M.str());
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

// ---- one label ----

bool TTipDatesFinder::ExtractYearFromLabel(const std::string& Label, long double& Year) {
  // The last-four and last-two rules work here, while ExtractTimeInfoFromLabel raises for them.
  switch (ParseRule) {
    case tdprLast4:
      return YearFromFixed(Label, true, 4, Year);
    case tdprLast2:
      return YearFromFixed(Label, true, 2, Year);
    case tdprAny4Or2:
      return YearAny4Or2(Label, Year);
    case tdprCustom:
      if (IsCalendarDate) {
        double d = 0;
        // The first date of the label, wherever the position setting points.
        const bool Found = UsingDelimiter ? DateUsingDelimiter(Label, d) : DateUsingPosition(Label, tdpFirst, d);
        if (Found) Year = YearOf(d);
        return Found;
      }
      return UsingDelimiter ? YearUsingDelimiter(Label, Year) : YearUsingPosition(Label, Year);
    default:
      return false;
  }
}

namespace {

// A whole year that a date can hold, or -1.
int32_t WholeYear(long double Year) {
  const long double y = std::trunc(Year);
  // The range is that of the 16-bit year field. NaN fails both comparisons and gives -1.
  return y >= 0 && y <= 65535 ? static_cast<int32_t>(y) : -1;
}

}  // namespace

bool TTipDatesFinder::ExtractTimeInfoFromLabel(const std::string& Label, uint16_t& Year, uint16_t& Month,
                                               uint16_t& Day) {
  if (ParseRule == tdprCustom && IsCalendarDate) {
    double d = 0;
    // Here the position setting is followed, where ExtractYearFromLabel takes the first date.
    if (!(UsingDelimiter ? DateUsingDelimiter(Label, d) : DateUsingPosition(Label, TipDatePosition, d))) return false;
    int32_t y = 0, m = 0, dd = 0;
    DecodeDate(d, y, m, dd);
    Year = static_cast<uint16_t>(y);
    Month = static_cast<uint16_t>(m);
    Day = static_cast<uint16_t>(dd);
    return true;
  }
  long double y = 0;
  bool Found = false;
  if (ParseRule == tdprCustom)
    Found = UsingDelimiter ? YearUsingDelimiter(Label, y) : YearUsingPosition(Label, y);
  else if (ParseRule == tdprAny4Or2)
    Found = YearAny4Or2(Label, y);
  else
    throw EZovaError("not implemented");
  if (!Found) return false;
  // A year no date can hold (0, or beyond 9999) is refused when the date
  // is made, with the calendar's own error.
  const int32_t w = WholeYear(y);
  if (w < 0) throw EConvertError("Invalid argument to date encode");
  Year = static_cast<uint16_t>(w);
  // A label that gives only a year is dated 1 January, so "A_virus_2009" becomes 2009-01-01.
  Month = 1;
  Day = 1;
  return true;
}

// ---- searches ----

bool TTipDatesFinder::FindTipDates(const std::vector<std::string>& Labels) {
  // Earlier dates go even when the new list is empty. Log is not cleared, so messages of
  // successive searches add up.
  Clear();
  if (Labels.empty()) return false;
  bool Result = true;
  auto Last = std::chrono::steady_clock::now();
  for (size_t i = 0; i < Labels.size(); ++i) {
    uint16_t y = 0, m = 0, d = 0;
    if (ExtractTimeInfoFromLabel(Labels[i], y, m, d)) {
      FTipDates.push_back(std::make_unique<TTipDate>(MakeTipDate(Labels[i], y, m, d)));
    } else {
      // The null keeps entry i belonging to label i; TParseTipDatesThread::AssignTipDates pairs
      // names and dates by that index.
      FTipDates.push_back(nullptr);
      Log.Add("failed to extract data from taxon label: " + Labels[i]);
      Result = false;
    }
    const auto Now = std::chrono::steady_clock::now();
    // The callback runs at most about every 300 ms, so a short search may end without calling it.
    // With i at 50 of 200 labels it is told 25.
    if (CheckCancel && Now - Last > std::chrono::milliseconds(300)) {
      const int32_t Percent =
          static_cast<int32_t>(std::lround(static_cast<double>(i) / static_cast<double>(Labels.size()) * 100));
      // Stopping here leaves FTipDates shorter than the label list, so a reader must check both
      // lengths.
      if (CheckCancel(Percent, "Search for timestamps")) throw EAbort("user cancelled");
      Last = Now;
    }
  }
  return Result;
}

std::vector<std::string> TTipDatesFinder::FindTipDates(const std::vector<std::string>& Labels, bool& Success) {
  // An empty list returns before the search, leaving Success and any earlier dates untouched.
  if (Labels.empty()) return {};
  Success = FindTipDates(Labels);
  if (Success) return GetCalibrationStrings();
  // One label without a date is enough to withhold every line, though the dates that were found
  // can still be read through TipDates.
  Log.Add("failed to extract data from all taxon labels");
  return {};
}

int32_t TTipDatesFinder::NumberOfTipDates() const {
  int32_t n = 0;
  for (const auto& d : FTipDates) n += d ? 1 : 0;
  return n;
}

std::vector<std::string> TTipDatesFinder::GetCalibrationStrings() const {
  std::vector<std::string> Out;
  for (const auto& d : FTipDates)
    if (d) Out.push_back(TipDateCalibrationString(*d));
  return Out;
}

// The pointers are borrowed: they dangle after Clear, a new label search or the end of the finder.
std::vector<const TTipDate*> TTipDatesFinder::AssignTipDatesToList() const {
  std::vector<const TTipDate*> Out;
  for (const auto& d : FTipDates) Out.push_back(d.get());
  return Out;
}

// The calibration reader's conversion: a file's sample time and a date
// given here are read by one rule ("2021-1-5" as much as "2021-01-05").
long double TTipDatesFinder::SampleTimeStrToSampleTime(const std::string& Text) {
  // The namespace prefix is needed: without it the name would find this member itself and recurse
  // without end.
  return zova::SampleTimeStrToSampleTime(Text);
}

}  // namespace zova
