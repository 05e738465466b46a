#include "tumour/vimp_run.h"

#include <fmt/format.h>

#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/gamma_model.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/tree_data.h"
#include "tumour/tumivar_inference.h"

namespace zova {

TVimpRunResult::TVimpRunResult() = default;
TVimpRunResult::~TVimpRunResult() = default;
TVimpRunResult::TVimpRunResult(TVimpRunResult&&) noexcept = default;

TVimpRun::TVimpRun(std::vector<std::string> Seqs, std::vector<std::string> Names, double PercentSnvDiff,
                   TModelFactory Model)
    : FData(std::move(Seqs), std::move(Names), 0.0), FModel(std::move(Model)) {
  const size_t sites = FData.Seqs.empty() ? 0 : FData.Seqs[0].size();
  FData.CellClusterCutoff = static_cast<double>(sites) * PercentSnvDiff / 100.0;
}

void TVimpRun::Check(int32_t Percent) const {
  if (CheckCancel && CheckCancel(Percent, "Computing Posterior Probabilities")) throw EAbort();
}

std::unique_ptr<TMLTreeAnalyzer> TVimpRun::FitTree(const std::vector<std::string>& Seqs) const {
  const int32_t n = static_cast<int32_t>(Seqs.size());
  if (n < 3) throw EZovaError("At least three sequences are needed for the VIMP analysis");
  // The parsimony search keeps its first taxon beside the root: the last
  // sequence (the normal one) goes first, and the tips are numbered back.
  std::vector<std::string> rotated{Seqs.back()};
  rotated.insert(rotated.end(), Seqs.begin(), Seqs.end() - 1);
  std::vector<std::string> names(static_cast<size_t>(n));
  const TTumivarTree mp = BuildTumivarMPTree(names, rotated, {}, {});
  auto tree = std::make_unique<TTreeData>(n, true, false, false);
  const auto back = [n](int32_t Node) { return Node >= n ? Node : Node == 0 ? n - 1 : Node - 1; };
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeData d = mp.Tree->GetNode(i);
    tree->SetNode(i, back(d.des1), back(d.des2));
  }
  for (int32_t b = 0; b < 2 * n - 2; ++b) tree->SetBLen(b, 0.1);
  TStringList seqs;
  for (const auto& s : Seqs) seqs.Add(s);
  auto analyzer = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(seqs), std::move(tree), FModel(seqs));
  analyzer->MLTree = std::make_unique<TMLTree>(*analyzer->Seqs, *analyzer->InitTree, *analyzer->Model);
  analyzer->MLTree->NoOfThreads = 1;
  analyzer->MLTree->Initialize(false, true);
  analyzer->OptimizeBLens();
  return analyzer;
}

void TVimpRun::PosteriorStep(TMLTreeAnalyzer& Analyzer) {
  Analyzer.GetLivingSeqsExpectProbs([this](int32_t Tip, int32_t Site, const TAncStateRecArray& Probs) {
    if (Tip < 0 || Tip >= static_cast<int32_t>(FData.SnvInfos.size())) return;
    auto& row = FData.SnvInfos[static_cast<size_t>(Tip)];
    if (Site < 1 || Site > static_cast<int32_t>(row.size())) return;
    row[static_cast<size_t>(Site - 1)].UpdatePosteriorProbabilities(Probs, true);
  });
  FData.ImputeData();
}

TVimpRunResult TVimpRun::Run() {
  std::unique_ptr<TMLTreeAnalyzer> analyzer;
  for (int32_t round = 0; round < 3; ++round) {
    FData.UpdateNormalSeq();
    analyzer = FitTree(FData.Seqs);
    Check(13 + 26 * round);
    PosteriorStep(*analyzer);
    Check(26 + 26 * round);
  }
  TVimpRunResult result;
  result.Clones = FData.FindClones(*analyzer->InitTree, analyzer->GetAllAncSeqs());
  FData.UpdateCellClones(result.Clones);
  FData.ImputeData();
  result.ImputedSeqs.assign(FData.Seqs.begin(), FData.Seqs.end() - 1);
  result.Names.assign(FData.Names.begin(), FData.Names.end() - 1);
  if (result.ImputedSeqs.size() >= 3) {
    auto final = FitTree(result.ImputedSeqs);
    result.FinalTree = final->InitTree->Clone();
    final->MLTree->GetTreeData(*result.FinalTree);
  }
  Check(91);
  result.Table = FData.ResultsTable();
  return result;
}

}  // namespace zova
