/*
 * Creates, sizes, frees and copies the buffers of one tree node. The constructor sizes only the
 * transition matrices and the one-site vectors; the likelihood tables follow once NoOfConfs0 and
 * NoOfConfs1 are set, because the Alloc methods take their row counts from them.
 * NodeCriticalSection is not recursive, so no method here calls another that locks it while
 * holding it.
 */
#include "likelihood/ml_tree_node.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zova {

std::mutex TMLTreeNode::NodeCriticalSection;

TMLTreeNode::TMLTreeNode(int32_t index_, bool IsOTU, int32_t NoOfSeqs_, int32_t NoOfSites_, int32_t NoOfRates_,
                         int32_t NoOfStates_, int32_t OrigNoOfSites_)
    : index(index_),
      NoOfSeqs(NoOfSeqs_),
      NoOfSites(NoOfSites_),
      OrigNoOfSites(OrigNoOfSites_),
      NoOfStates(NoOfStates_),
      NoOfRates(std::max(NoOfRates_, 1)),
      FIsTip(IsOTU) {
  // NoOfRates is the member, already raised to at least 1, so a rate count of 0 still gets one
  // matrix.
  Prob.assign(static_cast<size_t>(NoOfRates) * NoOfStates * NoOfStates, 0.0);
  // The per-site arrays wait for the site configurations (a tip's codes,
  // an internal node's configurations), which are built over threads: each
  // thread first touches the pages of its own nodes, instead of the
  // constructing thread touching every page of the tree alone.
  SiteL0.assign(static_cast<size_t>(NoOfRates) * NoOfStates, 0.0);
  SiteL1.assign(static_cast<size_t>(NoOfRates) * NoOfStates, 0.0);
}

TMLTreeNode::~TMLTreeNode() {
  std::lock_guard<std::mutex> Lock(NodeCriticalSection);
  // Left to the member destructors, the tables would be released after the lock is gone.
  TAlignedDoubles().swap(L0);
  TAlignedDoubles().swap(L1);
}

void TMLTreeNode::AllocNodeMem0() {
  if (NoOfConfs0 <= 0) return;
  std::lock_guard<std::mutex> Lock(NodeCriticalSection);
  // Dropping the old rows first means a larger table has nothing to carry over. With 10
  // configurations, 4 rates and 4 states the stride is 16, so 11 x 16 = 176 doubles. Only the
  // scales are zeroed.
  L0.clear();
  L0.resize(static_cast<size_t>(NoOfConfs0 + 1) * static_cast<size_t>(Stride()));
  Scale0.assign(static_cast<size_t>(NoOfConfs0) + 1, 0);
}

void TMLTreeNode::AllocNodeMem1() {
  if (NoOfConfs1 <= 0) return;
  std::lock_guard<std::mutex> Lock(NodeCriticalSection);
  L1.clear();
  L1.resize(static_cast<size_t>(NoOfConfs1 + 1) * static_cast<size_t>(Stride()));
  Scale1.assign(static_cast<size_t>(NoOfConfs1) + 1, 0);
}

void TMLTreeNode::DeallocNodeMem0() {
  std::lock_guard<std::mutex> Lock(NodeCriticalSection);
  // clear() would keep the capacity; swapping with an empty temporary gives the memory back at the
  // end of the statement.
  TAlignedDoubles().swap(L0);
  TAlignedScales().swap(Scale0);
}

void TMLTreeNode::DeallocNodeMem1() {
  std::lock_guard<std::mutex> Lock(NodeCriticalSection);
  TAlignedDoubles().swap(L1);
  TAlignedScales().swap(Scale1);
}

