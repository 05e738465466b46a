/*
 * Runs a model selection on a worker thread. Search calls Initialize, which builds the analyzer
 * from the run's descriptor and hooks it to the progress window, and then starts the protein or
 * the nucleotide test by the class of the analyzer's model. For the length of the run the analyzer
 * asks CheckCancel whether to stop; ReleaseAnalyzer undoes that hook, guarded by
 * FCallbacksInstalled. The boot table and its site count have to be set before Search, because
 * Initialize copies them into the model and Search into the analyzer.
 */
#include "mlanalysis/ml_model_test_thread.h"

#include <memory>

#include "analysis/analysis_info.h"
#include "analysis/analysis_model_factory.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "data/data_services.h"
#include "likelihood/aa_empirical_model.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/model_selection_caption.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

TModelTestThread::TModelTestThread(TMLTreeAnalyzer* Analyzer, int32_t ANumThreads)
    : TMLTreeThread(Analyzer), NumThreads(ANumThreads) {
  SkipSummaryUpdate = false;
}

TModelTestThread::~TModelTestThread() { ReleaseAnalyzer(); }

std::unique_ptr<TModelTestThread> TModelTestThread::CreateForAdaptiveModelTest(
    const TGammaRateVariationModelArray& Models, int32_t NumThreads) {
  auto Thread = std::make_unique<TModelTestThread>(nullptr, NumThreads);
  Thread->FreeOnTerminate = false;
  Thread->AdaptiveModels = Models;
  Thread->IsAdaptiveModelTest = true;
  return Thread;
}

bool TModelTestThread::CheckCancel(int32_t AProgress, const std::string& AStatus) {
  SetStatus(AStatus);
  // Progress reporting never stops the analysis.
  try {
    OnProgress(AProgress);
  } catch (const std::exception&) {
  }
  // The answer comes from the thread's own flag, so a stop asked of the thread reaches the
  // analyzer at its next progress call.
  return Terminated();
}

void TModelTestThread::ReleaseAnalyzer() {
  // The flag turns a second call into a no-op, and likewise a call after Initialize stopped before
  // swapping the callback, when SavedCheckCancel holds nothing to give back.
  if (!FCallbacksInstalled) return;
  FCallbacksInstalled = false;
  IRuntimeProgress* Progress = ProgressDlg();
  if (MLTreeAnalyzer) {
    MLTreeAnalyzer->CheckCancel = SavedCheckCancel;
    if (Progress) Progress->UnregisterCancellable(MLTreeAnalyzer);
  }
  if (Progress && FRegisteredModel) Progress->UnregisterCancellable(FRegisteredModel);
  FRegisteredModel = nullptr;
}

