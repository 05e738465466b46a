#pragma once
// TSubstitutionModel: the base of every substitution model. It holds what all
// models share (data type, states and their equilibrium frequencies, rate
// categories with their mean rates, the proportion of invariant sites, site
// weights and the site-coverage rule), takes starting values from aligned
// sequences, computes p-distances, fills a branch's transition matrices for
// every rate category, and carries the Newton step on the invariant
// proportion. Transition probabilities and a model's own parameter
// optimisation are left to the concrete models.
//
// States: nucleotides A 0, T 1, C 2, G 3 (U counts as T); amino acids in the
// order A R N D C Q E G H I L K M F P S T W Y V. Sequences are a TStringList of
// aligned strings; sites are numbered from 1 to the length of the first
// string, and per-site arrays keep entry 0 unused. A site beyond the end of a
// shorter string holds no residue. Site weights (bootstrap frequencies) are
// indexed by site from 1 and belong to the caller.
//
// Parameters are long double. The likelihood tree takes its transition
// matrices as flat doubles through ComputeProbOfNode: NoOfRates() blocks of
// NoOfStates() x NoOfStates() values, row-major, row = state at the start.
//
// A model is used by one thread at a time (it keeps scratch matrices);
// threads that compute in parallel work on copies. SetCancelled may come from
// another thread: the next CheckAbort then raises the silent EAbort.
// Data that allow no estimate (no unambiguous residue, no site at all) raise
// EZovaError naming the problem; data the model cannot describe at all (one
// base alone, +I without a variable site) raise EModelNotApplicable.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/distance_matrix.h"
#include "common/errors.h"
#include "common/zova_consts.h"
#include "common/zova_thread.h"
#include "likelihood/matrix_functions.h"
#include "platform/callbacks.h"

namespace zova {

class ILikelihoodTree;
class TStringList;

enum class TSeqDataType : uint8_t { DNA = 0, Protein = 1 };

// Site codes: a state (0 or more), or one of these.
inline constexpr int32_t SiteCodeVariable = -1;  // FSiteState: two states differ
inline constexpr int32_t SiteCodeGap = -2;       // "-"
inline constexpr int32_t SiteCodeOther = -3;     // N, ?, ambiguity codes, X, ...

// The code of an upper- or lower-case character for the data type.
int32_t SeqCharCode(TSeqDataType DataType, char C);

// A model that cannot be fitted to the data at all, whatever the tree:
// under it some site has no likelihood (a letter allowing only states of
// frequency 0), or nothing changes (one base alone), or (with +I) no site
// shows the difference an invariant proportion is estimated from. Raised
// before any fit, with a message naming what in the data rules the model
// out; model selection leaves such a candidate out and says why, every
// other analysis shows the message.
class EModelNotApplicable : public EZovaError {
 public:
  using EZovaError::EZovaError;
};

// Raises EModelNotApplicable, naming the bases missing, when nucleotide
// frequencies Freq (A, T, C, G) taken from the data hold one base alone:
// nothing changes, so neither a substitution process nor invariant sites
// can be fitted.
void RequireTwoBases(const PArrayOfExtended& Freq);

// Why no likelihood of Seqs (aligned strings of DataType) can be above 0
// under frequencies Freq (in the states' order): the letters whose states
// (a base, an ambiguity code's bases, an amino acid) all have frequency 0,
// the sites holding them and those states, as one message; empty when
// every site is possible. Sites of weight 0 in Weights (indexed by site
// from 1; null: every site weighs 1) do not count; gaps, N, ? and other
// letters that allow every state are always possible.
std::string ImpossibleSitesText(const TStringList& Seqs, TSeqDataType DataType, const PArrayOfExtended& Freq,
                                const PArrayOfInt* Weights);
// Raises EModelNotApplicable with that message when it is not empty.
void RequirePossibleSites(const TStringList& Seqs, TSeqDataType DataType, const PArrayOfExtended& Freq,
                          const PArrayOfInt* Weights);

// [Blocks][Size][Size] counts; with the HKY pair tables Blocks is the number
// of sequences and Size 4.
using TArrayOfLongint3D = std::vector<std::vector<std::vector<int32_t>>>;
using PArrayOfLongint3D = TArrayOfLongint3D;
void CreateArrayOfLongint3D(PArrayOfLongint3D& A, int32_t Blocks, int32_t Size);
void DestroyArrayOfLongint3D(PArrayOfLongint3D& A, int32_t Blocks, int32_t Size);

class TSubstitutionModel : public TCancellable {
 public:
  // NoOfRates categories (1 when 0 or less), all of rate 1. Raises EZovaError
  // above 100 categories.
  TSubstitutionModel(bool UseInvar, int32_t NoOfRates);
  ~TSubstitutionModel() override = default;
  TSubstitutionModel(const TSubstitutionModel&) = delete;
  TSubstitutionModel& operator=(const TSubstitutionModel&) = delete;

