/*
 * Prepares a user's tree for a run on growing subsamples, judges when its branch lengths have
 * settled, and adds divergence times to the final tree. For a given tree, TakeGivenTree builds
 * FGivenTree and FResultTree; CalculateAvgVarianceForSample then stores one mean variance per
 * subsample in FAvgVariances, and CheckAddSubsamples compares the latest two. DoTimeEstimation
 * picks one of two paths: timing the first tree of MyOriTreeList directly, or passing the
 * replicate trees of all subsamples to a TLbsTimeTree that is kept in FDivizezo.
 */
#include <fmt/format.h>

#include "analysis/analysis_info.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/taxon_names.h"
#include "divtime/velocron_computer.h"
#include "mlanalysis/lbs_branch_lengths.h"
#include "mlanalysis/lbs_calculator.h"
#include "mlanalysis/lbs_thread_support.h"
#include "mlanalysis/lbs_time_tree.h"
#include "mlanalysis/little_bootstrap_thread.h"
#include "trees/calibration_records.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

// The time tree of a run: the given tree of the time-tree kind and its
// subsample rule, and the divergence times of the final tree (Velocron on
// its mean branch lengths, or a time tree from every replicate).

namespace zova {

// ---- timing a given tree ----

void TLittleBootstrapMLThread::TakeGivenTree() {
  TAnalysisInfo& D = *FInfo;
  if (!D.MyOriTreeList || D.MyOriTreeList->NoOfTrees() == 0) throw EZovaError(MsgLbsTimingNeedsTree);
  const TTreeData& User = *D.MyOriTreeList->Items(0);
  if (User.NoOfOTUs() != NumTaxa()) throw EZovaError("The tree does not hold the taxa of the data");
  FGivenTree = std::make_unique<TTreeData>(NumTaxa(), true, false, false);
  // Nodes are copied index by index, so both trees keep the user's node numbering.
  for (int32_t k = 0; k < NumTaxa() - 1; ++k) FGivenTree->SetNode(k, User.GetNode(k));
  // A missing, zero or negative length becomes 0.1, so each branch starts positive: 0.03 stays
  // 0.03, while 0 turns into 0.1.
  for (int32_t i = 0; i < FGivenTree->NumBranches(); ++i)
    FGivenTree->SetBLen(i, User.isBLen() && User.GetBLen(i) > 0 ? User.GetBLen(i) : 0.1);
  // The result tree takes only the topology here; no lengths or errors are filled in yet.
  FResultTree = std::make_unique<TTreeData>(NumTaxa(), true, true, true);
  for (int32_t k = 0; k < NumTaxa() - 1; ++k) FResultTree->SetNode(k, User.GetNode(k));
}

// Collects the replicate lengths of one subsample edge by edge, takes the variance of each edge
// and stores the mean of those variances. Two edges with variances 0.01 and 0.03 give 0.02.
void TLittleBootstrapMLThread::CalculateAvgVarianceForSample(int32_t SampleIndex) {
  if (Canceled()) throw EAbort("user cancelled");
  UpdateLog(fmt::format("Calculating mean variance for sample {}", SampleIndex + 1));
  // Growing only on demand lets a repeated call overwrite its own entry and keep the later ones.
  if (FAvgVariances.size() < static_cast<size_t>(SampleIndex) + 1)
    FAvgVariances.resize(static_cast<size_t>(SampleIndex) + 1);
  const std::vector<std::string> Edges = LbsDistinctEdges(LbsEdgeKeys(*FResultTree));
  const std::vector<std::vector<double>> Values = LbsEdgeLengths(Edges, ReplicateTrees(SampleIndex, SampleIndex));
  double VarSum = 0;
  for (size_t e = 0; e < Edges.size(); ++e) {
    // Every replicate of a fixed tree holds all its branches.
    if (Values[e].empty()) throw EZovaError("missing partition for fixed tree: " + Edges[e]);
    double Mean = 0, Var = 0;
    LbsMeanAndVariance(Values[e], Mean, Var);
    VarSum += Var;
  }
  FAvgVariances[static_cast<size_t>(SampleIndex)] = Edges.empty() ? 0.0 : VarSum / static_cast<double>(Edges.size());
}

// True means the run may go on with another subsample. The cap is tested first, so it also holds
// when the user fixed the number of subsamples.
bool TLittleBootstrapMLThread::CheckAddSubsamples() {
  if (FNumSubsamples >= MaxSubsamples) {
    UpdateLog(fmt::format("Max sample ({}) reached. Cannot add more", MaxSubsamples));
    return false;
  }
  if (FFixedNumSubsamples) return true;
  // t is the index of the latest subsample. With one subsample t is 0 and there is nothing to
  // compare with, so the run goes on; with three, entries 2 and 1 are compared.
  const size_t t = static_cast<size_t>(FNumSubsamples) - 1;
  if (t < 1 || t >= FAvgVariances.size()) return true;
  const double Cur = FAvgVariances[t], Prev = FAvgVariances[t - 1];
  const double Diff = PercentDifference(Cur, Prev);
  // A difference of up to 1.0 counts as stable and stops the run; 1.5 asks for another subsample.
  if (Diff > 1.0 + LbsThreadEps) {
    UpdateLog(fmt::format("blens NOT stabilized ({:.1f}% diff) {:.8f} vs {:.8f}", Diff, Cur, Prev));
    UpdateLog("Adding samples to stabilize blens");
    return true;
  }
  UpdateLog(fmt::format("blens stabilized ({:.1f}% diff) {:.8f} vs {:.8f}", Diff, Cur, Prev));
  return false;
}

// ---- divergence times ----

TTreeListArray TLittleBootstrapMLThread::ReplicateTreeLists() const {
  // List i belongs to subsample i, an order TLbsTimeTree relies on when it pools times. The
  // outgroup is marked in each replicate because each one is timed on its own.
  TTreeListArray Lists;
  for (int32_t i = 0; i < FCalculator->Count(); ++i) {
    Lists.push_back(FCalculator->GetItem(i)->GetReplicatesTreeList(FInfo->MyOtuNames));
    for (int32_t k = 0; k < Lists.back()->NoOfTrees(); ++k) SetOutgroupTaxa(*Lists.back()->Items(k));
  }
  return Lists;
}

// Only sets marks and never clears one; indexes past the tree's last taxon are skipped.
void TLittleBootstrapMLThread::SetOutgroupTaxa(TTreeData& Tree) const {
  for (int32_t i : FOutgroupTaxa)
    if (i < Tree.NoOfOTUs()) Tree.SetIsOutgroupMember(i, true);
}

std::unique_ptr<TTreeData> TLittleBootstrapMLThread::GetCandidateTreeRootedOnOutgroup() const {
  auto T = std::make_unique<TTreeData>(NumTaxa(), true, false, true);
  T->Assign(*FResultTree);
  // The marks must be in place before the engine reads the tree, and FResultTree itself stays as
  // it is because T is a copy.
  SetOutgroupTaxa(*T);
  // The engine roots its copy on the outgroup; the tree takes that rooting.
  TVelocronComputer Engine;
  Engine.InitNodeData(*T);
  Engine.ResetTreeData(*T);
  return T;
}

void TLittleBootstrapMLThread::DoTimeEstimation() {
  // The two paths report failure differently: the replicate path throws, while the other one
  // leaves a message for the user and returns.
  if (FDoBootstrapReplicateTiming) {
    DoTimeEstimationWithReplicates();
    if (FDivizezo) FDivergenceTimeStrings = FDivizezo->TabularOutputToStringList();
  } else {
    DoTimeEstimationWithAvgBlens();
  }
}

// Times the first tree of MyOriTreeList and, on success, inserts the timed tree in front of it.
// Index 0 then holds the timed tree, so another call would start from that one.
void TLittleBootstrapMLThread::DoTimeEstimationWithAvgBlens() {
  TAnalysisInfo& D = *FInfo;
  std::string Why;
  try {
    auto Tree = std::make_unique<TTreeData>(NumTaxa(), true, true, true);
    Tree->Assign(*D.MyOriTreeList->Items(0));
    SetOutgroupTaxa(*Tree);
    TVelocronComputer Engine;
    Engine.FIsLittleBootstraps = true;
    FVelocronText.Clear();
    std::unique_ptr<TTreeData> Timed;
    if (D.HasCalibrations()) {
      TTreeList& Trees = *D.MyOriTreeList;
      // The lookups below search the list's own names, so a list without names must get them
      // first.
      if (Trees.OTUNameList().Count() == 0) Trees.SetOTUNames(D.MyOtuNames);
      for (int32_t i = 0; i < D.Calibrations->Count(); ++i) {
        TCalibrationTime& c = *D.Calibrations->GetCalibration(i);
        if (!c.IsSelected) continue;
        // Like with like: a name kept as written ("O'Brien's frog") finds the
        // tree's, cleaned or not, and the other way round.
        c.NodeIDA = IndexOfTaxonName(Trees.OTUNameList(), c.NodeA);
        c.NodeIDB = IndexOfTaxonName(Trees.OTUNameList(), c.NodeB);
      }
      Timed = Engine.ComputeVelocronBLens(*Tree, &FVelocronText, D.MyOtuNames, *D.Calibrations, 20.0L);
    } else {
      Timed = Engine.ComputeVelocronBLens(*Tree, &FVelocronText, D.MyOtuNames, 20.0L);
    }
    // A null result is a failure without an exception. It shares the reporting at the end with the
    // exceptions, using the engine's messages when there are some.
    if (!Timed) {
      Why = Engine.GetMessages().Count() > 0 ? Engine.GetMessages().Text() : "the timing gave no tree";
    } else {
      Timed->SetIsStats(false);
      D.MyOriTreeList->Insert(0, std::move(Timed));
      if (!D.VelocronExportLines) D.VelocronExportLines = std::make_unique<TStringList>();
      D.VelocronExportLines->AddStrings(FVelocronText);
      return;
    }
  } catch (const std::exception& E) {
    Why = UserErrorText(E);
  }
  UpdateLog("failed to generate divizezo from avg blens - " + Why);
  // The run still shows its tree; the user must learn that it has no times.
  FMessages.Add("Divergence times could not be estimated, so the tree is shown without them: " + Why);
}

void TLittleBootstrapMLThread::DoTimeEstimationWithReplicates() {
  UpdateLog("Estimating divergence times");
  // The old result goes first and the new one is stored only after success, so a failure leaves
  // FDivizezo null rather than holding outdated times.
  FDivizezo.reset();
  const std::unique_ptr<TTreeData> Reference = GetCandidateTreeRootedOnOutgroup();
  auto T = std::make_unique<TLbsTimeTree>(ReplicateTreeLists(), *Reference, FInfo->MyOtuNames);
  TCalibrations* Cal = FInfo->HasCalibrations() ? FInfo->Calibrations : nullptr;
  if (!T->EstimateDivergenceTimes(Cal)) throw EZovaError("failed to estimate divergence times: " + T->GetLogText());
  FDivizezo = std::move(T);
}

void TLittleBootstrapMLThread::DoTimingOnBootstrapReplicates() {
  UpdateLog("Applying Velocron to bootstrap replicates");
  const std::unique_ptr<TTreeData> Reference = GetCandidateTreeRootedOnOutgroup();
  // Scratch is dropped at the end and only the count of timed replicates reaches the log. If no
  // replicate could be timed, the call below throws.
  TLbsTimeTree Scratch(ReplicateTreeLists(), *Reference, FInfo->MyOtuNames);
  Scratch.DoTimingForReplicateTreesOnly(FInfo->HasCalibrations() ? FInfo->Calibrations : nullptr);
  UpdateLog(fmt::format("Timed {} replicate trees", Scratch.NumTimedReplicates()));
}

}  // namespace zova
