// Queries and whole-tree operations of the tree-data adapter: outgroup
// guessing and counts, sums and tests of branch lengths, node heights,
// partitions, patristic distances, the MRCA matrix, pairwise distances and
// the text table of the tree. Every walk uses an explicit stack.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "trees/simple_tree_data_adapter.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// Nodes of Root's subtree, children before parents.
std::vector<TSimpleTreeNode*> PostOrder(TSimpleTreeNode* Root) {
  // The stack yields a parent before its descendants, with the second one's subtree first.
  // Reversed, this becomes the first subtree, the second subtree, then the parent. A null Root
  // gives an empty order, so walks over an adapter without nodes do nothing.
  std::vector<TSimpleTreeNode*> Order;
  if (!Root) return Order;
  std::vector<TSimpleTreeNode*> Stack{Root};
  while (!Stack.empty()) {
    TSimpleTreeNode* v = Stack.back();
    Stack.pop_back();
    Order.push_back(v);
    if (v->Des1) Stack.push_back(v->Des1);
    if (v->Des2) Stack.push_back(v->Des2);
  }
  std::reverse(Order.begin(), Order.end());
  return Order;
}

// Stands in the result for a path that contains a negative length; PairwiseDist returns it in
// place of the sum.
constexpr double InvalidDistance = -214748364.0;

// The small margin lets rounding noise such as -1e-13 count as zero.
bool IsNegativeLength(double b) { return static_cast<float>(b) < -1e-12f; }

}  // namespace

void TSimpleTreeDataAdapter::GuessOutgroup(TTreeData& Tree) {
  // Loading as rooted keeps the two root branches apart, so they are not merged in what is written
  // back. Negative lengths, however, load as 0 and return to the tree as 0 where it stores
  // lengths.
  SetTreeData(Tree, true, TStringList(), false);
  FindOutgroupMembers();
  GetTreeData(Tree);
}

void TSimpleTreeDataAdapter::FindOutgroupMembers() {
  if (!FRoot || !FRoot->Des1) return;
  // Sizes 2 and 3 choose the first side, sizes 3 and 3 the second, because the comparison is
  // strict. The sizes are those SetNodeSizes computed at load.
  TSimpleTreeNode* Side = FRoot->Des1->Size < FRoot->Des2->Size ? FRoot->Des1 : FRoot->Des2;
  // Flags are only added here; leaves that were already marked on the other side stay marked.
  for (TSimpleTreeNode* v : PostOrder(Side))
    if (v->IsOtu) v->IsOutgroup = true;
}

void TSimpleTreeDataAdapter::MarkOutgroupOtusAsFlagged() {
  for (int32_t i = 0; i < NoOfOtus(); ++i) FNodes[static_cast<size_t>(i)]->IsFlagged = FNodes[static_cast<size_t>(i)]->IsOutgroup;
}

void TSimpleTreeDataAdapter::MarkOutgroupClusterFromOutgroupRoot(TSimpleTreeNode* Node) {
  for (TSimpleTreeNode* v : PostOrder(Node)) v->IsOutgroup = true;
}

void TSimpleTreeDataAdapter::ExpandOutgroupFromOutgroupTaxa() {
  // The leaf marks are copied to IsFlagged first, and the counts below read that copy while
  // IsOutgroup is what gets changed.
  MarkOutgroupOtusAsFlagged();
  const int32_t Marked = NumOutgroupTaxa();
  if (Marked == 0 || !FRoot) return;
  // Leaves and flagged leaves below every node, children first: the first
  // node whose leaves are all flagged and number Marked holds them exactly.
  std::vector<int32_t> Leaves(FNodes.size(), 0), Flagged(FNodes.size(), 0);
  for (TSimpleTreeNode* v : PostOrder(FRoot)) {
    const size_t i = static_cast<size_t>(v->NodeIndex);
    if (v->IsOtu) {
      Leaves[i] = 1;
      Flagged[i] = v->IsFlagged ? 1 : 0;
    } else {
      for (const TSimpleTreeNode* d : {v->Des1, v->Des2}) {
        Leaves[i] += Leaves[static_cast<size_t>(d->NodeIndex)];
        Flagged[i] += Flagged[static_cast<size_t>(d->NodeIndex)];
      }
    }
    // In ((0,1),(2,3)) with leaves 0 and 1 marked, their parent counts 2 flagged of 2 leaves and
    // its clade is marked. With 0 and 2 marked, only the root reaches 2 flagged, but it has 4
    // leaves, so nothing is added.
    if (Flagged[i] == Marked && Leaves[i] == Marked) {
      MarkOutgroupClusterFromOutgroupRoot(v);
      return;
    }
  }
}

