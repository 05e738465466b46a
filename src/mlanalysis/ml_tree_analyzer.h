#pragma once
// TMLTreeAnalyzer: the one object of a maximum-likelihood analysis. It holds
// the aligned sequences, the substitution model, the current tree (InitTree)
// and the likelihood tree (MLTree) built from them, the results of model
// tests, the copies kept while a clock tree is made and the settings of the
// tree search. Its core builds and fits the likelihood tree (Initialize,
// Optimize, OptimizeBLens, OptimizeParams) and reports the fit
// (GetLogLikelihood, GetModelInfo). Further groups of operations (start
// trees, tree search, model tests, ancestral states, session block) are
// declared in their own commented sections below and defined in their own
// files.
//
// Indexing: tips 0 .. n-1 in the order of the sequences, internal nodes
// n .. 2n-2; sites from 1.
//
// Ownership: the analyzer owns Seqs, Model, InitTree, MLTree, NonClockTree,
// NonClockModel and ModelInfoList; MLTree refers to Seqs, InitTree and Model
// and is always freed first. SeqNames, ProgressDlg and BootTable are links.
// The worker thread that makes an analyzer hands it to the analysis
// descriptor, which owns it from then on; threads never free it.
//
// Threads: used by one worker at a time; after the worker ends, the
// user-interface thread. SetCancelled may come from any thread (atomic flag).
// The random generator belongs to this analysis alone, seeded with
// RandomSeed, never from the clock.
//
// Failure: a cancelled analysis raises EAbort at the next CheckAbort; errors
// of the likelihood tree and the model pass through unchanged. Every
// computing operation does nothing while InitTree is null.

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "common/date_time.h"
#include "common/dist_type.h"
#include "common/zova_consts.h"
#include "common/zova_thread.h"
#include "likelihood/gamma_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/model_info.h"
#include "mlanalysis/ml_ancestral_states.h"
#include "mlanalysis/ml_session_block.h"
#include "mlanalysis/model_candidates.h"
#include "mlanalysis/model_info_list.h"
#include "mlanalysis/model_selection_caption.h"
#include "platform/callbacks.h"

namespace zova {

class IRuntimeProgress;
class TStringList;
class TTreeData;
class TTreeList;

// The default search filter: 1 + 1e-12, so a node whose filter value is
// exactly 1 still passes.
inline constexpr long double DefaultMLSearchFilter = 1.000000000001L;
inline constexpr int32_t DefaultMLRandomSeed = 7777;
// The gain per turn that ends the light fit of a search's start tree: the
// sweeps move branch lengths anyway, and the final fit finishes the job.
inline constexpr long double SearchStartFitGain = 0.1L;
inline constexpr int32_t MLAnalyzerBlockVersion = 4;

// Fit criteria of a model with k free parameters and N observed characters.
// AICc = -2 lnL + 2k + 2k(k+1) / (N - k - 1); not a number when N <= k + 1,
// where the correction has no meaning. BIC = k ln(N) - 2 lnL; not a number
// for N < 1.
double ModelAICc(long double LnL, int64_t k, int64_t N);
double ModelBIC(long double LnL, int64_t k, int64_t N);
// Whether a record's AICc could be computed (the display shows "n/a" else).
bool AICcIsDefined(const TModelInfo& Info);

class TMLTreeAnalyzer : public TCancellable, public IMLAnalyzerInfo {
 public:
  // ---- Construction and copying (ml_tree_analyzer.cpp) ----
  // Takes ownership of all three (Tree may be null). A given tree gets
  // branch lengths and makes the analysis a user-tree one; given sequences
  // size SamplingTimes to one 0 each.
  TMLTreeAnalyzer(std::unique_ptr<TStringList> ASeqs, std::unique_ptr<TTreeData> Tree,
                  std::unique_ptr<TGammaRateVariationModel> AModel);
  ~TMLTreeAnalyzer() override;
  TMLTreeAnalyzer(const TMLTreeAnalyzer&) = delete;
  TMLTreeAnalyzer& operator=(const TMLTreeAnalyzer&) = delete;
  // Makes this analyzer an independent copy of Source: its data, trees,
  // model (of the source model's own class with all its parameters), the
  // likelihood tree (recomputed over the copied model from the source's
  // topology and branch lengths, so the same log likelihood), the model
  // results and the search settings. Not copied:
  // callbacks, progress window, Version, IsDoingTreeSearch, resample and
  // little-bootstrap settings, RandomSeed, scratch, InitBLenMethod, times.
  void Assign(const TMLTreeAnalyzer& Source);

