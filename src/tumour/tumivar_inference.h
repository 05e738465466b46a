#pragma once
// TTumivarInference: the clone inference of one run, from the tumour samples'
// read counts to clones, a clone tree and per-tumour clone frequencies.
//
//  1. A maximum-parsimony tree of the samples' SNV presence strings with the
//     all-"A" normal sample; the most parsimonious genotype of every node
//     (A wins an A/T tie) makes the candidate clones (duplicates dropped).
//  2. Regression of every tumour's observed variant allele frequencies on
//     the candidates' genotypes (0 for "A", 0.5 for "T": one heterozygous
//     copy) by non-negative least squares.
//  3. Decomposition, repeated: per tumour, the SNVs each weighted clone
//     explains there form cluster clones; a tumour-level regression on the
//     clones and clusters admits clusters of weight at least the frequency
//     cut-off as new candidates; candidates whose weights are not above 0
//     (one-tailed t test over the tumours at 0.05, or a weight reaching the
//     cut-off somewhere) are pruned; a new tree is built on the candidates.
//     The passes stop when a pass leaves the candidates as they were, when
//     the clusters of a pass exceed 100, or after MaxPasses.
//  4. The final tree on the candidates, rooted on the normal sample, and a
//     last regression that gives the clone frequencies.
//
// The solver's exchange files and diagnostic files are written into the
// run's own folder (RunFolder, which the caller creates and removes), never
// under fixed names in a shared folder. Failures raise EZovaError with the
// message the run log shows; CheckCancel answering true raises EAbort. One
// thread at a time; no shared state.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "parsimony/mp_tree.h"
#include "platform/callbacks.h"
#include "tumour/candidate_clones.h"
#include "tumour/clone_frequencies.h"
#include "tumour/tumivar_options.h"

namespace zova {

class TTreeData;
class TTreeList;
class TTumorSampleProfileList;

struct TTumivarSearchSettings {
  TSearchMethod Method = TSearchMethod::SPR;
  int32_t NoOfInitTrees = 10;
  int32_t SearchLevel = 3;
  int32_t MaxNoOfTrees = 100;
  uint64_t Seed = DefaultParsimonySeed;
};

// One parsimony tree of named sequences: the topology (root last), the
// taxon names and its length.
struct TTumivarTree {
  std::unique_ptr<TTreeData> Tree;
  std::vector<std::string> Names;
  int32_t Length = 0;
  TTumivarTree();
  ~TTumivarTree();
  TTumivarTree(TTumivarTree&&) noexcept;
  TTumivarTree& operator=(TTumivarTree&&) noexcept;
};

// The tree as a one-tree list for the tree window: rooted, the normal
// sample named "Normal".
std::unique_ptr<TTreeList> CloneTreeList(const TTumivarTree& Tree);

// Checks of the prepared SNV alignment before a run; raise EZovaError with
// code 4511 (no site, no informative site) or 4513 (fewer than four samples).
void CheckTumivarData(const std::vector<std::string>& Seqs);

// The parsimony tree of Seqs (at least three, one length) named Names.
TTumivarTree BuildTumivarMPTree(const std::vector<std::string>& Names, const std::vector<std::string>& Seqs,
                                const TTumivarSearchSettings& Search, const TCheckCancelFunc& CheckCancel);

// The most parsimonious state set of every node of Tree (taxa first, then
// internal nodes) at every site, as nucleotide letters in the order A, T, C,
// G; [node][site].
std::vector<std::vector<std::string>> AncestralStateSets(const TTumivarTree& Tree,
                                                         const std::vector<std::string>& Seqs);

// The most parsimonious genotype of every node of Tree over Seqs (taxa first,
// then internal nodes): per site the first letter of the node's state set in
// the order A, T, C, G; "?" where the set is empty.
std::vector<std::string> AncestralGenotypes(const TTumivarTree& Tree, const std::vector<std::string>& Seqs);

// Column-major genotype matrix (sites x genotypes): 0.5 where "T", else 0.
std::vector<double> GenotypeMatrix(const std::vector<std::string>& Genotypes, int32_t NoOfSites);

// Student's t probability of the cluster test: for each of A and B, with
// se = sqrt((1 - Mean) Mean / n), the one-tailed probability of
// |MeanA - MeanB| / se with n - 1 degrees of freedom; 0 when se is 0 or
// (1 - Mean) Mean is not above 0 (a mean outside 0..1 has no binomial error),
// or n is below 2.
void TestClu(double& P1, double& P2, const std::vector<double>& A, const std::vector<double>& B, double MeanA,
             double MeanB);

// The one-tailed probability that weights this large arise from a clone of
// mean weight 0 (t = mean / (sd / sqrt(n)), n - 1 degrees of freedom); 1 for
// fewer than two weights or a mean not above 0, 0 for equal positive weights.
double CloneWeightPValue(const std::vector<double>& Weights);

class TAnalysisInfo;

struct TTumivarResult {
  TTumivarTree CloneTree;
  // How the run showed its clone tree (the launcher's descriptor: the tree,
  // the clones' states, the search settings the caption names), so the tree
  // can be shown the same way again after its window closed; null for
  // results not made by a run.
  std::shared_ptr<const TAnalysisInfo> CloneTreeDisplay;
  // Final clones: the tree's taxon names (the normal sample "hg19") and genotypes.
  TCandidateClones Clones;
  // Own-format alignment text of the clones, "#Normal" first.
  std::vector<std::string> CloneSequences;
  std::unique_ptr<TTumorCloneFrequenciesList> Frequencies;
  int32_t Passes = 0;
};

class TTumivarInference {
 public:
  static constexpr int32_t MaxPasses = 10;

