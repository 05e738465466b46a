#include "mlanalysis/ml_tree_search_thread.h"

#include <fmt/format.h>

#include <cmath>
#include <memory>

#include "analysis/analysis_info.h"
#include "analysis/analysis_model_factory.h"
#include "analysis/tree_pack.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "mlanalysis/ml_search_sweeps.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

bool SearchPackContains(const TAnalysisInfo& Info, TTreeType Type) {
  return Info.MyTreePack && Info.MyTreePack->DoesContain(Type);
}

}  // namespace

TMLTreeSearchThread::TMLTreeSearchThread(TMLTreeAnalyzer* Analyzer)
    : TMLTreeThread(Analyzer), IsInitialized(Analyzer != nullptr) {
  ComputeDataCoverage = true;
}

TMLTreeSearchThread::~TMLTreeSearchThread() { ReleaseAnalyzer(); }

bool TMLTreeSearchThread::GetIsInitialTree() const { return MLTreeAnalyzer && MLTreeAnalyzer->GetIsInitialTree(); }

bool TMLTreeSearchThread::CheckCancel(int32_t Progress, const std::string& Status) {
  SetStatus(Status);
  if (IsReplicateSearch) {
    SubTaskCheckCancelFunc(Progress, Status);
    return false;
  }
  if (Terminated()) SetCanceled(true);
  OnProgress(Progress >= 0 ? Progress : this->Progress());
  return Terminated();
}

void TMLTreeSearchThread::Reinitialize() {
  IsInitialized = false;
  Initialize();
}

bool TMLTreeSearchThread::Initialize() {
  IRuntimeProgress* progress = ProgressDlg();
  if (!progress || !progress->GetAnalysisInfo()) return false;
  TAnalysisInfo& info = *progress->GetAnalysisInfo();
  SetAnalysisInfo(&info, info.GetAnalysisSummary());
  if (!IsInitialized) {
    if (!info.MySeqStrings || info.MySeqStrings->Count() == 0) return false;
    if (!info.MyOriTreeList) info.SetMyOriTreeList(std::make_unique<TTreeList>());
    if (!MLTreeAnalyzer) {
      auto model = CreateSubstitutionModel(
          info, [this](int32_t Progress, const std::string& Status) { return SubTaskCheckCancelFunc(Progress, Status); });
      std::unique_ptr<TTreeData> userTree;
      if (SearchPackContains(info, ttUserTree)) {
        TTreeList& trees = *info.MyOriTreeList;
        if (!trees.ImportFromNewick(info.MyUserNewickTree, &info.MyOtuNames) || trees.NoOfTrees() == 0)
          throw EZovaError("failed to load the newick string: " + info.MyUserNewickTree);
        const TTreeData& first = *trees.Items(0);
        userTree = std::make_unique<TTreeData>(info.MySeqStrings->Count(), first.isBLen(), first.isSE(),
                                               first.isStats());
        userTree->Assign(first);
      } else {
        UpdateRunStatusInfo("Status", "Making initial tree");
      }
      auto owned = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(*info.MySeqStrings),
                                                     std::move(userTree), std::move(model));
      MLTreeAnalyzer = owned.get();
      // The descriptor owns the analyzer from here on, also when a later step fails.
      info.MyMLAnalyzer = std::move(owned);
    }
    TMLTreeAnalyzer& a = *MLTreeAnalyzer;
    a.SetNoOfThreadsToUse(info.NumberOfThreads);
    if (info.IsLargeDataForML())
      a.SubTaskCheckCancel = [this](int32_t Progress, const std::string& Status) {
        return SubTaskCheckCancelFunc(Progress, Status);
      };
    else
      a.SubTaskCheckCancel = nullptr;
    if (info.MLSearchFilter > -1) a.SearchFilter = info.MLSearchFilter;
    a.FSearchLevel = SearchPackContains(info, ttSPRFast) ? 3 : SearchPackContains(info, ttSPRExtensive) ? 5 : 1;
    a.SeqNames = &info.MyOtuNames;
    a.InitialTreeOption = info.MyInitialTreeMethod;
    if (info.MyTreePack) info.MyTreePack->SetMLInitialTreesMethod(info.MyInitialTreeMethod);
    IsInitialized = true;
  }
  TMLTreeAnalyzer& a = *MLTreeAnalyzer;
  if (!FCallbacksInstalled) {
    SavedCheckCancel = a.CheckCancel;
    FCallbacksInstalled = true;
  }
  a.CheckCancel = [this](int32_t Progress, const std::string& Status) { return CheckCancel(Progress, Status); };
  progress->RegisterCancellable(&a);
  NoOfWorkers = std::max(1, a.GetNoOfThreadsToUse());
  NeedsInitialTree = !GetIsInitialTree();
  return true;
}

void TMLTreeSearchThread::DetachAnalyzer() {
  ReleaseAnalyzer();
  MLTreeAnalyzer = nullptr;
}

void TMLTreeSearchThread::ReleaseAnalyzer() {
  if (!FCallbacksInstalled || !MLTreeAnalyzer) return;
  FCallbacksInstalled = false;
  TMLTreeAnalyzer& a = *MLTreeAnalyzer;
  a.CheckCancel = SavedCheckCancel;
  a.SubTaskCheckCancel = nullptr;
  if (a.MLTree) a.MLTree->SubTaskCheckCancel = nullptr;
  if (a.Model) a.Model->SetCheckCancel(nullptr);
  if (ProgressDlg()) ProgressDlg()->UnregisterCancellable(&a);
}

