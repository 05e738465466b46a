// TMPTree: creation, site encoding, weights and length counts.
#include "parsimony/mp_tree.h"

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "parsimony/site_classes.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace zova {

TMPTree::TMPTree(const std::vector<std::string>& Seqs, int32_t NoOfBits) {
  TParsimTextMaps Maps(Seqs, NoOfBits > 8);
  // Maps ends with this constructor; Init keeps only counts and encoded sets, no reference to the
  // rows.
  Init(Maps.Rows(), NoOfBits > 8 ? 32 : 8);
}

TMPTree::TMPTree(const TParsimMapRows& MappedSeqs, int32_t NoOfSites, int32_t NoOfBits) {
  // Throws when both sides are true or both false: 8 bits go with nucleotides, any other width
  // with amino acids.
  if ((NoOfBits == 8) == MappedSeqs.IsAmino())
    throw EZovaError("Parsimony data: the state width does not match the kind of data");
  if (NoOfSites != MappedSeqs.NoOfSites())
    throw EZovaError("Parsimony data: " + std::to_string(NoOfSites) + " sites asked for, the rows hold " +
                     std::to_string(MappedSeqs.NoOfSites()));
  Init(MappedSeqs, NoOfBits);
}

TMPTree::~TMPTree() = default;

void TMPTree::Init(const TParsimMapRows& Rows, int32_t NoOfBits) {
  FNoOfSeqs = Rows.NoOfTaxa();
  if (FNoOfSeqs < 3) throw EZovaError("At least three taxa are needed for parsimony analysis");
  FNoOfBits = NoOfBits == 8 ? 8 : 32;
  FP = Rows.NoOfStatePlanes();
  FNoOfTotalSites = Rows.NoOfSites();
  FKernels = &GetFitchKernels(FP);
  // A rooted binary tree of n taxa has n-1 internal nodes. For n = 5 nodes 0 to 4 are the taxa, 5
  // to 8 internal, and 8 the root. Nodes point at each other, so the vector must not be resized
  // once a tree is linked.
  FNodes.resize(static_cast<size_t>(2 * FNoOfSeqs - 1));
  for (int32_t i = 0; i < 2 * FNoOfSeqs - 1; ++i) {
    FNodes[static_cast<size_t>(i)].Tree = this;
    FNodes[static_cast<size_t>(i)].Index = i;
  }
  EncodeSites(Rows);
  FKeptTrees = std::make_unique<TPartitionList>(FNoOfSeqs, FMaxNoOfTrees, false, false);
  FInitTreeList = std::make_unique<TTreeList>();
}

