/*
 * Searches for a maximum-likelihood tree on a thread, in one of two courses chosen by Search. The
 * single course configures one analyzer through Initialize, fits its likelihood tree, lets
 * RunSweeps rearrange it and stores the outcome in the descriptor. The multi-start course gives
 * each start tree a fresh analyzer over one shared set of sequences and one shared model, so
 * ownership is lent with raw pointers and taken back with release() before an analyzer is freed.
 * Both courses install callbacks that capture the thread, so ReleaseAnalyzer must run while thread
 * and analyzer are still alive. A stop travels either as the cancelled flag or as EAbort, which
 * Search turns into that flag.
 */
#include "mlanalysis/ml_tree_search_thread.h"

#include <fmt/format.h>

#include <cmath>
#include <memory>

#include "analysis/analysis_info.h"
#include "analysis/analysis_model_factory.h"
#include "analysis/analysis_summary.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "data/data_services.h"
#include "mlanalysis/ml_multi_start_search.h"
#include "mlanalysis/ml_search_sweeps.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// A descriptor without a tree pack counts as having no option set, so callers need no null test of
// their own.
bool SearchPackContains(const TAnalysisInfo& Info, TTreeType Type) {
  return Info.MyTreePack && Info.MyTreePack->DoesContain(Type);
}

}  // namespace

// A given analyzer starts out as initialized, so Initialize leaves its settings alone and only
// installs callbacks. FGivenAnalyzer keeps the fact separately because Reinitialize clears
// IsInitialized.
TMLTreeSearchThread::TMLTreeSearchThread(TMLTreeAnalyzer* Analyzer)
    : TMLTreeThread(Analyzer), IsInitialized(Analyzer != nullptr), FGivenAnalyzer(Analyzer != nullptr) {
  ComputeDataCoverage = true;
}

TMLTreeSearchThread::~TMLTreeSearchThread() {
  ReleaseAnalyzer();
  // A run that ended early may still have lent the shared data out.
  if (FMultiStartAnalyzer) {
    // The analyzer's Seqs and Model point at the same objects as FMultiStartSeqs and
    // MultiStartModel. Without these releases both sides would delete them, the thread's members
    // being destroyed right after this body.
    FMultiStartAnalyzer->Seqs.release();
    FMultiStartAnalyzer->Model.release();
  }
}

bool TMLTreeSearchThread::GetIsInitialTree() const { return MLTreeAnalyzer && MLTreeAnalyzer->GetIsInitialTree(); }

bool TMLTreeSearchThread::CheckCancel(int32_t Progress, const std::string& Status) {
  SetStatus(Status);
  if (IsReplicateSearch) {
    // A replicate reports nothing to the window, but takes its run's stop
    // at every step: a replicate left to run to its end after a stop kept
    // the run going for minutes with nothing on screen. A step without a
    // position (-1, after each focal node) only polls the sub-task bar, whose
    // positions are 0..100.
    SubTaskCheckCancelFunc(Progress >= 0 ? Progress : PollOnlyProgress, Status);
    // The stop is asked of the analyzer, not of Terminated(), and without an analyzer the answer
    // is to go on.
    if (!MLTreeAnalyzer || !MLTreeAnalyzer->StopAsked()) return false;
    SetCanceled(true);
    return true;
  }
  if (Terminated()) SetCanceled(true);
  OnProgress(Progress >= 0 ? Progress : this->Progress());
  return Terminated();
}

// An existing analyzer is kept and only has its settings written again from the descriptor; a new
// one is made only when there is none.
void TMLTreeSearchThread::Reinitialize() {
  IsInitialized = false;
  Initialize();
}

