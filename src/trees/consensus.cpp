/*
 * Turns tables of splits, each a division of the taxa into a 1 side and a 0 side, into binary
 * trees and reports. GetConsensus sorts the splits by frequency, SelectCompatibleSplits picks
 * those that fit together, and JoinTaxaBySplits joins the taxa pair by pair and tells which split
 * backs each join, so that frequencies and lengths can be copied to the tree. ExtractTreeData
 * rebuilds a stored topology by the same joining, and ExtractTreeInfo goes the other way, looking
 * up the splits of a given tree. The remaining methods filter the table or print it.
 */
#include "trees/consensus.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

// Greedy choice: a split is kept when it fits all those kept before it, so the order of Splits
// sets the priority. Returns positions in Splits, in ascending order.
std::vector<int32_t> SelectCompatibleSplits(const std::vector<const TPartition*>& Splits, int32_t n) {
  std::vector<int32_t> Kept;
  // An unrooted binary tree over n taxa has n-3 internal branches, so no more splits can fit; with
  // 3 taxa or fewer there are none to choose.
  const int32_t MaxKept = std::max(n - 3, 0);
  if (MaxKept == 0) return Kept;
  // Rounds up to whole 64-bit words: 64 taxa need one word, 65 need two.
  const size_t W = static_cast<size_t>((n + 63) / 64);
  std::vector<uint64_t> Accepted;  // the kept splits, W words each
  Accepted.reserve(static_cast<size_t>(MaxKept) * W);
  for (size_t j = 0; j < Splits.size() && static_cast<int32_t>(Kept.size()) < MaxKept; ++j) {
    const TPartition& C = *Splits[j];
    // A split over another number of taxa may have a different word count, so it is passed over
    // before its words are read.
    if (C.Size() != n) continue;
    const uint64_t* c = C.Words();
    // Both splits keep taxon n-1 on their 0 side, so their 1 sides are
    // compatible exactly when they are disjoint or nested.
    bool Compatible = true;
    for (size_t k = 0; k < Kept.size() && Compatible; ++k) {
      const uint64_t* a = Accepted.data() + k * W;
      uint64_t Both = 0, OnlyA = 0, OnlyC = 0;
      for (size_t w = 0; w < W; ++w) {
        Both |= a[w] & c[w];
        OnlyA |= a[w] & ~c[w];
        OnlyC |= c[w] & ~a[w];
      }
      // Sides that overlap while each has taxa of its own cannot share a tree. With five taxa,
      // 11000 and 11100 are nested and fit; 11000 and 01100 share the second taxon but each has
      // another one, so the later is dropped.
      if (Both && OnlyA && OnlyC) Compatible = false;
    }
    if (!Compatible) continue;
    Kept.push_back(static_cast<int32_t>(j));
    Accepted.insert(Accepted.end(), c, c + W);
  }
  return Kept;
}

