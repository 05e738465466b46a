#pragma once
// TModelTestThread: the worker thread of a model-selection analysis. Search
// builds the analyzer from the analysis descriptor of its progress window
// (the model of the options, the user tree when the analysis has one, the
// prepared sequences), hands it to the descriptor, and runs the analyzer's
// model selection: the 24 nucleotide or 64 amino-acid standard candidates
// (by the class of the options' model), or the creator's list for a stage
// of the adaptive model test. Results are the analyzer's ModelInfoList.
//
// Creators: the model-selection launcher (Create with a null analyzer; the
// thread frees itself after its completion handler) and the adaptive model
// test (CreateForAdaptiveModelTest; the creator owns and waits for it).
// The creator sets StatusText and the progress window before Start, and for
// a resample BootTableNoOfSites and SetBootTable.
//
// Ownership: the analyzer belongs to the descriptor; the adaptive list and
// the boot table belong to the creator and must outlive the run. While the
// thread runs, the analyzer's CheckCancel is this thread's; the saved
// callback is given back when the thread ends, so nothing in the analyzer
// points into a freed thread.
//
// Candidates that cannot be fitted to the data are left out and named, with
// the reason, in the caption (a stage of the adaptive test hands them to
// that test instead); when none can be fitted the run fails with the reason.
//
// Failure: nothing leaves the thread. A stopped selection clears the success
// flag, sets the cancelled flag, logs "Model test cancelled by user", hides
// the progress window and sets HasPartialResults when at least one candidate
// was fitted; another error clears the success flag and logs its message.

#include <cstdint>
#include <memory>
#include <string>

#include "common/zova_consts.h"
#include "mlanalysis/ml_tree_thread.h"
#include "mlanalysis/model_candidates.h"
#include "platform/callbacks.h"

namespace zova {

class TModelTestThread : public TMLTreeThread {
 public:
  // Both creators pass a null analyzer: Initialize makes it. The run's
  // start, end and duration go into the analysis summary.
  TModelTestThread(TMLTreeAnalyzer* Analyzer, int32_t NumThreads);
  ~TModelTestThread() override;

  // A thread for one stage of the adaptive test: runs Models (kept by the
  // caller) on NumThreads threads. Not freed when it ends: the caller owns it.
  static std::unique_ptr<TModelTestThread> CreateForAdaptiveModelTest(const TGammaRateVariationModelArray& Models,
                                                                      int32_t NumThreads);

  std::string AnalysisDescription() const override { return "Model Test"; }
  // Site weights of a resample (entry i for site i); not owned.
  void SetBootTable(const PArrayOfInt* Table) {
    if (Table != BootTable) BootTable = Table;
  }
  // The analyzer's check-cancel callback while the thread exists: keeps and
  // shows Progress and Status (errors of the progress window are swallowed)
  // and answers whether the thread was asked to terminate.
  bool CheckCancel(int32_t Progress, const std::string& Status);
  bool Initialize() override;

  const PArrayOfInt* BootTable = nullptr;
  bool HasPartialResults = false;
  bool IsAdaptiveModelTest = false;
  int32_t BootTableNoOfSites = 0;
  std::string StatusText;
  int32_t NumThreads = 1;
  TCheckCancelFunc SavedCheckCancel;
  TGammaRateVariationModelArray AdaptiveModels;

 protected:
  void Search() override;
  // Gives the analyzer its saved check-cancel callback back and unregisters
  // what this thread registered with the progress window.
  void ReleaseAnalyzer() override;

 private:
  // A selection of its own: the candidates left out as not applicable go
  // into the caption; none fitted at all fails the run with the first reason.
  void TellModelsNotApplicable(const TMLTreeAnalyzer& Analyzer);

  bool FCallbacksInstalled = false;
  TGammaRateVariationModel* FRegisteredModel = nullptr;
};

}  // namespace zova
