/*
 * Compares trees by the splits their branches make, in three ways. The tree record can spell out
 * the two taxon sets of each branch in TreeSplits, which InitTreeSplits has to fill before
 * IndexForPartition can search them. The identity test loads one tree into a TPartitionList and
 * asks whether it holds all splits of the other. The Robinson-Foulds distance walks both trees
 * from the same taxon and compares label intervals, the first walk leaving the labels and the
 * table that the second one reads.
 */
#include "trees/tree_compare.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "common/errors.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "trees/tree_data.h"

namespace zova {

// ---------------------------------------------------------------------------
// TTreeSplit

namespace {

// HasSameValues refuses an empty list; an empty side matches an empty side.
bool SameTaxa(TLongintList& Clade, const TLongintList& Taxa) {
  if (Taxa.Count() == 0) return Clade.Count() == 0;
  return Clade.HasSameValues(Taxa);
}

}  // namespace

bool TTreeSplit::Matches(const std::string& PartitionString) {
  if (PartitionString.empty()) throw EZovaError("invalid call to TTreeSplit.Matches - cannot use an empty string");
  TLongintList Ones, Zeros;
  for (size_t k = 0; k < PartitionString.size(); ++k) {
    const char c = PartitionString[k];
    if (c == '1')
      Ones.Add(static_cast<int32_t>(k));
    else if (c == '0')
      Zeros.Add(static_cast<int32_t>(k));
    else
      throw EZovaError("invalid partition string - " + PartitionString);
  }
  // A cheap test on counts before the sets are compared. For clades {0, 1} and {2, 3}, both "1100"
  // and "0011" match, while "1000" has one taxon on its side and stops here.
  if (Ones.Count() != clade1.Count() && Ones.Count() != clade2.Count()) return false;
  return (SameTaxa(clade1, Ones) && SameTaxa(clade2, Zeros)) || (SameTaxa(clade1, Zeros) && SameTaxa(clade2, Ones));
}

std::string TTreeSplit::DebugStrings() const {
  return fmt::format("{:>8} {:>8} {:>10} {:>10} {:>10} {} {}", branch, BoolToStr(isOtu), ancestor, BoolToStr(isDes1),
                     BoolToStr(isDes2), "clade1: " + clade1.ToCsvString(), "clade2: " + clade2.ToCsvString());
}

std::string TTreeSplit::DebugHeaderString() {
  return fmt::format("{:>8} {:>8} {:>10} {:>10} {:>10} {}", "branch", "isOtu", "ancestor", "isDes1", "isDes2", "data");
}

// ---------------------------------------------------------------------------
// Split operations of the tree record

void TTreeData::InitTreeSplits() {
  const int32_t n = FNoOfOTUs;
  std::vector<int32_t> Scratch;
  // The des values serve as indexes below without a test for negatives, so the node array goes
  // through ValidateNodeArray first.
  ValidateNodeArray(FNodeArray.data(), n, Scratch);
  TreeSplits.clear();
  // One branch per node except the last, the root: 4 taxa give nodes 0 to 6 and branches 0 to 5.
  const int32_t NB = 2 * n - 2;
  for (int32_t k = 0; k < NB; ++k) {
    auto s = std::make_shared<TTreeSplit>();
    s->branch = k;
    TreeSplits.push_back(std::move(s));
  }
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeData& Nd = FNodeArray[static_cast<size_t>(i)];
    if (Nd.des1 < NB) {
      TreeSplits[static_cast<size_t>(Nd.des1)]->ancestor = n + i;
      TreeSplits[static_cast<size_t>(Nd.des1)]->isDes1 = true;
    }
    if (Nd.des2 < NB) {
      TreeSplits[static_cast<size_t>(Nd.des2)]->ancestor = n + i;
      TreeSplits[static_cast<size_t>(Nd.des2)]->isDes2 = true;
    }
  }
  std::vector<uint8_t> Below(static_cast<size_t>(n));
  std::vector<int32_t> Stack;
  for (int32_t k = 0; k < NB; ++k) {
    TTreeSplit& s = *TreeSplits[static_cast<size_t>(k)];
    if (k < n) {
      s.isOtu = true;
      s.AddToClade1(k);
      for (int32_t t = 0; t < n; ++t)
        if (t != k) s.AddToClade2(t);
      continue;
    }
    if (!s.isDes1 && !s.isDes2)
      throw EZovaError(fmt::format("ancestor descendant relationships not set properly for branch {}", s.branch));
    std::fill(Below.begin(), Below.end(), 0);
    Stack.assign(1, k);
    while (!Stack.empty()) {
      const int32_t v = Stack.back();
      Stack.pop_back();
      if (v < n) {
        Below[static_cast<size_t>(v)] = 1;
      } else {
        Stack.push_back(FNodeArray[static_cast<size_t>(v - n)].des1);
        Stack.push_back(FNodeArray[static_cast<size_t>(v - n)].des2);
      }
    }
    for (int32_t t = 0; t < n; ++t) {
      if (Below[static_cast<size_t>(t)])
        s.AddToClade1(t);
      else
        s.AddToClade2(t);
    }
  }
}