// Sorts the sites into those whose steps depend on the tree, which are packed into bit planes, and
// the rest, whose fixed cost is only summed. The site list has to be complete before the arena is
// sized, since its length sets the number of blocks.
void TMPTree::EncodeSites(const TParsimMapRows& Rows) {
  const int32_t n = FNoOfSeqs;
  const uint32_t All = Rows.StateMask();
  FInfoSites.assign(static_cast<size_t>(FNoOfTotalSites), false);
  FInfoSiteList.clear();
  FNoOfSingletons = 0;
  TSiteClassifier Tally(All);
  std::vector<int32_t> FirstHolder;
  for (int32_t s = 0; s < FNoOfTotalSites; ++s) {
    Tally.Clear();
    FirstHolder.clear();
    for (int32_t t = 0; t < n; ++t) {
      const uint32_t Code = Rows.Code(t, s);
      const size_t Before = Tally.States().size();
      Tally.Add(Code == Rows.MissingCode() ? All : Code);
      // Add grew the state list, so taxon t is the first with this state; FirstHolder runs
      // parallel to Tally.States().
      if (Tally.States().size() > Before) FirstHolder.push_back(t);
    }
    const TSiteClass C = Tally.Classify();
    if (C.Variable) {
      const auto& St = Tally.States();
      for (size_t k = 0; k < St.size(); ++k)
        if (St[k].Count == 1) ++FNodes[static_cast<size_t>(FirstHolder[k])].SingletonCount;
    }
    if (C.Keep) {
      FInfoSites[static_cast<size_t>(s)] = true;
      FInfoSiteList.push_back(s);
    } else {
      // Left out of the planes, these steps are added back in GetTreeLength.
      FNoOfSingletons += C.FixedSteps;
      // Entry f counts the dropped sites that cost f steps; the table grows to the largest f met.
      if (FFixedStepsHist.size() <= static_cast<size_t>(C.FixedSteps)) FFixedStepsHist.resize(static_cast<size_t>(C.FixedSteps) + 1, 0);
      ++FFixedStepsHist[static_cast<size_t>(C.FixedSteps)];
    }
  }
  FNoOfInfoSites = static_cast<int32_t>(FInfoSiteList.size());
  FNoOfBlocks = NoOfSiteBlocks(FNoOfInfoSites);
  const size_t W = static_cast<size_t>(BlockWords());
  const size_t NodeCount = FNodes.size();
  // One block of memory holds three sets per node: its own and the two outer views. Node i starts
  // at word 3 * i * W.
  FArena.Resize(W * 3 * NodeCount);
  for (size_t i = 0; i < NodeCount; ++i) {
    TMPTreeNode& N = FNodes[i];
    // RerootSubtree swaps these pointers, so the layout holds only at the start; later code must
    // reach a set through its node and not by arena position.
    N.States = FArena.Data() + W * (3 * i);
    N.OuterStates1 = N.States + W;
    N.OuterStates2 = N.States + 2 * W;
  }
  // Only taxa are filled here. DownPass computes the internal nodes and never writes a taxon's
  // set.
  for (int32_t t = 0; t < n; ++t)
    PackTaxonStates(Rows, t, FInfoSiteList, FNodes[static_cast<size_t>(t)].States);
}

// ---- weights ----

void TMPTree::SetFreqTable(const int32_t* Weights) {
  if (!Weights) {
    SetInfoSiteWeights({});
    return;
  }
  std::vector<int32_t> W(static_cast<size_t>(FNoOfInfoSites));
  // The caller's table is indexed from 1: the weight of site s is at Weights[s + 1].
  for (int32_t k = 0; k < FNoOfInfoSites; ++k) W[static_cast<size_t>(k)] = Weights[FInfoSiteList[static_cast<size_t>(k)] + 1];
  SetInfoSiteWeights(W);
}

void TMPTree::SetInfoSiteWeights(std::span<const int32_t> Weights) {
  if (!Weights.empty() && static_cast<int32_t>(Weights.size()) != FNoOfInfoSites)
    throw EZovaError("Parsimony weights: " + std::to_string(Weights.size()) + " weights for " +
                     std::to_string(FNoOfInfoSites) + " informative sites");
  FW.Set(Weights);
  // The plain weights are kept beside the bit planes for GetNoOfInfoSites. An empty table means
  // unweighted, which differs from a table of zeros.
  FFreqTable.assign(Weights.begin(), Weights.end());
}

// With weights this is their sum, not the number of distinct sites: 2, 0, 1 gives 3.
int32_t TMPTree::GetNoOfInfoSites() const {
  if (FFreqTable.empty()) return FNoOfInfoSites;
  int64_t Sum = 0;
  for (int32_t w : FFreqTable) Sum += w;
  return static_cast<int32_t>(Sum);
}

// ---- lengths ----

void TMPTree::DownPass(TMPTreeNode* Node) {
  if (Node->GetOTU()) return;
  DownPass(Node->Des1);
  DownPass(Node->Des2);
  // Both children must be finished first, as their sets and lengths are the input. Subtrees of 2
  // and 3 steps that clash at one site of weight 1 give 6.
  Node->SubtreeLen = Node->Des1->SubtreeLen + Node->Des2->SubtreeLen + Fitch(Node->States, Node->Des1->States, Node->Des2->States);
  Node->Done = true;
}

