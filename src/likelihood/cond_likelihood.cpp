// TMLTree: the lower (L1) and upper (L0) conditional-likelihood tables of one
// node, directly or split over the tree's pool.

#include <fmt/format.h>

#include "likelihood/cond_likelihood_kernels.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/ml_worker_pool.h"

namespace zova {

namespace {

// Root configurations per block of a log-likelihood sum.
constexpr int32_t LnLBlock = 64;

// Per-thread scratch of the kernels (two rows), grown once.
thread_local TAlignedDoubles KernelBuf;

double* KernelScratch(int32_t Stride) {
  if (KernelBuf.size() < 2 * static_cast<size_t>(Stride)) KernelBuf.resize(2 * static_cast<size_t>(Stride));
  return KernelBuf.data();
}

// The side of a child (or of the sister, for an upper table); Fixed holds
// its partials when they were computed ahead.
clv::TChildSide SideOf(const TMLTreeNode* c, std::vector<double>& TipPart, const double* Fixed) {
  clv::TChildSide Side;
  Side.Conf = c->conf1.data();
  if (Fixed && !c->OTU()) {
    Side.Rows = Fixed;
    Side.Scale = c->Scale1.data();
  } else if (c->OTU()) {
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
  FJob.Sum = nullptr;
  FJob.Partials = false;
  FJob.Node = v;
  FJob.IsL0 = IsL0;
  auto FixedOf = [this](const TMLTreeNode* c) { return c == FFixedChild ? FFixedPart.data() : nullptr; };
  if (IsL0) {
    if (v == Root || v->OTU()) return;
    FJob.A = SideOf(v->GetSisterNode(), FTipPart1, nullptr);
  } else {
    FJob.A = SideOf(v->des1, FTipPart1, FixedOf(v->des1));
    FJob.B = SideOf(v->des2, FTipPart2, FixedOf(v->des2));
  }
}

void TMLTree::FixSisterPartials(TMLTreeNode* Sister) {
  FFixedChild = nullptr;
  if (!Sister || Sister->OTU() || !Sister->HasL1()) return;
  const size_t Need = static_cast<size_t>(Sister->NoOfConfs1 + 1) * static_cast<size_t>(Sister->Stride());
  if (FFixedPart.size() < Need) FFixedPart.resize(Need);
  FJob.Sum = nullptr;
  FJob.Partials = true;
  FJob.Node = Sister;
  RunJob(SplitConfRows(Sister->NoOfConfs1, Sister->NoOfRates, NoOfThreads, false), Sister->NoOfConfs1);
  FJob.Partials = false;
  FFixedChild = Sister;
}

void TMLTree::AcquireL0(TMLTreeNode* v) {
  if (FSpareL0.empty()) {
    v->AllocNodeMem0();
    return;
  }
  std::swap(v->L0, FSpareL0.back());
  FSpareL0.pop_back();
  v->L0.resize(static_cast<size_t>(v->NoOfConfs0 + 1) * static_cast<size_t>(v->Stride()));
  v->Scale0.assign(static_cast<size_t>(v->NoOfConfs0) + 1, 0);
}

void TMLTree::ReleaseL0(TMLTreeNode* v) {
  if (!v->HasL0()) return;
  FSpareL0.push_back(std::move(v->L0));
  FSpareL0.back().clear();
  v->L0 = TAlignedDoubles();
}

bool TMLTree::RunJobRange(int32_t First, int32_t Last) {
  if (FJob.Sum) {
    // Blocks of root configurations, each summed on its own so that the
    // total does not depend on how blocks are shared among threads.
    const clv::TLogLikelihoodInput& In = *FJob.Sum;
    for (int32_t b = First; b <= Last; ++b) {
      const int32_t i0 = (b - 1) * LnLBlock + 1, i1 = std::min(b * LnLBlock, In.C);
      FBlockSums[static_cast<size_t>(b)] =
          FJob.States == 4 ? clv::LogLikelihoodSum<4>(In, i0, i1) : clv::LogLikelihoodSum<20>(In, i0, i1);
    }
    return true;
  }
  TMLTreeNode* v = FJob.Node;
  const int32_t R = v->NoOfRates, Stride = v->Stride();
  if (FJob.Partials) {
    for (int32_t j = First; j <= Last; ++j) {
      double* Out = FFixedPart.data() + static_cast<size_t>(j) * static_cast<size_t>(Stride);
      if (v->NoOfStates == 4)
        clv::Partial<4>(R, v->Prob.data(), v->L1Row(j), Out);
      else
        clv::Partial<20>(R, v->Prob.data(), v->L1Row(j), Out);
    }
    return true;
  }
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

bool TMLTree::RunJob(const TRowSplit& Split, int32_t NoOfItems) {
  if (L0L1Thread && Split.Threads > 1) return L0L1Thread->Run(NoOfItems, Split.Threads);
  return RunJobRange(1, NoOfItems);
}

bool TMLTree::ComputeL1OfNode(TMLTreeNode* v) {
  if (v->OTU()) return true;
  if (!v->HasL1()) v->AllocNodeMem1();
  if (v->NoOfConfs1 <= 0) return true;
  PrepareJob(v, false);
  return RunJob(SplitConfRows(v->NoOfConfs1, v->NoOfRates, NoOfThreads, false), v->NoOfConfs1);
}

bool TMLTree::ComputeL0OfNode(TMLTreeNode* v) {
  if (v->OTU()) return true;
  if (v != Root && !v->anc->HasL0()) return true;
  if (!v->HasL0()) AcquireL0(v);
  if (v->NoOfConfs0 <= 0) return true;
  PrepareJob(v, true);
  return RunJob(SplitConfRows(v->NoOfConfs0, v->NoOfRates, NoOfThreads, true), v->NoOfConfs0);
}

long double TMLTree::SumLogLikelihood(const clv::TLogLikelihoodInput& In, int32_t States) {
  const int32_t Blocks = (In.C + LnLBlock - 1) / LnLBlock;
  if (FBlockSums.size() < static_cast<size_t>(Blocks) + 1) FBlockSums.resize(static_cast<size_t>(Blocks) + 1);
  FJob.Sum = &In;
  FJob.States = States;
  TRowSplit Split;
  Split.Threads = std::max(1, std::min(Blocks, L0L1Thread ? L0L1Thread->NoOfThreads() : 1));
  Split.Share = Blocks / Split.Threads;
  Split.Rest = Blocks - (Split.Threads - 1) * Split.Share;
  RunJob(Split, Blocks);
  FJob.Sum = nullptr;
  long double Sum = 0.0L;
  for (int32_t b = 1; b <= Blocks; ++b) Sum += FBlockSums[static_cast<size_t>(b)];
  return Sum;
}

void TMLTree::StartL0L1Thread() {
  if (NoOfThreads > 1 && !L0L1Thread) L0L1Thread = std::make_unique<TComputeL0L1Thread>(*this);
}

void TMLTree::StopL0L1Thread() { L0L1Thread.reset(); }

}  // namespace zova
