#pragma once
// TVimpRun: the VIMP imputation of single-cell calls as one computation.
// Three rounds of: a tree of the current calls (parsimony topology, rooted
// on the all-"A" normal sequence, with maximum-likelihood branch lengths
// under the given model), the posterior state probabilities of every cell
// and site on it, and the imputed calls (a call changes only when its most
// probable state reaches 0.7). Then clones on the last tree (cells below a
// branch with more than CellClusterCutoff new mutations) share their
// averaged probabilities, and the final tree of the imputed cells (without
// the normal sequence) is fitted. The results table lists every call.
//
// Differs from a full likelihood tree search in that the topologies come
// from parsimony; the likelihood analyzer gives branch lengths, posteriors
// and ancestral sequences. CheckCancel answering true raises EAbort; other
// failures raise EZovaError. One thread; no shared state.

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
  std::unique_ptr<TTreeData> FinalTree;  // over the cells, with branch lengths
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
  TVimpRunResult Run();
  // The fitted analyzer of Seqs over a parsimony tree rooted on the last sequence.
  std::unique_ptr<TMLTreeAnalyzer> FitTree(const std::vector<std::string>& Seqs) const;
  const TVimpImputation& Data() const { return FData; }

 private:
  void PosteriorStep(TMLTreeAnalyzer& Analyzer);
  void Check(int32_t Percent) const;
  TVimpImputation FData;
  TModelFactory FModel;
};

}  // namespace zova
