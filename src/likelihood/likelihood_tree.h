#pragma once
// TMLTree: the likelihood tree. A fixed rooted bifurcating topology over n
// aligned sequences with branch lengths and one substitution model; it
// compresses sites into configurations per node, computes conditional
// likelihoods and the log likelihood, optimises branch lengths and (through
// the model) model parameters, reroots, and answers per-site questions (rate
// categories, ancestral states).
//
// Nodes: Node[0 .. n-1] are the tips in sequence order, Node[n .. 2n-2] the
// internal nodes; Node[2n-1] stays null. Sites are numbered from 1. The
// tree keeps the sites in an order of its own (TreeSite): columns alike lie
// together, so that a part of the sites shows fewer configurations. Every
// per-site question takes the alignment's site; per-site arrays of the nodes
// are in the tree's order.
// Ownership: the tree owns its nodes and ConfCount / ConfWeight; it does not
// own Seqs or Model (the caller frees them after the tree). A copy made by
// Assign owns its own copies of both.
//
// Numerics: model parameters and branch lengths are long double; the
// conditional likelihoods are double with per-configuration scaling by 2^256
// (see cond_likelihood_kernels.h). A configuration whose likelihood is
// exactly 0 (for instance conflicting tips joined by branches of length 0)
// counts as an underflow.
//
// Threads: one coordinating thread at a time. With NoOfThreads > 1 the
// site-configuration build, the conditional likelihoods and the log
// likelihood sums are split over a pool of worker threads that the tree
// starts when it first has work worth sharing and keeps while it lives; a
// job takes as many threads as its size pays for (SplitJob). Results are the
// same for any number of threads. A worker's failure is rethrown on the
// coordinating thread.
// SetCancelled may come from any thread; the next CheckAbort raises EAbort.
//
// Definitions by topic: likelihood_tree.cpp (construction, tree records,
// Initialize, memory), site_configs.cpp (configurations), cond_likelihood.cpp
// (conditional likelihoods and their pool), likelihood_tree_optimize.cpp (log
// likelihood and optimisation), ml_reroot.cpp (rerooting),
// likelihood_tree_sites.cpp (site rates and ancestral states),
// likelihood_tree_copy.cpp (copy and state dumps).

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/zova_thread.h"
#include "likelihood/cond_likelihood_kernels.h"
#include "likelihood/gamma_model.h"
#include "likelihood/likelihood_tree_link.h"
#include "likelihood/ml_tree_node.h"
#include "platform/callbacks.h"

namespace zova {

class TStringList;
class TTreeData;
class TComputeL0L1Thread;
class TVelocronComputer;

// One state of an ancestral or expected state distribution.
struct TAncStateRec {
  std::string Name;
  double Prob = 0.0;
};
using TAncStateRecArray = std::vector<TAncStateRec>;
using TAncStateRecArrayArray = std::vector<TAncStateRecArray>;
using TAncStateRecArrayArrayArray = std::vector<TAncStateRecArrayArray>;

// For each record its name and probability as "%s=%.2f ", concatenated.
std::string AncStatesStr(const TAncStateRecArray& States);

// A log likelihood summed over sites, checked: a site likelihood that is
// not a number (a model's probabilities that are not finite) makes the sum
// not a number, and is a fault of the program, never the penalty of an
// impossible site: it raises EZovaError.
long double CheckedLogLikelihood(long double Sum);
// The sum of the block sums Sums[1 .. Blocks] of a log likelihood, in
// order, checked.
long double AddLogLikelihoodBlocks(const double* Sums, int32_t Blocks);

// Model memory estimates: 4072 + 16 s + 28 k and 2.2 x (23332 + 8 s + 14 k).
int64_t GetApproximateSizeOfDNAModelInBytes(int32_t s, int32_t k);
int64_t GetApproximateSizeOfProteinModelInBytes(int32_t s, int32_t k);

// The internal nodes of v's clade (v included when internal), children
// before parents, appended to Out: each node's second child's clade first,
// or its first child's (the mirrored order) where FirstChildFirst.
void AppendPostOrder(TMLTreeNode* v, std::vector<TMLTreeNode*>& Out, bool FirstChildFirst = false);

// Splits a tree into clades for threads that each take whole clades:
// starting from the root, the clade of most work whose work exceeds MaxWork
// is split into its two children (its own node goes above the clades) until
// none exceeds it. With Threads above 0 only as many of those splits are
// kept as promise the least time when the clades and the nodes above them
// are items on Threads threads, an item waiting for those below it
// (Graham's bound: the work over Threads plus the longest chain of items);
// that time is returned (otherwise the whole tree's work). Order holds the
// internal nodes children before parents (the root last); Work(v) is v's
// own work. Clades receives the internal clade roots, most work first (tips
// need no work); Above[index] is set to 1 for the nodes above them (sized to
// the node count, 0 elsewhere).
double SplitIntoClades(const std::vector<TMLTreeNode*>& Order, const std::function<double(const TMLTreeNode*)>& Work,
                       double MaxWork, std::vector<TMLTreeNode*>& Clades, std::vector<char>& Above,
                       int32_t Threads = 0);

// The iteration limit of the fit after iteration j from its last two gains:
// j + ceil(Gain / (Gain1 - Gain)) (geometric extrapolation of shrinking
// gains); j itself, ending the iterations, when the gains do not shrink.
int32_t ExtrapolatedIterationLimit(int32_t j, long double Gain1, long double Gain);

// The gain still to come after gains PrevGain then Gain shrinking
// geometrically (Gain r / (1 - r), r = Gain / PrevGain); 0 when Gain is not
// positive, huge when the gains do not shrink.
long double RemainingGain(long double PrevGain, long double Gain);
// Turns of the full fit beyond 2 MaxIter, a guard against gains that never settle.
inline constexpr int32_t MaxExtraTurns = 50;

// The gain below which a fit's iterations end: |lnL| / 10^Digits within
// [1e-4, 1].
long double FitTolerance(long double lnL, int32_t Digits);

// Branch-length passes end when one gains less than the tolerance; this many
// at most, a guard against a gain that never settles.
inline constexpr int32_t MaxBLenPasses = 100;
// Passes per turn of the full fit, which alternates them with parameter rounds.
inline constexpr int32_t BLenPassesPerTurn = 2;

// The longest branch a fit gives (expected substitutions per site), as the
// peers bound theirs (IQ-TREE 2's default): where the likelihood still
// rises with a branch's length (a taxon of a few known letters, a site
// explained equally well by any length) the steps would double it without
// end. A fit starts from lengths above it cut to it; a branch evaluated as
// given is not changed.
inline constexpr long double MaxBranchLength = 10.0L;

class TMLTree : public TCancellable, public ILikelihoodTree {
 public:
  // ---- Construction (likelihood_tree.cpp) ----
  // Builds the nodes over Seqs (one string per taxon, equal lengths) in the
  // topology of Tree (same taxon order), roots on the longest tip branch,
  // codes the tips, and takes the model's parameters from the sequences when
  // it has none yet. Raises EZovaError for no sequences, unequal lengths, a
  // tree of another size or a model of another data type; nothing leaks.
  // OrigNoOfSites is the model's summed site weights (the columns without a
  // weight table).
  TMLTree(const TStringList& Seqs, const TTreeData& Tree, TGammaRateVariationModel& Model,
          bool NeedsRootedOnOutgroup = false);
  // For sequences of one column per site pattern: OrigNoOfSites is the full
  // data set's site count; the model's site weights give each column's count.
  static std::unique_ptr<TMLTree> CreateWithCompressedData(int32_t OrigNoOfSites, const TStringList& Seqs,
                                                           const TTreeData& Tree, TGammaRateVariationModel& Model,
                                                           bool NeedsRootedOnOutgroup = false);
  ~TMLTree() override;
  TMLTree(const TMLTree&) = delete;
  TMLTree& operator=(const TMLTree&) = delete;

