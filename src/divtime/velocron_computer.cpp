// The Velocron engine's node array, its re-rooting on the outgroup, the
// entry points and the tip heights of dated tips.

#include "common/error_handling.h"
#include "divtime/velocron_computer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "common/stat_functions.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// Builds the engine's node array from a tree, hangs the outgroup below the root's second branch,
// and sets the tip heights from which the heights of the ancestors are computed. Tips hold the
// indices 0 to n - 1 and internal nodes n to 2n - 2; FNodes owns the nodes, while FRoot and the
// links between nodes are plain pointers into it. Both ComputeVelocronBLens check the input, build
// the nodes through RunBasic, set h0 and then call ComputeHeights, turning exceptions into a
// message and a null result. With sampling dates, h0 comes from a line of root-to-tip distance on
// date; with calibrations, AnchorClockTree follows the undated run.
constexpr long double Eps = 1e-12L;

}  // namespace

TVelocronComputer::TVelocronComputer() = default;
TVelocronComputer::~TVelocronComputer() = default;

// FRoot points into FNodes, so the two have to be reset together.
void TVelocronComputer::ClearNodes() {
  FNodes.clear();
  FRoot = nullptr;
}

// An index out of range gives nullptr, which MRCA and FindTwoExtantTaxa rely on.
TVelocronTreeNode* TVelocronComputer::GetNode(int32_t Index) const {
  if (Index < 0 || Index >= NumNodes()) return nullptr;
  return FNodes[static_cast<size_t>(Index)].get();
}

TVelocronTreeNode* TVelocronComputer::GetSibling(const TVelocronTreeNode* Node) const {
  if (!Node || !Node->anc) return nullptr;
  return Node->anc->des1 == Node ? Node->anc->des2 : Node->anc->des1;
}

// The engine numbers tips first, the tree's data internal nodes first. With n = 4, internal nodes
// 4 to 6 become 0 to 2 and tips 0 to 3 become 3 to 6; MapTreeDataIndexToNodeIndex is the inverse.
int32_t TVelocronComputer::MapNodeIndexToTreeDataIndex(int32_t i) const {
  const int32_t n = FNoOfOtus;
  return i >= n ? i - n : n + i - 1;
}

int32_t TVelocronComputer::MapTreeDataIndexToNodeIndex(int32_t j) const {
  const int32_t n = FNoOfOtus;
  return j < n - 1 ? j + n : j - n + 1;
}

// A stored rate of 1, within 1e-12, stands for no strict clock.
bool TVelocronComputer::GetIsStrictClockTree() const { return std::fabs(FStrictClockRate - 1.0) > 1e-12; }

// Collects the internal nodes under Node, itself included, with both children ahead of their
// parent; Out is emptied first and stays empty for a leaf or null. For a root r with internal
// children a and b, the walk gives r, b, a, and reversed a, b, r. Callers use the order to build a
// node's value from finished children.
void TVelocronComputer::PostOrderInternal(TVelocronTreeNode* Node, std::vector<TVelocronTreeNode*>& Out) const {
  Out.clear();
  if (!Node || Node->OTU()) return;
  // A pre-order with the second child pushed last, reversed: children first.
  std::vector<TVelocronTreeNode*> Stack{Node};
  while (!Stack.empty()) {
    TVelocronTreeNode* v = Stack.back();
    Stack.pop_back();
    Out.push_back(v);
    if (!v->des1->OTU()) Stack.push_back(v->des1);
    if (!v->des2->OTU()) Stack.push_back(v->des2);
  }
  std::reverse(Out.begin(), Out.end());
}

// Sum of the branch lengths of the subtree, Node's own branch included; 0 for null.
long double TVelocronComputer::GetSBL(const TVelocronTreeNode* Node) const {
  if (!Node) return 0;
  long double Sum = 0;
  std::vector<const TVelocronTreeNode*> Stack{Node};
  while (!Stack.empty()) {
    const TVelocronTreeNode* v = Stack.back();
    Stack.pop_back();
    Sum += v->blen;
    if (v->des1) Stack.push_back(v->des1);
    if (v->des2) Stack.push_back(v->des2);
  }
  return Sum;
}

// Size counts the leaves below a node and depth the levels: in ((A,B),C) the inner node has size 2
// and depth 1, the root 3 and 2. Leaves are set first because the internal nodes add up from them.
// Has to run again whenever links change, as ChangeRootByOutgroup does.
void TVelocronComputer::SetSizeDepth() {
  std::vector<TVelocronTreeNode*> Order;
  PostOrderInternal(FRoot, Order);
  for (auto& p : FNodes)
    if (p->OTU()) {
      p->size = 1;
      p->depth = 0;
    }
  for (TVelocronTreeNode* v : Order) {
    v->size = v->des1->size + v->des2->size;
    v->depth = 1 + std::max(v->des1->depth, v->des2->depth);
  }
}

// Clearing first means that a tree refused by InitNodeData leaves the engine without nodes,
// whereas InitNodeData called alone keeps the previous ones.
void TVelocronComputer::SetNodeData(const TTreeData& Tree) {
  ClearNodes();
  InitNodeData(Tree);
}

