#pragma once
// Sampling dates of taxa read out of their labels (A_virus_2009,
// ISO_2019-03-14), for dated-tips analyses: by the automatic rule (the
// largest plausible four-digit year, else two-digit year) or by a custom
// rule (a year or calendar date at a position among the label's numbers,
// or after a delimiter). Each found date becomes a TTipDate, a calibration
// line "!Taxon='label' sampleTime=yyyy-mm-dd;" and a decimal year.
//
// Numbers are read with "." as the decimal separator whatever the locale.
// Two-digit years above the current year's last two digits are 19xx, the
// others 20xx. One finder serves one thread at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "data/otu_info.h"

namespace zova {

enum TTipDateParseRule : uint8_t {
  tdprLast4,
  tdprLast2,
  tdprFirst4,
  tdprFirst2,
  tdprAny4,
  tdprAny2,
  tdprAny4Or2,
  tdprDelimiter,
  tdprCustom
};

enum TTipDatePosition : uint8_t {
  tdpBegin,
  tdpEnd,
  tdpFirst,
  tdpSecond,
  tdpThird,
  tdpThirdToLast,
  tdpSecondToLast,
  tdpLast
};

// 0..7 in order; raises "Invalid value for date position" otherwise.
TTipDatePosition IntToDatePosition(int32_t Index);

// A label between single quotes has its underscores made blanks (quotes
// kept); any other is trimmed.
std::string CleanTipDateLabel(const std::string& Label);
// A tip date at 00:00 of that day; raises EConvertError for a date outside
// the calendar (years 1 to 9999).
TTipDate MakeTipDate(const std::string& Label, int32_t Year, int32_t Month, int32_t Day);
// Year + day of the year / days in the year (31 December 2020 is 2021.0).
long double TipDateDecimalYear(const TTipDate& Date);
std::string TipDateString(const TTipDate& Date);  // yyyy-mm-dd
std::string TipDateCalibrationString(const TTipDate& Date);

// Progress percentage and status; true asks to stop.
using TTipDateCancelFunc = std::function<bool(int32_t, const std::string&)>;

class TTipDatesFinder {
 public:
  // CurrentYear 0 takes today's; it is the highest valid year and the
  // pivot of two-digit years.
  explicit TTipDatesFinder(int32_t CurrentYear = 0);

  void SetDateFormat(const std::string& Value) { DateFormat = Value; }
  void SetDelimiter(const std::string& Value) { Delimiter = Value; }
  void SetDigits(int32_t Value) { Digits = Value; }
  void SetIsCalendarDate(bool Value) { IsCalendarDate = Value; }
  void SetParseRule(TTipDateParseRule Value) { ParseRule = Value; }
  void SetTipDatePosition(TTipDatePosition Value) { TipDatePosition = Value; }
  void SetUsingDelimiter(bool Value) { UsingDelimiter = Value; }

  // The label search: one entry per label (null where none was found);
  // true when every label gave a date. Labels without a date are logged
  // ("failed to extract data from taxon label: <label>"); a Stop through
  // CheckCancel raises EAbort("user cancelled") with the dates found so
  // far kept. Rules other than the automatic and custom raise "not
  // implemented".
  bool FindTipDates(const std::vector<std::string>& Labels);
  // The search's calibration lines on success, none otherwise.
  std::vector<std::string> FindTipDates(const std::vector<std::string>& Labels, bool& Success);

  // The file search (tip_dates_files.cpp): the taxon labels of a FASTA
  // file or of the one TAXA or CHARACTERS block of a NEXUS file, as
  // calibration lines; the data set that is open is not touched. Raises
  // "Input data file not found: <name>" and "unrecognized file format:
  // <extension>"; a file that cannot be read is logged.
  std::vector<std::string> FindTipDatesInFile(const std::string& FileName, bool& Success);
  void SetInputDataFile(const std::string& FileName);
  // Each label's line where it gives a date (TipDates grows; it is not
  // cleared first); a label without one is logged and fails the search.
  std::vector<std::string> TaxaLabelsToTipDateCalibrations(const std::vector<std::string>& Labels, bool& Success);

  int32_t NumberOfTipDates() const;
  std::vector<std::string> GetCalibrationStrings() const;
  // Every entry, absent ones as null, aligned with the labels; the dates
  // stay the finder's.
  std::vector<const TTipDate*> AssignTipDatesToList() const;
  const std::vector<std::unique_ptr<TTipDate>>& TipDates() const { return FTipDates; }
  void Clear() { FTipDates.clear(); }

  // The decimal year of "yyyy-mm-dd" (month and day may have one digit):
  // the calibration reader's conversion. Raises EConvertError for other
  // text or a day the month does not have.
  static long double SampleTimeStrToSampleTime(const std::string& Text);

  // One label under the current rule.
  bool ExtractTimeInfoFromLabel(const std::string& Label, uint16_t& Year, uint16_t& Month, uint16_t& Day);
  bool ExtractYearFromLabel(const std::string& Label, long double& Year);

  int32_t GetMinYear() const { return MinYear; }
  int32_t GetMaxYear() const { return MaxYear; }

  TStringList Log;
  TTipDateCancelFunc CheckCancel;

 private:
  bool IsValidYear(long double Value) const;
  long double Convert2DigitDate(long double Value) const;
  bool ParseNumber(const std::string& Text, long double& Value) const;
  bool YearFromFixed(const std::string& Label, bool Last, int32_t Width, long double& Year) const;
  bool YearAny4Or2(const std::string& Label, long double& Year);
  std::vector<std::string> NumberMatches(const std::string& Label) const;
  bool FindNthNumber(const std::string& Label, int32_t Nth, long double& Year) const;
  std::vector<long double> FindAllNumbers(const std::string& Label) const;
  bool FindNthFromLast(const std::string& Label, int32_t Nth, long double& Year) const;
  bool SubstringFromDelimiter(const std::string& Label, std::string& Text) const;
  bool YearUsingPosition(const std::string& Label, long double& Year) const;
  bool YearUsingDelimiter(const std::string& Label, long double& Year) const;
  std::string DatePattern() const;
  // The date pattern compiled once per format (compiling is far dearer
  // than a search, and a search runs per label).
  const std::regex& DateRegex() const;
  double ConvertStringToDate(const std::string& Text) const;
  bool DateUsingPosition(const std::string& Label, TTipDatePosition Position, double& Date) const;
  bool DateUsingDelimiter(const std::string& Label, double& Date) const;

  std::string DateFormat = "yyyy-mm-dd";
  std::string Delimiter;
  int32_t Digits = 0;
  int32_t MinYear = -2147483647;
  int32_t MaxYear = 0;
  int32_t FCurrentYear = 0;
  bool IsCalendarDate = false;
  TTipDateParseRule ParseRule = tdprAny4Or2;
  TTipDatePosition TipDatePosition = tdpBegin;
  bool UsingDelimiter = false;
  std::vector<std::unique_ptr<TTipDate>> FTipDates;
  std::string FInputDataFile;
  std::vector<std::string> FFour, FTwo;  // work lists of the automatic rule
  std::regex FNumber;
  mutable std::string FDatePattern;
  mutable std::regex FDateRegex;
};

}  // namespace zova
