// Structure operations of TTreeData: root and ancestor searches, tree
// comparison, grafting and pruning taxa with contiguous node numbers.

#include <fmt/format.h>

#include <cmath>

#include "trees/calibration_records.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// Parent node number of every node (-1 for the root and for unreferenced nodes).
std::vector<int32_t> ParentArray(const TTreeData& Tree) {
  const int32_t n = Tree.NoOfOTUs();
  std::vector<int32_t> parent(static_cast<size_t>(2 * n - 1), -1);
  const TNodeData* nodes = Tree.NodeArray();
  // Entry i describes internal node n + i; taxa carry the numbers 0 to n - 1. With n = 4, entry 1
  // is node 5, so both of its descendants get parent 5.
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeData& nd = nodes[i];
    // The range test skips an unset or damaged descendant, which would otherwise write outside the
    // array.
    if (nd.des1 >= 0 && nd.des1 < 2 * n - 1) parent[static_cast<size_t>(nd.des1)] = n + i;
    if (nd.des2 >= 0 && nd.des2 < 2 * n - 1) parent[static_cast<size_t>(nd.des2)] = n + i;
  }
  return parent;
}

// Moves a[x] to position oldToNew[x] in an array of newSize entries. A value whose new number is
// negative or not below newSize is dropped, and positions nobody maps to hold fill. AddOTU and
// RemoveOTU rely on both effects.
template <class T>
void Reorder(std::vector<T>& a, const std::vector<int32_t>& oldToNew, size_t newSize, const T& fill) {
  // An empty array stands for data the tree does not have, so it stays empty instead of becoming a
  // row of fill values.
  if (a.empty()) return;
  std::vector<T> b(newSize, fill);
  // The lengths may differ: the branch arrays lack an entry for the root, while oldToNew has one.
  for (size_t x = 0; x < a.size() && x < oldToNew.size(); ++x) {
    const int32_t y = oldToNew[x];
    if (y >= 0 && static_cast<size_t>(y) < newSize) b[static_cast<size_t>(y)] = a[x];
  }
  a.swap(b);
}

}  // namespace

// Finds the root as the internal node that no entry lists as a descendant, trying the highest
// number first. With n = 3 and entries {0,1} and {3,2}, nodes 0 to 3 are marked and 4 is returned.
// The result is a node number, or -1 when every internal node is referenced.
int32_t TTreeData::RootIndex() const {
  const int32_t n = FNoOfOTUs;
  std::vector<uint8_t> marked(static_cast<size_t>(2 * n - 1), 0);
  for (const TNodeData& nd : FNodeArray) {
    if (nd.des1 >= 0 && nd.des1 < 2 * n - 1) marked[static_cast<size_t>(nd.des1)] = 1;
    if (nd.des2 >= 0 && nd.des2 < 2 * n - 1) marked[static_cast<size_t>(nd.des2)] = 1;
  }
  for (int32_t k = 2 * n - 2; k >= n; --k)
    if (!marked[static_cast<size_t>(k)]) return k;
  return -1;
}

// Returns an entry index (node number minus n), not a node number, or -1 when there is no answer.
// With n = 4 and entries {0,1}, {4,2}, {5,3}, the ancestors of taxon 0 are 4, 5 and 6; climbing
// from taxon 2 meets 5 first, so the result is 1. A node does not count as its own ancestor: for a
// node and one of its descendants the result lies above both.
int32_t TTreeData::MRCA(int32_t a, int32_t b) const {
  const int32_t n = FNoOfOTUs;
  if (a < 0 || a > 2 * n - 2 || b < 0 || b > 2 * n - 2) return -1;
  const std::vector<int32_t> parent = ParentArray(*this);
  // Mark the strict ancestors of a, then climb from b to the first marked one.
  std::vector<uint8_t> isAncestorOfA(parent.size(), 0);
  // The step limit ends the climb when damaged descendants form a cycle; a sound path is shorter
  // than 2 * n.
  int32_t steps = 0;
  for (int32_t p = parent[static_cast<size_t>(a)]; p >= 0 && steps < 2 * n; p = parent[static_cast<size_t>(p)], ++steps)
    isAncestorOfA[static_cast<size_t>(p)] = 1;
  steps = 0;
  for (int32_t p = parent[static_cast<size_t>(b)]; p >= 0 && steps < 2 * n; p = parent[static_cast<size_t>(p)], ++steps)
    if (isAncestorOfA[static_cast<size_t>(p)]) return p - n;
  return -1;  // a or b is the root, or the topology is broken
}