// Builds and checks a new array in local variables and moves it into the members at the end, so an
// exception on a malformed tree leaves the members as they were. A tree of n taxa has n - 1
// internal nodes, hence 2n - 1 in all.
void TVelocronComputer::InitNodeData(const TTreeData& Tree) {
  const int32_t n = Tree.NoOfOTUs();
  const int32_t N = 2 * n - 1;
  std::vector<std::unique_ptr<TVelocronTreeNode>> Nodes;
  Nodes.reserve(static_cast<size_t>(N));
  for (int32_t i = 0; i < N; ++i) {
    Nodes.push_back(std::make_unique<TVelocronTreeNode>(i));
    Nodes.back()->size = 1;
  }
  const bool HasSE = Tree.isSE();
  const bool HasBLen = Tree.isBLen();
  const bool HasCoverage = static_cast<int32_t>(Tree.DataCoverage().size()) >= n - 1;
  for (int32_t k = 0; k < n - 1; ++k) {
    TVelocronTreeNode* P = Nodes[static_cast<size_t>(n + k)].get();
    const TNodeData Nd = Tree.GetNode(k);
    // A descendant must lie in range, differ from its parent and not have been claimed by an
    // earlier node. Neither link of this node is set yet, so one descendant named twice passes
    // here and is caught by the comparison that follows.
    for (int32_t d : {Nd.des1, Nd.des2})
      if (d < 0 || d >= N || d == n + k || Nodes[static_cast<size_t>(d)]->anc)
        throw EZovaError(fmt::format("Invalid tree: node {} has descendant {}", n + k + 1, d + 1));
    TVelocronTreeNode* D1 = Nodes[static_cast<size_t>(Nd.des1)].get();
    TVelocronTreeNode* D2 = Nodes[static_cast<size_t>(Nd.des2)].get();
    if (D1 == D2) throw EZovaError(fmt::format("Invalid tree: node {} has one descendant twice", n + k + 1));
    if (HasCoverage) P->SetDataCoverage(Tree.GetDataCoverage(k));
    P->des1 = D1;
    P->des2 = D2;
    D1->anc = P;
    D2->anc = P;
    for (TVelocronTreeNode* D : {D1, D2}) {
      const long double b = HasBLen ? Tree.GetBLen(D->index) : 0.0;
      // Negative lengths, which tree fitting can produce, are raised to 0, so later sums and
      // distances never shrink along a path.
      D->SetBlen(b < 0 ? 0.0L : b);
      if (HasSE) {
        const long double se = Tree.GetSE(D->index);
        // The tree holds standard errors, the nodes variances: 0.02 is stored as 0.0004.
        D->SetVb(se * se);
      }
    }
    // Progress at most once per 50 nodes; two taxa have nothing in between.
    if (k % 50 == 0 && OnProgress) OnProgress(static_cast<int32_t>(100 * static_cast<int64_t>(k) / std::max(1, n - 2)));
  }
  for (int32_t i = 0; i < n; ++i) Nodes[static_cast<size_t>(i)]->outgroup = Tree.IsOutgroupMember(i);
  TVelocronTreeNode* Root = nullptr;
  for (auto& p : Nodes)
    if (!p->anc) {
      Root = p.get();
      break;
    }
  // A single taxon has no internal node, so its leaf would be the root; it is refused here, which
  // lets later code read both children of FRoot.
  if (!Root || Root->OTU()) throw EZovaError("Invalid tree: it has no root");
  for (auto& p : Nodes)
    if (!p->anc && p.get() != Root) throw EZovaError("Invalid tree: it has more than one root");

  FNodes = std::move(Nodes);
  FRoot = Root;
  FNoOfOtus = n;
  FHasSE = HasSE;
  // The whole root branch goes to one side: lengths to the second, variances
  // to the first; re-rooting moves both to the ingroup side.
  TVelocronTreeNode* a = FRoot->des1;
  TVelocronTreeNode* b = FRoot->des2;
  // The sum has to be stored before the first length is cleared. Lengths 0.2 and 0.3 become 0 and
  // 0.5; the variances below move the other way in the same manner.
  b->SetBlen(a->blen + b->blen);
  a->SetBlen(0);
  a->SetVb(a->vb + b->vb);
  b->SetVb(0);
  if (FRootOnOutgroup) ChangeRootByOutgroup();
  SetSizeDepth();
}

// Rebuilds the links of nodes that already carry results. The new nodes are made from the tree,
// their links and marks copied onto the kept nodes of the same index, and the new ones dropped. If
// the two counts differ, the new nodes stay and the kept values are lost.
void TVelocronComputer::InitParentChildRelationships(const TTreeData& Tree) {
  FTreeData = Tree.Clone();
  // Nodes read from a session keep their values; only the links, lengths and
  // marks come from the tree.
  std::vector<std::unique_ptr<TVelocronTreeNode>> Kept = std::move(FNodes);
  InitNodeData(*FTreeData);
  if (Kept.size() == FNodes.size()) {
    for (size_t i = 0; i < Kept.size(); ++i) {
      TVelocronTreeNode& Old = *Kept[i];
      TVelocronTreeNode& New = *FNodes[i];
      Old.anc = New.anc;
      Old.des1 = New.des1;
      Old.des2 = New.des2;
      Old.outgroup = New.outgroup;
      Old.size = New.size;
      Old.depth = New.depth;
    }
    // Relink to the kept nodes.
    for (auto& p : Kept) {
      // After the copying above the links still point at the new nodes; the index carries each
      // over to its kept counterpart. The new nodes must therefore still exist during this loop.
      auto Map = [&](TVelocronTreeNode* x) { return x ? Kept[static_cast<size_t>(x->index)].get() : nullptr; };
      p->anc = Map(p->anc);
      p->des1 = Map(p->des1);
      p->des2 = Map(p->des2);
    }
    // Read before the assignment below destroys the node FRoot points to.
    const int32_t RootIndex = FRoot->index;
    FNodes = std::move(Kept);
    FRoot = FNodes[static_cast<size_t>(RootIndex)].get();
  }
}

