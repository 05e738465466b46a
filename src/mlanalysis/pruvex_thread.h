#pragma once
// TPruvexThread: model selection on random subsamples of the sites. It counts
// the distinct site patterns, derives a subsample size from their number (or
// from the sparsest sequence's pattern coverage), fits the base models on a
// subsample weighted up to the full site count, and enlarges the subsample
// until two successive subsamples give the same best base model or every
// distinct pattern is in it. Optionally one more, larger subsample checks
// the choice; then the variants of the base models that pass the BIC/AICc
// filter are fitted on the last subsample. Each fitting iteration is one
// staged model test (TAdaptiveModelTestThread) that this thread creates,
// starts, waits for and frees.
//
// Random draws come from this analysis's own generator, seeded with
// RandomSeed (from the analysis options, never the clock), so the same seed
// draws the same subsamples and gives the same choice.
//
// The descriptor's prepared sequence list is what the likelihood code fits:
// before an iteration it points at the subsample alignment, after it, and
// whenever the run ends, back at the full data.
//
// Ownership: the thread owns its subsample alignment, weight table, result
// lists, logs and run log (until TakeRunLog); descriptor and progress object
// are links.
//
// Threads: the adaptive thread runs while this one blocks; its log callback
// writes the run log on its own thread meanwhile, never both at once.
//
// Failure: nothing leaves Execute. A stop (during an iteration through the
// worker, between iterations through this thread, and through the adaptive
// thread that the progress window tells when the next iteration registers
// it) ends the run with FAborted and, when some models were fitted,
// partial results in the descriptor's analyzer: the last finished
// iteration's, or the fits of the current one when none finished, and in the
// last step (on the last iteration's subsample) those with its fits so far;
// the caption and the subsample counts then describe the subsample of the
// list shown, not that of an iteration stopped before any fit of it ended;
// any other error clears IsSuccess and adds its message to Log().

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "common/zova_consts.h"
#include "common/zova_thread.h"
#include "mlanalysis/adaptive_model_test_thread.h"
#include "mlanalysis/model_info_list.h"

namespace zova {

class IRuntimeProgress;
class TAnalysisInfo;
class TMLTreeAnalyzer;
class TSubsampleUpSample;

// The seed of the subsample draws when the options give none.
inline constexpr int32_t DefaultPruvexRandomSeed = 7777;

class TPruvexThread : public TZOVAThread {
 public:
  // Suspended, FreeOnTerminate set. Reads both thresholds (raises when a
  // setting is missing); the seed is the tree options' random seed when it
  // is positive, else DefaultPruvexRandomSeed.
  explicit TPruvexThread(TAnalysisInfo* Info);
  ~TPruvexThread() override;

  std::string AnalysisDescription() const override;
  // With result lists: the last one holds records; without: the
  // descriptor's analyzer holds fitted records (unfitted ones do not count).
  bool GetHasResultsToDisplay() const;
  virtual void UpdateRunStatusInfo(const std::string& Name, const std::string& Value);
  void HideProgressDialog();
  int32_t MaxModels() const { return TModelInfoList::MaxModels(!FIsDna); }
  static std::string MemoryUsageString();

  // The run log ("Pruvex Run Log"); empty while ShowLogFiles is off. The
  // caller takes it over.
  std::unique_ptr<TStringList> TakeRunLog() { return std::move(FRunLog); }
  const TStringList* RunLog() const { return FRunLog.get(); }
  const TStringList* ModelTestLog() const { return FModelTestLog.get(); }
  const TModelInfoListArray& IterationResults() const { return FIterationResults; }
  const std::vector<int32_t>& SampleSizes() const { return FSampleSizes; }
  const PArrayOfInt& BootTable() const { return FBootTable; }
  const TStringList& SubsampleSeqs() const { return *FSubsampleSeqs; }

  // Set before Start.
  int32_t RandomSeed = DefaultPruvexRandomSeed;
  TModelSelectionWorkerFactory WorkerFactory;
  bool FAutoSetPercentageOfSitesToUse = false;
  void SetAutoSetPercentageOfSitesToUse(bool Value) { FAutoSetPercentageOfSitesToUse = Value; }
  bool FDoDoubleCheck = false;
  double FPercentOfSites = 0;

