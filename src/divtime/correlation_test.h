#pragma once
// The Ratelink rate-correlation test: four lists of rate pairs of related
// lineages (sisters, parent and child, grandparent and grandchild,
// great-grandparent and great-grandchild) become four Spearman rank
// correlations, combined by a fixed logistic model into a score in [0, 1]
// whose category says whether independently varying rates are rejected.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zova {

class TStringList;

struct TRatelinkData {
  long double AncestorRate = 0;
  long double DescendentRate = 0;
  long double AncestorRateRank = 0;
  long double DescendentRateRank = 0;
  long double GetRankDelta() const { return AncestorRateRank - DescendentRateRank; }
  // "ancestor rate, rank, descendant rate, rank, squared rank difference".
  std::string GetAsString() const;
};

// Pairs (earlier node's rate, later node's rate); for sisters (first
// child's, second child's).
class TRatelinkDataList {
 public:
  // A pair with a rate within 1e-11 of 0 says nothing of correlation and is
  // skipped (false).
  bool Add(long double AncestorRate, long double DescendentRate);
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  const TRatelinkData& operator[](int32_t i) const { return FItems[static_cast<size_t>(i)]; }
  // Spearman's rho with mid-ranks for ties (rates within 1e-7 tie); 0 for
  // an empty or constant list. Ranks the items.
  long double ComputeRho();
  long double AvgAncestorRank = 0;
  long double AvgDescendentRank = 0;

 private:
  void SetRanks();
  std::vector<TRatelinkData> FItems;
};

enum class TPvalueCategory { pv_lt_001, pv_lt_01, pv_lt_05, pv_gt_05, pv_unknown };

// "p-value < 0.001" ... "unknown"; comparison signs escaped when Html.
std::string PValueCategoryString(TPvalueCategory Category, bool Html);

class TCorrelationTest {
 public:
  TCorrelationTest(TRatelinkDataList Sibling, TRatelinkDataList Direct, TRatelinkDataList Second,
                   TRatelinkDataList Third);
  // Everything below; false when the parent-child correlation is about 0
  // (the decays then stay as they were and the score uses them anyway).
  bool Compute();
  std::string GetPValueString() const { return PValueCategoryString(PValue, false); }
  // An HTML sentence for the result display.
  std::string GetCaptionString() const;
  // Score and category lines, then where the method is described (the
  // address line only when SourceAddress is set).
  std::unique_ptr<TStringList> Summary() const;

  long double RhoSibling = 0, RhoDirect = 0, RhoSecond = 0, RhoThird = 0;
  long double ZSibling = 0, ZDirect = 0;
  long double DecaySecond = 0, DecayThird = 0;
  long double ZSecond = 0, ZThird = 0;
  TPvalueCategory PValue = TPvalueCategory::pv_lt_001;
  long double Score = 0;
  std::string SourceAddress;

 private:
  void ComputeScore();
  void ComputePValue();
  TRatelinkDataList FSibling, FDirect, FSecond, FThird;
};

}  // namespace zova
