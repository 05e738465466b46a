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

// A node's matrices transposed into Out (the kernels' form).
const double* TransposedProb(const TMLTreeNode* c, std::vector<double>& Out) {
  return clv::TransposeMatrices(c->Prob.data(), c->NoOfRates, c->NoOfStates, Out);
}

// The side of a child (or of the sister, for an upper table); Fixed holds
// its partials when they were computed ahead. PT receives the child's
// transposed matrices.
clv::TChildSide SideOf(const clv::TKernels& K, const TMLTreeNode* c, std::vector<double>& TipPart,
                       std::vector<double>& PT, const double* Fixed) {
  clv::TChildSide Side;
  Side.Conf = c->conf1.data();
  if (Fixed && !c->OTU()) {
    Side.Rows = Fixed;
    Side.Scale = c->Scale1.data();
  } else if (c->OTU()) {
    // P x tip vector once per tip code instead of once per configuration.
    const int32_t Stride = c->Stride();
    const size_t Need = static_cast<size_t>(c->NoOfConfs1 + 1) * static_cast<size_t>(Stride);
    if (TipPart.size() < Need) TipPart.resize(Need);
    K.PartialRows[clv::KernelIndex(c->NoOfStates)](c->NoOfRates, Stride, TransposedProb(c, PT), c->L1.data(),
                                                   TipPart.data(), 1, c->NoOfConfs1);
    Side.Rows = TipPart.data();
  } else {
    Side.Rows = c->L1.data();
    Side.Scale = c->Scale1.data();
    Side.P = TransposedProb(c, PT);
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
    FJob.A = SideOf(*FKernels, v->GetSisterNode(), FTipPart1, FPT1, nullptr);
    FJob.PartialsP = TransposedProb(v, FPTv);
  } else {
    FJob.A = SideOf(*FKernels, v->des1, FTipPart1, FPT1, FixedOf(v->des1));
    FJob.B = SideOf(*FKernels, v->des2, FTipPart2, FPT2, FixedOf(v->des2));
  }
}

void TMLTree::RunPartials(TMLTreeNode* v, double* Out) {
  FJob.Sum = nullptr;
  FJob.Partials = true;
  FJob.PartialsOut = Out;
  FJob.PartialsP = TransposedProb(v, FPTv);
  FJob.Node = v;
  RunJob(SplitConfRows(v->NoOfConfs1, v->NoOfRates, NoOfThreads, false), v->NoOfConfs1);
  FJob.Partials = false;
}

