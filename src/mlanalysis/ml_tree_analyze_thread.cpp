#include "mlanalysis/ml_tree_analyze_thread.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/analysis_model_factory.h"
#include "analysis/tree_pack.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "data/data_services.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

bool PackContains(const TAnalysisInfo& Info, TTreeType Type) {
  return Info.MyTreePack && Info.MyTreePack->DoesContain(Type);
}

bool SameTextIgnoringCase(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(A[i])) != std::tolower(static_cast<unsigned char>(B[i]))) return false;
  return true;
}

}  // namespace

TMLTreeAnalyzeThread::TMLTreeAnalyzeThread(TMLTreeAnalyzer* Analyzer) : TMLTreeThread(Analyzer) {
  ComputeDataCoverage = true;
}

TMLTreeAnalyzeThread::~TMLTreeAnalyzeThread() = default;

bool TMLTreeAnalyzeThread::CheckCancel(int32_t Progress, const std::string& Status) {
  SetStatus(Status);
  OnProgress(GaugePercent(Progress));  // keeps the percentage; swallows errors of the progress window
  return Terminated();
}

void TMLTreeAnalyzeThread::SetProgressRange(int32_t From, int32_t To) {
  FRangeFrom = std::clamp(From, 0, 100);
  FRangeTo = std::clamp(To, FRangeFrom, 100);
  FGaugeShown = FRangeFrom;
}

int32_t TMLTreeAnalyzeThread::GaugePercent(int32_t Percent) {
  const int32_t Mapped = FRangeFrom + (FRangeTo - FRangeFrom) * std::clamp(Percent, 0, 100) / 100;
  // The fit starts its scale again at its steps (and may stretch it): the
  // gauge waits instead of going back.
  FGaugeShown = std::max(FGaugeShown, Mapped);
  return FGaugeShown;
}

void TMLTreeAnalyzeThread::ReleaseAnalyzer() {
  if (!FCallbacksInstalled || !MLTreeAnalyzer) return;
  FCallbacksInstalled = false;
  GiveBackCallbacks(*MLTreeAnalyzer, SavedCheckCancel);
  if (ProgressDlg()) ProgressDlg()->UnregisterCancellable(MLTreeAnalyzer);
}

bool TMLTreeAnalyzeThread::Initialize() {
  OnProgress(GaugePercent(1));
  IRuntimeProgress* progress = ProgressDlg();
  if (!progress || !progress->GetAnalysisInfo()) return false;
  TAnalysisInfo& info = *progress->GetAnalysisInfo();
  SetAnalysisInfo(&info, info.GetAnalysisSummary());
  if (!info.MySeqStrings || info.MySeqStrings->Count() == 0) return false;
  // A global clock: the optimised tree is made a clock tree at the end.
  const bool globalClock = info.ClockType == ctGlobal ||
                           (info.InitialUsrOperation == dtdoMLComputeUserTreeBLens && PackContains(info, ttClock));

  auto model = CreateSubstitutionModel(
      info, [this](int32_t Progress, const std::string& Status) { return SubTaskCheckCancelFunc(Progress, Status); });
  if (BootTable) {
    model->SetBootTable(BootTable);
    model->SetOrigNoOfSites(BootTableNoOfSites);
  }
  SubTaskCheckCancelFunc(0, "Initializing tree");

  info.SetMyOriTreeList(std::make_unique<TTreeList>());
  TTreeList& trees = *info.MyOriTreeList;
  const int32_t noOfSeqs = info.MySeqStrings->Count();
  std::unique_ptr<TTreeData> userTree;
  if (PackContains(info, ttUserTree)) {
    ImportRunUserTree(trees, info.MyUserNewickTree, info.MyOtuNames);
    const TDistTreeDlgOption kind = info.InitialUsrOperation;
    if ((kind == dtdoEpML || kind == dtdoMLInferAncSeq || PackContains(info, ttClock)) && GroupNames) {
      for (int32_t i = 0; i < GroupNames->Count(); ++i)
        if (SameTextIgnoringCase(GroupNames->ValueFromIndex(i), "outgroup"))
          trees.MarkTaxonAsOutgroupMember(GroupNames->Names(i));
    }
    if (info.IsQuenbyAnalysis) trees.SetIsRooted(true);
    const TTreeData& first = *trees.Items(0);
    userTree = std::make_unique<TTreeData>(noOfSeqs, first.isBLen(), first.isSE(), first.isStats());
    userTree->Assign(first);
  }
  // The analyzer keeps its own copy of the prepared sequences: the list
  // belongs to the data subset, which may be shared with other analyses.
  auto owned = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(*info.MySeqStrings), std::move(userTree),
                                                 std::move(model));
  TMLTreeAnalyzer* analyzer = owned.get();
  // The descriptor owns the analyzer from here on, also when a later step fails.
  info.MyMLAnalyzer = std::move(owned);
  MLTreeAnalyzer = analyzer;

  switch (info.InitialUsrOperation) {
    case dtdoMLInferAncSeqQuenby:
      analyzer->RootOptimizedTree = true;
      trees.SetIsRooted(true);
      break;
    case dtdoMLInferAncSeq:
      if (info.OutgroupDefined()) {
        analyzer->SetNeedsRootByOutgroup(true);
        trees.SetIsRooted(true);
      }
      break;
    case dtdoEpML:
      if (!info.KeepUserTreeTimes) {
        analyzer->SetNeedsRootByOutgroup(true);
        trees.SetIsRooted(true);
      }
      break;
    default:
      break;
  }

  SavedCheckCancel = analyzer->CheckCancel;
  analyzer->CheckCancel = [this](int32_t Progress, const std::string& Status) { return CheckCancel(Progress, Status); };
  progress->RegisterCancellable(analyzer);
  analyzer->SubTaskCheckCancel = [this](int32_t Progress, const std::string& Status) {
    return SubTaskCheckCancelFunc(Progress, Status);
  };
  FCallbacksInstalled = true;

  analyzer->SetNoOfThreadsToUse(info.NumberOfThreads);
  analyzer->SeqNames = &info.MyOtuNames;
  if (BootTable) analyzer->SetIsLittleBootstrap(true, static_cast<int64_t>((*info.MySeqStrings)[0].size()));
  if (info.MLSearchFilter > -1) analyzer->SearchFilter = info.MLSearchFilter;
  if (globalClock) {
    // Rooted on the outgroup when there is one, else on the tree's own root.
    analyzer->FIsGlobalClock = true;
    const bool outgroup =
        info.OutgroupDefined() || (trees.NoOfTrees() > 0 && trees.Items(0)->NumOutgroupMembers() > 0);
    analyzer->SetNeedsRootByOutgroup(outgroup);
    analyzer->RootOptimizedTree = !outgroup;
    trees.SetIsRooted(true);
  }
  if (info.InitialUsrOperation == dtdoMLComputeUserTreeBLens) analyzer->SetIsDoingTreeSearch(false);
  OnProgress(GaugePercent(2));
  return true;
}

