// The tree box's numbers: support values as drawn, the consensus tree, and
// each tree's value, second value, frequency and sum of branch lengths.

#include <algorithm>
#include <cmath>

#include "treedraw/draw_math.h"
#include "treedraw/tree_box.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

int32_t ClampPercent(int32_t Value) { return std::clamp(Value, 0, 100); }

}  // namespace

void TTreeBoxDrawing::SetStats() {
  if (!FRoot) return;
  const double M = GetMaxStats();
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if (n == FRoot) continue;
    const double s = n->Branch.Stats;
    if (s < -1e-13 && !AllowNegativeNodeStats)
      n->Branch.Stats2 = -1;
    else if (M > 0)
      n->Branch.Stats2 = TruncToInt(s * 100.0 / M + 1e-12);
    else
      n->Branch.Stats2 = TruncToInt(s + 1e-12);
  }
  // The two branches at the root are one branch of the unrooted tree.
  TpNode a = FRoot->Des1;
  TpNode b = FRoot->Des2;
  if (!a || !b) return;
  const int32_t s2 = std::max(a->Branch.Stats2, b->Branch.Stats2);
  a->Branch.Stats2 = s2;
  b->Branch.Stats2 = s2;
  double m = a->Branch.MeanBcl > b->Branch.MeanBcl ? a->Branch.MeanBcl : b->Branch.MeanBcl;
  if (std::fabs(a->Branch.MeanBcl - b->Branch.MeanBcl) <= 1e-12) m = b->Branch.MeanBcl;
  a->Branch.MeanBcl = m;
  b->Branch.MeanBcl = m;
}

double TTreeBoxDrawing::GetMaxStats() const {
  return FTreeIndex == 0 && FConsensusTree ? ConsensusMaxStats() : MaxStatsValue;
}

double TTreeBoxDrawing::ConsensusMaxStats() const {
  if (PartitionList) return PartitionList->GetTotalFrequency();
  if (TreeList && TreeList->NoOfTrees() > 0) return TreeList->TotalFrequency();
  return MaxStatsValue;
}

std::string TTreeBoxDrawing::GetStatsName() const {
  if (FTreeIndex == 0 && FConsensusTree) return "Consensus value";
  return FListStatsName;
}

bool TTreeBoxDrawing::GetIsStats() const {
  if (FStatsFunc) return true;
  if (FTreeIndex == 0 && FConsensusTree) return true;
  return FListHasStats;
}

bool TTreeBoxDrawing::GetIsSE() const {
  if (FSEFunc) return true;
  if (FTreeIndex == 0 && FConsensusTree) return FConsensusTree->isSE();
  return FListHasSE;
}

bool TTreeBoxDrawing::GetIsBranchLength() const {
  // Completing a tree on demand is part of reading it.
  const TTreeData* T = const_cast<TTreeBoxDrawing*>(this)->CompletedTree(FTreeIndex);
  return T && T->isBLen();
}

bool TTreeBoxDrawing::HasNonZeroBranchLength() const {
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i)
    if (FNode[static_cast<size_t>(i)]->Branch.Length > 1e-12) return true;
  return false;
}

void TTreeBoxDrawing::SetConsensusValue(int32_t Value) {
  FConsensusValue = ClampPercent(Value);
  if (FTreeIndex == 0 && FConsensusTree) CondenseValue = FConsensusValue;
}

int32_t TTreeBoxDrawing::GetCondenseValue() const {
  return FTreeIndex == 0 && FConsensusTree ? FSavedCondenseValue : CondenseValue;
}

void TTreeBoxDrawing::SetCondenseValue(int32_t Value) {
  if (FTreeIndex == 0 && FConsensusTree)
    FSavedCondenseValue = ClampPercent(Value);
  else
    CondenseValue = ClampPercent(Value);
}

void TTreeBoxDrawing::MakeConsensusTree() {
  if (!FConsensusTree) return;
  std::unique_ptr<TPartitionList> Temp;
  TPartitionList* P = nullptr;
  if (FDataSource == "PartitionList" && PartitionList) {
    P = PartitionList.get();
  } else {
    if (!TreeList) return;
    Temp = std::make_unique<TPartitionList>(FNoOfOTUs, 0, false, false);
    for (int32_t i = 0; i < TreeList->NoOfTrees(); ++i) Temp->AddTreeData(*TreeList->Items(i), false);
    P = Temp.get();
  }
  TTreeData& C = *FConsensusTree;
  P->GetConsensus(C);
  if (FValueFunc) {
    C.Value = FValueFunc(C);
    FConsensusHasValue = true;
  } else {
    if (isValue()) C.Value = 0;
    FConsensusHasValue = false;
  }
  if (FValue2Func) {
    C.Value2 = FValue2Func(C);
    FConsensusHasValue2 = true;
  } else {
    if (isValue2()) C.Value2 = 0;
    FConsensusHasValue2 = false;
  }
  const int32_t k = P->Compare(C.NodeArray(), nullptr);
  C.Freq = k >= 0 ? P->GetFreq(k) : 0.0;
  // The split table gives the support of internal node n+i at entry i; the
  // tree keeps it on the branch above that node.
  const int32_t n = FNoOfOTUs;
  for (int32_t i = n - 3; i >= 0; --i) C.SetStats(n + i, C.GetStats(i));
  for (int32_t i = 0; i < n; ++i) C.SetStats(i, 0.0);
}

double TTreeBoxDrawing::GetValue(int32_t Index) {
  const TTreeData* T = CompletedTree(Index);
  return T ? T->Value : 0.0;
}

double TTreeBoxDrawing::GetValue2(int32_t Index) {
  const TTreeData* T = CompletedTree(Index);
  return T ? T->Value2 : 0.0;
}

void TTreeBoxDrawing::SetValue(int32_t Index, double x) {
  if (ValidTreeIndex(Index)) TreeOf(Index)->Value = x;
}

void TTreeBoxDrawing::SetValue2(int32_t Index, double x) {
  if (ValidTreeIndex(Index)) TreeOf(Index)->Value2 = x;
}

double TTreeBoxDrawing::GetFrequency(int32_t Index) {
  const TTreeData* T = CompletedTree(Index);
  return T ? T->Freq : 0.0;
}

double TTreeBoxDrawing::GetSBL(int32_t Index) {
  const TTreeData* T = CompletedTree(Index);
  return T ? T->GetSBL() : 0.0;
}

double TTreeBoxDrawing::TotalFrequency() const {
  if (FDataSource == "PartitionList" && PartitionList) return PartitionList->GetTotalFrequency();
  return TreeList ? TreeList->TotalFrequency() : 0.0;
}

bool TTreeBoxDrawing::isFreq() const { return FNoOfTrees > 1 && !FFreqName.empty() && TotalFrequency() != 0; }

bool TTreeBoxDrawing::isValue() const {
  if (FValueFunc) return true;
  return FTreeIndex == 0 && FConsensusTree ? FConsensusHasValue : FHasValueName;
}

bool TTreeBoxDrawing::isValue2() const {
  if (FValue2Func) return true;
  return FTreeIndex == 0 && FConsensusTree ? FConsensusHasValue2 : FHasValue2Name;
}

void TTreeBoxDrawing::DrawBranchLength() {
  double Sum = 0;
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i)
    if (FNode[static_cast<size_t>(i)] != FRoot) Sum += FNode[static_cast<size_t>(i)]->Branch.Length;
  if (Sum > 1e-12) TTreeDrawing::DrawBranchLength();
}

}  // namespace zova