void TMLTreeSearchThread::Search() {
  try {
    SearchStartTime = Now();
    if (!Initialize()) throw EZovaError("Initialization of main ML search thread failed");
    if (AnalysisInfo && AnalysisInfo->MyInitialTreeMethod == 6)
      throw EZovaError("The search from several parsimony start trees is not available in this version");
    TMLTreeAnalyzer& a = *MLTreeAnalyzer;
    if (!IsReplicateSearch) UpdateRunStatusInfo("Log Likelihood", "Calculating...");
    SearchStatus = "Preparing ML analysis...";
    a.PrepareSearchMLTree(NeedsInitialTree);
    if (!a.MLTree || !a.MLTree->Initialized) {
      // Stopped before there was a likelihood tree to search.
      SetCanceled(true);
      Log().Add("ML tree search cancelled");
      return;
    }
    TMLTree& tree = *a.MLTree;
    tree.SubTaskCheckCancel = IsReplicateSearch ? TCheckCancelFunc()
                                                : [this](int32_t Progress, const std::string& Status) {
                                                    return SubTaskCheckCancelFunc(Progress, Status);
                                                  };
    tree.deltaLDigits = 8;
    tree.MaxIter = 5;
    SearchThreshold = tree.deltaL;
    MaxIter = 2 * tree.MaxIter;
    const long double L0 = tree.LogLikelihood();
    SearchStatus = "Searching ML tree";
    CheckCancel(40, SearchStatus);
    RunSweeps();
    SearchStatus = "Optimizing final tree";
    CheckCancel(90, SearchStatus);
    auto Check = [this](int32_t Progress, const std::string& Status) { return CheckCancel(Progress, Status); };
    if (!Canceled() && IsSuccess && !tree.Model().BootTable() && tree.LogLikelihood() > L0)
      tree.Optimize(Check, SearchStatus, false);
    tree.Root->des1->SetASE(tree.Root->des2->GetASE());
    auto result = std::make_unique<TTreeData>(tree.NoOfSeqs, true, true, false);
    tree.GetTreeData(*result);
    if (AnalysisInfo) {
      if (!AnalysisInfo->MyOriTreeList) AnalysisInfo->SetMyOriTreeList(std::make_unique<TTreeList>());
      AnalysisInfo->MyOriTreeList->DeleteAll();
      AnalysisInfo->MyOriTreeList->Add(std::move(result));
    }
    if (!Canceled() && IsSuccess) ReturnValue = 0;
  } catch (const EAbort&) {
    SetCanceled(true);
    Log().Add("ML tree search cancelled");
  }
}

void TMLTreeSearchThread::RunSweeps() {
  TMLTreeAnalyzer& a = *MLTreeAnalyzer;
  TMLTree& tree = *a.MLTree;
  try {
    if (CheckCancel(40, "Preparing ML analysis...")) {
      SetCanceled(true);
    } else {
      TMLSearchShared Settings;
      Settings.SearchLevel = std::max(1, a.FSearchLevel);
      Settings.SearchFilter = static_cast<double>(a.SearchFilter);
      Settings.SearchThreshold = SearchThreshold;
      Settings.MaxIter = MaxIter;
      TMLSearchSweeps Sweeps(tree, NoOfWorkers, Settings);
      if (a.SearchFilterValues.size() == Sweeps.FilterValues.size()) Sweeps.FilterValues = a.SearchFilterValues;
      Sweeps.CheckCancel = [this](int32_t Progress, const std::string& Status) { return CheckCancel(Progress, Status); };
      Sweeps.SubTaskCheckCancel = [this](int32_t Progress, const std::string& Status) {
        SubTaskCheckCancelFunc(Progress, Status);
        return false;
      };
      Sweeps.ResetSearchFilter = [&a](std::vector<double>& Values) {
        a.ResetSearchFilter();
        if (a.SearchFilterValues.size() == Values.size()) Values = a.SearchFilterValues;
      };
      Sweeps.AfterSweep = [this, &tree](int32_t s) {
        const double f = static_cast<double>(s) / MaxIter;
        CheckCancel(static_cast<int32_t>(std::nearbyint(f * 50.0)) + 40, "Searching ML tree");
        if (tree.SubTaskCheckCancel) tree.SubTaskCheckCancel(static_cast<int32_t>(std::nearbyint(f * 100.0)), "Searching...");
      };
      if (CheckCancel(40, "Searching ML tree")) {
        SetCanceled(true);
      } else {
        SweepsDone = Sweeps.Search();
        if (Sweeps.Canceled() || Terminated()) SetCanceled(true);
      }
    }
    const long double lnL = tree.LogLikelihood();
    if (!(lnL < -1e-12L))
      throw EZovaError(fmt::format("APPLICATION ERROR: Invalid log likelihood value: {:.3e}", static_cast<double>(lnL)));
  } catch (const EAbort&) {
    // A stop is not a failure: the tree of the last completed sweep stays.
    SetCanceled(true);
    Log().Add("ML tree search cancelled");
  } catch (const std::exception& E) {
    IsSuccess = false;
    SetCanceled(true);
    Log().Add(E.what());
  }
  a.SubTaskCheckCancel = nullptr;
}

}  // namespace zova
