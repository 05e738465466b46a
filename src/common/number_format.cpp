/*
 * Turns numbers into text and text into numbers with separators passed as arguments, then builds
 * fixed-width columns, rounding, step sizes and decimal-year dates on top. FloatToStr and
 * FormatExponent go through Decompose, which splits a rounded value into sign, digits and
 * exponent; FormatFixed prints directly and feeds the grouping, rounding and floating-point column
 * writers. Floating-point parsing runs through TryParse, where NormalizeNumberText checks and
 * rewrites the text before std::from_chars reads it. No state is shared between calls. The Try
 * readers leave the caller's variable untouched on failure, and callers rely on that when they try
 * several readings in turn.
 */
#include "common/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"

namespace zova {

namespace {

constexpr double ZeroTolerance = 1e-12;

// For non-finite values only: a finite one would come out as "INF". NaN is tested first because it
// compares false with 0 and would otherwise also end as "INF".
std::string SpecialText(long double Value) {
  if (std::isnan(Value)) return "NAN";
  return Value < 0 ? "-INF" : "INF";
}

// Text longer than Width is kept whole, never cut. The Width > 0 test comes before the conversion
// to size_t, so a zero or negative width means no padding instead of a huge count.
std::string PadLeft(std::string S, int32_t Width) {
  if (Width > 0 && static_cast<int64_t>(S.size()) < Width) S.insert(0, static_cast<size_t>(Width) - S.size(), ' ');
  return S;
}

std::string PadRight(std::string S, int32_t Width) {
  if (Width > 0 && static_cast<int64_t>(S.size()) < Width) S.append(static_cast<size_t>(Width) - S.size(), ' ');
  return S;
}

// The limit itself passes: 4095 is accepted, 4096 raises. Zero and negative widths pass too and
// simply lead to no padding.
void CheckWidth(int32_t Width, const char* Routine) {
  if (Width > MaxFixedWidth)
    RaiseErrorMessage(HC_Unexpected_Error, fmt::format("{} asked to write too long a string.", Routine));
}

// The decimal digits and exponent of Value rounded to Digits significant
// digits: Value = 0.d1d2d3... * 10^(Exp+1), i.e. d1.d2d3... * 10^Exp.
struct TDecimal {
  bool Negative = false;
  // Digits only, without sign or point: -123400 at 5 digits is Negative, "12340", Exp 5.
  std::string Digits;
  int32_t Exp = 0;
};

// Value must be finite and Digits at least 1; the callers see to both. Rounding happens in the
// formatted text, so a carry is already in the exponent: 9.996 at 3 digits prints as 1.00e+01 and
// gives "100" with Exp 1.
TDecimal Decompose(long double Value, int32_t Digits) {
  TDecimal d;
  const std::string s = fmt::format("{:.{}e}", Value, Digits - 1);  // e.g. -1.2340e+05
  size_t i = 0;
  if (s[i] == '-') {
    d.Negative = true;
    ++i;
  }
  for (; i < s.size() && s[i] != 'e'; ++i)
    if (s[i] >= '0' && s[i] <= '9') d.Digits += s[i];
  if (i < s.size()) {
    int32_t e = 0;
    const char* first = s.data() + i + 1;
    // std::from_chars accepts a leading "-" but not a "+", so the plus has to be skipped.
    if (*first == '+') ++first;
    std::from_chars(first, s.data() + s.size(), e);
    d.Exp = e;
  }
  return d;
}

long double Pow10(int32_t k) { return std::pow(10.0L, static_cast<long double>(k)); }

// Validates S as a number under the given separators (a sign, digits with an
// optional fraction, an optional exponent; no "nan" or "inf") and hands back
// the text with "." as decimal point and no "+" sign, ready for from_chars.
bool NormalizeNumberText(std::string_view S, char DecimalSeparator, char ThousandSeparator, std::string& Out,
                         int32_t& EffectiveExponent) {
  // Equal separators switch this test off, so a caller can pass "," for both to read "1,5" as 1.5.
  // With the defaults "1,234" is refused, not read as 1234.
  if (ThousandSeparator != DecimalSeparator && S.find(ThousandSeparator) != std::string_view::npos) return false;
  if (DecimalSeparator != '.' && S.find('.') != std::string_view::npos) return false;
  const std::string_view t = TrimView(S);
  Out.clear();
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  }
  if (negative) Out += '-';
  int32_t intDigits = 0;
  int32_t fracDigits = 0;
  // The units digit is position 1, tens 2, the first decimal 0, the second -1. The minimum value
  // means that no non-zero digit has been seen yet.
  int32_t firstNonZero = std::numeric_limits<int32_t>::min();  // position relative to the point
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++intDigits) Out += t[i];
  // Indexes from the end of Out because a "-" may stand in front. For "-0042" the first non-zero
  // digit is found at k = 2, which gives position 2.
  for (int32_t k = 0; k < intDigits; ++k)
    if (Out[Out.size() - static_cast<size_t>(intDigits - k)] != '0') {
      firstNonZero = intDigits - k;
      break;
    }
  if (i < t.size() && t[i] == DecimalSeparator) {
    Out += '.';
    ++i;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      ++fracDigits;
      if (firstNonZero == std::numeric_limits<int32_t>::min() && t[i] != '0') firstNonZero = 1 - fracDigits;
      Out += t[i];
    }
  }
  // Refuses "", "-" and ".", while "5." and ".5" pass because one digit on either side is enough.
  if (intDigits + fracDigits == 0) return false;
  int32_t exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    Out += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
      if (t[i] == '-') Out += '-';
      ++i;
    }
    const size_t start = i;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) Out += t[i];
    if (i == start) return false;
    const std::string_view expText = t.substr(start, i - start);
    int64_t e = 0;
    const auto r = std::from_chars(expText.data(), expText.data() + expText.size(), e);
    // The text holds digits only, so the one possible failure is overflow. The cap keeps the
    // exponent and its negation within int32_t.
    if (r.ec != std::errc()) e = 1'000'000'000;  // absurdly long exponent
    e = std::min<int64_t>(e, 1'000'000'000);
    // The sign is read back from Out, where only a minus was copied; a plus was dropped.
    exponent = static_cast<int32_t>(Out[Out.find('e') + 1] == '-' ? -e : e);
  }
  if (i != t.size()) return false;
  // Estimates the size of the value without computing it: "0.05e3" gives -1 + 3 = 2, the two
  // integer digits of 50. Above 0 the value is at least 1. A text of zeros gives 0. The sum is
  // made in 64 bits and clamped so it cannot overflow.
  EffectiveExponent =
      firstNonZero == std::numeric_limits<int32_t>::min()
          ? 0
          : static_cast<int32_t>(std::clamp<int64_t>(int64_t{firstNonZero} + exponent, -2'000'000'000, 2'000'000'000));
  return true;
}