// Works in two parts: the settings are written only while IsInitialized is false, whereas the
// callback, the worker count and NeedsInitialTree are refreshed on each call. Returns false
// without a progress object or descriptor, and, when settings are still to be written, without
// sequences.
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
        // The import goes through the descriptor's tree list, and its first entry is then copied,
        // so the analyzer owns a tree independent of the list that Search empties later.
        ImportRunUserTree(trees, info.MyUserNewickTree, info.MyOtuNames);
        const TTreeData& first = *trees.Items(0);
        userTree = std::make_unique<TTreeData>(info.MySeqStrings->Count(), first.isBLen(), first.isSE(),
                                               first.isStats());
        userTree->Assign(first);
      } else {
        UpdateRunStatusInfo("Status", "Making initial tree");
      }
      // The analyzer gets its own copy of the sequences here, unlike in a multi-start run, where
      // they are shared.
      auto owned = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(*info.MySeqStrings),
                                                     std::move(userTree), std::move(model));
      // The raw pointer has to be taken before the move below empties owned.
      MLTreeAnalyzer = owned.get();
      // The descriptor owns the analyzer from here on, also when a later step fails.
      info.MyMLAnalyzer = std::move(owned);
    }
    TMLTreeAnalyzer& a = *MLTreeAnalyzer;
    // For example, with NumberOfThreads at 8, ThreadsToUse 1 gives one thread and ThreadsToUse 0
    // gives eight.
    a.SetNoOfThreadsToUse(ThreadsToUse > 0 ? ThreadsToUse : info.NumberOfThreads);
    if (info.IsLargeDataForML())
      a.SubTaskCheckCancel = [this](int32_t Progress, const std::string& Status) {
        return SubTaskCheckCancelFunc(Progress, Status);
      };
    else
      a.SubTaskCheckCancel = nullptr;
    // A descriptor value of -1 or lower leaves the filter the analyzer already has.
    if (info.MLSearchFilter > -1) a.SearchFilter = info.MLSearchFilter;
    // The fast option is tested first, so a pack holding both options gives level 3.
    a.FSearchLevel = SearchPackContains(info, ttSPRFast) ? 3 : SearchPackContains(info, ttSPRExtensive) ? 5 : 1;
    // This is a pointer into the descriptor, not a copy: the names must stay in place as long as
    // the analyzer uses them.
    a.SeqNames = &info.MyOtuNames;
    a.InitialTreeOption = info.MyInitialTreeMethod;
    // Written only when it differs: replicates searched side by side read it.
    if (info.MyTreePack && info.MyTreePack->GetMLInitialTreesMethod() != info.MyInitialTreeMethod)
      info.MyTreePack->SetMLInitialTreesMethod(info.MyInitialTreeMethod);
    IsInitialized = true;
  }
  TMLTreeAnalyzer& a = *MLTreeAnalyzer;
  // Initialize may run several times on one analyzer. The callback is saved only the first time; a
  // second save would store this thread's own lambda and later give that back as the original.
  if (!FCallbacksInstalled) {
    SavedCheckCancel = a.CheckCancel;
    FCallbacksInstalled = true;
  }
  a.CheckCancel = [this](int32_t Progress, const std::string& Status) { return CheckCancel(Progress, Status); };
  progress->RegisterCancellable(&a);
  NoOfWorkers = std::max(1, a.GetNoOfThreadsToUse());
  // Read after any user tree or start tree was handed to the analyzer, so such a tree spares
  // making an initial one.
  NeedsInitialTree = !GetIsInitialTree();
  return true;
}

// The release comes first because it needs the pointer that is cleared afterwards.
void TMLTreeSearchThread::DetachAnalyzer() {
  ReleaseAnalyzer();
  MLTreeAnalyzer = nullptr;
}

// May be called repeatedly: the flag makes a second call, or one before Initialize installed
// anything, do nothing. It relies on MLTreeAnalyzer still pointing to a live analyzer, so it has
// to precede freeing it.
void TMLTreeSearchThread::ReleaseAnalyzer() {
  if (!FCallbacksInstalled || !MLTreeAnalyzer) return;
  FCallbacksInstalled = false;
  GiveBackCallbacks(*MLTreeAnalyzer, SavedCheckCancel);
  if (ProgressDlg()) ProgressDlg()->UnregisterCancellable(MLTreeAnalyzer);
}

