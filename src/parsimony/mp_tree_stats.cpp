// TMPTree: statistics of a given tree (approximate branch lengths, split
// compatibility, histogram of steps per site).
#include <algorithm>

#include "parsimony/mp_tree.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// Sites (of the first m) at which the sets hold at most one state in common.
int64_t CountAtMostOneCommon(const uint64_t* A, const uint64_t* B, int32_t NB, int32_t P, int32_t m) {
  // Two bits per site act as a counter that stops at two: One marks sites with at least one common
  // state, Two those with at least two. With common states in planes 0 and 2, One is set at plane
  // 0 and Two at plane 2.
  int64_t Count = 0;
  for (int32_t b = 0; b < NB; ++b) {
    uint64_t One = 0, Two = 0;
    for (int32_t p = 0; p < P; ++p) {
      const uint64_t x = A[static_cast<size_t>(b) * P + p] & B[static_cast<size_t>(b) * P + p];
      // Two is updated before One; in the other order the first common state would already count
      // as a second.
      Two |= One & x;
      One |= x;
    }
    uint64_t Hit = ~Two;
    // The last block may be part filled: with m = 70, block 1 has Real = 6 and the mask keeps bits
    // 0 to 5. Without it padding bits would count as hits. A full block skips the mask because a
    // shift by 64 is undefined.
    const int32_t Real = std::min(64, m - b * 64);
    if (Real < 64) Hit &= (uint64_t{1} << Real) - 1;
    Count += __builtin_popcountll(Hit);
  }
  return Count;
}

}  // namespace

void TMPTree::FinalSet(const TMPTreeNode* Node, uint64_t* Out, uint64_t* Scratch) const {
  const size_t W = static_cast<size_t>(BlockWords());
  // A taxon's set is the observed data, so it is copied unchanged. At an internal node the two
  // outer sets are combined first, then the result with the node's own set. No weights are passed
  // and the step counts are ignored, since only the sets are wanted.
  if (Node->GetOTU()) {
    std::copy_n(Node->States, W, Out);
    return;
  }
  FKernels->Fitch(Scratch, Node->OuterStates1, Node->OuterStates2, FNoOfBlocks, nullptr, 0);
  FKernels->Fitch(Out, Scratch, Node->States, FNoOfBlocks, nullptr, 0);
}

double TMPTree::ComputeApproxBLens(TTreeData& Tree) {
  const int32_t n = FNoOfSeqs;
  // A tree of another size is refused before anything in it is changed.
  if (Tree.NoOfOTUs() != n) return 0.0;
  if (!Tree.isBLen()) Tree.SetIsBLen(true);
  LoadTopology(Tree);
  Tree.Value = CountTreeLength();
  const size_t W = static_cast<size_t>(BlockWords());
  std::vector<uint64_t> Final(W * static_cast<size_t>(2 * n - 1));
  std::vector<uint64_t> Scratch(W);
  // Every node's final set is computed before any branch is measured, because each branch compares
  // the sets at both of its ends.
  for (int32_t i = 0; i < 2 * n - 1; ++i) FinalSet(Node(i), Final.data() + W * i, Scratch.data());
  const TMPTreeNode* R = Root();
  std::vector<double> Len(static_cast<size_t>(2 * n - 2), 0.0);
  for (int32_t i = 0; i < 2 * n - 2; ++i) {
    const TMPTreeNode* x = Node(i);
    // The root only marks a point on one branch, so its two descendants are not compared with it.
    // Their sets are compared with each other below, and that whole distance goes to Des1.
    if (x->Anc == R) continue;
    Len[static_cast<size_t>(i)] =
        static_cast<double>(FKernels->Disjoint(Final.data() + W * i, Final.data() + W * x->Anc->Index, FNoOfBlocks));
  }
  Len[static_cast<size_t>(R->Des1->Index)] = static_cast<double>(
      FKernels->Disjoint(Final.data() + W * R->Des1->Index, Final.data() + W * R->Des2->Index, FNoOfBlocks));
  // Singleton sites are not in the packed sets, so their changes are added to the taxon's own
  // branch here.
  for (int32_t t = 0; t < n; ++t) Len[static_cast<size_t>(t)] += Node(t)->SingletonCount;
  double Sum = 0.0;
  const double Sites = FNoOfTotalSites > 0 ? FNoOfTotalSites : 1;
  for (int32_t i = 0; i < 2 * n - 2; ++i) {
    // Lengths become changes per site over all sites, not just the counted ones: 6 disjoint sites
    // plus 2 singletons on 200 sites give 0.04.
    const double b = Len[static_cast<size_t>(i)] / Sites;
    Tree.SetBLen(i, b);
    Sum += b;
  }
  return Sum;
}

