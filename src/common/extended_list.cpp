/*
 * Keeps values in a vector and computes means, variances, medians and quantiles over them, with
 * index checks that raise EZovaError. Equality tests on extended values go through
 * CompareExtendedVals and its tolerance, while sorting uses an exact order. The mean and variance
 * functions leave the list alone; the median and quantile functions may sort, replace or thin out
 * FItems, so list order should not be relied on after them. The single-precision list at the end
 * shares only the index error and compares exactly.
 */
#include "common/extended_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/number_format.h"

namespace zova {

namespace {

// Strict weak order for std::sort: ascending, not-a-number values last. An
// exact order is also an ascending order under the tolerance comparison.
bool SortLess(long double A, long double B) {
  // These tests must come before the comparison: a plain < with NaN is not a valid order, and
  // std::sort has undefined behaviour without one. Two NaNs count as equivalent. The tolerance
  // would not do here either, because it is not transitive: 0 matches 0.8e-12 and that matches
  // 1.6e-12, but 0 does not match 1.6e-12.
  if (std::isnan(A)) return false;
  if (std::isnan(B)) return true;
  return A < B;
}

[[noreturn]] void RaiseIndexError(int32_t Index) {
  throw EZovaError(fmt::format("List index ({}) out of bounds", Index));
}

// Formats Value by a format holding exactly one floating-point conversion,
// %[-][0][width][.precision](f|n|e|g), read as the program's format texts
// always were: "n" is "f" with thousands separators, the "e" precision counts
// significant digits and its exponent has three digits. Never depends on the
// locale.
std::string FormatNumber(const std::string& NumberFormat, long double Value) {
  std::string out;
  bool converted = false;
  const size_t len = NumberFormat.size();
  for (size_t i = 0; i < len; ++i) {
    const char c = NumberFormat[i];
    if (c != '%') {
      out += c;
      continue;
    }
    // A doubled percent sign is literal text and does not count as the one allowed conversion.
    if (i + 1 < len && NumberFormat[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    if (converted) throw EConvertError("Invalid number format: " + NumberFormat);
    size_t j = i + 1;
    bool leftAlign = false, zeroPad = false;
    while (j < len && (NumberFormat[j] == '-' || NumberFormat[j] == '0')) {
      if (NumberFormat[j] == '-')
        leftAlign = true;
      else
        zeroPad = true;
      ++j;
    }
    int width = 0;
    // The bound keeps width from overflowing. In "%12345f" the loop stops at 1234, the 5 is then
    // taken as the conversion letter, and the format is rejected.
    while (j < len && std::isdigit(static_cast<unsigned char>(NumberFormat[j])) && width < 1000)
      width = width * 10 + (NumberFormat[j++] - '0');
    // -1 marks a missing precision, which differs from an empty one: "%f" gives two decimals,
    // "%.f" none.
    int precision = -1;
    if (j < len && NumberFormat[j] == '.') {
      ++j;
      precision = 0;
      while (j < len && std::isdigit(static_cast<unsigned char>(NumberFormat[j])) && precision < 100)
        precision = precision * 10 + (NumberFormat[j++] - '0');
    }
    if (j >= len) throw EConvertError("Invalid number format: " + NumberFormat);
    const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(NumberFormat[j])));
    const double v = static_cast<double>(Value);
    std::string text;
    switch (kind) {
      case 'f':
        text = FormatFixed(Value, precision < 0 ? 2 : precision);
        break;
      case 'n':
        text = FormatFloatN(Value, precision < 0 ? 2 : precision);
        break;
      case 'e':
        // The precision counts significant digits: "%.3e" of 1234.5 is 1.23E+003.
        text = FormatExponent(Value, precision < 1 ? 15 : precision);
        break;
      case 'g':
        text = precision < 0 ? fmt::format("{:g}", v) : fmt::format("{:.{}g}", v, precision);
        break;
      default:
        throw EConvertError("Invalid number format: " + NumberFormat);
    }
    // Left alignment wins over zero padding. Zeros go after a minus sign, so "%08.2f" turns
    // "-1.50" into "-0001.50"; infinities and NaN are padded with spaces instead.
    if (static_cast<int>(text.size()) < width) {
      const size_t pad = static_cast<size_t>(width) - text.size();
      if (leftAlign)
        text.append(pad, ' ');
      else if (zeroPad && std::isfinite(v))
        text.insert(text[0] == '-' ? 1 : 0, pad, '0');
      else
        text.insert(0, pad, ' ');
    }
    out += text;
    converted = true;
    // Leaves i on the conversion letter; the loop's own increment then steps to the text after it.
    i = j;
  }
  if (!converted) throw EConvertError("Invalid number format: " + NumberFormat);
  return out;
}

}  // namespace

// The tolerance is absolute, not relative to the size of the values: 1e-13 and 5e-13 compare as
// equal. With a NaN both comparisons below are false, so the result is 1, and callers that must
// not count NaN have to test for it themselves.
int CompareExtendedVals(long double A, long double B) {
  if (std::fabs(A - B) <= ExtendedListTolerance) return 0;
  return A < B ? -1 : 1;
}

int CompareExtendedVals(const long double* A, const long double* B) {
  if (!A) return B ? -1 : 0;
  if (!B) return 1;
  return CompareExtendedVals(*A, *B);
}

long double TExtendedList::GetItem(int32_t Index) const {
  if (Index < 0 || Index >= Count()) RaiseIndexError(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TExtendedList::SetItem(int32_t Index, long double Value) {
  if (Index < 0 || Index >= Count()) RaiseIndexError(Index);
  FItems[static_cast<size_t>(Index)] = Value;
}

void TExtendedList::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count()) RaiseIndexError(Index);
  FItems.erase(FItems.begin() + Index);
}

void TExtendedList::AddValues(const TExtendedList& Other) {
  // Inserting a vector's own range into itself is undefined, since growth can move the elements
  // being read; the copy makes appending a list to itself double it.
  const std::vector<long double> values = Other.FItems;  // Other may be this list
  FItems.insert(FItems.end(), values.begin(), values.end());
}

void TExtendedList::GetValues(TExtendedList& Target) const {
  // Same hazard as in AddValues, but the copy is made only when the target is this list.
  if (&Target == this) {
    const std::vector<long double> values = FItems;
    Target.FItems.insert(Target.FItems.end(), values.begin(), values.end());
    return;
  }
  Target.FItems.insert(Target.FItems.end(), FItems.begin(), FItems.end());
}

void TExtendedList::GetValues(std::vector<long double>& Values) const {
  if (FItems.empty()) return;
  Values = FItems;
}

bool TExtendedList::HasDistinctValues() const {
  // One pass that stops at the first difference: 2, 2, 3 is decided at the second pair. A NaN
  // beside another value counts as a difference, which sends the variance functions on to their
  // finiteness checks.
  for (size_t i = 1; i < FItems.size(); ++i)
    if (CompareExtendedVals(FItems[i - 1], FItems[i]) != 0) return true;
  return false;
}

long double TExtendedList::GetMean() const { return GetMean(FItems); }

long double TExtendedList::GetMean(const std::vector<long double>& Values) {
  if (Values.empty()) return 0;
  if (Values.size() == 1) return Values[0];
  long double sum = 0;
  for (long double v : Values) sum += v;
  return sum / static_cast<long double>(Values.size());
}

bool TExtendedList::CalcMeanAndVariance(long double& Mean, long double& Variance) const {
  const size_t n = FItems.size();
  if (n == 0) {
    Mean = 0;
    Variance = 0;
    return true;
  }
  if (n == 1) {
    Mean = FItems[0];
    Variance = 0;
    return true;
  }
  // Yields exactly 0 for equal values instead of a tiny rounding remainder.
  if (!HasDistinctValues()) {
    Mean = GetMean();
    Variance = 0;
    return true;
  }
  long double sum = 0;
  for (long double v : FItems) sum += v;
  const long double mean = sum / static_cast<long double>(n);
  Mean = mean;
  // Mean is already assigned at this point but Variance is not; GetVariance and GetStdDev depend
  // on that to recognise a failure.
  if (!std::isfinite(mean)) return false;
  // Deviations from the mean rather than the sum of squares: the same quantity
  // without the cancellation that makes the one-pass form go negative.
  long double ss = 0;
  for (long double v : FItems) ss += (v - mean) * (v - mean);
  // For 1, 2, 3, 4 the mean is 2.5 and the squared deviations add up to 5, so the variance is 5 /
  // 3; CalcMeanAndMeanSqErr divides the same 5 by 4 and gives 1.25.
  const long double variance = ss / static_cast<long double>(n - 1);
  if (!std::isfinite(variance)) return false;
  Variance = variance;
  return true;
}

bool TExtendedList::CalcMeanAndMeanSqErr(long double& Mean, long double& MeanSqErr) const {
  const size_t n = FItems.size();
  if (n == 0) {
    Mean = 0;
    MeanSqErr = 0;
    return true;
  }
  if (n == 1) {
    Mean = FItems[0];
    MeanSqErr = 0;
    return true;
  }
  Mean = GetMean();
  if (!HasDistinctValues()) {
    MeanSqErr = 0;
    return true;
  }
  // On failure Mean holds the non-finite value and MeanSqErr keeps what the caller had put there.
  if (!std::isfinite(Mean)) return false;
  long double ss = 0;
  for (long double v : FItems) ss += (v - Mean) * (v - Mean);
  const long double mse = ss / static_cast<long double>(n);
  if (!std::isfinite(mse)) return false;
  MeanSqErr = mse;
  return true;
}

bool TExtendedList::CalcMeanSeqErr(long double& MeanSqErr) const {
  long double mean = 0;
  return CalcMeanAndMeanSqErr(mean, MeanSqErr);
}

long double TExtendedList::GetVariance() const {
  // The result of the call is not looked at; the preset -1 survives a failed computation and is
  // what the caller then receives.
  long double mean = -1.0L, variance = -1.0L;
  CalcMeanAndVariance(mean, variance);
  return variance;
}

long double TExtendedList::GetStdDev() const {
  long double mean = -1.0L, variance = -1.0L;
  CalcMeanAndVariance(mean, variance);
  // A sum of squares cannot be negative, so only the preset -1 gets here.
  if (CompareExtendedVals(variance, 0.0L) < 0)
    throw EZovaError("Application error - invalid variance cannot be negative but got " + FormatExponent(variance, 3));
  // The tolerance applies to the variance, not its root: a variance of 1e-14 returns 0 although
  // its root is 1e-7.
  if (CompareExtendedVals(variance, 0.0L) == 0) return 0;
  return std::sqrt(variance);
}

double TExtendedList::GetProportionGTE(long double X) const {
  if (FItems.empty()) return 0;
  int64_t count = 0;
  for (long double v : FItems)
    if (CompareExtendedVals(v, X) >= 0 && !std::isnan(v)) ++count;
  return static_cast<double>(count) / static_cast<double>(FItems.size()) * 100.0;
}

void TExtendedList::Sort() { std::sort(FItems.begin(), FItems.end(), SortLess); }

// Needs a sorted list with at least one value: for n = 0 the index n / 2 - 1 would wrap around.
// Four values average the items at 1 and 2; five take the item at 2.
long double TExtendedList::MedianOfSorted() const {
  const size_t n = FItems.size();
  if (n % 2 == 1) return FItems[n / 2];
  return (FItems[n / 2 - 1] + FItems[n / 2]) / 2;
}

long double TExtendedList::GetMedian() {
  const size_t n = FItems.size();
  if (n == 0) return 0;
  if (n == 1) return FItems[0];
  // The average of two values does not depend on their order, so the list stays unsorted.
  if (n == 2) return (FItems[0] + FItems[1]) / 2;
  Sort();
  return MedianOfSorted();
}

long double TExtendedList::GetMedianValue(const std::vector<long double>& Values) {
  if (Values.empty()) return 0;
  // Returns before the assignment, so for zero or one value the list keeps its former contents.
  if (Values.size() == 1) return Values[0];
  FItems = Values;
  Sort();
  return MedianOfSorted();
}

long double TExtendedList::GetMedianValueWithCutoff(long double Cutoff) {
  // A value below Cutoff by no more than the tolerance stays, and so does NaN, which then sorts to
  // the end. With 1, 2, 3, 4 and a cutoff of 2, the values 2, 3, 4 remain and the median is 3.
  std::erase_if(FItems, [Cutoff](long double v) { return CompareExtendedVals(v, Cutoff) < 0; });
  if (FItems.empty()) return 0;
  Sort();
  return MedianOfSorted();
}

long double TExtendedList::GetMedianValueWithCutoff(const std::vector<long double>& Values, long double Cutoff) {
  if (Values.empty()) return 0;
  FItems = Values;
  return GetMedianValueWithCutoff(Cutoff);
}

long double TExtendedList::GetMeanWithCutoff(long double) {
  throw EZovaError("call to deprecated GetMeanWithCutoff function");
}

long double TExtendedList::GetMeanWithCutoff(const std::vector<long double>&, long double) {
  throw EZovaError("call to deprecated GetMeanWithCutoff function");
}

long double TExtendedList::Quantile(double P) {
  // Written as a negated condition so that a NaN parameter is rejected as well.
  if (!(P > 0.0 && P < 1.0))
    throw EZovaError("quantile parameter must be > 0 and < 1 but got " + FormatExponent(P, 3) + " ");
  const size_t n = FItems.size();
  if (n == 0) return 0;
  if (n > 1) Sort();
  // h is the 1-based rank of the quantile; k its whole part, f its fraction.
  const double h = static_cast<double>(n + 1) * P;
  // Besides clamping, these two returns keep k within 1 .. n - 1, so both FItems[k - 1] and
  // FItems[k] exist below.
  if (h <= 1.0) return FItems.front();
  if (h >= static_cast<double>(n)) return FItems.back();
  const size_t k = static_cast<size_t>(std::trunc(h));
  const double f = h - std::trunc(h);
  const long double lower = FItems[k - 1];
  // A whole rank is the order statistic itself; the limit absorbs rounding in h, and an infinite
  // upper neighbour cannot turn the result into NaN through 0 * infinity.
  if (std::fabs(f) <= 1e-12) return lower;
  return lower + static_cast<long double>(f) * (FItems[k] - lower);
}

bool TExtendedList::SaveToFile(const std::string& FileName) const {
  std::string text;
  // The whole text is built before the file is touched. Values are narrowed to double, and eight
  // decimals mean that smaller differences are lost in the file.
  for (long double v : FItems) text += fmt::format("{:.8f}\n", static_cast<double>(v));
  SaveFileReplacing(FileName, text);
  // The error_code form reports a failed check as false instead of throwing.
  std::error_code ec;
  return std::filesystem::exists(FileName, ec);
}

std::string TExtendedList::ToCsvString(const std::string& NumberFormat) const {
  std::string result;
  for (long double v : FItems) {
    result += FormatNumber(NumberFormat, v);
    // The comma also follows the last value: 1 and 2 with "%.1f" give "1.0,2.0,".
    result += ',';
  }
  return result;
}

void GetMeanAndMedian(const std::vector<long double>& Values, double& Mean, double& Median) {
  if (Values.empty()) return;
  // A local list takes the copy that gets sorted, so the order of Values is preserved.
  TExtendedList list;
  Mean = static_cast<double>(TExtendedList::GetMean(Values));
  Median = static_cast<double>(list.GetMedianValue(Values));
}

// TSingleList

float TSingleList::Get(int32_t Index) const {
  // On an empty list First and Last arrive here with 0 and -1, and both raise.
  if (Index < 0 || Index >= Count()) RaiseIndexError(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TSingleList::Put(int32_t Index, float Value) {
  if (Index < 0 || Index >= Count()) RaiseIndexError(Index);
  FItems[static_cast<size_t>(Index)] = Value;
}

int32_t TSingleList::Add(float Value) {
  FItems.push_back(Value);
  return Count() - 1;
}

void TSingleList::Insert(int32_t Index, float Value) {
  // Index may equal Count here, unlike in the other methods; the value is then appended.
  if (Index < 0 || Index > Count()) RaiseIndexError(Index);
  FItems.insert(FItems.begin() + Index, Value);
}

void TSingleList::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count()) RaiseIndexError(Index);
  FItems.erase(FItems.begin() + Index);
}

int32_t TSingleList::Remove(float Value) {
  const int32_t index = IndexOf(Value);
  if (index >= 0) Delete(index);
  return index;
}

int32_t TSingleList::IndexOf(float Value) const {
  // Exact comparison, without the tolerance used for extended values; NaN is never found, so
  // Remove cannot delete one.
  auto it = std::find(FItems.begin(), FItems.end(), Value);
  return it == FItems.end() ? -1 : static_cast<int32_t>(it - FItems.begin());
}

}  // namespace zova
