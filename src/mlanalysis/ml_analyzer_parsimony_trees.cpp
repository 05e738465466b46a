// TMLTreeAnalyzer: the distinct parsimony start trees of the multi-start
// search, each with its log likelihood after branch-length optimisation.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/likelihood_tree.h"
#include "mlanalysis/ml_initial_trees.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "parsimony/mp_tree.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Collects distinct parsimony trees by repeated randomized searches and then scores each by
// likelihood. Each search offers one tree to a register of topologies, which decides whether it
// joins the list or counts as a duplicate. The searches end when enough trees are found, when the
// average distance between them settles, or when the attempts or duplicates reach their limit. A
// single likelihood tree then takes the collected topologies in turn.
const std::string InitialTreesRow = "Initial Trees";

// Rounds to the nearest percent, so 3 of 7 gives 43; a whole of 0 counts as finished instead of
// dividing by zero.
int32_t PercentOf(int32_t Part, int32_t Whole) {
  return Whole > 0 ? static_cast<int32_t>(std::lround(100.0 * Part / Whole)) : 100;
}

}  // namespace

std::string TMLTreeAnalyzer::MakeParsimonyTrees(int32_t NumTrees, TTreeList& Trees, TStringList& Log) {
  // The searches below read the plain sequence rows without site weights, so a resample would be
  // ignored.
  if (Model && Model->BootTable())
    throw EZovaError("developer error: TMLTreeAnalyzer.MakeParsimonyTrees is not intended for bootstrap analyses");
  if (!Seqs || !Model) throw EZovaError("Developer error: parsimony start trees need sequences and a model");
  if (CheckCancel) CheckCancel(0, "Making Initial Parsimony Trees");
  auto AddLog = [&Log](const std::string& Msg) { Log.Add(TimeStampedLogLine(Msg)); };
  // A true answer from the callback means stop, and it leaves the method as an EAbort.
  auto CheckUserCancel = [this](int32_t Progress, const std::string& Status) {
    if (SubTaskCheckCancel && SubTaskCheckCancel(Progress, Status)) throw EAbort("user cancelled");
  };

  Trees.SetIsBLen(true);
  const int32_t n = GetNoOfSeqs();
  // Asking for 20 trees allows 100 searches, asking for 80 allows 160.
  const int32_t MaxSearches = std::max(2 * NumTrees, 100);
  AddLog(fmt::format("attempting to find {} MP start trees", NumTrees));
  AddLog(fmt::format("maximum number of MP searches to try is {}", MaxSearches));

  const std::vector<std::string> SeqRows = Seqs->ToVector();
  const int32_t StateWidth = Model->SeqDataType() == TSeqDataType::Protein ? 32 : 8;
  // Room for one topology per search is enough, since each attempt offers a single tree.
  TPartitionList Register(n, MaxSearches, false, false);
  std::vector<double> RFHistory;
  int32_t Attempts = 0, Duplicates = 0;
  bool Coalesced = false;
  // Each condition ends the search by itself; the messages at the end of the round name the one
  // that did.
  while (!Coalesced && Trees.NoOfTrees() < NumTrees && Attempts < MaxSearches && Duplicates < NumTrees) {
    ++Attempts;
    TMPTree Engine(SeqRows, StateWidth);
    Engine.SearchMethod = TSearchMethod::SPR;
    Engine.SetNoOfInitTrees(10);
    Engine.RandomAddition = true;
    Engine.SearchLevel = 5;
    Engine.SetMaxNoOfTrees(10);
    Engine.ProgressMessage = "Searching for initial MP trees";
    // The run continues this analysis's stream, never reseeding it.
    TGeneralRandom EngineRandom(static_cast<TGeneralRandom::result_type>(Random()()));
    // The engine only points to this generator, which is local to the round, so neither may be
    // used beyond it.
    Engine.Random = &EngineRandom;
    // The search polls the analyzer's flag; the sub-task callback is asked only between searches.
    Engine.CheckCancelFunc = [this](int32_t, const std::string&) { return IsCancelled.load(); };
    // A false result is treated as a stop by the user.
    if (!Engine.SearchMPTree()) throw EAbort("user cancelled");
    NoOfInfoSites = Engine.NoOfInfoSites();

    auto Tree = std::make_unique<TMPMLTreeData>(n);
    const int32_t Kept = Engine.GetNoOfTrees();
    if (Kept < 1) throw EZovaError("The parsimony search for a start tree kept no tree");
    int32_t Pick = 0;
    if (Kept > 1) {
      // A number is drawn only when there is a choice, so a search that keeps one tree does not
      // advance the analysis's random stream here.
      AddLog(fmt::format("MP search found {} trees. Selecting one tree at random", Kept));
      Pick = UniformIndex(Random(), Kept - 1);
    }
    Engine.GetTreeData(*Tree, Pick);

    // The register holds every kept topology, the first one included.
    if (!Register.AddIfNewTree(Tree->NodeArray(), 0.0, 1.0)) {
      AddLog("skipping duplicate tree");
      // The count is never reset by a new tree: with 5 trees wanted, 5 duplicates spread over the
      // run end it just as 5 in a row would.
      ++Duplicates;
    } else {
      Tree->SetSumOfBranchLengths(Engine.ComputeApproxBLens(*Tree));
      Tree->SetTreeLength(Engine.GetTreeLength());
      Trees.Add(std::move(Tree));
      AddLog(fmt::format("adding MP tree #{}", Trees.NoOfTrees()));
      // A mean distance needs at least two trees, so the first one adds nothing to the history.
      if (Trees.NoOfTrees() > 1) {
        RFHistory.push_back(MeanRobinsonFouldsDistance(Trees));
        Coalesced = RFHistoryHasCoalesced(RFHistory);
        if (Coalesced)
          AddLog(fmt::format("avg Robinson-Foulds distance between {} MP trees has coalesced", Trees.NoOfTrees()));
      }
    }
    if (RunStatusProc)
      RunStatusProc(InitialTreesRow,
                    fmt::format("{} trees found and {} duplicates discarded", Trees.NoOfTrees(), Duplicates));
    CheckUserCancel(PercentOf(Trees.NoOfTrees(), NumTrees), "Making Initial Parsimony Trees");

    // Coalescence is tested first, so it is the reason logged even when the same tree also
    // completes the wanted number.
    if (Coalesced)
      AddLog("terminating generation of MP trees because avg RF distance has coalesced");
    else if (Trees.NoOfTrees() == NumTrees)
      AddLog(fmt::format("completed generation of {} MP trees", NumTrees));
    else if (Attempts == MaxSearches)
      AddLog(fmt::format("terminating generation of MP trees because the max({}) number of attemps have been made",
                         MaxSearches));
    else if (Duplicates == NumTrees)
      AddLog(
          fmt::format("terminating generation of MP trees because {} searches produced identical trees", Duplicates));
  }
  if (Duplicates > 0) AddLog(fmt::format("{} non-unique parsimony tree(s) were discarded", Duplicates));

  // The likelihood of each tree with optimised branch lengths; the trees keep
  // their parsimony lengths and the model its parameters.
  if (Trees.NoOfTrees() > 0) {
    // Built once from the first tree and reloaded for each one, the first included, so every score
    // starts from that tree's own lengths.
    TMLTree Evaluator(*Seqs, *Trees.Items(0), *Model, false);
    Evaluator.NoOfThreads = GetNoOfThreadsToUse();
    for (int32_t i = 0; i < Trees.NoOfTrees(); ++i) {
      if (RunStatusProc)
        RunStatusProc(InitialTreesRow, fmt::format("Analyzing Initial Parsimony Trees ({}/{})", i + 1, NumTrees));
      // The log likelihood is stored through the search-tree type, so a list that already held
      // trees of another type is refused here.
      auto* Tree = dynamic_cast<TMPMLTreeData*>(Trees.Items(i));
      if (!Tree) throw EZovaError("Developer error: parsimony start trees must be search trees");
      Evaluator.InitNodeData(*Tree);
      Evaluator.Initialize(false, true);
      Evaluator.OptimizeAllBLens(nullptr, 0, "");
      Tree->SetInitialLogLikelihood(Evaluator.LogLikelihood());
      CheckUserCancel(PercentOf(i + 1, Trees.NoOfTrees()), "Analyzing Initial Parsimony Trees");
    }
  }
  // Counts the trees in the list, which can be fewer than were asked for.
  const std::string Result = fmt::format("{} random order MP trees were generated.", Trees.NoOfTrees());
  if (RemoveRunStatusProc) RemoveRunStatusProc(InitialTreesRow);
  return Result;
}

}  // namespace zova
