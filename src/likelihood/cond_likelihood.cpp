// TMLTree: the lower (L1) and upper (L0) conditional-likelihood tables of one
// node, directly or split over the tree's pool.

#include <fmt/format.h>

#include <cmath>

#include "common/errors.h"
#include "likelihood/cond_likelihood_kernels.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/ml_worker_pool.h"
#include "likelihood/row_storage.h"

namespace zova {

namespace {

using clv::LnLBlock;

// The tip's partials for the codes its sites show (site1[c] is the first
// site with code c, 0 for a code it never shows): runs of present codes,
// so that a DNA tip computes about 5 of its 16 rows. The other rows are
// never read.
void TipPartialRows(const clv::TKernels& K, const TMLTreeNode* Tip, const double* PT, double* Out) {
  const int32_t Codes = Tip->NoOfConfs1;
  const int32_t* First = Tip->site1.data();
  for (int32_t c = 1; c <= Codes;) {
    if (First[c] == 0) {
      ++c;
      continue;
    }
    int32_t e = c;
    while (e < Codes && First[e + 1] != 0) ++e;
    K.PartialRows[clv::KernelIndex(Tip->NoOfStates)](Tip->NoOfRates, Tip->Stride(), PT, Tip->L1.data(), Out, c, e);
    c = e + 1;
  }
}

// The matrices a step area computes with: the node's own, except for the
// node whose new matrices a member of a pass in parts holds itself (Node,
// Prob) until it has met member 0, which writes them to the node.
struct TStepMatrices {
  const TMLTreeNode* Node = nullptr;
  const double* Prob = nullptr;
  const double* Of(const TMLTreeNode* c) const { return c == Node ? Prob : c->Prob.data(); }
};

// Those of step area W (a TMLTree::TStepArea).
template <class TArea>
TStepMatrices MatricesOf(const TArea& W) {
  return {W.StepNode, W.StepProb.data()};
}

// A node's matrices transposed into Out (the kernels' form).
const double* TransposedProb(const TStepMatrices& P, const TMLTreeNode* c, std::vector<double>& Out) {
  return clv::TransposeMatrices(P.Of(c), c->NoOfRates, c->NoOfStates, Out);
}

// The side of a child (or of the sister, for an upper table); Fixed holds
// its partials when they were computed ahead. PT receives the child's
// transposed matrices.
clv::TChildSide SideOf(const clv::TKernels& K, const TStepMatrices& P, const TMLTreeNode* c,
                       std::vector<double>& TipPart, std::vector<double>& PT, const double* Fixed) {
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
    TipPartialRows(K, c, TransposedProb(P, c, PT), TipPart.data());
    Side.Rows = TipPart.data();
  } else {
    Side.Rows = c->L1.data();
    Side.Scale = c->Scale1.data();
    Side.P = TransposedProb(P, c, PT);
  }
  return Side;
}

// The first sites of a node's lower configurations for a job over them, or
// null for a tip (its configurations are its codes, not in site order).
const std::vector<int32_t>* LowerFirstSites(const TMLTreeNode* v) { return v->OTU() ? nullptr : &v->site1; }

// Clades per thread in the pass over all lower tables: enough that threads
// finish together, few enough that little lies above them.
constexpr double CladesPerThread = 4.0;

// Waits until Ready() for items being computed by other threads
// (TPassWait). False when the pool's job failed (nobody waits for what a
// failed item left undone).
template <class TReady>
bool WaitForPassItems(const TComputeL0L1Thread* Pool, TReady Ready) {
  TPassWait Wait(Pool);
  while (!Ready()) {
    if (Pool && Pool->Abandoned()) return false;
    Wait.Pause();
  }
  return true;
}

// The pool's cost model: multiply-adds of one item of each kind of job.
double RowsWork(const TMLTreeNode* v) { return static_cast<double>(v->NoOfRates) * v->NoOfStates; }
double PartialRowWork(const TMLTreeNode* v) { return RowsWork(v) * v->NoOfStates; }
double SideWork(const TMLTreeNode* c, const TMLTreeNode* Fixed) {
  return c->OTU() || c == Fixed ? RowsWork(c) : PartialRowWork(c);
}
double LowerRowWork(const TMLTreeNode* v, const TMLTreeNode* Fixed) {
  return RowsWork(v) + SideWork(v->des1, Fixed) + SideWork(v->des2, Fixed);
}
double UpperRowWork(const TMLTreeNode* v) {
  const TMLTreeNode* t = v->GetSisterNode();
  return PartialRowWork(v) + RowsWork(v) + (t ? SideWork(t, nullptr) : 0.0);
}
// A configuration of a log-likelihood sum: its row sum and its logarithm.
double SumConfWork(int32_t R, int32_t S) { return static_cast<double>(R) * S + 24.0; }

}  // namespace

void TMLTree::PrepareJob(TStepArea& W, TMLTreeNode* v, bool IsL0) {
  TNodeJob& J = W.Job;
  J.Sum = nullptr;
  J.Partials = false;
  J.Node = v;
  J.IsL0 = IsL0;
  auto FixedOf = [&W](const TMLTreeNode* c) { return c == W.FixedChild ? W.FixedRows : nullptr; };
  const TStepMatrices P = MatricesOf(W);
  if (IsL0) {
    if (v == Root || v->OTU()) return;
    J.A = SideOf(*FKernels, P, v->GetSisterNode(), W.TipPart1, W.PT1, nullptr);
    J.PartialsP = TransposedProb(P, v, W.PTv);
  } else {
    J.A = SideOf(*FKernels, P, v->des1, W.TipPart1, W.PT1, FixedOf(v->des1));
    J.B = SideOf(*FKernels, P, v->des2, W.TipPart2, W.PT2, FixedOf(v->des2));
  }
}

void TMLTree::RunPartials(TStepArea& W, TMLTreeNode* v, double* Out) {
  W.Job.Sum = nullptr;
  W.Job.Partials = true;
  W.Job.PartialsOut = Out;
  W.Job.PartialsP = TransposedProb(MatricesOf(W), v, W.PTv);
  W.Job.Node = v;
  RunJob(W, v->NoOfConfs1, PartialRowWork(v), LowerFirstSites(v), v->Spans1);
  W.Job.Partials = false;
}

void TMLTree::FixSisterPartials(TStepArea& W, TMLTreeNode* Sister) {
  ClearFixedPartials(W);
  if (!Sister || Sister->OTU() || !Sister->HasL1()) return;
  ReserveRows(W.FixedPart, static_cast<size_t>(Sister->NoOfConfs1 + 1) * static_cast<size_t>(Sister->Stride()));
  RunPartials(W, Sister, W.FixedPart.data());
  W.FixedChild = Sister;
  W.FixedRows = W.FixedPart.data();
}