  void SetCancelled(bool Value) override { FCancelled.store(Value, std::memory_order_relaxed); }
  // The tree's own flag, or its owner's flag linked with LinkCancelFlag.
  bool Cancelled() const {
    return FCancelled.load(std::memory_order_relaxed) ||
           (FOwnerCancelled && FOwnerCancelled->load(std::memory_order_relaxed));
  }
  // A flag of the tree's owner that stops the tree as its own does, so that
  // another thread can stop it by the owner's flag alone, never touching a
  // tree that the owner's thread may be replacing. The flag outlives the tree.
  void LinkCancelFlag(const std::atomic<bool>* Flag) { FOwnerCancelled = Flag; }

  // ILikelihoodTree: the stored log likelihood; a positive value raises
  // "log likelihood cannot be a positive value but got %.3e".
  long double LogLikelihood() const override { return FLogLikelihood; }
  void SetLogLikelihood(long double Value) override;
  void ResetProb() override;
  // Recomputes every internal node's L1 bottom-up and returns the log
  // likelihood without storing it.
  long double ResetL1() override;

  TGammaRateVariationModel& Model() const { return *FModel; }
  const TStringList& Seqs() const { return *FSeqs; }
  int32_t GetNoOfThreads() const { return NoOfThreads; }
  int32_t GetNoOfConfs() const { return Root->NoOfConfs1; }

  void ResetNodes();
  void InitNodeData(const TTreeData& Tree);
  // Branch lengths and errors of a tree of the same topology and numbering;
  // the last internal node's two branches become one on its second child.
  void SetBLens(const TTreeData& Tree);
  void SetDataCoverage(const TTreeData& Tree);
  void SetSizeDepth();
  // Writes topology, lengths, errors, coverage, lnL and outgroup flags.
  bool GetTreeData(TTreeData& Tree) const;
  int64_t GetApproximateSizeInBytes() const;
  void ResetProbOfNode(TMLTreeNode* Node);
  // Tries the shape without +I (and FInvar 0) when it fits better.
  void InitRateParams();
  // Raises EModelNotApplicable before any likelihood when a site of the
  // sequences has none under the model's frequencies (RequirePossibleSites).
  void Initialize(bool ParamsFromSeqs, bool SiteConfigs);
  // The same check on its own (construction and Initialize make it): once
  // for each set of frequencies and weights.
  void RequirePossibleSites();
  // The weighted count of root configurations whose likelihood is 0 on the
  // tree as it is (the kernels count each with a penalty instead of a
  // logarithm); computes the partials first.
  int64_t ImpossibleSiteWeight();
  // Raises EZovaError, counting them, when there are such configurations:
  // a sum that holds their penalty is never told as a fit.
  void RequireLikelySites();

  // ---- Site configurations (site_configs.cpp) ----
  // The tree's own number of alignment site Site (both 1-based), and the
  // alignment's site of the tree's site s.
  int32_t TreeSite(int32_t Site) const { return FTreeSiteOf[static_cast<size_t>(Site)]; }
  int32_t AlignmentSite(int32_t s) const { return FAlignmentSiteOf[static_cast<size_t>(s)]; }
  // The alignment's sites in the tree's order (entry 0 is 0), from the
  // tips' codes (Tips[t][s], sites 1..Sites): by the code most tips show
  // (the lowest of equal counts), then by the codes of the tips that show
  // another, tip by tip, the code most show counted as 0, then by site.
  // Columns of few changes from one state cluster, so each part of a
  // contiguous split sees fewer of their configurations, while every part
  // still gets columns of every kind.
  // On Threads threads.
  static std::vector<int32_t> SitesInTreeOrder(const std::vector<const int32_t*>& Tips, int32_t Sites,
                                               int32_t Threads = 1);
  // The tips' codes in the tree's order of the sites, on Threads threads
  // (reads nothing of the model: it may run beside the model's estimate).
  void InitOTUConfig(bool DNA, int32_t Threads);
  void InitSiteConfig();
  // Lower then upper configurations of all internal nodes (threaded), then
  // ConfCount and ConfWeight.
  void ResetSiteConfig();
  void ResetSiteConfig1OfNodeFast(TMLTreeNode* Node, bool AllocTables);
  // v's lower configurations over all sites into Out (per site; the first
  // sites into the thread's scratch), from its children's numbers over all
  // sites; the count returned.
  int32_t NumberLowerOverAllSites(const TMLTreeNode& v, int32_t* Out) const;
  // v's lower table for k configurations, their first sites from the
  // thread's scratch.
  void SetLowerTable(TMLTreeNode& v, int32_t k, bool AllocTables);
  // In parts, every lower table: numbered over all sites first, then the
  // parts' starts chosen among the blocks of root configurations so that the
  // part of most rows (its lower tables' and the root's) has the fewest, then
  // numbered part by part. False, nothing done, where the blocks are fewer
  // than the parts.
  bool NumberLowerInBalancedParts(const std::vector<TMLTreeNode*>& Inner);
  // The blocks of root configurations a part may start on, at most (evenly
  // spread over all where there are more).
  static constexpr int32_t MaxCutCandidates = 128;
  void ResetSiteConfig0OfNodeFast(TMLTreeNode* Node);
  // v's configurations part by part from its numbering over all sites
  // (Global[s], numbers 1..Count; ConfRep receives the first sites): conf1,
  // global1 and Spans1, the parts apart (SpreadParts); the last number
  // returned.
  int32_t NumberInParts(TMLTreeNode& v, const int32_t* Global, int32_t Count);
  // Moves part p's numbers of a table numbered part after part (Spans, no
  // gaps yet) on by p gaps of numbers that no site shows: FPartGap each, or
  // for a table of few rows at most its own size in all. Conf: per site;
  // First (its first sites) and Back (null or its numbers over all sites):
  // per number. Returns the table's last number.
  int32_t SpreadParts(std::vector<TRowSpan>& Spans, int32_t* Conf, std::vector<int32_t>& First,
                      std::vector<int32_t>* Back) const;
  void ResetGOfNode(TMLTreeNode* Node);

