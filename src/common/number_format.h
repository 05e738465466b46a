#pragma once
// Number texts: fixed-width columns with an "n/c" marker, rounding, the safe
// results-table formatter, lenient parsing, round step sizes, decimal years as
// dates. Nothing here depends on the locale: texts use "." as the decimal
// separator and "," for grouping; readers accept either separator where noted.

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "common/date_time.h"

namespace zova {

// Fixed-width writers refuse widths above this.
inline constexpr int32_t MaxFixedWidth = 4095;

// ---- Basic conversions ----
// The shortest text of Value with at most 15 significant digits: fixed
// notation from 1E-5 up to 15 integer digits, else "1.5E20" / "1E-7" form;
// "NAN", "INF", "-INF" for the special values.
std::string FloatToStr(long double Value);
// Fixed notation with Decimals decimals ("NAN", "INF", "-INF" as above).
std::string FormatFixed(long double Value, int32_t Decimals);
// Exponent form with Digits significant digits, an upper-case "E", the
// exponent's sign and at least three exponent digits: 1.23E-007.
std::string FormatExponent(long double Value, int32_t Digits);
// Fixed notation with "," between thousands: the "%.Nn" form (1,234,567.89).
std::string FormatFloatN(long double Value, int32_t Decimals);

// For fmt: fmt::format("{:>12}", FloatN(x, 2)) writes FormatFloatN(x, 2)
// with the usual width and alignment.
struct TFloatN {
  long double Value;
  int32_t Decimals;
};
inline TFloatN FloatN(long double Value, int32_t Decimals) { return {Value, Decimals}; }

// Reads a whole number text (trimmed): optional sign, digits with an optional
// fraction, optional exponent; nothing else ("NAN", "INF" are no numbers). A text
// holding ThousandSeparator is refused (unless it equals DecimalSeparator);
// with a DecimalSeparator other than ".", a text holding "." is refused.
bool TryStrToFloat(std::string_view S, long double& Value, char DecimalSeparator = '.', char ThousandSeparator = ',');
bool TryStrToFloat(std::string_view S, double& Value, char DecimalSeparator = '.', char ThousandSeparator = ',');
// Raises EConvertError ("'S' is not a valid floating point value").
long double StrToFloat(std::string_view S);
// Decimal integers with an optional sign, surrounding blanks allowed.
bool TryStrToInt(std::string_view S, int32_t& Value);
bool TryStrToInt64(std::string_view S, int64_t& Value);
// Raises EConvertError ("'S' is not a valid integer value").
int32_t StrToInt(std::string_view S);
int64_t StrToInt64(std::string_view S);

// ---- Fixed-width columns ----
// These raise through RaiseErrorMessage (code 4523) for widths above 4095.
std::string IntToStrWidth(int64_t Value, int32_t Width);
std::string NegIntToStrWidth(int64_t Value, int32_t Width);
std::string WriteIntToStrWidth(int64_t Value, int32_t Width, int64_t MinValid);
std::string FloatToStrWidth(double Value, int32_t Width, int32_t Decimals);
std::string NegFloatToStrWidth(double Value, int32_t Width, int32_t Decimals);
std::string WriteFloatToStrWidth(double Value, int32_t Width, int32_t Decimals, double MinValid);
// "0", or "0." and Decimals zeros.
std::string BuildNumberFormat(int32_t Decimals);

// ---- Rounding and compact forms ----
double FloatToPrecision(double Value, int32_t Decimals);
std::string StrToStrPrecision(std::string_view S, int32_t Decimals);
// The shortest text of Value with zeros appended until at least Decimals
// digits follow the decimal point (a point is added when there is none;
// exponent forms are left as they are).
std::string FloatToStrPrecision(double Value, int32_t Decimals);
// Five decimals, trailing zeros removed; "1." becomes "1".
std::string FloatToStrNP(long double Value);
// The results-table formatter: "%W.Df", switching to "%W.3e" exponent form
// when the fixed text would read as zero (within 1e-6). NaN gives "NAN" with
// AllowNaN, else raises EZovaError.
std::string FormatDoubleSafe(double Value, int32_t Decimals, int32_t Width, bool AllowNaN = true);
inline std::string FDS(double Value, int32_t Decimals, int32_t Width, bool AllowNaN = true) {
  return FormatDoubleSafe(Value, Decimals, Width, AllowNaN);
}

// ---- Parsing ----
int32_t StrToIntWithInvalid(std::string_view S, int32_t Invalid);
double StrToFloatWithInvalid(std::string_view S, double Invalid);
// Default settings, then "." as decimal, then ","; raises EConvertError.
double StringToFloatRegardlessOfLocale(std::string_view S);
// Reads S whichever separators it uses and returns the shortest text of the
// number; raises EConvertError ("Unable to interpret "S" as a floating-point number.").
std::string NormalizeFloatString(std::string_view S);

// ---- Steps, dates and the command line ----
// A round step for a numeric control whose range ends at MaxValue.
double CalculateIncrement(long double MaxValue);
// 2020.5 gives 1 July 2020; 0 or less gives MinDateTime; year 0 raises EConvertError.
TDateTime FloatTimeToDateTime(long double DecimalYear);
std::string FloatTimeToDateString(long double DecimalYear, std::string_view DateFormat);
// Days between two decimal years whatever their order; -1 when a date cannot be formed.
int64_t VcdtDaysElapsed(long double DecimalYear1, long double DecimalYear2);
// The program path and its arguments joined by blanks.
std::string CommandLineStr();

}  // namespace zova

template <>
struct fmt::formatter<zova::TFloatN> : fmt::formatter<std::string_view> {
  template <class FormatContext>
  auto format(const zova::TFloatN& v, FormatContext& ctx) const {
    const std::string s = zova::FormatFloatN(v.Value, v.Decimals);
    return fmt::formatter<std::string_view>::format(std::string_view(s), ctx);
  }
};