// Builds a binary tree by n-1 joins; entry k of Nodes describes node n+k, and JoinSplit[k] is the
// split behind it or -1. Example with five taxa and splits 11000 and 00110: taxa 0 and 1 form node
// 5, taxa 2 and 3 form node 6, node 7 joins 5 and 6, and the root, node 8, joins 7 and taxon 4.
// JoinSplit is then 0, 1, -1, -1.
void JoinTaxaBySplits(const std::vector<const TPartition*>& Splits, int32_t n, std::vector<TNodeData>& Nodes,
                      std::vector<int32_t>& JoinSplit) {
  // Fewer than two taxa are handled as two, so at least one node comes out.
  if (n < 2) n = 2;
  Nodes.assign(static_cast<size_t>(n - 1), TNodeData{});
  JoinSplit.assign(static_cast<size_t>(n - 1), -1);
  if (n == 2) {
    Nodes[0] = TNodeData{0, 1};
    return;
  }
  const size_t L = Splits.size();
  // A slot stands for a cluster: at first one taxon, later the node number of the join it holds.
  std::vector<int32_t> SlotNode(static_cast<size_t>(n));
  std::iota(SlotNode.begin(), SlotNode.end(), 0);
  std::vector<uint8_t> Active(static_cast<size_t>(n), 1);
  // Remembers which split produced the cluster in a slot; -1 marks a single taxon or a join no
  // split called for.
  std::vector<int32_t> FormedBy(static_cast<size_t>(n), -1);
  // Count the active slots, not the taxa, on each side of a split. They shrink as clusters merge,
  // which is how a large group eventually comes down to two.
  std::vector<int32_t> Count0(L), Count1(L);
  std::vector<uint8_t> Used(L, 0);
  for (size_t j = 0; j < L; ++j) {
    if (Splits[j]->Size() != n) {
      // Marking it used keeps a split of the wrong size out of the choice and out of the bit
      // lookups below.
      Used[j] = 1;
      continue;
    }
    Count1[j] = Splits[j]->GetNoOfBits();
    Count0[j] = n - Count1[j];
  }
  // The first two active slots, among those on Side of split j (j < 0: any).
  auto FirstTwo = [&](int32_t j, bool Side, int32_t& a1, int32_t& a2) {
    a1 = a2 = -1;
    for (int32_t t = 0; t < n && a2 < 0; ++t) {
      if (!Active[static_cast<size_t>(t)]) continue;
      if (j >= 0 && Splits[static_cast<size_t>(j)]->Bits(t) != Side) continue;
      if (a1 < 0)
        a1 = t;
      else
        a2 = t;
    }
  };
  // Runs n-3 joins and leaves three active slots, which are joined after the loop. At least four
  // are active at the start of a round, so two can be found even without a split.
  for (int32_t k = 0; k <= n - 4; ++k) {
    int32_t Chosen = -1, Best = -1;
    bool ChosenSide = true, BestSide = false;
    int32_t BestCount = n;
    for (size_t j = 0; j < L; ++j) {
      if (Used[j]) continue;
      // A side with exactly two active slots is ready: joining them completes that group, and the
      // new node represents the split.
      if (Count1[j] == 2) {
        Chosen = static_cast<int32_t>(j);
        ChosenSide = true;
        break;
      }
      if (Count0[j] == 2) {
        Chosen = static_cast<int32_t>(j);
        ChosenSide = false;
        break;
      }
      // Fallback when no side is down to two: take the smallest side still open. Joining two of
      // its slots cannot break that split, but the new node is not the split's full group, so it
      // is recorded with -1.
      if (Count0[j] > 1 && Count0[j] < BestCount) {
        Best = static_cast<int32_t>(j);
        BestSide = false;
        BestCount = Count0[j];
      }
      if (Count1[j] > 1 && Count1[j] < BestCount) {
        Best = static_cast<int32_t>(j);
        BestSide = true;
        BestCount = Count1[j];
      }
    }
    int32_t a1, a2;
    if (Chosen >= 0)
      FirstTwo(Chosen, ChosenSide, a1, a2);
    else if (Best >= 0)
      FirstTwo(Best, BestSide, a1, a2);
    else
      FirstTwo(-1, false, a1, a2);
    Nodes[static_cast<size_t>(k)] = TNodeData{SlotNode[static_cast<size_t>(a1)], SlotNode[static_cast<size_t>(a2)]};
    // The cluster stays in the lower slot and the higher one retires. The lower slot's bit still
    // speaks for the whole cluster, since splits that separate the pair are dropped below.
    SlotNode[static_cast<size_t>(a1)] = n + k;
    Active[static_cast<size_t>(a2)] = 0;
    FormedBy[static_cast<size_t>(a2)] = -1;
    FormedBy[static_cast<size_t>(a1)] = Chosen;
    JoinSplit[static_cast<size_t>(k)] = Chosen;
    // Must happen before the recount, which would otherwise go on shrinking a split that is
    // already in the tree.
    if (Chosen >= 0) Used[static_cast<size_t>(Chosen)] = 1;
    for (size_t j = 0; j < L; ++j) {
      if (Used[j]) continue;
      const bool b1 = Splits[j]->Bits(a1), b2 = Splits[j]->Bits(a2);
      // Two slots on the same side have become one, so that side loses one: a count of 3 becomes 2
      // and makes the split ready for the next round.
      if (b1 == b2) {
        if (b1)
          --Count1[j];
        else
          --Count0[j];
      } else {
        Used[j] = 1;  // conflicts with the new cluster
      }
    }
  }
  int32_t Last[3], m = 0;
  for (int32_t t = 0; t < n && m < 3; ++t)
    if (Active[static_cast<size_t>(t)]) Last[m++] = t;
  // The root lies on the branch to the last cluster, so both halves of that branch stand for one
  // split. With five taxa and the split 11100 alone, taxa 3 and 4 join first and end up as the
  // last cluster; the two final entries then both get split 0.
  const int32_t Third = FormedBy[static_cast<size_t>(Last[2])];
  Nodes[static_cast<size_t>(n - 3)] =
      TNodeData{SlotNode[static_cast<size_t>(Last[0])], SlotNode[static_cast<size_t>(Last[1])]};
  Nodes[static_cast<size_t>(n - 2)] = TNodeData{2 * n - 3, SlotNode[static_cast<size_t>(Last[2])]};
  JoinSplit[static_cast<size_t>(n - 3)] = Third;
  JoinSplit[static_cast<size_t>(n - 2)] = Third;
}