void TSimpleTreeDataAdapter::CountIngroupAndOutgroupNodes(int32_t& Ingroup, int32_t& Outgroup) const {
  Ingroup = Outgroup = 0;
  if (!FRoot) return;
  for (TSimpleTreeNode* v : PostOrder(FRoot))
    if (v != FRoot) (v->IsOutgroup ? Outgroup : Ingroup)++;
}

int32_t TSimpleTreeDataAdapter::NumIngroupNodes() const {
  int32_t In = 0, Out = 0;
  CountIngroupAndOutgroupNodes(In, Out);
  return In;
}

int32_t TSimpleTreeDataAdapter::NumOutgroupTaxa() const {
  int32_t n = 0;
  for (int32_t i = 0; i < NoOfOtus(); ++i) n += FNodes[static_cast<size_t>(i)]->IsOutgroup ? 1 : 0;
  return n;
}

bool TSimpleTreeDataAdapter::HasUnmarkedNodes() const {
  for (const auto& p : FNodes)
    if (!p->IsFlagged) return true;
  return false;
}

double TSimpleTreeDataAdapter::GetTipToRootDistance() const {
  if (FNodes.empty()) return 0;
  long double Sum = 0;
  // The root's own length is left out, as the walk stops at the node without an ancestor.
  for (const TSimpleTreeNode* v = FNodes[0].get(); v && v->Ancestor; v = v->Ancestor) Sum += v->BLen;
  return static_cast<double>(Sum);
}

bool TSimpleTreeDataAdapter::HasNegativeBranchLengths() const {
  for (const auto& p : FNodes)
    if (p.get() != FRoot && IsNegativeLength(p->BLen)) return true;
  return false;
}

bool TSimpleTreeDataAdapter::FindDivergenceTimes(bool Check) {
  bool Ok = true;
  for (TSimpleTreeNode* v : PostOrder(FRoot)) {
    if (v->IsOtu || !v->Des1 || !v->Des2) continue;
    // Stats of an interior descendant already holds its height, thanks to the children-first
    // order. A leaf counts as height 0 whatever its Stats: a branch of 0.1 above a node of height
    // 0.2 gives 0.3. Loaded support values are overwritten, so they have to be read before this
    // call.
    const double L = v->Des1->BLen + (v->Des1->IsOtu ? 0.0 : v->Des1->Stats);
    const double R = v->Des2->BLen + (v->Des2->IsOtu ? 0.0 : v->Des2->Stats);
    // The root is exempt, so its two sides may differ and its height is that of the first side.
    if (Check && v != FRoot && std::fabs(L - R) > 1e-4) {
      // The walk goes on after a mismatch, and the false result says that at least one node kept
      // its earlier Stats instead of a height.
      Ok = false;
      continue;
    }
    v->Stats = L;
  }
  return Ok;
}

bool TSimpleTreeDataAdapter::ValidateAncestralRelationships(std::string& Msg) const {
  Msg.clear();
  for (const auto& p : FNodes) {
    // Other walks, such as SetPartitions, follow both descendants of an interior node without
    // testing them, so a null link has to be found here.
    const TSimpleTreeNode& v = *p;
    if (v.IsOtu) {
      if (!v.Ancestor) Msg = "Bad Condition: No ancestor on OTU.";
      else if (v.Des1 || v.Des2) Msg = "Bad Condition: Descendant exists on OTU.";
    } else if (&v == FRoot) {
      if (v.Ancestor) Msg = "Bad Condition: Ancestor exists on root node.";
      else if (!v.Des1 || !v.Des2) Msg = "Bad Condition: No descendant on root node.";
    } else if (!v.Ancestor || !v.Des1 || !v.Des2) {
      Msg = "Bad Condition: No descendant or ancestor on internal node";
    }
    if (!Msg.empty()) return false;
  }
  return true;
}