void TMLTree::ReserveRows(TAlignedDoubles& V, size_t Need, size_t Tables) const {
  size_t Most = Need;
  if (V.capacity() < Need)
    for (const auto& w : Node)
      if (w)
        Most = std::max(Most, Tables * static_cast<size_t>(std::max(w->NoOfConfs0, w->NoOfConfs1) + 1) *
                                  static_cast<size_t>(w->Stride()));
  ResizeRows(V, Need, Most);
}

void TMLTree::AcquireL0(TStepArea& W, TMLTreeNode* v) {
  const size_t Need = static_cast<size_t>(v->NoOfConfs0 + 1) * static_cast<size_t>(v->Stride());
  if (!W.SpareL0.empty() && W.SpareL0.back().capacity() >= Need) {
    std::swap(v->L0, W.SpareL0.back());
    W.SpareL0.pop_back();
  } else {
    std::lock_guard<std::mutex> Guard(FSpareL0Lock);
    if (!FSpareL0.empty() && FSpareL0.back().capacity() >= Need) {
      std::swap(v->L0, FSpareL0.back());
      FSpareL0.pop_back();
    }
  }
  ReserveRows(v->L0, Need);
  v->Scale0.assign(static_cast<size_t>(v->NoOfConfs0) + 1, 0);
}

void TMLTree::ReleaseL0(TStepArea& W, TMLTreeNode* v) {
  if (!v->HasL0()) return;
  // In a pass in parts member 0 gives it back at its next meeting: the
  // others may still read it until they get there.
  if (W.Part >= 0) {
    if (W.Part == 0) W.GiveBackAtMeeting.push_back(v);
    return;
  }
  GiveBackL0(W, v);
}

void TMLTree::GiveBackWaitingTables(TStepArea& W) {
  for (TMLTreeNode* v : W.GiveBackAtMeeting)
    if (v->HasL0()) GiveBackL0(W, v);
  W.GiveBackAtMeeting.clear();
}

void TMLTree::GiveBackL0(TStepArea& W, TMLTreeNode* v) {
  v->L0.clear();
  if (W.SpareL0.size() < MaxOwnSpareL0) {
    W.SpareL0.push_back(std::move(v->L0));
  } else {
    std::lock_guard<std::mutex> Guard(FSpareL0Lock);
    FSpareL0.push_back(std::move(v->L0));
  }
  v->L0 = TAlignedDoubles();
}

bool TMLTree::RunPoolRange(int32_t First, int32_t Last, int32_t Worker) {
  if (FMain.Job.BLenTeam) return RunBLenPassPart(First - 1);
  if (FMain.Job.BLenPass) return RunBLenPassRange(First, Last, Worker);
  if (FMain.Job.Pass) return RunPassRange(First, Last, Worker);
  return RunJobRange(FMain, First, Last);
}

bool TMLTree::RunJobRange(TStepArea& W, int32_t First, int32_t Last) {
  const clv::TKernels& K = *FKernels;
  const TNodeJob& J = W.Job;
  if (J.Pass) return RunPassRange(First, Last, 0);
  if (J.Probs) {
    for (int32_t k = First; k <= Last; ++k) ResetProbOfNode(Node[static_cast<size_t>(k - 1)].get());
    return true;
  }
  if (J.Sum) {
    // Blocks of root configurations, each summed on its own so that the
    // total does not depend on how blocks are shared among threads.
    const clv::TLogLikelihoodInput& In = *J.Sum;
    const int x = clv::KernelIndex(J.States);
    for (int32_t b = First; b <= Last; ++b) {
      const int32_t i0 = (b - 1) * LnLBlock + 1, i1 = std::min(b * LnLBlock, In.C);
      J.SumsOut[b] =
          J.BranchY ? K.BranchLogLikelihoodSum[x](W.Branch, In, J.BranchY, i0, i1) : K.LogLikelihoodSum[x](In, i0, i1);
    }
    return true;
  }
  if (J.Trials > 0) {
    const int x = clv::KernelIndex(J.States);
    const int32_t C = W.BranchLnL.C, Blocks = (C + LnLBlock - 1) / LnLBlock;
    for (int32_t b = First; b <= Last; ++b) {
      const int32_t i0 = (b - 1) * LnLBlock + 1, i1 = std::min(b * LnLBlock, C);
      double Sums[clv::MaxTrials];
      K.BranchTermsTrialSums[x](W.Branch, W.BranchLnL, J.TrialRows, J.Trials, i0, i1, Sums);
      for (int32_t k = 0; k < J.Trials; ++k)
        J.SumsOut[static_cast<size_t>(k) * static_cast<size_t>(Blocks + 1) + static_cast<size_t>(b)] = Sums[k];
    }
    return true;
  }
  TMLTreeNode* v = J.Node;
  const int32_t R = v->NoOfRates, Stride = v->Stride();
  const int x = clv::KernelIndex(v->NoOfStates);
  if (J.Partials)
    return ForEachRowSpan(v->Spans1, First, Last, [&](int32_t a, int32_t b) {
      if (J.PartialSets > 1)
        K.TrialPartialRows[x](R, Stride, J.PartialSets, J.PartialsP, v->L1.data(), J.PartialsOut, a, b);
      else
        K.PartialRows[x](R, Stride, J.PartialsP, v->L1.data(), J.PartialsOut, a, b);
      return true;
    });
  if (!J.IsL0)
    return ForEachRowSpan(v->Spans1, First, Last, [&](int32_t a, int32_t b) {
      return K.LowerRows[x](R, Stride, v->site1.data(), J.A, J.B, v->L1.data(), v->Scale1.data(), a, b);
    });
  if (v == Root) {
    const int32_t n = R * v->NoOfStates;
    for (int32_t j = First; j <= Last; ++j) {
      std::fill(v->L0Row(j), v->L0Row(j) + n, 1.0);
      v->Scale0[static_cast<size_t>(j)] = 0;
    }
    return true;
  }
  const TMLTreeNode* p = v->anc;
  return ForEachRowSpan(v->Spans0, First, Last, [&](int32_t a, int32_t b) {
    return K.UpperRows[x](R, Stride, v->site0.data(), p->conf0().data(), p->L0.data(), p->Scale0.data(), J.A,
                          J.PartialsP, v->L0.data(), v->Scale0.data(), a, b);
  });
}

bool TMLTree::ComputeL1OfNodeRange(TMLTreeNode* v, int32_t First, int32_t Last) {
  PrepareJob(FMain, v, false);
  return RunJobRange(FMain, First, Last);
}

