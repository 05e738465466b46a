/*
 * Collects the split tables of several subsamples and reduces each split to one frequency before
 * the base class builds the consensus. Tables must all be added before the first GetConsensus,
 * which fills this object's own table through the virtual FindValue. A derived class therefore
 * changes the merging rule by overriding that method alone.
 */
#include "mlanalysis/lbs_partition_lists.h"

#include <algorithm>
#include <cmath>

#include "common/errors.h"

namespace zova {

TMedianPartitionList::TMedianPartitionList(int32_t NoOfOtus, int32_t MaxNoOfTrees, bool IsRooted)
    : TPartitionList(NoOfOtus, MaxNoOfTrees, IsRooted, false) {}

void TMedianPartitionList::AddPartitionList(TPartitionList* List) {
  FPartitionLists.push_back(List);
  for (int32_t i = 0; i < List->NoOfPartitions(); ++i) {
    // The pointer is kept until GetConsensus copies the split, so the added table must not drop or
    // move its partitions before then.
    const TPartition* P = List->GetPartition(i);
    const std::string& S = P->GetPartitionString();
    if (FSplitStrings.insert(S).second) FSplits.emplace_back(S, P);
  }
}

std::string TMedianPartitionList::ReciprocalString(const std::string& SplitString) {
  std::string r(SplitString);
  for (char& c : r) {
    if (c == '0')
      c = '1';
    else if (c == '1')
      c = '0';
    else
      throw EZovaError("invalid partition string");
  }
  return r;
}

TPartition* TMedianPartitionList::FindIn(TPartitionList& List, const std::string& SplitString) {
  if (TPartition* P = List.GetPartitionByHashLookup(SplitString)) return P;
  // The table's lookup already tries the complement; this only refuses a
  // malformed string the way the merged tables always have.
  ReciprocalString(SplitString);
  return nullptr;
}

double TMedianPartitionList::FindValue(const std::string& SplitString) {
  std::vector<double> Values;
  Values.reserve(FPartitionLists.size());
  for (TPartitionList* L : FPartitionLists) {
    const TPartition* P = FindIn(*L, SplitString);
    // A table without the split counts as 0 and pulls the median down: 8, 6 and absent sort to 0,
    // 6, 8 and give 6. With 0, 6, 8, 10 the middle pair gives 7.
    Values.push_back(P ? P->Freq : 0.0);
  }
  if (Values.empty()) return 0.0;
  std::sort(Values.begin(), Values.end());
  const size_t m = Values.size();
  return m % 2 ? Values[m / 2] : (Values[m / 2 - 1] + Values[m / 2]) / 2.0;
}

void TMedianPartitionList::GetConsensus(TTreeData& Tree) {
  if (!FValuesFound) {
    for (const auto& [S, P] : FSplits) {
      // A copy is changed so that the subsample's own table keeps its frequency.
      TPartition Copy(*P);
      Copy.Freq = FindValue(S);
      AddPartition(Copy);
    }
    FValuesFound = true;
  }
  TPartitionList::GetConsensus(Tree);
}

TMeanBclPartitionList::TMeanBclPartitionList(int32_t NoOfOtus, int32_t MaxNoOfTrees, bool IsRooted, int32_t NumReps)
    : TMedianPartitionList(NoOfOtus, MaxNoOfTrees, IsRooted), FNumReps(NumReps) {}

// Tables lacking the split are left out of the divisor. With 100 replicates, frequencies 80, 60
// and absent give 100 * (1.4 / 2) = 70. FNumReps must not be 0.
double TMeanBclPartitionList::FindValue(const std::string& SplitString) {
  double Sum = 0.0;
  int32_t Found = 0;
  for (TPartitionList* L : FPartitionLists)
    if (const TPartition* P = FindIn(*L, SplitString)) {
      Sum += P->Freq / FNumReps;
      ++Found;
    }
  return Found ? FNumReps * (Sum / Found) : 0.0;
}

double TMeanBclPartitionList::GetTotalFrequency() const {
  // An unrooted binary tree of n taxa has n - 3 internal splits; the guard keeps the divisor
  // positive.
  if (NoOfOTUs() <= 3) return 0.0;
  double Sum = 0.0;
  for (int32_t i = 0; i < NoOfPartitions(); ++i) Sum += std::fabs(GetPartition(i)->Freq);
  return Sum / (NoOfOTUs() - 3);
}

}  // namespace zova