// Picks one taxon from each side of an internal node by following des1 links all the way down,
// then des2 links. In a sound tree, MRCA of the two gives the node's entry index back. With
// entries {0,1}, {4,2}, {5,3} and node 6, the walks end at taxa 0 and 3. On false, one of the
// outputs may still be set.
bool TTreeData::FindTwoExtantTaxa(int32_t Node, int32_t& TaxonA, int32_t& TaxonB) const {
  const int32_t n = FNoOfOTUs;
  // Both numberings are accepted: a value of n or more is a node number, a smaller one an entry
  // index. For n = 4, 6 and 2 mean the same node.
  const int32_t start = Node >= n ? Node - n : Node;
  TaxonA = -1;
  TaxonB = -1;
  if (start < 0 || start > n - 2) return false;
  auto follow = [&](bool first) -> int32_t {
    int32_t i = start;
    for (int32_t steps = 0; steps < n; ++steps) {  // bounded: a broken tree must not loop
      const int32_t d = first ? FNodeArray[static_cast<size_t>(i)].des1 : FNodeArray[static_cast<size_t>(i)].des2;
      if (d >= 0 && d < n) return d;
      if (d < n || d > 2 * n - 2) return -1;
      i = d - n;
    }
    return -1;
  };
  TaxonA = follow(true);
  TaxonB = follow(false);
  return TaxonA >= 0 && TaxonB >= 0;
}

// Compares entry by entry, so both trees must number their taxa and internal nodes alike to match.
// The order of the two descendants within an entry does not matter.
bool TTreeData::SameTopology(const TTreeData& Other) const {
  if (Other.FNoOfOTUs != FNoOfOTUs) return false;
  if (RootIndex() != Other.RootIndex()) return false;
  for (size_t i = 0; i < FNodeArray.size(); ++i) {
    const TNodeData& x = FNodeArray[i];
    const TNodeData& y = Other.FNodeArray[i];
    const bool same = (x.des1 == y.des1 && x.des2 == y.des2) || (x.des1 == y.des2 && x.des2 == y.des1);
    if (!same) return false;
  }
  return true;
}

bool TTreeData::Identical(const TTreeData& Other) const {
  if (!SameTopology(Other)) return false;
  // Lengths are compared when both trees have them; otherwise equal topology is enough.
  if (!isBLen() || !Other.isBLen()) return true;
  const int32_t root = RootIndex();
  int32_t r1 = -1, r2 = -1;
  if (root >= FNoOfOTUs) {
    r1 = FNodeArray[static_cast<size_t>(root - FNoOfOTUs)].des1;
    r2 = FNodeArray[static_cast<size_t>(root - FNoOfOTUs)].des2;
  }
  const int32_t nb = NumBranches();
  for (int32_t k = 0; k < nb; ++k) {
    // The two branches below the root are left out here and compared by their sum below: 0.1 + 0.3
    // matches 0.2 + 0.2.
    if (k == r1 || k == r2) continue;
    if (std::fabs(FBLen[static_cast<size_t>(k)] - Other.FBLen[static_cast<size_t>(k)]) > 1e-12) return false;
  }
  if (r1 >= 0 && r2 >= 0 && r1 < nb && r2 < nb) {
    // Where the root sits on its edge is arbitrary: compare the edge as a whole.
    const double mine = FBLen[static_cast<size_t>(r1)] + FBLen[static_cast<size_t>(r2)];
    const double theirs = Other.FBLen[static_cast<size_t>(r1)] + Other.FBLen[static_cast<size_t>(r2)];
    if (std::fabs(mine - theirs) > 1e-12) return false;
  }
  return true;
}