bool TMLTree::ComputeL0OfNodeRange(TMLTreeNode* v, int32_t First, int32_t Last) {
  if (v->OTU()) return true;
  if (v != Root && !v->anc->HasL0()) return true;
  PrepareJob(FMain, v, true);
  return RunJobRange(FMain, First, Last);
}

bool TMLTree::RunJob(TStepArea& W, int32_t NoOfItems, double WorkPerItem) {
  if (NoOfItems <= 0) return true;
  if (&W == &FMain) {
    const TJobSplit Split = SplitJob(NoOfItems, WorkPerItem, NoOfThreads);
    if (Split.Threads > 1) {
      StartL0L1Thread();
      if (L0L1Thread) return L0L1Thread->Run(NoOfItems, Split.Threads, Split.Chunk);
    }
  }
  return RunJobRange(W, 1, NoOfItems);
}

void TMLTree::ConfParts(const std::vector<int32_t>& FirstSite, const std::vector<TRowSpan>& Spans, int32_t Confs,
                        int32_t Per, int32_t* Bounds) const {
  const int32_t Parts = FConfParts;
  const int32_t* First = FirstSite.data() + 1;
  Bounds[0] = 0;
  if (static_cast<int32_t>(Spans.size()) == Parts) {
    // Each part from its first row on; the gap before the next goes with it
    // (the jobs leave it out, ForEachRowSpan).
    for (int32_t p = 1; p < Parts; ++p) Bounds[p] = (Spans[static_cast<size_t>(p)].First - 1) / Per;
    Bounds[Parts] = (Confs + Per - 1) / Per;
    return;
  }
  for (int32_t p = 1; p < Parts; ++p) {
    const int32_t Before = static_cast<int32_t>(std::lower_bound(First, First + Confs, PartStart(p)) - First);
    // Rounded down: an item across the bound goes to the later part.
    Bounds[p] = std::max(Bounds[p - 1], Before / Per);
  }
  Bounds[Parts] = (Confs + Per - 1) / Per;
}

void TMLTree::JobParts(const std::vector<int32_t>& FirstSite, const std::vector<TRowSpan>& Spans, int32_t NoOfItems,
                       int32_t Per, int32_t* Bounds) const {
  ConfParts(FirstSite, Spans, std::min(static_cast<int32_t>(FirstSite.size()) - 1, NoOfItems * Per), Per, Bounds);
  Bounds[FConfParts] = NoOfItems;
}

bool TMLTree::RunJob(TStepArea& W, int32_t NoOfItems, double WorkPerItem, const std::vector<int32_t>* FirstSite,
                     const std::vector<TRowSpan>& Spans, int32_t Per) {
  if (NoOfItems <= 0) return true;
  if (W.Part >= 0) {
    // A member of a pass in parts: its own part only; a tip's codes (in
    // no site order) all, into the member's own rows.
    if (!FirstSite) return RunJobRange(W, 1, NoOfItems);
    int32_t Bounds[TComputeL0L1Thread::MaxParts + 1];
    JobParts(*FirstSite, Spans, NoOfItems, Per, Bounds);
    const int32_t First = Bounds[W.Part] + 1, Last = Bounds[W.Part + 1];
    return First > Last || RunJobRange(W, First, Last);
  }
  if (FirstSite && &W == &FMain && NoOfThreads > 1 && FConfParts > 1) {
    const TJobSplit Split = SplitJob(RowsInSpans(Spans, NoOfItems), WorkPerItem, NoOfThreads);
    if (Split.Threads > 1 && FirstSite->size() > 1) {
      StartL0L1Thread();
      if (L0L1Thread) {
        int32_t Bounds[TComputeL0L1Thread::MaxParts + 1];
        JobParts(*FirstSite, Spans, NoOfItems, Per, Bounds);
        return L0L1Thread->RunParts(Bounds, FConfParts);
      }
    }
  }
  return RunJob(W, NoOfItems, WorkPerItem);
}

bool TMLTree::ComputeL1OfNode(TMLTreeNode* v) { return ComputeL1OfNode(FMain, v); }
bool TMLTree::ComputeL0OfNode(TMLTreeNode* v) { return ComputeL0OfNode(FMain, v); }

bool TMLTree::ComputeL1OfNode(TStepArea& W, TMLTreeNode* v) {
  if (v->OTU()) return true;
  if (!v->HasL1()) v->AllocNodeMem1();
  if (v->NoOfConfs1 <= 0) return true;
  PrepareJob(W, v, false);
  return RunJob(W, v->NoOfConfs1, LowerRowWork(v, W.FixedChild), &v->site1, v->Spans1);
}

bool TMLTree::ComputeL0OfNode(TStepArea& W, TMLTreeNode* v) {
  if (v->OTU()) return true;
  if (v != Root && !v->anc->HasL0()) return true;
  if (!v->HasL0()) Serially(W, [&] { AcquireL0(W, v); });
  if (v->NoOfConfs0 <= 0) return true;
  PrepareJob(W, v, true);
  return RunJob(W, v->NoOfConfs0, UpperRowWork(v), &v->site0, v->Spans0);
}

double* TMLTree::SumsBuffer(TStepArea& W, std::vector<double> TStepArea::*Buffer, size_t Size,
                            uint32_t TStepArea::*Count) {
  if (W.Part < 0) {
    std::vector<double>& Own = W.*Buffer;
    if (Own.size() < Size) Own.resize(Size);
    return Own.data();
  }
  // Members alternate between two halves: one may start the next sum while
  // another still adds up this one.
  return (FMain.*Buffer).data() + ((W.*Count)++ & 1u) * Size;
}

const double* TMLTree::RunSumBlocks(TStepArea& W, int32_t C, int32_t R, int32_t S,
                                    std::vector<double> TStepArea::*Buffer, uint32_t TStepArea::*Count) {
  const int32_t Blocks = (C + LnLBlock - 1) / LnLBlock;
  double* Out = SumsBuffer(W, Buffer, static_cast<size_t>(Blocks) + 1, Count);
  W.Job.SumsOut = Out;
  RunJob(W, Blocks, LnLBlock * SumConfWork(R, S), &Root->site1, NoRowSpans, LnLBlock);
  return Out;
}

long double CheckedLogLikelihood(long double Sum) {
  if (std::isnan(Sum))
    throw EZovaError(
        "Developer error: a site likelihood is not a number (the model's transition probabilities are not finite)");
  return Sum;
}

long double AddLogLikelihoodBlocks(const double* Sums, int32_t Blocks) {
  long double Sum = 0.0L;
  for (int32_t b = 1; b <= Blocks; ++b) Sum += Sums[b];
  return CheckedLogLikelihood(Sum);
}

