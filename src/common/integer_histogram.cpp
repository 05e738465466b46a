/*
 * Counts values into unit-wide bins and renders the bins as CSV. The writer builds its whole text
 * from GetStrings before it replaces the file.
 */
#include "common/integer_histogram.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/errors.h"
#include "common/file_utils.h"

namespace zova {

TBinArray TIntegerHistogram::GenerateHistogram(const std::vector<long double>& Values) const {
  // Without values both limits stay -1, which yields the single empty bin at -1.
  long double Low = -1, High = -1;
  if (!Values.empty()) {
    // Must come before the search for the limits: NaN has no order, and casting a non-finite value
    // to an integer is undefined.
    for (long double v : Values)
      if (!std::isfinite(v)) throw EZovaError("A histogram value is not a number");
    const auto [Mn, Mx] = std::minmax_element(Values.begin(), Values.end());
    Low = *Mn;
    High = *Mx;
  }
  const int64_t First = static_cast<int64_t>(std::floor(Low));
  const int64_t Last = static_cast<int64_t>(std::ceil(High));
  // For 1.2 and 3.5 the limits are 1 and 4, giving four bins; 3.5 falls at floor(3.5 - 1) = 2,
  // which is bin 3, and bin 4 stays 0.
  TBinArray Bins(static_cast<size_t>(Last - First + 1));
  for (size_t i = 0; i < Bins.size(); ++i) Bins[i].Bin = First + static_cast<int64_t>(i);
  for (long double v : Values) ++Bins[static_cast<size_t>(std::floor(v - First))].Frequency;
  return Bins;
}

std::vector<std::string> TCsvHistogramWriter::GetStrings(const TBinArray& Bins) const {
  std::vector<std::string> Lines{"bin,frequency"};
  for (const TBin& b : Bins) Lines.push_back(fmt::format("{},{}", b.Bin, b.Frequency));
  return Lines;
}

bool TCsvHistogramWriter::WriteToFile(const TBinArray& Bins, const std::string& FileName) const {
  std::string Text;
  for (const std::string& Line : GetStrings(Bins)) Text += Line + '\n';
  SaveFileReplacing(FileName, Text);
  return std::filesystem::exists(FileName);
}

}  // namespace zova