  // ---- Virtual operations ----
  void SetCancelled(bool Value) override { FCancelled.store(Value, std::memory_order_relaxed); }
  // Frequencies, site counts and the starting invariant proportion.
  virtual void SetParamsFromSeqs(const TStringList& Seqs);
  virtual void OptimizeParameters(ILikelihoodTree& Tree, const TCheckCancelFunc& CheckCancel) = 0;
  // Fills the NoOfStates x NoOfStates matrix P (allocated by the caller) with
  // the transition probabilities for expected distance b.
  virtual void ComputeProb(PMatrixOfExtended& P, long double b) = 0;
  // The same as NoOfStates x NoOfStates row-major doubles.
  virtual void ComputeProbFlat(double* P, long double b);

  // ---- Site weights, frequencies, rates ----
  // p: weights indexed by site from 1 (entry 0 unused), or null for weight 1
  // everywhere. Not owned; must outlive its use. A table shorter than the
  // sequences raises EZovaError when it is used.
  void SetBootTable(const PArrayOfInt* p) { FBootTable = p; }
  const PArrayOfInt* BootTable() const { return FBootTable; }
  long double GetFreq(int32_t i) const { return FFreq[static_cast<size_t>(i)]; }
  // 0 outside 0 .. NoOfRates - 1.
  long double GetRate(int32_t i) const { return (i < 0 || i >= FNoOfRates) ? 0.0L : FRate[static_cast<size_t>(i)]; }
  const PArrayOfExtended& Freqs() const { return FFreq; }
  const PArrayOfExtended& Rates() const { return FRate; }

  // Fills Prob (NoOfRates() blocks of NoOfStates()^2 doubles) with the
  // matrices of every rate category for branch length b: category k gets
  // the distance b * rate_k / (1 - invariant proportion).
  void ComputeProbOfNode(std::span<double> Prob, long double b);
  // True when ComputeProbOfNode may run on several threads at once (for
  // distinct outputs, the model unchanged): it then writes nothing but
  // Prob. Models that keep scratch in their matrix routines answer false.
  virtual bool ReentrantProbOfNode() const { return false; }

  // ---- Starting values from sequences ----
  // The greedy nearest-neighbour chain of the sequences, starting at 0
  // (differences counted with the site weights).
  void SortSeqs(const TStringList& Seqs, std::vector<int32_t>& Order) const;
  // Frequencies, site states and counts, FInvar (with +I), and the moment
  // statistics of the gamma estimate. NumPairs, when given, is sized
  // [sequences][states][states] and receives the weighted neighbour pairs by
  // chain position. Raises EZovaError for sequences without any site, a
  // weight table shorter than the sequences, no unambiguous residue at a
  // used site, and EModelNotApplicable (with +I) for no site where three or
  // more compared sequences show a difference.
  void GetParamsFromSeqs(const TStringList& Seqs, PArrayOfLongint3D* NumPairs, long double& Sum1, long double& Sum2,
                         int64_t& N1, int64_t& N2);
  // Threads the steps of setting up over the sequences may use (the estimate from them, GetParamsFromSeqs, with the
  // sites' coverage; a likelihood tree's coding of its tips and hashing of its columns): 1 unless raised by a caller
  // that has the processors to itself (workers that each fit a model leave it at 1). The results do not depend on it.
  void SetSetupThreads(int32_t Threads) { FSetupThreads = std::max(1, Threads); }
  int32_t SetupThreads() const { return FSetupThreads; }
  // Of those, the threads worth starting for a setup step over this many
  // residues.
  int32_t SetupThreadsFor(int64_t Residues) const;
  // One guarded Newton step on the invariant proportion (nothing without +I
  // or constant sites); a step that lowers the likelihood is undone.
  void IterateInvarParameter(ILikelihoodTree& Tree);
  // The counts and site states of Seqs (under the weight table), as
  // GetParamsFromSeqs makes them, without any estimate: the frequencies and
  // every other parameter keep their values, the invariant proportion at
  // most the share of constant sites. For a resample that cannot support
  // estimates of its own (a bootstrap replicate of one base, or without a
  // variable site), which keeps those of the data it was drawn from. Raises
  // as GetParamsFromSeqs does for sequences without sites, a weight table
  // shorter than them or no unambiguous residue.
  void CountSitesKeepingEstimates(const TStringList& Seqs);

  // ---- Site coverage ----
  // A site counts with its weight when a weight table is set, so that a
  // resample given as its distinct weighted columns counts as the same
  // resample given as every column with its weight.
  void SetSiteCover(const TStringList& Seqs);
  // The threshold c maximising c x (sites covered by at least c sequences)
  // among levels reached by at least half of the sites (ties: larger c).
  int32_t OptimumSiteCoverage(const TStringList& Seqs);
  // Sites covered by at least SiteCoverage() sequences.
  int32_t EffectiveNoOfSites(const TStringList& Seqs);
  // Mean share of the sequences covering those sites.
  double SeqCoverageRate(const TStringList& Seqs);
  // The sites the first L columns stand for: their summed weights, L
  // without a weight table. Raises for a table shorter than L.
  int64_t WeightedNoOfSites(int64_t L) const;

  // p-distances of all pairs into D (allocated for at least the number of
  // sequences): weighted mismatches over comparable sites; -1 for a pair
  // without any. True when every pair has at least 10 comparable sites.
  bool ComputePDistanceMatrix(const TStringList& Seqs, PDistanceMatrix& D);