long double TMLTree::AddBlockSums(const double* Sums, int32_t C) {
  return AddLogLikelihoodBlocks(Sums, (C + LnLBlock - 1) / LnLBlock);
}

long double TMLTree::SumBlocks(TStepArea& W, int32_t C, int32_t R, int32_t S) {
  const double* Out = RunSumBlocks(W, C, R, S);
  Meet(W);
  return AddBlockSums(Out, C);
}

long double TMLTree::SumLogLikelihood(TStepArea& W, const clv::TLogLikelihoodInput& In, int32_t States) {
  W.Job.Sum = &In;
  W.Job.States = States;
  W.Job.BranchY = nullptr;
  MeetBeforeSums(W);
  const long double Sum = SumBlocks(W, In.C, In.R, States);
  W.Job.Sum = nullptr;
  return Sum;
}

void TMLTree::SetUpBranchTerms(TStepArea& W, TMLTreeNode* v, TGammaRateVariationModel& M) {
  TMLTreeNode* a = v->anc;
  const TMLTreeNode* t = v->GetSisterNode();
  W.BranchLnL = LogLikelihoodInput(W, M);
  const int32_t C = W.BranchLnL.C;
  const size_t Stride = static_cast<size_t>(v->Stride());
  ReserveRows(W.BranchA, static_cast<size_t>(C + 1) * Stride);
  ReserveRows(W.BranchY, static_cast<size_t>(v->NoOfConfs1 + 1) * Stride);
  if (W.BranchScale.size() < static_cast<size_t>(C) + 1) {
    W.BranchScale.resize(static_cast<size_t>(C) + 1);
    W.BranchX.resize(static_cast<size_t>(C) + 1);
  }
  clv::TBranchTermsInput& B = W.Branch;
  B = clv::TBranchTermsInput();
  B.R = v->NoOfRates;
  B.Stride = v->Stride();
  B.RootSite = Root->site1.data();
  B.Freq = W.BranchLnL.Freq;
  if (a != Root) {
    B.ParentConf0 = a->conf0().data();
    B.ParentL0 = a->L0.data();
    B.ParentScale0 = a->Scale0.data();
  }
  B.Sister = SideOf(*FKernels, MatricesOf(W), t, W.TipPart3, W.PT3, t == W.FixedChild ? W.FixedRows : nullptr);
  B.ChildConf = v->conf1.data();
  B.ChildScale = v->OTU() ? nullptr : v->Scale1.data();
  B.A = W.BranchA.data();
  B.X = W.BranchX.data();
  B.Scale = W.BranchScale.data();
}

void TMLTree::BranchTrials(TStepArea& W, TMLTreeNode* v, TGammaRateVariationModel& M, const double* const* Probs,
                           int32_t n, long double* Out) {
  const int32_t Most = W.Part >= 0 ? StepTrials : clv::MaxTrials;
  if (n < 1 || n > Most) throw EZovaError(fmt::format("A branch step scores 1 to {} trials, not {}", Most, n));
  SetUpBranchTerms(W, v, M);
  const int32_t C = W.BranchLnL.C;
  const size_t Rows = static_cast<size_t>(v->NoOfConfs1 + 1) * static_cast<size_t>(v->Stride());
  const int32_t Blocks = (C + LnLBlock - 1) / LnLBlock;
  TNodeJob& J = W.Job;
  // v's partials under every trial's matrices in one sweep over v's rows,
  // a configuration's trials side by side.
  ReserveRows(W.TrialY, static_cast<size_t>(n) * Rows, static_cast<size_t>(n));
  const size_t Block =
      static_cast<size_t>(v->NoOfRates) * static_cast<size_t>(v->NoOfStates) * static_cast<size_t>(v->NoOfStates);
  W.PTv.resize(static_cast<size_t>(n) * Block);
  for (int32_t k = 0; k < n; ++k)
    clv::TransposeMatrices(Probs[k], v->NoOfRates, v->NoOfStates, W.PTv.data() + static_cast<size_t>(k) * Block);
  struct TClear {
    TNodeJob& Job;
    ~TClear() {
      Job.Trials = 0;
      Job.Partials = false;
      Job.PartialSets = 1;
    }
  } Clear{J};
  J.Sum = nullptr;
  J.Partials = true;
  J.PartialSets = n;
  J.PartialsOut = W.TrialY.data();
  J.PartialsP = W.PTv.data();
  J.Node = v;
  RunJob(W, v->NoOfConfs1, n * PartialRowWork(v), LowerFirstSites(v), v->Spans1);
  J.Partials = false;
  J.PartialSets = 1;
  // The terms and every trial's sum block by block, in one sweep: each
  // configuration's terms are read by its trials as they are written.
  J.Trials = n;
  J.States = v->NoOfStates;
  J.TrialRows = W.TrialY.data();
  double* Sums = SumsBuffer(W, &TStepArea::TrialSums, static_cast<size_t>(n) * static_cast<size_t>(Blocks + 1));
  J.SumsOut = Sums;
  MeetBeforeSums(W);
  StraddleRows(W, v, W.TrialY.data(), n);
  RunJob(W, Blocks, LnLBlock * (2.0 * RowsWork(v) + n * SumConfWork(v->NoOfRates, v->NoOfStates)), &Root->site1,
         NoRowSpans, LnLBlock);
  Meet(W);
  for (int32_t k = 0; k < n; ++k)
    Out[k] = AddLogLikelihoodBlocks(Sums + static_cast<size_t>(k) * static_cast<size_t>(Blocks + 1), Blocks);
}

long double TMLTree::BranchLogLikelihood(TStepArea& W, TMLTreeNode* v) {
  const double* Sums = BranchBlockSums(W, v, false);
  Meet(W);
  return AddBlockSums(Sums, W.BranchLnL.C);
}

const double* TMLTree::BranchBlockSums(TStepArea& W, TMLTreeNode* v, bool Pending) {
  struct TClear {
    TNodeJob& Job;
    ~TClear() {
      Job.Sum = nullptr;
      Job.BranchY = nullptr;
      Job.Partials = false;
    }
  } Clear{W.Job};
  // v's partials under its current matrices, then the sum over the root
  // configurations.
  RunPartials(W, v, W.BranchY.data());
  W.Job.Sum = &W.BranchLnL;
  W.Job.States = v->NoOfStates;
  W.Job.BranchY = W.BranchY.data();
  // In a pass in parts the step's trials have met since the tables it
  // reads were written, and v's partials are the member's own: no wait.
  StraddleRows(W, v, W.BranchY.data(), 1);
  if (!Pending) return RunSumBlocks(W, W.BranchLnL.C, W.BranchLnL.R, v->NoOfStates);
  return RunSumBlocks(W, W.BranchLnL.C, W.BranchLnL.R, v->NoOfStates, &TStepArea::PendingSums,
                      &TStepArea::PendingNo);
}