// Grafts a new taxon, numbered n, onto the branch above node k through a new internal node that
// joins the two. With n = 3 and k = 0, the new node is 5, old node 3 becomes 4 and old root 4
// becomes 6. With k = 4, the root itself, the new node becomes root 6 and the old root becomes 5.
// An out-of-range k changes nothing.
void TTreeData::AddOTU(int32_t k) {
  const int32_t n = FNoOfOTUs;
  if (k < 0 || k > 2 * n - 2) return;
  const int32_t oldRoot = 2 * n - 2;
  const int32_t n1 = n + 1;
  const int32_t newNode = k == oldRoot ? 2 * n1 - 2 : 2 * n1 - 3;

  // Old node number -> new node number: old internal nodes rise by one; when
  // the new node takes the second-to-last slot, the old root moves past it.
  std::vector<int32_t> oldToNew(static_cast<size_t>(2 * n - 1));
  for (int32_t x = 0; x < 2 * n - 1; ++x) oldToNew[static_cast<size_t>(x)] = x < n ? x : x + 1;
  if (k != oldRoot) oldToNew[static_cast<size_t>(oldRoot)] = 2 * n1 - 2;

  std::vector<TNodeData> nodes(static_cast<size_t>(n1 - 1));
  for (int32_t j = 0; j < n - 1; ++j) {
    TNodeData nd = FNodeArray[static_cast<size_t>(j)];
    auto map = [&](int32_t d) {
      // Whoever pointed at k now points at the new node, which in turn holds k. When k is the old
      // root, no entry matches.
      if (d == k) return newNode;
      return (d >= 0 && d < 2 * n - 1) ? oldToNew[static_cast<size_t>(d)] : d;
    };
    nd.des1 = map(nd.des1);
    nd.des2 = map(nd.des2);
    nodes[static_cast<size_t>(oldToNew[static_cast<size_t>(n + j)] - n1)] = nd;
  }
  nodes[static_cast<size_t>(newNode - n1)] = TNodeData{oldToNew[static_cast<size_t>(k)], n};

  // Internal-entry index maps for labels and coverage.
  std::vector<int32_t> entryMap(static_cast<size_t>(n - 1));
  for (int32_t j = 0; j < n - 1; ++j) entryMap[static_cast<size_t>(j)] = oldToNew[static_cast<size_t>(n + j)] - n1;

  // Node k keeps its own branch values, while the new taxon and any new branch start at 0. The
  // event flags below have one entry more, because they cover the root too.
  const auto nb = static_cast<size_t>(2 * n1 - 2);
  Reorder(FBLen, oldToNew, nb, 0.0);
  Reorder(FSE, oldToNew, nb, 0.0);
  Reorder(FStats, oldToNew, nb, 0.0);
  Reorder(FStatsStdDev, oldToNew, nb, 0.0);
  Reorder(FMeanBcl, oldToNew, nb, 0.0);
  Reorder(FIsGeneDupEvent, oldToNew, nb + 1, uint8_t{0});
  Reorder(FIsSpeciationEvent, oldToNew, nb + 1, uint8_t{0});
  Reorder(FInternalNodeLbls, entryMap, static_cast<size_t>(n1 - 1), std::string());
  Reorder(FDataCoverage, entryMap, static_cast<size_t>(n1 - 1), 0.0);
  FIsOutgroupMember.resize(static_cast<size_t>(n1), 0);
  FNodeArray.swap(nodes);
  FNoOfOTUs = n1;
}