// Needs the sets of DownPass. For each child it computes the sets and length of everything outside
// that child.
void TMPTree::UpPass(TMPTreeNode* q) {
  if (q->GetOTU()) return;
  const uint64_t* Up = q->UpStates();
  const int32_t UpLen = q->UpLen();
  // The numbers cross over: OuterStates2 is the tree without Des2, so it joins the upper side with
  // Des1. Both views must be ready before the descent, which builds on them.
  q->OuterLen2 = UpLen + q->Des1->SubtreeLen + Fitch(q->OuterStates2, Up, q->Des1->States);
  q->OuterLen1 = UpLen + q->Des2->SubtreeLen + Fitch(q->OuterStates1, Up, q->Des2->States);
  UpPass(q->Des1);
  UpPass(q->Des2);
}

int32_t TMPTree::CountTreeLength() {
  TMPTreeNode* R = Root();
  DownPass(R);
  const size_t W = static_cast<size_t>(BlockWords());
  // The root has nothing above it, so the view from one child is simply the other child's set, and
  // it is copied without a step being counted.
  std::copy_n(R->Des1->States, W, R->OuterStates2);
  std::copy_n(R->Des2->States, W, R->OuterStates1);
  // The rest of the tree seen from one root child is the other child's subtree.
  R->OuterLen1 = R->Des2->SubtreeLen;
  R->OuterLen2 = R->Des1->SubtreeLen;
  UpPass(R->Des1);
  UpPass(R->Des2);
  // Covers the sites in the planes only; the fixed steps of dropped sites are not included.
  return R->SubtreeLen;
}

// Recomputes only nodes not marked Done, then joins the subtree to the rest of the tree. The
// descent stops at a Done node, so after a change Done must be cleared on every node from the
// change up to Node, and the ancestor's outer views must still be valid.
int32_t TMPTree::CountTreeLengthOfSubtree(TMPTreeNode* Node) {
  struct TLocal {
    TMPTree* T;
    void Down(TMPTreeNode* x) {
      if (x->GetOTU() || x->Done) return;
      Down(x->Des1);
      Down(x->Des2);
      x->SubtreeLen = x->Des1->SubtreeLen + x->Des2->SubtreeLen + T->Fitch(x->States, x->Des1->States, x->Des2->States);
      x->Done = true;
    }
  } L{this};
  L.Down(Node);
  TMPTreeNode* r = Node->Anc;
  if (!r) return Node->SubtreeLen;
  // An outer length of 5, a subtree of 3 and one clashing site of weight 1 across the branch give
  // 9.
  if (r->Des1->Index == Node->Index) return r->OuterLen1 + Node->SubtreeLen + Count(Node->States, r->OuterStates1);
  return r->OuterLen2 + Node->SubtreeLen + Count(Node->States, r->OuterStates2);
}

int32_t TMPTree::GetTreeLength() const {
  // With no kept tree the length comes from the last node, the root, plus the fixed steps; a kept
  // tree's stored value is returned as it stands.
  if (FKeptTrees->NoOfTrees() == 0) return FNodes.back().SubtreeLen + FNoOfSingletons;
  return static_cast<int32_t>(std::lround(FKeptTrees->GetValue(0)));
}

int32_t TMPTree::GetNoOfTrees() const { return FKeptTrees->NoOfTrees(); }

// ---- node operations ----

void TMPTree::PruneSubtree(TMPTreeNode* X) {
  // X leaves together with its parent Q, and the sibling S takes Q's place. Q must not be the
  // root, because its ancestor is relinked. Lengths, sets and Done flags stay as they were.
  TMPTreeNode* Q = X->Anc;
  TMPTreeNode* R = Q->Anc;
  TMPTreeNode* S = Q->Des1 == X ? Q->Des2 : Q->Des1;
  if (R->Des1 == Q)
    R->Des1 = S;
  else
    R->Des2 = S;
  S->Anc = R;
  // Q still points down to X and S; GraftSubtree overwrites both links when it puts Q on a new
  // branch.
  Q->Anc = nullptr;
}

void TMPTree::GraftSubtree(TMPTreeNode* Q, TMPTreeNode* X, TMPTreeNode* T) {
  // Places Q on the branch above T, so T must have an ancestor. X becomes Des1 and T Des2,
  // whatever their former sides, and the counts are left for the caller to refresh.
  TMPTreeNode* A = T->Anc;
  if (A->Des1 == T)
    A->Des1 = Q;
  else
    A->Des2 = Q;
  Q->Anc = A;
  Q->Des1 = X;
  Q->Des2 = T;
  X->Anc = Q;
  T->Anc = Q;
}