// ---- Meetings of the members of a branch-length pass in parts ----

void TMLTree::ArriveAtMeeting(TStepArea& W) {
  FMeetings[W.Part].Done.store(++W.Meetings, std::memory_order_release);
}

void TMLTree::WaitForMember(const TStepArea& W, int32_t q) {
  const std::atomic<int32_t>& Reached = FMeetings[q].Done;
  // When a member fails the others leave too; the pool hands its failure on.
  if (!WaitForPassItems(L0L1Thread.get(), [&] { return Reached.load(std::memory_order_acquire) >= W.Meetings; }))
    throw EAbort();
}

void TMLTree::Meet(TStepArea& W) {
  W.Reverted = false;
  if (W.Part >= 0) {
    ArriveAtMeeting(W);
    for (int32_t q = 0; q < FConfParts; ++q)
      if (q != W.Part) WaitForMember(W, q);
    W.StepNode = nullptr;  // member 0 has written the matrices
    if (W.Part == 0) GiveBackWaitingTables(W);
  }
  // Every member's blocks of a pending sum are in: each member takes the
  // same decision from the same sums.
  ResolvePending(W);
}

void TMLTree::MeetBeforeSums(TStepArea& W) {
  // Parts on root blocks: every member's sums read only its own rows.
  if (W.Part < 0 || FPartsOnRootBlocks) return;
  ArriveAtMeeting(W);
  for (int32_t q = 0; q < W.Part; ++q) WaitForMember(W, q);
  W.StepNode = nullptr;
}

void TMLTree::TakeUpperTables(TStepArea& W, TMLTreeNode* p, bool WithChain, bool Chain) {
  // On one thread too the check pending is taken here, as at the meeting
  // in parts: the tables read the lengths it decides.
  if (W.Part < 0) return ResolvePending(W);
  // Taken with the chain's first node: no check can be pending, since no
  // step came between.
  if (Chain) return;
  // The same test as ComputeL0OfNode's, which then finds them taken. A
  // table still waiting to be given back stays with its node. The chain's
  // tables are alive at once anyway when the way up reaches its end.
  if (W.Part == 0)
    for (const TMLTreeNode* x = p; x; x = WithChain ? FirstItemChild(x) : nullptr)
      for (TMLTreeNode* c : {x->des1, x->des2}) {
        std::erase(W.GiveBackAtMeeting, c);
        if (!c->OTU() && x->HasL0() && !c->HasL0()) AcquireL0(W, c);
      }
  Meet(W);
}

void TMLTree::ReleaseUpperTables(TStepArea& W, TMLTreeNode* p) {
  for (TMLTreeNode* c : {p->des1, p->des2})
    if (!c->OTU()) ReleaseL0(W, c);
}

void TMLTree::SizeSharedSums() {
  const size_t Blocks = static_cast<size_t>((GetNoOfConfs() + LnLBlock - 1) / LnLBlock);
  if (FMain.BlockSums.size() < 2 * (Blocks + 1)) FMain.BlockSums.resize(2 * (Blocks + 1));
  const size_t Trials = 2 * static_cast<size_t>(StepTrials) * (Blocks + 1);
  if (FMain.TrialSums.size() < Trials) FMain.TrialSums.resize(Trials);
  if (FMain.PendingSums.size() < 2 * (Blocks + 1)) FMain.PendingSums.resize(2 * (Blocks + 1));
}

void TMLTree::FindStraddleSites(TStepArea& W) {
  W.StraddleSites.clear();
  // The blocks of the member's sums, as its sum jobs find them.
  const int32_t C = GetNoOfConfs();
  int32_t Bounds[TComputeL0L1Thread::MaxParts + 1];
  JobParts(Root->site1, NoRowSpans, (C + LnLBlock - 1) / LnLBlock, LnLBlock, Bounds);
  const int32_t b = Bounds[W.Part] + 1;
  if (W.Part == 0 || b > Bounds[W.Part + 1]) return;
  const int32_t Start = PartStart(W.Part);
  for (int32_t i = (b - 1) * LnLBlock + 1; i <= std::min(b * LnLBlock, C); ++i)
    if (Root->site1[static_cast<size_t>(i)] < Start) W.StraddleSites.push_back(Root->site1[static_cast<size_t>(i)]);
}

void TMLTree::StraddleRows(TStepArea& W, const TMLTreeNode* v, double* Out, int32_t Sets) {
  if (W.StraddleSites.empty()) return;
  const clv::TKernels& K = *FKernels;
  const int x = clv::KernelIndex(v->NoOfStates);
  const int32_t R = v->NoOfRates, Stride = v->Stride();
  // v's partials under the job's matrices (W.PTv: the trials', or its own).
  if (!v->OTU())
    for (const int32_t s : W.StraddleSites) {
      const int32_t j = v->conf1[static_cast<size_t>(s)];
      if (Sets > 1)
        K.TrialPartialRows[x](R, Stride, Sets, W.PTv.data(), v->L1.data(), Out, j, j);
      else
        K.PartialRows[x](R, Stride, W.PTv.data(), v->L1.data(), Out, j, j);
    }
  // The fixed sister's, once per step (the same for every sum of the step).
  const TMLTreeNode* t = W.FixedChild;
  if (!t || W.StraddleDone == t) return;
  const double* PT = TransposedProb(MatricesOf(W), t, W.PT3);
  for (const int32_t s : W.StraddleSites) {
    const int32_t j = t->conf1[static_cast<size_t>(s)];
    K.PartialRows[x](R, Stride, PT, t->L1.data(), W.FixedPart.data(), j, j);
  }
  W.StraddleDone = t;
}

// ---- The pass over all lower tables ----

namespace {

// Nodes ahead of the one prepared whose children's matrices are asked for
// early: other threads wrote most of them (the matrices' job), and a read
// from another core's cache waits about half a microsecond, which two nodes
// of rows hide (a part's sides took a third less time on four threads).
constexpr size_t MatricesAhead = 2;

void PrefetchChildMatrices(const TMLTreeNode* v) {
  for (const TMLTreeNode* c : {v->des1, v->des2}) {
    const char* b = reinterpret_cast<const char*>(c->Prob.data());
    const size_t Bytes = c->Prob.size() * sizeof(double);
    for (size_t o = 0; o < Bytes; o += 64) __builtin_prefetch(b + o);
  }
}

}  // namespace

