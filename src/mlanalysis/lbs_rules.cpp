/*
 * Decides how large the subsamples of a run are, how well supported a result is and whether that
 * support has settled, and words the log lines for those decisions. The functions keep no state
 * between calls: sizes, values and history come in as arguments, and the answer goes back with its
 * text. Limits on percentages are tested through one helper that rounds to single precision first,
 * so a value a hair below a limit counts as having reached it.
 */
#include "mlanalysis/lbs_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/number_format.h"
#include "common/site_configs.h"
#include "mlanalysis/subsample_upsample.h"

namespace zova {

namespace {

constexpr double LbsRuleEps = 1e-12;

// Rounds only a to single precision: 94.99999999 becomes 95.0f and so reaches 95, while 94.99 does
// not.
bool SingleReaches(double a, double b) {
  const float f = static_cast<float>(a);
  return f >= b || std::fabs(f - b) <= LbsRuleEps;
}

double TwiceFactor(int32_t Patterns, bool IsAminoAcid) {
  std::string Unused;
  const float Factor = static_cast<float>(CalculateTargetSitePatternCountFactor(Patterns, IsAminoAcid, Unused));
  return std::min(100.0, 2.0 * static_cast<double>(Factor));
}

}  // namespace

TLbsSubsampleSize ChooseLbsSubsampleSize(int32_t NumSiteConfigs, int32_t SiteCount, bool IsAminoAcid,
                                         const TStringList& Names, const TIntArray& Coverages, bool UserTreeKind) {
  TLbsSubsampleSize R;
  std::string Name;
  int32_t Index = 0, Coverage = 0;
  if (!Coverages.empty() && CheckForSparseSequence(NumSiteConfigs, Names, Coverages, Name, Index, Coverage)) {
    R.Percent = TwiceFactor(Coverage, IsAminoAcid);
    R.Log.Add(fmt::format("\"{}\" has valid data at {} sites patterns", Name, FormatFloatN(Coverage, 0)));
    R.Log.Add(fmt::format("sub-sample size based on {} patterns", FormatFloatN(Coverage, 0)));
    R.CoverageHeader = fmt::format(
        "Subsample size was determined using the site pattern coverage for sequence #{} ({}) because it has minimum "
        "coverage ({}/{} = {:.2f}%)",
        Index + 1, Name, FormatFloatN(Coverage, 0), FormatFloatN(NumSiteConfigs, 0),
        NumSiteConfigs > 0 ? Coverage * 100.0 / NumSiteConfigs : 0.0);
  } else {
    R.Percent = TwiceFactor(NumSiteConfigs, IsAminoAcid);
    R.Log.Add(fmt::format("{} site configurations found among {} sites", FormatFloatN(NumSiteConfigs, 0),
                          FormatFloatN(SiteCount, 0)));
  }
  // A fixed-tree run starting at 50 % would reach the full data at its second size anyway (2 x
  // 50). A factor of 26 gives 52 %, which is raised to 100 here and then also passes the full-data
  // test below, so this step must come first.
  if (UserTreeKind && SingleReaches(R.Percent, 50.0)) {
    R.Log.Add("Too few unique patterns in the data to run iteratively");
    R.Percent = 100.0;
  }
  R.Log.Add(fmt::format("Using ~{:.2f}% patterns per sample", R.Percent));
  if (SingleReaches(R.Percent, 100.0)) {
    R.FullData = true;
    R.Log.Add("The full data will be analyzed with only 1 subsample");
  }
  return R;
}

TLbsAvgBcl ComputeLbsAvgBcl(const TArrayOfExt& Values, int32_t n, int32_t Reps) {
  TLbsAvgBcl R;
  int32_t Count = 0, Count95 = 0;
  double Sum = 0;
  for (size_t i = static_cast<size_t>(std::max(n, 0)); i < Values.size(); ++i) {
    // Values hold replicate counts, so with Reps 10 the values 10, 9 and 5 become 1.0, 0.9 and
    // 0.5: an average of 80 %, with one of three nodes (33.3 %) at 95 or more. No internal nodes
    // leaves both results 0.
    const double v = Reps > 0 ? static_cast<double>(Values[i]) / Reps : 0.0;
    ++Count;
    Sum += v;
    if (v >= 0.95 || std::fabs(v - 0.95) <= LbsRuleEps) ++Count95;
  }
  if (Count > 0) {
    R.AvgBcl = Sum / Count * 100.0;
    R.PercentBcl95 = static_cast<double>(Count95) / Count * 100.0;
  }
  return R;
}

double TargetSupportThreshold(double Bcl) {
  if (SingleReaches(Bcl, 95.0)) return 0.5;
  if (SingleReaches(Bcl, 90.0)) return 1.0;
  if (SingleReaches(Bcl, 80.0)) return 1.5;
  return 2.0;
}

bool LbsBclStabilized(const std::vector<long double>& History, std::string& LogLine) {
  // LogLine is not touched on this return, so a string reused by the caller keeps its old text.
  if (History.size() < 3) return false;
  const double L = static_cast<double>(History.back());
  const double T = TargetSupportThreshold(L);
  const double D1 = std::fabs(L - static_cast<double>(History[History.size() - 2]));
  bool Stable = false;
  // Both earlier values are compared with the latest, not with each other. For 88, 90.5, 91 the
  // threshold is 1: the first distance 0.5 passes, the second 3 does not, so the average has not
  // settled.
  if (!(D1 > T + LbsRuleEps)) {
    const double D2 = std::fabs(L - static_cast<double>(History[History.size() - 3]));
    Stable = !(D2 > T + LbsRuleEps);
  }
  LogLine = fmt::format("avg BCL ({:.2f}% +- {:.1f}) has {}stabilized", L, T, Stable ? "" : "NOT ");
  return Stable;
}

double DoubleCheckPercentOfSites(int32_t Multiplier, double InitialPercent) {
  return std::min(100.0, Multiplier * InitialPercent);
}

}  // namespace zova
