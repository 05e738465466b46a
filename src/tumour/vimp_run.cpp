/*
 * Drives the whole imputation: three rounds of tree search, refit and posterior update, then the
 * clone step, then a last search over the cells alone. The calls and records live in FData, and
 * each round's search reads the characters the round before left there. Trees pass from SearchTree
 * to EvaluateTree, whose analyzer supplies the probabilities and the ancestral sequences. A stop
 * travels as EAbort through all steps, while other failures inside a step are renamed after it.
 */
#include "tumour/vimp_run.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/gamma_model.h"
#include "likelihood/likelihood_tree.h"
#include "mlanalysis/ml_search_sweeps.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/outgroup_rooting.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

constexpr const char* Status = "Computing Posterior Probabilities";

// Runs Step; a failure other than a stop becomes Message with its cause.
template <typename F>
auto Step(const char* Message, F&& Body) {
  try {
    // EAbort has its own handler ahead of the general one, so a stop is not turned into an error
    // message.
    return Body();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw EZovaError(fmt::format("{}: {}", Message, UserErrorText(e)));
  }
}

}  // namespace

// Defined here, where the tree and analyzer types are complete; the header only declares them, and
// unique_ptr needs the full type to delete its object.
TVimpRunResult::TVimpRunResult() = default;
TVimpRunResult::~TVimpRunResult() = default;
TVimpRunResult::TVimpRunResult(TVimpRunResult&&) noexcept = default;

// The cutoff starts at 0 because the number of sites is read from the stored sequences. With 200
// sites and 5 percent it becomes 10, so a branch needs at least 11 new mutations.
TVimpRun::TVimpRun(std::vector<std::string> Seqs, std::vector<std::string> Names, double PercentSnvDiff,
                   TModelFactory Model)
    : FData(std::move(Seqs), std::move(Names), 0.0), FModel(std::move(Model)) {
  const size_t sites = FData.Seqs.empty() ? 0 : FData.Seqs[0].size();
  FData.CellClusterCutoff = static_cast<double>(sites) * PercentSnvDiff / 100.0;
}

void TVimpRun::Check(int32_t Percent) const {
  // Kept before the callback is asked, because the analyzers' own progress calls repeat this value
  // until the next step. It is mutable as the const search methods reach it too.
  FPercent = Percent;
  if (CheckCancel && CheckCancel(Percent, Status)) throw EAbort();
}

std::unique_ptr<TMLTreeAnalyzer> TVimpRun::NewAnalyzer(const std::vector<std::string>& Seqs,
                                                       std::unique_ptr<TTreeData> Tree) const {
  if (Seqs.size() < 3) throw EZovaError("At least three sequences are needed for the VIMP analysis");
  auto seqs = std::make_unique<TStringList>();
  for (const auto& s : Seqs) seqs->Add(s);
  // The model is made while seqs is still owned here; the next line hands both to the analyzer.
  auto model = FModel(*seqs);
  auto analyzer = std::make_unique<TMLTreeAnalyzer>(std::move(seqs), std::move(Tree), std::move(model));
  // The callback set below captures this, so the run has to outlive any later call of it, also for
  // the analyzer handed out in FinalAnalyzer.
  analyzer->SetNoOfThreadsToUse(std::max(1, Threads));
  analyzer->InitialTreeOption = InitialTreeOption >= 0 && InitialTreeOption <= 4 ? InitialTreeOption : 4;
  // The likelihood steps report their own percentages; the run shows its step's.
  analyzer->CheckCancel = [this](int32_t, const std::string&) { return CheckCancel && CheckCancel(FPercent, Status); };
  return analyzer;
}

std::unique_ptr<TTreeData> TVimpRun::SearchTree(const std::vector<std::string>& Seqs) const {
  auto analyzer = NewAnalyzer(Seqs, nullptr);
  TMLTreeAnalyzer& a = *analyzer;
  // A start tree that could not be prepared is reported as a stop, not as an error.
  if (!a.PrepareSearchMLTree(true, true) || !a.MLTree) throw EAbort();
  TMLTree& tree = *a.MLTree;
  // The settings of the program's own likelihood search.
  tree.deltaLDigits = 8;
  tree.MaxIter = 5;
  TMLSearchShared settings;
  settings.SearchLevel = std::max(1, a.FSearchLevel);
  settings.SearchFilter = static_cast<double>(a.SearchFilter);
  settings.SearchThreshold = tree.deltaL;
  // Gives the sweeps 10 iterations, twice the tree's own limit of 5.
  settings.MaxIter = 2 * tree.MaxIter;
  {
    TMLSearchSweeps sweeps(tree, std::max(1, Threads), settings);
    // Filter values are taken over only when the counts agree; otherwise the sweeps keep their
    // own.
    if (a.SearchFilterValues.size() == sweeps.FilterValues.size()) sweeps.FilterValues = a.SearchFilterValues;
    sweeps.CheckCancel = a.CheckCancel;
    sweeps.ResetSearchFilter = [&a](std::vector<double>& Values) {
      a.ResetSearchFilter();
      if (a.SearchFilterValues.size() == Values.size()) Values = a.SearchFilterValues;
    };
    sweeps.Search();
    // Search itself returns nothing that is tested here, so a stop during the sweeps has to be
    // asked for before the full fit begins.
    if (sweeps.Canceled()) throw EAbort();
  }
  if (!tree.Optimize(a.CheckCancel, Status, false)) throw EAbort();
  const auto n = static_cast<int32_t>(Seqs.size());
  auto result = std::make_unique<TTreeData>(n, true, false, false);
  tree.GetTreeData(*result);
  result->SetIsSE(false);
  // Only the last sequence is marked as outgroup, and the marks must be set before the rooting
  // reads them. In the rounds that is the normal sequence, in the final search the last cell.
  for (int32_t i = 0; i < n; ++i) result->SetIsOutgroupMember(i, i == n - 1);
  RootTreeDataOnOutgroup(*result);
  return result;
}