void TMLTreeNode::InitOTUMem() {
  if (NoOfConfs0 > 0) {
    DeallocNodeMem0();
    site0.clear();
    NoOfConfs0 = 0;
  }
  if (NoOfConfs1 > 0) {
    DeallocNodeMem1();
    site1.clear();
  }
  // Any other state count keeps the NoOfConfs1 it had; if that is 0, no table is allocated.
  if (NoOfStates == 4)
    NoOfConfs1 = 16;
  else if (NoOfStates == 20)
    NoOfConfs1 = 22;
  site1.assign(static_cast<size_t>(NoOfConfs1) + 1, 0);
  // The rows of L1 hold indeterminate values until the tip vectors are written.
  AllocNodeMem1();
}

TMLTreeNode* TMLTreeNode::GetSisterNode() const {
  if (!anc) return nullptr;
  // Relies on the parent's links being up to date: a node that is not des1 is taken to be des2.
  return anc->des1 == this ? anc->des2 : anc->des1;
}

// vb holds the square; fabs keeps a negative vb from giving NaN, so -0.04 yields 0.2.
long double TMLTreeNode::GetASE() const { return std::sqrt(std::fabs(vb)); }

void TMLTreeNode::Assign(const TMLTreeNode& Source) {
  if (Source.NoOfSites != NoOfSites) return;
  index = Source.index;
  anc = Source.anc;
  des1 = Source.des1;
  des2 = Source.des2;
  size = Source.size;
  depth = Source.depth;
  blen = Source.blen;
  vb = Source.vb;
  stats = Source.stats;
  flag = Source.flag;
  FixBLen = Source.FixBLen;
  OrigNoOfSites = Source.OrigNoOfSites;
  NoOfStates = Source.NoOfStates;
  NoOfSeqs = Source.NoOfSeqs;
  DataCoverage = Source.DataCoverage;
  Prob = Source.Prob;
  NoOfRates = Source.NoOfRates;
  // The copy takes the source's role: a tip aliases its per-site arrays.
  FIsTip = Source.FIsTip;
  conf1 = Source.conf1;
  global1 = Source.global1;
  g1 = Source.g1;
  if (FIsTip) {
    FConf0.clear();
    FG.clear();
    FG2.clear();
  } else {
    FConf0 = Source.FConf0;
    FG = Source.FG;
    FG2 = Source.FG2;
  }
  NoOfConfs0 = Source.NoOfConfs0;
  NoOfConfs1 = Source.NoOfConfs1;
  site0 = Source.site0;
  site1 = Source.site1;
  Spans0 = Source.Spans0;
  Spans1 = Source.Spans1;
  {
    // Copying a vector may reallocate it, hence the lock.
    std::lock_guard<std::mutex> Lock(NodeCriticalSection);
    L1 = Source.L1;
    Scale1 = Source.Scale1;
    if (FIsTip) {
      TAlignedDoubles().swap(L0);
      Scale0.clear();
    } else {
      L0 = Source.L0;
      Scale0 = Source.Scale0;
    }
  }
  SiteL0 = Source.SiteL0;
  SiteL1 = Source.SiteL1;
}

std::string TMLTreeNode::DebugString() const {
  auto Link = [](const TMLTreeNode* p) { return p ? fmt::format("{:<4d}", p->index) : std::string("-"); };
  return fmt::format("{:<6d}\t{}\t{}\t{}\t{:<6d}\t{:.5f}\t{:.8f}\t", index, Link(anc), Link(des1), Link(des2), depth,
                     static_cast<double>(blen), static_cast<double>(vb));
}

int64_t TMLTreeNode::GetApproximateSizeInBytes() const {
  // 64-bit operands keep the products from overflowing: 20 states, 4 rates and 3,000,000
  // configurations already give about 2.5e9 bytes.
  const int64_t R = NoOfRates, S = NoOfStates, C = NoOfConfs1, N = NoOfSites;
  const int64_t Base = static_cast<int64_t>(sizeof(TMLTreeNode)) + 8 * R + 8 * S * R + 10 * S * S;
  if (FIsTip) return Base + (10 * S + 8) * (C + 1) + 4 * (N + 1) + (N + 1);
  return Base + (10 * S + 8) * (C + 1) * R + 8 * (N + 1) + 3 * (N + 1);
}

}  // namespace zova