  // ---- Conditional likelihoods (cond_likelihood.cpp) ----
  // False when a computed configuration's likelihood is 0 in every state.
  bool ComputeL1OfNodeRange(TMLTreeNode* Node, int32_t First, int32_t Last);
  bool ComputeL0OfNodeRange(TMLTreeNode* Node, int32_t First, int32_t Last);
  bool ComputeL1OfNode(TMLTreeNode* Node);
  bool ComputeL0OfNode(TMLTreeNode* Node);
  // Starts the pool (NoOfThreads > 1; again when the count changed); jobs
  // start it themselves when they are worth sharing. StopL0L1Thread joins
  // its workers (the destructor does too).
  void StartL0L1Thread();
  void StopL0L1Thread();

  // ---- Log likelihood and optimisation (likelihood_tree_optimize.cpp) ----
  long double ComputeLogLikelihood();
  long double ComputeLogLikelihoodOfNode(TMLTreeNode* Node) {
    return ComputeLogLikelihoodOfNodeWithModel(Node, *FModel);
  }
  long double ComputeLogLikelihoodOfNodeWithModel(TMLTreeNode* Node, TGammaRateVariationModel& M);
  void ResetL0();
  void ResetL0OfNode(TMLTreeNode* Node);
  long double IterateBLenOfNode(TMLTreeNode* Node, long double lnL, long double delta);
  long double IterateBLenOfNodeWithModel(TMLTreeNode* Node, TGammaRateVariationModel& M, long double lnL,
                                         long double delta);
  // The passes start from lengths within MaxBranchLength (longer ones are
  // cut to it) and never leave it.
  bool FinalizeOptimizeAllBLens(const TCheckCancelFunc& CheckCancel, int32_t Progress, const std::string& Status);
  void OptimizeAllBLens(const TCheckCancelFunc& CheckCancel, int32_t Progress, const std::string& Status);
  void IterateAllBLens();
  // Cuts every branch longer than MaxBranchLength to it; when any was, the
  // matrices and the stored log likelihood follow. True when one was cut.
  bool BoundBranchLengths();
  // One Newton step on a common factor of every branch length (from the
  // log likelihoods at 1 +- min(deltaL, 0.01)), kept only when the log
  // likelihood does not fall, and never taking a branch past
  // MaxBranchLength; returns the factor applied (1: none).
  long double IterateTreeSize();
  // Steps until one gains less than deltaL or MaxIter steps; the variances
  // follow the lengths. The full fit takes this after each turn's passes.
  void OptimizeTreeSize();
  void OptimizeParameters();
  // The full fit; false when CheckCancel asked to stop. GainTolerance above
  // the tree's own tolerance (|lnL| / 10^deltaLDigits) ends the turns on
  // gains below it instead: a lighter fit for a tree that is refitted later
  // (a search's start tree). deltaL is the tree's own tolerance afterwards.
  // Resume: the model and lengths come from an earlier fit on these data, so
  // the rate parameters get no fresh start (no shape-only trial, no scan of
  // the invariant proportion). A fit that ends with a site of no likelihood
  // raises (RequireLikelySites) instead of returning.
  bool Optimize(const TCheckCancelFunc& CheckCancel, const std::string& Status, bool RestoreRoot,
                long double GainTolerance = 0.0L, bool Resume = false);
  void SubTaskProgress(int32_t Progress, const std::string& Status);
  void CheckAbort() const {
    if (Cancelled()) throw EAbort();
  }

  // ---- Rerooting (ml_reroot.cpp) ----
  void ChangeRoot(TMLTreeNode* X);
  void ChangeRootWithBalancedBLens(TMLTreeNode* X);
  void ChangeRootByOutgroup();
  void ChangeRootOnMidPoint();
  int32_t FlagOutgroupNodes();
  bool HasOutgroupInClade(const TMLTreeNode* X) const;
  void SetNeedsRootedOnOutgroup(bool Value) { NeedsRootedOnOutgroup = Value; }

  // ---- Clock trees (clock_tree.cpp) ----
  // Makes the tree a clock tree from Tree (its topology and lengths when it
  // differs from this tree): the divergence-time engine's relative times
  // (dated tips when SampleTimes sum above 0), then, with OptimizeHeights,
  // node heights and model parameters fitted by likelihood. Tree receives
  // the clock tree. Raises "Velocron analysis failed: ..." when the engine
  // fails, and as RequireLikelySites does when a site of the clock tree has
  // no likelihood; CheckCancel may end the height passes early. No branch of
  // fitted heights passes MaxBranchLength. Returns the tips counted by the
  // last height pass.
  int32_t MakeClockTree(TTreeData& Tree, bool OptimizeHeights, const TCheckCancelFunc& CheckCancel,
                        const std::vector<long double>& SampleTimes, long double MaxRateRatio);
  // One round over the heights: every node alone between its higher child
  // and its parent, then every node's clade scaled as one (at the root, all
  // heights by one factor); children first, parents first when Reverse.
  // Each move is a line maximum, so the likelihood never drops; delta is
  // the precision relative to a move's range. Returns the tips.
  int32_t IterateAllHeights(bool Reverse, long double delta);
  // The line maximum of one node's height; lnL follows the kept lengths.
  void IterateHeightOfNode(TMLTreeNode* Node, long double& lnL, long double delta);
  // The line maximum of one factor on the heights of a node's clade.
  void ScaleSubtreeOfNode(TMLTreeNode* Node, long double& lnL, long double delta);
  // Relative times of Tree anchored on per-node bounds (0 = none); false,
  // Tree unchanged, when the engine's run fails; raises "Invalid divergence
  // time constraints" for bounds that contradict each other.
  bool AnchorClockTree(TTreeData& Tree, std::vector<long double>& MinTimes, std::vector<long double>& MaxTimes,
                       long double MaxRateRatio);
  bool AnchorClockTree(std::vector<long double>& MinTimes, std::vector<long double>& MaxTimes);
  void MakeNonClockTree(const TTreeData& Tree);
  // The engine node's height; 0 before any clock tree.
  long double NodeHeight(int32_t Index) const;
  void SetPropagateConstraints(bool Value);
  // Handed to the engine for dated tips.
  std::vector<std::string> DatedTipsList;
  // The tree's divergence-time engine (made on first use).
  std::unique_ptr<TVelocronComputer> VelocronComputer;
  TVelocronComputer& Clock();

  // ---- Site rates and ancestral states (likelihood_tree_sites.cpp) ----
  // Every node's vectors of the tree's site s (TreeSite).
  void ResetL0L1OfSite(int32_t s, bool AllNodes);
  // Prob holds at least NoOfRates + 1 values; Prob[NoOfRates] is the
  // invariant class.
  bool GetProbOfRateCategoryAtSite(int32_t Site, std::vector<long double>& Prob);
  int32_t GetMLRateCategoryAtSite(int32_t Site);
  long double GetMLRateAtSite(int32_t Site);
  bool GetAncStateProb(int32_t NodeIndex, int32_t Site, TAncStateRecArray& States);
  // The same answer for every node at once, from one pass over the site:
  // States[i] and Answered[i] are what GetAncStateProb(i, Site) gives (the
  // root answers false with zeros). Both are sized to the node count.
  void GetAncStateProbsAtSite(int32_t Site, std::vector<TAncStateRecArray>& States, std::vector<uint8_t>& Answered);
  bool GetExpectedStateProb(int32_t NodeIndex, int32_t Site, TAncStateRecArray& States);