// Only EAbort is caught here; other exceptions, such as a failed initialization, pass on to the
// caller. Failures inside the sweeps do not arrive as exceptions, since RunSweeps turns them into
// flags.
void TMLTreeSearchThread::Search() {
  try {
    SearchStartTime = Now();
    IRuntimeProgress* progress = ProgressDlg();
    if (!FGivenAnalyzer && progress && progress->GetAnalysisInfo() &&
        progress->GetAnalysisInfo()->MyInitialTreeMethod == 6) {
      ExecuteMultiStartTreeSearch();
      return;
    }
    if (!Initialize()) throw EZovaError("Initialization of main ML search thread failed");
    TMLTreeAnalyzer& a = *MLTreeAnalyzer;
    if (!IsReplicateSearch) UpdateRunStatusInfo("Log Likelihood", "Calculating...");
    SearchStatus = "Preparing ML analysis...";
    // The start tree gets a light fit when the result is fitted fully after
    // the sweeps (a replicate's is not).
    const bool LightFit = !IsReplicateSearch && !(a.Model && a.Model->BootTable());
    // An analyzer without a model counts as not resampled, so outside a replicate search it gets
    // the light fit.
    a.PrepareSearchMLTree(NeedsInitialTree, LightFit);
    if (!a.MLTree || !a.MLTree->Initialized) {
      // Stopped before there was a likelihood tree to search.
      SetCanceled(true);
      Log().Add("ML tree search cancelled");
      return;
    }
    TMLTree& tree = *a.MLTree;
    // A replicate's likelihood tree gets an empty callback, which is why the code run after each
    // sweep tests it before calling.
    tree.SubTaskCheckCancel = IsReplicateSearch ? TCheckCancelFunc()
                                                : [this](int32_t Progress, const std::string& Status) {
                                                    return SubTaskCheckCancelFunc(Progress, Status);
                                                  };
    tree.deltaLDigits = 8;
    tree.MaxIter = 5;
    SearchThreshold = tree.deltaL;
    // With the tree's limit of 5 set above, the search gets 2 * 5 = 10 sweeps at most.
    MaxIter = 2 * tree.MaxIter;
    // Taken before the sweeps as the baseline for deciding below whether they gained anything.
    const long double L0 = tree.LogLikelihood();
    SearchStatus = "Searching ML tree";
    CheckCancel(40, SearchStatus);
    RunSweeps();
    SearchStatus = "Optimizing final tree";
    CheckCancel(90, SearchStatus);
    auto Check = [this](int32_t Progress, const std::string& Status) { return CheckCancel(Progress, Status); };
    // After a light fit the full fit is due whether or not the sweeps gained. Otherwise a gain is
    // required: with L0 at -5230.4, a result of -5228.1 is optimised again and one still at
    // -5230.4 is not. A model with a boot table is never refitted here.
    if (!Canceled() && IsSuccess && !tree.Model().BootTable() && (LightFit || tree.LogLikelihood() > L0))
      tree.Optimize(Check, SearchStatus, false);
    // Both children of the root must carry the same ASE before the tree is copied out.
    tree.Root->des1->SetASE(tree.Root->des2->GetASE());
    auto result = std::make_unique<TTreeData>(tree.NoOfSeqs, true, true, false);
    // Reached after a stop or a failed sweep as well, so the tree is exported in whatever state
    // the sweeps left it.
    tree.GetTreeData(*result);
    // A replicate's tree is read from its analyzer: replicates search side by
    // side on one descriptor, whose list keeps the tree of the data.
    if (AnalysisInfo && !IsReplicateSearch) {
      if (!AnalysisInfo->MyOriTreeList) AnalysisInfo->SetMyOriTreeList(std::make_unique<TTreeList>());
      // The list is emptied first, which also drops a user tree imported by Initialize. The
      // multi-start course appends instead.
      AnalysisInfo->MyOriTreeList->DeleteAll();
      AnalysisInfo->MyOriTreeList->Add(std::move(result));
    }
    if (!Canceled() && IsSuccess) ReturnValue = 0;
  } catch (const EAbort&) {
    SetCanceled(true);
    Log().Add("ML tree search cancelled");
  }
}