void TVelocronComputer::InitFromSessionFile(const TTreeData& Tree) {
  FTreeData = Tree.Clone();
  InitNodeData(*FTreeData);
  FIsSamplingTime = false;
}

// Marks the outgroup leaves and all their ancestors, so an unmarked node has no outgroup leaf
// below it and the root is marked exactly when an outgroup exists. ChooseOutgroupSide depends on
// these marks.
void TVelocronComputer::FlagOutgroupNodes() {
  for (auto& p : FNodes) p->flag = false;
  for (int32_t i = 0; i < FNoOfOtus && i < NumNodes(); ++i) {
    TVelocronTreeNode* v = FNodes[static_cast<size_t>(i)].get();
    if (!v->outgroup) continue;
    // A marked node has its ancestors marked already, so the climb can stop there and no part of a
    // path is walked twice.
    for (; v && !v->flag; v = v->anc) v->flag = true;
  }
}

// Marks the root and the whole subtree of its second child, whatever the leaves' outgroup marks
// say; it therefore counts on the outgroup having been placed second.
void TVelocronComputer::FlagOutgroupCluster() {
  for (auto& p : FNodes) p->flag = false;
  if (!FRoot) return;
  FRoot->flag = true;
  std::vector<TVelocronTreeNode*> Stack{FRoot->des2};
  while (!Stack.empty()) {
    TVelocronTreeNode* v = Stack.back();
    Stack.pop_back();
    if (!v) continue;
    v->flag = true;
    Stack.push_back(v->des1);
    Stack.push_back(v->des2);
  }
}

bool TVelocronComputer::HasOutgroup() const {
  for (int32_t i = 0; i < FNoOfOtus && i < NumNodes(); ++i)
    if (FNodes[static_cast<size_t>(i)]->outgroup) return true;
  return false;
}

// Follows first children down to one leaf and second children to another. The two lie on different
// sides of the node, so it is their most recent common ancestor: the root of ((0,1),2) gives 0 and
// 2. A leaf or an invalid index returns false and leaves the outputs as they were; a name beyond
// the list comes out empty.
bool TVelocronComputer::FindTwoExtantTaxa(int32_t NodeIndex, const TStringList& Names, int32_t& IndexA,
                                          std::string& NameA, int32_t& IndexB, std::string& NameB) const {
  const TVelocronTreeNode* Node = GetNode(NodeIndex);
  if (!Node) return false;
  bool FoundA = false, FoundB = false;
  const TVelocronTreeNode* a = Node;
  while (a->des1) a = a->des1;
  if (a != Node) {
    IndexA = a->index;
    NameA = a->index < Names.Count() ? Names.Get(a->index) : std::string();
    FoundA = true;
  }
  const TVelocronTreeNode* b = Node;
  while (b->des2) b = b->des2;
  if (b != Node) {
    IndexB = b->index;
    NameB = b->index < Names.Count() ? Names.Get(b->index) : std::string();
    FoundB = true;
  }
  return FoundA && FoundB;
}

namespace {

// The node that will hang below the new root's second branch (see
// ChangeRootByOutgroup); the root when there is no outgroup.
TVelocronTreeNode* ChooseOutgroupSide(TVelocronTreeNode* Root) {
  if (!Root->flag) return Root;
  const bool Side1 = Root->des1->flag, Side2 = Root->des2->flag;
  if (Side1 != Side2) {
    // The most recent common ancestor of the outgroup leaves on that side:
    // the last flagged node, in post-order, whose children are both flagged
    // (or a flagged leaf).
    TVelocronTreeNode* Last = nullptr;
    // Only marked children are followed, so every leaf reached is an outgroup leaf. A node with
    // two marked children comes after its descendants and replaces them: for ((X,Y),A) with X and
    // Y as outgroup, Last goes from X to Y to their parent, and the node above, with one marked
    // child, does not replace it.
    std::vector<std::pair<TVelocronTreeNode*, bool>> Stack{{Side1 ? Root->des1 : Root->des2, false}};
    while (!Stack.empty()) {
      auto [v, Expanded] = Stack.back();
      Stack.pop_back();
      if (v->OTU()) {
        Last = v;
        continue;
      }
      if (!Expanded) {
        Stack.push_back({v, true});
        if (v->des2->flag) Stack.push_back({v->des2, false});
        if (v->des1->flag) Stack.push_back({v->des1, false});
      } else if (v->des1->flag && v->des2->flag) {
        Last = v;
      }
    }
    return Last ? Last : Root;
  }
  // Both sides hold outgroup leaves: the largest subtree free of them, the
  // first of equals.
  TVelocronTreeNode* Best = nullptr;
  int32_t BestSize = 0;
  std::vector<TVelocronTreeNode*> Stack{Root};
  while (!Stack.empty()) {
    TVelocronTreeNode* v = Stack.back();
    Stack.pop_back();
    // A marked node contains an outgroup leaf and is opened; an unmarked one is a candidate as a
    // whole, so nothing below it is visited.
    if (v->flag) {
      if (!v->OTU()) {
        Stack.push_back(v->des2);
        Stack.push_back(v->des1);
      }
    } else if (!v->OTU()) {
      if (v->size > BestSize) {
        Best = v;
        BestSize = v->size;
      }
    } else if (!Best) {
      Best = v;
      BestSize = 1;
    }
  }
  // Nothing is found when all leaves belong to the outgroup; the root then tells the caller to
  // change nothing.
  return Best ? Best : Root;
}

}  // namespace

