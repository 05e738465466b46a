// Model selection of the analyzer: the fixed tree, the candidate lists and
// the run of the worker pool.

#include <memory>
#include <utility>

#include "common/errors.h"
#include "data/data_services.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/model_test_threads.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// While the pool runs it is the thread that Stop terminates; the thread
// registered before (the model-test thread) is registered again afterwards,
// so the progress window never keeps a freed pool.
class TPoolRegistration {
 public:
  // The thread registered so far is read in the initializer list, before the body replaces it.
  TPoolRegistration(IRuntimeProgress* Progress, TZOVAThread* Pool)
      : FProgress(Progress), FPrevious(Progress ? Progress->GetThread() : nullptr) {
    if (FProgress) FProgress->SetThread(Pool);
  }
  ~TPoolRegistration() {
    if (FProgress) FProgress->SetThread(FPrevious);
  }
  // A copy would restore the previous thread a second time, possibly while the pool is still
  // running.
  TPoolRegistration(const TPoolRegistration&) = delete;
  TPoolRegistration& operator=(const TPoolRegistration&) = delete;

 private:
  IRuntimeProgress* FProgress;
  TZOVAThread* FPrevious;
};

// Strips all trailing line breaks, so "failed\r\n" becomes "failed", for use as an exception
// message.
std::string WithoutFinalLineBreak(std::string Text) {
  while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r')) Text.pop_back();
  return Text;
}

// Runs all candidates on one fixed tree, then sorts out those that could not be fitted, and
// finally turns the pool's state into a return or an exception. Ownership of the candidates
// depends on CallerKeepsModels.
void RunModelSelection(TMLTreeAnalyzer& A, bool IsAminoAcid, bool CallerKeepsModels,
                       const TGammaRateVariationModelArray& Models, int32_t NumThreads) {
  // Candidates handed over are the analyzer's from here on, whatever happens.
  std::vector<std::unique_ptr<TGammaRateVariationModel>> Owned;
  // Done before the first throw, so candidates that were handed over are freed even when the
  // checks below fail.
  if (!CallerKeepsModels)
    for (TGammaRateVariationModel* M : Models) Owned.emplace_back(M);
  if (Models.empty()) throw EZovaError("Model selection needs at least one candidate model");
  if (!A.Seqs || !A.ModelInfoList) throw EZovaError("The analysis has no sequences for model selection");

  // A start tree is cloned, so the pool never works on the analyzer's own. The flag is inverted
  // because the tree maker asks for nucleotides.
  const std::unique_ptr<TTreeData> FixedTree =
      A.InitTree ? A.InitTree->Clone() : A.MakeNJTreeForModelTestOrLBSParamsEstimation(!IsAminoAcid);
  const int32_t n = static_cast<int32_t>(Models.size());
  TTestModelsThread Pool(*A.Seqs, *FixedTree, *A.ModelInfoList, n, NumThreads, IsAminoAcid, A.UsesBootTable,
                         A.BootTableNoOfSites, ModelSelectionMaxPercentRam);
  // Declared after the pool and so destroyed before it: the progress window gets its old thread
  // back while the pool still exists, also when an exception leaves this function.
  TPoolRegistration Registration(A.ProgressDlg, &Pool);
  Pool.ProgressDlg = A.ProgressDlg;
  if (A.UsesBootTable)
    for (TGammaRateVariationModel* M : Models) {
      M->SetBootTable(A.BootTable);
      M->SetOrigNoOfSites(A.BootTableNoOfSites);
    }
  // After the move the raw pointers in Models still name the same objects, now held by the pool.
  // They are read again below, so the pool has to outlive that loop.
  if (CallerKeepsModels)
    Pool.SetModels(Models);
  else
    Pool.SetModels(std::move(Owned));
  if (IRuntimeProgress* Progress = A.ProgressDlg)
    Pool.ProgressCallback = [Progress](int32_t Percent, const std::string& Name, const std::string& Text) {
      return Progress->ProgressAndStatusCheckCancel(Percent, Name, Text);
    };
  Pool.Start();
  const int32_t ReturnValue = Pool.WaitFor();
  // The candidates that cannot be fitted leave no record (a new one would
  // rank first with a BIC of 0), only their reason.
  for (int32_t i = n - 1; i >= 0; --i) {
    // Going from the last index down keeps the lower positions valid: with reasons at 1 and 3,
    // deleting 3 first leaves record 1 where it was. This relies on record i belonging to
    // candidate i.
    const std::string& Reason = Pool.NotApplicable()[static_cast<size_t>(i)];
    if (Reason.empty() || i >= A.ModelInfoList->Count()) continue;
    A.ModelInfoList->Delete(i);
  }
  for (int32_t i = 0; i < n; ++i) {
    const std::string& Reason = Pool.NotApplicable()[static_cast<size_t>(i)];
    if (Reason.empty()) continue;
    TModelInfo Info;
    // The name comes from the model itself, as its record has just been deleted.
    Models[static_cast<size_t>(i)]->GetInfo(&Info);
    A.ModelsNotApplicable.push_back({Info.ModelName, Reason});
  }
  // Has to come before the throws below, so that borrowed candidates are given back on those paths
  // too.
  if (CallerKeepsModels) Pool.ReleaseModels();

  A.IsCancelled.store(ReturnValue == 1 || Pool.Cancelled.load());
  // Failure is reported only when the pool was not cancelled; a cancelled pool ends in the EAbort
  // below, even if it was also unsuccessful.
  if (!Pool.IsSuccess && !Pool.Cancelled.load()) throw EZovaError(WithoutFinalLineBreak(Pool.GetLogText()));
  if (A.IsCancelled.load()) throw EAbort("model selection analysis cancelled");
  if (A.CheckCancel) A.CheckCancel(100, "Finishing model test");
}

// The result owns nothing, so the list passed in must outlive every use of it.
TGammaRateVariationModelArray Borrow(const std::vector<std::unique_ptr<TGammaRateVariationModel>>& Models) {
  TGammaRateVariationModelArray Out;
  Out.reserve(Models.size());
  for (const auto& M : Models) Out.push_back(M.get());
  return Out;
}

}  // namespace

void TMLTreeAnalyzer::TestDNAModels(int32_t NumThreads) {
  const auto Models = MakeDNACandidateModels(FNoOfRates);
  // The candidates belong to the local list, which lasts until the call returns; hence they are
  // passed as kept by the caller.
  RunModelSelection(*this, false, true, Borrow(Models), NumThreads);
}

void TMLTreeAnalyzer::TestDNAModels(bool CallerKeepsModels, const TGammaRateVariationModelArray& Models,
                                    int32_t NumThreads) {
  RunModelSelection(*this, false, CallerKeepsModels, Models, NumThreads);
}

void TMLTreeAnalyzer::TestProteinModels(int32_t NumThreads) {
  const auto Models = MakeProteinCandidateModels(FNoOfRates);
  RunModelSelection(*this, true, true, Borrow(Models), NumThreads);
}

void TMLTreeAnalyzer::TestProteinModels(bool CallerKeepsModels, const TGammaRateVariationModelArray& Models,
                                        int32_t NumThreads) {
  RunModelSelection(*this, true, CallerKeepsModels, Models, NumThreads);
}

}  // namespace zova
