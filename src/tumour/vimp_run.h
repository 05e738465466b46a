#pragma once
// TVimpRun: the VIMP imputation of single-cell calls as one computation.
// Three rounds of: a maximum-likelihood tree search over the current calls
// (start tree, rearrangement sweeps, full fit under the given model), the
// found tree rooted on the all-"A" normal sequence and fitted again (branch
// lengths and model parameters), the posterior state probabilities of every
// cell and site on it, and the imputed calls (a call changes only when its
// most probable state reaches 0.7). Then clones on the last tree (cells
// below a branch with more than CellClusterCutoff new mutations) share their
// averaged probabilities, and the final tree of the imputed cells (without
// the normal sequence) is searched. The results table lists every call.
//
// CheckCancel answering true raises EAbort; other failures raise EZovaError
// with the message of the step that failed. One thread; no shared state.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/callbacks.h"
#include "tumour/vimp_imputation.h"

namespace zova {

class TGammaRateVariationModel;
class TMLTreeAnalyzer;
class TStringList;
class TTreeData;

struct TVimpRunResult {
  std::vector<std::string> ImputedSeqs;  // cells only
  std::vector<std::string> Names;        // cells only
  std::unique_ptr<TTreeData> FinalTree;  // over the cells, with branch lengths and its lnL as value
  double LogLikelihood = 0.0;            // of the final tree
  // The fitted analyzer of the final tree (its tips' states for the display).
  std::unique_ptr<TMLTreeAnalyzer> FinalAnalyzer;
  std::vector<std::vector<std::string>> Table;
  std::vector<TVimpCLone> Clones;
  TVimpRunResult();
  ~TVimpRunResult();
  TVimpRunResult(TVimpRunResult&&) noexcept;
};

class TVimpRun {
 public:
  using TModelFactory = std::function<std::unique_ptr<TGammaRateVariationModel>(const TStringList& Seqs)>;
  // CellClusterCutoff = sites x PercentSnvDiff / 100.
  TVimpRun(std::vector<std::string> Seqs, std::vector<std::string> Names, double PercentSnvDiff, TModelFactory Model);
  TCheckCancelFunc CheckCancel;
  // The searches' start tree (the likelihood analyzer's options 0 to 4:
  // neighbor-joining, BioNJ, minimum evolution, parsimony, the better of NJ
  // and parsimony); other values keep 4.
  int32_t InitialTreeOption = 4;
  // Likelihood threads of every search and fit (the user's thread setting);
  // at least 1.
  int32_t Threads = 1;
  TVimpRunResult Run();
  // The maximum-likelihood tree of Seqs (at least three), rooted on the last
  // sequence, with branch lengths and its log likelihood as value.
  std::unique_ptr<TTreeData> SearchTree(const std::vector<std::string>& Seqs) const;
  // The analyzer of Seqs on Tree (kept rooted as given, tips numbered as
  // Seqs); with Fit, branch lengths and model parameters are fitted first,
  // else the tree's own lengths and the model as made are used.
  std::unique_ptr<TMLTreeAnalyzer> EvaluateTree(const std::vector<std::string>& Seqs, const TTreeData& Tree,
                                                bool Fit) const;
  // Posterior probabilities of Analyzer's tips into the call records, then
  // the imputed calls into the sequences.
  void PosteriorStep(TMLTreeAnalyzer& Analyzer);
  const TVimpImputation& Data() const { return FData; }

 private:
  void Check(int32_t Percent) const;
  std::unique_ptr<TMLTreeAnalyzer> NewAnalyzer(const std::vector<std::string>& Seqs,
                                               std::unique_ptr<TTreeData> Tree) const;
  TVimpImputation FData;
  TModelFactory FModel;
  mutable int32_t FPercent = 0;
};

}  // namespace zova
