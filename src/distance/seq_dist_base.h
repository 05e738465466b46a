#pragma once
// TSeqDistBase: the distance computer shared by the nucleotide (TNucDist),
// amino-acid (TAminoDist) and codon (TSynNonsynDist) computers. It owns what
// does not depend on the kind of data: the options taken from a TDistPack, the
// loop over all pairs of sequences (split over worker threads), the reduction
// of pair distances to group means and diversities, bootstrap variances,
// progress, cancellation and the numbered error status. A derived class
// computes one pair (DoPairwiseAnalysis) and, for nucleotides, all pairs at
// once (DoSimultaneousAnalysis).
//
// Sequences are byte strings of site codes (distance codes for nucleotides,
// residue codes for amino acids, codon bytes for codons), not owned. Indexing
// is 0-based; a pair is (i, j) with j < i and its value is stored in cell
// [i][j] of the caller's matrices (square or lower-triangular, both work).
// Outputs are the caller's and are never allocated or freed here. A value
// that cannot be computed is InvalidDistValue (common/distance_matrix.h).
//
// Caller's protocol: set the callbacks, SetDistPack, the sequences and their
// count, FRaiseOnInvalidDist, for group statistics FNoOfGps and FGpId, the
// outputs the computation needs, FNoOfSites; then ComputeDistances (or
// ComputeDistancesSE for the simultaneous nucleotide estimate).
//
// Threads: the computation runs on the calling thread and FNoOfThreads - 1
// helpers (0: every processor available). Helpers work on copies of the
// computer (CreateWorkerCopy) and write disjoint cells; the callbacks and the
// progress object are only ever called on the calling thread. Results do not
// depend on the number of threads: bootstrap replicates and Monte Carlo tests
// draw from generators derived from the pack's seed and the replicate or pair
// number.
//
// Failures: input errors, options the computer has no formula for, and
// failed pairs (when FRaiseOnInvalidDist is true) raise EDistComputationError
// with a numbered code, also kept in FErrorCode and FErrorMessage. A stop
// asked by the user, through the cancel callback or the abort check, raises
// EAbort and records code 4524; a stopped computation never returns as a
// success. A distance of 0 is stored as +0, never as -0 (which prints as
// "-0.0").
//
// Files: seq_dist_base.cpp (options, checks, progress, errors),
// seq_dist_compute.cpp (the pairwise, bootstrap and simultaneous paths),
// seq_dist_groups.cpp (group means, diversities, bootstrap sums),
// composition_distance.cpp (composition distance, disparity index test).

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "common/dist_type.h"
#include "common/distance_matrix.h"
#include "common/errors.h"
#include "common/random.h"

namespace zova {

class IRuntimeProgress;
class TDistPack;
class TDistWorkerPool;

// ---- Numbered errors of the distance computers (4511, 4512, 4523 and 4524 are in common/errors.h) ----
inline constexpr int32_t HC_FisherExactTestFailed = 4502;
inline constexpr int32_t HC_PoissonGammaFailed = 4503;
inline constexpr int32_t HC_JukesCantorFailed = 4508;
inline constexpr int32_t HC_Kimura2ParaFailed = 4509;
inline constexpr int32_t HC_ProportionAbove100 = 4515;
inline constexpr int32_t HC_PoissonFailed = 4516;
inline constexpr int32_t HC_TajimaNeiFailed = 4517;
inline constexpr int32_t HC_Tamura3ParaFailed = 4518;
inline constexpr int32_t HC_TamuraNeiFailed = 4519;
inline constexpr int32_t HC_LogDetFailed = 4520;
inline constexpr int32_t HC_EqualInputFailed = 4522;

// The explanation that follows every "no common sites" message.
extern const char* const NoCommonSitesExplanation;

class EDistComputationError : public EZovaError {
 public:
  EDistComputationError(const std::string& Msg, int32_t ErrorCode, std::string Reason = {})
      : EZovaError(Msg, ErrorCode), FErrorCode(ErrorCode), FReason(std::move(Reason)) {}
  int32_t ErrorCode() const { return FErrorCode; }
  // Why the pair failed, when the message does not say it; empty otherwise.
  const std::string& Reason() const { return FReason; }
  const char* ClassName() const override { return "EDistComputationError"; }

 private:
  int32_t FErrorCode;
  std::string FReason;
};

// Percentage and status text; true asks to stop.
using TDistCheckCancelFunc = std::function<bool(int32_t Progress, const std::string& Status)>;
// True asks to stop.
using TDistCheckAbortFunc = std::function<bool()>;
using TDistRunStatusFunc = std::function<void(const std::string& Name, const std::string& Value)>;

class TSeqDistBase {
 public:
  TSeqDistBase();
  virtual ~TSeqDistBase();
  TSeqDistBase(const TSeqDistBase&) = delete;
  TSeqDistBase& operator=(const TSeqDistBase&) = delete;