bool TMLTree::WaitForPassNode(const TMLTreeNode* c) const {
  const std::atomic<int32_t>& Left = FPassLeft[static_cast<size_t>(c->index)];
  return WaitForPassItems(L0L1Thread.get(), [&Left] { return Left.load(std::memory_order_acquire) == 0; });
}

void TMLTree::PreparePassSides(TMLTreeNode* v, int32_t Part) {
  const int32_t R = v->NoOfRates, S = v->NoOfStates;
  const size_t Block = static_cast<size_t>(R) * static_cast<size_t>(S) * static_cast<size_t>(S);
  const clv::TKernels& K = *FKernels;
  const size_t N = Node.size(), At = static_cast<size_t>(Part) * N;
  const size_t i = static_cast<size_t>(v->index);
  for (int32_t Side = 0; Side < 2; ++Side) {
    const TMLTreeNode* c = Side == 0 ? v->des1 : v->des2;
    clv::TChildSide& Out = FPassSide[2 * (At + i) + static_cast<size_t>(Side)];
    double* PT = FPassPT.data() + (At + static_cast<size_t>(c->index)) * Block;
    clv::TransposeMatrices(c->Prob.data(), R, S, PT);
    Out = clv::TChildSide();
    Out.Conf = c->conf1.data();
    if (c->OTU()) {
      double* Tip = FPassTip.data() +
                    (static_cast<size_t>(Part) * static_cast<size_t>(NoOfSeqs) + static_cast<size_t>(c->index)) *
                        FPassTipRows;
      TipPartialRows(K, c, PT, Tip);
      Out.Rows = Tip;
    } else {
      Out.Rows = c->L1.data();
      Out.Scale = c->Scale1.data();
      Out.P = PT;
    }
  }
}

void TMLTree::RunPassClade(int32_t c, int32_t Worker) {
  // A whole clade, children before parents, its sides prepared here.
  const TPassItem& It = FPassCladeItems[static_cast<size_t>(c)];
  const clv::TKernels& K = *FKernels;
  bool Ok = true;
  for (int32_t j = It.First; j < It.Last; ++j) {
    TMLTreeNode* w = FPassCladeNodes[static_cast<size_t>(j)];
    const size_t i = static_cast<size_t>(w->index);
    if (static_cast<size_t>(j) + MatricesAhead < static_cast<size_t>(It.Last))
      PrefetchChildMatrices(FPassCladeNodes[static_cast<size_t>(j) + MatricesAhead]);
    PreparePassSides(w);
    Ok = ForEachRowSpan(w->Spans1, 1, w->NoOfConfs1,
                        [&](int32_t a, int32_t b) {
                          return K.LowerRows[clv::KernelIndex(w->NoOfStates)](
                              w->NoOfRates, w->Stride(), w->site1.data(), FPassSide[2 * i], FPassSide[2 * i + 1],
                              w->L1.data(), w->Scale1.data(), a, b);
                        }) &&
         Ok;
    FNodeOwner[i] = Worker;
  }
  if (!Ok) FPassUnderflow.store(true, std::memory_order_relaxed);
  FPassLeft[static_cast<size_t>(It.Node->index)].fetch_sub(1, std::memory_order_release);
}

int32_t TMLTree::TakePassList(int32_t Worker) {
  const int32_t Lists = static_cast<int32_t>(FPassLists.size());
  auto Claim = [this](int32_t l) {
    return !FPassListTaken[static_cast<size_t>(l)].exchange(true, std::memory_order_acq_rel);
  };
  if (Worker < Lists && Claim(Worker)) return Worker;
  for (int32_t l = 0; l < Lists; ++l)
    if (Claim(l)) return l;
  return -1;
}

bool TMLTree::RunPassRange(int32_t First, int32_t Last, int32_t Worker) {
  const clv::TKernels& K = *FKernels;
  if (FPassInParts) {
    for (int32_t k = First; k <= Last; ++k) RunPassPart(k - 1);
    return true;
  }
  for (int32_t k = First; k <= Last; ++k) {
    const TPassItem& It = FPass[static_cast<size_t>(k - 1)];
    TMLTreeNode* v = It.Node;
    if (It.Slot) {
      // A thread's clades: its own list, the same every pass, so that it
      // writes the tables it wrote before (they stay in its caches); or the
      // list of a thread that has not come yet when this one's is taken.
      const int32_t l = TakePassList(Worker);
      if (l >= 0)
        for (const int32_t c : FPassLists[static_cast<size_t>(l)]) RunPassClade(c, Worker);
      continue;
    }
    if (!v) {
      if (!WaitForPassNode(Root)) return true;
      const clv::TLogLikelihoodInput& In = FPassSum;
      const int32_t i0 = (It.First - 1) * LnLBlock + 1, i1 = std::min(It.First * LnLBlock, In.C);
      FMain.BlockSums[static_cast<size_t>(It.First)] =
          K.LogLikelihoodSum[clv::KernelIndex(Root->NoOfStates)](In, i0, i1);
      continue;
    }
    const int x = clv::KernelIndex(v->NoOfStates);
    if (!WaitForPassNode(v->des1) || !WaitForPassNode(v->des2)) return true;
    const size_t i = static_cast<size_t>(v->index);
    bool Ok;
    if (v == Root && FPassRootSums)
      // The root's rows of whole blocks and those blocks' sums in one sweep.
      Ok = K.LowerRowsSum[x](FPassSum, FPassSide[2 * i], FPassSide[2 * i + 1], v->L1.data(), v->Scale1.data(),
                             It.First, It.Last, FMain.BlockSums.data() + (It.First - 1) / LnLBlock + 1);
    else
      Ok = ForEachRowSpan(v->Spans1, It.First, It.Last, [&](int32_t a, int32_t b) {
        return K.LowerRows[x](v->NoOfRates, v->Stride(), v->site1.data(), FPassSide[2 * i], FPassSide[2 * i + 1],
                              v->L1.data(), v->Scale1.data(), a, b);
      });
    if (!Ok) FPassUnderflow.store(true, std::memory_order_relaxed);
    FPassLeft[i].fetch_sub(1, std::memory_order_release);
  }
  return true;
}