void TMLTreeAnalyzeThread::Search() {
  try {
    SearchStartTime = Now();
    if (!Initialize()) throw EZovaError("Failed to initialize TMLTreeAnalyzeThread");
    OnProgress(Progress());
    TMLTreeAnalyzer& analyzer = *MLTreeAnalyzer;
    TAnalysisInfo& info = *AnalysisInfo;
    // For a replicate of a little bootstrap the progress rows keep what they show.
    const std::string message = analyzer.IsLittleBootstrap ? "skip-status-update" : "Optimizing tree";
    analyzer.OptimizeMessage = message;
    SetStatus(message);
    if (BootTableNoOfSites > 0) {
      analyzer.SetIsLittleBootstrap(true, BootTableNoOfSites);
      analyzer.BootTableNoOfSites = BootTableNoOfSites;
    }
    TTreeList& trees = *info.MyOriTreeList;
    const std::vector<std::string> labels = trees.Items(0)->GetInternalNodeLabels();
    if (ProgressDlg()) ProgressDlg()->RegisterCancellable(&analyzer);
    analyzer.SetIsDoingTreeSearch(false);

    if (DoOptimizeBLens && DoOptimizeParams)
      analyzer.Optimize();
    else if (DoOptimizeBLens)
      analyzer.OptimizeBLens();
    else if (DoOptimizeParams)
      analyzer.OptimizeParams();

    if (info.InitialUsrOperation != dtdoEpML) {
      // DeleteAll, not Clear: the list keeps its taxon names and its rooted flag.
      trees.DeleteAll();
      auto result = std::make_unique<TTreeData>(analyzer.GetNoOfSeqs(), true, true, false);
      analyzer.GetTreeData(*result);
      if (analyzer.FIsGlobalClock) {
        SetStatus("Constructing clock tree");
        analyzer.MakeClockTree(*result, info.MaxRateRatio, info.MyOtuNames);
      }
      result->AssignInternalNodeLabels(labels);
      // The fitted tree carries no support values: the list keeps none of
      // the read tree's, or every node would show a 0 of a test never run.
      if (info.InitialUsrOperation == dtdoMLComputeUserTreeBLens && !result->isStats()) trees.SetMaxStats(-1.0);
      trees.Add(std::move(result));
    }
    ReturnValue = 0;
  } catch (const EAbort&) {
    SetCanceled(true);
    Log().Add("user tree analysis cancelled");
  }
}

}  // namespace zova