template <class T>
bool TryParse(std::string_view S, T& Value, char DecimalSeparator, char ThousandSeparator) {
  std::string text;
  int32_t effExp = 0;
  if (!NormalizeNumberText(S, DecimalSeparator, ThousandSeparator, text, effExp)) return false;
  T v{};
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ptr != text.data() + text.size()) return false;
  // std::from_chars reports overflow and underflow with the same code and leaves v unset, so the
  // estimated exponent tells them apart. For a double, "1e400" has 401 and fails, while "1e-400"
  // has -399 and becomes zero, with its minus sign kept.
  if (r.ec == std::errc::result_out_of_range) {
    if (effExp > 0) return false;       // too large for the type
    v = text[0] == '-' ? -T(0) : T(0);  // too small: zero
  } else if (r.ec != std::errc()) {
    return false;
  }
  Value = v;
  return true;
}

template <class T>
bool TryParseInt(std::string_view S, T& Value) {
  std::string_view t = TrimView(S);
  if (!t.empty() && t[0] == '+') {
    t.remove_prefix(1);
    // Once the plus is gone, std::from_chars would accept the rest of "+-5" as -5.
    if (!t.empty() && t[0] == '-') return false;
  }
  if (t.empty()) return false;
  T v{};
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v, 10);
  // Fails on values out of range for T as well as on trailing characters such as in "12x".
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
  Value = v;
  return true;
}

}  // namespace

