// The rearrangement search around one focal node: the mini-tree, its
// likelihood computation on the searcher's own scratch, the candidates and
// the kept records; and the tree-editing routines of the apply step.

#include "mlanalysis/ml_search_on_node.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "common/errors.h"
#include "likelihood/conf_pair_table.h"
#include "likelihood/cond_likelihood_kernels.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/model_factory.h"
#include "likelihood/row_storage.h"

namespace zova {

// ---- Kept placements and the tree-editing routines ----

TSwapData::TSwapData(int32_t n) { SetNoOfNodes(n); }

void TSwapData::SetNoOfNodes(int32_t n) {
  // One entry more than n, because entry 0 is in use: NodeIndex[0] holds the node of slot 0.
  // Resizing keeps entries already there and fills the new ones with zero.
  const size_t Size = static_cast<size_t>(n) + 1;
  NodeIndex.resize(Size, 0);
  BLen.resize(Size, 0.0L);
  ASE.resize(Size, 0.0L);
  NoOfNodes = n;
}

void CopyBLenAndProb(const TMLTreeNode& Source, TMLTreeNode& Target) {
  Target.blen = Source.blen;
  Target.Prob = Source.Prob;
}

// A negative answer puts A first, so a sort brings the largest gain to the front.
int32_t CompareSwapData(const TSwapData& A, const TSwapData& B) {
  if (A.Delta > B.Delta) return -1;
  if (A.Delta < B.Delta) return 1;
  // Equal gains (common on data with few variable sites) by their focal
  // node, the later one first, as one searcher's records come: otherwise
  // the order, and so the placements applied, would depend on which worker
  // searched which node.
  const int32_t a = A.NodeIndex.size() > 3 ? A.NodeIndex[3] : -1, b = B.NodeIndex.size() > 3 ? B.NodeIndex[3] : -1;
  // With equal gains and focal nodes 12 and 7, the record of node 12 comes first. Records too
  // short to hold a focal node count as -1 and come last.
  if (a != b) return a > b ? -1 : 1;
  if (A.SwapType != B.SwapType) return A.SwapType < B.SwapType ? -1 : 1;
  return 0;
}

// Brings the tree's tables up to date in two passes. The order matters: the upper rows of a node
// draw on the lower rows of its sister, so all lower rows must be current before the second pass
// starts at the root.
void RecomputeChangedLikelihoods(TMLTree& Tree) {
  // Below pass, post-order: a flagged node's subtree is unchanged and skipped.
  auto Below = [&Tree](auto&& Self, TMLTreeNode* v) -> void {
    if (v->OTU() || v->flag) return;
    Self(Self, v->des1);
    Self(Self, v->des2);
    // Lower rows are made from the two children alone, so they still hold when both children are
    // flagged, even though v itself is not.
    if (v->des1->flag && v->des2->flag) return;
    Tree.ResetSiteConfig1OfNodeFast(v, true);
    Tree.ComputeL1OfNode(v);
  };
  Below(Below, Tree.Root);
  // Pre-order, since a node's upper rows are built from those of its parent. Tips are not visited.
  auto Above = [&Tree](auto&& Self, TMLTreeNode* v) -> void {
    Tree.ResetSiteConfig0OfNodeFast(v);
    Tree.ComputeL0OfNode(v);
    if (!v->des1->OTU()) Self(Self, v->des1);
    if (!v->des2->OTU()) Self(Self, v->des2);
  };
  Above(Above, Tree.Root);
}

// ---- The searcher's slots and scratch ----

struct TMLSubtreeSearcher::TSlot {
  // The node of the shared tree that this slot stands for. The links below connect slots with
  // slots, so a candidate can rewire the mini-tree while the shared tree stays as it is.
  TMLTreeNode* Orig = nullptr;
  TSlot* anc = nullptr;
  TSlot* des1 = nullptr;
  TSlot* des2 = nullptr;
  // A marked slot is a closed end of the mini-tree: what lies below it is unchanged, so its lower
  // rows are read from Orig. Opening it clears the mark, and its own tables are then used.
  bool Marked = true;
  // Branch length, variance value and matrices are copies, because the candidates step them while
  // other searchers may be reading the shared node.
  long double blen = 0.0L;
  long double vb = 0.0L;
  std::vector<double> Prob;
  // Own tables of an unmarked slot (a marked one reads its shared node's).
  std::vector<int32_t> conf1, site1, Scale1, conf0, site0, Scale0;
  TAlignedDoubles L1, L0;
  int32_t NoOfConfs1 = 0, NoOfConfs0 = 0;