// Reports its outcome through the cancelled flag and IsSuccess, so a caller must test these after
// it returns. SearchThreshold and MaxIter must be set beforehand, as they are copied into the
// settings here.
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
      // The analyzer's filter values are taken over only when their number matches; otherwise the
      // sweeps keep their own.
      if (a.SearchFilterValues.size() == Sweeps.FilterValues.size()) Sweeps.FilterValues = a.SearchFilterValues;
      Sweeps.CheckCancel = [this](int32_t Progress, const std::string& Status) { return CheckCancel(Progress, Status); };
      // Always answers false, so the sub-task bar cannot stop the sweeps; a stop reaches them
      // through CheckCancel.
      Sweeps.SubTaskCheckCancel = [this](int32_t Progress, const std::string& Status) {
        SubTaskCheckCancelFunc(Progress, Status);
        return false;
      };
      Sweeps.ResetSearchFilter = [&a](std::vector<double>& Values) {
        a.ResetSearchFilter();
        if (a.SearchFilterValues.size() == Values.size()) Values = a.SearchFilterValues;
      };
      // Maps the sweeps onto 40..90 of the main bar and 0..100 of the sub-task bar. With MaxIter
      // 10 and s = 3, f is 0.3, giving 15 + 40 = 55 and 30.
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
    // The negated comparison also rejects a NaN, which a plain test for lnL >= -1e-12 would let
    // through.
    if (!(lnL < -1e-12L))
      throw EZovaError(fmt::format("APPLICATION ERROR: Invalid log likelihood value: {:.3e}", static_cast<double>(lnL)));
  } catch (const EAbort&) {
    // A stop is not a failure: the tree of the last completed sweep stays.
    SetCanceled(true);
    Log().Add("ML tree search cancelled");
  } catch (const std::exception& E) {
    // Setting both flags keeps Search from optimising the tree further and from setting
    // ReturnValue to 0.
    IsSuccess = false;
    SetCanceled(true);
    Log().Add(UserErrorText(E));
  }
  // Done however the sweeps ended, because the installed lambda captures this thread. The
  // likelihood tree's own sub-task callback is left in place.
  a.SubTaskCheckCancel = nullptr;
}

namespace {

// The thread's steps for the course of the multi-start search.
class TThreadMultiStartSteps : public IMultiStartSearchSteps {
 public:
  explicit TThreadMultiStartSteps(TMLTreeSearchThread& Thread) : T(Thread) {}
  std::unique_ptr<TMPMLTreeData> GenerateStartingNJTree() override { return T.GenerateStartingNJTree(); }
  std::string MakeParsimonyStartTrees(int32_t NumTrees, TTreeList& Trees) override {
    return T.GenerateParsimonyStartingTrees(NumTrees, Trees);
  }
  // Each start tree gets a fresh analyzer before its search, so no likelihood tree carries over
  // from the previous one; the shared model's parameters do.
  double SearchMultiStartTree(TMPMLTreeData& Tree) override {
    T.InitializeForMultiStartTreeSearch(Tree);
    return T.SearchMultiStartTree(Tree);
  }
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override {
    T.UpdateRunStatusInfo(Name, Value);
  }
  void RemoveRunStatusInfo(const std::string& Name) override { T.RemoveRunStatusInfo(Name); }