// Removes taxon k together with its parent node, and lets the sibling c take the parent's place.
// Msg reports an internal label lost with the parent and is empty otherwise.
void TTreeData::RemoveOTU(int32_t k, bool PassOutgroupToSibling, const std::string& TaxonName, std::string& Msg) {
  Msg.clear();
  const int32_t n = FNoOfOTUs;
  if (k < 0 || k >= n || n <= 2) return;  // a tree keeps at least two taxa

  int32_t p = -1;
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeData& nd = FNodeArray[static_cast<size_t>(i)];
    if (nd.des1 == k || nd.des2 == k) {
      p = i;
      break;
    }
  }
  if (p < 0) return;  // taxon not in the topology
  const int32_t P = n + p;
  const int32_t c = FNodeArray[static_cast<size_t>(p)].des1 == k ? FNodeArray[static_cast<size_t>(p)].des2
                                                                 : FNodeArray[static_cast<size_t>(p)].des1;
  if (c < 0 || c > 2 * n - 2) return;
  const int32_t root = RootIndex();
  const bool parentIsRoot = P == root;
  // Read now, because the renumbering below discards the entry of k.
  const bool wasOutgroup = FIsOutgroupMember[static_cast<size_t>(k)] != 0;

  // The sibling's branch absorbs the parent's: lengths add up, and standard errors combine as the
  // root of the summed squares, so 0.3 and 0.4 give 0.5. A root has no branch above it, so there
  // is nothing to merge in that case.
  if (!parentIsRoot) {
    if (!FBLen.empty()) FBLen[static_cast<size_t>(c)] += FBLen[static_cast<size_t>(P)];
    if (!FSE.empty()) {
      const double a = FSE[static_cast<size_t>(P)], b = FSE[static_cast<size_t>(c)];
      FSE[static_cast<size_t>(c)] = std::sqrt(a * a + b * b);
    }
  }
  const std::string& label = FInternalNodeLbls[static_cast<size_t>(p)];
  if (!label.empty()) {
    if (!TaxonName.empty())
      Msg = fmt::format("Internal node label \"{}\" was removed when the taxon labelled \"{}\" was removed\n", label,
                        TaxonName);
    else
      Msg = fmt::format("Internal node label \"{}\" was removed when pruning taxa from the tree", label);
  }

  // Old -> new numbers: later taxa move down by one, internal entries after p
  // by one entry (node numbers by two), k and the parent disappear.
  const int32_t n1 = n - 1;
  // Entries left at -1 are dropped by Reorder. With n = 4, k = 1 and its parent at entry 0, taxa 2
  // and 3 become 1 and 2, and nodes 5 and 6 become 3 and 4.
  std::vector<int32_t> oldToNew(static_cast<size_t>(2 * n - 1), -1);
  for (int32_t x = 0; x < n; ++x)
    if (x != k) oldToNew[static_cast<size_t>(x)] = x < k ? x : x - 1;
  for (int32_t j = 0; j < n - 1; ++j)
    if (j != p) oldToNew[static_cast<size_t>(n + j)] = n1 + (j < p ? j : j - 1);

  // The root stays the last node: when the sibling becomes the root, it swaps
  // places with the node that would otherwise be last.
  const int32_t newRootOld = parentIsRoot ? c : root;
  if (newRootOld >= n) {
    const int32_t want = 2 * n1 - 2;
    const int32_t have = oldToNew[static_cast<size_t>(newRootOld)];
    // With n = 4 and entries {5,1}, {2,3}, {4,0}, removing taxon 0 makes node 4 the root. The
    // plain shift gives nodes 4 and 5 the numbers 3 and 4; the swap turns them into 4 and 3.
    if (have != want) {
      for (auto& y : oldToNew)
        if (y == want) {
          y = have;
          break;
        }
      oldToNew[static_cast<size_t>(newRootOld)] = want;
    }
  }

  std::vector<TNodeData> nodes(static_cast<size_t>(n1 - 1));
  for (int32_t j = 0; j < n - 1; ++j) {
    if (j == p) continue;
    TNodeData nd = FNodeArray[static_cast<size_t>(j)];
    auto map = [&](int32_t d) {
      // The grandparent adopts the sibling. This must precede the lookup, since the removed parent
      // has no new number.
      if (d == P) d = c;
      return (d >= 0 && d < 2 * n - 1) ? oldToNew[static_cast<size_t>(d)] : d;
    };
    nd.des1 = map(nd.des1);
    nd.des2 = map(nd.des2);
    nodes[static_cast<size_t>(oldToNew[static_cast<size_t>(n + j)] - n1)] = nd;
  }
  std::vector<int32_t> entryMap(static_cast<size_t>(n - 1), -1);
  for (int32_t j = 0; j < n - 1; ++j)
    if (j != p) entryMap[static_cast<size_t>(j)] = oldToNew[static_cast<size_t>(n + j)] - n1;
  std::vector<int32_t> tipMap(oldToNew.begin(), oldToNew.begin() + n);

  // If the sibling became the root, its new number equals nb, so Reorder drops its branch values;
  // the flag arrays of nb + 1 entries keep its flags.
  const auto nb = static_cast<size_t>(2 * n1 - 2);
  Reorder(FBLen, oldToNew, nb, 0.0);
  Reorder(FSE, oldToNew, nb, 0.0);
  Reorder(FStats, oldToNew, nb, 0.0);
  Reorder(FStatsStdDev, oldToNew, nb, 0.0);
  Reorder(FMeanBcl, oldToNew, nb, 0.0);
  Reorder(FIsGeneDupEvent, oldToNew, nb + 1, uint8_t{0});
  Reorder(FIsSpeciationEvent, oldToNew, nb + 1, uint8_t{0});
  Reorder(FIsOutgroupMember, tipMap, static_cast<size_t>(n1), uint8_t{0});
  Reorder(FInternalNodeLbls, entryMap, static_cast<size_t>(n1 - 1), std::string());
  Reorder(FDataCoverage, entryMap, static_cast<size_t>(n1 - 1), 0.0);
  FNodeArray.swap(nodes);
  FNoOfOTUs = n1;

  // Set after the reordering and under the sibling's new number. A sibling that is an internal
  // node has no outgroup flag to inherit.
  if (PassOutgroupToSibling && wasOutgroup && c < n)
    FIsOutgroupMember[static_cast<size_t>(oldToNew[static_cast<size_t>(c)])] = 1;
}

// Runs from the highest taxon down, because a removal lowers just the numbers above k, which have
// been visited already. The flag is not passed to siblings, or the removal would spread to them.
// RemoveOTU stops at two taxa, so flagged ones can remain.
void TTreeData::RemoveOutgroupMembers() {
  std::string msg;
  for (int32_t k = FNoOfOTUs - 1; k >= 0; --k)
    if (FIsOutgroupMember[static_cast<size_t>(k)]) RemoveOTU(k, false, std::string(), msg);
}

// Gives calibrations without a node the common ancestor of their two named nodes, as the entry
// index MRCA returns. One that cannot be resolved makes the result false, but the rest are still
// processed.
bool TTreeData::ResolveVelocronTimes(TCalibrations& Calibrations) {
  bool result = true;
  for (int32_t i = 0; i < Calibrations.Count(); ++i) {
    TCalibrationTime* c = Calibrations.GetCalibration(i);
    if (c->NodeID < 0) c->SetNodeId(MRCA(c->NodeIDA, c->NodeIDB));
    if (c->NodeID < 0) result = false;
  }
  return result;
}

}  // namespace zova