  // ---- Data and settings (ml_tree_analyzer.cpp) ----
  TStringList* GetSeqs() const { return Seqs.get(); }
  TGammaRateVariationModel* GetModel() const { return Model.get(); }
  int32_t GetNoOfSeqs() const;
  bool GetIsInitialTree() const { return InitTree != nullptr; }
  bool GetIsUserSuppliedTree() const override { return FIsUserSuppliedTree; }
  int32_t GetAnalyzerVersion() const override { return Version; }
  TDistType GetInitialTreeDistType() const override { return InitialTreeDistType; }
  // LbsNoOfSites for a little-bootstrap replicate, else the length of the
  // first sequence (0 without sequences).
  int32_t GetNoOfSites() const;
  int32_t GetNoOfThreadsToUse() const { return FNoOfThreadsToUse; }
  // The smaller of Value and the processor count; 0 or below is stored as
  // given. An existing likelihood tree takes the value at once.
  void SetNoOfThreadsToUse(int32_t Value);
  // The likelihood tree's iteration limit and gain threshold; 0 (and no
  // effect) without a likelihood tree.
  int32_t GetMaxIter() const;
  void SetMaxIter(int32_t Value);
  long double GetDeltaL() const;
  // The model's site-weight table (null without a model or table).
  const PArrayOfInt* GetFreqTable() const;
  void SetFreqTable(const PArrayOfInt* Value);
  // Distinct site configurations of the likelihood tree, or GetNoOfSites().
  int32_t GetNoOfConfs() const;
  // The likelihood tree's first log likelihood; raises without one.
  long double GetDevInitialLogLikelihood() const;
  void SetIsDoingTreeSearch(bool Value);
  void SetNeedsRootByOutgroup(bool Value) { NeedsRootByOutgroup = Value; }
  void SetIsLittleBootstrap(bool Value, int64_t NoOfSites) {
    IsLittleBootstrap = Value;
    LbsNoOfSites = NoOfSites;
  }
  // Takes Tree when it has GetNoOfSeqs() taxa: it becomes InitTree, gets
  // least-squares branch lengths and is loaded into an existing likelihood
  // tree. Returns false and leaves Tree with the caller otherwise.
  bool SetTreeData(std::unique_ptr<TTreeData>& Tree);
  // Copies the likelihood tree (topology, lengths, errors, coverage, lnL)
  // into Tree; nothing without a likelihood tree.
  void GetTreeData(TTreeData& Tree) const;
  // The Newick text of the time tree of the last clock tree; raises
  // EZovaError when no clock tree was made.
  std::string ChronoraToNewickString(const TStringList& Names, bool Option) const;
  // Withdrawn: always raises.
  [[noreturn]] void GetModelForInitialTree() const;

  // This analysis's own generator, for random addition orders of the start
  // trees; ReseedRandom starts it again from RandomSeed.
  std::mt19937& Random() { return FRandom; }
  void ReseedRandom() { FRandom.seed(static_cast<std::mt19937::result_type>(RandomSeed)); }

  // ---- Cancellation (ml_tree_analyzer.cpp) ----
  // Sets IsCancelled, which the likelihood tree polls as its own flag; any
  // thread may call it while the analyzer works (it touches nothing else).
  void SetCancelled(bool Value) override;
  // Sets IsCancelled only.
  void CancelSearch() { IsCancelled.store(true); }
  // While not cancelled, asks SubTaskCheckCancel(-999, "") and keeps its
  // answer; raises EAbort when cancelled.
  void CheckAbort();
  // Cancelled itself, or the run it searches for (RunStop) was stopped.
  bool StopAsked() const { return IsCancelled.load() || (RunStop && RunStop->load()); }