// The search starts at StartIndex and wraps round: with 6 splits and start 4 it tries 4, 5, 0, 1,
// 2, 3. The start matters because the root's two branches make the same split, and the first one
// met is returned.
int32_t TTreeData::IndexForPartition(const std::string& PartitionString, int32_t StartIndex) {
  if (TreeSplits.empty()) throw EZovaError("tree splits not initialized");
  const int32_t Count = static_cast<int32_t>(TreeSplits.size());
  const int32_t Start = std::clamp(StartIndex, 0, Count);
  for (int32_t i = Start; i < Count; ++i)
    if (TreeSplits[static_cast<size_t>(i)]->Matches(PartitionString)) return i;
  for (int32_t i = 0; i < Start; ++i)
    if (TreeSplits[static_cast<size_t>(i)]->Matches(PartitionString)) return i;
  return -1;
}

bool TTreeData::ExportSplitsToFile(const std::string& FileName) {
  {
    std::ofstream F(FileName, std::ios::app);
    if (!F) return false;
    F << TTreeSplit::DebugHeaderString() << '\n';
    for (const auto& s : TreeSplits) F << s->DebugStrings() << '\n';
  }
  return std::filesystem::exists(FileName);
}

bool TTreeData::BootstrapValsToCsvFile(const std::string& FileName, int32_t NumReps, bool IsRooted) {
  try {
    const int32_t n = FNoOfOTUs;
    TPartitionList Table(n, 0, IsRooted, false);
    Table.Add(FNodeArray.data(), 0.0);
    const TStringList Strings = Table.GetPartitionStringsForTreeData(*this);
    TStringList Lines;
    // The internal nodes below the root: 5 taxa give 5, 6 and 7. A support count of 450 over 500
    // replicates is written as 9.000e-01.
    for (int32_t k = n; k <= 2 * n - 3; ++k) {
      const double v = GetStats(k) / NumReps;
      if (k - n < Strings.Count())
        Lines.Add(fmt::format("{{ {} }},{:.3e},", Strings.Get(k - n), v));
      else
        Lines.Add(fmt::format("{{ ? }},{:.3e}", v));
    }
    // The header goes in after sorting, or it would be sorted among the rows.
    Lines.Sort();
    Lines.Insert(0, "partition,value");
    Lines.SaveToFile(FileName);
    return std::filesystem::exists(FileName);
  } catch (const std::exception&) {
    return false;
  }
}

// ---------------------------------------------------------------------------
// TIdenticalTreeDataTest

TIdenticalTreeDataTest::TIdenticalTreeDataTest(int32_t NoOfOTUs)
    : FNoOfOTUs(NoOfOTUs),
      FTable(std::make_unique<TPartitionList>(NoOfOTUs, 0, false, false)),
      FTree1(std::make_unique<TTreeData>(NoOfOTUs, true, true, true)),
      FTree2(std::make_unique<TTreeData>(NoOfOTUs, true, true, true)) {}

// The header only forward-declares TTreeData, and unique_ptr needs the complete type to delete it,
// so the destructor is defined here.
TIdenticalTreeDataTest::~TIdenticalTreeDataTest() = default;

