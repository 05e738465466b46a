#pragma once
// Per-node times over replicate trees. TNodeTimeData keeps, for one node,
// seven parallel lists (one entry per replicate): relative time, its lower
// and upper bound, its standard error, and the divergence time with its
// bounds. TMultiSampleNodeTimeData keeps one such record per sample (a
// subsample of sites with its own replicates) and finalises them into one
// relative time, standard error and divergence time with interval bounds:
// pooled means, bounds from the mean distance of each replicate to its
// bound and its spread over the samples.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "common/extended_list.h"
#include "common/string_list.h"

namespace zova {

// The longest node identifier a session record may carry (both ways).
inline constexpr int32_t MaxNodeTimeIdLength = 65536;

class TNodeTimeData {
 public:
  explicit TNodeTimeData(std::string Id = {}) : Id(std::move(Id)) {}

  // Means of the lists (0 for an empty list).
  long double Velocron() const { return Velocrons.GetMean(); }
  long double MinVelocron() const { return MinVelocrons.GetMean(); }
  long double MaxVelocron() const { return MaxVelocrons.GetMean(); }
  long double StdErr() const { return StdErrs.GetMean(); }
  long double DivTime() const { return DivTimes.GetMean(); }
  long double MinDivTime() const { return MinDivTimes.GetMean(); }
  long double MaxDivTime() const { return MaxDivTimes.GetMean(); }

  // Centre (mean, or median without UseMean) and spread of the distance of
  // each replicate's estimate to its bound; false (both 0) without
  // replicates. Lower distances of relative times are never negative.
  bool MeanStdDevVelocronDeltaUpperBound(bool UseMean, long double& Mean, long double& StdDev);
  bool MeanStdDevVelocronDeltaLowerBound(bool UseMean, long double& Mean, long double& StdDev);
  bool MeanStdDevDivTimeDeltaUpperBound(bool UseMean, long double& Mean, long double& StdDev);
  bool MeanStdDevDivTimeDeltaLowerBound(bool UseMean, long double& Mean, long double& StdDev);

  // Seven lines "Label: v1,v2," with NumberFormat for each value.
  TStringList ToCsvStringList(const std::string& NumberFormat) const;
  // Those lines as one text, each followed by a line break.
  std::string ToCsvString(const std::string& NumberFormat) const;
  // Adds ToCsvString and one more line break to the end of FileName, made
  // when missing. The file is replaced safely (platform/replace_file.h): a
  // failed write leaves it as it was. True when the file exists afterwards;
  // raises EFileError naming the file and the reason.
  bool CsvStringToFile(const std::string& FileName, const std::string& NumberFormat) const;

  // The means and the identifier; reading appends the means to the lists.
  // An identifier longer than MaxNodeTimeIdLength is refused both ways
  // before anything is written, and on reading before it is allocated.
  void SaveToSessionFile(std::ostream& F) const;
  void LoadFromSessionFile(std::istream& F, bool IsExtended);

  int32_t NodeIndex = -1;
  std::string Id;
  TExtendedList Velocrons, MinVelocrons, MaxVelocrons, StdErrs, DivTimes, MinDivTimes, MaxDivTimes;

 private:
  bool DeltaStats(const TExtendedList& Count, bool UseMean, long double& Mean, long double& StdDev,
                  long double (*Delta)(const TNodeTimeData&, int32_t));
  TExtendedList FWork;
};

class TMultiSampleNodeTimeData {
 public:
  TMultiSampleNodeTimeData(int32_t NumSamples, std::string Id);

  // Null outside 0 .. NumSamples() - 1.
  TNodeTimeData* GetNodeTimeData(int32_t Index) const;
  // Takes Record at Index; raises "list index out of bounds" outside.
  void SetNodeTimeData(int32_t Index, std::unique_ptr<TNodeTimeData> Record);
  int32_t NumSamples() const { return static_cast<int32_t>(FSamples.size()); }
  // NumSamples fresh samples with this node's index; finalises again on the
  // next read.
  void Reset(int32_t NumSamples);

  // Raise "invalid CI - velocron is %.8f but upper bound is %.8f" (and the
  // lower and divergence-time forms) for bounds on the wrong side.
  bool Finalize() { return FinalizeUsingMean(); }
  bool FinalizeUsingMean();
  bool FinalizeUsingMedian();

  // Finalised on first use.
  long double Velocron() { return Final().Velocron; }
  long double StdErr() { return Final().StdErr; }
  long double MinVelocron() { return Final().MinVelocron; }
  long double MaxVelocron() { return Final().MaxVelocron; }
  long double DivTime() { return Final().DivTime; }
  long double MinDivTime() { return Final().MinDivTime; }
  long double MaxDivTime() { return Final().MaxDivTime; }

  // Raises "trying to save session for TMultiTreeNodeTimeData which has not
  // been finalized" before finalising.
  void SaveToSessionFile(std::ostream& F) const;
  void LoadFromSessionFile(std::istream& F, bool IsExtended);

  bool HasDivTimes = false;
  bool IsFinalized = false;
  int32_t NodeIndex = 0;
  std::string Id;

 private:
  struct TValues {
    long double Velocron = 0, DivTime = 0, MaxVelocron = 0, MinVelocron = 0, MaxDivTime = 0, MinDivTime = 0,
                StdErr = 0;
  };
  const TValues& Final() {
    if (!IsFinalized) Finalize();
    return FValues;
  }
  // The upper (Upper) or lower bound of Point from the samples' deltas.
  long double Bound(long double Point, bool Upper, bool DivTimes);
  TValues FValues;
  std::vector<std::unique_ptr<TNodeTimeData>> FSamples;
  TExtendedList FWork;
};

}  // namespace zova