 private:
  TMLTreeSearchThread& T;
};

// A start-tree maker over the run's shared sequences and model, which it
// gives back (never frees) however it ends.
struct TBorrowingAnalyzer {
  // The unique_ptrs made here do not really own their objects; the destructor has to release them
  // before A is destroyed.
  TBorrowingAnalyzer(TStringList& Seqs, TGammaRateVariationModel& Model)
      : A(std::make_unique<TMLTreeAnalyzer>(std::unique_ptr<TStringList>(&Seqs), nullptr,
                                            std::unique_ptr<TGammaRateVariationModel>(&Model))) {}
  // The likelihood tree goes first, while its sequences and model are still attached. A itself is
  // destroyed after this body, by then holding neither.
  ~TBorrowingAnalyzer() {
    A->MLTree.reset();
    A->Seqs.release();
    A->Model.release();
  }
  TBorrowingAnalyzer(const TBorrowingAnalyzer&) = delete;
  TBorrowingAnalyzer& operator=(const TBorrowingAnalyzer&) = delete;
  std::unique_ptr<TMLTreeAnalyzer> A;
};

}  // namespace

// Search has already checked that the progress object and its descriptor exist. A stop leaves here
// as EAbort, which Search catches.
void TMLTreeSearchThread::ExecuteMultiStartTreeSearch() {
  ComputeDataCoverage = false;
  IRuntimeProgress* progress = ProgressDlg();
  TAnalysisInfo& info = *progress->GetAnalysisInfo();
  SetAnalysisInfo(&info, info.GetAnalysisSummary());
  if (!info.MySeqStrings || info.MySeqStrings->Count() == 0)
    throw EZovaError("Initialization of main ML search thread failed");
  if (SearchPackContains(info, ttUserTree)) throw EZovaError("user tree cannot be used for multi-starting tree search");
  CheckCancel(0, "Initializing");
  UpdateMessagesLog(Log(), "Executing ML tree search with multiple starting trees");
  FMultiStartSeqs = std::make_unique<TStringList>(*info.MySeqStrings);
  MultiStartModel = CreateSubstitutionModel(
      info, [this](int32_t Progress, const std::string& Status) { return SubTaskCheckCancelFunc(Progress, Status); });
  // However the run ends, its last analyzer (held by the descriptor) owns
  // the shared sequences and model from here on.
  struct THandOver {
    TMLTreeSearchThread& T;
    // Runs on exceptions too. With no current analyzer the thread keeps and frees the shared data
    // itself. Otherwise the thread's pointers let go, leaving the analyzer as sole owner, and
    // clearing FMultiStartAnalyzer keeps the destructor from releasing the data a second time.
    ~THandOver() {
      if (!T.FMultiStartAnalyzer) return;
      T.FMultiStartSeqs.release();
      T.MultiStartModel.release();
      T.FMultiStartAnalyzer = nullptr;
    }
  } HandOver{*this};

  TThreadMultiStartSteps Steps(*this);
  TMultiStartResult R = RunMultiStartSearch(Steps, info.NumStartingMpTrees, info.MyOtuNames, Log());
  if (Terminated()) throw EAbort("ML tree search cancelled");

  // The shared model holds the parameters of the last start tree searched:
  // the best tree is fitted once more, so that the analyzer left with the
  // descriptor (tree, model, likelihoods) and the reported lnL agree.
  TMLTreeAnalyzer& a = *MLTreeAnalyzer;
  TMPMLTreeData& Best = *R.Best;
  TMLTree& tree = *a.MLTree;
  tree.InitNodeData(Best);
  tree.Initialize(false, true);
  SearchStatus = "Optimizing final tree";
  tree.Optimize([this](int32_t Progress, const std::string& Status) { return CheckCancel(Progress, Status); },
                SearchStatus, false);
  if (Terminated()) throw EAbort("ML tree search cancelled");
  // The fitted tree is copied back before its likelihood is recorded, so both describe the same
  // fit.
  tree.GetTreeData(Best);
  Best.SetLogLikelihood(tree.LogLikelihood());
  // The analyzer needs a copy of its own, because the descriptor's list takes over Best below.
  a.InitTree = Best.Clone();
  if (!info.MyOriTreeList) info.SetMyOriTreeList(std::make_unique<TTreeList>());
  Best.SetValue(static_cast<double>(Best.LogLikelihood()));
  info.MyOriTreeList->Add(std::move(R.Best));
  if (IAnalysisSummarySink* summary = info.GetAnalysisSummary())
    summary->AddCalculatedValue("No. of Trees Searched", std::to_string(R.NoOfTreesSearched));
  if (IsSuccess) ReturnValue = 0;
}