  TTumivarInference(const TTumorSampleProfileList& Profiles, const TTumivarOptions& Options,
                    const TTumivarSearchSettings& Search, std::string RunFolder);

  TCheckCancelFunc CheckCancel;
  // Progress lines of the run (stages, solver calls), for the run log.
  std::vector<std::string> Log;

  TTumivarResult Run();

  // ---- steps, public for their tests ----
  // Weights of every tumour on Genotypes: [tumour][genotype].
  std::vector<std::vector<double>> Regression(const std::vector<std::string>& Genotypes, const std::string& Label);
  // The SNV clusters of tumour t: per genotype whose weight there reaches
  // 0.02, the sites it carries that the tumour shows (observed frequency above
  // 0); a cluster of fewer than the option's minimum SNVs is left out.
  std::vector<TTumivarClusterClone> TumorClusters(int32_t Tumor, const std::vector<std::string>& Genotypes,
                                                  const std::vector<double>& Weights) const;
  const std::vector<std::vector<double>>& ObservedFrequencies() const { return FObserved; }
  // The decomposition's diagnostic files in the run folder, tumour t's
  // block appended (the files start again with tumour 0), for the run log:
  // "ExpFreqs2.txt" (expected frequency of every genotype and site, 0.5 x
  // weight where the genotype has "T" and its weight reaches 0.02, one per
  // line), "SL.txt" (per genotype and site " S<j>: <observed> Diff: <expected
  // - observed> Exp: <expected>", observed counted only where something is
  // expected), "PosSNVArray.txt", "NegSNVArray.txt" and "ZeroSNVArray.txt"
  // (the sites expected and observed above 0, observed below 0, observed 0;
  // the zero file puts a blank after each index) and "ExpArr.txt" (the
  // tumour's weights, without separators). Each tumour's block opens with
  // its label "T-<name>".
  void WriteDecompositionDiagnostics(int32_t Tumor, const std::vector<std::string>& Genotypes,
                                     const std::vector<double>& Weights) const;

 private:
  bool Cancelled(int32_t Percent);
  std::vector<double> SolveFiles(const std::string& GenotypeFile, const std::string& FrequencyFile, int32_t Rows,
                                 int32_t Cols);
  void BuildTreeAndCandidates(const std::vector<std::string>& Names, const std::vector<std::string>& Seqs);
  void NewTreeOnCandidates();
  bool DecompositionPass();
  void PruneCandidates(const std::vector<std::vector<double>>& Weights);

  const TTumorSampleProfileList& FProfiles;
  TTumivarOptions FOptions;
  TTumivarSearchSettings FSearch;
  std::string FRunFolder;
  int32_t FNoOfTumors = 0;
  int32_t FNoOfSNVs = 0;
  std::vector<std::vector<double>> FObserved;  // [tumour][site]
  TCandidateClones FCandidates;
  TTumivarTree FTree;
  std::vector<std::string> FTreeSeqs;  // the sequences FTree was built on
};

}  // namespace zova