void TMLTree::FixSisterPartials(TMLTreeNode* Sister) {
  FFixedChild = nullptr;
  if (!Sister || Sister->OTU() || !Sister->HasL1()) return;
  const size_t Need = static_cast<size_t>(Sister->NoOfConfs1 + 1) * static_cast<size_t>(Sister->Stride());
  if (FFixedPart.size() < Need) FFixedPart.resize(Need);
  RunPartials(Sister, FFixedPart.data());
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
  const clv::TKernels& K = *FKernels;
  if (FJob.Sum) {
    // Blocks of root configurations, each summed on its own so that the
    // total does not depend on how blocks are shared among threads.
    const clv::TLogLikelihoodInput& In = *FJob.Sum;
    const int x = clv::KernelIndex(FJob.States);
    for (int32_t b = First; b <= Last; ++b) {
      const int32_t i0 = (b - 1) * LnLBlock + 1, i1 = std::min(b * LnLBlock, In.C);
      FBlockSums[static_cast<size_t>(b)] = FJob.BranchY ? K.BranchLogLikelihoodSum[x](FBranch, In, FJob.BranchY, i0, i1)
                                                        : K.LogLikelihoodSum[x](In, i0, i1);
    }
    return true;
  }
  if (FJob.BranchTerms) {
    K.BranchTerms[clv::KernelIndex(FJob.States)](FBranch, First, Last);
    return true;
  }
  TMLTreeNode* v = FJob.Node;
  const int32_t R = v->NoOfRates, Stride = v->Stride();
  const int x = clv::KernelIndex(v->NoOfStates);
  if (FJob.Partials) {
    K.PartialRows[x](R, Stride, FJob.PartialsP, v->L1.data(), FJob.PartialsOut, First, Last);
    return true;
  }
  if (!FJob.IsL0)
    return K.LowerRows[x](R, Stride, v->site1.data(), FJob.A, FJob.B, v->L1.data(), v->Scale1.data(), First, Last);
  if (v == Root) {
    const int32_t n = R * v->NoOfStates;
    for (int32_t j = First; j <= Last; ++j) {
      std::fill(v->L0Row(j), v->L0Row(j) + n, 1.0);
      v->Scale0[static_cast<size_t>(j)] = 0;
    }
    return true;
  }
  const TMLTreeNode* p = v->anc;
  return K.UpperRows[x](R, Stride, v->site0.data(), p->conf0().data(), p->L0.data(), p->Scale0.data(), FJob.A,
                        FJob.PartialsP, v->L0.data(), v->Scale0.data(), First, Last);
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

long double TMLTree::SumBlocks(int32_t C) {
  const int32_t Blocks = (C + LnLBlock - 1) / LnLBlock;
  if (FBlockSums.size() < static_cast<size_t>(Blocks) + 1) FBlockSums.resize(static_cast<size_t>(Blocks) + 1);
  TRowSplit Split;
  Split.Threads = std::max(1, std::min(Blocks, L0L1Thread ? L0L1Thread->NoOfThreads() : 1));
  Split.Share = Blocks / Split.Threads;
  Split.Rest = Blocks - (Split.Threads - 1) * Split.Share;
  RunJob(Split, Blocks);
  long double Sum = 0.0L;
  for (int32_t b = 1; b <= Blocks; ++b) Sum += FBlockSums[static_cast<size_t>(b)];
  return Sum;
}

long double TMLTree::SumLogLikelihood(const clv::TLogLikelihoodInput& In, int32_t States) {
  FJob.Sum = &In;
  FJob.States = States;
  FJob.BranchY = nullptr;
  const long double Sum = SumBlocks(In.C);
  FJob.Sum = nullptr;
  return Sum;
}

void TMLTree::PrepareBranchTerms(TMLTreeNode* v, TGammaRateVariationModel& M) {
  TMLTreeNode* a = v->anc;
  const TMLTreeNode* t = v->GetSisterNode();
  FBranchLnL = LogLikelihoodInput(M);
  const int32_t C = FBranchLnL.C;
  const size_t Stride = static_cast<size_t>(v->Stride());
  if (FBranchA.size() < static_cast<size_t>(C + 1) * Stride) FBranchA.resize(static_cast<size_t>(C + 1) * Stride);
  if (FBranchY.size() < static_cast<size_t>(v->NoOfConfs1 + 1) * Stride)
    FBranchY.resize(static_cast<size_t>(v->NoOfConfs1 + 1) * Stride);
  if (FBranchScale.size() < static_cast<size_t>(C) + 1) {
    FBranchScale.resize(static_cast<size_t>(C) + 1);
    FBranchX.resize(static_cast<size_t>(C) + 1);
  }
  FBranch = clv::TBranchTermsInput();
  FBranch.R = v->NoOfRates;
  FBranch.Stride = v->Stride();
  FBranch.RootSite = Root->site1.data();
  FBranch.Freq = FBranchLnL.Freq;
  if (a != Root) {
    FBranch.ParentConf0 = a->conf0().data();
    FBranch.ParentL0 = a->L0.data();
    FBranch.ParentScale0 = a->Scale0.data();
  }
  FBranch.Sister = SideOf(*FKernels, t, FTipPart3, FPT3, t == FFixedChild ? FFixedPart.data() : nullptr);
  FBranch.ChildConf = v->conf1.data();
  FBranch.ChildScale = v->OTU() ? nullptr : v->Scale1.data();
  FBranch.A = FBranchA.data();
  FBranch.X = FBranchX.data();
  FBranch.Scale = FBranchScale.data();
  FJob.Sum = nullptr;
  FJob.Partials = false;
  FJob.BranchTerms = true;
  FJob.States = v->NoOfStates;
  struct TClear {
    bool& Flag;
    ~TClear() { Flag = false; }
  } Clear{FJob.BranchTerms};
  RunJob(SplitConfRows(C, v->NoOfRates, NoOfThreads, false), C);
}

long double TMLTree::BranchLogLikelihood(TMLTreeNode* v) {
  struct TClear {
    TNodeJob& Job;
    ~TClear() {
      Job.Sum = nullptr;
      Job.BranchY = nullptr;
      Job.Partials = false;
    }
  } Clear{FJob};
  // v's partials under its current matrices, then the sum over the root
  // configurations.
  RunPartials(v, FBranchY.data());
  FJob.Sum = &FBranchLnL;
  FJob.States = v->NoOfStates;
  FJob.BranchY = FBranchY.data();
  return SumBlocks(FBranchLnL.C);
}

void TMLTree::StartL0L1Thread() {
  if (NoOfThreads > 1 && !L0L1Thread) L0L1Thread = std::make_unique<TComputeL0L1Thread>(*this);
}

void TMLTree::StopL0L1Thread() { L0L1Thread.reset(); }

}  // namespace zova
