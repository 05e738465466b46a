/*
 * Computes per-node values on linked binary trees, reorders children by them, and locates the
 * split between flagged and other tips. Values that depend on children are filled in post-order,
 * while sorts and values that depend on the ancestor run in pre-order. All state lives in the
 * nodes, so a sort or search reads keys, sizes and flags that an earlier pass must have stored.
 * The split search is one template that serves both node types through small accessors.
 */
#include "treedraw/tree_proc.h"

#include <algorithm>
#include <climits>

#include "data/otu_info.h"
#include "treedraw/tree_walk.h"
#include "trees/simple_tree_node.h"

namespace zova {

namespace {

// Child accessors that let the walk templates run on TSimpleTreeNode.
struct TSimpleLinks {
  static TSimpleTreeNode* First(TSimpleTreeNode* n) { return n->Des1; }
  static TSimpleTreeNode* Second(TSimpleTreeNode* n) { return n->Des2; }
};

bool HasBothChildren(const TNode* n) { return n->Des1 && n->Des2; }

}  // namespace

void SwapNode(TpNode& A, TpNode& B) {
  if (A && B) std::swap(A, B);
}

void SwapNodeSimple(TSimpleTreeNode*& A, TSimpleTreeNode*& B) { std::swap(A, B); }

TpNode SibNode(TpNode Node) {
  if (!Node || !Node->Anc) return nullptr;
  if (Node->Anc->Des1 == Node) return Node->Anc->Des2;
  if (Node->Anc->Des2 == Node) return Node->Anc->Des1;
  return nullptr;
}

TSimpleTreeNode* SibNodeSimple(TSimpleTreeNode* Node) {
  if (!Node || !Node->Ancestor) return nullptr;
  if (Node->Ancestor->Des1 == Node) return Node->Ancestor->Des2;
  if (Node->Ancestor->Des2 == Node) return Node->Ancestor->Des1;
  return nullptr;
}

void SetClusterSize(TpNode Node) {
  WalkPostOrder(Node, [](TNode* n) {
    // Tips keep their own Size and MinOTU, which must therefore be set before this call, since
    // every cluster value is built from them.
    if (n->IsOTU || !HasBothChildren(n)) return;
    n->Size = n->Des1->Size + n->Des2->Size;
    n->MinOTU = n->Des1->MinOTU < n->Des2->MinOTU ? n->Des1->MinOTU : n->Des2->MinOTU;
  });
}

void SetClusterSizeSimple(TSimpleTreeNode* Node) {
  WalkPostOrder<TSimpleLinks>(
      Node,
      [](TSimpleTreeNode* n) {
        if (n->IsOtu || !n->Des1 || !n->Des2) return;
        n->Size = n->Des1->Size + n->Des2->Size;
        n->MinOTU = n->Des1->MinOTU < n->Des2->MinOTU ? n->Des1->MinOTU : n->Des2->MinOTU;
      },
      [](TSimpleTreeNode* n) { return !n->IsOtu; });
}

// MaxLen2 is the longest path down through a node and MaxLen1 the longest path away from it
// through its ancestor, both including the node's own branch. Take a root with tip A (length 2)
// and cluster B (length 1) over tips of 3 and 4: MaxLen2 is 5 for B and 2 for A, MaxLen1 is 5 + 2
// = 7 for A and 2 + 1 = 3 for B.
void SetMaxLength(TpNode Root) {
  if (!Root || !HasBothChildren(Root)) return;
  auto down = [](TNode* n) {
    if (n->IsOTU || !HasBothChildren(n)) {
      n->Branch.MaxLen2 = n->Branch.Length;
      return;
    }
    const double a = n->Des1->Branch.MaxLen2;
    const double b = n->Des2->Branch.MaxLen2;
    n->Branch.MaxLen2 = (a > b ? a : b) + n->Branch.Length;
  };
  // The children are walked separately so that Root's own branch stays untouched.
  WalkPostOrder(Root->Des1, down);
  WalkPostOrder(Root->Des2, down);
  Root->Des1->Branch.MaxLen1 = Root->Des2->Branch.MaxLen2 + Root->Des1->Branch.Length;
  Root->Des2->Branch.MaxLen1 = Root->Des1->Branch.MaxLen2 + Root->Des2->Branch.Length;
  // From a node the path goes either on past its ancestor or down into its sibling. In the example
  // above, the tip of length 3 gets max(3, 4) + 3 = 7. The ancestor's MaxLen1 must be final first,
  // hence the pre-order walk.
  auto up = [Root](TNode* x) {
    if (x->Anc == Root) return;  // the root's children were set above
    TNode* s = SibNode(x);
    const double a = x->Anc->Branch.MaxLen1;
    const double b = s ? s->Branch.MaxLen2 : 0.0;
    x->Branch.MaxLen1 = (a > b ? a : b) + x->Branch.Length;
  };
  for (TNode* child : {Root->Des1, Root->Des2})
    if (!child->IsOTU) WalkPreOrder(child, up);
}

void SetDepth(TpNode Root, int32_t Cutoff) {
  if (!Root || !HasBothChildren(Root)) return;
  // Tells whether a child adds a level to its ancestor. Tips and compressed nodes do so whatever
  // their support, other nodes only when Stats2 reaches Cutoff.
  auto counts = [Cutoff](const TNode* c) { return c->IsOTU || c->Compressed || c->Branch.Stats2 >= Cutoff; };
  WalkPostOrder(
      Root,
      [&](TNode* n) {
        if (n->IsOTU || n->Compressed || !HasBothChildren(n)) {
          n->Depth = 0;
          return;
        }
        // Two tips give their ancestor depth 1. With Cutoff 50, the node above that cluster gets
        // at least 2 if the cluster's Stats2 is 80, but only 1 from that side if it is 30.
        const int32_t a = n->Des1->Depth + (counts(n->Des1) ? 1 : 0);
        const int32_t b = n->Des2->Depth + (counts(n->Des2) ? 1 : 0);
        n->Depth = std::max(a, b);
      },
      [](TNode* n) { return !(n->IsOTU || n->Compressed); });
  // With a leaf-like child, the root's depth is taken again from the deeper child alone, where
  // only that child's support can add the level.
  const bool leafChild = Root->Des1->IsLeafLike() || Root->Des2->IsLeafLike();
  if (leafChild) {
    TNode* c = Root->Des1->Depth > Root->Des2->Depth ? Root->Des1 : Root->Des2;
    Root->Depth = c->Depth + (c->Branch.Stats2 >= Cutoff ? 1 : 0);
  }
  for (TNode* child : {Root->Des1, Root->Des2}) {
    WalkPreOrder(child, [&](TNode* n) {
      if (n->IsOTU) return;
      if (n == child && leafChild) return;
      // Ancestors are visited first, so a chain of weakly supported branches ends up on one common
      // level.
      if (n->Branch.Stats2 < Cutoff) n->Depth = n->Anc->Depth;
    });
  }
}

void SortBranchByOrder(TpNode Node) {
  // Needs MinOTU from SetClusterSize. Swapping children changes no MinOTU, so the keys stay valid
  // during the walk.
  WalkPreOrder(Node, [](TNode* n) {
    if (HasBothChildren(n) && n->Des1->MinOTU > n->Des2->MinOTU) std::swap(n->Des1, n->Des2);
  });
}

void SortBranchByOrderSimple(TSimpleTreeNode* Node) {
  WalkPreOrder<TSimpleLinks>(
      Node,
      [](TSimpleTreeNode* n) {
        if (n->Des1 && n->Des2 && n->Des1->MinOTU > n->Des2->MinOTU) std::swap(n->Des1, n->Des2);
      },
      [](TSimpleTreeNode* n) { return !n->IsOtu; });
}

void SortBranchByFigure(TpNode Node) {
  WalkPreOrder(Node, [](TNode* n) {
    if (n->IsOTU || !HasBothChildren(n)) return;
    // The root and first children put the larger cluster first, second children put it second. The
    // test reads the node's place under its ancestor, so the ancestor's swap has to be done
    // already, which pre-order ensures.
    if (!n->Anc || n->Anc->Des1 == n) {
      if (n->Des1->Size < n->Des2->Size) std::swap(n->Des1, n->Des2);
    } else if (n->Des1->Size > n->Des2->Size) {
      std::swap(n->Des1, n->Des2);
    }
    // Equal sizes fall back to input order in both halves.
    if (n->Des1->Size == n->Des2->Size && n->Des1->MinOTU > n->Des2->MinOTU) std::swap(n->Des1, n->Des2);
  });
}

void SetSortValuesByYear(TpNode Node) {
  WalkPostOrder(Node, [](TNode* n) {
    if (n->IsOTU || !HasBothChildren(n)) {
      const int32_t year = n->OtuInfo ? n->OtuInfo->GetYear() : -1;
      // A missing year is -1; kept as an unsigned key it would sort after
      // every real year and make its cluster look the most recent.
      n->SortValue = year >= 0 ? static_cast<uint32_t>(year) : 0u;
      return;
    }
    // The cluster takes its latest year: children with 1999 and 2005 give 2005.
    n->SortValue = std::max(n->Des1->SortValue, n->Des2->SortValue);
  });
}

namespace {

// Shared by the text sorts; key picks the text from a tip's taxon record.
template <class KeyOf>
void SetSortStrings(TpNode Node, KeyOf key) {
  WalkPostOrder(Node, [&](TNode* n) {
    if (n->IsOTU || !HasBothChildren(n)) {
      n->SortString = n->OtuInfo ? key(*n->OtuInfo) : std::string();
      return;
    }
    // The smaller text moves up, so a cluster's key is the first one among its tips in string
    // order.
    n->SortString = n->Des1->SortString > n->Des2->SortString ? n->Des2->SortString : n->Des1->SortString;
  });
}

}  // namespace

void SetSortValuesByContinent(TpNode Node) {
  SetSortStrings(Node, [](const TOtuInfo& o) { return o.GetContinent(); });
}

void SetSortValuesByGroup(TpNode Node) {
  SetSortStrings(Node, [](const TOtuInfo& o) { return o.GetGpName(); });
}

void SortBySortValues(TpNode Node) {
  WalkPreOrder(Node, [](TNode* n) {
    // The comparison is strict, so children with equal keys keep their present order.
    if (HasBothChildren(n) && n->Des1->SortValue > n->Des2->SortValue) std::swap(n->Des1, n->Des2);
  });
}

void SortBySortStrings(TpNode Node) {
  WalkPreOrder(Node, [](TNode* n) {
    if (HasBothChildren(n) && n->Des1->SortString > n->Des2->SortString) std::swap(n->Des1, n->Des2);
  });
}

void SortBranchByYear(TpNode Node) {
  if (!Node) return;
  // Only a root call refreshes the keys. Sorting a subtree relies on keys from an earlier root
  // call, and SortValue must not have been overwritten since.
  if (!Node->Anc) SetSortValuesByYear(Node);
  SortBySortValues(Node);
}

void SortBranchByContinent(TpNode Node) {
  if (!Node) return;
  if (!Node->Anc) SetSortValuesByContinent(Node);
  SortBySortStrings(Node);
}

void SortBranchByGroup(TpNode Node) {
  if (!Node) return;
  if (!Node->Anc) SetSortValuesByGroup(Node);
  SortBySortStrings(Node);
}

void SetClusterGroupNames(TpNode Node) {
  WalkPostOrder(Node, [](TNode* n) {
    if (n->IsOTU) {
      if (n->OtuInfo) n->SortString = n->OtuInfo->GetGpName();
    } else if (HasBothChildren(n) && n->Des1->SortString == n->Des2->SortString) {
      n->SortString = n->Des1->SortString;
    }
  });
}

// Afterwards an internal node's Flag tells whether at least one tip below it is flagged; an
// earlier value on such a node is lost.
void SetNodeFlagFromOTU(TpNode Node) {
  WalkPostOrder(Node, [](TNode* n) {
    if (!n->IsOTU && HasBothChildren(n)) n->Flag = n->Des1->Flag || n->Des2->Flag;
  });
}

// Requires the flags of SetNodeFlagFromOTU. It descends while exactly one child is flagged and
// clears each node it leaves, so the topmost node still flagged is the common ancestor of the
// flagged tips. A single flagged tip is reached itself and keeps its flag.
void SetNodeFlagFromRoot(TpNode Node) {
  TNode* n = Node;
  while (n && !n->IsOTU && HasBothChildren(n)) {
    const bool f1 = n->Des1->Flag;
    const bool f2 = n->Des2->Flag;
    if (f1 == f2) return;
    n->Flag = false;
    n = f1 ? n->Des1 : n->Des2;
  }
}

namespace {

// The largest node (by Size, strictly greater than Best) whose Flag equals
// Wanted, searched from Start in pre-order without entering candidates or tips.
TpNode LargestWithFlag(TpNode Start, bool Wanted, int32_t Best) {
  TpNode result = nullptr;
  WalkPreOrder(
      Start,
      [&](TNode* n) {
        // The strict comparison lets the first node in pre-order win among equal sizes.
        if (n->Flag == Wanted && n->Size > Best) {
          Best = n->Size;
          result = n;
        }
      },
      [&](TNode* n) { return n->Flag != Wanted && !n->IsOTU; });
  return result;
}

}  // namespace

// Needs current Size values and flags on the tips; the flags of internal nodes are overwritten.
TpNode SearchCommonAncestor(TpNode Root) {
  if (!Root) return nullptr;
  SetNodeFlagFromOTU(Root);
  if (!Root->Flag) return Root;
  SetNodeFlagFromRoot(Root);
  // A root still flagged has flagged tips on both sides, so the largest cluster without flagged
  // tips is taken instead. The result is null when every tip is flagged.
  if (Root->Flag) return LargestWithFlag(Root, false, 0);
  TpNode a = LargestWithFlag(Root, true, 0);
  if (!a) return Root;
  // With 10 tips, a flagged clade of 4 is returned at once, as 5 >= 4. For a clade of 7 the search
  // goes inside it for an unflagged cluster of more than 10 - 7 = 3 tips, and the clade itself is
  // the fallback.
  if (Root->Size / 2 >= a->Size) return a;
  TpNode b = LargestWithFlag(a, false, Root->Size - a->Size);
  return b ? b : a;
}

namespace {

// Works in two passes: post-order counts all tips and flagged tips below each node, then pre-order
// compares each node's counts with the totals. The nodes' own flags and sizes are not changed.
template <class Links, class NodeT, class IndexOf, class IsTip, class Flagged, class AncOf>
NodeT* FindSplit(NodeT* Root, int32_t NoOfNodes, IndexOf indexOf, IsTip isTip, Flagged flagged, AncOf ancOf) {
  if (!Root || NoOfNodes <= 0) return nullptr;
  std::vector<int32_t> tips(static_cast<size_t>(NoOfNodes), 0);
  std::vector<int32_t> flags(static_cast<size_t>(NoOfNodes), 0);
  // A node whose index falls outside the work arrays gets -1 and is left out of the counts.
  auto slot = [&](NodeT* n) -> int32_t {
    const int32_t i = indexOf(n);
    return (i >= 0 && i < NoOfNodes) ? i : -1;
  };
  WalkPostOrder<Links>(Root, [&](NodeT* n) {
    const int32_t i = slot(n);
    if (i < 0) return;
    if (isTip(n)) {
      tips[i] = 1;
      flags[i] = flagged(n) ? 1 : 0;
      return;
    }
    for (NodeT* c : {Links::First(n), Links::Second(n)}) {
      const int32_t j = c ? slot(c) : -1;
      if (j < 0) continue;
      tips[i] += tips[j];
      flags[i] += flags[j];
    }
  });
  const int32_t r = slot(Root);
  if (r < 0) return nullptr;
  const int32_t T = tips[r];
  const int32_t F = flags[r];
  if (F == 0) return nullptr;
  if (F == T) return Root;
  NodeT* best = nullptr;
  int32_t bestSize = INT32_MAX;
  bool complement = false;
  // With 10 tips and 3 flagged, a node matches with 3 tips that are all flagged, or with 7 tips of
  // which none is. When both sides match they compare as equal, 3 against 3, and the first one met
  // is kept.
  WalkPreOrder<Links>(Root, [&](NodeT* x) {
    if (x == Root) return;
    const int32_t i = slot(x);
    if (i < 0) return;
    const int32_t t = tips[i];
    const int32_t f = flags[i];
    const int32_t rest = T - t;
    // Only a side that holds exactly the flagged tips (or exactly the others)
    // is a split of them; a cluster that merely contains them all is not.
    if (f == F && t == F && rest > 0 && t < bestSize) {
      best = x;
      bestSize = t;
      complement = false;
    }
    if (f == 0 && t == T - F && rest > 0 && rest < bestSize) {
      best = x;
      bestSize = rest;
      complement = true;
    }
  });
  // In the complement case best holds the unflagged tips, so its sibling is returned.
  if (!best || !complement) return best;
  NodeT* anc = ancOf(best);
  if (!anc) return nullptr;
  return Links::First(anc) == best ? Links::Second(anc) : Links::First(anc);
}

}  // namespace

TpNode FindSplitForFlaggedTips(TpNode Root, int32_t NoOfNodes) {
  // Index is one-based and is shifted to a zero-based slot; the overload for simple nodes uses
  // NodeIndex as it stands.
  return FindSplit<TNodeLinks>(
      Root, NoOfNodes, [](TNode* n) { return n->Index - 1; }, [](TNode* n) { return n->IsOTU; },
      [](TNode* n) { return n->Flag; }, [](TNode* n) { return n->Anc; });
}

TSimpleTreeNode* FindSplitForFlaggedTips(TSimpleTreeNode* Root, int32_t NoOfNodes) {
  return FindSplit<TSimpleLinks>(
      Root, NoOfNodes, [](TSimpleTreeNode* n) { return n->NodeIndex; }, [](TSimpleTreeNode* n) { return n->IsOtu; },
      [](TSimpleTreeNode* n) { return n->IsFlagged; }, [](TSimpleTreeNode* n) { return n->Ancestor; });
}

void MarkTempOutgroup(TpNode Outgroup, TpNode Ingroup) {
  // The order matters when Ingroup lies inside Outgroup: the second walk clears what the first one
  // set there.
  WalkPreOrder(Outgroup, [](TNode* n) { n->InternalOutgroup = true; });
  WalkPreOrder(Ingroup, [](TNode* n) { n->InternalOutgroup = false; });
}

}  // namespace zova