  // ---- Copy and dumps (likelihood_tree_copy.cpp) ----
  // Makes this tree (built over the same sequences) a copy of Source, with
  // its own copy of the sequences and of the model (of the model's class).
  void Assign(const TMLTree& Source);
  std::string DebugHeaderString() const;
  std::unique_ptr<TStringList> DebugStrings() const;
  bool ExportDebugStrings(const std::string&) const { return false; }
  std::string DescString() const;
  std::unique_ptr<TStringList> StateToStringList(const std::string& Comment) const;
  bool StateToFile(const std::string& FileName, const std::string& Comment) const;

  // ---- Fields ----
  long double InitialLogLikelihood = 0.0L;
  bool NeedsRootedOnOutgroup = false;
  int32_t OrigNoOfSites = 0;
  int32_t NoOfSeqs = 0;
  int32_t NoOfSites = 0;
  int32_t NoOfThreads = 1;
  // Site configurations are numbered part by part (PartStart), a part per
  // thread, when every part gets this many sites; else in as many parts as
  // get them (one: jobs share rows between threads in chunks). A part
  // numbers its own patterns, so parts cost rows: on Laurasiatherian (3,179
  // sites) 7 % more lower rows in two parts (11 % with the sites in the
  // alignment's order).
  static constexpr int32_t MinSitesPerPart = 1000;
  // Below the root every table's parts lie this many bytes of rows apart,
  // a small table's at most its own size in all (numbers of no
  // configuration between them, SpreadParts, TMLTreeNode::Spans1, Spans0). Two threads' parts side by side in a table
  // drew each other's lines into their caches (the prefetchers run ahead of a part's rows into the next):
  // Laurasiatherian's pass in parts on two threads took 1.10-1.19 times as long as two half trees meeting every pass,
  // and 0.95-1.04 times with the gap (8 KB apart it was still 5 % slower).
  static constexpr int32_t PartGapBytes = 32768;
  // The parts the configurations are numbered in, and the first of the
  // tree's sites (TreeSite) in part p (PartStart(0) is 1,
  // PartStart(ConfPartCount()) NoOfSites + 1).
  // Where every part starts on a block of root configurations
  // (PartsOnRootBlocks), a part's blocks of root configurations have their
  // first sites in the part: its sums read only its own rows, and no part
  // waits for another before a sum.
  int32_t ConfPartCount() const { return FConfParts; }
  int32_t PartStart(int32_t p) const { return FPartStarts[static_cast<size_t>(p)]; }
  bool PartsOnRootBlocks() const { return FPartsOnRootBlocks; }
  // The first site (1-based) of every distinct column of the tips' codes
  // (Tips[t][s] for sites 1..Sites), in site order, given a hash of each
  // column: exact whatever the hash, columns of one hash are compared.
  static std::vector<int32_t> ColumnFirstSites(const std::vector<const int32_t*>& Tips, int32_t Sites,
                                               const std::vector<uint64_t>& Hash);
  int32_t deltaLDigits = 8;
  int32_t MaxIter = 5;
  long double deltaL = 0.0L;
  bool Initialized = false;
  bool InWorkerThread = false;
  std::vector<int32_t> ConfCount;
  std::vector<int32_t> ConfWeight;
  // Per root configuration: the states every tip allows (bit k = state k),
  // for the invariant-site term, and whether every tip holds a gap.
  std::vector<uint32_t> ConfInvMask;
  std::vector<char> ConfAllGap;
  int32_t OrigRootDes1 = -1, OrigRootDes2 = -1;
  TCheckCancelFunc SubTaskCheckCancel;
  TMLTreeNode* Root = nullptr;
  std::vector<std::unique_ptr<TMLTreeNode>> Node;  // 2n entries, the last null
  long double StateProb[20] = {};

