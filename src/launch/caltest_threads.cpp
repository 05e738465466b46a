/*
 * Holds the background work of testing calibrations on time trees. One thread fits the user's
 * tree, derives a time tree, stores both beside the user's own tree and copies the nodes of all
 * three into arrays of equal length. Another dates the same tree twice, once with the y-axis and
 * once with the x-axis calibrations, each time starting an anchoring thread and waiting for it.
 * Its two lists of times count only when IsSuccess is set; otherwise ResultMessage holds the
 * reason.
 */
#include "launch/caltest_threads.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "analysis/analysis_info.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/zova_switches.h"
#include "divtime/velocron_computer.h"
#include "likelihood/likelihood_tree.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/simple_tree_data_adapter.h"
#include "trees/tree_list.h"

namespace zova {

// ---- TCaltestTreeData ----

TCaltestTreeData::TCaltestTreeData(int32_t NoOfOTUs, bool isBLen, bool isSE, bool isStats)
    : TTreeData(NoOfOTUs, isBLen, isSE, isStats),
      FOtherDivTimes(static_cast<size_t>(2 * std::max(NoOfOTUs, 2) - 1), 0.0) {}

// The second set of times has to be copied along with the base data, or the target would pair the
// new tree with the times of its old one.
void TCaltestTreeData::Assign(const TCaltestTreeData& Source) {
  TTreeData::Assign(Source);
  FOtherDivTimes = Source.FOtherDivTimes;
}

// Tree receives the adapter's data first, then the internal nodes' times as its other times.
// Leaves come first in the node array and are skipped: with 4 OTUs and 7 nodes, nodes 4, 5 and 6
// fill slots 0, 1 and 2. The slots are written even when the answer is false, so callers must
// check it.
bool GetDivergenceTimes(TSimpleTreeDataAdapter& Adapter, TCaltestTreeData& Tree) {
  Adapter.GetTreeData(Tree);
  const bool Ok = Adapter.FindDivergenceTimes(true);
  const TSimpleTreeNodeArray Nodes = Adapter.GetSimpleTreeReference();
  const int32_t n = Adapter.NoOfOtus();
  for (int32_t k = n; k < static_cast<int32_t>(Nodes.size()); ++k)
    Tree.SetOtherDivTime(k - n, Nodes[static_cast<size_t>(k)]->Stats);
  return Ok;
}

// The copy keeps this type and its axis choices. Both matter to SetCalibrations, which ignores
// calibrations of other types and sorts by the two flags.
std::unique_ptr<TCalibrationTime> TCaltesterCalibrationTime::Clone() const {
  auto Copy = std::make_unique<TCaltesterCalibrationTime>(IsSamplingTime());
  Copy->Assign(*this);
  Copy->SelectedForXAxis = SelectedForXAxis;
  Copy->SelectedForYAxis = SelectedForYAxis;
  return Copy;
}

// ---- TCalTestThread ----

TCalTestThread::TCalTestThread() {
  // The three trees stay side by side; the test needs no rate test or
  // NEXUS text.
  FReplacesInputTree = false;
  FExportsNexus = false;
  FRunsRatelink = false;
}

TCalTestThread::~TCalTestThread() = default;

// Array lends out plain pointers to the nodes in Owned, so they are valid only until the next Init
// or the end of this object. Each node's NodeIndex equals its position.
void TCalTestThread::TNodes::Init(int32_t Count) {
  Owned.clear();
  Array.clear();
  for (int32_t i = 0; i < Count; ++i) {
    Owned.push_back(std::make_unique<TSimpleTreeNode>());
    Owned.back()->NodeIndex = i;
    Array.push_back(Owned.back().get());
  }
}

void TCalTestThread::Search() {
  SearchStartTime = Now();
  if (!Initialize()) throw EZovaError("Failed to initialize TCaltestThread");
  TAnalysisInfo& Info = *AnalysisInfo;
  Info.MyOriTreeList->SetIsSE(true);
  Info.MyOriTreeList->SetIsStats(false);
  // A false answer ends the run quietly: no results are stored and the node arrays are not filled.
  if (!FitUserTree()) return;
  UpdateRunStatusInfo("Status",
                      Info.GetMyBootReps() >= 1 ? "Constructing bootstrap divizezos" : "Constructing divizezo");
  TStringList Table;
  auto TimeTree = MakeTimeTree(Table, Info.MaxRateRatio);
  const int32_t n = MLTreeAnalyzer->GetNoOfSeqs();
  // Sample times are used only when there is exactly one for each sequence. In that case the table
  // from MakeTimeTree is thrown away and written again with the dates.
  const bool Dated = static_cast<int32_t>(SampleTimes.size()) == n;
  if (Dated) {
    Table.Clear();
    MLTreeAnalyzer->MLTree->Clock().GenerateSampledTimesClockTreeExport(Table, Info.MyOtuNames,
                                                                        TimeTree->GetInternalNodeLabels(), SampleTimes);
  }
  // The list becomes: time tree, fitted tree, the user's tree.
  StoreResults(std::move(TimeTree), FittedTree(false), &Table, Dated);
  // The arrays must be sized before the three steps that copy nodes into them, and those steps
  // need the list in the order stored above, as they fetch their trees by position.
  InitializeSimpleTreeNodeArrays();
  InitUserChronora();
  InitVelocronTree();
  InitMLBlensTree();
  OnProgress(100);
}

void TCalTestThread::InitializeSimpleTreeNodeArrays() {
  // A rooted binary tree with n leaves has 2n - 1 nodes, so 5 OTUs need 9.
  const int32_t m = 2 * AnalysisInfo->MyOriTreeList->NoOfOTUs() - 1;
  FUserTimeNodes.Init(m);
  FVelocronNodes.Init(m);
  FMLBlensNodes.Init(m);
}

void TCalTestThread::InitUserChronora() {
  TTreeList& List = *AnalysisInfo->MyOriTreeList;
  TSimpleTreeDataAdapter A;
  // Position 2 is the user's tree. It must yield divergence times as given, because it is compared
  // as a time tree and not refitted. The nodes are copied since the adapter lasts only as long as
  // this method.
  A.SetTreeData(*List.Items(2), List.isRooted(), List.OTUNameList(), false);
  if (!A.FindDivergenceTimes(true)) throw EZovaError("User-provided tree is not linearized");
  CloneTreeNodeArray(A.GetSimpleTreeReference(), FUserTimeNodes.Array);
}

void TCalTestThread::InitVelocronTree() {
  TTreeList& List = *AnalysisInfo->MyOriTreeList;
  TSimpleTreeDataAdapter A;
  // Position 0 is the time tree, which is rooted whatever the list's own flag says.
  A.SetTreeData(*List.Items(0), true, List.OTUNameList(), false);
  if (!A.FindDivergenceTimes(true)) throw EZovaError("Divergence times not found in velocron tree");
  CloneTreeNodeArray(A.GetSimpleTreeReference(), FVelocronNodes.Array);
}

void TCalTestThread::InitMLBlensTree() {
  TTreeList& List = *AnalysisInfo->MyOriTreeList;
  TSimpleTreeDataAdapter A;
  // Position 1 is the fitted tree, taken as unrooted. It is measured by patristic distances and
  // not by times, since its branch lengths need not follow a clock.
  A.SetTreeData(*List.Items(1), false, List.OTUNameList(), false);
  if (!A.FindPatristicDists()) throw EZovaError("User tree does not have valid branch lengths. This is a bug");
  CloneTreeNodeArray(A.GetSimpleTreeReference(), FMLBlensNodes.Array);
}

// ---- TAnchorMLVelocronTreeThread ----

TAnchorMLVelocronTreeThread::TAnchorMLVelocronTreeThread(TMLTreeAnalyzer* Analyzer)
    : TAnchoredVelocronMLThread(Analyzer) {
  ComputeDataCoverage = false;
}

void TAnchorMLVelocronTreeThread::Search() {
  SearchStartTime = Now();
  // The caller sets these pointers before the start, as TCompareConstraintsThread::Anchor does.
  if (!MLTreeAnalyzer || !ClockTree || !Calibrations || !AnalysisInfo)
    throw EZovaError("Failed to initialize TAnchorMLVelocronTreeThread");
  UpdateRunStatusInfo("Status", "Anchoring divizezo");
  TAnalysisInfo& Info = *AnalysisInfo;
  TMLTreeAnalyzer& Analyzer = *MLTreeAnalyzer;
  // Outside developer mode the ratio is 20, whatever MaxRateRatio says.
  const long double Ratio = IsDeveloper.load() ? Info.MaxRateRatio : 20.0L;
  const int32_t n = ClockTree->NoOfOTUs();
  std::vector<std::string> Labels = ClockTree->GetInternalNodeLabels();
  // One label for each of the n - 1 internal nodes: for 5 OTUs the list is cut or padded with
  // empty labels to 4.
  Labels.resize(static_cast<size_t>(std::max(0, n - 1)));
  // The engine's relative times of the tree first: the calibrations name
  // their nodes in its numbering.
  TStringList Table;
  Analyzer.MakeClockTree(*ClockTree, Table, Info.MyOtuNames, Labels, Ratio);
  if (Terminated()) throw EAbort("anchoring cancelled by user");
  TVelocronComputer& Engine = Analyzer.MLTree->Clock();
  if (!Engine.CheckCalibrationIds(*Calibrations)) throw EZovaError(MsgNoCalibrations);
  TDivTimesArray MinTimes, MaxTimes;
  // The calibrations become lower and upper time limits, which AnchorTimeTree then applies to the
  // relative times. The results stay in the analyzer's clock, where Anchor reads them.
  Calibrations->PrepareDivTimeArrays(MinTimes, MaxTimes, n, false, &Labels, false);
  AnchorTimeTree(Analyzer, *ClockTree, MinTimes, MaxTimes, Ratio);
}

// ---- TCompareConstraintsThread ----

TCompareConstraintsThread::TCompareConstraintsThread(const TTreeData& Tree, const TCalibrations& Calibrations,
                                                     const TAnalysisInfo& Info, const TMLTreeAnalyzer& Analyzer)
    : TZOVAThread(true), FRun(std::make_unique<TAnalysisInfo>()) {
  FRun->MyOtuNames = Info.MyOtuNames;
  FRun->MaxRateRatio = Info.MaxRateRatio;
  AnalysisInfo = FRun.get();
  // Throws when either axis has no calibration, so a comparison that cannot run fails while it is
  // being constructed.
  SetCalibrations(Calibrations);
  // Anchoring leaves its times in the analyzer's clock and works on the tree it is given, so each
  // axis needs its own pair; sharing one would let the second run start from the first one's
  // results.
  for (auto* A : {&FYAxisAnalyzer, &FXAxisAnalyzer}) {
    *A = std::make_unique<TMLTreeAnalyzer>(nullptr, nullptr, nullptr);
    (*A)->Assign(Analyzer);
  }
  for (auto* T : {&FYAxisTree, &FXAxisTree}) *T = Tree.Clone();
}

TCompareConstraintsThread::~TCompareConstraintsThread() = default;

void TCompareConstraintsThread::SetCalibrations(const TCalibrations& Calibrations) {
  if (Calibrations.Count() == 0) throw EZovaError(MsgNoCalibrations);
  FXAxisCalibrations = std::make_unique<TCalibrations>();
  FYAxisCalibrations = std::make_unique<TCalibrations>();
  // A calibration may serve both axes and is then cloned into each set; one selected for neither
  // is dropped. If A is for x, B for both and C for neither, x gets A and B, and y gets B.
  for (int32_t i = 0; i < Calibrations.Count(); ++i) {
    const auto* c = dynamic_cast<const TCaltesterCalibrationTime*>(Calibrations.GetCalibration(i));
    if (!c) continue;
    if (c->SelectedForXAxis) FXAxisCalibrations->Add(c->Clone());
    if (c->SelectedForYAxis) FYAxisCalibrations->Add(c->Clone());
  }
  if (FXAxisCalibrations->Count() == 0) throw EZovaError(MsgNoXAxisCalibrations);
  if (FYAxisCalibrations->Count() == 0) throw EZovaError(MsgNoYAxisCalibrations);
}

std::vector<long double> TCompareConstraintsThread::Anchor(TMLTreeAnalyzer& Analyzer, TTreeData& Tree,
                                                           TCalibrations& Calibrations) {
  auto Worker = std::make_unique<TAnchorMLVelocronTreeThread>(&Analyzer);
  // The worker must outlive its run, because its state and log are read afterwards and the
  // unique_ptr frees it.
  Worker->FreeOnTerminate = false;
  Worker->AnalysisInfo = AnalysisInfo;
  Worker->Calibrations = &Calibrations;
  Worker->ClockTree = &Tree;
  Worker->SkipSummaryUpdate = true;
  Worker->Start();
  // A stop of the comparison stops the anchoring too.
  while (!Worker->Finished()) {
    // Checked about every 20 ms, so a stop is passed on soon, but the loop still waits until the
    // worker has really ended.
    if (Terminated()) Worker->Terminate();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Worker->WaitFor();
  // Cancelling is tested before success, so a stopped worker is not reported as a failed one.
  if (Worker->Canceled() || Terminated()) throw EAbort("comparison cancelled by user");
  if (!Worker->IsSuccess) {
    // The last line of the worker's log serves as the reason, with a fixed text for an empty log.
    const TStringList& Log = Worker->Log();
    throw EZovaError(Log.Count() > 0 ? Log[Log.Count() - 1] : "the anchoring failed");
  }
  std::vector<long double> Times;
  const TVelocronComputer& Engine = Analyzer.MLTree->Clock();
  // Entry i is the time of node i in the engine's numbering.
  for (int32_t i = 0; i < Engine.NumNodes(); ++i) Times.push_back(Engine.DivTime(i));
  return Times;
}

void TCompareConstraintsThread::Execute() {
  IsSuccess = false;
  try {
    try {
      YAxisTimes = Anchor(*FYAxisAnalyzer, *FYAxisTree, *FYAxisCalibrations);
    } catch (const EAbort&) {
      throw;
    } catch (const std::exception& E) {
      throw EZovaError(std::string("Error when calculating y-axis velocrons: ") + UserErrorText(E));
    }
    try {
      XAxisTimes = Anchor(*FXAxisAnalyzer, *FXAxisTree, *FXAxisCalibrations);
    } catch (const EAbort&) {
      throw;
    } catch (const std::exception& E) {
      throw EZovaError(std::string("Error when calculating velocrons for x-axis: ") + UserErrorText(E));
    }
    // Set only after both axes are done: if the x axis fails, YAxisTimes is already filled but
    // must not be used.
    IsSuccess = true;
  } catch (const EAbort&) {
    ResultMessage = "Stopped by the user";
  } catch (const std::exception& E) {
    ResultMessage = UserErrorText(E);
  }
}

}  // namespace zova