// ---- Basic conversions ----

std::string FloatToStr(long double Value) {
  if (!std::isfinite(Value)) return SpecialText(Value);
  // Also catches negative zero, which would otherwise print with a minus sign.
  if (Value == 0) return "0";
  TDecimal d = Decompose(Value, 15);
  while (d.Digits.size() > 1 && d.Digits.back() == '0') d.Digits.pop_back();
  std::string r = d.Negative ? "-" : "";
  const auto n = static_cast<int32_t>(d.Digits.size());
  // 1E-5 still prints as 0.00001, and 1E15 is the first power of ten to take the exponent form.
  if (d.Exp >= -5 && d.Exp < 15) {
    if (d.Exp >= 0) {
      // 1200 has digits "12" and Exp 3, so intLen is 4 and two zeros are appended. 12.5 has digits
      // "125" and Exp 1, so the point goes after two digits.
      const int32_t intLen = d.Exp + 1;
      if (n <= intLen) {
        r += d.Digits;
        r.append(static_cast<size_t>(intLen - n), '0');
      } else {
        r.append(d.Digits, 0, static_cast<size_t>(intLen));
        r += '.';
        r.append(d.Digits, static_cast<size_t>(intLen));
      }
    } else {
      r += "0.";
      // 0.00123 has digits "123" and Exp -3, so two zeros follow the point.
      r.append(static_cast<size_t>(-d.Exp - 1), '0');
      r += d.Digits;
    }
    return r;
  }
  r += d.Digits[0];
  if (n > 1) {
    r += '.';
    r.append(d.Digits, 1);
  }
  r += fmt::format("E{}", d.Exp);
  return r;
}

std::string FormatFixed(long double Value, int32_t Decimals) {
  if (!std::isfinite(Value)) return SpecialText(Value);
  // std::to_chars, not fmt: fmt 9 misprints small long doubles in fixed form
  // (0.00005 with 3 decimals came out as 0.0000500000000000000000006).
  const int precision = std::clamp(Decimals, 0, 60);
  // Enough for ordinary values; std::to_chars reports an error when the text does not fit, and the
  // large buffer is then allocated.
  char small[128];
  auto r = std::to_chars(small, small + sizeof small, Value, std::chars_format::fixed, precision);
  if (r.ec == std::errc()) return std::string(small, r.ptr);
  std::string big(5100, '\0');  // room for the largest extended value in full
  r = std::to_chars(big.data(), big.data() + big.size(), Value, std::chars_format::fixed, precision);
  // Cuts the buffer to the text written, or to an empty string if the conversion still failed.
  big.resize(r.ec == std::errc() ? static_cast<size_t>(r.ptr - big.data()) : 0);
  return big;
}

std::string FormatExponent(long double Value, int32_t Digits) {
  if (!std::isfinite(Value)) return SpecialText(Value);
  // The lower bound matters to Decompose, which asks for Digits - 1 decimals.
  Digits = std::clamp(Digits, 1, 40);
  const TDecimal d = Decompose(Value, Digits);
  std::string r = d.Negative ? "-" : "";
  r += d.Digits[0];
  if (d.Digits.size() > 1) {
    r += '.';
    r.append(d.Digits, 1);
  }
  // The sign is written separately because zero padding to three places would count a minus: -7
  // would give "-07" instead of "-007".
  r += fmt::format("E{}{:03}", d.Exp < 0 ? '-' : '+', d.Exp < 0 ? -d.Exp : d.Exp);
  return r;
}

std::string FormatFloatN(long double Value, int32_t Decimals) {
  const std::string fixed = FormatFixed(Value, Decimals);
  if (!std::isfinite(Value)) return fixed;
  // The sign is left out of the digit count; otherwise -123456 would get a comma right after the
  // minus.
  const size_t start = fixed[0] == '-' ? 1 : 0;
  size_t intEnd = fixed.find('.');
  if (intEnd == std::string::npos) intEnd = fixed.size();
  std::string r(fixed, 0, start);
  const size_t intLen = intEnd - start;
  for (size_t k = 0; k < intLen; ++k) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one with 6 left
    // and one with 3 left. The k > 0 test prevents a leading comma in 123456.
    if (k > 0 && (intLen - k) % 3 == 0) r += ',';
    r += fixed[start + k];
  }
  r.append(fixed, intEnd);
  return r;
}