bool TIdenticalTreeDataTest::TreesAreIdentical(const TTreeData& Tree1, const TTreeData& Tree2) {
  if (Tree1.NoOfOTUs() != FNoOfOTUs || Tree2.NoOfOTUs() != FNoOfOTUs) return false;
  FTable->Reset();
  // Assign also copies the source's stats flag, so SetIsStats has to follow it. Both work on
  // private copies, which leaves the caller's trees as they were.
  FTree1->Assign(Tree1);
  FTree2->Assign(Tree2);
  FTree1->SetIsStats(true);
  FTree2->SetIsStats(true);
  FTable->Add(FTree1->NodeArray(), 0.0);
  // Both trees have n-3 splits: all of the second found means equal sets.
  return FTable->ContainsAllSplits(FTree2->NodeArray());
}

int32_t TIdenticalTreeDataTest::TotalFrequency(const TTreeData& Tree) const {
  const int32_t n = Tree.NoOfOTUs();
  double Sum = 0.0;
  for (int32_t k = n; k <= 2 * n - 3; ++k) Sum += Tree.GetStats(k);
  // Rounds instead of cutting off, so a sum of 2.9999999 counts as 3.
  return static_cast<int32_t>(std::lround(Sum));
}

// ---------------------------------------------------------------------------
// TRobinsonFouldsMetric

void TRobinsonFouldsMetric::Clear() {
  for (auto* v : {&FParent, &FStack, &FOrder, &FLabel, &FMin, &FMax, &FSize, &FChildren, &FScratch}) {
    v->clear();
    v->shrink_to_fit();
  }
  FClusters.clear();
  FClusters.shrink_to_fit();
}

// Labels follow the visiting order of the recorded tree, so the taxa of each of its clusters form
// an unbroken run, and (first, last) names the cluster. The second tree reuses those labels and
// the table, so the recording call has to come first and for the same taxon count.
int32_t TRobinsonFouldsMetric::Walk(const TTreeData& Tree, bool Record, int32_t& Shared) {
  const int32_t n = Tree.NoOfOTUs();
  const TNodeData* Nodes = Tree.NodeArray();
  ValidateNodeArray(Nodes, n, FScratch);
  const int32_t N = 2 * n - 1;
  FParent.assign(static_cast<size_t>(N), -1);
  for (int32_t i = 0; i < n - 1; ++i) {
    FParent[static_cast<size_t>(Nodes[i].des1)] = n + i;
    FParent[static_cast<size_t>(Nodes[i].des2)] = n + i;
  }
  // Walk the unrooted tree from taxon r = n-1; FScratch[u] = the node we came from.
  const int32_t r = n - 1;
  FScratch.assign(static_cast<size_t>(N), -1);
  FOrder.clear();
  FStack.clear();
  const int32_t Start = FParent[static_cast<size_t>(r)];
  FScratch[static_cast<size_t>(Start)] = r;
  FStack.push_back(Start);
  while (!FStack.empty()) {
    const int32_t u = FStack.back();
    FStack.pop_back();
    FOrder.push_back(u);
    const int32_t From = FScratch[static_cast<size_t>(u)];
    const int32_t Nb[3] = {FParent[static_cast<size_t>(u)], u >= n ? Nodes[u - n].des2 : -1,
                           u >= n ? Nodes[u - n].des1 : -1};
    for (int32_t v : Nb) {
      if (v < 0 || v == From) continue;
      FScratch[static_cast<size_t>(v)] = u;
      FStack.push_back(v);
    }
  }
  if (Record) {
    FLabel.assign(static_cast<size_t>(n), -1);
    int32_t Next = 0;
    for (int32_t u : FOrder)
      if (u < n) FLabel[static_cast<size_t>(u)] = Next++;
    // A power of two, so Mask can replace a modulo. At most n - 3 clusters go in, which leaves
    // empty slots that end every probe; 10 taxa need 22 and get 32.
    size_t Cap = 16;
    while (Cap < static_cast<size_t>(2 * n + 2)) Cap <<= 1;
    FClusters.assign(Cap, -1);
  }
  FMin.assign(static_cast<size_t>(N), INT_MAX);
  FMax.assign(static_cast<size_t>(N), -1);
  FSize.assign(static_cast<size_t>(N), 0);
  FChildren.assign(static_cast<size_t>(N), 0);
  const size_t Mask = FClusters.size() - 1;
  auto Slot = [&](int64_t Key) {
    size_t p = static_cast<size_t>((static_cast<uint64_t>(Key) * 0x9E3779B97F4A7C15ULL) >> 20) & Mask;
    while (FClusters[p] != -1 && FClusters[p] != Key) p = (p + 1) & Mask;
    return p;
  };
  int32_t Count = 0;
  // FOrder lists each node before those reached from it, so going backwards completes a node's
  // minimum, maximum and size before they are read.
  for (auto It = FOrder.rbegin(); It != FOrder.rend(); ++It) {
    const int32_t u = *It;
    int32_t Mn, Mx, Sz;
    if (u < n) {
      Mn = Mx = FLabel[static_cast<size_t>(u)];
      Sz = 1;
    } else {
      Mn = FMin[static_cast<size_t>(u)];
      Mx = FMax[static_cast<size_t>(u)];
      Sz = FSize[static_cast<size_t>(u)];
      // A node with one child (the former root) repeats its child's cluster.
      if (FChildren[static_cast<size_t>(u)] >= 2 && Sz >= 2 && Sz <= n - 2) {
        // Sizes 1 and n - 1 cut off a single taxon, a split that every tree over these taxa has,
        // so they are not counted.
        ++Count;
        // Mx is below n, so no two intervals share a key, and 64 bits hold the product: with n =
        // 10, the run 2 to 4 gives 24. Keys are never negative, so -1 can mark an empty slot.
        const int64_t Key = static_cast<int64_t>(Mn) * n + Mx;
        if (Record) {
          FClusters[Slot(Key)] = Key;
        } else if (Mx - Mn + 1 == Sz && FClusters[Slot(Key)] == Key) {
          // Labels 1, 2, 3 with size 3 form a run; labels 1 and 3 with size 2 do not, so no
          // recorded cluster can equal them.
          ++Shared;
        }
      }
    }
    const int32_t f = FScratch[static_cast<size_t>(u)];
    if (f == r) continue;
    FMin[static_cast<size_t>(f)] = std::min(FMin[static_cast<size_t>(f)], Mn);
    FMax[static_cast<size_t>(f)] = std::max(FMax[static_cast<size_t>(f)], Mx);
    FSize[static_cast<size_t>(f)] += Sz;
    ++FChildren[static_cast<size_t>(f)];
  }
  return Count;
}

