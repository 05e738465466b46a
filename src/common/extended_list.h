#pragma once
// A growable list of extended values with the summary statistics that the
// bootstrap, subsampling and divergence-time code need, and a small list of
// single-precision values.
//
// Values that differ by at most 1e-12 count as equal throughout. Several
// statistics sort the list in place (median, quantile); callers rely on that.

#include <cstdint>
#include <string>
#include <vector>

namespace zova {

// Tolerance under which two list values count as equal.
inline constexpr long double ExtendedListTolerance = 1e-12L;

// -1 when A < B beyond the tolerance, 0 when they are equal within it, +1 in
// every other case (also when either is not a number).
int CompareExtendedVals(long double A, long double B);
// The same on value references; a missing value sorts before any value.
int CompareExtendedVals(const long double* A, const long double* B);

class TExtendedList {
 public:
  TExtendedList() = default;
  virtual ~TExtendedList() = default;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  void ClearItems() { FItems.clear(); }
  void Clear() { FItems.clear(); }

  void Add(long double Value) { FItems.push_back(Value); }
  // Index must be in 0 .. Count - 1, else EZovaError "List index (%d) out of bounds".
  long double GetItem(int32_t Index) const;
  void SetItem(int32_t Index, long double Value);
  long double operator[](int32_t Index) const { return GetItem(Index); }
  void Delete(int32_t Index);
  const std::vector<long double>& Values() const { return FItems; }

  // Appends Other's values in order.
  void AddValues(const TExtendedList& Other);
  // Appends this list's values to Target (Target is not emptied).
  void GetValues(TExtendedList& Target) const;
  // Sets Values to the list's values; an empty list leaves Values untouched.
  void GetValues(std::vector<long double>& Values) const;

  // False for fewer than two values; else whether any two neighbouring values
  // (in list order) differ beyond the tolerance.
  bool HasDistinctValues() const;

  long double GetMean() const;
  static long double GetMean(const std::vector<long double>& Values);

  // Mean and sample variance (denominator n - 1); 0 for fewer than two values
  // or when all values are equal. False when the computation failed (a value
  // not finite); the outputs then keep what was assigned before the failure.
  bool CalcMeanAndVariance(long double& Mean, long double& Variance) const;
  // Mean and mean squared deviation from it (denominator n).
  bool CalcMeanAndMeanSqErr(long double& Mean, long double& MeanSqErr) const;
  bool CalcMeanSeqErr(long double& MeanSqErr) const;
  long double GetVariance() const;
  // Raises "Application error - invalid variance cannot be negative but got
  // %.3e" when the variance could not be computed.
  long double GetStdDev() const;

  // Percentage (0 .. 100) of values >= X (within the tolerance).
  double GetProportionGTE(long double X) const;

  // Median; from three values on, sorts the list in place first.
  long double GetMedian();
  // Replaces the list's contents by Values (two values or more) and returns
  // their median; the list keeps the sorted values.
  long double GetMedianValue(const std::vector<long double>& Values);
  // Drops every value below Cutoff (beyond the tolerance) and returns the
  // median of the rest (0 when none is left); the list keeps them, sorted.
  long double GetMedianValueWithCutoff(long double Cutoff);
  long double GetMedianValueWithCutoff(const std::vector<long double>& Values, long double Cutoff);
  // Withdrawn: always raises "call to deprecated GetMeanWithCutoff function".
  long double GetMeanWithCutoff(long double Cutoff);
  long double GetMeanWithCutoff(const std::vector<long double>& Values, long double Cutoff);

  // The P-quantile (0 < P < 1) by the (n + 1)P rule with linear interpolation
  // between neighbouring order statistics, clamped to the smallest and the
  // largest value. Sorts the list in place; 0 for an empty list.
  long double Quantile(double P);

  // Sorts ascending (values equal within the tolerance in no particular order;
  // not-a-number values last).
  void Sort();

  // One value per line written with "%.8f"; true when the file exists
  // afterwards. Raises EFileError when the file cannot be written.
  bool SaveToFile(const std::string& FileName) const;
  // Each value formatted by NumberFormat (one printf-style floating-point
  // conversion such as "%.4f", with optional literal text) followed by ",".
  // Raises EConvertError for any other format.
  std::string ToCsvString(const std::string& NumberFormat) const;

 protected:
  std::vector<long double> FItems;

 private:
  long double MedianOfSorted() const;
};

// For a non-empty array sets Mean and Median; an empty array leaves both untouched.
void GetMeanAndMedian(const std::vector<long double>& Values, double& Mean, double& Median);

// A list of single-precision values (the chi-square functions over such lists).
class TSingleList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  float Get(int32_t Index) const;
  void Put(int32_t Index, float Value);
  float operator[](int32_t Index) const { return Get(Index); }
  int32_t Add(float Value);
  void Insert(int32_t Index, float Value);
  void Delete(int32_t Index);
  // Removes the first value equal to Value; returns its former index or -1.
  int32_t Remove(float Value);
  int32_t IndexOf(float Value) const;
  float First() const { return Get(0); }
  float Last() const { return Get(Count() - 1); }
  void Clear() { FItems.clear(); }
  const std::vector<float>& Values() const { return FItems; }

 private:
  std::vector<float> FItems;
};

}  // namespace zova