bool TryStrToFloat(std::string_view S, long double& Value, char DecimalSeparator, char ThousandSeparator) {
  return TryParse(S, Value, DecimalSeparator, ThousandSeparator);
}

// Parses straight into a double, so rounding happens once and the range limits are those of
// double.
bool TryStrToFloat(std::string_view S, double& Value, char DecimalSeparator, char ThousandSeparator) {
  return TryParse(S, Value, DecimalSeparator, ThousandSeparator);
}

long double StrToFloat(std::string_view S) {
  long double v = 0;
  if (!TryStrToFloat(S, v)) throw EConvertError(fmt::format("'{}' is not a valid floating point value", S));
  return v;
}

bool TryStrToInt(std::string_view S, int32_t& Value) { return TryParseInt(S, Value); }

bool TryStrToInt64(std::string_view S, int64_t& Value) { return TryParseInt(S, Value); }

int32_t StrToInt(std::string_view S) {
  int32_t v = 0;
  if (!TryStrToInt(S, v)) throw EConvertError(fmt::format("'{}' is not a valid integer value", S));
  return v;
}

int64_t StrToInt64(std::string_view S) {
  int64_t v = 0;
  if (!TryStrToInt64(S, v)) throw EConvertError(fmt::format("'{}' is not a valid integer value", S));
  return v;
}

// ---- Fixed-width columns ----

std::string IntToStrWidth(int64_t Value, int32_t Width) {
  CheckWidth(Width, "IntToStrWidth");
  return PadLeft(fmt::format("{}", Value), Width);
}

std::string NegIntToStrWidth(int64_t Value, int32_t Width) {
  CheckWidth(Width, "NegIntToStrWidth");
  // Negates in unsigned arithmetic, since the smallest int64_t has no positive counterpart.
  const uint64_t magnitude = Value < 0 ? uint64_t{0} - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
  // The sign takes the first column and the number is right-aligned in the rest: -42 in width 6 is
  // "-   42".
  return (Value < 0 ? "-" : " ") + PadLeft(fmt::format("{}", magnitude), Width - 1);
}

std::string WriteIntToStrWidth(int64_t Value, int32_t Width, int64_t MinValid) {
  CheckWidth(Width, "WriteIntToStrWidth");
  // The marker is left-aligned, unlike the numbers. A value equal to MinValid is still printed.
  if (Value < MinValid) return PadRight("n/c", Width);
  return NegIntToStrWidth(Value, Width);
}

std::string FloatToStrWidth(double Value, int32_t Width, int32_t Decimals) {
  CheckWidth(Width, "FloatToStrWidth");
  return PadLeft(FormatFixed(Value, Decimals), Width);
}

std::string NegFloatToStrWidth(double Value, int32_t Width, int32_t Decimals) {
  CheckWidth(Width, "NegFloatToStrWidth");
  const bool minus = Value < 0 || std::isnan(Value);
  // The sign column already shows the minus, so the magnitude is passed on; this also keeps
  // negative zero from printing a second sign.
  return (minus ? "-" : " ") + FloatToStrWidth(std::fabs(Value), Width - 1, Decimals);
}

std::string WriteFloatToStrWidth(double Value, int32_t Width, int32_t Decimals, double MinValid) {
  CheckWidth(Width, "WriteFloatToStrWidth");
  // Comparisons with NaN are false, so without the explicit tests a NaN value or limit would pass
  // as valid.
  if (std::isnan(Value) || std::isnan(MinValid) || Value < MinValid) return PadRight("n/c", Width);
  return NegFloatToStrWidth(Value, Width, Decimals);
}

std::string BuildNumberFormat(int32_t Decimals) {
  if (Decimals <= 0) return "0";
  return "0." + std::string(static_cast<size_t>(Decimals), '0');
}

// ---- Rounding and compact forms ----