// Moves the root onto the branch above the node F picked by ChooseOutgroupSide. The root's node
// object and index stay the same and only its children change, so FRoot remains valid. Sizes and
// depths are refreshed whenever links have changed.
void TVelocronComputer::ChangeRootByOutgroup() {
  if (!FRoot) return;
  FlagOutgroupNodes();
  TVelocronTreeNode* F = ChooseOutgroupSide(FRoot);
  TVelocronTreeNode* Root = FRoot;
  if (F == Root || F == Root->des2) return;
  if (F == Root->des1) {
    // The outgroup is one whole side already, so swapping the children is enough; the length and
    // variance of the root branch then go to the ingroup.
    std::swap(Root->des1, Root->des2);
    TVelocronTreeNode* In = Root->des1;
    TVelocronTreeNode* Out = Root->des2;
    In->SetBlen(In->blen + Out->blen);
    In->SetVb(In->vb + Out->vb);
    Out->SetBlen(0);
    Out->SetVb(0);
    SetSizeDepth();
    return;
  }
  // Once the root leaves its old place, its two branches there are one, of length S. Read now, as
  // the loop below overwrites the lengths.
  const long double S = Root->des1->blen + Root->des2->blen;
  const bool F2 = Root->des1->fixed && Root->des2->fixed;
  // The path from F up to (not including) the old root.
  std::vector<TVelocronTreeNode*> Path{F};
  // F is neither the root nor one of its children here, so the path holds at least two nodes and
  // Path[1] exists.
  for (TVelocronTreeNode* x = F->anc; x != Root; x = x->anc) Path.push_back(x);
  TVelocronTreeNode* Top = Path.back();
  TVelocronTreeNode* Other = Root->des1 == Top ? Root->des2 : Root->des1;
  std::vector<long double> OldBlen(Path.size());
  std::vector<char> OldFixed(Path.size());
  for (size_t j = 0; j < Path.size(); ++j) {
    OldBlen[j] = Path[j]->blen;
    OldFixed[j] = Path[j]->fixed;
  }
  // Reverse the links along the path; lengths and fixed marks move one step up.
  for (size_t j = 1; j < Path.size(); ++j) {
    // Each node on the path trades its child towards F for its former parent, and the topmost
    // takes the old root's other child. For root (X:0.2, Z:0.3) with X = (F:0.1, W), X gets Z in
    // place of F, Z gets 0.5 and X gets 0.1, so the total of these three stays 0.6.
    TVelocronTreeNode* X = Path[j];
    TVelocronTreeNode* Below = Path[j - 1];
    TVelocronTreeNode* Above = j + 1 < Path.size() ? Path[j + 1] : Other;
    (X->des1 == Below ? X->des1 : X->des2) = Above;
    Above->anc = X;
    X->anc = Below;
    X->SetBlen(OldBlen[j - 1]);
    X->fixed = OldFixed[j - 1];
  }
  Other->SetBlen(S);
  Other->fixed = F2;
  TVelocronTreeNode* A = Path[1];
  // The loop left F as the parent of this node; both now become children of the root, with the
  // former branch of F between them.
  A->anc = Root;
  A->SetBlen(OldBlen[0]);
  A->fixed = OldFixed[0];
  F->anc = Root;
  F->SetBlen(0);
  F->fixed = OldFixed[1];
  // A marked F is the outgroup and goes second. An unmarked F is the outgroup-free subtree and
  // goes first, leaving the rest of the tree as the second child.
  if (F->flag) {
    Root->des1 = A;
    Root->des2 = F;
  } else {
    Root->des1 = F;
    Root->des2 = A;
  }
  TVelocronTreeNode* c1 = Root->des1;
  TVelocronTreeNode* c2 = Root->des2;
  c1->SetBlen(c1->blen + c2->blen);
  c2->SetBlen(0);
  c1->SetVb(c1->vb + c2->vb);
  c2->SetVb(0);
  SetSizeDepth();
}

