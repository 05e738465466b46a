// The rate pairs of the Ratelink rate-correlation test, taken from the node
// array after a run: sister lineages, parent and child, grandparent and
// grandchild, great-grandparent and great-grandchild.

#include <algorithm>

#include "common/errors.h"
#include "divtime/velocron_computer.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// Neither the root nor one of its two children.
bool IsDeep(const TVelocronTreeNode* v) { return v->anc && v->anc->anc; }

}  // namespace

// The done marks are shared by the rate lists below. Each list clears them first, so the lists can
// be built in any order.
void TVelocronComputer::ClearDone() {
  for (auto& p : FNodes) p->done = false;
}

// Marking both sisters lets a pair in once, whichever is met first, and the rates are added in
// des1, des2 order. The root's two children are left out. Zero branches are not filtered here,
// unlike in the other lists.
TRatelinkDataList TVelocronComputer::GetSiblingRates() {
  TRatelinkDataList L;
  ClearDone();
  for (auto& p : FNodes) {
    TVelocronTreeNode* v = p.get();
    if (v->done || v->outgroup || !IsDeep(v)) continue;
    TVelocronTreeNode* s = GetSibling(v);
    if (!s->outgroup) L.Add(v->anc->des1->RatelinkRate(), v->anc->des2->RatelinkRate());
    v->done = s->done = true;
  }
  return L;
}

// A child has one parent, so no pair can come up twice and the done marks are not consulted. A
// node gives two pairs at most.
TRatelinkDataList TVelocronComputer::GetDirectDescendentRates() {
  TRatelinkDataList L;
  ClearDone();
  for (auto& p : FNodes) {
    const TVelocronTreeNode* v = p.get();
    if (v->outgroup || v->OTU() || !IsDeep(v) || v->BlenIsZero()) continue;
    for (const TVelocronTreeNode* c : {v->des1, v->des2})
      if (!c->outgroup && !c->BlenIsZero()) L.Add(v->RatelinkRate(), c->RatelinkRate());
  }
  return L;
}

// A node used as a descendant is marked done: it is not paired again as one, and if its turn as
// the upper member comes later it is skipped. The visiting order therefore decides which pairs
// arise.
TRatelinkDataList TVelocronComputer::DescendentRates(int Generations) {
  TRatelinkDataList L;
  ClearDone();
  std::vector<TVelocronTreeNode*> Level, Next;
  for (auto& p : FNodes) {
    const TVelocronTreeNode* v = p.get();
    if (v->done || v->outgroup || v->OTU() || !IsDeep(v) || v->BlenIsZero()) continue;
    // The descendants Generations levels down, in index order.
    Level.assign({v->des1, v->des2});
    // Level already holds the children, so Generations = 2 makes one step down. Leaves have
    // nothing below and drop out.
    for (int g = 1; g < Generations; ++g) {
      Next.clear();
      for (TVelocronTreeNode* x : Level)
        if (!x->OTU()) {
          Next.push_back(x->des1);
          Next.push_back(x->des2);
        }
      Level.swap(Next);
    }
    // The order matters, as it fixes the order of the pairs in the list.
    std::sort(Level.begin(), Level.end(), [](const auto* a, const auto* b) { return a->index < b->index; });
    for (TVelocronTreeNode* x : Level) {
      if (x->done || x->outgroup || x->BlenIsZero()) continue;
      L.Add(v->RatelinkRate(), x->RatelinkRate());
      x->done = true;
    }
  }
  return L;
}

TRatelinkDataList TVelocronComputer::GetSecondDescendentRates() { return DescendentRates(2); }
TRatelinkDataList TVelocronComputer::GetThirdDescendentRates() { return DescendentRates(3); }

std::unique_ptr<TCorrelationTest> TVelocronComputer::CorrelationTest(const TTreeData& Tree, bool ComputeFirst,
                                                                     long double MaxRateRatio) {
  if (ComputeFirst) ComputeVelocronBLens(Tree, MaxRateRatio);
  // The language leaves open which argument is evaluated first; that does no harm because each
  // list resets the marks itself.
  auto Test = std::make_unique<TCorrelationTest>(GetSiblingRates(), GetDirectDescendentRates(),
                                                 GetSecondDescendentRates(), GetThirdDescendentRates());
  Test->Compute();
  return Test;
}

// Works on an engine of its own, so the nodes and results held here stay as they are.
// ComputeHeights has to have stored the tree through InitRatelinkTree first, otherwise this
// throws.
std::unique_ptr<TCorrelationTest> TVelocronComputer::AutomaticCorrelationTest(long double MaxRateRatio) const {
  if (!FRatelinkTree) throw EZovaError("Application Error: Ratelink tree not initialized");
  TVelocronComputer E;
  E.FIsBlensOnly = true;
  return E.CorrelationTest(*FRatelinkTree, true, MaxRateRatio);
}

}  // namespace zova