  // ---- Fitting and results (ml_analyzer_fit.cpp) ----
  // Builds the likelihood tree for InitTree when there is none and
  // initialises it from least-squares branch lengths.
  void Initialize();
  // Branch lengths and parameters together until convergence.
  void Optimize();
  // Branch lengths only; drops the non-clock copies, which no longer match.
  void OptimizeBLens();
  // Model parameters only.
  void OptimizeParams();
  // The likelihood tree's log likelihood; 0 without InitTree or MLTree.
  long double GetLogLikelihood() const override;
  // The fit record of the current model and tree: description, lnL, k =
  // 2n-3 branch lengths + the model's own parameters (+1 gamma, +1 invariant
  // sites, +19 for amino-acid +F), AICc and BIC over the model's observed
  // characters, and the rate matrix normalised to off-diagonal sum 1 with
  // rows summing to 0. Raises without a model.
  void GetModelInfo(TModelInfo& Info) const override;
  // Records of ModelInfoList whose BIC is above 0 (1e-12 tolerance).
  int32_t NumModelsEvaluated() const;
  // Removes the records whose BIC is not above 0, last to first; they are
  // freed with FreeThem, else handed back in list order.
  std::vector<std::unique_ptr<TModelInfo>> ClearUnevaluatedModels(bool FreeThem);

  // IMLAnalyzerInfo: the fitted models of the model tests.
  int32_t NumFittedModels() const override;
  const TModelInfo* FittedModel(int32_t Index) const override;

  // ---- Clock trees (ml_analyzer_clock.cpp) ----
  // The current tree made a clock tree into Tree: heights fitted by
  // likelihood under a global clock (FIsGlobalClock; reports "Optimizing
  // ML tree" through CheckCancel), else the engine's relative times. The
  // first call keeps the tree and model without a clock; CheckCancel serves
  // one clock tree and is cleared.
  void MakeClockTree(TTreeData& Tree, long double MaxRateRatio, const TStringList& Names);
  // The same, with the clock tree's text table into ExportList.
  void MakeClockTree(TTreeData& Tree, TStringList& ExportList, const TStringList& Names,
                     const std::vector<std::string>& NodeLabels, long double MaxRateRatio);
  // Back to the tree and model kept before the first clock tree (or an
  // optimisation of the current tree when none was kept).
  void MakeNonClockTree();
  // The relative time of every node of the last clock tree (empty before).
  std::vector<long double> GetVelocronTimes() const;
  // Anchors on per-node bounds (0 = none); raises "Failed to anchor the
  // divizezo due to invalid calibrations. ..." when they cannot be met.
  bool AnchorClockTree(TTreeData& Tree, std::vector<long double>& MinTimes, std::vector<long double>& MaxTimes,
                       long double MaxRateRatio);
  // The same, failure by the result only.
  bool AnchorExistingClockTree(TTreeData& Tree, std::vector<long double>& MinTimes,
                               std::vector<long double>& MaxTimes, long double MaxRateRatio);
  // The clock engine's tables of the last clock tree (relative, calibrated,
  // dated tips) and its NEXUS text (intervals lower bound first, with
  // standard errors, coverage and rates; calibrated times when
  // IsCalibrated). Raise "The analysis has no clock tree" before one.
  void GenerateClockTreeExport(TStringList& ExportList, const TStringList& Names,
                               const std::vector<std::string>& NodeLabels);
  void GenerateCalibratedClockTreeExport(TStringList& ExportList, const TStringList& Names,
                                         const std::vector<std::string>& NodeLabels,
                                         const std::vector<long double>& MinTimes,
                                         const std::vector<long double>& MaxTimes);
  void GenerateSampledTimesClockTreeExport(TStringList& ExportList, const TStringList& Names,
                                           const std::vector<std::string>& NodeLabels,
                                           const std::vector<long double>& SampleTimes);
  std::vector<std::string> GenerateNexusVelocronExport(const TStringList& Names, bool IsCalibrated);
  // Each node of the likelihood tree with its 1-based number and those of
  // its two descendants ("Node_<number>" for internal nodes), tab-separated.
  std::vector<std::string> GenerateNodeMap(const TStringList& Names) const;

