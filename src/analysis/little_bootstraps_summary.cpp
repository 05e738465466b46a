/*
 * Stores and reloads the figures of a little-bootstraps run, derives a few values from them and
 * prints two records side by side. The binary form has no field tags, so WriteToFile and
 * ReadFromFile must keep the same order and widths. Loading fills a copy first and replaces the
 * record only when every read has succeeded. The report takes two finished records and changes
 * neither.
 */
#include "analysis/little_bootstraps_summary.h"

#include <istream>
#include <ostream>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "analysis/session_records.h"
#include "common/number_format.h"
#include "common/session_io.h"

namespace zova {

using namespace session_io;
using namespace session_records;

bool TLittleBootstrapsSummary::SubsamplingWasUsed() const {
  // Narrowing to float first absorbs tiny shortfalls: 99.999999 becomes exactly 100 as a float and
  // counts as the full alignment, while 99.9 still counts as subsampling.
  return FinalNumReps > 1 || FinalNumSamples > 1 ||
         static_cast<double>(static_cast<float>(FinalTargetPercentSitePatterns)) < 100.0 - 1e-12;
}

double TLittleBootstrapsSummary::GetActualFinalPercentPatternsUsed() const {
  // A mean of 250 patterns out of 1000 gives 25.0. The result has meaning only when
  // NumSitePatterns is positive, which is what a true result from ReadFromFile tells the caller.
  return static_cast<double>(MeanSitePatternsPerSample) / static_cast<double>(NumSitePatterns) * 100.0;
}

void TLittleBootstrapsSummary::WriteToFile(std::ostream& F) const {
  WriteDouble(F, AvgBcl);
  WriteDouble(F, AvgBlensMeanSqErr);
  WriteInt32(F, AvgNumConfigsUsed);
  WriteDouble(F, AvgPrecision_BCL95);
  WriteInt32(F, FinalNumReps);
  WriteInt32(F, FinalNumSamples);
  WriteInt32(F, FinalSubsampleSize);
  WriteDouble(F, FinalTargetPercentSitePatterns);
  WriteBool(F, FullAlignmentWasForciblyUsed);
  WriteBool(F, IsPartialResult);
  WriteInt32(F, InitialNumReps);
  WriteInt32(F, InitialNumSamples);
  WriteInt32(F, MeanSitePatternsPerSample);
  WriteInt32(F, NumSampleSizeIncreases);
  WriteInt64(F, NumSitePatterns);
  WriteInt32(F, InitialSubsampleSize);
  WriteDouble(F, InitialTargetPercentSitePatterns);
  WriteDouble(F, PercentBcl_95);
  // The version stays last because sessions before 1208 end just ahead of it; a new field placed
  // earlier would shift all that follow.
  WriteInt32(F, MLAnalyzerVersion);
}

bool TLittleBootstrapsSummary::ReadFromFile(std::istream& F, int32_t SessionVersion) {
  TLittleBootstrapsSummary Read = *this;
  try {
    Read.AvgBcl = ReadDouble(F);
    Read.AvgBlensMeanSqErr = ReadDouble(F);
    Read.AvgNumConfigsUsed = ReadInt32(F);
    Read.AvgPrecision_BCL95 = ReadDouble(F);
    Read.FinalNumReps = ReadInt32(F);
    Read.FinalNumSamples = ReadInt32(F);
    Read.FinalSubsampleSize = ReadInt32(F);
    Read.FinalTargetPercentSitePatterns = ReadDouble(F);
    Read.FullAlignmentWasForciblyUsed = ReadBool(F);
    Read.IsPartialResult = ReadBool(F);
    Read.InitialNumReps = ReadInt32(F);
    Read.InitialNumSamples = ReadInt32(F);
    Read.MeanSitePatternsPerSample = ReadInt32(F);
    Read.NumSampleSizeIncreases = ReadInt32(F);
    Read.NumSitePatterns = ReadInt64(F);
    Read.InitialSubsampleSize = ReadInt32(F);
    Read.InitialTargetPercentSitePatterns = ReadDouble(F);
    Read.PercentBcl_95 = ReadDouble(F);
    // For older sessions nothing is read here, and the copy keeps the value the record had before
    // the call.
    if (SessionVersion >= 1208) Read.MLAnalyzerVersion = ReadInt32(F);
  } catch (...) {
    RethrowAsDamaged("little-bootstraps summary");
  }
  *this = Read;
  // This tests the count just loaded, since the copy has already been assigned.
  return NumSitePatterns > 0;
}

namespace {

constexpr double LbsSummaryEps = 1e-12;

std::string LbsSummaryCountRow(const std::string& Label, long double a, long double b) {
  // The column widths match the header row of SummaryReport, a 30-character label and two
  // 8-character columns, so change them together.
  return fmt::format("{:<30} {:>8} {:>8}", Label, FormatFloatN(a, 0), FormatFloatN(b, 0));
}

std::string LbsSummaryFixedRow(const std::string& Label, double a, double b) {
  return fmt::format("{:<30} {:8.2f} {:8.2f}", Label, a, b);
}

}  // namespace

TStringList SummaryReport(const TLittleBootstrapsSummary& First, const TLittleBootstrapsSummary& Second) {
  TStringList R;
  R.Add(fmt::format("{:<30} {:<8} {:<8}", "Property", "Result", "Dbl-Check"));
  R.Add(LbsSummaryCountRow("No. of Site Patterns", static_cast<long double>(First.NumSitePatterns),
                           static_cast<long double>(Second.NumSitePatterns)));
  R.Add(LbsSummaryFixedRow("Subsample size (%)", First.InitialTargetPercentSitePatterns,
                           Second.InitialTargetPercentSitePatterns));
  R.Add(LbsSummaryCountRow("No. of Sites per Sample", First.InitialSubsampleSize, Second.InitialSubsampleSize));
  R.Add(LbsSummaryCountRow("Subsamples", First.InitialNumSamples, Second.InitialNumSamples));
  R.Add(LbsSummaryCountRow("Replicates/subsample", First.InitialNumReps, Second.InitialNumReps));
  R.Add(LbsSummaryFixedRow("Avg BCL", First.AvgBcl, Second.AvgBcl));
  R.Add(LbsSummaryFixedRow("%BCL >= 95", First.PercentBcl_95, Second.PercentBcl_95));
  R.Add(LbsSummaryFixedRow("Avg Precision of BCL >= 95", First.AvgPrecision_BCL95, Second.AvgPrecision_BCL95));
  const double v = First.AvgBlensMeanSqErr;
  // An unset variance is -1 and gets no row, while zero passes. The first record alone picks the
  // format for both columns: 0.004 prints as 4.000e-03, where two decimals would show 0.00, and
  // 0.25 prints as 0.25.
  if (v >= -LbsSummaryEps) {
    if (v < 0.01 - LbsSummaryEps)
      R.Add(fmt::format("{:<30} {:.3e} {:.3e}", "Avg Branch Length Variance", v, Second.AvgBlensMeanSqErr));
    else
      R.Add(LbsSummaryFixedRow("Avg Branch Length Variance", v, Second.AvgBlensMeanSqErr));
  }
  return R;
}

int32_t ExpectedPatternsPerSubsample(int64_t NumSitePatterns, double Percent) {
  // Halves round away from zero: 10 percent of 25 patterns is 2.5 and gives 3. The cap below
  // matters for percentages over 100: 150 percent of 200 gives 300, cut to 200.
  const double Expected = std::round(static_cast<double>(NumSitePatterns) * Percent / 100.0);
  return static_cast<int32_t>(std::min<double>(Expected, static_cast<double>(NumSitePatterns)));
}

}  // namespace zova