std::unique_ptr<TMPMLTreeData> TMLTreeSearchThread::GenerateStartingNJTree() {
  UpdateRunStatusInfo("Status", "Making initial NJ tree");
  const int32_t n = FMultiStartSeqs->Count();
  auto Result = std::make_unique<TMPMLTreeData>(n);
  {
    TBorrowingAnalyzer B(*FMultiStartSeqs, *MultiStartModel);
    B.A->InitialTreeOption = 0;
    B.A->MakeInitialTree(0);
    // The qualified call copies only the TTreeData part; the likelihood and the sum of branch
    // lengths are set separately below.
    Result->TTreeData::Assign(*B.A->InitTree);
  }
  TMLTree L(*FMultiStartSeqs, *Result, *MultiStartModel, false);
  L.InitNodeData(*Result);
  L.Initialize(false, true);
  L.OptimizeAllBLens(nullptr, 0, "");
  Result->SetInitialLogLikelihood(L.LogLikelihood());
  Result->SetSumOfBranchLengths(Result->GetSBL());
  // Makes the next Initialize write the settings instead of treating them as done.
  IsInitialized = false;
  return Result;
}

std::string TMLTreeSearchThread::GenerateParsimonyStartingTrees(int32_t NumTrees, TTreeList& Trees) {
  UpdateRunStatusInfo("Status", "Making initial parsimony trees");
  // The callbacks below capture this thread but go away with the borrowed analyzer when the method
  // returns.
  TBorrowingAnalyzer B(*FMultiStartSeqs, *MultiStartModel);
  TMLTreeAnalyzer& A = *B.A;
  A.SubTaskCheckCancel = [this](int32_t Progress, const std::string& Status) {
    return SubTaskCheckCancelFunc(Progress, Status);
  };
  A.RunStatusProc = [this](const std::string& Name, const std::string& Value) { UpdateRunStatusInfo(Name, Value); };
  A.RemoveRunStatusProc = [this](const std::string& Name) { RemoveRunStatusInfo(Name); };
  return A.MakeParsimonyTrees(NumTrees, Trees, Log());
}

// The order matters: callbacks are given back while MLTreeAnalyzer is still set, then the
// likelihood tree is dropped, then the shared data is released, and only then may the descriptor
// delete the analyzer.
void TMLTreeSearchThread::FreeMultiStartAnalyzer() {
  if (!FMultiStartAnalyzer) return;
  ReleaseAnalyzer();
  TMLTreeAnalyzer* a = FMultiStartAnalyzer;
  a->MLTree.reset();
  a->Seqs.release();
  a->Model.release();
  FMultiStartAnalyzer = nullptr;
  MLTreeAnalyzer = nullptr;
  // The descriptor is cleared only if it still holds this very analyzer, so a different one put
  // there is left alone.
  if (AnalysisInfo && AnalysisInfo->MyMLAnalyzer.get() == static_cast<IMLAnalyzerInfo*>(a))
    AnalysisInfo->MyMLAnalyzer.reset();
}