// Moves the root of the subtree under P to the branch above X by reversing the path between them.
// From P = (O, v1), v1 = (v0, c), v0 = (X, d) it makes P = (X, v0), v0 = (v1, d), v1 = (O, c).
// Returns the former child of P on X's side.
TMPTreeNode* TMPTree::RerootSubtree(TMPTreeNode* P, TMPTreeNode* X) {
  if (X == P || X->Anc == P) return X;
  // The path v[0] = X's ancestor up to v[k-1], P's child on X's side.
  std::vector<TMPTreeNode*>& v = FPath;
  v.clear();
  // X must lie below P, or the walk would run past the top of the tree.
  for (TMPTreeNode* y = X->Anc; y != P; y = y->Anc) v.push_back(y);
  TMPTreeNode* Other = P->Des1 == v.back() ? P->Des2 : P->Des1;
  const bool XIsDes1 = v.front()->Des1 == X;
  TMPTreeNode* From = X;
  for (size_t i = 0; i < v.size(); ++i) {
    TMPTreeNode* cur = v[i];
    TMPTreeNode* NewDes = i + 1 < v.size() ? v[i + 1] : Other;
    if (cur->Des1 == From) {
      cur->Des1 = NewDes;
      // The former upper side becomes this child, so the old own set, which covers both old
      // children, is now the view away from it within the subtree. Swapping pointers keeps it
      // without copying blocks.
      std::swap(cur->SubtreeLen, cur->OuterLen1);
      std::swap(cur->States, cur->OuterStates1);
    } else {
      cur->Des2 = NewDes;
      std::swap(cur->SubtreeLen, cur->OuterLen2);
      std::swap(cur->States, cur->OuterStates2);
    }
    NewDes->Anc = cur;
    // The node has a new child, so the next CountTreeLengthOfSubtree must compute its set again.
    cur->Done = false;
    From = cur;
  }
  TMPTreeNode* a = v.front();
  a->Anc = P;
  X->Anc = P;
  // X keeps the side it had under its old parent.
  P->Des1 = XIsDes1 ? X : a;
  P->Des2 = XIsDes1 ? a : X;
  P->Done = false;
  return v.back();
}

// ---- topology transfer ----

void TMPTree::ExportTopology(TTreeData& Tree) const {
  const int32_t n = FNoOfSeqs;
  for (int32_t i = 0; i < n - 1; ++i) {
    // Entry i describes internal node n + i; taxa have no entry. LoadTopology reads the same
    // numbering.
    const TMPTreeNode& N = FNodes[static_cast<size_t>(n + i)];
    Tree.SetNode(i, N.Des1->Index, N.Des2->Index);
  }
}

void TMPTree::LoadTopology(const TTreeData& Tree) {
  const int32_t n = FNoOfSeqs;
  for (auto& N : FNodes) {
    N.Anc = nullptr;
    if (N.Index >= n) N.Des1 = N.Des2 = nullptr;
  }
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeData d = Tree.GetNode(i);
    // Valid indices are 0 to 2n-2. The check comes before the pointers are formed, but a throw
    // leaves the earlier nodes already linked.
    if (d.des1 < 0 || d.des1 >= 2 * n - 1 || d.des2 < 0 || d.des2 >= 2 * n - 1)
      throw EZovaError("Parsimony: the tree's node " + std::to_string(n + i) + " has a descendant out of range");
    TMPTreeNode& N = FNodes[static_cast<size_t>(n + i)];
    N.Des1 = &FNodes[static_cast<size_t>(d.des1)];
    N.Des2 = &FNodes[static_cast<size_t>(d.des2)];
    N.Des1->Anc = &N;
    N.Des2->Anc = &N;
    N.Done = false;
  }
  // GetTreeLength reads the last node as the root, so a tree in which that node has an ancestor is
  // refused.
  if (FNodes.back().Anc) throw EZovaError("Parsimony: the tree's root is not its last node");
}

}  // namespace zova