int32_t TSimpleTreeDataAdapter::LengthOfLongestLabel() const {
  size_t m = 0;
  for (const auto& p : FNodes) m = std::max(m, p->OtuName.size());
  return static_cast<int32_t>(m);
}

void TSimpleTreeDataAdapter::SetNodeSizes(TSimpleTreeNode* Node) {
  // The children-first order makes both sizes final before they are added. A missing first
  // descendant counts as a leaf, but an interior node with a first descendant needs the second as
  // well.
  for (TSimpleTreeNode* v : PostOrder(Node))
    v->Size = v->IsOtu || !v->Des1 ? 1 : v->Des1->Size + v->Des2->Size;
}

void TSimpleTreeDataAdapter::SetPartitions() {
  const size_t n = static_cast<size_t>(NoOfOtus());
  // Clearing every bit first lets the interior nodes below start from false, even when partitions
  // were set before.
  for (auto& p : FNodes) p->Partition.assign(n, false);
  // Each node takes the union of its descendants' bits, so with four leaves the parent of leaves 0
  // and 2 has bits 0 and 2 set. The Id derived from them replaces any label the node was loaded
  // with.
  for (TSimpleTreeNode* v : PostOrder(FRoot)) {
    if (v->IsOtu)
      v->Partition[static_cast<size_t>(v->NodeIndex)] = true;
    else
      for (size_t j = 0; j < n; ++j) v->Partition[j] = v->Partition[j] || v->Des1->Partition[j] || v->Des2->Partition[j];
    v->SetIdFromPartition();
  }
  // The map is keyed by the Ids just replaced; clearing it makes the next lookup build it again.
  FPartitionMap.clear();
}

void TSimpleTreeDataAdapter::GetPartitionIds(TStringList& List) {
  List.Clear();
  SetPartitions();
  for (int32_t k = NoOfOtus(); k < NoOfNodes(); ++k) List.Add(FNodes[static_cast<size_t>(k)]->Id);
}

TSimpleTreeNode* TSimpleTreeDataAdapter::GetNodeByPartitionId(const std::string& Id) {
  if (FPartitionMap.empty()) {
    for (const auto& p : FNodes) {
      if (p->Id.empty()) throw EZovaError("Dev error - partition strings not initialized");
      // When two nodes share an Id, emplace keeps the first, which is the one with the lower
      // number.
      FPartitionMap.emplace(p->Id, p.get());
    }
  }
  const auto It = FPartitionMap.find(Id);
  // An Id that no node has gives null.
  return It == FPartitionMap.end() ? nullptr : It->second;
}

bool TSimpleTreeDataAdapter::FindPatristicDists() {
  // Written as a negated comparison so that a sum that is NaN is refused along with zero and
  // negative ones.
  if (!(SumOfBlens() > 0)) return false;
  for (TSimpleTreeNode* v : PostOrder(FRoot)) {
    if (v->IsOtu) continue;
    v->PatristicDistances = std::make_unique<TPatristicDistances>();
    for (TSimpleTreeNode* c : {v->Des1, v->Des2}) {
      if (c->IsOtu) {
        auto d = std::make_unique<TPatristicDist>();
        d->SetInternalNodeId(v->NodeIndex);
        d->SetDistance(c->BLen);
        d->SetTaxon(c->OtuName);
        d->SetTipNodeId(c->NodeIndex);
        v->PatristicDistances->Add(std::move(d));
      } else {
        // The child's list is complete by now, as children come first. A tip 0.1 below a child on
        // a branch of 0.2 enters this list at 0.3.
        v->PatristicDistances->AddChildDists(*c->PatristicDistances, c->BLen);
      }
    }
    // Add stamps each item with the list's own number, still -1 while the list is being filled, so
    // this call is what gives the items the node's number.
    v->PatristicDistances->SetNodeIndex(v->NodeIndex);
  }
  return true;
}