 private:
  // Clock-tree steps (clock_tree.cpp).
  std::unique_ptr<TTreeData> TakeTreeForClock(const TTreeData& Tree);
  void TransferClockTimes(TTreeData& Tree);
  void RestoreOriginalRoot();
  void SetClockLength(TMLTreeNode* v, long double b);
  long double ClockLogLikelihood();
  // The branches around the moved nodes follow their heights; the new log likelihood.
  long double ClockLikelihoodAfterMoving(const std::vector<TMLTreeNode*>& Moved);
  void FirstClockHeights();
  bool IsClockTree(const std::vector<TMLTreeNode*>& PostOrder) const;
  // Rounds of heights and model parameters until one gains under 1e-6.
  int32_t FitClockHeights(const TCheckCancelFunc& CheckCancel, int32_t MaxRounds);
  struct TConstructTag {};
  TMLTree(TConstructTag, int32_t OrigNoOfSites, const TStringList& Seqs, const TTreeData& Tree,
          TGammaRateVariationModel& Model, bool NeedsRootedOnOutgroup);
  void DoConstruction(int32_t OrigNoOfSites, const TStringList& Seqs, const TTreeData& Tree,
                      TGammaRateVariationModel& Model, bool NeedsRootedOnOutgroup);
  // The check of a step against the likelihood before it (Node: the step,
  // null when none; b0, V0, L0: its length, variance and likelihood
  // before), left to a later sum. Leave: the step on a node's first child
  // leaves it to the step on its sister, whose trial at its own length
  // scores the same tree from the same upper table. Pend: the step leaves
  // its own sum unmet (Sums: its block sums, all of them once the members
  // have met) and its parent's lower table rebuilt for the new length, in
  // the area's Pending, taken at the next meeting (ResolvePending).
  struct TBLenCheck {
    bool Leave = false;
    bool Pend = false;
    TMLTreeNode* Node = nullptr;
    long double b0 = 0.0L, V0 = 0.0L, L0 = 0.0L;
    const double* Sums = nullptr;
    bool Rebuild = false;  // Pend: the parent's lower table was rebuilt
  };
  // The node job being computed; the tip partials of its two sides are kept
  // between jobs so that no computation allocates.
  struct TNodeJob {
    TMLTreeNode* Node = nullptr;
    bool IsL0 = false;
    clv::TChildSide A, B;
    const clv::TLogLikelihoodInput* Sum = nullptr;  // set for a log-likelihood job
    bool Partials = false;                          // set for the partials of a node
    int32_t PartialSets = 1;                        // trial matrices of the partials (rows interleaved)
    const double* BranchY = nullptr;                // set for a sum from the branch terms
    double* PartialsOut = nullptr;                  // where a partials job writes
    const double* PartialsP = nullptr;              // the node's transposed matrices (partials, upper rows)
    double* SumsOut = nullptr;                      // a sum's block sums (a trial's after another's)
    const double* TrialRows = nullptr;              // the trials' partials of a sum over trials
    bool Pass = false;                              // set for the pass of RunL1Pass
    bool Probs = false;                             // set for the matrices of every node (item k: Node[k - 1])
    int32_t Trials = 0;                             // above 0: the branch terms and that many trial sums
    char BLenPass = 0;                              // 'A' or 'B': the items of a branch-length pass
    bool BLenTeam = false;                          // set for a branch-length pass in parts (item: part + 1)
    int32_t States = 4;
  };
  // What a thread writes while it computes tables and branch steps: the
  // tree's own area (FMain; the pool shares its jobs) and, while a
  // branch-length pass runs on several threads, one area per thread (their
  // jobs run on that thread alone). Nothing in an area allocates once its
  // buffers have grown to the data's size.
  struct TStepArea {
    TNodeJob Job;
    std::vector<double> BlockSums;
    // The sister whose partials FixSisterPartials holds, and those partials.
    TMLTreeNode* FixedChild = nullptr;
    TAlignedDoubles FixedPart;
    const double* FixedRows = nullptr;  // where the fixed partials are (FixedPart or the tree's)
    std::vector<double> TipPart1, TipPart2, TipPart3;
    std::vector<double> FreqD = std::vector<double>(20, 0.0);
    // The terms of the branch step in progress (SetUpBranchTerms).
    clv::TBranchTermsInput Branch;
    clv::TLogLikelihoodInput BranchLnL;
    TAlignedDoubles BranchA, BranchY;
    std::vector<int32_t> BranchX, BranchScale;
    // The trials of BranchTrials: v's partials (a row's trials side by
    // side) and the block sums of each, and the trial matrices of a branch
    // step.
    TAlignedDoubles TrialY;
    std::vector<double> TrialSums;
    std::vector<double> TrialP1, TrialP2;
    // Transposed matrices of the job's sides and of its own node.
    std::vector<double> PT1, PT2, PT3, PTv;
    // Upper-table storage this area released (AcquireL0).
    std::vector<TAlignedDoubles> SpareL0;
    // Member 0 of a pass in parts: the nodes whose upper tables nobody
    // reads any more, given back at its next meeting (once every member
    // has passed the point where they were last read).
    std::vector<TMLTreeNode*> GiveBackAtMeeting;
    // A member of a branch-length pass in parts (BLenTeam): the part whose
    // rows and blocks its jobs compute (-1: none), the meetings it has
    // reached and the sums it has taken.
    int32_t Part = -1;
    int32_t Meetings = 0;
    uint32_t SumNo = 0;
    // The sites of the root configurations in the member's first block
    // that come from the parts before it, and the fixed sister whose rows
    // for them the member has computed (StraddleRows).
    std::vector<int32_t> StraddleSites;
    const TMLTreeNode* StraddleDone = nullptr;
    // The node whose new matrices (StepProb) the member computed itself
    // and reads until its next meeting (member 0 writes them to the node).
    const TMLTreeNode* StepNode = nullptr;
    std::vector<double> StepProb;
    // A step's check waiting for the next meeting, and whether the last
    // meeting undid the step it checked (ResolvePending).
    TBLenCheck Pending;
    bool Reverted = false;
    // The block sums of pending checks, in halves of their own (a member
    // may write the next before another has read this one), and their count.
    std::vector<double> PendingSums;
    uint32_t PendingNo = 0;
  };