// ---------------------------------------------------------------------------
// TPartitionList: consensus, stored trees, summaries

void TPartitionList::GetConsensus(TTreeData& Tree) {
  const int32_t n = FNoOfOTUs;
  if (Tree.NoOfOTUs() != n)
    throw EZovaError(
        fmt::format("consensus tree over {} taxa requested from a split table over {} taxa", Tree.NoOfOTUs(), n));
  // Most frequent first; equal frequencies keep the order of first appearance.
  std::vector<int32_t> Order(FPartitions.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::stable_sort(Order.begin(), Order.end(), [&](int32_t a, int32_t b) {
    return FPartitions[static_cast<size_t>(a)]->Freq > FPartitions[static_cast<size_t>(b)]->Freq;
  });
  // Plain pointers into FPartitions, valid because the table is not changed while the tree is
  // built.
  std::vector<const TPartition*> Sorted;
  Sorted.reserve(Order.size());
  for (int32_t i : Order) Sorted.push_back(FPartitions[static_cast<size_t>(i)].get());
  // A split enters only when it agrees with every more frequent split taken
  // before it, so no rare split can push out a frequent one.
  std::vector<const TPartition*> Kept;
  // There is no majority threshold: a split seen in fewer than half of the trees still enters if
  // nothing more frequent contradicts it.
  for (int32_t j : SelectCompatibleSplits(Sorted, n)) Kept.push_back(Sorted[static_cast<size_t>(j)]);
  std::vector<TNodeData> Nodes;
  std::vector<int32_t> JoinSplit;
  JoinTaxaBySplits(Kept, n, Nodes, JoinSplit);
  for (int32_t k = 0; k < n - 1; ++k) {
    Tree.SetNode(k, Nodes[static_cast<size_t>(k)]);
    const int32_t j = JoinSplit[static_cast<size_t>(k)];
    // JoinSplit refers to positions in Kept, not in FPartitions. A join made just to resolve a
    // multifurcation has no split and gets 0.
    Tree.SetStats(k, j >= 0 ? Kept[static_cast<size_t>(j)]->Freq : 0.0);
    if (Tree.isBLen()) Tree.SetBLen(k, j >= 0 ? Kept[static_cast<size_t>(j)]->BLen : 0.0);
  }
}

// Returns null when GetTopology finds nothing for i. The splits come from one stored tree, so no
// compatibility selection is made here.
std::unique_ptr<TTreeData> TPartitionList::ExtractTreeData(int32_t i) const {
  const TTopology* T = GetTopology(i);
  if (!T) return nullptr;
  const int32_t n = FNoOfOTUs;
  std::vector<const TPartition*> Splits;
  for (int32_t Idx : T->Partition) Splits.push_back(FPartitions[static_cast<size_t>(Idx)].get());
  std::vector<TNodeData> Nodes;
  std::vector<int32_t> JoinSplit;
  JoinTaxaBySplits(Splits, n, Nodes, JoinSplit);
  auto Tree = std::make_unique<TTreeData>(n, true, false, true);
  for (int32_t k = 0; k < Tree->NoOfOTUs() - 1; ++k) Tree->SetNode(k, Nodes[static_cast<size_t>(k)]);
  for (int32_t t = 0; t < n; ++t) {
    Tree->SetBLen(t, FTipLengths[static_cast<size_t>(t)]);
    Tree->SetStats(t, 0.0);
  }
  // Internal branches carry their split's values (the root branches none).
  for (int32_t k = 0; k <= n - 4; ++k) {
    const int32_t j = JoinSplit[static_cast<size_t>(k)];
    if (j < 0) continue;
    Tree->SetBLen(n + k, Splits[static_cast<size_t>(j)]->BLen);
    Tree->SetStats(n + k, Splits[static_cast<size_t>(j)]->Freq);
  }
  Tree->Freq = T->Freq;
  Tree->Value = T->Value;
  Tree->Value2 = T->Value2;
  return Tree;
}

void TPartitionList::ExtractTreeList(TTreeList& TreeList) const {
  // With no stored topologies the caller's list keeps its present contents.
  if (FTopologies.empty()) return;
  TreeList.DeleteAll();
  for (int32_t i = 0; i < NoOfTrees(); ++i) TreeList.Add(ExtractTreeData(i));
}

// Writes split values onto Tree and returns CompTopology's result, or -1 if the taxon count
// differs or a split is not in the table. In the latter case the tree has still been filled in,
// with 0 for the unknown splits.
int32_t TPartitionList::ExtractTreeInfo(TTreeData& Tree) {
  const int32_t n = FNoOfOTUs;
  if (Tree.NoOfOTUs() != n) return -1;
  SetPartitionPatern(Tree.NodeArray());
  const bool AllFound = SetTopology();
  const bool HasBLen = GetIsBLen();
  Tree.SetIsBLen(HasBLen);
  for (int32_t t = 0; t < n; ++t) {
    Tree.SetStats(t, 0.0);
    if (HasBLen) Tree.SetBLen(t, FTipLengths[static_cast<size_t>(t)]);
  }
  auto SetFromSlot = [&](int32_t Node, int32_t Slot) {
    // A slot out of range or a split without a table entry leads to a null P and so to zeros.
    const int32_t Idx = (Slot >= 0 && Slot < FSplitter.NoOfSplits()) ? FWorkTopology[static_cast<size_t>(Slot)] : -1;
    const TPartition* P = Idx >= 0 ? FPartitions[static_cast<size_t>(Idx)].get() : nullptr;
    Tree.SetStats(Node, P ? P->Freq : 0.0);
    if (HasBLen) Tree.SetBLen(Node, P ? P->BLen : 0.0);
  };
  if (n >= 3) {
    for (int32_t i = 0; i < FSplitter.NoOfSplits(); ++i) SetFromSlot(n + i, i);
    const int32_t Skip = FSplitter.SkippedSlot();
    if (Skip >= 0) {
      // Corrects two nodes around the root, so it must follow the loop, which has just given node
      // n+Skip the values of slot Skip. Those belong to node 2n-3; node n+Skip takes the other
      // root child's split, or 0 when that child is a taxon.
      SetFromSlot(2 * n - 3, Skip);
      if (FSplitter.RootChildIsTaxon())
        SetFromSlot(n + Skip, -1);
      else
        SetFromSlot(n + Skip, FSplitter.OtherRootChildSlot());
    }
  }
  if (!AllFound) return -1;
  // Sorts a copy, so that the order in which the tree lists its splits does not matter, while
  // FWorkTopology stays in slot order.
  FSortedTopology = FWorkTopology;
  std::sort(FSortedTopology.begin(), FSortedTopology.end());
  return CompTopology();
}

TStringList TPartitionList::GetPartitionsSummaryHeader(int32_t NoOfReps, double Cutoff) const {
  TStringList L;
  L.Add("; Bootstrap partitions and frequencies are shown below.");
  L.Add("; Each partition is described by a string consisting of 0's and 1's");
  L.Add("; where the nth character in the partition string represents the");
  L.Add("; nth sequence in the input data. For a given partition, all sequences");
  L.Add("; represented by a 1 cluster together and all sequences represented by");
  L.Add("; a 0 cluster together.");
  L.Add("; The frequency indicates the proportion of bootstrap replicates");
  L.Add("; that give the same partition of sequences.");
  L.Add("; Any partitions whose frequency was less than the frequency");
  L.Add("; cutoff value have been excluded from these results.");
  L.Add("");
  L.Add(fmt::format("No_of_Taxa={}", FNoOfOTUs));
  L.Add(fmt::format("No_of_bootstrap_reps={}", NoOfReps));
  L.Add(fmt::format("Frequency_cutoff={:.0f}%", Cutoff * 100));
  return L;
}

void TPartitionList::BuildPartitionsSummary(int32_t NoOfReps, double Cutoff) {
  if (NoOfReps <= 0) throw EZovaError(fmt::format("invalid number of bootstrap replicates: {}", NoOfReps));
  FPartitionsSummary.Clear();
  TStringList Lines;
  for (const auto& P : FPartitions) {
    // Freq is a count here and Cutoff a fraction. The unrounded share is compared: 496 of 1000
    // misses a cutoff of 0.5, although it would print as 50%.
    const double f = P->Freq / NoOfReps;
    if (f < Cutoff) continue;
    Lines.Add(P->GetPartitionString() + "\t" + fmt::format("{:.0f}%", f * 100));
  }
  // The split lines are sorted on their own, before the header is put in front, so header lines
  // keep their place.
  Lines.CustomSort(PartitionsListStringsCompare);
  FPartitionsSummary = GetPartitionsSummaryHeader(NoOfReps, Cutoff);
  FPartitionsSummary.Add("");
  FPartitionsSummary.AddStrings(Lines);
}

// Cutoff is in the same unit as Freq, without the division by replicates that
// BuildPartitionsSummary makes. Survivors keep their order.
void TPartitionList::RemoveLowFrequencyPartitions(double Cutoff) {
  std::vector<int32_t> Keep;
  Keep.reserve(FPartitions.size());
  for (int32_t i = 0; i < NoOfPartitions(); ++i)
    if (!(Cutoff - FPartitions[static_cast<size_t>(i)]->Freq > 1e-12)) Keep.push_back(i);
  if (static_cast<int32_t>(Keep.size()) != NoOfPartitions()) ReorderPartitions(Keep);
}

std::string TPartition::DescString(bool Short) const {
  if (Short) return fmt::format("{}: {} {}", GetPartitionString(), FormatFloatN(Freq, 0), "\n");
  return fmt::format("[split] {}\n[Size] {}\n[NoOfBits] {}\n[Freq] {:.5f}\n[BLen] {:.5f}\n", GetPartitionString(),
                     FSize, GetNoOfBits(), Freq, BLen);
}

std::string TTopology::DescString() const {
  std::string s = fmt::format("[Freq] {:.5f}\n[Value] {:.5f}\n[Value2] {:.5f}\n[Dt] {}\n[NoOfOTUs] {}\n", Freq, Value,
                              Value2, Dt, NoOfOTUs);
  // The numbers printed are positions in the list's split table, so they make sense just beside
  // that table.
  for (size_t i = 0; i < Partition.size(); ++i) s += fmt::format("[Partition_{}] {}\n", i, Partition[i]);
  return s;
}

// Short affects the split entries; topologies are printed in full either way.
std::string TPartitionList::ToInfoString(bool Short) const {
  std::string s;
  for (int32_t i = 0; i < FInformation.Count(); ++i) s += fmt::format("[Information_{}] {}\n", i, FInformation.Get(i));
  s += fmt::format("[ValueName] {}\n[Value2Name] {}\n[FreqName] {}\n[StatsName] {}\n", ValueName, Value2Name, FreqName,
                   StatsName);
  s += fmt::format("[MaxStats]{:.4f}\n[TotalFrequency]{:.4f}\n", GetMaxStats(), GetTotalFrequency());
  for (const auto& P : FPartitions) s += P->DescString(Short);
  for (const auto& T : FTopologies) s += T->DescString();
  s += fmt::format(
      "[isRooted] {}\n[isBLen] {}\n[NoOfOTUs] {}\n[NoOfTrees] {}\n[MaxNoOfTrees] {}\n[NoOfPartitions] {}\n",
      BoolToStr(FisRooted), BoolToStr(GetIsBLen()), FNoOfOTUs, NoOfTrees(), FMaxNoOfTrees, NoOfPartitions());
  return s;
}

}  // namespace zova