double FloatToPrecision(double Value, int32_t Decimals) {
  double v = 0;
  // Rounds by printing and reading back: 3.14159 with 2 decimals goes through "3.14". "NAN" and
  // "INF" do not parse, so those values come back unchanged.
  return TryStrToFloat(FormatFixed(Value, Decimals), v) ? v : Value;
}

std::string StrToStrPrecision(std::string_view S, int32_t Decimals) {
  double v = 0;
  if (!TryStrToFloat(S, v)) return std::string(S);
  // Trailing zeros are not kept: "2.5000" with 2 decimals gives "2.5".
  return FloatToStr(FloatToPrecision(v, Decimals));
}

std::string FloatToStrPrecision(double Value, int32_t Decimals) {
  std::string s = FloatToStr(Value);
  // Zeros appended to an exponent form would change the exponent, and the special texts have no
  // decimals.
  if (!std::isfinite(Value) || s.find('E') != std::string::npos) return s;
  size_t dot = s.find('.');
  if (dot == std::string::npos) {
    if (Decimals <= 0) return s;
    // Zeros without a point would multiply the number.
    s += '.';
    dot = s.size() - 1;
  }
  const size_t have = s.size() - dot - 1;
  // Only lengthens, never rounds: 1.23456 with 2 decimals keeps all its digits.
  if (Decimals > 0 && have < static_cast<size_t>(Decimals)) s.append(static_cast<size_t>(Decimals) - have, '0');
  return s;
}

std::string FloatToStrNP(long double Value) {
  std::string s = FormatFixed(Value, 5);
  if (!std::isfinite(Value)) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (s.size() == 2) s.resize(1);
  return s;
}

std::string FormatDoubleSafe(double Value, int32_t Decimals, int32_t Width, bool AllowNaN) {
  if (std::isnan(Value)) {
    if (AllowNaN) return "NAN";
    throw EZovaError("A calculated value is NAN (Not a Number)");
  }
  // Limits the width quietly, whereas the column writers raise.
  Width = std::min(Width, MaxFixedWidth);
  const std::string text = PadLeft(FormatFixed(Value, std::max(Decimals, 0)), Width);
  double back = 0;
  // Judges the text as a reader would see it. "INF" does not parse and is returned as it is.
  if (!TryStrToFloat(text, back) || !std::isfinite(back)) return text;
  // 0.00001234 with 4 decimals prints as 0.0000, so 1.23E-005 is returned instead. An exact zero
  // takes this path as well and gives 0.00E+000.
  if (std::fabs(back) <= 1e-6) return PadLeft(FormatExponent(Value, 3), Width);
  return text;
}

// ---- Parsing ----

int32_t StrToIntWithInvalid(std::string_view S, int32_t Invalid) {
  int32_t v = 0;
  return TryStrToInt(S, v) ? v : Invalid;
}

double StrToFloatWithInvalid(std::string_view S, double Invalid) {
  double v = 0;
  return TryStrToFloat(S, v) ? v : Invalid;
}

double StringToFloatRegardlessOfLocale(std::string_view S) {
  double v = 0;
  if (TryStrToFloat(S, v, '.', ',')) return v;
  // A lone comma is a decimal point here, so "1,234" gives 1.234. A text with both separators,
  // such as "1,234.5", fails both readings and raises.
  if (TryStrToFloat(S, v, ',', ',')) return v;
  throw EConvertError(fmt::format("'{}' is not a valid floating point value", S));
}

std::string NormalizeFloatString(std::string_view S) {
  long double v = 0;
  const std::string noCommas = ReplaceAll(S, ",", "");
  const std::string noPoints = ReplaceAll(S, ".", "");
  // The order decides ambiguous texts: a single separator is tried as the decimal point before any
  // is removed as grouping. "1,234" gives 1.234, "1,234.5" succeeds once commas are gone as
  // 1234.5, and "1.234.567" only once points are gone as 1234567.
  if (TryStrToFloat(S, v, '.', ',') || TryStrToFloat(S, v, ',', '.') || TryStrToFloat(noCommas, v, '.', ',') ||
      TryStrToFloat(noPoints, v, '.', ','))
    return FloatToStr(static_cast<double>(v));
  throw EConvertError(fmt::format("Unable to interpret \"{}\" as a floating-point number.", S));
}