bool TMLTreeSearchThread::InitializeForMultiStartTreeSearch(const TMPMLTreeData& Tree) {
  // A stop ends the run: the remaining start trees are not worth visiting.
  if (Terminated()) throw EAbort("ML tree search cancelled");
  FreeMultiStartAnalyzer();
  TAnalysisInfo& info = *AnalysisInfo;
  if (SearchPackContains(info, ttUserTree)) throw EZovaError("user tree cannot be used for multi-starting tree search");
  // get() leaves the thread's pointers in place, so two owners exist until one side releases.
  // FMultiStartAnalyzer marks that state for the methods that undo it. The start tree is cloned,
  // leaving the caller's tree unchanged.
  auto owned = std::make_unique<TMLTreeAnalyzer>(std::unique_ptr<TStringList>(FMultiStartSeqs.get()), Tree.Clone(),
                                                 std::unique_ptr<TGammaRateVariationModel>(MultiStartModel.get()));
  FMultiStartAnalyzer = owned.get();
  MLTreeAnalyzer = owned.get();
  info.MyMLAnalyzer = std::move(owned);
  // Forces the settings onto the new analyzer. As MLTreeAnalyzer is already set, Initialize
  // neither makes another analyzer nor copies the sequences.
  IsInitialized = false;
  if (!Initialize()) throw EZovaError("Initialization of main ML search thread failed");
  // Has to follow Initialize, which writes the descriptor's start-tree method into this same
  // field.
  MLTreeAnalyzer->InitialTreeOption = 4;
  return true;
}

double TMLTreeSearchThread::SearchMultiStartTree(TMPMLTreeData& Tree) {
  // The settings were already written for this analyzer, so this call only refreshes the callback,
  // the worker count and NeedsInitialTree.
  if (!Initialize()) throw EZovaError("Initialization of main ML search thread failed");
  TMLTreeAnalyzer& a = *MLTreeAnalyzer;
  // Kept because Tree is overwritten twice below while its Value must come out unchanged.
  const double V = Tree.Value;
  SearchStatus = "Optimizing initial NJ tree";
  if (!a.PrepareSearchMLTree(false) || !a.MLTree || Terminated()) throw EAbort("ML tree search cancelled");
  TMLTree& tree = *a.MLTree;
  tree.SubTaskCheckCancel = [this](int32_t Progress, const std::string& Status) {
    return SubTaskCheckCancelFunc(Progress, Status);
  };
  // These replace any earlier limits for both series. With MaxIter 5, progress after s = 2 is 0.4
  // * 50 + 40 = 60.
  SearchThreshold = 0.01L;
  MaxIter = 5;
  auto RunOneSeries = [this](const std::string& Status) {
    SearchStatus = Status;
    RunSweeps();
    // RunSweeps reports through flags, which are turned into exceptions here. IsSuccess is tested
    // first because a failure also sets the cancelled flag and would otherwise pass for a stop.
    if (!IsSuccess) throw EZovaError("The search from a start tree failed");
    if (Canceled() || Terminated()) throw EAbort("ML tree search cancelled");
  };
  RunOneSeries("Optimizing tree");
  // Serves as the snapshot from which the branch lengths are restored if the fresh ones turn out
  // worse.
  tree.GetTreeData(Tree);
  const long double L1 = tree.LogLikelihood();
  // Fresh branch lengths for the searched topology, kept only when they
  // optimise to a likelihood no worse than the sweeps'.
  a.InitializeBLens(a.GetNoOfInfoSites() > 10 * a.GetNoOfSeqs() ? 1 : 2);
  // The starting lengths set above depend on the data: with 50 sequences, option 1 needs more than
  // 500 from GetNoOfInfoSites, and exactly 500 still gives option 2.
  tree.OptimizeAllBLens(nullptr, 0, "Optimizing tree");
  // The comparison allows the tolerance of 0.01: with L1 at -1000.00, a result of -1000.005 is
  // kept, while -1000.02 brings back the sweeps' lengths, which are then optimised again.
  if (tree.LogLikelihood() < L1 - SearchThreshold) {
    tree.SetBLens(Tree);
    tree.OptimizeAllBLens(nullptr, 0, "Optimizing tree");
  }
  RunOneSeries("Optimizing final tree");
  const double Result = static_cast<double>(tree.LogLikelihood());
  tree.GetTreeData(Tree);
  // Follows the last GetTreeData so that the saved value is the one that stays; the likelihood
  // goes back only as the return value.
  Tree.SetValue(V);
  return Result;
}

}  // namespace zova