  // ---- Branch lengths of a given topology (ml_analyzer_blens.cpp) ----
  // Method 1 approximate parsimony lengths, 2 least squares on the model's
  // p-distances (other values leave the lengths); then builds or reloads
  // the likelihood tree (not initialised). Nothing without InitTree.
  void ComputeInitialBLens(int32_t Method);
  // The same methods applied to the likelihood tree's own topology (0: the
  // method used last); the likelihood tree takes the new lengths. Nothing
  // without a likelihood tree.
  void InitializeBLens(int32_t Method);

  // ---- Ancestral states and site rates (ml_analyzer_ancestral.cpp) ----
  // Node indices are the likelihood tree's (tips 0 .. n-1, internal nodes
  // n .. 2n-2), sites 1 .. GetNoOfSites(). Every query but GetRate,
  // InitAncStateEst and MapNodeIndexToTreeDataIndex needs the likelihood
  // tree and raises EZovaError without one. The answer false (the root, an
  // unknown tip, a site without data, an index outside the tree) still fills
  // the records with the state names and probability 0, except at the root,
  // for which nothing is defined. Each query recomputes the site's
  // conditional likelihoods: one query at a time per analyzer.
  // Posterior of each gamma category, then of the invariant class; Probs is
  // grown to NoOfRates + 1 entries when shorter.
  bool GetProbOfRateCategoryAtSite(int32_t Site, std::vector<long double>& Probs);
  // The most probable class (the lower on ties); NoOfRates means invariant.
  int32_t GetMLRateCategoryAtSite(int32_t Site);
  // The mean rate of that class (0 for the invariant class).
  long double GetMLRateAtSite(int32_t Site);
  // The model's mean rate of a category (0 outside them or without a model).
  long double GetRate(int32_t Category) const;
  // Called once the likelihood tree has been rebuilt; nothing to prepare.
  void InitAncStateEst() {}
  // Marginal posteriors in the likelihood tree's state order.
  bool GetAncStateProbNotSorted(int32_t NodeIndex, int32_t Site, TAncStateRecArray& Probs);
  // "Name=Prob" lines (6 decimals), most probable first.
  bool GetAncStateProb(int32_t NodeIndex, int32_t Site, TStringList& List);
  // The records most probable first into Probs[0 ..], which must hold the
  // model's number of states (not resized). Each index is taken as its lower
  // four bytes.
  bool GetAncStateProb(int64_t NodeIndex, int64_t Site, TAncStateRecArray& Probs);
  // What GetAncStateProb(i, Site, ...) gives, for every node i at once (one
  // pass over the site instead of one per node): each node's records most
  // probable first, and whether it had an answer. Site outside the data
  // gives every node zeros and false.
  void GetAncStateProbsOfSite(int32_t Site, std::vector<TAncStateRecArray>& Probs, std::vector<uint8_t>& Answered);
  // The records in alphabetical state order; Probs must hold them all.
  bool GetAncStateProbAlphabetical(int32_t NodeIndex, int32_t Site, TAncStateRecArray& Probs);
  // Expected state probabilities as lines (10 decimals), most probable first.
  bool GetExpectedStateProb(int32_t NodeIndex, int32_t Site, TStringList& List);
  // The same as 4 or 20 records in alphabetical order (all 0 on false).
  TAncStateRecArray GetExpectedStateProb(int32_t NodeIndex, int32_t Site);
  // The lines sorted by state name; true whenever there are lines.
  bool GetExpectedStateProbAlphabetical(int32_t NodeIndex, int32_t Site, TStringList& List);
  // One alphabetical record array per site, entry 0 for site 1.
  TAncStateRecArrayArray GetExpectedStateProbArray(int32_t NodeIndex);
  // The most probable sequence of every internal node: entry k for node
  // n + k ("-" where there is no answer, so all "-" for the root); the last
  // entry keeps node index -1 and an empty sequence.
  TAncestralSeqArray GetAllAncSeqs();
  // Hands the expected probabilities (A, C, G, T) of every site of every tip
  // to Update. Nucleotide data only: raises "Application Error: invalid
  // data type specified for GetAllAncStates" otherwise.
  void GetLivingSeqsExpectProbs(const TTipStateProbsSink& Update);
  // Position in TTreeData's numbering: internal node k gives k - n, tip k
  // gives k + n - 1. Needs only the sequences.
  int32_t MapNodeIndexToTreeDataIndex(int32_t NodeIndex) const;
  // "parent_of_%d_and_%d" with the 1-based numbers of the two descendants;
  // empty for a tip.
  std::string CoordsName(int32_t NodeIndex) const;

