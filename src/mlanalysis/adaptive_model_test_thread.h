#pragma once
// TAdaptiveModelTestThread: the staged ("filtered") model test. It fits the
// base models first, drops every base model whose BIC and AICc are both
// clearly worse than the best one's, and then fits only the variants (+F for
// amino acids, then +I, +G, +G+I) of the families left. Models are ranked by
// BIC; a record is dropped only when its BIC and its AICc differences to the
// current best both exceed their thresholds ("BIC Threshold", "AICc
// Threshold") by more than 1e-12. An AICc that is not defined (too few sites
// for the parameters) never keeps a record.
//
// The thread fits nothing itself: each stage hands its candidates to one
// model-selection worker (IModelSelectionWorker, made by WorkerFactory),
// starts it, waits for it and copies the records of the analyzer the worker
// installed as the descriptor's analyzer. At the end every result (excluded
// ones too), sorted by BIC, is handed to the descriptor's analyzer's
// ModelInfoList.
//
// Two settings: started by the likelihood launcher (frees itself, completion
// handler reads the flags), or created, started, waited for and freed by the
// subsample-based selection, which sets FBaseModelsOnly, FLogCallback and a
// weight table first.
//
// Ownership: the thread owns its candidate models, its log and its result
// lists; the descriptor, its progress object and the weight table are links.
//
// Threads: one worker at a time, and the thread blocks while it runs. Status
// rows and hiding the progress window go to the user-interface thread
// through Synchronize. FLogCallback runs on this thread.
//
// Candidates a worker leaves out as not applicable to the data (and the
// variants of such a base model, which share its frequencies) are named in
// the caption with the reason, never counted as filtered out; when none can
// be fitted the run fails with the reason.
//
// Failure: nothing leaves Execute. A Stop ends the run cancelled
// (FCancelled) at whatever stage it comes: a stopped worker, or, between
// workers (while only this thread is registered), this thread's own flag,
// read before each worker starts. Every fit complete at the Stop (those of a
// stopped worker too) is handed over and counted. A failed worker or the
// 24/64 cap ends it with IsSuccess false and the message in Log(). Creation
// raises when the descriptor lacks either threshold setting.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/zova_consts.h"
#include "common/zova_thread.h"
#include "likelihood/gamma_model.h"
#include "mlanalysis/model_candidates.h"
#include "mlanalysis/model_info_list.h"
#include "mlanalysis/model_selection_caption.h"

namespace zova {

class IRuntimeProgress;
class TAnalysisInfo;
class TMLTreeAnalyzer;

// One stage's model-selection worker: a suspended thread that fits the given
// candidates on the descriptor's prepared data and installs its analyzer,
// with one record per fitted candidate in its ModelInfoList, as the
// descriptor's analyzer.
class IModelSelectionWorker {
 public:
  virtual ~IModelSelectionWorker() = default;
  virtual TZOVAThread& Thread() = 0;
  // Shown as the worker's "Status" row.
  virtual void SetStatusText(const std::string& Text) = 0;
  // Site weights (NumSites + 1 entries, entry 0 unused) for every candidate.
  virtual void SetBootTable(int32_t NumSites, const PArrayOfInt* Table) = 0;
  virtual void SetProgressDlg(IRuntimeProgress* Progress) = 0;
  virtual void SetShowProgress(bool Value) = 0;
  // Whether the worker ended because it was stopped.
  virtual bool Cancelled() const = 0;
  // The analyzer it installed; null before it ran.
  virtual TMLTreeAnalyzer* Analyzer() const = 0;
};

// Makes the worker of one stage over Models (kept alive by the caller).
using TModelSelectionWorkerFactory = std::function<std::unique_ptr<IModelSelectionWorker>(
    TAnalysisInfo& Info, const TGammaRateVariationModelArray& Models, int32_t NumThreads)>;

// The threshold filter: keeps R when BIC(R) - BIC(Best) is within 1e-12 of
// BicThreshold or below it, or else AICc(R) - AICc(Best) is within 1e-12 of
// AiccThreshold or below it. An undefined (NaN) difference keeps nothing.
bool PassesModelThresholds(const TModelInfo& R, const TModelInfo& Best, double BicThreshold, double AiccThreshold);
// A status row, then a repaint, and hiding the progress window (when it is
// visible), each run on the user-interface thread; nothing without Progress.
void SynchronizedRunStatus(IRuntimeProgress* Progress, const std::string& Name, const std::string& Value);
void SynchronizedHideProgress(IRuntimeProgress* Progress);
// Ascending BIC; NaN and equal values compare equal (as "not less").
bool CompBICLess(const TModelInfo& A, const TModelInfo& B);
// A thread's log text as one error message (no final line break); Fallback
// when the log is empty.
std::string LogTextAsMessage(std::string Text, const std::string& Fallback);
// Short names without every "+F", "+G" and "+I" are equal.
bool HaveSameBaseModel(const TModelInfo& A, const TModelInfo& B);

class TAdaptiveModelTestThread : public TZOVAThread {
 public:
  // Suspended, FreeOnTerminate set. Reads both thresholds (raises when a
  // setting is missing or not a whole number); frees the records of the
  // descriptor's analyzer's result list when there is one.
  explicit TAdaptiveModelTestThread(TAnalysisInfo* Info);
  // The same, then copies of List's records as the models under
  // consideration: the base stage is skipped.
  TAdaptiveModelTestThread(TAnalysisInfo* Info, const TModelInfoList& List);
  static std::unique_ptr<TAdaptiveModelTestThread> CreateFromModelInfoList(TAnalysisInfo* Info,
                                                                           const TModelInfoList& List) {
    return std::make_unique<TAdaptiveModelTestThread>(Info, List);
  }
  ~TAdaptiveModelTestThread() override;