bool TModelTestThread::Initialize() {
  IRuntimeProgress* Progress = ProgressDlg();
  if (!Progress || !Progress->GetAnalysisInfo()) return false;
  TAnalysisInfo& Info = *Progress->GetAnalysisInfo();
  // Only the summary: the site coverage of a result tree has no meaning here.
  SetAnalysisInfo(nullptr, Info.GetAnalysisSummary());
  if (!Info.MySeqStrings || Info.MySeqStrings->Count() == 0) return false;

  auto Model =
      CreateSubstitutionModel(Info, [this](int32_t P, const std::string& S) { return SubTaskCheckCancelFunc(P, S); });
  // The table goes into the model here because the model is moved into the analyzer further down
  // and the local pointer is empty from then on.
  if (BootTable) {
    Model->SetBootTable(BootTable);
    Model->SetOrigNoOfSites(BootTableNoOfSites);
  }

  // A fresh list makes item 0 below the user tree just imported, not a tree left by an earlier
  // run.
  Info.SetMyOriTreeList(std::make_unique<TTreeList>());
  std::unique_ptr<TTreeData> FixedTree;
  if (Info.MyTreePack && Info.MyTreePack->DoesContain(ttUserTree)) {
    TTreeList& Trees = *Info.MyOriTreeList;
    ImportRunUserTree(Trees, Info.MyUserNewickTree, Info.MyOtuNames);
    FixedTree = std::make_unique<TTreeData>(Info.MySeqStrings->Count(), false, false, false);
    if (!FixedTree->Assign(*Trees.Items(0)))
      throw EZovaError("The user tree does not have one leaf for each sequence of the data");
  }

  // The analyzer keeps its own copy of the prepared sequences (the subset
  // may be shared with other analyses); the descriptor owns it from here on.
  auto Owned = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(*Info.MySeqStrings),
                                                 std::move(FixedTree), std::move(Model));
  // The plain pointer is taken before the move, which leaves Owned empty.
  TMLTreeAnalyzer* Analyzer = Owned.get();
  Info.MyMLAnalyzer = std::move(Owned);
  MLTreeAnalyzer = Analyzer;
  // Kept so that ReleaseAnalyzer unregisters the very model that was registered, whatever model
  // the analyzer holds by then.
  FRegisteredModel = Analyzer->GetModel();
  Progress->RegisterCancellable(FRegisteredModel);

  // Saving has to come before the replacement, and the flag after both: ReleaseAnalyzer restores
  // whatever SavedCheckCancel holds once the flag is set.
  SavedCheckCancel = Analyzer->CheckCancel;
  Analyzer->CheckCancel = [this](int32_t P, const std::string& S) { return CheckCancel(P, S); };
  FCallbacksInstalled = true;

  // A filter of -1 or less leaves the analyzer's own value in place.
  if (Info.MLSearchFilter > -1) Analyzer->SearchFilter = Info.MLSearchFilter;
  UpdateRunStatusInfo("Status", "Making initial tree");
  Analyzer->SeqNames = &Info.MyOtuNames;
  Analyzer->InitialTreeOption = Info.MyInitialTreeMethod;
  if (Info.MyTreePack) Info.MyTreePack->SetMLInitialTreesMethod(Info.MyInitialTreeMethod);
  Analyzer->ProgressDlg = Progress;
  Progress->RegisterCancellable(Analyzer);
  return true;
}

void TModelTestThread::TellModelsNotApplicable(const TMLTreeAnalyzer& Analyzer) {
  const std::vector<TModelLeftOut>& LeftOut = Analyzer.ModelsNotApplicable;
  if (LeftOut.empty()) return;
  // Candidates were left out and none remains, so there is no result to caption. The throw lands
  // inside Search's try block.
  if (Analyzer.ModelInfoList && Analyzer.ModelInfoList->Count() == 0)
    throw EZovaError("No candidate model can be fitted to these data: " + LeftOut.front().Reason);
  if (IRuntimeProgress* Progress = ProgressDlg(); Progress && Progress->GetAnalysisInfo())
    Progress->GetAnalysisInfo()->ModelSelectionCaption = ModelsLeftOutText(LeftOut);
}

void TModelTestThread::Search() {
  SearchStartTime = Now();
  // This stands before the try block, so the catch clauses below do not see an exception from
  // Initialize; they need the analyzer that it makes.
  if (!Initialize()) throw EZovaError("Failed to initialize TModelTestThread");
  TMLTreeAnalyzer& Analyzer = *MLTreeAnalyzer;
  try {
    if (BootTable) {
      Analyzer.UsesBootTable = true;
      Analyzer.BootTable = BootTable;
      Analyzer.BootTableNoOfSites = BootTableNoOfSites;
    }
    UpdateRunStatusInfo("Status", StatusText);
    const bool IsProtein = dynamic_cast<const TProteinMatrixModel*>(Analyzer.GetModel()) != nullptr;
    if (IsProtein) {
      if (IsAdaptiveModelTest)
        Analyzer.TestProteinModels(true, AdaptiveModels, NumThreads);
      else
        Analyzer.TestProteinModels(NumThreads);
    } else {
      if (IsAdaptiveModelTest)
        Analyzer.TestDNAModels(true, AdaptiveModels, NumThreads);
      else
        Analyzer.TestDNAModels(NumThreads);
    }
    // A stage of the adaptive test hands its candidates left out to that
    // test, which tells them; a selection of its own tells them here.
    if (!IsAdaptiveModelTest) TellModelsNotApplicable(Analyzer);
  } catch (const EAbort&) {
    HideProgress();
    IsSuccess = false;
    // Candidates fitted before the stop remain usable, so one is enough to set the flag.
    if (Analyzer.NumModelsEvaluated() > 0) HasPartialResults = true;
    SetCanceled(true);
    Log().Add("Model test cancelled by user");
  } catch (const std::exception& E) {
    HideProgress();
    IsSuccess = false;
    Log().Add(UserErrorText(E));
  }
}

}  // namespace zova