T2DArrayOfInteger TSimpleTreeDataAdapter::GetMrcaMatrix() const {
  const size_t n = static_cast<size_t>(NoOfOtus());
  T2DArrayOfInteger M(n, TIntArray(n, -1));
  // Leaves below each node, gathered bottom-up; each pair is written where
  // its two leaves first meet.
  std::vector<std::vector<int32_t>> Below(FNodes.size());
  for (TSimpleTreeNode* v : PostOrder(FRoot)) {
    auto& Mine = Below[static_cast<size_t>(v->NodeIndex)];
    if (v->IsOtu) {
      Mine.push_back(v->NodeIndex);
      continue;
    }
    auto& A = Below[static_cast<size_t>(v->Des1->NodeIndex)];
    auto& B = Below[static_cast<size_t>(v->Des2->NodeIndex)];
    // Any two leaves lie on opposite sides of exactly one node, so each pair is written once, in
    // both directions. In ((0,1),(2,3)), leaves 0 and 2 first meet at the root.
    for (int32_t x : A)
      for (int32_t y : B) {
        M[static_cast<size_t>(x)][static_cast<size_t>(y)] = v->NodeIndex;
        M[static_cast<size_t>(y)][static_cast<size_t>(x)] = v->NodeIndex;
      }
    // The first list is taken over and the second released, so each leaf number is held by one
    // list at a time instead of by every ancestor.
    Mine = std::move(A);
    Mine.insert(Mine.end(), B.begin(), B.end());
    B.clear();
    B.shrink_to_fit();
  }
  return M;
}

long double TSimpleTreeDataAdapter::PairwiseDist(int32_t Mrca, int32_t a, int32_t b, bool OneSided) const {
  long double Sum = 0;
  bool Negative = false;
  auto Walk = [&](int32_t Leaf) {
    // A leaf number outside the nodes raises std::out_of_range.
    const TSimpleTreeNode* v = FNodes.at(static_cast<size_t>(Leaf)).get();
    Sum += v->BLen;
    Negative = Negative || IsNegativeLength(v->BLen);
    // The branch above Mrca does not belong to the path, so the walk stops before adding it. With
    // 0.1 above leaf a, 0.2 above its parent and Mrca next, this side gives 0.3; a leaf b at 0.4
    // makes 0.7 in all.
    for (v = v->Ancestor; v && v->NodeIndex != Mrca; v = v->Ancestor) {
      // For -1 no node number matches, so the walk ends at the root, again without the root's own
      // length.
      if (Mrca == -1 && !v->Ancestor) break;
      Sum += v->BLen;
      Negative = Negative || IsNegativeLength(v->BLen);
    }
  };
  Walk(a);
  if (!OneSided) Walk(b);
  // One negative length on either walked side replaces the whole sum.
  return Negative ? InvalidDistance : Sum;
}

std::vector<std::vector<long double>> TSimpleTreeDataAdapter::GetPairwiseDistances(bool OneSided) const {
  const int32_t n = NoOfOtus();
  const T2DArrayOfInteger M = GetMrcaMatrix();
  std::vector<std::vector<long double>> D(static_cast<size_t>(n), std::vector<long double>(static_cast<size_t>(n), 0));
  // The matrix has -1 on its diagonal, so cell [a][a] receives the path from leaf a to the root,
  // counted twice unless OneSided.
  for (int32_t a = 0; a < n; ++a)
    for (int32_t b = 0; b < n; ++b)
      D[static_cast<size_t>(a)][static_cast<size_t>(b)] =
          PairwiseDist(M[static_cast<size_t>(a)][static_cast<size_t>(b)], a, b, OneSided);
  return D;
}

std::vector<std::vector<double>> TSimpleTreeDataAdapter::GetPairwiseDistances(const TTreeData& Tree, bool IsRooted,
                                                                              bool OneSided) {
  // Negative lengths must survive the load, or PairwiseDist could not report them.
  SetTreeData(Tree, IsRooted, TStringList(), true);
  const int32_t n = NoOfOtus();
  const T2DArrayOfInteger M = GetMrcaMatrix();
  std::vector<std::vector<double>> D(static_cast<size_t>(n));
  for (int32_t a = 0; a < n; ++a) {
    // The row ends at its diagonal cell, which stays 0 here because the loop below covers b < a
    // only.
    D[static_cast<size_t>(a)].assign(static_cast<size_t>(a) + 1, 0.0);
    for (int32_t b = 0; b < a; ++b)
      D[static_cast<size_t>(a)][static_cast<size_t>(b)] =
          static_cast<double>(PairwiseDist(M[static_cast<size_t>(a)][static_cast<size_t>(b)], a, b, OneSided));
  }
  return D;
}