double TMPTree::ComputeConsistency(TTreeData& Tree) {
  const int32_t n = FNoOfSeqs;
  if (Tree.NoOfOTUs() != n) return 0.0;
  Tree.SetIsStats(true);
  LoadTopology(Tree);
  const size_t W = static_cast<size_t>(BlockWords());
  const int32_t NodeCount = 2 * n - 1;
  // Union of the taxa's sets inside and outside every node's subtree.
  std::vector<uint64_t> In(W * NodeCount), Out(W * NodeCount, 0);
  struct TWalk {
    TMPTree* T;
    std::vector<uint64_t>& In;
    size_t W;
    void Down(const TMPTreeNode* x) {
      uint64_t* o = In.data() + W * x->Index;
      if (x->GetOTU()) {
        std::copy_n(x->States, W, o);
        return;
      }
      // Both children must be filled before the union at x is formed.
      Down(x->Des1);
      Down(x->Des2);
      const uint64_t* a = In.data() + W * x->Des1->Index;
      const uint64_t* b = In.data() + W * x->Des2->Index;
      for (size_t k = 0; k < W; ++k) o[k] = a[k] | b[k];
    }
  } Walk{this, In, W};
  const TMPTreeNode* R = Root();
  Walk.Down(R);
  // Pre-order over the internal nodes: the outside of a child is the outside
  // of its parent plus the inside of its sibling.
  std::vector<const TMPTreeNode*> Stack{R};
  // A child is pushed only after its outside set is written, so the parent's outside set is ready
  // whenever a node is popped.
  while (!Stack.empty()) {
    const TMPTreeNode* x = Stack.back();
    Stack.pop_back();
    if (x->GetOTU()) continue;
    for (int k = 0; k < 2; ++k) {
      const TMPTreeNode* c = k == 0 ? x->Des1 : x->Des2;
      const TMPTreeNode* s = k == 0 ? x->Des2 : x->Des1;
      uint64_t* o = Out.data() + W * c->Index;
      const uint64_t* si = In.data() + W * s->Index;
      if (x == R) {
        std::copy_n(si, W, o);
      } else {
        const uint64_t* po = Out.data() + W * x->Index;
        for (size_t j = 0; j < W; ++j) o[j] = po[j] | si[j];
      }
      Stack.push_back(c);
    }
  }
  double Sum = 0.0;
  for (int32_t x = n; x < 2 * n - 2; ++x) {
    double Value = 0.0;
    // Without informative sites the value stays 0, which avoids a division by zero.
    if (FNoOfInfoSites > 0) {
      const int64_t c = CountAtMostOneCommon(In.data() + W * x, Out.data() + W * x, FNoOfBlocks, FP, FNoOfInfoSites);
      Value = static_cast<double>(c) / FNoOfInfoSites;
    }
    // Slot 0 belongs to node n, the first internal node; the root gets no slot.
    Tree.StatsArray()[x - n] = Value;
    Sum += Value;
  }
  // Three taxa have no internal branch of the unrooted tree.
  return n > 3 ? Sum / (n - 3) : 0.0;
}

int32_t TMPTree::LengthHistogram(const TTreeData& Tree, std::vector<int32_t>& Hist) {
  const int32_t n = FNoOfSeqs;
  if (Tree.NoOfOTUs() != n) return 0;
  LoadTopology(Tree);
  std::fill(Hist.begin(), Hist.end(), 0);
  std::vector<int32_t> Steps(static_cast<size_t>(FNoOfInfoSites), 0);
  struct TWalk {
    TMPTree* T;
    std::vector<int32_t>& Steps;
    void Down(TMPTreeNode* x) {
      if (x->GetOTU()) return;
      // States of internal nodes are rebuilt in place from the children, hence the post-order
      // walk.
      Down(x->Des1);
      Down(x->Des2);
      const int32_t P = T->FP;
      for (int32_t b = 0; b < T->FNoOfBlocks; ++b) {
        const size_t o = static_cast<size_t>(b) * P;
        uint64_t Any = 0;
        for (int32_t p = 0; p < P; ++p) Any |= x->Des1->States[o + p] & x->Des2->States[o + p];
        // Fitch's rule for 64 sites at once: the intersection where the children share a state,
        // otherwise the union.
        for (int32_t p = 0; p < P; ++p) {
          const uint64_t a = x->Des1->States[o + p], c = x->Des2->States[o + p];
          x->States[o + p] = (a & c) | ((a | c) & ~Any);
        }
        // Each set bit of Miss is a site that needs one step at this node; Miss & (Miss - 1) drops
        // the lowest bit done.
        for (uint64_t Miss = ~Any; Miss; Miss &= Miss - 1) {
          const int32_t k = b * 64 + __builtin_ctzll(Miss);
          // Padding bits of the last block also show up as misses and are dropped here: with 70
          // sites, bit 6 of block 1 gives k = 70.
          if (k < static_cast<int32_t>(Steps.size())) ++Steps[static_cast<size_t>(k)];
        }
      }
    }
  } Walk{this, Steps};
  Walk.Down(Root());
  int32_t Max = 0;
  // The last bin collects every larger count: with 5 bins, a site of 7 steps goes to bin 4. An
  // empty Hist gives -1, so nothing is binned but the maximum is still found.
  const int32_t Last = static_cast<int32_t>(Hist.size()) - 1;
  for (int32_t s : Steps) {
    Max = std::max(Max, s);
    if (Last >= 0) ++Hist[static_cast<size_t>(std::min(s, Last))];
  }
  // The sites not counted on the tree, by the steps they add to every tree.
  for (size_t s = 0; s < FFixedStepsHist.size() && Last >= 0; ++s)
    Hist[static_cast<size_t>(std::min<int32_t>(static_cast<int32_t>(s), Last))] += FFixedStepsHist[s];
  // The maximum covers the counted sites alone, not the fixed steps added above.
  return Max;
}

}  // namespace zova