  // ---- Session block and state dump (ml_analyzer_session.cpp) ----
  // Appends the block (layout in ml_session_block.h). Raises EZovaError,
  // writing nothing, without a likelihood tree or for a model class that a
  // reader could not make again.
  void WriteToFile(std::ostream& F) const;
  // Reads a block and replaces the sequences, model, likelihood tree (built
  // and computed, no optimisation; the stored log likelihood replaces the
  // computed one), initial tree, sampling times, clock values and the
  // stored settings. OutgroupFlags (one per taxon, or empty) mark the
  // outgroup. Returns true; a damaged block raises and changes nothing.
  bool ReadFromFile(std::istream& F, int32_t SessionVersion, bool RealsAreExtended, const TBoolArray& OutgroupFlags);
  // Brings the analyzer into the state a session load gives: the block is
  // written and read straight back, which roots the likelihood tree anew on
  // the longest tip branch of the fitted lengths, so what a window saves
  // reads back as the same tree and saves again as the same bytes. Nothing
  // when that state is already there (after a read, or a first call); an
  // analyzer that cannot be stored stays as it is. This rebuilds the
  // likelihood tree: on large data the worker that made the analyzer does
  // it, not the user-interface thread.
  void NormalizeForSession(const TBoolArray& OutgroupFlags);
  bool SessionNormalized() const { return FSessionNormalized; }
  // The developer dump of the analyzer, one item per line.
  std::unique_ptr<TStringList> StateToStringList(const std::string& Comment) const;
  // The clock-tree values that sessions store with the likelihood tree.
  TVelocronSessionValues ClockSessionValues;

  // ---- Start trees (ml_analyzer_initial_trees.cpp, ml_analyzer_parsimony_trees.cpp) ----
  // Makes the start tree InitTree (created when absent, then overwritten) for
  // an initial-tree option: 0 neighbor-joining, 1 BioNJ, 2 minimum evolution
  // (each on p-distances of a copy of the model, with its site weights; pairs
  // scanned in random order on a resample), 3 the best of ten parallel
  // random-addition parsimony searches whose orders come from Random()
  // reseeded with RandomSeed, 4 the NJ or the parsimony tree, whichever has
  // the higher log likelihood after branch-length optimisation (NJ on a tie).
  // Sets NoOfInfoSites, InitBLenMethod and, for distance trees,
  // InitialTreeDistType; leaves MLTree alone. Raises EZovaError for 5 (a user
  // tree), 6 (MakeParsimonyTrees makes those) and unknown codes before
  // anything changes; a search's failure passes through; a cancelled
  // analysis stops the searches and raises EAbort.
  void MakeInitialTree(int32_t Option);
  // A new neighbor-joining tree over all sequences on the p-distances of a
  // throw-away TN93 (IsNucleotide) or JTT model without site weights, pairs
  // scanned in index order; for model selection and little-bootstrap
  // parameters. Owned by the caller.
  std::unique_ptr<TTreeData> MakeNJTreeForModelTestOrLBSParamsEstimation(bool IsNucleotide) const;
  // Distinct parsimony trees for the multi-start search, appended to Trees
  // (TMPMLTreeData with approximate parsimony lengths, SumOfBranchLengths,
  // TreeLength and InitialLogLikelihood): ten-start SPR searches one after
  // another, duplicates discarded, until NumTrees are found, the mean
  // Robinson-Foulds distance has stopped changing, max(2 NumTrees, 100)
  // searches were made or NumTrees duplicates were met. Each step is logged
  // with a time stamp in Log. Returns "<k> random order MP trees were
  // generated.". Refuses a model with site weights; SubTaskCheckCancel
  // answering true raises EAbort ("user cancelled"), the trees found so far
  // staying in Trees. NumTrees below 1 makes no tree.
  std::string MakeParsimonyTrees(int32_t NumTrees, TTreeList& Trees, TStringList& Log);
  // The number of parsimony-informative sites of Seqs: NoOfInfoSites, counted
  // first when no start tree has counted it (an analyzer made with a tree),
  // so the choice between parsimony and least-squares branch lengths sees
  // the real number.
  int32_t GetNoOfInfoSites();