// Writes the engine's topology and lengths, re-rooting included, into a tree of the same number of
// taxa, and throws on any other. Each node but the root is a child once, so going through the
// internal nodes covers all branch lengths. Standard errors are switched off and Value becomes the
// total length.
void TVelocronComputer::ResetTreeData(TTreeData& Tree) const {
  const int32_t n = FNoOfOtus;
  if (Tree.NoOfOTUs() != n || FNodes.empty())
    throw EZovaError(fmt::format("cannot write an engine of {} taxa into a tree of {}", n, Tree.NoOfOTUs()));
  Tree.SetIsBLen(true);
  Tree.SetIsSE(false);
  for (int32_t i = n; i < 2 * n - 1; ++i) {
    const TVelocronTreeNode& v = *FNodes[static_cast<size_t>(i)];
    if (static_cast<int32_t>(Tree.DataCoverage().size()) > i - n) Tree.SetDataCoverage(i - n, v.DataCoverage);
    Tree.SetNode(i - n, v.des1->index, v.des2->index);
    Tree.SetBLen(v.des1->index, static_cast<double>(v.des1->blen));
    Tree.SetBLen(v.des2->index, static_cast<double>(v.des2->blen));
  }
  Tree.Value = static_cast<double>(GetSBL(FRoot));
}

// Common start of the dated and undated runs. FLatestTime is cleared here, so EstimateTipHeights,
// which sets it, has to come afterwards.
void TVelocronComputer::RunBasic(const TTreeData& Tree, long double MaxRateRatio) {
  FLatestTime = 0;
  FMaxRateRatio = MaxRateRatio;
  FTreeData = Tree.Clone();
  FTreeData->SetIsBLen(true);
  FNodeLabels = Tree.GetInternalNodeLabels();
  InitNodeData(*FTreeData);
}

namespace {

// What a run cannot start from, in words for the user; empty when it can.
std::string InputProblem(const TTreeData& Tree, bool NeedsOutgroup, long double MaxRateRatio) {
  if (!Tree.isBLen()) return "the tree has no branch lengths";
  // Fitted lengths are all 0 when the sequences do not differ at the sites used.
  if (!Tree.HasNonZeroBranchLengths())
    return "every branch length of the tree is 0 (the sequences show no differences to time)";
  for (int32_t i = 0; i < Tree.NumBranches(); ++i)
    if (!std::isfinite(Tree.GetBLen(i))) return fmt::format("branch length {} is not a number", i + 1);
  if (NeedsOutgroup && Tree.NumOutgroupMembers() == 0) return "no outgroup taxa are marked";
  if (Tree.NumOutgroupMembers() == Tree.NoOfOTUs()) return "every taxon is marked as outgroup";
  // Reestimate divides the longer side by this ratio to shorten it, which a value below 1 would
  // turn into lengthening.
  if (!std::isfinite(MaxRateRatio) || MaxRateRatio < 1) return "the maximum rate ratio must be at least 1";
  return {};
}

}  // namespace

std::unique_ptr<TTreeData> TVelocronComputer::ComputeVelocronBLens(const TTreeData& Tree, long double MaxRateRatio) {
  try {
    const std::string Problem = InputProblem(Tree, FRootOnOutgroup, MaxRateRatio);
    if (!Problem.empty()) throw EZovaError(Problem);
    RunBasic(Tree, MaxRateRatio);
    FIsSamplingTime = false;
    FTimeFactor = FMinTimeFactor = FMaxTimeFactor = 0;
    // Without dates all tips count as sampled at the same time, at height 0. The zero factors
    // above mean that no time scale has been set yet.
    for (auto& p : FNodes) p->SetH0(0);
    return ComputeHeights();
  } catch (const std::exception& E) {
    FMessages.Add(std::string("Error when computing Velocron branch lengths: ") + UserErrorText(E));
    return nullptr;
  }
}

std::unique_ptr<TTreeData> TVelocronComputer::ComputeVelocronBLens(const TTreeData& Tree,
                                                                   const TDivTimesArray& SampleTimes,
                                                                   long double MaxRateRatio) {
  try {
    const std::string Problem = InputProblem(Tree, FRootOnOutgroup, MaxRateRatio);
    if (!Problem.empty()) throw EZovaError(Problem);
    // There may be more times than taxa, since EstimateTipHeights reads the first n, but not
    // fewer.
    if (static_cast<int32_t>(SampleTimes.size()) < Tree.NoOfOTUs())
      throw EZovaError(fmt::format("{} sample times for {} taxa", SampleTimes.size(), Tree.NoOfOTUs()));
    for (long double t : SampleTimes)
      if (!std::isfinite(t)) throw EZovaError("a sample time is not a number");
    FSampleTimes = SampleTimes;
    FLatestSampleTime = 0;
    if (!FSampleTimes.empty()) {
      // Starting from the first date instead of 0 also finds the latest of negative dates: -50 and
      // -20 give -20.
      FLatestSampleTime = FSampleTimes[0];
      for (long double t : FSampleTimes)
        if (t > FLatestSampleTime + 1e-12L) FLatestSampleTime = t;
    }
    RunBasic(Tree, MaxRateRatio);
    // Needs the nodes of RunBasic and the dates stored above, and has to precede ComputeHeights,
    // which starts from the tips' h0.
    EstimateTipHeights();
    FIsSamplingTime = true;
    std::unique_ptr<TTreeData> Result = ComputeHeights();
    // A weak or missing signal does not stop the run: the tree is still returned and the warning
    // joins the messages.
    if (const std::string Warning = TipDateSignalWarning(FTipDateSignal); Result && !Warning.empty())
      FMessages.Add(Warning);
    return Result;
  } catch (const std::exception& E) {
    FMessages.Add(std::string("Error when computing Velocron tree: ") + UserErrorText(E));
    return nullptr;
  }
}

