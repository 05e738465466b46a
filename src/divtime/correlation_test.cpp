/*
 * Measures how strongly the rates of related lineages go together and turns the answer into a
 * p-value category. Each list of rate pairs is ranked and reduced to one rank correlation; the
 * four correlations are then standardized, combined into a logistic score and sorted into a
 * category by fixed thresholds. Compute drives these steps in order, and the text methods only
 * read what it left in the public fields, so it has to run before them.
 */
#include "divtime/correlation_test.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/number_format.h"
#include "common/string_list.h"

namespace zova {

// The ranks, and with them the squared difference, print as 0 until ComputeRho has run on the
// owning list. Ranks 1.5 and 3 differ by -1.5 and print 2.250 as the last number.
std::string TRatelinkData::GetAsString() const {
  const long double d = GetRankDelta();
  return fmt::format("{:.6f} {:.2f} {:.6f} {:.2f} {:.3f}", static_cast<double>(AncestorRate),
                     static_cast<double>(AncestorRateRank), static_cast<double>(DescendentRate),
                     static_cast<double>(DescendentRateRank), static_cast<double>(d * d));
}

bool TRatelinkDataList::Add(long double AncestorRate, long double DescendentRate) {
  if (std::fabs(AncestorRate) <= 1e-11L || std::fabs(DescendentRate) <= 1e-11L) return false;
  // The ranks start at 0 as placeholders; ComputeRho fills them in.
  FItems.push_back({AncestorRate, DescendentRate, 0, 0});
  return true;
}

namespace {

// Ranks 1..n in the sorted order, then ties (values within 1e-7 of a run's
// first) share the mean of their ranks.
template <class Value, class Rank>
void RankBy(std::vector<TRatelinkData>& Items, Value Get, Rank Set) {
  // Items must already be sorted by the value that Get reads, since only neighbours are compared.
  // Values 2, 2, 5 first get ranks 1, 2, 3 and end with 1.5, 1.5, 3.
  const int32_t n = static_cast<int32_t>(Items.size());
  for (int32_t i = 0; i < n; ++i) Set(Items[static_cast<size_t>(i)]) = i + 1;
  // Gives the items First..Last the mean of their present ranks; a run of one item keeps its rank.
  auto Close = [&](int32_t First, int32_t Last) {
    if (Last <= First) return;
    long double Sum = 0;
    for (int32_t i = First; i <= Last; ++i) Sum += Set(Items[static_cast<size_t>(i)]);
    const long double Mean = Sum / (Last - First + 1);
    for (int32_t i = First; i <= Last; ++i) Set(Items[static_cast<size_t>(i)]) = Mean;
  };
  // k is the first item of the current run and l the first item not yet compared with it.
  int32_t k = 0, l = 1;
  while (k < n - 1) {
    // The run reaches the end of the list, so no larger value will come to close it; it is closed
    // here.
    if (l > n - 1) {
      Close(k, l - 1);
      break;
    }
    if (std::fabs(Get(Items[static_cast<size_t>(l)]) - Get(Items[static_cast<size_t>(k)])) <= 1e-7L) {
      ++l;
    } else {
      Close(k, l - 1);
      // k moves on by one item, not past the run. Averaging the rest of a run of equal values
      // again changes nothing, as its ranks are already the same.
      ++k;
      l = k + 1;
    }
  }
}

}  // namespace

// Sorts and ranks twice, once for each rate. The ancestor ranks travel with their items through
// the second sort, and the list is left in descendant order, so an index used before this call may
// name another pair after it.
void TRatelinkDataList::SetRanks() {
  if (FItems.empty()) return;
  std::sort(FItems.begin(), FItems.end(), [](const TRatelinkData& a, const TRatelinkData& b) {
    return a.AncestorRate != b.AncestorRate ? a.AncestorRate < b.AncestorRate : a.DescendentRate < b.DescendentRate;
  });
  RankBy(
      FItems, [](const TRatelinkData& d) { return d.AncestorRate; },
      [](TRatelinkData& d) -> long double& { return d.AncestorRateRank; });
  std::sort(FItems.begin(), FItems.end(), [](const TRatelinkData& a, const TRatelinkData& b) {
    return a.DescendentRate != b.DescendentRate ? a.DescendentRate < b.DescendentRate : a.AncestorRate < b.AncestorRate;
  });
  RankBy(
      FItems, [](const TRatelinkData& d) { return d.DescendentRate; },
      [](TRatelinkData& d) -> long double& { return d.DescendentRateRank; });
}

// Pearson's correlation of the two rank columns, which stays valid when ties share mean ranks.
// Pairs (1, 2) and (3, 1) get ranks (1, 2) and (2, 1); both averages are 1.5, the squared sums are
// 0.5 each, the cross sum is -0.5 and the result is -1.
long double TRatelinkDataList::ComputeRho() {
  SetRanks();
  AvgAncestorRank = AvgDescendentRank = 0;
  if (FItems.empty()) return 0;
  for (const TRatelinkData& d : FItems) {
    AvgAncestorRank += d.AncestorRateRank;
    AvgDescendentRank += d.DescendentRateRank;
  }
  AvgAncestorRank /= static_cast<long double>(FItems.size());
  AvgDescendentRank /= static_cast<long double>(FItems.size());
  long double SAnc = 0, SDesc = 0, Sxy = 0;
  for (const TRatelinkData& d : FItems) {
    const long double a = d.AncestorRateRank - AvgAncestorRank, b = d.DescendentRateRank - AvgDescendentRank;
    SAnc += a * a;
    SDesc += b * b;
    Sxy += a * b;
  }
  const long double SxSy = SAnc * SDesc > 0 ? std::sqrt(SAnc * SDesc) : 0;
  // A single pair, or a column whose values all tie, has no spread in its ranks; returning 0
  // avoids dividing by zero.
  return std::fabs(SxSy) <= 1e-8L ? 0 : Sxy / SxSy;
}

std::string PValueCategoryString(TPvalueCategory Category, bool Html) {
  const char* Less = Html ? "&lt;" : "<";
  const char* More = Html ? "&gt;" : ">";
  switch (Category) {
    case TPvalueCategory::pv_lt_001:
      return fmt::format("p-value {} 0.001", Less);
    case TPvalueCategory::pv_lt_01:
      return fmt::format("p-value {} 0.01", Less);
    case TPvalueCategory::pv_lt_05:
      return fmt::format("p-value {} 0.05", Less);
    case TPvalueCategory::pv_gt_05:
      return fmt::format("p-value {} 0.05", More);
    case TPvalueCategory::pv_unknown:
      break;
  }
  return "unknown";
}

TCorrelationTest::TCorrelationTest(TRatelinkDataList Sibling, TRatelinkDataList Direct, TRatelinkDataList Second,
                                   TRatelinkDataList Third)
    : FSibling(std::move(Sibling)), FDirect(std::move(Direct)), FSecond(std::move(Second)), FThird(std::move(Third)) {}

bool TCorrelationTest::Compute() {
  RhoSibling = FSibling.ComputeRho();
  RhoDirect = FDirect.ComputeRho();
  RhoSecond = FSecond.ComputeRho();
  RhoThird = FThird.ComputeRho();
  // The decays are relative to the parent-child correlation; without one
  // they keep their values and the run says so.
  const bool Result = std::fabs(static_cast<float>(RhoDirect)) > 1e-5f;
  if (Result) {
    // The relative change from the direct correlation: 0.8 falling to 0.6 gives (0.6 - 0.8) / 0.8
    // = -0.25.
    DecaySecond = (RhoSecond - RhoDirect) / RhoDirect;
    DecayThird = (RhoThird - RhoDirect) / RhoDirect;
  }
  // The order matters, as ComputePValue reads the Score that ComputeScore sets.
  ComputeScore();
  ComputePValue();
  return Result;
}

// Shifts and scales the two correlations and the two decays, then passes their weighted sum
// through the logistic function. With all four Z values at 0, x is -0.075 and Score is about
// 0.481.
void TCorrelationTest::ComputeScore() {
  ZSibling = (RhoSibling - 0.436462708L) / 0.268015804L;
  ZDirect = (RhoDirect - 0.828259994L) / 0.087506404L;
  ZSecond = (DecaySecond + 0.169515205L) / 0.103192689L;
  ZThird = (DecayThird + 0.292940377L) / 0.163616884L;
  const long double x = -0.07500227L + 6.02875922L * ZSibling - 0.29265746L * ZDirect + 2.30731322L * ZSecond -
                        3.2276037L * ZThird;
  Score = 1 / (1 + std::exp(-x));
}

void TCorrelationTest::ComputePValue() {
  // Thresholds are tested from the highest down, so a score of 0.85 misses 0.92 and stops at
  // pv_lt_01. A NaN score fails every comparison and ends as pv_unknown.
  if (Score >= 0.92L)
    PValue = TPvalueCategory::pv_lt_001;
  else if (Score >= 0.83L)
    PValue = TPvalueCategory::pv_lt_01;
  else if (Score >= 0.5L)
    PValue = TPvalueCategory::pv_lt_05;
  else if (Score < 0.5L)
    PValue = TPvalueCategory::pv_gt_05;
  else
    PValue = TPvalueCategory::pv_unknown;
}

std::string TCorrelationTest::GetCaptionString() const {
  const std::string Opening =
      "The null hypothesis of independently varying rates among lineages in the provided phylogeny ";
  switch (PValue) {
    case TPvalueCategory::pv_lt_001:
    case TPvalueCategory::pv_lt_01:
    case TPvalueCategory::pv_lt_05:
      return Opening + "was rejected (" + PValueCategoryString(PValue, true) + ")";
    case TPvalueCategory::pv_gt_05:
      return Opening + " was not rejected (" + PValueCategoryString(PValue, true) + ")";
    case TPvalueCategory::pv_unknown:
      break;
  }
  return "The rate correlation test did not return a valid result.";
}

std::unique_ptr<TStringList> TCorrelationTest::Summary() const {
  auto S = std::make_unique<TStringList>();
  S->Add("score   :  " + FormatDoubleSafe(static_cast<double>(Score), 8, 10, true));
  S->Add("p-value :  " + PValueCategoryString(PValue, false));
  S->Add("");
  S->Add(";; Detailed information about the Ratelink method, interpretation of results, and source code can be found at" +
         (SourceAddress.empty() ? std::string() : " " + SourceAddress));
  return S;
}

}  // namespace zova