  // ---- Model selection (ml_analyzer_model_test.cpp) ----
  // Fits every candidate on one fixed tree through the worker pool and puts
  // one record per candidate, at its index, into ModelInfoList. The tree is a
  // copy of InitTree when there is one, else the neighbor-joining tree for
  // model tests of the data type. The first forms run the standard 24
  // nucleotide or 64 amino-acid candidates (G = FNoOfRates categories). The
  // second forms run Models (at least one): with CallerKeepsModels the caller
  // keeps them (alive, registered nowhere afterwards), else the analyzer
  // takes them over and frees them. With UsesBootTable every candidate gets
  // BootTable and BootTableNoOfSites first. While the pool runs it is
  // ProgressDlg's thread; the thread registered before is registered again
  // afterwards. IsCancelled tells whether the run was stopped. Raises EAbort
  // "model selection analysis cancelled" for a stopped run (also when a fit
  // failed as well) and EZovaError with the pool's log for a failed one; on
  // success reports 100 and "Finishing model test" to CheckCancel. A
  // candidate that cannot be fitted to the data (EModelNotApplicable) has
  // no record in ModelInfoList (the later ones move up) and is named, with
  // its reason, in ModelsNotApplicable, after any earlier run's.
  void TestDNAModels(int32_t NumThreads);
  void TestDNAModels(bool CallerKeepsModels, const TGammaRateVariationModelArray& Models, int32_t NumThreads);
  void TestProteinModels(int32_t NumThreads);
  void TestProteinModels(bool CallerKeepsModels, const TGammaRateVariationModelArray& Models, int32_t NumThreads);

  // ---- Tree search (ml_analyzer_search.cpp) ----
  // The filter value of every internal node of the likelihood tree (the
  // parsimony consistency of the split above it) into SearchFilterValues,
  // indexed by node index; tips get 0. Nothing without a likelihood tree.
  void ResetSearchFilter();
  // Before a search: the start tree (MakeInitialTree when asked or when
  // there is none, else least-squares lengths for InitTree), the likelihood
  // tree over it, rooted on the longest tip branch (lowest index on ties),
  // initialised and optimised. CheckCancel must be set. False when
  // CheckCancel asks to stop (possibly before the likelihood tree exists) or
  // the optimisation reports a stop. A light fit (for a search whose result
  // is fitted fully afterwards) ends once a turn gains less than
  // SearchStartFitGain.
  bool PrepareSearchMLTree(bool MakeNewInitialTree, bool LightFit = false);
  // Runs a TMLTreeSearchThread on this analyzer and waits for it; true
  // unless it was cancelled. Progress is this analyzer's ProgressDlg, or
  // Progress when given (one of them must carry the analysis descriptor).
  // Raises the thread's log text when it failed; running out of memory
  // raises the program's out-of-memory message. The callbacks the thread
  // installed are given back before it is freed.
  // Threads above 0 replaces the analysis's thread count for this search.
  bool SearchMLTree(bool NewInitialTree, bool IsReplicate, IRuntimeProgress* Progress, int32_t Threads = 0);
  // Frees the likelihood tree (clearing its sub-task callback) and builds a
  // new one from InitTree (Initialize).
  void ResetMLTree();
  std::vector<double> SearchFilterValues;