  // One job (cond_likelihood.cpp): a node's table rows, or blocks of a log
  // likelihood sum. PrepareJob fills the inputs (tip partials included) on
  // the posting thread; RunJobRange computes items First..Last and may run
  // on several threads at once; RunJob spreads items 1..n over the pool
  // (jobs of FMain) or runs them on the calling thread (any other area).
  void PrepareJob(TStepArea& W, TMLTreeNode* Node, bool IsL0);
  bool RunJobRange(TStepArea& W, int32_t First, int32_t Last);
  // The pool's entry: items of FMain's job; Worker numbers the pool's
  // threads from 0 (the posting thread).
  bool RunPoolRange(int32_t First, int32_t Last, int32_t Worker);
  // Items 1 .. NoOfItems of about WorkPerItem multiply-adds each, on the
  // threads SplitJob gives them.
  bool RunJob(TStepArea& W, int32_t NoOfItems, double WorkPerItem);
  // The same over a table of configurations numbered in the order of their
  // first sites (FirstSite[k], rising: a node's site1 or site0; items of Per
  // configurations each; null: a table in no such order): on several threads
  // in parts each takes the items of its part (ConfParts), the same in every
  // job, so a thread reads only rows it wrote itself.
  // Spans: the table's rows in parts (TMLTreeNode::Spans1, Spans0; empty
  // where it has none), the gaps between them left out.
  bool RunJob(TStepArea& W, int32_t NoOfItems, double WorkPerItem, const std::vector<int32_t>* FirstSite,
              const std::vector<TRowSpan>& Spans, int32_t Per = 1);
  // Part p of FConfParts owns the sites from PartStart(p) on, and every
  // node but the root numbers its configurations part by part (a pattern
  // in two parts has a number in each): a part's configurations are
  // consecutive, and their children's are of the same part, so a thread
  // that computes one part of every table reads no rows another wrote. The
  // root numbers its configurations over all sites, so its sums are those
  // of one part. ConfParts: the bounds of the parts in a table whose
  // configurations are numbered in the order of their first sites (a node's
  // site1 or site0), as items of Per configurations: part p holds items
  // Bounds[p] + 1 .. Bounds[p + 1]; Bounds[p] = floor(the configurations
  // first shown before part p / Per), Bounds[Parts] = ceil(Confs / Per).
  // Parts about equal in sites, each starting where a block of root
  // configurations starts when one does nearby (the public PartStart):
  // where the blocks are too few for NumberLowerInBalancedParts to choose.
  void SetPartStarts();
  // The first site of every distinct column, in site order.
  std::vector<int32_t> FindColumnFirstSites() const;
  // Where the table has a span per part (its gaps' numbers show no site),
  // part p starts at its span's first row.
  void ConfParts(const std::vector<int32_t>& FirstSite, const std::vector<TRowSpan>& Spans, int32_t Confs, int32_t Per,
                 int32_t* Bounds) const;
  // The parts of a job of NoOfItems items of Per configurations over a
  // table in the order of FirstSite (ConfParts, the last bound the job's
  // last item).
  void JobParts(const std::vector<int32_t>& FirstSite, const std::vector<TRowSpan>& Spans, int32_t NoOfItems,
                int32_t Per, int32_t* Bounds) const;
  bool ComputeL1OfNode(TStepArea& W, TMLTreeNode* Node);
  bool ComputeL0OfNode(TStepArea& W, TMLTreeNode* Node);
  long double SumLogLikelihood(TStepArea& W, const clv::TLogLikelihoodInput& In, int32_t States);
  // Runs W's sum job over the blocks of C root configurations (R
  // categories, S states) and adds up its block sums.
  long double SumBlocks(TStepArea& W, int32_t C, int32_t R, int32_t S);
  // The job alone: its block sums (in a pass in parts the member's own
  // blocks; all of them once the members have met), and their total.
  const double* RunSumBlocks(TStepArea& W, int32_t C, int32_t R, int32_t S,
                             std::vector<double> TStepArea::*Buffer = &TStepArea::BlockSums,
                             uint32_t TStepArea::*Count = &TStepArea::SumNo);
  static long double AddBlockSums(const double* Sums, int32_t C);
  // Where a sum job writes its Size block sums: W's own Buffer, or in a
  // pass in parts one half of the tree's (sized beforehand).
  // Count: the sums taken from Buffer and its like (the halves alternate).
  double* SumsBuffer(TStepArea& W, std::vector<double> TStepArea::*Buffer, size_t Size,
                     uint32_t TStepArea::*Count = &TStepArea::SumNo);
  // Every internal node's lower table and the log likelihood at the root as
  // one job (cond_likelihood.cpp): the items are one list of whole clades
  // per thread (each clade on one thread, every pass the same list for the
  // same thread, so that a thread rewrites the tables in its own caches),
  // then chunks of the rows of the nodes above them in post-order, then the
  // blocks of the sum, and an item waits until the items it reads are done,
  // so independent subtrees share the threads. The same tables and
  // sum as ComputeL1OfNode node by node and ComputeLogLikelihood. False when
  // a table underflowed (LnL unset; the caller then takes the node-by-node
  // path with its repairs).
  bool RunL1Pass(long double& LnL);
  // The same pass in the parts of the configurations, one thread each:
  // part p is every internal node's rows of part p, children before
  // parents, then the root's blocks of its part with their sums; only a
  // root block across a part's first bound reads rows of the part before,
  // and waits for it. Odd parts walk the mirrored post-order (FPassMirror).
  bool RunL1PassInParts();
  // FPassMirror from FPassOrder: the positions in FPassOrder of the
  // mirrored post-order (AppendPostOrder's FirstChildFirst).
  void MirrorPassOrder();
  // The pass in clades and chunks (parts not made, or one thread). Both
  // leave the root's block sums in FMain; false when a table underflowed.
  bool RunL1PassInClades(double Work);
  // Part p of the pass in parts (item p + 1 of its job).
  void RunPassPart(int32_t p);
  bool RunPassRange(int32_t First, int32_t Last, int32_t Worker);
  // Clade c of the pass (FPassCladeItems[c]) on the thread Worker.
  void RunPassClade(int32_t c, int32_t Worker);
  // The pass's clades onto lists for Threads threads; TakePassList gives
  // Worker its own list when it is not yet taken, else one not yet taken
  // (-1: none left).
  void AssignPassClades(int32_t Threads);
  int32_t TakePassList(int32_t Worker);
  // v's two sides in the pass (their matrices transposed, a tip's partials).
  void PreparePassSides(TMLTreeNode* v, int32_t Part = 0);
  // Spins until every item of c's rows is done; false when the job failed.
  bool WaitForPassNode(const TMLTreeNode* c) const;
  // The internal nodes, children before parents.
  void InternalNodesPostOrder(std::vector<TMLTreeNode*>& Out) const;
  // A branch step on v (cond_likelihood.cpp): the terms of the likelihood at
  // v's parent that do not depend on v's branch, taken once per step
  // (the sister's partials fixed), and the log likelihood for the matrices
  // v holds now. Equal to ComputeL1OfNode(parent) followed by
  // ComputeLogLikelihoodOfNodeWithModel(parent, M), without rebuilding the
  // parent's table; the parent's L1 is left as it was.
  long double BranchLogLikelihood(TStepArea& W, TMLTreeNode* v);
  // Its block sums without the meeting (RunSumBlocks); Pending: in
  // PendingSums.
  const double* BranchBlockSums(TStepArea& W, TMLTreeNode* v, bool Pending);
  // The inputs of the branch terms (no computation).
  void SetUpBranchTerms(TStepArea& W, TMLTreeNode* v, TGammaRateVariationModel& M);
  // The branch terms, then the log likelihood for each of n sets of
  // matrices of v (Probs[k], laid out as v->Prob) into Out[k], in one job
  // over the root configurations; the same values as BranchLogLikelihood
  // with v holding each set in turn.
  void BranchTrials(TStepArea& W, TMLTreeNode* v, TGammaRateVariationModel& M, const double* const* Probs, int32_t n,
                    long double* Out);
  // The trials of a branch step (b0, b0 + d, b0 + d/2).
  static constexpr int32_t StepTrials = 3;
  // The parts of a log-likelihood sum that do not depend on the node.
  clv::TLogLikelihoodInput LogLikelihoodInput(TStepArea& W, TGammaRateVariationModel& M);
  // The check pending in W, if any, from its sums: where the likelihood
  // fell, the node gets its length back (and its parent's lower table
  // again), the members of a pass in parts meet once more so that all see
  // it, and W.Reverted is set. Runs after every meeting, and where a pass
  // or an item ends.
  void ResolvePending(TStepArea& W);
  // RebuildParent false: the parent's lower table is left as it was when
  // the step scores from branch terms (the caller's next step, on v's
  // sister, reads nothing of it and rebuilds it). Check (steps from branch
  // terms only): a step that moves the length to a new one leaves its check
  // to its sister's step (Leave) or pending in W (Pend), and returns the
  // likelihood before it; a check the sister left is taken after the
  // trials, and where the likelihood fell the sister gets its length back
  // and the trials are scored again.
  long double BLenStep(TStepArea& W, TMLTreeNode* v, TGammaRateVariationModel& M, long double lnL, bool OnCopy,
                       long double delta, bool RebuildParent = true, TBLenCheck* Check = nullptr);
  // v's length b and its matrices; a member of a pass in parts computes the
  // matrices for itself (read until its next meeting) and member 0 writes
  // them to the node.
  void SetStepLength(TStepArea& W, TMLTreeNode* v, TGammaRateVariationModel& M, long double b);
  // The node's state weights sum over categories of freq x L0 x L1 (a tip:
  // freq x L1) of the current site; returns their sum.
  long double NodeStateWeights(const TMLTreeNode* X, bool TipFromAbove, long double* Out) const;
  // Upper tables live only while a walk is below their node; their storage
  // goes back to the spare list of the area that releases it (up to
  // MaxOwnSpareL0, then to the tree's list, which every thread shares) and
  // is taken again by the next node, from the area's own list first: a
  // thread then writes storage whose lines it wrote itself. Every table has
  // room for the largest, so a pass finds its tables allocated and their
  // pages mapped by the passes before it: storage grows only to the most
  // tables ever held at once (a thread that allocated its own each pass
  // faulted its pages in inside the pass).
  void AcquireL0(TStepArea& W, TMLTreeNode* v);
  void ReleaseL0(TStepArea& W, TMLTreeNode* v);
  void GiveBackL0(TStepArea& W, TMLTreeNode* v);
  // Member 0: the tables waiting for a meeting, given back now.
  void GiveBackWaitingTables(TStepArea& W);
  static constexpr size_t MaxOwnSpareL0 = 8;
  // V sized to Need doubles, its contents not kept; when it must grow it
  // takes room for the tree's largest table at once, so that the buffers a
  // step writes grow once per analysis instead of step by step (each
  // growth a copy and fresh pages).
  // Tables: room for that many of the largest (rows of several tables side by side).
  void ReserveRows(TAlignedDoubles& V, size_t Need, size_t Tables = 1) const;
  // While one child's branch is stepped, its sister's partials (P x L1 per
  // configuration) stay the same: FixSisterPartials computes them once and
  // the parent's lower rows read them until ClearFixedPartials.
  void FixSisterPartials(TStepArea& W, TMLTreeNode* Sister);
  // Out row j := v's matrices x v's lower row j, for every lower row.
  void RunPartials(TStepArea& W, TMLTreeNode* v, double* Out);
  void ClearFixedPartials(TStepArea& W) {
    W.FixedChild = nullptr;
    W.FixedRows = nullptr;
    W.StraddleDone = nullptr;
  }