  // Copies the settings (sequence list, counts, pack, groups, options, gamma,
  // replicate count, parameters of the simultaneous estimate, error pair,
  // progress counters). A site frequency table of the source becomes a zeroed
  // table of the same length, to be filled by the copy's own resampling.
  // Callbacks, outputs, working storage and the error status are not copied.
  virtual void Assign(const TSeqDistBase& Source);
  // A new computer of the same kind holding this one's settings (Assign) and
  // whatever its pair computation needs read-only (code tables); used for
  // worker threads.
  virtual std::unique_ptr<TSeqDistBase> CreateWorkerCopy() const = 0;

  // The pairwise path: pair distances, group statistics, bootstrap variance.
  // True when it ran to its end; failures and stops raise.
  virtual bool ComputeDistances();
  // The simultaneous path (joint nucleotide estimate), with bootstrap variance.
  virtual bool ComputeDistancesSE();
  // Distance (FCurD) and, with an analytical variance, variance (FCurV) of
  // sequences i and j (j < i).
  virtual void DoPairwiseAnalysis(int32_t i, int32_t j) = 0;
  // Fills cells [i][j], i > j, of D for all pairs at once.
  virtual void DoSimultaneousAnalysis(PDistanceMatrix& D, bool IsMainEstimate) = 0;

  // Takes the options (not owned; must outlive the computation).
  void SetDistPack(const TDistPack& Pack);
  // Progress object used when no cancel callback is set (not owned); reports 0 percent.
  void SetRunTimeProgress(IRuntimeProgress* Progress);

  // [Σ ci²·πi − (Σ ci·πi)²] / n over the pairs (c1, π1), ..., (ck, πk)
  // followed by n. No value or an even count: 4523 "Delta function failed.".
  long double DeltaVar(std::initializer_list<long double> Values);
  // Records the code, message and reason and raises EDistComputationError.
  [[noreturn]] void SetErrorStatus(int32_t Code, const std::string& Msg, const std::string& Reason = {});

  // ---- Progress and cancellation (calling thread only) ----
  // The abort callback's answer; true records 4524 (nothing is raised here).
  bool CheckAbort();
  // Reports a percentage through the cancel callback (a stop raises EAbort
  // "distance calculation aborted") or else the progress object.
  void UpdateProgress(int32_t Percent);
  void UpdateProgress(int32_t Percent, const std::string& Name, const std::string& Value);
  void UpdateRunStatus(const std::string& Name, const std::string& Value);
  // Counts one work unit; reports a new percentage every FProgressIncrement units.
  void AddProgressIncrement();

  // ---- Composition (composition_distance.cpp) ----
  // Composition measure of the pair over FIterateLen positions, by the
  // component of the pack; sites holding MissingCode in either sequence are
  // skipped. Codes must be below NoOfStates (at most 21) or MissingCode.
  double CompositionDistance(int32_t NoOfSites, int32_t NoOfStates, const uint8_t* Seq1, const uint8_t* Seq2,
                             uint8_t MissingCode);
  // Monte Carlo test of the disparity index: P-value into FCurD, index per
  // site into FCurV. Draws from a generator derived from the pack's seed and
  // the pair, so the result is the same on every run and thread.
  void MonteCarloDisparityIndexTest(int32_t nd, int32_t NoOfSites, int32_t NoOfStates, const uint8_t* Seq1,
                                    const uint8_t* Seq2, double ObservedID, uint8_t MissingCode);

  // The three composition measures of a pair with nd differences in L
  // compared sites, for NoOfStates states and the code MissingCode of a
  // state not compared; each sets FCurD and FCurV. The test records 4523 and
  // leaves FCurD invalid on resampled sites (it has no meaning there).
  void ComputeCompDist(int32_t nd, int32_t L, const uint8_t* Seq1, const uint8_t* Seq2, int32_t NoOfStates,
                       uint8_t MissingCode);
  void ComputeDisparityIndex(int32_t nd, int32_t L, const uint8_t* Seq1, const uint8_t* Seq2, int32_t NoOfStates,
                             uint8_t MissingCode);
  void ComputeDisparityIndexTest(int32_t nd, int32_t L, const uint8_t* Seq1, const uint8_t* Seq2, int32_t NoOfStates,
                                 uint8_t MissingCode);

  // The own generator of stream Stream of a computation seeded with Seed.
  static TZovaRandom DerivedGenerator(int32_t Seed, uint64_t Stream);