double TRobinsonFouldsMetric::Compute_RF_Distance(const TTreeData& Tree1, const TTreeData& Tree2) {
  const double Factor = FHalve ? 0.5 : 1.0;
  // A fully resolved unrooted tree over n taxa has n - 3 inner branches. Counts of 5 and 7 give 2
  // + 4 = 6, or 3 when halved.
  if (Tree1.NoOfOTUs() != Tree2.NoOfOTUs())
    return Factor * (std::max(Tree1.NoOfOTUs() - 3, 0) + std::max(Tree2.NoOfOTUs() - 3, 0));
  int32_t Shared = 0, Dummy = 0;
  const int32_t s1 = Walk(Tree1, true, Dummy);
  const int32_t s2 = Walk(Tree2, false, Shared);
  return Factor * ((s1 - Shared) + (s2 - Shared));
}

TPartitionArray TRobinsonFouldsMetric::GetPartitionsForTree(const TTreeData& Tree) {
  TPartitionList Table(Tree.NoOfOTUs(), 0, false, false);
  Table.Add(Tree.NodeArray(), 0.0);
  return Table.ClonePartitions();
}

int32_t TRobinsonFouldsMetric::CountPartitionsNotInListA(const TPartitionArray& ListA, const TPartitionArray& ListB) {
  if (ListA.empty()) return static_cast<int32_t>(ListB.size());
  if (ListB.empty()) return 0;
  // A set, so repeats in ListA collapse while repeats in ListB each count: A {1100} against B
  // {1100, 1010, 1010} gives 2.
  std::unordered_set<std::string> A;
  A.reserve(ListA.size() * 2);
  for (const auto& p : ListA) A.insert(p->GetPartitionString());
  int32_t Count = 0;
  for (const auto& p : ListB)
    if (!A.contains(p->GetPartitionString())) ++Count;
  return Count;
}

}  // namespace zova