  // ---- Fields ----
  const TStringList* SeqNames = nullptr;  // taxon names; a link (owned only after Assign)
  std::string OptimizeMessage = "Optimizing tree";
  TCheckCancelFunc CheckCancel;
  TCheckCancelFunc SubTaskCheckCancel;
  TSendMessageProc RemoveRunStatusProc;
  IRuntimeProgress* ProgressDlg = nullptr;
  std::unique_ptr<TTreeData> InitTree;
  std::unique_ptr<TMLTree> MLTree;
  std::unique_ptr<TStringList> Seqs;
  std::unique_ptr<TModelInfoList> ModelInfoList;
  // The model-selection candidates left out as not applicable to the data.
  std::vector<TModelLeftOut> ModelsNotApplicable;
  std::unique_ptr<TTreeData> NonClockTree;
  std::unique_ptr<TGammaRateVariationModel> NonClockModel;
  long double SearchFilter = DefaultMLSearchFilter;
  int32_t InitialTreeOption = 4;
  ArrayOfExtended SamplingTimes;
  TDistType InitialTreeDistType = gdNone;
  int32_t Version = MLAnalyzerBlockVersion;
  bool IsDoingTreeSearch = true;
  bool UsesBootTable = false;
  std::unique_ptr<TGammaRateVariationModel> Model;
  bool NeedsRootByOutgroup = false;
  bool RootOptimizedTree = false;
  int32_t FNoOfThreadsToUse = 1;
  int32_t FNoOfRates = 5;
  int32_t BootTableNoOfSites = 0;
  int32_t FSearchLevel = 2;
  int32_t NoOfInfoSites = 0;
  bool FIsGlobalClock = false;
  int32_t FGlobalClockLevel = 2;
  int32_t NoOfClockOTUs = 0;
  bool FIsUserSuppliedTree = false;
  std::atomic<bool> IsCancelled{false};
  // A replicate's copy: the stop flag of the run it searches for (the
  // bootstrap thread's), which outlives the copy. Its searches take that
  // stop at their next step as they take their own cancel. Not copied.
  const std::atomic<bool>* RunStop = nullptr;
  bool IsLittleBootstrap = false;
  int64_t LbsNoOfSites = 0;
  int32_t RandomSeed = DefaultMLRandomSeed;
  std::vector<TAncStateRec*> AncStateSortList;  // scratch of the ancestral-state queries
  TAncStateRecArray AncStateRecs;
  int32_t InitBLenMethod = 0;
  TRunStatusProc RunStatusProc;
  const PArrayOfInt* BootTable = nullptr;
  TDateTime StartTime = 0;
  TDateTime EndTime = 0;

 private:
  // Rebuilds the likelihood tree's clock engine from ClockSessionValues
  // over Tree (nothing when they hold no clock tree of this size).
  void RestoreClockTree(const TTreeData& Tree);
  // Builds the likelihood tree over Seqs, InitTree and Model (site patterns
  // with weights for resamples and little-bootstrap replicates).
  std::unique_ptr<TMLTree> NewMLTree() const;
  // The least-squares or parsimony lengths of Tree (the two methods of
  // ComputeInitialBLens).
  void ApplyInitialBLens(TTreeData& Tree, int32_t Method);
  // The rows a parsimony count of the sites reads: under the model's site
  // weights each column as often as its weight (none at 0), so that a
  // resample counts alike as its full weighted alignment or as its distinct
  // weighted columns; the sequences themselves without weights.
  std::vector<std::string> WeightedParsimonyRows() const;

  std::unique_ptr<TStringList> FOwnedSeqNames;  // the names a copy made by Assign keeps
  bool FSessionNormalized = false;
  std::mt19937 FRandom{static_cast<std::mt19937::result_type>(DefaultMLRandomSeed)};
};

}  // namespace zova
