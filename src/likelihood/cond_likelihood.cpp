// TMLTree: the lower (L1) and upper (L0) conditional-likelihood tables of one
// node, directly or split over the tree's pool.

#include <fmt/format.h>

#include "likelihood/cond_likelihood_kernels.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/ml_worker_pool.h"

namespace zova {

namespace {

// Per-thread scratch of the kernels (two rows), grown once.
thread_local TAlignedDoubles KernelBuf;

double* KernelScratch(int32_t Stride) {
  if (KernelBuf.size() < 2 * static_cast<size_t>(Stride)) KernelBuf.resize(2 * static_cast<size_t>(Stride));
  return KernelBuf.data();
}

// The side of a child (or of the sister, for an upper table).
clv::TChildSide SideOf(const TMLTreeNode* c, std::vector<double>& TipPart) {
  clv::TChildSide Side;
  Side.Conf = c->conf1.data();
  if (c->OTU()) {
    // P x tip vector once per tip code instead of once per configuration.
    const int32_t S = c->NoOfStates, R = c->NoOfRates, Stride = c->Stride();
    const size_t Need = static_cast<size_t>(c->NoOfConfs1 + 1) * static_cast<size_t>(Stride);
    if (TipPart.size() < Need) TipPart.resize(Need);
    for (int32_t code = 1; code <= c->NoOfConfs1; ++code) {
      double* Out = TipPart.data() + static_cast<size_t>(code) * static_cast<size_t>(Stride);
      if (S == 4)
        clv::Partial<4>(R, c->Prob.data(), c->L1Row(code), Out);
      else
        clv::Partial<20>(R, c->Prob.data(), c->L1Row(code), Out);
    }
    Side.Rows = TipPart.data();
  } else {
    Side.Rows = c->L1.data();
    Side.Scale = c->Scale1.data();
    Side.P = c->Prob.data();
  }
  return Side;
}

}  // namespace

void TMLTree::PrepareJob(TMLTreeNode* v, bool IsL0) {
  FJob.Node = v;
  FJob.IsL0 = IsL0;
  if (IsL0) {
    if (v == Root || v->OTU()) return;
    FJob.A = SideOf(v->GetSisterNode(), FTipPart1);
  } else {
    FJob.A = SideOf(v->des1, FTipPart1);
    FJob.B = SideOf(v->des2, FTipPart2);
  }
}

bool TMLTree::RunJobRange(int32_t First, int32_t Last) {
  TMLTreeNode* v = FJob.Node;
  const int32_t R = v->NoOfRates, Stride = v->Stride();
  double* Buf = KernelScratch(Stride);
  if (!FJob.IsL0) {
    if (v->NoOfStates == 4)
      return clv::LowerRows<4>(R, Stride, v->site1.data(), FJob.A, FJob.B, v->L1.data(), v->Scale1.data(), First,
                               Last, Buf);
    return clv::LowerRows<20>(R, Stride, v->site1.data(), FJob.A, FJob.B, v->L1.data(), v->Scale1.data(), First,
                              Last, Buf);
  }
  if (v == Root) {
    const int32_t n = R * v->NoOfStates;
    for (int32_t j = First; j <= Last; ++j) {
      std::fill(v->L0Row(j), v->L0Row(j) + n, 1.0);
      v->Scale0[static_cast<size_t>(j)] = 0;
    }
    return true;
  }
  const TMLTreeNode* p = v->anc;
  if (v->NoOfStates == 4)
    return clv::UpperRows<4>(R, Stride, v->site0.data(), p->conf0().data(), p->L0.data(), p->Scale0.data(), FJob.A,
                             v->Prob.data(), v->L0.data(), v->Scale0.data(), First, Last, Buf);
  return clv::UpperRows<20>(R, Stride, v->site0.data(), p->conf0().data(), p->L0.data(), p->Scale0.data(), FJob.A,
                            v->Prob.data(), v->L0.data(), v->Scale0.data(), First, Last, Buf);
}

bool TMLTree::ComputeL1OfNodeRange(TMLTreeNode* v, int32_t First, int32_t Last) {
  PrepareJob(v, false);
  return RunJobRange(First, Last);
}

bool TMLTree::ComputeL0OfNodeRange(TMLTreeNode* v, int32_t First, int32_t Last) {
  if (v->OTU()) return true;
  if (v != Root && !v->anc->HasL0()) return true;
  PrepareJob(v, true);
  return RunJobRange(First, Last);
}

bool TMLTree::ComputeL1OfNode(TMLTreeNode* v) {
  if (v->OTU()) return true;
  if (!v->HasL1()) v->AllocNodeMem1();
  if (v->NoOfConfs1 <= 0) return true;
  if (L0L1Thread) return L0L1Thread->Run(v, false, v->NoOfConfs1);
  return ComputeL1OfNodeRange(v, 1, v->NoOfConfs1);
}

bool TMLTree::ComputeL0OfNode(TMLTreeNode* v) {
  if (v->OTU()) return true;
  if (v != Root && !v->anc->HasL0()) return true;
  if (!v->HasL0()) v->AllocNodeMem0();
  if (v->NoOfConfs0 <= 0) return true;
  if (L0L1Thread) return L0L1Thread->Run(v, true, v->NoOfConfs0);
  return ComputeL0OfNodeRange(v, 1, v->NoOfConfs0);
}

void TMLTree::StartL0L1Thread() {
  if (NoOfThreads > 1 && !L0L1Thread) L0L1Thread = std::make_unique<TComputeL0L1Thread>(*this);
}

void TMLTree::StopL0L1Thread() { L0L1Thread.reset(); }

}  // namespace zova