int32_t TSimpleTreeDataAdapter::GetGroupMRCA(const std::vector<int32_t>& Indexes) const {
  std::vector<int32_t> Count(FNodes.size(), 0);
  std::vector<int32_t> Listed(FNodes.size(), 0);
  for (int32_t i : Indexes)
    if (i >= 0 && i < NoOfNodes()) ++Listed[static_cast<size_t>(i)];
  // Each node counts once however often it is listed, so Indexes must hold distinct, valid
  // numbers: {0, 0} asks for 2 but can reach only 1 and gives -1.
  const int32_t Wanted = static_cast<int32_t>(Indexes.size());
  for (TSimpleTreeNode* v : PostOrder(FRoot)) {
    const size_t i = static_cast<size_t>(v->NodeIndex);
    Count[i] = (Listed[i] > 0 ? 1 : 0) + (v->Des1 ? Count[static_cast<size_t>(v->Des1->NodeIndex)] : 0) +
               (v->Des2 ? Count[static_cast<size_t>(v->Des2->NodeIndex)] : 0);
    // Children come first, so the first node to reach the full count is the deepest. A listed node
    // counts itself, so it is the answer when it lies above all the others.
    if (Count[i] == Wanted) return v->NodeIndex;
  }
  return -1;
}

std::string TSimpleTreeDataAdapter::TabularTreeHeader() const {
  std::string s = fmt::format("{:<{}}", "Name", LengthOfLongestLabel() + 3);
  s += fmt::format("{:>6} {:>6} {:>6} {:>6} {:>10}", "Index", "Anc", "Des1", "Des2", "Blen");
  if (FIsStats) s += fmt::format("{:>8}", "BS");
  if (FIsStatsStdDev) s += fmt::format("{:>10} {:>10}", "BS-Lower", "BS-Upper");
  return s;
}

TStringList TSimpleTreeDataAdapter::TabularTreeStrings(double MaxSupport) const {
  if (MaxSupport < 1) throw EZovaError(fmt::format("invalid maximum support value: {}", MaxSupport));
  TStringList L;
  L.Add(TabularTreeHeader());
  // This width must equal the one in TabularTreeHeader, or the columns would not line up with
  // their titles.
  const int32_t W = LengthOfLongestLabel() + 3;
  for (const auto& p : FNodes) {
    const TSimpleTreeNode& v = *p;
    std::string s = fmt::format("{:<{}}", v.IsOtu ? v.OtuName : std::string("-"), W);
    if (v.IsOtu) {
      // Node numbers are printed from 1, so node 0 appears as 1.
      s += fmt::format("{:>6} {:>6} {:>6} {:>6} {:>10.8f}", v.NodeIndex + 1, v.Ancestor ? v.Ancestor->NodeIndex + 1 : 0,
                       "-", "-", v.BLen);
      if (FIsStats) s += fmt::format("{:>8}", "-");
      if (FIsStatsStdDev) s += fmt::format("{:>10} {:>10}", "-", "-");
    } else {
      const std::string Anc = v.Ancestor ? std::to_string(v.Ancestor->NodeIndex + 1) : std::string("-");
      s += fmt::format("{:>6} {:>6} {:>6} {:>6} {:>10.8f}", v.NodeIndex + 1, Anc, v.Des1->NodeIndex + 1,
                       v.Des2->NodeIndex + 1, v.BLen);
      // Support is scaled to a whole percentage by cutting off the fraction: 191 with a MaxSupport
      // of 200 is 95.5 and prints as 95.
      const double Percent = std::trunc(v.Stats / MaxSupport * 100);
      if (FIsStats) s += fmt::format("{:>8}", static_cast<int64_t>(Percent));
      // The deviation is applied to the percentage unscaled, and the bounds are held within 0 and
      // 100: 95 with a deviation of 8 prints 87.00 and 100.00.
      if (FIsStatsStdDev)
        s += fmt::format("{:>10.2f} {:>10.2f}", std::max(0.0, Percent - v.StatsStdDev),
                         std::min(100.0, Percent + v.StatsStdDev));
    }
    L.Add(s);
  }
  return L;
}

}  // namespace zova