  // ---- Branch-length passes (likelihood_tree_optimize.cpp) ----
  // A pass steps every branch once on the way up (A) and once on the way
  // down (B). Node p's item steps the branches of p's two children (the
  // longer first), scored at p. On the way up an item runs once its
  // internal children's items are done, and every upper table is that of
  // the tree before the pass; on the way down an item runs once its parent's
  // item is done, which leaves the upper tables of p's children for their
  // items. So a node's steps read nothing that an item running beside it
  // writes, and the pass gives the same lengths whichever threads run its
  // items, and however many: on several threads, whole clades are items of
  // their own beside the nodes above them. Where the configurations are in
  // parts (one per thread) the pass runs in parts instead
  // (RunBLenPassInParts), which gives the same lengths again; from three
  // threads only the nodes above the clades run in parts, and the clades
  // before (up) and after them (down) on threads of their own
  // (RunBLenPassCladesAndParts), the same lengths once more.
  void BLenPass(long double delta);
  // p's item; Whole runs the items of p's clade below it too: on the way up
  // first (children first), on the way down after it. Chain: p's upper
  // tables were taken with its parent's (TakeUpperTables).
  void BLenItemA(TStepArea& W, TMLTreeNode* p, bool Whole, long double delta, bool Chain = false);
  // The child the way up goes into first (the longer, where it is not a
  // tip), or null.
  static TMLTreeNode* FirstItemChild(const TMLTreeNode* p);
  void BLenItemB(TStepArea& W, TMLTreeNode* p, bool Whole, long double delta);
  // Steps v's branch unless it is fixed.
  void BLenStepOf(TStepArea& W, TMLTreeNode* v, long double delta, bool RebuildParent = true,
                  TBLenCheck* Check = nullptr);
  // The steps of p's two children, the longer first: the parent's lower
  // table is rebuilt once, after the second (after the first only when the
  // second is fixed).
  void BLenStepsOfChildren(TStepArea& W, TMLTreeNode* c1, TMLTreeNode* c2, long double delta);
  // A thread's share of the pass's items (the job's items are the threads):
  // ready items, the most urgent first, until every item is done.
  bool RunBLenPassRange(int32_t First, int32_t Last, int32_t Worker);
  // Removes the ready item Worker should take next from FBLenReady (not
  // empty; under FBLenLock).
  int32_t TakeBLenItem(int32_t Worker);
  // The pass in parts: every one of FConfParts threads runs the whole
  // pass's steps (as on one thread) on the rows and sum blocks of its own
  // part, and all of them meet where one needs what another wrote: the
  // sums of a step (every thread then takes the same decision from the
  // same total), the lengths and matrices a step sets, and the upper
  // tables taken and given back (one thread does those while the others
  // wait). A thread so never reads rows another wrote outside a sum, and
  // the lengths are those of one thread. False when the pass cannot run so
  // (no parts, or not as many threads as parts).
  bool RunBLenPassInParts(long double delta);
  bool RunBLenPassPart(int32_t Part);
  // Before the threads of a pass start: a step area for each of T threads,
  // the invariant-site terms they all read, and the pass's trial offset.
  void PrepareBLenThreads(int32_t T, long double delta);
  // Whether the pass can run in parts (FConfParts threads, one per part).
  bool CanRunBLenPassInParts() const;
  // The pass with its clades on threads of their own (no meetings: each
  // clade on one thread, all its rows) and the nodes above them in parts:
  // the way up's clades, the nodes above both ways, the way down's clades.
  // False where it does not pay (few threads or too few clades), or where
  // the pass cannot run in parts.
  bool RunBLenPassCladesAndParts(long double delta);
  // The items of FBLenItems one way ('A' up, 'B' down) on Threads threads
  // (FBLenItemOf: each node's item, or -1).
  void RunBLenItems(char Way, int32_t Threads);
  // FBLenItems: an item per clade of FPassClades (its size its priority).
  void SetBLenCladeItems();
  // The upper tables of the children of the nodes above the clades
  // (FPassAbove), parents first, from the tree as it is.
  void UpperTablesAboveClades();
  // The block sums every member writes its blocks of, sized before the
  // members start (none resizes them).
  void SizeSharedSums();
  // A member's rows are its own (its step buffers, its parts of the tree's
  // tables), except that, where the parts do not start on blocks of root
  // configurations, its first block of root configurations may begin
  // with configurations of the parts before it. FindStraddleSites lists
  // their sites; StraddleRows, once those parts have been met, computes
  // v's partials for them into Out (Sets trial matrices, in W.PTv) and the
  // fixed sister's into W.FixedPart, so that the member's sums read only
  // rows it wrote.
  void FindStraddleSites(TStepArea& W);
  void StraddleRows(TStepArea& W, const TMLTreeNode* v, double* Out, int32_t Sets);
  // Meetings of the members: Meet waits for all; BeforeSums only for the
  // parts before W's (a part's first block may read their rows of the
  // tree's tables, and a step's first sum may come before any meeting
  // since they were written: the root's children's upper tables), and not
  // at all where the parts start on root blocks; Serially
  // runs Work on member 0 while the others wait. Outside a pass in parts
  // they wait for nobody (Serially just runs Work). Meet then takes the
  // check pending in W (ResolvePending), on one thread too.
  void Meet(TStepArea& W);
  void MeetBeforeSums(TStepArea& W);
  template <class TWork>
  void Serially(TStepArea& W, TWork Work) {
    if (W.Part < 0) return Work();
    Meet(W);
    if (W.Part == 0) Work();
    Meet(W);
  }
  void ArriveAtMeeting(TStepArea& W);
  // The upper tables of p's children taken (member 0) before the members
  // compute them, in a meeting, and given back at member 0's next meeting
  // once nobody reads them (no meeting of their own); outside a pass in
  // parts ReleaseUpperTables gives them back. The meeting also takes the
  // check pending (ResolvePending; on one thread too). WithChain (the way
  // up): also those of the children of p's first item child, of its first
  // item child, and so on, which the way up takes next with no step between
  // (no meeting then: Chain).
  void TakeUpperTables(TStepArea& W, TMLTreeNode* p, bool WithChain = false, bool Chain = false);
  void ReleaseUpperTables(TStepArea& W, TMLTreeNode* p);
  void WaitForMember(const TStepArea& W, int32_t q);