  std::string AnalysisDescription() const override { return "Filtered Model Test"; }
  int32_t GetNumBestModels() const { return FBestModels ? FBestModels->Count() : 0; }
  int32_t MaxModels() const { return TModelInfoList::MaxModels(!FIsDna); }
  bool KeepModel(const TModelInfo& R) const;
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value);
  void ClearRunStatusInfo();
  void HideProgressDialog();

  // Set before Start by the subsample-based selection.
  const PArrayOfInt* FBootTable = nullptr;
  bool FUseBootTable = false;
  int32_t FNumSites = 0;
  bool FBaseModelsOnly = false;
  std::function<void(const std::string&)> FLogCallback;
  // Makes each stage's worker; the default is DefaultModelSelectionWorkerFactory().
  TModelSelectionWorkerFactory WorkerFactory;

  // Read after the run.
  bool FCancelled = false;
  int32_t FNumModelsEvaluated = 0;
  int32_t FNumModelsSkipped = 0;
  int32_t FNumModelsExcluded = 0;
  int32_t FNumPreviousModels = 0;
  // Candidates the BIC/AICc filter ruled out so far: never fitted, and
  // never to be fitted however long the run went on. A stopped run's
  // candidates still waiting for their turn are not among them.
  int32_t NumModelsLeftOutByFilter() const { return static_cast<int32_t>(FLeftOutByFilter.size()); }
  int32_t NumCandidateModels() const { return static_cast<int32_t>(FAllModels.size()); }
  double FBicThreshold = 0;
  double FAiccThreshold = 0;
  const TStringList& ModelTestLog() const { return *FLog; }

 protected:
  void Execute() override;

 private:
  void UpdateLog(const std::string& m);
  void InitDNAModels();
  void InitProteinModels();
  void TestBaseModels();
  void TestFrequencyModels();
  void TestGammaInvarModels();
  void ReplaceFilteredModels();
  void HandOverResults(bool KeepOwnRecords);
  void SetSelectionCaption(bool Stopped);
  void LeaveOut(const TGammaRateVariationModel* Candidate);
  // Every variant of the family of Excluded (the same name without its
  // plus marks) is out.
  void LeaveOutFamilyOf(const TModelInfo& Excluded);
  // A run made from given results: the variants of the families none of
  // them belongs to were ruled out before this run.
  void LeaveOutFamiliesNotGiven();
  // Fits A in one worker and returns copies of its records in its order.
  // A Stop (told to this thread before the worker starts, or ending the
  // worker) raises EAbort; the fits a stopped worker finished go to
  // FBestModels first.
  std::vector<std::unique_ptr<TModelInfo>> RunWorker(const TGammaRateVariationModelArray& A, const std::string& Status);
  // Raises EAbort once the progress window told this thread to stop.
  void EndIfStopped() const;
  void KeepFitsOfStoppedWorker(TMLTreeAnalyzer* Analyzer);
  // The candidates a worker left out as not applicable to the data.
  void TakeModelsNotApplicable(const TMLTreeAnalyzer& Analyzer);
  // True (and Candidate is out, with its family's reason) when its family's
  // base model was left out as not applicable.
  bool LeftOutAsNotApplicable(const TGammaRateVariationModel& Candidate);
  bool IsInBestModelInfoList(const TGammaRateVariationModel& c, bool F) const;
  void RemoveFromGammaInvarModels(const std::string& BaseName);
  void SortBestAndShow();
  void LogBestModels(const std::string& Prefix);
  void LogExcluded(const TModelInfo& R);
  TMLTreeAnalyzer* DescriptorAnalyzer() const;

  bool FIsDna = true;
  int32_t FNumGammaCategories = 5;
  int32_t FNumThreads = 1;
  IRuntimeProgress* FProgress = nullptr;
  TAnalysisInfo* FAnalysisInfo = nullptr;
  std::unique_ptr<TStringList> FLog;
  std::vector<std::unique_ptr<TGammaRateVariationModel>> FAllModels;
  TGammaRateVariationModelArray FBaseModels;
  TGammaRateVariationModelArray FGammaInvarModels;
  TGammaRateVariationModelArray FFreqModels;
  std::unique_ptr<TModelInfoList> FFilteredModels;
  std::unique_ptr<TModelInfoList> FBestModels;
  TModelInfo* FCurrentBest = nullptr;
  std::set<const TGammaRateVariationModel*> FLeftOutByFilter;
  // Candidates left out because they cannot be fitted to the data, with
  // the reason (never counted as filtered out).
  std::vector<TModelLeftOut> FNotApplicable;
};

// The standard worker: the model-test thread made for one stage of the
// adaptive test (TModelTestThread::CreateForAdaptiveModelTest). It takes the
// descriptor from the progress object it is given, so a run needs one.
TModelSelectionWorkerFactory DefaultModelSelectionWorkerFactory();

}  // namespace zova