  const int32_t* LowerConf() const { return Marked ? Orig->conf1.data() : conf1.data(); }
};


namespace {

constexpr int32_t SearchLnLBlock = 64;

// Doubles of the largest table a slot can hold (a configuration per site at
// most): a slot's storage takes this much room when it first grows.
size_t MostRows(const TMLTree& Tree, int32_t Stride) {
  return static_cast<size_t>(Tree.NoOfSites + 1) * static_cast<size_t>(Stride);
}
// Gains in log likelihood up to this size count as rounding and are not recorded.
constexpr long double MinGain = 1e-9L;
// Step of the branch fit relative to the branch: a length of 0.2 is probed at up to 0.002 more.
constexpr long double SearchBLenDelta = 0.01L;

}  // namespace

struct TMLSubtreeSearcher::TScratch {
  TConfPairTable Pairs;
  std::vector<int32_t> Rep;
  std::vector<double> TipPart[2];
  // Transposed matrices of the (at most two) sides and the node of one
  // kernel call: the kernels read matrices column by column.
  std::vector<double> PT[3];
  const clv::TKernels* K = &clv::BestKernels();
  int32_t TipUse = 0;
  TAlignedDoubles FixedPart;
  // The slot whose ready partials are in FixedPart; null except while StepBLen works on the sister
  // branch.
  const TSlot* FixedSlot = nullptr;
  // The upper side of the root: configuration 0 everywhere, a row of ones.
  std::vector<int32_t> ZeroConf;
  TAlignedDoubles OnesRow;
  std::vector<int32_t> ZeroScale{0};
  std::vector<double> Freq, InvTerm;
  clv::TLogLikelihoodInput Base;
  int32_t States = 4;
};

// ---- Construction ----

TMLSubtreeSearcher::TMLSubtreeSearcher(const TMLTree& Tree, const TGammaRateVariationModel& Model,
                                       const TMLSearchShared& Shared, TMLSubtreeSearcher* Previous)
    : FTree(Tree), FModel(CopyModel(&Model)), FShared(Shared), FScratch(std::make_unique<TScratch>()) {
  if (FShared.SearchLevel < 1) FShared.SearchLevel = 1;
  // Level k uses slots 0 to 2k+1, and the walk can open one level past SearchLevel. With
  // SearchLevel 5, level 6 ends at slot 13, and slot 14 is left for the outside child.
  const int32_t NoOfSlots = 2 * FShared.SearchLevel + 4;
  FSlots.resize(static_cast<size_t>(NoOfSlots) + 1);
  FOutside = NoOfSlots;
  TScratch& S = *FScratch;
  // Rows are taken over only when the slot counts agree. Previous loses its storage by this and
  // must not search again with the rows it held.
  if (Previous && Previous->FSlots.size() == FSlots.size()) {
    // Only the storage: every table is sized and written before it is read.
    for (size_t i = 0; i < FSlots.size(); ++i) {
      TSlot &To = FSlots[i], &From = Previous->FSlots[i];
      To.L1 = std::move(From.L1);
      To.L0 = std::move(From.L0);
      To.L1.clear();
      To.L0.clear();
    }
    S.FixedPart = std::move(Previous->FScratch->FixedPart);
    S.FixedPart.clear();
  }
  const int32_t R = FModel->NoOfRates(), States = FModel->NoOfStates(), Stride = ClvStride(R, States);
  S.States = States;
  S.ZeroConf.assign(static_cast<size_t>(Tree.NoOfSites) + 1, 0);
  S.OnesRow.assign(static_cast<size_t>(Stride), 1.0);
  // Indexed by configuration number, which can reach the number of sites when no two sites share a
  // configuration.
  S.Rep.resize(static_cast<size_t>(std::max(Tree.NoOfSites, 22)) + 1);
  for (int32_t k = 0; k < States; ++k) S.Freq.push_back(static_cast<double>(FModel->GetFreq(k)));

  clv::TLogLikelihoodInput& In = S.Base;
  In.R = R;
  In.Stride = Stride;
  In.C = Tree.GetNoOfConfs();
  In.RootSite = Tree.Root->site1.data();
  In.Freq = S.Freq.data();
  In.Weight = Tree.Model().BootTable() ? Tree.ConfWeight.data() : Tree.ConfCount.data();
  // Weight of one rate category among the variable sites: with an invariable share of 0.2 and 4
  // rates it is 0.8 / 4 = 0.2.
  In.VarFactor = static_cast<double>((1.0L - FModel->Invar()) / R);
  In.ZeroPenalty = 706.0;
  if (FModel->UseInvar() && FModel->Invar() > 0.0L) {
    S.InvTerm.resize(static_cast<size_t>(In.C) + 1);
    for (int32_t i = 1; i <= In.C; ++i) {
      long double f = 0.0L;
      // Each set bit is a state, and Mask &= Mask - 1 clears the lowest one. A mask of binary 0101
      // adds the frequencies of states 0 and 2; a mask of 0 leaves the term at 0.
      for (uint32_t Mask = Tree.ConfInvMask[static_cast<size_t>(i)]; Mask; Mask &= Mask - 1)
        f += FModel->GetFreq(std::countr_zero(Mask));
      S.InvTerm[static_cast<size_t>(i)] = static_cast<double>(f * FModel->Invar());
    }
    In.InvTerm = S.InvTerm.data();
  }
}

TMLSubtreeSearcher::~TMLSubtreeSearcher() = default;

TMLTreeNode* TMLSubtreeSearcher::OrigSubtree(int32_t Slot) const { return FSlots[static_cast<size_t>(Slot)].Orig; }

double TMLSubtreeSearcher::FilterValue(const TMLTreeNode* Node) const {
  // Without a value for the node the answer is 0, which any positive SearchFilter exceeds, so the
  // walk is not held back there.
  if (!FShared.FilterValues || Node->index < 0 ||
      static_cast<size_t>(Node->index) >= FShared.FilterValues->size())
    return 0.0;
  return (*FShared.FilterValues)[static_cast<size_t>(Node->index)];
}

// ---- The mini-tree ----

void TMLSubtreeSearcher::AssignSlot(int32_t Slot, TMLTreeNode* Orig, bool Marked) {
  TSlot& s = FSlots[static_cast<size_t>(Slot)];
  s.Orig = Orig;
  s.blen = Orig->blen;
  s.vb = Orig->vb;
  s.Prob = Orig->Prob;
  s.Marked = Marked;
  // The child links are cleared but anc is left alone; callers set it, because it depends on where
  // the slot is placed.
  s.des1 = s.des2 = nullptr;
}

// Slot 0's child outside the mini-tree becomes the outside slot.
void TMLSubtreeSearcher::SetOutside() {
  TSlot& Root = FSlots[0];
  TMLTreeNode* o = Root.Orig;
  TSlot& Out = FSlots[static_cast<size_t>(FOutside)];
  // The one child of slot 0 that is set and is not the outside slot lies on the path to the focal
  // node. The other child of the shared node is then the outside one.
  const bool FirstInside = Root.des1 && Root.des1 != &Out;
  AssignSlot(FOutside, FirstInside ? o->des2 : o->des1, true);
  Out.anc = &Root;
  (FirstInside ? Root.des2 : Root.des1) = &Out;
}

bool TMLSubtreeSearcher::SetInitialSubtree(TMLTreeNode* Node) {
  // Slots 0 and 1 need a grandparent and a parent, so the root and its children cannot be focal
  // nodes.
  if (!Node->anc || !Node->anc->anc) return false;
  TMLTreeNode* Parent = Node->anc;
  TMLTreeNode* Sibling = Parent->des1 == Node ? Parent->des2 : Parent->des1;
  // Smallest layout: slot 0 the grandparent, 1 the parent, 2 the sibling, 3 the focal node. These
  // meanings of 1 to 3 hold at every level, and TrySwaps moves slot 2.
  AssignSlot(0, Parent->anc, false);
  AssignSlot(1, Parent, false);
  AssignSlot(2, Sibling, true);
  AssignSlot(3, Node, true);
  TSlot &s0 = FSlots[0], &s1 = FSlots[1], &s2 = FSlots[2], &s3 = FSlots[3];
  s0.anc = nullptr;
  // Just one of the two links is set; the null one tells SetOutside which side to fill.
  s0.des1 = s0.Orig->des1 == Parent ? &s1 : nullptr;
  s0.des2 = s0.Orig->des2 == Parent ? &s1 : nullptr;
  SetOutside();
  s1.anc = &s0;
  s1.des1 = Parent->des1 == Node ? &s3 : &s2;
  s1.des2 = Parent->des1 == Node ? &s2 : &s3;
  s2.anc = &s1;
  s3.anc = &s1;
  FLevel = 1;
  return true;
}

// Opens the closed slot i by giving its two children the next free pair of slots: from level 1 the
// new level is 2 and the children get slots 4 and 5. Fails without change at a tip or when the
// pair would reach the outside slot.
bool TMLSubtreeSearcher::IncSubtreeDown(int32_t i) {
  TSlot& s = FSlots[static_cast<size_t>(i)];
  if (s.Orig->OTU() || 2 * FLevel + 3 >= FOutside) return false;
  ++FLevel;
  FCurrentFilterValue = FilterValue(s.Orig);
  const int32_t a = 2 * FLevel, b = a + 1;
  AssignSlot(a, s.Orig->des1, true);
  AssignSlot(b, s.Orig->des2, true);
  TSlot &x = FSlots[static_cast<size_t>(a)], &y = FSlots[static_cast<size_t>(b)];
  x.anc = &s;
  y.anc = &s;
  s.des1 = &x;
  s.des2 = &y;
  s.Marked = false;
  return true;
}

// Moves the top of the mini-tree one node up. The old top gets slot 2k, its child off the path
// slot 2k+1, and its parent becomes slot 0, while lower slots keep their numbers. Nothing undoes
// this step, so callers make it their last one before the next focal node is laid out.
bool TMLSubtreeSearcher::IncSubtreeUp(int32_t i) {
  TMLTreeNode* Old = FSlots[0].Orig;
  if (!Old->anc || 2 * FLevel + 3 >= FOutside) return false;
  ++FLevel;
  TSlot& Path = FSlots[static_cast<size_t>(i)];
  FCurrentFilterValue = FilterValue(Path.Orig);
  const int32_t a = 2 * FLevel, b = a + 1;
  TMLTreeNode* Side = Old->des1 == Path.Orig ? Old->des2 : Old->des1;
  AssignSlot(a, Old, false);
  AssignSlot(b, Side, true);
  AssignSlot(0, Old->anc, false);
  TSlot &s0 = FSlots[0], &x = FSlots[static_cast<size_t>(a)], &y = FSlots[static_cast<size_t>(b)];
  s0.anc = nullptr;
  s0.des1 = s0.Orig->des1 == Old ? &x : nullptr;
  s0.des2 = s0.Orig->des2 == Old ? &x : nullptr;
  SetOutside();
  x.anc = &s0;
  x.des1 = Old->des1 == Path.Orig ? &Path : &y;
  x.des2 = Old->des1 == Path.Orig ? &y : &Path;
  Path.anc = &x;
  y.anc = &x;
  return true;
}

// Closes slot i again. It has to be the slot opened last, since lowering FLevel gives up the two
// highest slots, which are its children. AssignSlot marks it and drops the links to them.
void TMLSubtreeSearcher::DecSubtreeDown(int32_t i) {
  TSlot& s = FSlots[static_cast<size_t>(i)];
  TSlot* Anc = s.anc;
  AssignSlot(i, s.Orig, true);
  s.anc = Anc;
  FCurrentFilterValue = FilterValue(s.Orig);
  --FLevel;
}

void TMLSubtreeSearcher::ResetBLens() {
  // Slot 0 and the outside slot are left out: StepBLen is not run on either, so their values are
  // still the shared ones.
  for (int32_t s = 1; s <= 2 * FLevel + 1; ++s) {
    TSlot& x = FSlots[static_cast<size_t>(s)];
    x.blen = x.Orig->blen;
    x.vb = x.Orig->vb;
    x.Prob = x.Orig->Prob;
  }
}

// ---- Likelihoods of the mini-tree ----

namespace {

// A slot's matrices transposed, the form the kernels take.
const double* TransposedProb(const std::vector<double>& Prob, int32_t R, int32_t S, std::vector<double>& Out) {
  return clv::TransposeMatrices(Prob.data(), R, S, Out);
}

// A tip's partials per code: P x tip row, for every code at once.
void SearchTipPartials(const clv::TKernels& K, const TMLTreeNode& Tip, const double* PT, int32_t States, int32_t R,
                       int32_t Stride, std::vector<double>& Out) {
  const size_t Need = static_cast<size_t>(Tip.NoOfConfs1 + 1) * static_cast<size_t>(Stride);
  if (Out.size() < Need) Out.resize(Need);
  if (Tip.NoOfConfs1 < 1) return;
  K.PartialRows[clv::KernelIndex(States)](R, Stride, PT, Tip.L1.data(), Out.data(), 1, Tip.NoOfConfs1);
}

// Pairs two per-site configuration arrays into Out; Site[c] becomes the first
// site of configuration c. Returns the number of configurations.
int32_t PairConfigurations(TConfPairTable& Pairs, std::vector<int32_t>& Rep, const int32_t* a, const int32_t* b,
                           int32_t NoOfSites, std::vector<int32_t>& Out, std::vector<int32_t>& Site) {
  // Equal pairs share a number, so likelihoods are computed once per distinct pair. With a =
  // 1,1,2,1 and b = 3,3,3,4 at sites 1 to 4, Out becomes 1,1,2,3, Site becomes 0,1,3,4 and the
  // result is 3. Taking the newest number as the count relies on Find numbering new pairs from 1
  // without gaps.
  Pairs.Reset(NoOfSites);
  Out.resize(static_cast<size_t>(NoOfSites) + 1);
  Out[0] = 0;
  int32_t k = 0;
  for (int32_t s = 1; s <= NoOfSites; ++s) {
    bool IsNew;
    const int32_t c = Pairs.Find(static_cast<uint32_t>(a[s]), static_cast<uint32_t>(b[s]), IsNew);
    Out[static_cast<size_t>(s)] = c;
    if (IsNew) {
      Rep[static_cast<size_t>(c)] = s;
      k = c;
    }
  }
  Site.assign(Rep.begin(), Rep.begin() + k + 1);
  Site[0] = 0;
  return k;
}

// The side of child c seen from its parent: a tip's partials per code, fixed
// partials, or lower rows with the branch's matrices.
template <class TSlotT>
clv::TChildSide SearchSideOf(const clv::TKernels& K, const TSlotT& c, std::vector<double>& TipBuf,
                             std::vector<double>& PTBuf, int32_t States, int32_t R, int32_t Stride,
                             const TSlotT* FixedSlot, const double* Fixed) {
  // Side.P is set only for ordinary lower rows. For a tip or the fixed slot, Rows already contain
  // the product with the branch matrices, and no matrix is handed over.
  clv::TChildSide Side;
  Side.Conf = c.LowerConf();
  if (c.Orig->OTU()) {
    SearchTipPartials(K, *c.Orig, TransposedProb(c.Prob, R, States, PTBuf), States, R, Stride, TipBuf);
    Side.Rows = TipBuf.data();
    return Side;
  }
  // Set before the fixed-slot test because fixed partials carry the same scaling as the rows they
  // were made from.
  Side.Scale = c.Marked ? c.Orig->Scale1.data() : c.Scale1.data();
  if (&c == FixedSlot) {
    Side.Rows = Fixed;
    return Side;
  }
  Side.Rows = c.Marked ? c.Orig->L1.data() : c.L1.data();
  Side.P = TransposedProb(c.Prob, R, States, PTBuf);
  return Side;
}

}  // namespace

void TMLSubtreeSearcher::ResetConf1(TSlot& v) {
  TScratch& S = *FScratch;
  // Depends on the topology but not on branch lengths, so this is needed once per candidate and
  // StepBLen can recompute rows without it. The children's configurations must be current.
  v.NoOfConfs1 = PairConfigurations(S.Pairs, S.Rep, v.des1->LowerConf(), v.des2->LowerConf(), FTree.NoOfSites,
                                    v.conf1, v.site1);
  ResizeRows(v.L1, static_cast<size_t>(v.NoOfConfs1 + 1) * static_cast<size_t>(S.Base.Stride), MostRows(FTree, S.Base.Stride));
  v.Scale1.resize(static_cast<size_t>(v.NoOfConfs1) + 1);
}

// The upper configurations of v's parent: the mini-root's are its shared
// node's; the root's are one configuration of ones.
const int32_t* TMLSubtreeSearcher::UpperConf(const TSlot& v) const {
  // Slot 0 has no upper tables of its own, hence the two cases below.
  if (&v != &FSlots[0]) return v.conf0.data();
  return v.Orig->anc ? v.Orig->conf0().data() : FScratch->ZeroConf.data();
}

void TMLSubtreeSearcher::ResetConf0(TSlot& v) {
  TScratch& S = *FScratch;
  // What lies above v is its parent's upper side joined with its sister's lower side, so both must
  // have been paired before.
  const TSlot& p = *v.anc;
  const TSlot& t = *(p.des1 == &v ? p.des2 : p.des1);
  v.NoOfConfs0 =
      PairConfigurations(S.Pairs, S.Rep, UpperConf(p), t.LowerConf(), FTree.NoOfSites, v.conf0, v.site0);
  ResizeRows(v.L0, static_cast<size_t>(v.NoOfConfs0 + 1) * static_cast<size_t>(S.Base.Stride), MostRows(FTree, S.Base.Stride));
  v.Scale0.resize(static_cast<size_t>(v.NoOfConfs0) + 1);
}

bool TMLSubtreeSearcher::ComputeL1(TSlot& v) {
  TScratch& S = *FScratch;
  const int32_t R = S.Base.R, Stride = S.Base.Stride;
  // The two children use separate buffers, since both may be tips and their partials are needed at
  // the same time.
  const clv::TChildSide A = SearchSideOf(*S.K, *v.des1, S.TipPart[0], S.PT[0], S.States, R, Stride, S.FixedSlot,
                                         S.FixedPart.data());
  const clv::TChildSide B = SearchSideOf(*S.K, *v.des2, S.TipPart[1], S.PT[1], S.States, R, Stride, S.FixedSlot,
                                         S.FixedPart.data());
  // The kernel's answer is what StepBLen takes as the sign that no row underflowed.
  return S.K->LowerRows[clv::KernelIndex(S.States)](R, Stride, v.site1.data(), A, B, v.L1.data(), v.Scale1.data(), 1,
                                                    v.NoOfConfs1);
}

bool TMLSubtreeSearcher::ComputeL0(TSlot& v) {
  TScratch& S = *FScratch;
  const int32_t R = S.Base.R, Stride = S.Base.Stride;
  const TSlot& p = *v.anc;
  const TSlot& t = *(p.des1 == &v ? p.des2 : p.des1);
  const clv::TChildSide Sister =
      SearchSideOf(*S.K, t, S.TipPart[0], S.PT[0], S.States, R, Stride, S.FixedSlot, S.FixedPart.data());
  const double* PL0 = p.L0.data();
  const int32_t* PScale0 = p.Scale0.data();
  // The parent is the top of the mini-tree, so its upper rows come from the shared tree, or are
  // ones when that node is the root of the whole tree.
  if (&p == &FSlots[0]) {
    if (p.Orig->anc) {
      PL0 = p.Orig->L0.data();
      PScale0 = p.Orig->Scale0.data();
    } else {
      PL0 = S.OnesRow.data();
      PScale0 = S.ZeroScale.data();
    }
  }
  // Uses the third buffer, because the sister's matrices may still be in the first.
  const double* PvT = TransposedProb(v.Prob, R, S.States, S.PT[2]);
  return S.K->UpperRows[clv::KernelIndex(S.States)](R, Stride, v.site0.data(), UpperConf(p), PL0, PScale0, Sister,
                                                    PvT, v.L0.data(), v.Scale0.data(), 1, v.NoOfConfs0);
}

// Joins the lower and upper rows of v, both of which must be current for the present branch
// lengths. At slot 0 the upper ones are those of the shared tree.
long double TMLSubtreeSearcher::LnLAt(const TSlot& v) {
  FTree.CheckAbort();
  TScratch& S = *FScratch;
  clv::TLogLikelihoodInput In = S.Base;
  In.Conf1 = v.conf1.data();
  In.L1 = v.L1.data();
  In.Scale1 = v.Scale1.data();
  if (&v != &FSlots[0]) {
    In.Conf0 = v.conf0.data();
    In.L0 = v.L0.data();
    In.Scale0 = v.Scale0.data();
  } else if (v.Orig->anc) {
    if (!v.Orig->HasL0()) throw EZovaError("The likelihood tree has no upper likelihoods for the search");
    In.Conf0 = v.Orig->conf0().data();
    In.L0 = v.Orig->L0.data();
    In.Scale0 = v.Orig->Scale0.data();
  }
  // Blocks summed on their own, as the likelihood tree sums them.
  long double Sum = 0.0L;
  // With 150 configurations the blocks are 1-64, 65-128 and 129-150.
  for (int32_t i0 = 1; i0 <= In.C; i0 += SearchLnLBlock) {
    const int32_t i1 = std::min(i0 + SearchLnLBlock - 1, In.C);
    Sum += S.K->LogLikelihoodSum[clv::KernelIndex(S.States)](In, i0, i1);
  }
  return CheckedLogLikelihood(Sum);
}

// While one child's branch is stepped its sister's partials stay the same.
void TMLSubtreeSearcher::FixPartials(const TSlot* Sister) {
  TScratch& S = *FScratch;
  // Cleared first, so a missing sister or a tip leaves no stale partials in use. It is set again
  // only after the table has been filled.
  S.FixedSlot = nullptr;
  if (!Sister || Sister->Orig->OTU()) return;
  const int32_t R = S.Base.R, Stride = S.Base.Stride;
  const int32_t n = Sister->Marked ? Sister->Orig->NoOfConfs1 : Sister->NoOfConfs1;
  const double* Rows = Sister->Marked ? Sister->Orig->L1.data() : Sister->L1.data();
  const size_t Need = static_cast<size_t>(n + 1) * static_cast<size_t>(Stride);
  ResizeRows(S.FixedPart, Need, MostRows(FTree, S.Base.Stride));
  // The tree's own table may be in parts (its gaps are never read).
  const double* PT = TransposedProb(Sister->Prob, R, S.States, S.PT[0]);
  ForEachRowSpan(Sister->Marked ? Sister->Orig->Spans1 : NoRowSpans, 1, n, [&](int32_t a, int32_t b) {
    S.K->PartialRows[clv::KernelIndex(S.States)](R, Stride, PT, Rows, S.FixedPart.data(), a, b);
    return true;
  });
  S.FixedSlot = Sister;
}

// One Newton step on v's branch from the log likelihoods at b0, b0 + d and
// b0 + d/2, evaluated at v's parent; never returns less than lnL. A branch
// too short for an underflowing parent is lifted to the minimum length.
long double TMLSubtreeSearcher::StepBLen(TSlot& v, long double lnL, long double delta) {
  if (v.Orig->FixBLen) return lnL;
  TSlot& a = *v.anc;
  FixPartials(a.des1 == &v ? a.des2 : a.des1);
  // Clears the fixed slot on each way out, also when an evaluation throws; otherwise later calls
  // would use partials of an old branch length.
  struct TFixedScope {
    TScratch& S;
    ~TFixedScope() { S.FixedSlot = nullptr; }
  } Fixed{*FScratch};
  bool NoUnderflow = true;
  auto Evaluate = [&] {
    NoUnderflow = ComputeL1(a);
    return LnLAt(a);
  };
  auto Set = [&](long double b) {
    v.blen = b;
    FModel->ComputeProbOfNode(v.Prob, b);
  };
  const long double L0 = lnL;
  // Shortest useful length: one change per site count, spread over the 2n - 3 branches of an
  // unrooted tree. For 1000 sites and 10 sequences it is 1 / 1000 / 17, about 0.000059.
  const long double m = 1.0 / static_cast<double>(v.Orig->OrigNoOfSites) / (2.0 * v.Orig->NoOfSeqs - 3.0);
  const long double b0 = v.blen, V0 = v.vb;
  long double d = b0 >= m ? delta * b0 : delta * m;
  // Written as a negation so that a step that is not a number is replaced too.
  if (!(d > 1e-8L)) d = 1e-8L;
  Set(b0 + d);
  const long double L1 = Evaluate();
  Set(b0 + d / 2);
  const long double L2 = Evaluate();
  // Second difference over two half steps, hence about a quarter of d squared times the curvature.
  const long double s = (L1 - L2) - (L2 - L0);
  long double b = b0;
  if (std::fabs(s) > 0.0L) {
    // Slope over curvature. For lnL = -(b - 0.3)^2 with b0 = 0.1 and d = 0.01, L1 - L0 is 0.0039
    // and s is -0.00005, so t = -0.195 and the new length is 0.295, close to the maximum at 0.3.
    const long double t = 0.25L * d * (L1 - L0) / s;
    // The full step would make the length negative. The better of the probed points is taken
    // instead, or half the old length when neither improved.
    if (b0 < t) {
      b = L1 > L0 ? b0 + d : (L2 > L0 ? b0 + d / 2 : 0.5L * b0);
    } else {
      b = b0 - t;
      if (delta > 5e-5L && s < 0.0L) v.vb = -d * d / s;
    }
  }
  b = std::min(b, MaxBranchLength);  // the fit's bound
  Set(b);
  long double L = Evaluate();
  if (!NoUnderflow && b < m) {
    v.vb = 0.0L;
    Set(m);
    L = Evaluate();
  }
  // The step made things worse. Besides the old length, the parent's rows have to be restored,
  // which is why the likelihood is evaluated again.
  if (L < L0) {
    v.vb = V0;
    Set(b0);
    L = Evaluate();
  }
  return L;
}

// ---- Candidates ----

long double TMLSubtreeSearcher::ComputeSubtreeLnL(TSlot* Start) {
  // Lower tables are built from the closed slots upward; a marked slot ends the descent because
  // its shared rows are valid.
  auto Below = [this](auto&& Self, TSlot* v) -> void {
    if (v->Marked) return;
    Self(Self, v->des1);
    Self(Self, v->des2);
    ResetConf1(*v);
    ComputeL1(*v);
  };
  auto Above = [this](auto&& Self, TSlot* v) -> void {
    if (v->Marked) return;
    ResetConf0(*v);
    ComputeL0(*v);
    Self(Self, v->des1);
    Self(Self, v->des2);
  };
  // Below has to run first, since Above pairs each slot with its sister's lower configurations.
  // Above is not needed for the value returned here, but it sets up the upper configurations that
  // OptimizeSubtreeBLens reuses without pairing again.
  Below(Below, Start);
  Above(Above, Start);
  TSlot& Root = FSlots[0];
  ResetConf1(Root);
  ComputeL1(Root);
  return LnLAt(Root);
}

void TMLSubtreeSearcher::OptimizeSubtreeBLens(TSlot* Start, long double& lnL) {
  // The upper rows of c are refreshed on the way down, because branches stepped earlier have
  // changed them. The step on c itself comes after its children, and lnL passes from step to step
  // as the value to improve on.
  auto Visit = [this, &lnL](auto&& Self, TSlot* c) -> void {
    if (!c->Marked) {
      ComputeL0(*c);
      Self(Self, c->des1);
      Self(Self, c->des2);
    }
    lnL = StepBLen(*c, lnL, SearchBLenDelta);
  };
  Visit(Visit, Start);
}

long double TMLSubtreeSearcher::ComputeCurrentLnL() {
  TSlot& Root = FSlots[0];
  // The child of slot 0 that is not the outside slot; it heads the part of the mini-tree that
  // candidates change.
  TSlot* Start = Root.des1 == &FSlots[static_cast<size_t>(FOutside)] ? Root.des2 : Root.des1;
  return ComputeSubtreeLnL(Start);
}

void TMLSubtreeSearcher::AddSwapData(int32_t SwapType, int32_t n, long double Delta) {
  const int32_t Moved = FSlots[2].Orig->index;
  // Leaves at most one record per moved node, the one with the largest gain. An equal gain keeps
  // the earlier record. Running backwards keeps the remaining indices valid across the erase.
  for (size_t i = SwapList.size(); i-- > 0;) {
    if (SwapList[i]->NodeIndex[2] != Moved) continue;
    if (SwapList[i]->Delta >= Delta) return;
    SwapList.erase(SwapList.begin() + static_cast<std::ptrdiff_t>(i));
  }
  auto r = std::make_unique<TSwapData>(n);
  r->SwapType = SwapType;
  r->Delta = Delta;
  // Entry 3 is the focal node, by which CompareSwapData settles equal gains. Lengths and errors
  // start at entry 1, since the branch above slot 0 is not fitted.
  for (int32_t s = 0; s <= n; ++s) r->NodeIndex[static_cast<size_t>(s)] = FSlots[static_cast<size_t>(s)].Orig->index;
  for (int32_t s = 1; s <= n; ++s) {
    r->BLen[static_cast<size_t>(s)] = FSlots[static_cast<size_t>(s)].blen;
    r->ASE[static_cast<size_t>(s)] = std::sqrt(std::fabs(FSlots[static_cast<size_t>(s)].vb));
  }
  SwapList.push_back(std::move(r));
}

// Tries the moved slot 2 on the two branches opened last, slots 2k and 2k+1, and records each
// candidate that beats the current tree. The answer is true when neither did.
bool TMLSubtreeSearcher::TrySwaps() {
  const long double L = FTree.LogLikelihood();
  const int32_t k = FLevel, n = 2 * k + 1;
  TSlot *s1 = &FSlots[1], *s2 = &FSlots[2], *s3 = &FSlots[3];
  auto TakeShared = [](TSlot& To, const TMLTreeNode& From) {
    To.blen = From.blen;
    To.vb = From.vb;
    To.Prob = From.Prob;
  };
  bool Result = true;
  for (int32_t Type = 1; Type <= 2; ++Type) {
    TSlot* y = &FSlots[static_cast<size_t>(Type == 1 ? 2 * k : 2 * k + 1)];
    Prune(s2);
    Regraft(s1, s2, y);
    // Slots 3 and 1 start with each other's lengths, since slot 1 leaves its place above slot 3 to
    // join slot 2 at y. Both are read from the shared nodes, so the first candidate's fitted
    // values do not matter.
    TakeShared(*s3, *s1->Orig);
    TakeShared(*s1, *s3->Orig);
    if (Type == 2) {
      // The first candidate's passes have stepped these two branches; the second starts from the
      // shared lengths again.
      for (int32_t s : {2 * k, 2 * k + 1}) TakeShared(FSlots[static_cast<size_t>(s)], *FSlots[static_cast<size_t>(s)].Orig);
    }
    TSlot* Start = FSlots[0].des1 == &FSlots[static_cast<size_t>(FOutside)] ? FSlots[0].des2 : FSlots[0].des1;
    long double lnL = ComputeSubtreeLnL(Start);
    int32_t i = 0;
    long double Prev;
    // Stops when a pass gains less than the threshold, when MaxIter is reached, or when the goal
    // is out of reach. With L = -1000, MaxIter 5 and pass 2 going from -1012 to -1010, the 3
    // passes left promise 3 x 2 = 6 against a gap of 10, so the candidate is dropped.
    do {
      Prev = lnL;
      OptimizeSubtreeBLens(Start, lnL);
      ++i;
      // A candidate that cannot reach L at its present gain per pass within
      // the passes left is abandoned.
    } while (!(L - lnL > (FShared.MaxIter - i) * (lnL - Prev) || FShared.SearchThreshold > std::fabs(lnL - Prev) ||
               i >= FShared.MaxIter));
    const long double d = lnL - L;
    if (d > MinGain) {
      AddSwapData(Type, n, d);
      Result = false;
    }
  }
  // Puts slot 2 back beside slot 3 under slot 1 and restores the lengths. The walk opens further
  // slots from this state, so it must match the shared tree again.
  Prune(s2);
  Regraft(s1, s2, s3);
  ResetBLens();
  return Result;
}

// ---- The walk over the neighbourhood ----

bool TMLSubtreeSearcher::SearchDown() {
  if (FLevel > FShared.SearchLevel) return true;
  bool Result = true;
  // Slot is computed anew from FLevel, which works because DecSubtreeDown returns to the same
  // level: at level 2 slot 4 is opened and closed, then slot 5.
  for (int32_t Side = 0; Side < 2; ++Side) {
    const int32_t Slot = 2 * FLevel + Side;
    if (FShared.SearchFilter > FCurrentFilterValue && IncSubtreeDown(Slot)) {
      // Both calls are made before their answers are combined; joined directly with && the deeper
      // search would be skipped after an improvement.
      const bool Kept = TrySwaps();
      const bool Deeper = SearchDown();
      Result = Result && Kept && Deeper;
      DecSubtreeDown(Slot);
    }
  }
  return Result;
}

bool TMLSubtreeSearcher::SearchUp() {
  if (FLevel > FShared.SearchLevel) return true;
  bool Result = true;
  // At level 2, the first step up, no candidate is tried at this point; from level 3 on the newly
  // added pair is.
  if (FLevel >= 3) Result = TrySwaps();
  const int32_t SideSlot = 2 * FLevel + 1;
  if (FShared.SearchFilter > FCurrentFilterValue && IncSubtreeDown(SideSlot)) {
    const bool Kept = TrySwaps();
    const bool Deeper = SearchDown();
    Result = Result && Kept && Deeper;
    DecSubtreeDown(SideSlot);
  }
  // Slot 2k is the former top of the mini-tree and the end of the path, so the next step up starts
  // there. The side slot has been closed by now, which makes its pair of numbers free for reuse.
  if (FShared.SearchFilter > FCurrentFilterValue && IncSubtreeUp(2 * FLevel)) {
    const bool Higher = SearchUp();
    Result = Result && Higher;
  }
  return Result;
}

// Walks first down from the focal node and then up from its parent, and answers whether no
// candidate beat the current tree. A node without a grandparent has no candidates: it counts as
// true, and its Settled entry is not written.
bool TMLSubtreeSearcher::SearchEachNode(TMLTreeNode* Node) {
  if (!SetInitialSubtree(Node)) return true;
  bool Result = true;
  FCurrentFilterValue = FilterValue(FSlots[3].Orig);
  if (FShared.SearchFilter > FCurrentFilterValue && IncSubtreeDown(3)) {
    const bool Kept = TrySwaps();
    const bool Deeper = SearchDown();
    Result = Kept && Deeper;
    DecSubtreeDown(3);
  }
  // The walk down has left another node's value here, so it is set for the parent before the test.
  FCurrentFilterValue = FilterValue(FSlots[1].Orig);
  if (FShared.SearchFilter > FCurrentFilterValue && IncSubtreeUp(1)) {
    const bool Higher = SearchUp();
    Result = Result && Higher;
  }
  // Relaxed order is enough for the entry itself, but it publishes nothing else: a reader must not
  // take a 1 here as a sign that SwapList may be read.
  if (FShared.Settled) FShared.Settled[Node->index].store(Result ? 1 : 0, std::memory_order_relaxed);
  return Result;
}

}  // namespace zova