// Unlike the two runs above, this one throws on failure, passing on the last message of the
// undated run as the reason.
std::unique_ptr<TTreeData> TVelocronComputer::ComputeDensityDistributionTree(const TTreeData& Tree,
                                                                             const TDivTimesArray& MinTimes,
                                                                             const TDivTimesArray& MaxTimes,
                                                                             long double MaxRateRatio) {
  std::unique_ptr<TTreeData> T = ComputeVelocronBLens(Tree, MaxRateRatio);
  if (!T) throw EZovaError(FMessages.Count() ? FMessages.Get(FMessages.Count() - 1) : "Velocron analysis failed");
  const size_t N = static_cast<size_t>(NumNodes());
  if (MinTimes.size() != N || MaxTimes.size() != N)
    throw EZovaError(fmt::format("{} minimum and {} maximum times for {} nodes", MinTimes.size(), MaxTimes.size(), N));
  // AnchorClockTree writes into the arrays it is given, so copies are passed; afterwards these
  // members hold the bounds as spread through the tree.
  FMinTimeConstraints = MinTimes;
  FMaxTimeConstraints = MaxTimes;
  return AnchorClockTree(FMinTimeConstraints, FMaxTimeConstraints);
}

// The cases go from worst to mildest and the first that applies is reported: with equal dates
// neither rate nor P means anything, and with a rate not above 0 the strength of the fit no longer
// matters. An empty string means nothing to warn of.
std::string TipDateSignalWarning(const TTipDateSignal& Signal) {
  const std::string Advice = " Check the sampling dates, or estimate the times with calibrations instead.";
  if (!Signal.DatesDiffer)
    return fmt::format(
               "The {} dated tips were all sampled at one time, so the dates show no clock signal and cannot "
               "date the tree.",
               Signal.DatedTips) +
           Advice;
  if (Signal.Rate <= 0)
    return fmt::format(
               "The sampling dates show no clock signal: the rate fitted to them is negative ({:.3g} per year over "
               "{} dated tips, R\u00b2 = {:.2f}), as the tips sampled later lie closer to the root. The times "
               "estimated from these dates are not meaningful: ancestors come out younger than their "
               "descendants.",
               static_cast<double>(Signal.Rate), Signal.DatedTips, static_cast<double>(Signal.RSquared)) +
           Advice;
  if (Signal.DatedTips < 3 || Signal.PValue > 0.05L)
    return fmt::format(
               "The sampling dates explain little of the tips' distances from the root (R\u00b2 = {:.2f} over {} "
               "dated tips; P = {:.2f} for a positive rate): their clock signal is too weak for the estimated "
               "times to be trusted.",
               static_cast<double>(Signal.RSquared), Signal.DatedTips, static_cast<double>(Signal.PValue)) +
           Advice;
  return {};
}

namespace {

// Usable is false when the x values do not differ; Slope is then 0 and Intercept the mean of y.
struct TLine {
  long double Slope = 0, Intercept = 0;
  long double RSquared = 0;
  bool Usable = false;
};

// Least-squares line of y on x.
TLine FitLine(const std::vector<long double>& x, const std::vector<long double>& y) {
  TLine L;
  const size_t m = x.size();
  if (m == 0) return L;
  long double mx = 0, my = 0;
  for (size_t i = 0; i < m; ++i) {
    mx += x[i];
    my += y[i];
  }
  mx /= m;
  my /= m;
  long double Sxx = 0, Sxy = 0, Syy = 0;
  for (size_t i = 0; i < m; ++i) {
    Sxx += (x[i] - mx) * (x[i] - mx);
    Sxy += (x[i] - mx) * (y[i] - my);
    Syy += (y[i] - my) * (y[i] - my);
  }
  if (Sxx < Eps) {
    L.Intercept = my;
    return L;
  }
  L.Slope = Sxy / Sxx;
  L.Intercept = my - mx * L.Slope;
  // The cap takes off rounding above 1. A y without spread would divide by 0 and counts as a
  // perfect fit, whose zero slope PositiveSlopeP then answers with 1.
  L.RSquared = Syy > 0 ? std::min<long double>(1, Sxy * Sxy / (Sxx * Syy)) : 1;
  L.Usable = true;
  return L;
}

// The one-sided P of a slope above 0 from a line fitted to Points points.
long double PositiveSlopeP(const TLine& L, size_t Points) {
  if (!L.Usable || Points < 3) return 1;
  const long double df = static_cast<long double>(Points - 2);
  // Returned early because the division by 1 - R² below would be by 0.
  if (L.RSquared >= 1) return L.Slope > 0 ? 0 : 1;
  const long double t = std::sqrt(L.RSquared * df / (1 - L.RSquared));
  const long double tail = 0.5L * BetaI(static_cast<double>(df / 2), 0.5, static_cast<double>(df / (df + t * t)));
  return L.Slope > 0 ? tail : 1 - tail;
}

}  // namespace