  // ---- Inputs ----
  std::vector<const uint8_t*> FSequences;  // not owned; each at least FNoOfSites bytes
  int32_t FNoOfSeqs = 0;
  int32_t FNoOfSites = 0;
  int32_t FNoOfGps = 0;
  std::vector<int32_t> FGpId;  // group 0 .. FNoOfGps - 1 of each sequence
  // Weight of each site; empty: every site weighs 1.
  std::vector<int32_t> FFreqTable;
  bool FRaiseOnInvalidDist = true;
  // Threads of a computation, the caller's included; 0 or less: every processor.
  int32_t FNoOfThreads = 0;
  bool FShowProgress = true;

  // ---- Callbacks (called on the calling thread only) ----
  TDistCheckCancelFunc FOnCheckCancel;
  TDistCheckAbortFunc FOnCheckAbort;
  TDistRunStatusFunc FOnRunStatusInfo;

  // ---- Outputs (the caller's, never allocated here) ----
  PDistanceMatrix* FDistMat = nullptr;
  PDistanceMatrix* FVarMat = nullptr;
  std::vector<double>* FWithinGpDist = nullptr;
  std::vector<double>* FWithinGpVar = nullptr;
  PDistanceMatrix* FBetweenGpDistMat = nullptr;
  PDistanceMatrix* FBetweenGpVarMat = nullptr;
  double* FOverallMeanDist = nullptr;
  double* FOverallMeanVar = nullptr;

  // ---- Options taken from the pack ----
  const TDistPack* FDistPack = nullptr;
  TDistType FCompType = gdNone;
  TDistType FDistModel = gdNone;
  TDistType FDistCorrection = gdNone;
  TDistType FDistComponent = gdNone;
  TDistType FVarType = gdNone;
  bool FIsGamma = false;
  bool FIsHetero = false;
  double FGammaPara = -1;
  double FInvGammaPara = -1;
  int32_t FNoOfBootReps = 0;
  // The composition measure asked for (gdDisparityIndexTest, gdDisparityIndex,
  // gdCompositionDistance, gdAlleleFreqDist in that order), else gdNone; the
  // codon-based selection test, else gdNone.
  TDistType FCompositionMeasure = gdNone;
  TDistType FSelectionTest = gdNone;

  // ---- Results of the last pair and of the simultaneous estimate ----
  double FCurD = InvalidDistValue;
  double FCurV = InvalidDistValue;
  // Rate ratios (purines, pyrimidines) and overall base frequencies.
  double FK1 = 0, FK2 = 0, FGA = 0, FGT = 0, FGC = 0, FGG = 0;
  // Over bootstrap replicates: the means and variances of the six above.
  std::array<double, 6> FSimParamMean{};
  std::array<double, 6> FSimParamVar{};

  // ---- Status ----
  int32_t FErrorCode = -1;
  std::string FErrorMessage;
  // Why the failed pair FErrPairI, FErrPairJ failed, when the message does
  // not say it ("the two sequences differ too much for the model's correction").
  std::string FErrorReason;
  int32_t FErrPairI = -1;
  int32_t FErrPairJ = -1;
  TDateTime FStartTime = 0;
  TDateTime FEndTime = 0;
  bool FIsAborted = false;
  static constexpr double FInvalidDistValue = InvalidDistValue;

  int32_t NoOfFreqSites() const { return static_cast<int32_t>(FFreqTable.size()); }
  bool HasFreqTable() const { return !FFreqTable.empty(); }

 protected:
  // Called on the calling thread before a pass over the pairs whenever the
  // sequences or the site weights may have changed; derived classes prepare
  // read-only data (packed sequences, frequencies) here.
  virtual void PrepareSiteData() {}
  // Gives a worker copy what PrepareSiteData prepared (the base copies the
  // site weights).
  virtual void ShareSiteDataWith(TSeqDistBase& Worker) const;
  // Site weight of position k.
  int32_t SiteWeight(int32_t k) const { return FFreqTable.empty() ? 1 : FFreqTable[static_cast<size_t>(k)]; }
  // FNoOfFreqSites with a table, else FNoOfSites.
  int32_t ComputeIterateLen() const { return FFreqTable.empty() ? FNoOfSites : NoOfFreqSites(); }

  // Why this computer cannot compute the chosen options (a model, correction
  // or component it has no formula for), empty when it can; Simultaneous asks
  // about the joint estimate. Checked with the inputs, before any pair, so
  // that such a choice fails with its reason instead of ending "successfully"
  // with no distance at all.
  virtual std::string UnimplementedOptions(bool Simultaneous) const;
  // That reason for Option, chosen with With (gdNone: alone), on Data
  // ("nucleotide sequences").
  static std::string NotImplementedMessage(const char* Data, TDistType Option, TDistType With = gdNone);