// ---- Steps, dates and the command line ----

double CalculateIncrement(long double MaxValue) {
  // Narrowing to float lifts values a hair below a threshold onto it: 49.99999999 becomes 50 and
  // gets step 5.
  const double v = static_cast<float>(MaxValue);
  // Thresholds run from high to low and the first match wins: 250 gives 10, 75 gives 5, 20 gives
  // 2.
  if (v >= 1000 - ZeroTolerance) return 100;
  if (v >= 100 - ZeroTolerance) return 10;
  if (v >= 50 - ZeroTolerance) return 5;
  if (v >= 10 - ZeroTolerance) return 2;
  if (v >= 1 - ZeroTolerance) return 1;
  if (v < -ZeroTolerance) return 0.1;
  const std::string text = fmt::format("{:.20f}", v);
  const size_t dot = text.find('.');
  if (dot == std::string::npos || dot + 1 == text.size()) return 0.01;
  int32_t zeros = 0;
  for (size_t i = dot + 1; i < text.size() && text[i] == '0'; ++i) ++zeros;
  return static_cast<double>(Pow10(-zeros));
}

TDateTime FloatTimeToDateTime(long double DecimalYear) {
  if (static_cast<float>(DecimalYear) <= ZeroTolerance) return MinDateTime;
  const long double whole = std::trunc(DecimalYear);
  // Tests the whole part, so 9999.5 is still accepted.
  if (whole > 9999) throw EConvertError("Invalid argument to date encode");
  const auto year = static_cast<int32_t>(whole);
  const int32_t daysInYear = DaysInAYear(year);
  // Halves go to the even neighbour (the default rounding mode).
  long double day = std::nearbyint((DecimalYear - whole) * daysInYear);
  // The start of a year rounds to day 0, which does not exist, so it becomes day 1. 2020.5 gives
  // 0.5 * 366 = 183, the 1st of July.
  day = std::clamp<long double>(day, 1, daysInYear);
  return EncodeDateDay(year, static_cast<int32_t>(day));
}

std::string FloatTimeToDateString(long double DecimalYear, std::string_view DateFormat) {
  if (DecimalYear > 1 + ZeroTolerance) return FormatDateTime(DateFormat, FloatTimeToDateTime(DecimalYear));
  // Years up to 1 are shown as a plain whole number, cut towards zero: -500.7 gives "-500".
  return fmt::format("{}", static_cast<int64_t>(std::trunc(DecimalYear)));
}

int64_t VcdtDaysElapsed(long double DecimalYear1, long double DecimalYear2) {
  try {
    if (!std::isfinite(DecimalYear1) || !std::isfinite(DecimalYear2)) return -1;
    const bool neg1 = DecimalYear1 < -ZeroTolerance;
    const bool neg2 = DecimalYear2 < -ZeroTolerance;
    // The calendar route is open only when neither year is negative, as FloatTimeToDateTime would
    // turn every negative year into the same MinDateTime.
    if (!neg1 && !neg2) return DaysBetween(FloatTimeToDateTime(DecimalYear1), FloatTimeToDateTime(DecimalYear2));
    // Years before the common era: whole years of 365.25 days plus the signed fractions.
    const long double hi = std::max(DecimalYear1, DecimalYear2);
    const long double lo = std::min(DecimalYear1, DecimalYear2);
    const long double hiWhole = std::trunc(hi);
    const long double loWhole = std::trunc(lo);
    // For 10 and -5 this is 15 * 365.25 = 5478.75, which the return rounds to 5479 days.
    const long double days = (hiWhole - loWhole) * 365.25L + std::nearbyint((hi - hiWhole) * 365.25L) -
                             std::nearbyint((lo - loWhole) * 365.25L);
    return static_cast<int64_t>(std::fabs(std::nearbyint(days)));
  } catch (...) {
    // Turns errors from forming a date, such as a year above 9999, into the -1 result.
    return -1;
  }
}

std::string CommandLineStr() { return Trim(CommandLineText()); }

}  // namespace zova