void TVelocronComputer::EstimateTipHeights() {
  const int32_t n = FNoOfOtus;
  FTimeFactor = 0;
  FLatestTime = 0;
  FTipDateSlope = FTipDateIntercept = 0;
  FTipDateSignal = TTipDateSignal{};
  for (auto& p : FNodes) p->SetH0(0);
  for (int32_t i = 0; i < n; ++i) FNodes[static_cast<size_t>(i)]->time = FSampleTimes[static_cast<size_t>(i)];

  // Root-to-tip distances of the ingroup leaves, first children first.
  std::vector<TVelocronTreeNode*> Leaves;
  std::vector<char> InIngroup(static_cast<size_t>(n), 0);
  std::vector<long double> T, D;
  // The branch of the root's first child counts towards each distance. The second child's leaves
  // are not visited and so have no part in the fit.
  std::vector<std::pair<TVelocronTreeNode*, long double>> Stack{{FRoot->des1, FRoot->des1->blen}};
  while (!Stack.empty()) {
    auto [v, Dist] = Stack.back();
    Stack.pop_back();
    if (v->OTU()) {
      Leaves.push_back(v);
      InIngroup[static_cast<size_t>(v->index)] = 1;
      T.push_back(v->time);
      D.push_back(Dist);
      v->SetRtd1(Dist);
      continue;
    }
    Stack.push_back({v->des2, Dist + v->des2->blen});
    Stack.push_back({v->des1, Dist + v->des1->blen});
  }
  const size_t m = T.size();
  if (m == 0) return;
  size_t Start = m - 1;
  for (size_t i = 0; i < m; ++i)
    if (T[i] >= Eps) {
      Start = i;
      break;
    }
  long double MinT = T[Start], MaxT = T[Start];
  for (size_t i = Start + 1; i < m; ++i) {
    if (T[i] < MinT) MinT = T[i];
    if (T[i] > MaxT) MaxT = T[i];
  }

  const TLine Plain = FitLine(T, D);
  FTipDateSignal =
      TTipDateSignal{static_cast<int32_t>(m), Plain.Slope, Plain.RSquared, PositiveSlopeP(Plain, m), Plain.Usable};
  // Equal dates give no rate; all h0 stay at 0, no factor is set, and the mean distance serves as
  // the expected one.
  if (!Plain.Usable) {
    for (int32_t i = 0; i < n; ++i) FNodes[static_cast<size_t>(i)]->SetRtd0(Plain.Intercept);
    return;
  }
  TLine Line = Plain;
  // Binned line: geometric mean distance per time bin, robust to many tips
  // sampled at one time.
  const int32_t B = n < 51 ? 5 : (n < 101 ? n / 10 : n / 20);
  std::vector<long double> SumT(static_cast<size_t>(B), 0), SumLnD(static_cast<size_t>(B), 0);
  std::vector<int32_t> Count(static_cast<size_t>(B), 0);
  for (size_t i = 0; i < m; ++i) {
    // Bins have equal width and a date on a border falls into the earlier one. For 2000 to 2020 in
    // 5 bins of 4 years, 2009 passes 2004 and 2008 and lands in k = 2. The cap at B - 1 keeps
    // rounding from running past the last bin.
    int32_t k = 0;
    while (k < B - 1 && MinT + (k + 1) * (MaxT - MinT) / B < T[i]) ++k;
    SumT[static_cast<size_t>(k)] += T[i];
    // Distances 0.1 and 0.4 average to 0.2 this way. A distance of 0 has the logarithm minus
    // infinity and pulls the mean of its bin to 0.
    SumLnD[static_cast<size_t>(k)] += std::log(D[i]);
    ++Count[static_cast<size_t>(k)];
  }
  std::vector<long double> BT, BD;
  for (int32_t k = 0; k < B; ++k)
    if (Count[static_cast<size_t>(k)] > 0) {
      BT.push_back(SumT[static_cast<size_t>(k)] / Count[static_cast<size_t>(k)]);
      BD.push_back(std::exp(SumLnD[static_cast<size_t>(k)] / Count[static_cast<size_t>(k)]));
    }
  const TLine Binned = FitLine(BT, BD);
  if (Binned.Usable && std::isfinite(Binned.Slope)) {
    const long double s1 = Plain.Slope, s2 = Binned.Slope;
    // The binned line takes over when its slope is off by more than a tenth of the plain one, or
    // when the plain one is flat and it is not: 0.0115 against 0.010 switches, 0.0105 does not.
    if ((std::fabs(s1) <= Eps && std::fabs(s2) > Eps) ||
        (std::fabs(s1) > Eps && std::fabs(s2) > Eps && std::fabs((s1 - s2) / s1) > 0.1L))
      Line = Binned;
  }
  FTipDateSlope = Line.Slope;
  FTipDateIntercept = Line.Intercept;
  // The warning thus judges the sign of the line in use, while R² and P remain those of the plain
  // fit over single tips.
  FTipDateSignal.Rate = Line.Slope;

  long double P = 0;
  for (TVelocronTreeNode* v : Leaves) {
    const long double h = Line.Intercept + Line.Slope * v->time;
    v->SetH0(h);
    v->SetRtd0(h);
    P = std::max(P, h);
  }
  long double Q = 0;
  for (TVelocronTreeNode* v : Leaves) {
    // Turns expected distances into heights below the farthest: the tip with the greatest expected
    // distance gets 0, those nearer the root more.
    v->SetH0(P - v->h0);
    Q = std::max(Q, v->h0);
  }
  for (int32_t i = 0; i < n; ++i) {
    TVelocronTreeNode* v = FNodes[static_cast<size_t>(i)].get();
    if (!InIngroup[static_cast<size_t>(i)]) v->SetH0(Q);
  }
  // The youngest and the oldest ingroup tip fix the factor from heights to
  // years; an outgroup tip (whose date may be missing) never serves.
  TVelocronTreeNode *Y = nullptr, *O = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    TVelocronTreeNode* v = FNodes[static_cast<size_t>(i)].get();
    if (!InIngroup[static_cast<size_t>(i)] || v->rtd1 < Eps) continue;
    if (!Y || v->h0 < Y->h0) Y = v;
    if (!O || v->h0 > O->h0) O = v;
  }
  // With tips all at one height the quotient below has no meaning; the factor stays 0.
  if (!Y || O->h0 - Y->h0 < Eps) return;
  FTimeFactor = (O->time - Y->time) / (O->h0 - Y->h0);
  FMinTimeFactor = FMaxTimeFactor = FTimeFactor;
  FLatestTime = Y->time;
  for (int32_t i = 0; i < n; ++i) {
    TVelocronTreeNode* v = FNodes[static_cast<size_t>(i)].get();
    // Heights are set again from the dates themselves, so that height times factor plus
    // FLatestTime gives back the sampling date.
    if (std::fabs(FTimeFactor) > Eps) v->SetH0((v->time - FLatestTime) / FTimeFactor);
    v->SetHeight(v->h0);
  }
  std::vector<TVelocronTreeNode*> Order;
  PostOrderInternal(FRoot, Order);
  // An ancestor cannot lie below its oldest tip: children at 0.1 and 0 give 0.1. This runs after
  // the tips have their final h0, children before parents.
  for (TVelocronTreeNode* v : Order) v->SetH0(std::max(v->des1->h0, v->des2->h0));
}