std::unique_ptr<TMLTreeAnalyzer> TVimpRun::EvaluateTree(const std::vector<std::string>& Seqs, const TTreeData& Tree,
                                                        bool Fit) const {
  // Works on a clone, because the fit writes its result into InitTree and the caller's tree must
  // stay unchanged.
  auto analyzer = NewAnalyzer(Seqs, Tree.Clone());
  TMLTreeAnalyzer& a = *analyzer;
  // Built from the tree as it stands: the analyzer's own start would replace its lengths.
  a.MLTree = std::make_unique<TMLTree>(*a.Seqs, *a.InitTree, *a.Model);
  a.MLTree->NoOfThreads = std::max(1, Threads);
  a.MLTree->Initialize(Fit, true);
  if (Fit) {
    // Put back on its own root, so that the tree's node numbers name the likelihood tree's nodes again.
    if (!a.MLTree->Optimize(a.CheckCancel, Status, true)) throw EAbort();
    // The fitted tree replaces the one in InitTree, which Run then reads for the clones and the
    // final tree.
    a.MLTree->GetTreeData(*a.InitTree);
    a.InitTree->SetIsSE(false);
  }
  return analyzer;
}

void TVimpRun::PosteriorStep(TMLTreeAnalyzer& Analyzer) {
  Analyzer.GetLivingSeqsExpectProbs([this](int32_t Tip, int32_t Site, const TAncStateRecArray& Probs) {
    if (Tip < 0 || Tip >= static_cast<int32_t>(FData.SnvInfos.size())) return;
    auto& row = FData.SnvInfos[static_cast<size_t>(Tip)];
    // Sites arrive counted from 1, so site 1 goes to entry 0. Tips or sites outside the records
    // are ignored.
    if (Site < 1 || Site > static_cast<int32_t>(row.size())) return;
    // With the cutoff checked, a call changes only if its best state reaches 0.7.
    row[static_cast<size_t>(Site - 1)].UpdatePosteriorProbabilities(Probs, true);
  });
  FData.ImputeData();
}

TVimpRunResult TVimpRun::Run() {
  static constexpr const char* TreeFailures[] = {"failed to construct initial ML tree",
                                                 "failed to construct secondary ML tree",
                                                 "failed to construct secondary ML tree"};
  static constexpr const char* PosteriorFailures[] = {"failed to calculate initial posterior probabilities",
                                                      "failed to calculate secondary posterior probabilities",
                                                      "failed to calculate secondary posterior probabilities"};
  std::unique_ptr<TTreeData> tree;
  std::unique_ptr<TMLTreeAnalyzer> analyzer;
  for (int32_t round = 0; round < 3; ++round) {
    // The last round's ImputeData may have changed the normal sequence, and the search roots the
    // tree on it.
    FData.UpdateNormalSeq();
    tree = Step(TreeFailures[round], [&] { return SearchTree(FData.Seqs); });
    // The rounds report 13, 39 and 65 after the search and 26, 52 and 78 after the posterior step;
    // the final tree brings 91.
    Check(13 + 26 * round);
    analyzer = Step(PosteriorFailures[round], [&] {
      auto fitted = EvaluateTree(FData.Seqs, *tree, true);
      PosteriorStep(*fitted);
      return fitted;
    });
    Check(26 + 26 * round);
  }
  TVimpRunResult result;
  Step("failed to annotate clones", [&] {
    // The evaluated tree: rooted on the normal sequence, numbered as its ancestral sequences.
    result.Clones = FData.FindClones(*analyzer->InitTree, analyzer->GetAllAncSeqs());
    // Needs the clones found just before, and changes records only; the ImputeData that follows
    // carries the shared calls into the sequences.
    FData.UpdateCellClones(result.Clones);
    FData.ImputeData();
    return 0;
  });
  // The clones are plain values, so the last round's analyzer can be released before the final
  // search builds its own.
  analyzer.reset();
  // Drops the normal sequence, which is the last entry.
  result.ImputedSeqs.assign(FData.Seqs.begin(), FData.Seqs.end() - 1);
  result.Names.assign(FData.Names.begin(), FData.Names.end() - 1);
  // The normal sequence no longer counts towards the minimum of three, so at least three cells are
  // needed here.
  result.FinalAnalyzer = Step("failed to construct final ML tree", [&] {
    const auto found = SearchTree(result.ImputedSeqs);
    return EvaluateTree(result.ImputedSeqs, *found, true);
  });
  // A separate copy, so clearing the outgroup marks leaves the tree inside FinalAnalyzer
  // untouched.
  result.FinalTree = result.FinalAnalyzer->InitTree->Clone();
  // Rooted on the last cell for the search only: the display roots it as the user wants.
  for (int32_t i = 0; i < result.FinalTree->NoOfOTUs(); ++i) result.FinalTree->SetIsOutgroupMember(i, false);
  result.LogLikelihood = static_cast<double>(result.FinalAnalyzer->MLTree->LogLikelihood());
  Check(91);
  // Taken after the clone step, so the table shows the shared probabilities and calls.
  result.Table = FData.ResultsTable();
  return result;
}

}  // namespace zova