  // Raises EAbort when the model was cancelled.
  void CheckAbort() const {
    if (FCancelled.load(std::memory_order_relaxed)) throw EAbort();
  }

  // ---- Fields read by the likelihood tree and the analyses ----
  TSeqDataType SeqDataType() const { return FSeqDataType; }
  int32_t NoOfStates() const { return FNoOfStates; }
  int32_t NoOfRates() const { return FNoOfRates; }
  bool UseInvar() const { return FUseInvar; }
  long double Invar() const { return FInvar; }
  void SetInvar(long double Value) { FInvar = Value; }
  // Columns of the sequences of the last estimate, and the sites they stand
  // for (their summed weights).
  int64_t NoOfSites() const { return FNoOfSites; }
  int64_t NoOfWeightedSites() const { return FNoOfWeightedSites; }
  int64_t OrigNoOfSites() const { return FOrigNoOfSites; }
  void SetOrigNoOfSites(int64_t Value) { FOrigNoOfSites = Value; }
  int64_t NoOfSamples() const { return FNoOfSamples; }
  int64_t NoOfCommonSites() const { return FNoOfCommonSites; }
  int32_t NoOfConstSites() const { return FNoOfConstSites; }
  int32_t NoOfGapSites() const { return FNoOfGapSites; }
  int32_t SiteCoverage() const { return FSiteCoverage; }
  const std::vector<int32_t>& SiteState() const { return FSiteState; }
  const std::vector<int32_t>& SiteCover() const { return FSiteCover; }
  bool ParamsInitialized() const { return FParamsInitialized; }
  long double DeltaL() const { return FDeltaL; }
  void SetDeltaL(long double Value) { FDeltaL = Value; }
  int32_t MaxIter() const { return FMaxIter; }
  void SetMaxIter(int32_t Value) { FMaxIter = Value; }
  bool Cancelled() const { return FCancelled.load(std::memory_order_relaxed); }
  void SetCheckCancel(TCheckCancelFunc Func) { FCheckCancel = std::move(Func); }

 protected:
  // The weight of site i (1 without a table). The table's length is checked
  // by the passes that use it.
  int32_t SiteWeight(int32_t i) const { return FBootTable ? (*FBootTable)[static_cast<size_t>(i)] : 1; }
  void CheckBootTable(int64_t NoOfSites) const;
  // What one chunk of sites adds to the estimate from the sequences.
  struct TSiteCounts {
    std::vector<int64_t> Count;  // residues of each state
    std::vector<int64_t> Pairs;  // [chain position][state][neighbour's state]
    int64_t Samples = 0, CommonSites = 0, ConstSites = 0, GapSites = 0, N1 = 0, N2 = 0;
  };
  // Sites First..Last in chain Order: Out's counts, each site's state, and
  // for a site compared among three or more sequences that differ, the
  // neighbour pairs compared and differing (else both stay 0).
  void CountSites(const TStringList& Seqs, const std::vector<int32_t>& Order, int64_t First, int64_t Last,
                  bool WithPairs, TSiteCounts& Out, std::vector<int32_t>& Compared, std::vector<int32_t>& Differing);
  // Sets the state count and sizes the frequency array (1/n each).
  void SetNoOfStates(int32_t n);
  void Progress(int32_t Percent, const std::string& Status) const {
    if (FCheckCancel) FCheckCancel(Percent, Status);
  }

  int32_t FSetupThreads = 1;
  long double FDeltaL = 1e-5L;
  int32_t FMaxIter = 20;
  std::vector<int32_t> FSiteState;
  std::atomic<bool> FCancelled{false};
  int64_t FOrigNoOfSites = 0;
  std::vector<int32_t> FSiteCover;
  int32_t FNoOfRates = 1;
  int32_t FNoOfStates = 0;
  PArrayOfExtended FRate;
  PArrayOfExtended FFreq;
  TSeqDataType FSeqDataType = TSeqDataType::DNA;
  bool FUseInvar = false;
  long double FInvar = 0.0L;
  int32_t FNoOfConstSites = 0;
  int32_t FSiteCoverage = 0;
  int32_t FNoOfGapSites = 0;
  const PArrayOfInt* FBootTable = nullptr;
  int64_t FNoOfSites = 0;
  int64_t FNoOfWeightedSites = 0;
  int64_t FNoOfSamples = 0;
  int64_t FNoOfCommonSites = 0;
  bool FParamsInitialized = false;
  TCheckCancelFunc FCheckCancel;

  // The n blocks of ComputeProbOfNode for distances t[0 .. n-1] straight in
  // double; false (the default) sends each block through ComputeProb.
  // Models whose matrices come from an eigen decomposition answer here, at a
  // fraction of the extended route's cost.
  virtual bool ComputeProbBlocks(double* /*P*/, const long double* /*t*/, int32_t /*n*/) { return false; }

  // Scratch for ComputeProbFlat and the composite likelihoods.
  PMatrixOfExtended FScratch;
};

}  // namespace zova
