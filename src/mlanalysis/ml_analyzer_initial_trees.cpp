// TMLTreeAnalyzer: the start tree of an analysis (distance trees on
// p-distances, the best of ten parallel parsimony searches, or the better of
// the two by log likelihood), the fixed NJ tree of model selection, and the
// count of informative sites.

#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/site_configs.h"
#include "common/string_list.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/model_factory.h"
#include "likelihood/tn93_model.h"
#include "mlanalysis/ml_initial_trees.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "parsimony/mp_tree.h"
#include "trees/splits.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

constexpr int32_t NoOfInitMPSearches = 10;

// Status reports of the start-tree steps: their answers are not acted on
// (the steps poll the analyzer's own flag, which the progress window's Stop
// raises, instead).
void ReportStatus(const TCheckCancelFunc& Func, int32_t Progress, const std::string& Status) {
  if (Func) Func(Progress, Status);
}

int32_t ParsimonyStateWidth(const TGammaRateVariationModel& Model) {
  return Model.SeqDataType() == TSeqDataType::Protein ? 32 : 8;
}

// Branch-length optimisation of one candidate on the comparison tree; the
// candidate takes the optimised lengths and the log likelihood is returned.
long double OptimizedLogLikelihood(TMLTree& Tree, TTreeData& Candidate) {
  Tree.Initialize(false, true);
  Tree.OptimizeAllBLens(nullptr, 0, "Optimizing initial tree");
  const long double LnL = Tree.LogLikelihood();
  Tree.GetTreeData(Candidate);
  return LnL;
}

}  // namespace

void TMLTreeAnalyzer::MakeInitialTree(int32_t Option) {
  if (Option == 5)
    throw EZovaError("Developer error: should not generate an initial tree when the user has already provided one");
  if (Option == 6)
    throw EZovaError(
        "Developer error: call to wrong initial trees procedure - use the MakeParsimonyTrees function instead");
  if (Option < 0 || Option > 6)
    throw EZovaError("Developer error: unknown initial tree option " + std::to_string(Option));
  if (!Seqs || !Model) throw EZovaError("Developer error: an initial tree needs sequences and a model");

  ReportStatus(CheckCancel, 0, "Preparing initial tree");
  const int32_t n = GetNoOfSeqs();
  if (!InitTree) InitTree = std::make_unique<TTreeData>(n, true, true, false);
  std::vector<std::string> SeqRows = Seqs->ToVector();
  const int32_t StateWidth = ParsimonyStateWidth(*Model);
  // The searches count the weights themselves; the engine that scores their
  // topologies (approximate branch lengths over all sites) reads the
  // weighted rows.
  TMPTree Engine(WeightedParsimonyRows(), StateWidth);
  NoOfInfoSites = Engine.NoOfInfoSites();
  if (IsCancelled.load()) throw EAbort();
  const int32_t* SiteWeights = Model->BootTable() ? Model->BootTable()->data() : nullptr;

  std::unique_ptr<TTreeData> MPCandidate;
  if (Option == 3 || Option == 4) {
    ReportStatus(CheckCancel, 0, "Making initial MP trees");
    TPartitionList Topologies(n, NoOfInitMPSearches, false, false);
    // The same data give the same start tree: the orders come from this
    // analysis's generator, started again from its seed.
    ReseedRandom();
    TAdditionOrders Orders = DrawAdditionOrders(Random(), n, NoOfInitMPSearches);
    {
      // The searches share this copy of the sequences; nothing else needs it.
      TInitMPTreeSearchThread Coordinator(Topologies, std::move(SeqRows), StateWidth, NoOfInitMPSearches);
      Coordinator.ProgressCallback = SubTaskCheckCancel;
      Coordinator.StopRequested = [this] { return IsCancelled.load(); };
      Coordinator.AdditionOrders = std::move(Orders);
      Coordinator.SiteWeights = SiteWeights;
      Coordinator.Start();
      Coordinator.WaitFor();
      if (!Coordinator.IsSuccess) {
        if (Coordinator.Error) std::rethrow_exception(Coordinator.Error);
        throw EZovaError(Coordinator.ErrorMessage);
      }
    }
    if (IsCancelled.load()) throw EAbort();
    MPCandidate = std::make_unique<TTreeData>(n, true, true, false);
    if (ChooseParsimonyTopology(Engine, Topologies, *MPCandidate) < 0)
      throw EZovaError("No parsimony tree was found to start the analysis from");
    InitBLenMethod = 1;
    if (Option == 3) {
      InitTree->Assign(*MPCandidate);
      ReportStatus(SubTaskCheckCancel, 0, "Optimizing...");
      return;
    }
  }

  // The distance candidate: NJ for options 0 and 4, BioNJ for 1, minimum evolution for 2.
  ReportStatus(CheckCancel, Option == 4 ? 10 : 0, "Making initial NJ tree");
  ReportStatus(SubTaskCheckCancel, 0, "Making NJ tree...");
  std::unique_ptr<TGammaRateVariationModel> ModelCopy = CopyModel(Model.get());
  ModelCopy->SetNoOfThreads(GetNoOfThreadsToUse());
  ModelCopy->SetBootTable(Model->BootTable());
  InitialTreeDistType =
      (ModelCopy->SeqCoverageRate(*Seqs) < 0.95 || ModelCopy->EffectiveNoOfSites(*Seqs) < 500) ? gdPropDist : gdNone;
  auto DistanceTree = std::make_unique<TTreeData>(n, true, true, false);
  {
    PDistanceMatrix D = ComputeCorrectedPDistances(*ModelCopy, *Seqs, GetNoOfThreadsToUse());
    // On a resample, ties between pairs are broken at random, from this
    // analysis's seed: the same seed repeats the tree (the thread's general
    // generator made bootstrap supports differ from run to run).
    TGeneralRandom Ties = ReplicateRandom(static_cast<uint64_t>(RandomSeed), 0);
    if (IsCancelled.load()) throw EAbort();
    MakeDistanceStartTree(Option == 4 ? 0 : Option, *DistanceTree, D, Model->BootTable() != nullptr, &Ties);
  }
  if (IsCancelled.load()) throw EAbort();
  InitBLenMethod = 2;
  ReportStatus(SubTaskCheckCancel, 0, "Optimizing...");
  if (Option != 4) {
    InitTree->Assign(*DistanceTree);
    ReportStatus(CheckCancel, 10, "Making initial NJ tree");
    return;
  }

  // Option 4: both candidates get optimised branch lengths (the model stays
  // as it is) and the higher log likelihood wins.
  ReportStatus(CheckCancel, 10, "Comparing NJ and MP for initial tree");
  TMLTree Comparison(*Seqs, *MPCandidate, *ModelCopy, NeedsRootByOutgroup);
  // Stopped by the analyzer's flag like its own tree: the two fits take
  // seconds on large data.
  Comparison.LinkCancelFlag(&IsCancelled);
  // The sub-task bar follows the two fits, which it would otherwise show
  // standing at the comparison's first step.
  Comparison.SubTaskCheckCancel = SubTaskCheckCancel;
  Comparison.NoOfThreads = GetNoOfThreadsToUse();
  Comparison.MaxIter = 5;
  const long double MPLnL = OptimizedLogLikelihood(Comparison, *MPCandidate);
  ReportStatus(CheckCancel, 15, "Comparing NJ and MP for initial tree");
  Comparison.InitNodeData(*DistanceTree);
  const long double NJLnL = OptimizedLogLikelihood(Comparison, *DistanceTree);
  // Log likelihoods within 1e-12 of each other are equal: NJ keeps a tie.
  if (MPLnL - NJLnL > 1e-12L) {
    InitTree->Assign(*MPCandidate);
    InitBLenMethod = 1;
  } else {
    InitTree->Assign(*DistanceTree);
    InitBLenMethod = 2;
  }
  ReportStatus(CheckCancel, 20, "Comparing NJ and MP for initial tree");
}