  // Runs Body(Worker, Computer, i, j) for every pair j < i over the worker
  // threads, Computer being this computer (worker 0) or a worker copy; rows are handed out from
  // the longest. The calling thread polls the abort check per row and, with
  // ReportProgress, reports the share of pairs done at most every 300 ms.
  // A stop raises EAbort after the workers have finished.
  void ForEachPair(const std::function<void(int32_t Worker, TSeqDistBase& Computer, int32_t i, int32_t j)>& Body,
                   bool ReportProgress);
  // ForEachPair with DoPairwiseAnalysis under the pair guard: a failing pair
  // records its indices and raises again when FRaiseOnInvalidDist, else gets
  // the invalid value. Store receives each pair's FCurD and FCurV.
  void ComputeAllPairs(const std::function<void(int32_t i, int32_t j, double D, double V)>& Store, bool ReportProgress);
  // Workers of the current computation (this computer included); made on first use.
  void EnsureWorkers();
  void ReleaseWorkers();
  int32_t EffectiveNoOfThreads() const;
  // Runs Body(Begin, End) over [0, Count) in blocks of BlockSize on the
  // workers; the blocks do not depend on the number of threads, so sums kept
  // per block and added in block order come out the same on any thread count.
  void ParallelBlocks(int64_t Count, int64_t BlockSize, const std::function<void(int64_t Begin, int64_t End)>& Body);
  // Records 4524 and raises EAbort.
  [[noreturn]] void RaiseUserStop();

  int32_t FIterateLen = 0;
  std::array<int32_t, 21> FResCount1{};
  std::array<int32_t, 21> FResCount2{};
  double FProgressIncrement = 0;
  double FProgressCounter = 0;
  int32_t FCurProgress = 0;
  TDateTime FLastProgressTime = 0;
  IRuntimeProgress* FProgressDlg = nullptr;
  // The pair under work (for per-pair generators).
  int32_t FCurPairI = -1;
  int32_t FCurPairJ = -1;

 private:
  // seq_dist_base.cpp
  void CheckBasicInfo();
  void CheckFreqInfo();
  void CheckGroupInfo();
  void CheckMemory();
  // 4523 with the reason of UnimplementedOptions.
  void CheckOptions(bool Simultaneous);
  void RunChecks(bool Simultaneous);
  // seq_dist_compute.cpp
  bool ComputeFastExclusivePairwiseDistances();
  bool ComputeFastExclusivePairwiseDistancesSE();
  // Replicate count, zeroed sums and counters, progress per replicate.
  void BeginBootstrap();
  void RunBootstrapPhase();
  void RunSimultaneousBootstrap();
  void ResampleSites(int32_t Replicate);
  void RecordWorkerFailures();
  // seq_dist_groups.cpp
  void AllocateMatrices();
  void FillDxMatrixFromPairD();
  void CopyCurDToProxyD(bool Accumulate);
  void InitializeUserD();
  void InitializeUserV();
  void InitializeDReps();
  void SummarizeBootstrapVar();
  void ComputeWithinGroupMeans();
  void ComputeBetweenGroupMeans();
  double ComputeOverallMean() const;
  int32_t NumUniqueSeqs(const std::vector<int32_t>& GroupIds, int32_t Group) const;
  void CountUniqueSequences();

  std::vector<int32_t> FGpSize;
  // Working storage of the reductions.
  PDistanceMatrix FPairDistMat;
  PDistanceMatrix FBetweenGpMat;
  std::vector<double> FWithinGpMean;
  double FOverallMean = 0;
  std::vector<int32_t> FWithinGpPairCounts;
  std::vector<int32_t> FBetweenGpPairCounts;  // NoOfGps x NoOfGps, [g][h] with g > h
  // Valid bootstrap replicates per statistic.
  PDistanceMatrix FPairValidReps;
  PDistanceMatrix FBetweenGpValidReps;
  std::vector<double> FWithinGpValidReps;
  double FOverallValidReps = 0;
  // Distinct sequences per group and in all (the diversities' sample sizes).
  std::vector<int32_t> FUniqueSeqsInGp;
  int32_t FUniqueSeqsInAll = 0;
  // Where ForEachPair's workers failed first (in loop order), per worker.
  struct TPairFailure {
    int32_t I = -1, J = -1, Code = -1;
    std::string Message;
    std::string Reason;
  };
  std::vector<TPairFailure> FWorkerFailures;
  std::vector<std::unique_ptr<TSeqDistBase>> FWorkerCopies;
  std::unique_ptr<TDistWorkerPool> FPool;
  std::atomic<bool> FStopAsked{false};
  int64_t FLastProgressTick = 0;
};

}  // namespace zova