  // Read after the run.
  bool FAborted = false;
  bool FCoalesced = false;
  int32_t FIteration = 1;
  int32_t FNumSitePatterns = -1;
  int32_t FNumPatternsSampled = 0;
  int32_t FNumModelsEvaluated = 0;
  int32_t FSampleSize = 0;
  double FBicThreshold = 0;
  double FAiccThreshold = 0;
  TIntArray FSiteCoverages;

 protected:
  void Execute() override;

 private:
  void SetSampleSize();
  void DoUpsample();
  bool IncreaseSampleSize();
  bool TestModels() { return TestModelsAdaptive(!FCoalesced); }
  bool TestModelsAdaptive(bool BaseOnly);
  bool CheckCoalesced();
  bool TestRemainingModelsAdaptive();
  // The last step's list: the analyzer's records, then the given models
  // it does not hold, then those the filter set aside, by BIC.
  std::unique_ptr<TModelInfoList> RemainingStageResults(const TModelInfoList& Keep,
                                                        const TModelInfoList& Filtered) const;
  // The subsample a result list was fitted on.
  struct TListedSubsample {
    int32_t Iteration = 1;
    int32_t SampleSize = 0;
    int32_t PatternsSampled = 0;
  };
  // Appends a list fitted on the current subsample.
  void AddIterationResult(std::unique_ptr<TModelInfoList> List);
  // The subsample of the last list (the current one before any list): a
  // stop early in an iteration lists the previous one's models, whose
  // subsample is the one to describe.
  TListedSubsample ListedSubsample() const;
  void Finalize();
  // A stopped run's caption: how many candidates its partial result holds
  // and what the filter had ruled out by then. The stop's sentence ends the
  // subsample's (PruvexCaption), which the caption shows after the filter's.
  void SetStoppedCaption();
  std::string GenerateCaption(const TListedSubsample& Listed) const;
  void AppendDevLog(const std::string& m);
  void InstallSubsample();
  void RestoreFullSeqs();
  // Runs T (set up here) and returns once it ended; raises its cancel as
  // EAbort and its failure as EZovaError.
  void RunAdaptiveThread(TAdaptiveModelTestThread& T);
  // After a stop during an iteration: the fitted records become the first
  // result list when there is none yet.
  void KeepPartialResults();
  TMLTreeAnalyzer* DescriptorAnalyzer() const;
  // The candidates the last stage left out as not applicable to the
  // (subsampled) data, for the caption; never counted as filtered out.
  const std::vector<TModelLeftOut>& ModelsNotApplicable() const;
  int32_t NumModelsNotApplicable() const { return static_cast<int32_t>(ModelsNotApplicable().size()); }
  std::unique_ptr<TModelInfoList> SortedCopyOfAnalyzerResults() const;

  std::string FStateAlphabet;
  bool FIsDna = true;
  TAnalysisInfo* FAnalysisInfo = nullptr;
  IRuntimeProgress* FProgress = nullptr;
  TStringList* FFullSeqs = nullptr;
  std::unique_ptr<TStringList> FSubsampleSeqs;
  std::unique_ptr<TStringList> FModelTestLog;
  std::unique_ptr<TStringList> FRunLog;
  std::unique_ptr<TSubsampleUpSample> FSubsampler;
  PArrayOfInt FBootTable;
  std::vector<int32_t> FSampleSizes;
  TModelInfoListArray FIterationResults;
  std::vector<TListedSubsample> FIterationSubsamples;  // one per result list
  // The double-check iteration ended or was passed over: a run stopped
  // before that has no verdict to report.
  bool FDoubleCheckSettled = false;
  TModelInfo* FCurrentBest = nullptr;
  // What the filter had ruled out when a stop ended the run: only the last
  // step filters, so a stop before it leaves nothing ruled out.
  int32_t FLeftOutByFilterAtStop = 0;
  std::mt19937 FRandom;
};

}  // namespace zova