void TMLTree::RunPassPart(int32_t p) {
  const clv::TKernels& K = *FKernels;
  const int32_t Parts = FConfParts, N = static_cast<int32_t>(FPassOrder.size());
  // Neighbouring parts in mirrored orders are seldom on one node at once:
  // the two parts of Laurasiatherian took 0-4 % less time so than in one
  // order (the two alternating in one process).
  const bool Mirrored = (p & 1) != 0;
  auto PositionOf = [&](int32_t k) { return Mirrored ? FPassMirror[static_cast<size_t>(k)] : k; };
  bool Ok = true;
  // i0: the nodes this part has done; i: the node's place in FPassOrder
  // (and in FPassBounds).
  for (int32_t i0 = 0; i0 < N; ++i0) {
    const int32_t i = PositionOf(i0);
    TMLTreeNode* v = FPassOrder[static_cast<size_t>(i)];
    if (static_cast<size_t>(i0) + MatricesAhead < static_cast<size_t>(N))
      PrefetchChildMatrices(FPassOrder[static_cast<size_t>(PositionOf(i0 + static_cast<int32_t>(MatricesAhead)))]);
    // Each part its own sides (a few matrices and tip rows), so that no
    // part waits for another's.
    PreparePassSides(v, p);
    const size_t x = static_cast<size_t>(p) * Node.size() + static_cast<size_t>(v->index);
    const int32_t* B = FPassBounds.data() + static_cast<size_t>(i) * static_cast<size_t>(Parts + 1);
    const int32_t xk = clv::KernelIndex(v->NoOfStates);
    if (v != Root) {
      Ok = ForEachRowSpan(v->Spans1, B[p] + 1, B[p + 1],
                          [&](int32_t a, int32_t b) {
                            return K.LowerRows[xk](v->NoOfRates, v->Stride(), v->site1.data(), FPassSide[2 * x],
                                                   FPassSide[2 * x + 1], v->L1.data(), v->Scale1.data(), a, b);
                          }) &&
           Ok;
      FPartProgress[p].Done.store(i0 + 1, std::memory_order_release);
      continue;
    }
    // Unless the parts start on root blocks, the root's first block may
    // hold configurations of the part before: their children's rows are
    // that part's. The root is last in either order: the part before has
    // done every other node when it has done i0.
    for (int32_t q = 0; q < p && !FPartsOnRootBlocks; ++q) {
      const std::atomic<int32_t>& Done = FPartProgress[q].Done;
      if (!WaitForPassItems(L0L1Thread.get(), [&] { return Done.load(std::memory_order_acquire) >= i0; })) return;
    }
    if (B[p] < B[p + 1])
      Ok = K.LowerRowsSum[xk](FPassSum, FPassSide[2 * x], FPassSide[2 * x + 1], v->L1.data(), v->Scale1.data(),
                              B[p] * LnLBlock + 1, std::min(B[p + 1] * LnLBlock, v->NoOfConfs1),
                              FMain.BlockSums.data() + B[p] + 1) &&
           Ok;
  }
  if (!Ok) FPassUnderflow.store(true, std::memory_order_relaxed);
}

bool TMLTree::RunL1PassInParts() {
  const std::vector<TMLTreeNode*>& Order = FPassOrder;
  const int32_t Parts = FConfParts;
  const size_t Stride = static_cast<size_t>(Parts) + 1;
  FPassBounds.resize(Order.size() * Stride);
  for (size_t i = 0; i < Order.size(); ++i) {
    TMLTreeNode* v = Order[i];
    ConfParts(v->site1, v->Spans1, v->NoOfConfs1, v == Root ? LnLBlock : 1, FPassBounds.data() + i * Stride);
  }
  FPartProgress.Reset(Parts);
  MirrorPassOrder();
  FPassUnderflow.store(false, std::memory_order_relaxed);
  FPassInParts = true;
  FMain.Job.Pass = true;
  struct TClear {
    TMLTree& Tree;
    ~TClear() {
      Tree.FMain.Job.Pass = false;
      Tree.FPassInParts = false;
    }
  } Clear{*this};
  int32_t Items[TComputeL0L1Thread::MaxParts + 1];
  for (int32_t p = 0; p <= Parts; ++p) Items[p] = p;
  L0L1Thread->RunParts(Items, Parts);
  return !FPassUnderflow.load(std::memory_order_relaxed);
}

void TMLTree::MirrorPassOrder() {
  FPassPosition.resize(Node.size());
  for (size_t i = 0; i < FPassOrder.size(); ++i)
    FPassPosition[static_cast<size_t>(FPassOrder[i]->index)] = static_cast<int32_t>(i);
  FPassMirrorNodes.clear();
  AppendPostOrder(Root, FPassMirrorNodes, true);
  FPassMirror.clear();
  for (const TMLTreeNode* w : FPassMirrorNodes) FPassMirror.push_back(FPassPosition[static_cast<size_t>(w->index)]);
}

void TMLTree::AssignPassClades(int32_t Threads) {
  // Most work first onto the thread with least work so far (the clades come
  // most work first): a split that is the same for every pass of a tree.
  FPassLists.assign(static_cast<size_t>(Threads), {});
  std::vector<double> Load(static_cast<size_t>(Threads), 0.0);
  for (size_t c = 0; c < FPassCladeItems.size(); ++c) {
    const size_t t = static_cast<size_t>(std::min_element(Load.begin(), Load.end()) - Load.begin());
    FPassLists[t].push_back(static_cast<int32_t>(c));
    Load[t] += FPassCladeWork[c];
  }
  if (FPassListTakenSize < static_cast<size_t>(Threads)) {
    FPassListTaken = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(Threads));
    FPassListTakenSize = static_cast<size_t>(Threads);
  }
  for (int32_t t = 0; t < Threads; ++t) FPassListTaken[static_cast<size_t>(t)].store(false, std::memory_order_relaxed);
}