// Makes a deep copy: nodes and trees are duplicated, so the two engines share none of them.
// Assigning an engine to itself does nothing.
void TVelocronComputer::Assign(const TVelocronComputer& S) {
  if (&S == this) return;
  FNodeLabels = S.FNodeLabels;
  FPropagateConstraints = S.FPropagateConstraints;
  FSampleTimes = S.FSampleTimes;
  FVarianceMethod = S.FVarianceMethod;
  FRawVelocronTimes = S.FRawVelocronTimes;
  FMessages = S.FMessages;
  FHasSE = S.FHasSE;
  FZValue = S.FZValue;
  FIsBlensOnly = S.FIsBlensOnly;
  FIsLittleBootstraps = S.FIsLittleBootstraps;
  if (S.FTreeData) FTreeData = S.FTreeData->Clone();
  FNoOfOtus = S.FNoOfOtus;
  std::vector<std::unique_ptr<TVelocronTreeNode>> Nodes;
  Nodes.reserve(S.FNodes.size());
  for (const auto& p : S.FNodes) {
    Nodes.push_back(std::make_unique<TVelocronTreeNode>(p->index));
    Nodes.back()->Assign(*p);
  }
  // Links are carried over by index, which has to equal the position in the array, so none points
  // into the nodes of S afterwards.
  auto Map = [&Nodes](const TVelocronTreeNode* x) { return x ? Nodes[static_cast<size_t>(x->index)].get() : nullptr; };
  for (auto& p : Nodes) {
    p->anc = Map(p->anc);
    p->des1 = Map(p->des1);
    p->des2 = Map(p->des2);
  }
  // Has to come before the move below, which empties the array that Map looks into.
  FRoot = Map(S.FRoot);
  FNodes = std::move(Nodes);
  FCaptionString = S.FCaptionString;
  FTimeFactor = S.FTimeFactor;
  FMinTimeFactor = S.FMinTimeFactor;
  FMaxTimeFactor = S.FMaxTimeFactor;
  FMinTimeConstraints = S.FMinTimeConstraints;
  FMaxTimeConstraints = S.FMaxTimeConstraints;
  FMinTimes = S.FMinTimes;
  FMaxTimes = S.FMaxTimes;
  FMaxRateRatio = S.FMaxRateRatio;
  FLatestTime = S.FLatestTime;
  FIsSamplingTime = S.FIsSamplingTime;
  FLatestSampleTime = S.FLatestSampleTime;
  FStrictClockRate = S.FStrictClockRate;
  FRatelinkTree = S.FRatelinkTree ? S.FRatelinkTree->Clone() : nullptr;
  FTipDateSlope = S.FTipDateSlope;
  FTipDateSignal = S.FTipDateSignal;
  FTipDateIntercept = S.FTipDateIntercept;
}

}  // namespace zova
