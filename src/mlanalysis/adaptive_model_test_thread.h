#pragma once
// TAdaptiveModelTestThread: model selection in stages that saves fits. It
// fits the base models first, drops every family whose base model is
// clearly worse than the best by both BIC and AICc (differences above the
// "BIC Threshold" and "AICc Threshold" settings), then fits only the
// variants of the families left: +F for amino acids, then +G and +I.
//
// Each stage hands its candidates to a TModelTestThread (created for the
// adaptive test), waits for it and copies the results from the analyzer
// that worker installed in the descriptor. At the end every result, sorted
// by BIC, moves to the descriptor's analyzer's ModelInfoList and the
// descriptor's ModelSelectionCaption counts the candidates never fitted.
//
// Creators: the likelihood launcher (frees itself after its completion
// handler) and the subsampling model selection, which sets FBaseModelsOnly,
// FLogCallback, the boot table fields, the summary switch and
// FreeOnTerminate before Start and frees the thread.
//
// Ownership: the thread owns every candidate model and its result lists;
// the descriptor and its progress object are not owned. Only the thread
// touches its lists; status rows go to the progress object through the
// main-thread call.
//
// Failure: nothing leaves Execute. A stop (a worker ended cancelled) sets
// FCancelled, clears the success flag and still hands copies of every
// result so far to the analyzer; any other error (a worker's failure, the
// cap of the result list) clears the success flag and logs the message.
// The constructor raises the descriptor's error when a threshold setting is
// missing or not a whole number.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/zova_consts.h"
#include "common/zova_thread.h"
#include "mlanalysis/model_candidates.h"
#include "mlanalysis/model_info_list.h"

namespace zova {

class IRuntimeProgress;
class TAnalysisInfo;
class TStringList;

class TAdaptiveModelTestThread : public TZOVAThread {
 public:
  // Suspended, freeing itself when it ends. Raises when the thresholds
  // cannot be read from Info's settings.
  explicit TAdaptiveModelTestThread(TAnalysisInfo& Info);
  // The same with copies of Results as the models under consideration: the
  // base stage is skipped.
  TAdaptiveModelTestThread(TAnalysisInfo& Info, const TModelInfoList& Results);
  ~TAdaptiveModelTestThread() override;

  std::string AnalysisDescription() const override { return "Filtered Model Test"; }
  int32_t GetNumBestModels() const { return FBestModels.Count(); }
  // False only when r's BIC and its AICc both exceed those of FCurrentBest
  // by more than their thresholds (1e-12 tolerance).
  bool KeepModel(const TModelInfo& r) const;
  int32_t MaxModels() const { return TModelInfoList::MaxModels(!FIsDna); }
  // The model-test log (also read when FLogCallback is not set).
  const TStringList& ModelTestLog() const { return *FLog; }

  // Set by the subsampling model selection before Start.
  bool FBaseModelsOnly = false;
  bool FUseBootTable = false;
  const PArrayOfInt* FBootTable = nullptr;  // not owned
  int32_t FNumSites = 0;
  std::function<void(const std::string&)> FLogCallback;

  // State read after the run.
  bool FCancelled = false;
  bool FIsDna = true;
  int32_t FNumGammaCategories = 5;
  int32_t FNumThreads = 1;
  double FBicThreshold = 0.0;
  double FAiccThreshold = 0.0;
  int32_t FNumModelsEvaluated = 0;
  int32_t FNumPreviousModels = 0;
  int32_t FNumModelsSkipped = 0;
  int32_t FNumModelsExcluded = 0;
  TModelInfoList FFilteredModels;
  TModelInfoList FBestModels;
  const TModelInfo* FCurrentBest = nullptr;

 protected:
  void Execute() override;

 private:
  using TResults = std::vector<std::unique_ptr<TModelInfo>>;

  void UpdateLog(const std::string& Msg);
  // Shows Name = Value on the progress object (main thread).
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value);
  // Removes the workers' "Thread-i" rows (main thread).
  void ClearRunStatusInfo();
  void HideProgressDialog();

  void InitModels();
  // One stage's worker over Candidates; the copies of its results in its order.
  TResults RunWorker(const TGammaRateVariationModelArray& Candidates, const std::string& Status);
  void TestBaseModels();
  void TestFrequencyModels();
  void TestGammaInvarModels();
  bool IsInBestModelInfoList(const TGammaRateVariationModel& Candidate, bool PlusFNeedsPlusF) const;
  void RemoveFromGammaInvarModels(const std::string& BaseName);
  void SortBestModels(const std::string& Stage, const char* LeadText);
  void LogExcluded(const TModelInfo& r);
  void LogEvaluated(const TModelInfo& r, const char* Format);
  void LogModelsUnderConsideration();
  // Moves every record after the best that fails KeepModel to
  // FFilteredModels, last to first.
  void ExcludeFailingModels();
  void ReplaceFilteredModels();
  // Frees the analyzer's records and gives it every result (copies when
  // Copy is set, else the records themselves).
  void HandResultsToAnalyzer(bool Copy);
  void SetCaption();

  TAnalysisInfo* FAnalysisInfo;
  IRuntimeProgress* FProgress;
  std::unique_ptr<TStringList> FLog;
  std::vector<std::unique_ptr<TGammaRateVariationModel>> FAllModels;
  TGammaRateVariationModelArray FBaseModels;
  TGammaRateVariationModelArray FGammaInvarModels;
  TGammaRateVariationModelArray FFreqModels;
};

}  // namespace zova