bool TMLTree::RunL1Pass(long double& LnL) {
  std::vector<TMLTreeNode*>& Order = FPassOrder;
  InternalNodesPostOrder(Order);
  const int32_t R = Root->NoOfRates, S = Root->NoOfStates, Stride = Root->Stride();
  const size_t N = Node.size(), Block = static_cast<size_t>(R) * static_cast<size_t>(S) * static_cast<size_t>(S);
  double Work = 0.0;
  for (TMLTreeNode* v : Order) {
    if (!v->HasL1()) v->AllocNodeMem1();
    Work += LowerRowWork(v, nullptr) * v->ShownConfs1();
  }
  bool InParts = NoOfThreads > 1 && FConfParts > 1 && SplitJob(FConfParts, Work / FConfParts, NoOfThreads).Threads > 1;
  if (InParts) {
    StartL0L1Thread();
    InParts = L0L1Thread != nullptr;
  }
  // Every node's matrices transposed, and the tips' partials per tip code,
  // each in a place of its own (per part in parts): nodes of one pass are
  // computed at once.
  const size_t Parts = InParts ? static_cast<size_t>(FConfParts) : 1;
  int32_t Codes = 0;
  for (int32_t t = 0; t < NoOfSeqs; ++t) Codes = std::max(Codes, Node[static_cast<size_t>(t)]->NoOfConfs1);
  FPassTipRows = static_cast<size_t>(Codes + 1) * static_cast<size_t>(Stride);
  if (FPassPT.size() < Parts * N * Block) FPassPT.resize(Parts * N * Block);
  if (FPassTip.size() < Parts * static_cast<size_t>(NoOfSeqs) * FPassTipRows)
    FPassTip.resize(Parts * static_cast<size_t>(NoOfSeqs) * FPassTipRows);
  if (FPassSide.size() < 2 * Parts * N) FPassSide.resize(2 * Parts * N);
  FPassSum = LogLikelihoodInput(FMain, *FModel);
  FPassSum.Conf1 = Root->conf1.data();
  FPassSum.L1 = Root->L1.data();
  FPassSum.Scale1 = Root->Scale1.data();
  const int32_t Blocks = (FPassSum.C + LnLBlock - 1) / LnLBlock;
  if (FMain.BlockSums.size() < static_cast<size_t>(Blocks) + 1) FMain.BlockSums.resize(static_cast<size_t>(Blocks) + 1);
  if (!(InParts ? RunL1PassInParts() : RunL1PassInClades(Work))) return false;
  LnL = AddLogLikelihoodBlocks(FMain.BlockSums.data(), Blocks);
  return true;
}

bool TMLTree::RunL1PassInClades(double Work) {
  const std::vector<TMLTreeNode*>& Order = FPassOrder;
  const int32_t R = Root->NoOfRates, S = Root->NoOfStates;
  const size_t N = Node.size();
  if (FPassLeftSize < N) {
    FPassLeft = std::make_unique<std::atomic<int32_t>[]>(N);
    FPassLeftSize = N;
  }
  for (size_t i = 0; i < N; ++i) FPassLeft[i].store(0, std::memory_order_relaxed);
  // Items: whole clades, each on one thread (its tables stay in that
  // thread's cache, and nothing in it waits), then chunks of the rows of the
  // nodes above them in post-order, then the blocks of the sum at the root.
  // On one thread the whole tree is "above".
  FPass.clear();
  FPassCladeItems.clear();
  FPassCladeWork.clear();
  if (FNodeOwner.size() != N) FNodeOwner.assign(N, -1);
  std::vector<char>& Above = FPassAbove;
  Above.assign(N, NoOfThreads > 1 ? 0 : 1);
  if (NoOfThreads > 1) {
    auto CladeWork = [](const TMLTreeNode* v) { return LowerRowWork(v, nullptr) * v->ShownConfs1(); };
    SplitIntoClades(Order, CladeWork, Work / (CladesPerThread * NoOfThreads), FPassClades, Above);
    FPassCladeNodes.clear();
    for (TMLTreeNode* c : FPassClades) {
      const int32_t Begin = static_cast<int32_t>(FPassCladeNodes.size());
      AppendPostOrder(c, FPassCladeNodes);
      double w = 0.0;
      for (size_t j = static_cast<size_t>(Begin); j < FPassCladeNodes.size(); ++j) w += CladeWork(FPassCladeNodes[j]);
      FPassCladeItems.push_back({c, Begin, static_cast<int32_t>(FPassCladeNodes.size()), true});
      FPassCladeWork.push_back(w);
      FPassLeft[static_cast<size_t>(c->index)].store(1, std::memory_order_relaxed);
    }
    // One item per thread, each taking a thread's list of clades.
    for (int32_t t = 0; t < NoOfThreads; ++t) FPass.push_back({nullptr, t, t, false, true});
  }
  // The root's rows, when they are items of their own, sum their blocks as
  // they are computed: their chunks are whole blocks. Otherwise (the whole
  // tree one clade) the blocks are items after the root.
  FPassRootSums = Above[static_cast<size_t>(Root->index)] != 0;
  for (TMLTreeNode* v : Order) {
    const size_t i = static_cast<size_t>(v->index);
    if (!Above[i]) continue;
    PreparePassSides(v);
    const double RowWork = LowerRowWork(v, nullptr) + (v == Root ? SumConfWork(R, S) : 0.0);
    int32_t Chunk =
        NoOfThreads > 1 ? std::max(1, static_cast<int32_t>(std::ceil(MinChunkWork / RowWork))) : v->NoOfConfs1;
    if (v == Root) Chunk = (Chunk + LnLBlock - 1) / LnLBlock * LnLBlock;
    int32_t Items = 0;
    ForEachRowSpan(v->Spans1, 1, v->NoOfConfs1, [&](int32_t a, int32_t b) {
      for (int32_t j = a; j <= b; j += Chunk, ++Items) FPass.push_back({v, j, std::min(j + Chunk - 1, b), false});
      return true;
    });
    FPassLeft[i].store(Items, std::memory_order_relaxed);
  }
  const int32_t Blocks = (FPassSum.C + LnLBlock - 1) / LnLBlock;
  if (!FPassRootSums)
    for (int32_t b = 1; b <= Blocks; ++b) FPass.push_back({nullptr, b, b, false});
  Work += static_cast<double>(FPassSum.C) * SumConfWork(R, S);

  FPassUnderflow.store(false, std::memory_order_relaxed);
  FMain.Job.Pass = true;
  struct TClear {
    bool& Flag;
    ~TClear() { Flag = false; }
  } Clear{FMain.Job.Pass};
  const int32_t Items = static_cast<int32_t>(FPass.size());
  const TJobSplit Split = SplitJob(Items, Work / std::max(Items, 1), NoOfThreads);
  if (Split.Threads > 1) StartL0L1Thread();
  const bool Pool = Split.Threads > 1 && L0L1Thread;
  // The clades' lists for the threads that take part (a list more than
  // them is taken by whoever ends its own first; the slots beyond find none).
  AssignPassClades(Pool ? Split.Threads : 1);
  if (Pool)
    L0L1Thread->Run(Items, Split.Threads, 1);
  else
    RunPassRange(1, Items, 0);
  return !FPassUnderflow.load(std::memory_order_relaxed);
}

void TMLTree::StartL0L1Thread() {
  if (NoOfThreads <= 1) return;
  if (L0L1Thread && L0L1Thread->NoOfThreads() == NoOfThreads) return;
  L0L1Thread.reset();
  L0L1Thread = std::make_unique<TComputeL0L1Thread>(*this, NoOfThreads);
}

void TMLTree::StopL0L1Thread() { L0L1Thread.reset(); }

}  // namespace zova