std::unique_ptr<TTreeData> TMLTreeAnalyzer::MakeNJTreeForModelTestOrLBSParamsEstimation(bool IsNucleotide) const {
  if (!Seqs) throw EZovaError("Developer error: a neighbor-joining tree needs sequences");
  // Only its p-distances are used: one category, no invariant sites, no weights.
  std::unique_ptr<TGammaRateVariationModel> DistModel;
  if (IsNucleotide)
    DistModel = std::make_unique<TTN93Model>(0.0L, false, 1);
  else
    DistModel = std::make_unique<TJTTModel>(0.0L, false, false, 1);
  PDistanceMatrix D = ComputeCorrectedPDistances(*DistModel, *Seqs, GetNoOfThreadsToUse());
  auto Tree = std::make_unique<TTreeData>(Seqs->Count(), true, false, false);
  MakeDistanceStartTree(0, *Tree, D, false);
  return Tree;
}

int32_t TMLTreeAnalyzer::GetNoOfInfoSites() {
  if (NoOfInfoSites == 0 && Seqs && Model && Seqs->Count() >= 3)
    NoOfInfoSites = TMPTree(WeightedParsimonyRows(), ParsimonyStateWidth(*Model)).NoOfInfoSites();
  return NoOfInfoSites;
}

std::vector<std::string> TMLTreeAnalyzer::WeightedParsimonyRows() const {
  const PArrayOfInt* Table = Model ? Model->BootTable() : nullptr;
  if (!Table || !Seqs || Seqs->Count() == 0) return Seqs ? Seqs->ToVector() : std::vector<std::string>();
  const int64_t Columns = static_cast<int64_t>((*Seqs)[0].size());
  const int64_t Sites = Model->WeightedNoOfSites(Columns);
  return ExpandBootAlignmentToFullSeqData(*Table, static_cast<int32_t>(Columns), static_cast<int32_t>(Sites), *Seqs)
      ->ToVector();
}

}  // namespace zova