  // Passes per OptimizeAllBLens call while the full fit runs; 0 otherwise.
  int32_t FBLenPassLimit = 0;
  const TStringList* FSeqs = nullptr;
  TGammaRateVariationModel* FModel = nullptr;
  std::unique_ptr<TStringList> FOwnSeqs;                // a copy's sequences
  std::unique_ptr<TGammaRateVariationModel> FOwnModel;  // a copy's model
  long double FLogLikelihood = 0.0L;
  std::atomic<bool> FCancelled{false};
  const std::atomic<bool>* FOwnerCancelled = nullptr;
  std::unique_ptr<TComputeL0L1Thread> L0L1Thread;
  // The tree's own step area and, for branch-length passes on several
  // threads, one per pool thread.
  TStepArea FMain;
  std::vector<std::unique_ptr<TStepArea>> FPassAreas;
  // Spare upper-table storage (AcquireL0), shared by every thread.
  std::mutex FSpareL0Lock;
  std::vector<TAlignedDoubles> FSpareL0;
  // The pass of RunL1Pass: its items (Node null: block First of the sum),
  // per node the items not yet done, per internal node its two sides, and
  // the matrices and tip partials they read.
  // Whole: every internal node of Node's clade, FPassCladeNodes[First ..
  // Last - 1] in post-order.
  // Slot: one of the threads' items, each of which takes a list of clades.
  struct TPassItem {
    TMLTreeNode* Node;
    int32_t First, Last;
    bool Whole;
    bool Slot = false;
  };
  std::vector<TPassItem> FPass;
  // The root's row items also sum their blocks (the root is not inside a
  // clade).
  bool FPassRootSums = false;
  // The clades of the pass (Whole items) and their work, and per thread the
  // clades it takes (FPassLists[t]: indices into FPassCladeItems), the same
  // for every pass of a tree; FPassListTaken marks the lists begun.
  std::vector<TPassItem> FPassCladeItems;
  std::vector<double> FPassCladeWork;
  std::vector<std::vector<int32_t>> FPassLists;
  std::unique_ptr<std::atomic<bool>[]> FPassListTaken;
  size_t FPassListTakenSize = 0;
  // Per node the pool thread that last wrote its lower table in a pass
  // over all of them (-1: none yet).
  std::vector<int32_t> FNodeOwner;
  std::vector<TMLTreeNode*> FPassClades, FPassCladeNodes;
  std::vector<char> FPassAbove;
  std::vector<TMLTreeNode*> FPassOrder;
  std::vector<int32_t> FPassMirror, FPassPosition;
  std::vector<TMLTreeNode*> FPassMirrorNodes;
  std::unique_ptr<std::atomic<int32_t>[]> FPassLeft;
  size_t FPassLeftSize = 0;
  std::vector<clv::TChildSide> FPassSide;
  std::vector<double> FPassPT, FPassTip;
  size_t FPassTipRows = 0;
  clv::TLogLikelihoodInput FPassSum;
  std::atomic<bool> FPassUnderflow{false};
  // The pass in parts: per node of FPassOrder its bounds (FConfParts + 1
  // each; the root's in blocks), and per part the nodes it has finished.
  struct alignas(64) TPartProgress {
    std::atomic<int32_t> Done{0};
  };
  // One counter per part, each on a cache line of its own.
  class TPartCounters {
   public:
    // n counters at 0 (no thread reads them now).
    void Reset(int32_t n) {
      if (FSize < n) {
        FCounters = std::make_unique<TPartProgress[]>(static_cast<size_t>(n));
        FSize = n;
      }
      for (int32_t p = 0; p < n; ++p) FCounters[static_cast<size_t>(p)].Done.store(0, std::memory_order_relaxed);
    }
    TPartProgress& operator[](int32_t p) { return FCounters[static_cast<size_t>(p)]; }
    const TPartProgress& operator[](int32_t p) const { return FCounters[static_cast<size_t>(p)]; }

   private:
    std::unique_ptr<TPartProgress[]> FCounters;
    int32_t FSize = 0;
  };
  bool FPassInParts = false;
  // The parts the configurations are numbered in (see MinSitesPerPart),
  // their first sites (PartStart), and whether they start on blocks of
  // root configurations.
  int32_t FConfParts = 1;
  std::vector<int32_t> FPartStarts{1, 1};
  // Rows of no configuration before each part but the first (PartGapBytes;
  // fewer in a small table, SpreadParts).
  int32_t FPartGap = 0;
  bool FPartsOnRootBlocks = true;
  // The first site of each distinct column, rising: the root's
  // configurations' first sites, whatever the tree (empty until needed).
  std::vector<int32_t> FColumnFirstSites;
  // TreeSite and AlignmentSite (entry 0 is 0).
  std::vector<int32_t> FTreeSiteOf{0}, FAlignmentSiteOf{0};
  std::vector<int32_t> FPassBounds;
  TPartCounters FPartProgress;
  // A branch-length pass in parts: per part the meetings its member has
  // reached.
  TPartCounters FMeetings;
  // The items of a branch-length pass on several threads (BLenPass): a
  // node's item, or a clade's (Whole); Next: the items that wait for it.
  struct TBLenItem {
    TMLTreeNode* Node;
    bool Whole;
    double Priority;
    std::array<int32_t, 2> Next;
  };
  std::vector<TBLenItem> FBLenItems;
  std::vector<int32_t> FBLenItemOf;
  // A pass in parts over the nodes above the clades only (in post-order):
  // the clades run on threads of their own (RunBLenPassCladesAndParts).
  std::vector<TMLTreeNode*> FBLenAboveOrder;
  bool FBLenAboveOnly = false;
  long double FBLenDelta = 0.0L;
  // The items' hand-out: per item the items it still waits for, the ready
  // ones, the count done; FBLenEvents changes whenever
  // an item ends, so that waiting threads look again.
  std::mutex FBLenLock;
  std::vector<int32_t> FBLenLeft, FBLenReady;
  int32_t FBLenDone = 0;
  bool FBLenFailed = false;
  std::atomic<uint32_t> FBLenEvents{0};
  std::vector<double> FInvTerm;
  // What FInvTerm was computed for (the invariant proportion, then the
  // frequencies); emptied whenever the site configurations change.
  std::array<long double, 21> FInvKey{};
  bool FInvKeyValid = false;
  // The lengths before a change of the tree's size (IterateTreeSize).
  std::vector<long double> FKeptBLen;
  // The frequencies and weights whose sites were last found possible
  // (RequirePossibleSites), so that a tree initialised again with the same
  // model reads its sequences no more.
  PArrayOfExtended FPossibleFreq;
  const PArrayOfInt* FPossibleWeights = nullptr;
  // The kernel build for this processor.
  const clv::TKernels* FKernels = &clv::BestKernels();

  friend class TComputeL0L1Thread;
};

}  // namespace zova
