#pragma once
// Counts of real values in bins one unit wide (bin k holds [k, k+1)), and
// their CSV text ("bin,frequency", then "k,count" per bin). The bins run
// from floor of the smallest value to ceil of the largest without gaps; an
// empty input gives one bin at -1 with count 0. Plain functions.

#include <cstdint>
#include <string>
#include <vector>

namespace zova {

struct TBin {
  int64_t Bin = 0;        // the lower edge
  int64_t Frequency = 0;  // values in [Bin, Bin + 1)
};
using TBinArray = std::vector<TBin>;

class TIntegerHistogram {
 public:
  virtual ~TIntegerHistogram() = default;
  // Raises EZovaError for a value that is not finite.
  virtual TBinArray GenerateHistogram(const std::vector<long double>& Values) const;
};

class THistogramWriter {
 public:
  virtual ~THistogramWriter() = default;
  virtual std::vector<std::string> GetStrings(const TBinArray& Bins) const = 0;
  // Creates or overwrites the file; true when it exists afterwards. A
  // failed write raises EFileError.
  virtual bool WriteToFile(const TBinArray& Bins, const std::string& FileName) const = 0;
};

class TCsvHistogramWriter : public THistogramWriter {
 public:
  std::vector<std::string> GetStrings(const TBinArray& Bins) const override;
  bool WriteToFile(const TBinArray& Bins, const std::string& FileName) const override;
};

}  // namespace zova
