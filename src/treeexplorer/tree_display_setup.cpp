/*
 * Takes the result of a finished tree analysis, prepares its tree lists, support counts, parsimony
 * figures and summary, and puts it on show in a Tree Explorer window made by an installed factory.
 * Each entry routine near the end builds a short-lived TTreeDisplaySetup, runs one of its Show
 * methods and throws unless that method marked the set-up finalized. The usual path is Initialize,
 * an update of the lists, InitTreeViewForm, FillAndShow and FinalizeSetup. The descriptor belongs
 * to the set-up until SetData moves it into the window; from then on FHandedOver is the set-up's
 * only way to it. IQ-TREE2 results, tree files and ready tree lists skip these steps and fill a
 * window directly.
 */
#include "treeexplorer/tree_display_setup.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>

#include "analysis/analysis_info.h"
#include "analysis/little_bootstraps_summary.h"
#include "analysis/process_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/result_kinds.h"
#include "analysis/stop_notices.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/private_folder.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "distance/trees/tree_search_thread.h"
#include "likelihood/model_info.h"
#include "mlanalysis/changes_list.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/model_info_list.h"
#include "parsimony/compute_parsim_info.h"
#include "parsimony/parsim_data.h"
#include "parsimony/parsim_info_services.h"
#include "platform/dialogs.h"
#include "platform/document_opener.h"
#include "platform/result_display.h"
#include "platform/result_forms.h"
#include "results/summary/analysis_summary.h"
#include "results/tables/output_prompt.h"
#include "table_writer/excel_write.h"
#include "treedraw/custom_divizezo_box.h"
#include "treeexplorer/analysis_tree_displays.h"
#include "treeexplorer/tree_export_choices.h"
#include "treeexplorer/tree_view_window.h"
#include "trees/node_table.h"
#include "trees/outgroup_rooting.h"
#include "trees/simple_tree_data_adapter.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// A local static is built on first use, so a factory can be installed even while other static
// objects are still being constructed. It is empty until SetTreeViewWindowFactory fills it.
TTreeViewWindowFactory& Factory() {
  static TTreeViewWindowFactory f;
  return f;
}

// Gives null both when there is no summary and when it is of another type; callers test for that
// and go on without one.
TAnalysisSummary* SummaryOf(TAnalysisInfo& Info) { return dynamic_cast<TAnalysisSummary*>(Info.AnalysisSummary.get()); }

// The "name=value" lines the launcher listed in the progress window.
TStringList ProgressOptionLines(const TAnalysisInfo& Info) {
  if (const auto* p = dynamic_cast<const TRuntimeProgress*>(Info.GetARP())) return p->OptionsList();
  return {};
}

// Names go by position: name i labels taxon i. An empty name list leaves the labels as they were.
void SetTaxonNames(TTreeList& List, const TStringList& Names) {
  for (int32_t i = 0; i < Names.Count(); ++i) List.SetOTUName(i, Names[i]);
}
void SetTaxonNames(TPartitionList& List, const TStringList& Names) {
  for (int32_t i = 0; i < Names.Count(); ++i) List.SetOTUName(i, Names[i]);
}

// The matrix a distance tree was built from.
const TDistanceMatrix* DistTreeMatrix(const TAnalysisInfo& Info) {
  // MyShowD comes first and MyOriD stands in when it is empty. The result points into the
  // descriptor, so it is good only as long as the descriptor lives.
  if (Info.MyShowD) return &Info.MyShowD;
  if (Info.MyOriD) return &Info.MyOriD;
  return nullptr;
}

}  // namespace

void ReleaseProgress(TAnalysisInfo& Info) {
  // A launched run's descriptor owns its progress object: take it from there
  // so that it is freed once.
  if (Info.OwnsARP()) {
    Info.ReleaseARP()->Close();
    return;
  }
  // Here the descriptor merely refers to the progress object. The reference is cleared before the
  // object is closed and deleted, so that nothing finds it through the descriptor, and a repeated
  // call returns at the null test.
  IRuntimeProgress* p = Info.GetARP();
  if (!p) return;
  Info.SetARP(nullptr);
  p->Close();
  delete p;
}

// Returns the factory that was installed before, so a caller can put it back later. Installing an
// empty one makes windows unavailable again.
TTreeViewWindowFactory SetTreeViewWindowFactory(TTreeViewWindowFactory F) {
  TTreeViewWindowFactory old = std::move(Factory());
  Factory() = std::move(F);
  return old;
}

bool TreeViewWindowsAvailable() { return static_cast<bool>(Factory()); }

// Never returns null: a missing factory and a factory that yields nothing both end in the same
// error, so callers use the window without a test.
ITreeViewWindow* NewTreeViewWindow() {
  if (!Factory()) throw EZovaError("The Tree Explorer is not available");
  ITreeViewWindow* w = Factory()();
  if (!w) throw EZovaError("The Tree Explorer is not available");
  return w;
}

TTreeDisplaySetup::TTreeDisplaySetup() = default;

TTreeDisplaySetup::~TTreeDisplaySetup() {
  // An unfinished set-up is reported by its entry routine; here it only
  // frees what it still holds.
  try {
    // An exception leaving a destructor would end the program, so whatever the clean-up throws is
    // dropped.
    Cleanup();
  } catch (...) {
  }
}

// Frees only what the set-up still holds. After FinalizeSetup both pointers are null and this does
// nothing; after a failure half way it may find the descriptor, the window or both.
void TTreeDisplaySetup::Cleanup() {
  if (AnalysisInfo) {
    ReleaseProgress(*AnalysisInfo);
    AnalysisInfo.reset();
  }
  if (TreeViewForm) {
    ITreeViewWindow* w = TreeViewForm;
    // Cleared before the calls, so that a throw from either cannot leave the member pointing at a
    // window that is on its way out.
    TreeViewForm = nullptr;
    w->SetFormIsClosing(true);
    w->Release();
  }
}

// The progress window is only hidden here, not freed: the list updates still read its option
// lines. ReleaseProgress ends it later.
void TTreeDisplaySetup::Initialize() {
  if (!AnalysisInfo) return;
  if (IRuntimeProgress* p = AnalysisInfo->GetARP()) p->Hide();
  if (TAnalysisSummary* s = SummaryOf(*AnalysisInfo)) s->AddAnalysisInfo(AnalysisInfo.get());
}

// Labels the trees, sets the divisor of their supports and names the taxa. It must run while the
// set-up still holds the descriptor, and after CheckAbortBootstrapAnalysis, which may lower the
// replicate count printed here.
void TTreeDisplaySetup::UpdateTreeList() {
  TAnalysisInfo& info = *AnalysisInfo;
  if (!info.MyOriTreeList) throw EZovaError("The analysis produced no trees");
  TTreeList& list = *info.MyOriTreeList;
  list.SetInformation(ProgressOptionLines(info));
  // CP values are taken out of 100. When the descriptor also has a bootstrap list, the block below
  // replaces both this label and this divisor.
  if (TreePackHas(info, ttCPTest)) {
    list.StatsName = "CP value";
    list.SetMaxStats(100);
  }
  if (TPartitionList* boot = info.MyBootPartitionList.get()) {
    list.AddInformation("No Of Bootstrap Reps", std::to_string(info.NoOfReps));
    list.StatsName = "Bootstrap value";
    list.SetMaxStats(boot->GetTotalFrequency());
    // Copied after the replicate line was added, so the bootstrap list carries that line too.
    boot->SetInformation(list.Information());
    boot->FreqName = "Frequency";
    boot->StatsName = "Bootstrap value";
    // The matrix is moved, not copied: MyBootD is empty from here on.
    if (info.MyBootD) boot->SetDistanceMatrix(std::move(info.MyBootD));
    SetTaxonNames(*boot, info.MyOtuNames);
  }
  SetTaxonNames(list, info.MyOtuNames);
}

namespace {

// A variant-service ancestral run opens on the variant's site, rooted on
// its outgroup and drawn as a topology (its lengths mean little to the user).
void ShowQuenbyTreeOnItsSite(ITreeViewWindow& Window, const TAnalysisInfo& Info) {
  if (!Info.IsQuenbyAnalysis) return;
  // Sites count from 1 here; 0 or a negative number leaves the window on the site it already has.
  if (Info.QuenbySite >= 1) Window.SetAncestralSiteNum(Info.QuenbySite);
  Window.ActionRootByOutgroupExecute();
  Window.ActionTopologyExecute();
}

}  // namespace

void TTreeDisplaySetup::InitTreeViewForm() {
  // Rooting happens in the list itself, before the window gets the data, so the first drawing
  // already shows the rooted trees.
  if (AnalysisInfo && AnalysisInfo->InitialUsrOperation == dtdoBuildTumorTree && AnalysisInfo->MyOriTreeList)
    RootOnHg19(*AnalysisInfo->MyOriTreeList);
  // The window is still empty at this point. FillAndShow gives it the data, and until
  // FinalizeSetup the set-up is responsible for releasing it.
  TreeViewForm = NewTreeViewWindow();
  // The caller's hook sees the window before it has data and before it is shown.
  if (FOnWindow) FOnWindow(*TreeViewForm);
  // A workflow step's window is kept by the step, which shows it again later.
  const TProcessPack* pack = AnalysisInfo ? AnalysisInfo->GetMyProcessPack() : nullptr;
  if (pack && pack->IsWorkflowPack)
    if (auto* step = dynamic_cast<IFormObserver*>(pack->WorkflowElement)) step->AddResultForm(TreeViewForm);
}

// Needs a window from InitTreeViewForm and a descriptor that has not been handed over yet.
// Afterwards AnalysisInfo is null, so later steps reach the descriptor through FHandedOver or a
// pointer taken earlier.
void TTreeDisplaySetup::FillAndShow() {
  ITreeViewWindow& w = *TreeViewForm;
  if (ParsimInfo) w.SetComputeParsimInfo(std::move(ParsimInfo));
  // Noted before the move, which empties AnalysisInfo. FinalizeSetup needs it to release the
  // progress object of a descriptor that now belongs to the window.
  FHandedOver = AnalysisInfo.get();
  w.SetData(std::move(AnalysisInfo));
  if (FLbsTimeTree) w.SetLbsTimeTree(std::move(FLbsTimeTree));
  w.Show();
  w.AdjustTreeForBestFitToWindow(true);
}

// Unlike UpdateTreeList, this also creates the window, fills it and shows it, since model fits and
// summary must be complete before the descriptor is handed over. A bootstrap list decides which of
// the two closing branches runs.
void TTreeDisplaySetup::UpdateTreeListML() {
  TAnalysisInfo& info = *AnalysisInfo;
  if (!info.MyOriTreeList) throw EZovaError("The analysis produced no trees");
  TTreeList& list = *info.MyOriTreeList;
  auto* analyzer = dynamic_cast<TMLTreeAnalyzer*>(info.MyMLAnalyzer.get());
  if (info.IsQuenbyAnalysis) list.SetIsRooted(true);
  TPartitionList* boot = info.MyBootPartitionList.get();
  // A little-bootstraps tree carries median counts of its subsamples.
  const std::string StatsName = info.IsSubsampling
                                    ? LittleBootstrapStatsName(TreePackHas(info, ttInferTree), "Bootstrap value")
                                    : "Bootstrap value";
  // Subsamples of a given tree leave it without supports: a divisor would
  // make the list carry them, and every node would show a 0.
  const bool givenTreeOfSubsamples = info.IsSubsampling && list.NoOfTrees() > 0 && !list.Items(0)->isStats();
  if (boot) {
    list.StatsName = StatsName;
    // The divisor must match how supports were counted: within one subsample they are out of
    // NumRepsPerSubSample, otherwise out of the bootstrap list's total frequency.
    if (!givenTreeOfSubsamples)
      list.SetMaxStats(info.IsSubsampling ? info.NumRepsPerSubSample : boot->GetTotalFrequency());
    if (!info.IsSubsampling) list.ValueName = "LogL";
  }
  list.SetInformation(ProgressOptionLines(info));
  if (boot) list.AddInformation("No Of Bootstrap Reps", std::to_string(info.GetMyBootReps()));
  SetTaxonNames(list, info.MyOtuNames);
  // Halves the stored search level, rounding to the nearest whole number with ties going to the
  // even one in the default rounding mode: 3 gives 2, 5 gives 2 and 7 gives 4. The field is
  // overwritten, so a second pass over the same descriptor would halve it again.
  if (info.MyTreePack)
    info.MyTreePack->SearchLevel = static_cast<int32_t>(std::nearbyint(info.MyTreePack->SearchLevel * 0.5));
  if (!info.IsSubsampling) list.ValueName = "LogL";
  InitTreeViewForm();

  // Adds one fit per tree, so that a list of three trees gets three entries, each filled from the
  // same analyzer. With OnlyWhenEmpty, fits recorded earlier are kept and nothing is added.
  auto recordFits = [&](bool OnlyWhenEmpty) {
    if (!analyzer) return;
    if (!analyzer->ModelInfoList) analyzer->ModelInfoList = std::make_unique<TModelInfoList>();
    if (OnlyWhenEmpty && analyzer->ModelInfoList->Count() > 0) return;
    for (int32_t i = 0; i < list.NoOfTrees(); ++i) {
      auto fit = std::make_unique<TModelInfo>();
      analyzer->GetModelInfo(*fit);
      analyzer->ModelInfoList->Add(std::move(fit));
    }
  };
  // Runs after recordFits, because it reads the first recorded fit, and before FillAndShow. The
  // descriptor is passed to the summary again since the lists were completed after Initialize did
  // so.
  auto summarize = [&]() {
    TAnalysisSummary* s = SummaryOf(info);
    if (!s) return;
    s->AddAnalysisInfo(&info);
    if (!info.IsSubsampling && analyzer && analyzer->ModelInfoList && analyzer->ModelInfoList->Count() > 0)
      s->ModelInfoList = (*analyzer->ModelInfoList)[0]->ToStringList(0);
  };

  if (boot) {
    boot->SetInformation(list.Information());
    SetTaxonNames(*boot, info.MyOtuNames);
    boot->StatsName = StatsName;
    if (!info.IsSubsampling) boot->ValueName = "LogL";
    recordFits(true);
    summarize();
    FillAndShow();
  } else if (TreePackHas(info, ttInferTree) || TreePackHas(info, ttAncState) || TreePackHas(info, ttBLens)) {
    const bool ancStates = TreePackHas(info, ttAncState);
    // A run that only computes branch lengths on the user's tree is not linearized, even when its
    // tree pack holds the clock task.
    const bool clock = TreePackHas(info, ttClock) && info.InitialUsrOperation != dtdoMLComputeUserTreeBLens;
    recordFits(false);
    summarize();
    // FillAndShow empties AnalysisInfo, so the plain pointer is kept for the site display below.
    TAnalysisInfo* shown = AnalysisInfo.get();
    FillAndShow();
    // These commands act on the tree in the window and therefore wait until it has its data.
    if (ancStates) TreeViewForm->ActionAncStateShowAllExecute();
    if (clock) TreeViewForm->ActionLinearizedExecute();
    ShowQuenbyTreeOnItsSite(*TreeViewForm, *shown);
  }
}

// Returns true when the tree must not be shown. Otherwise it may still show a notice, and it
// lowers the stored replicate counts to the valid ones, so it has to run before the list updates
// print them.
bool TTreeDisplaySetup::CheckAbortBootstrapAnalysis(TAnalysisInfo& Info) {
  // Takes the larger of the two fields, as a run may keep its replicate count in either.
  const int32_t reps = std::max(Info.GetMyBootReps(), Info.NoOfReps);
  if (reps <= 0) throw EZovaError("Invalid number of bootstrap replicates: " + std::to_string(reps));
  // Every replicate succeeded: no message, and the counts stay as they are.
  if (Info.ValidReps == reps) return false;
  std::string msg;
  bool abort = false;
  if (Info.IsSubsampling) {
    // The little-bootstraps summary tells whether the run ended early; a
    // finished run needs no notice.
    return false;
  } else if (Info.BootRepsAskedBeforeStop != 0) {
    // The user stopped the run: the replicates not done did not fail.
    msg = StoppedBootstrapTreeNotice(Info.ValidReps, Info.BootRepsAskedBeforeStop);
    // Two finished replicates are the least that supports can rest on, for a stopped run as for
    // one with failures: 1 aborts, 2 goes on.
    abort = Info.ValidReps < 2;
  } else if (Info.ValidReps == 0) {
    msg = "The calculation has been aborted because all bootstrap replicates failed.";
    abort = true;
  } else if (Info.ValidReps >= 2) {
    // With 500 replicates asked for and 480 valid, the notice says that 20 of 500 failed and that
    // the values rest on only 480. The display goes on.
    msg = fmt::format(
        "Notice: During the bootstrapping process {} of {} replicates failed and so bootstrap values are based on "
        "only {} replicates.",
        reps - Info.ValidReps, reps, Info.ValidReps);
  } else {
    // Reached when a single replicate is valid: of 100 asked for, the message reports 99 of 100
    // failed.
    msg = fmt::format(
        "The calculation has been aborted because {} of {} bootstrap replicates failed (minimum {} replicates are "
        "needed to continue).",
        reps - Info.ValidReps, reps, 2);
    abort = true;
  }
  // Any error text the tree list carries is added to whichever message was chosen above.
  if (Info.MyOriTreeList && !Info.MyOriTreeList->ErrorMsg.empty()) msg += " " + Info.MyOriTreeList->ErrorMsg;
  // NoOfReps takes precedence when it is set; the bootstrap count is replaced in its place only
  // when NoOfReps is zero.
  if (Info.NoOfReps > 0)
    Info.NoOfReps = Info.ValidReps;
  else if (Info.GetMyBootReps() > 0)
    Info.SetMyBootReps(Info.ValidReps);
  // A parsimony run keeps its random additions in NoOfReps: the count its
  // caption gives of a stopped test is the bootstrap's own.
  if (Info.BootRepsAskedBeforeStop != 0 && Info.GetMyBootReps() > Info.ValidReps) Info.SetMyBootReps(Info.ValidReps);
  // The caption counts the replicates from the tree pack: after a Stop it
  // names those the supports are based on, not those that were asked for.
  if (Info.MyTreePack && Info.MyTreePack->BootReps > 0) Info.MyTreePack->BootReps = Info.ValidReps;
  Dialogs().ShowMessage(msg);
  return abort;
}

// Computes the consistency and retention figures and the tree length, and writes them to the
// summary, the list and the first tree. It reads the descriptor through AnalysisInfo, so it must
// run before the window takes it.
void TTreeDisplaySetup::DoComputeParsimInfo() {
  TAnalysisInfo& info = *AnalysisInfo;
  TTreeList& list = *info.MyOriTreeList;
  // Only the first tree is measured below, which is enough as long as all trees have the same
  // length; a list with mixed lengths is refused here.
  if (!list.ValidateParsimonyTrees())
    throw EZovaError("Invalid list of parsimony trees. The length of at least one tree differs from the other trees");
  ParsimInfo = std::make_unique<TComputeParsimInfo>();
  // Data counts as nucleotide unless the amino acid option is set.
  ParsimInfo->SetNucData(!info.SubsetOptions.Contains(dsoUseAmino));
  ParsimInfo->NoOfSites = info.NoOfSites;
  ParsimInfo->SetSeqs(TParsimMapRows::FromRowList(info.MySiteData, info.NoOfSites));
  ParsimInfo->SetTreeData(*list[0]);
  ParsimInfo->ComputeTreeIndices(CI, RI, RC, iCI, iRI, iRC);
  const int32_t length = ParsimInfo->ComputeTreeLen();
  // The length becomes the first tree's value, which the value name set at the end labels as
  // TreeLength.
  list[0]->SetValue(length);
  if (TAnalysisSummary* s = SummaryOf(info)) {
    s->AddParsimonyInfoString("Tree Length", FormatDoubleSafe(length, 0, 8, false));
    const std::pair<const char*, double> indices[] = {{"CI", CI},   {"RI", RI},   {"RC", RC},
                                                      {"iCI", iCI}, {"iRI", iRI}, {"iRC", iRC}};
    const char* notes[] = {"(Consistency Index for all sites)",
                           "(Retention Index for all sites)",
                           "(Rescaled Index for all sites)",
                           "(Consistency Index for parsimony informative sites)",
                           "(Retention Index for parsimony informative sites)",
                           "(Rescaled Index for parsimony informative sites)"};
    // Figures and notes are matched by position, so the two arrays must keep the same order.
    for (int i = 0; i < 6; ++i)
      s->AddParsimonyInfoString(indices[i].first, FormatDoubleSafe(indices[i].second, 3, 8, false) + notes[i]);
  }
  const std::pair<const char*, double> lines[] = {{"CI = ", CI},   {"RI = ", RI},   {"RCI = ", RC},
                                                  {"iCI = ", iCI}, {"iRI = ", iRI}, {"iRCI = ", iRC}};
  // The first three figures cover all sites and the last three the informative ones. The test on i
  // relies on that order, so a line moved across the middle would get the wrong note.
  for (int i = 0; i < 6; ++i)
    list.Information().Add(std::string(lines[i].first) + FormatFixed(lines[i].second, 6) +
                           (i < 3 ? "(for all sites)" : "(for parsimony informative sites)"));
  list.ValueName = "TreeLength";
}

void TTreeDisplaySetup::FinalizeSetup() {
  // The opt-in usage upload comes with the usage-statistics service, which
  // this program does not have yet.
  if (AnalysisInfo) ReleaseProgress(*AnalysisInfo);
  // The descriptor sits either here or in the window, and its progress object must go in both
  // cases. FHandedOver is cleared afterwards because the window may drop the descriptor at any
  // later time.
  if (FHandedOver) ReleaseProgress(*FHandedOver);
  AnalysisInfo.reset();
  FHandedOver = nullptr;
  if (TreeViewForm) {
    TreeViewForm->RefreshCurrentTree();
    // The window is let go without being released: it stays open on its own, and the destructor no
    // longer touches it.
    TreeViewForm = nullptr;
  }
  // The entry routines test this flag and throw when it is not set.
  FIsFinalized = true;
}

// Saves the window's session and reads it back into the same window. Failure shows as an exception
// naming the half that failed, so a return always means success.
bool TTreeDisplaySetup::DoSessionTest(ITreeViewWindow& Window) {
  // A folder of its own, gone with the file when the test ends.
  const TPrivateFolder folder({}, "zova-session-test-");
  const std::string file = folder.File("test.ztsx");
  std::string msg;
  if (!Window.SaveSession(file, msg)) throw EZovaError("tree session (SAVE) file test failed: " + msg);
  if (!Window.RetrieveSession(file)) throw EZovaError("tree session (LOAD) file test failed");
  return true;
}

// Ends the set-up without a display. It counts as finalized, so the entry routine does not throw
// on top of the message the user has seen. A window still held is left to the destructor.
void TTreeDisplaySetup::AbortDisplay(bool KeepAnalyzer) {
  if (AnalysisInfo) {
    // The analyzer belongs to whoever ran the analysis in that case.
    if (KeepAnalyzer) (void)AnalysisInfo->MyMLAnalyzer.release();
    ReleaseProgress(*AnalysisInfo);
    AnalysisInfo.reset();
  }
  FIsFinalized = true;
}

void TTreeDisplaySetup::ShowDistTreeCommon() {
  Initialize();
  UpdateTreeList();
  TTreeList& list = *AnalysisInfo->MyOriTreeList;
  // The pointer leads into the descriptor and stays good after the hand-over, since moving the
  // unique_ptr changes the owner and not the address.
  list.DistanceMatrix = DistTreeMatrix(*AnalysisInfo);
  // UPGMA trees are rooted; trees of the other distance methods are marked unrooted, whatever the
  // list said before.
  list.SetIsRooted(TreePackHas(*AnalysisInfo, ttUPGMA));
  InitTreeViewForm();
  FillAndShow();
  FinalizeSetup();
}

void TTreeDisplaySetup::ShowDistTree(std::unique_ptr<TAnalysisInfo> Info) {
  AnalysisInfo = std::move(Info);
  try {
    ShowDistTreeCommon();
  } catch (const std::exception& E) {
    // The set-up stays unfinalized after an error, so the entry routine throws once the message is
    // closed, and the destructor frees what is left.
    ShowErrorMessage(E);
  }
}

void TTreeDisplaySetup::ShowDistBootTree(std::unique_ptr<TAnalysisInfo> Info) {
  AnalysisInfo = std::move(Info);
  try {
    // Comes before the common part, because the replicate count it corrects is printed there.
    if (CheckAbortBootstrapAnalysis(*AnalysisInfo)) return AbortDisplay(false);
    ShowDistTreeCommon();
  } catch (const std::exception& E) {
    ShowErrorMessage(E);
  }
}

// Spells out the steps of FillAndShow, so that ancestral states can be switched on between SetData
// and Show. The rooting of clone trees, the ancestral states, the site coverage and the Quenby
// view apply only without a bootstrap.
void TTreeDisplaySetup::ShowParsimCommon(bool Bootstrap) {
  Initialize();
  UpdateTreeList();
  TAnalysisInfo& info = *AnalysisInfo;
  if (!Bootstrap && info.InitialUsrOperation == dtdoFindClones) info.MyOriTreeList->SetIsRooted(true);
  const bool ancStates = TreePackHas(info, ttAncState);
  InitTreeViewForm();
  // Must precede SetData: this and the site coverage work on the descriptor while the set-up still
  // owns it.
  DoComputeParsimInfo();
  if (!Bootstrap) ComputeTreeSiteCoverage(&info);
  ITreeViewWindow& w = *TreeViewForm;
  w.SetComputeParsimInfo(std::move(ParsimInfo));
  FHandedOver = AnalysisInfo.get();
  w.SetData(std::move(AnalysisInfo));
  if (!Bootstrap && ancStates) w.ActionAncStateShowAllExecute();
  w.Show();
  w.AdjustTreeForBestFitToWindow(true);
  w.CheckComputeMPBLens();
  // AnalysisInfo is empty by now, so the descriptor is read through FHandedOver.
  if (!Bootstrap) ShowQuenbyTreeOnItsSite(w, *FHandedOver);
  FinalizeSetup();
}

void TTreeDisplaySetup::ShowParsimTree(std::unique_ptr<TAnalysisInfo> Info) {
  AnalysisInfo = std::move(Info);
  try {
    ShowParsimCommon(false);
  } catch (const std::exception& E) {
    ShowErrorMessage(E);
  }
}

void TTreeDisplaySetup::ShowParsimBootTree(std::unique_ptr<TAnalysisInfo> Info) {
  AnalysisInfo = std::move(Info);
  try {
    if (CheckAbortBootstrapAnalysis(*AnalysisInfo)) return AbortDisplay(false);
    ShowParsimCommon(true);
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("Application Error: ") + UserErrorText(E));
  }
}

void TTreeDisplaySetup::ShowVelocronBLenResults(std::unique_ptr<TAnalysisInfo> Info) {
  ShowVelocronResults(std::move(Info), TTimeTreeRun::BLens);
}
void TTreeDisplaySetup::ShowVelocronLSResults(std::unique_ptr<TAnalysisInfo> Info) {
  ShowVelocronResults(std::move(Info), TTimeTreeRun::LeastSquares);
}
void TTreeDisplaySetup::ShowVelocronMLResults(std::unique_ptr<TAnalysisInfo> Info) {
  ShowVelocronResults(std::move(Info), TTimeTreeRun::Likelihood);
}

// Common path of the three time-tree runs. Unlike the distance and likelihood displays, an error
// here ends in AbortDisplay, so the entry routine does not throw after the message.
void TTreeDisplaySetup::ShowVelocronResults(std::unique_ptr<TAnalysisInfo> Info, TTimeTreeRun Run) {
  AnalysisInfo = std::move(Info);
  try {
    Initialize();
    TAnalysisInfo& info = *AnalysisInfo;
    if (!info.MyOriTreeList || info.MyOriTreeList->NoOfTrees() == 0)
      throw EZovaError("The analysis produced no time tree");
    TTreeList& list = *info.MyOriTreeList;
    list.SetInformation(ProgressOptionLines(info));
    // Least-squares and likelihood runs give rooted trees; a branch-length run keeps the rooting
    // its list came with.
    if (Run != TTimeTreeRun::BLens) list.SetIsRooted(true);
    InitTreeViewForm();
    auto* analyzer = dynamic_cast<TMLTreeAnalyzer*>(info.MyMLAnalyzer.get());
    // Only a likelihood run puts its model in the summary, taken from the first recorded fit when
    // there is one.
    if (Run == TTimeTreeRun::Likelihood && analyzer && analyzer->ModelInfoList && analyzer->ModelInfoList->Count() > 0)
      if (TAnalysisSummary* s = SummaryOf(info)) s->ModelInfoList = (*analyzer->ModelInfoList)[0]->ToStringList(0);
    FillAndShow();
    FinalizeSetup();
  } catch (const std::exception& E) {
    ShowErrorMessage(E);
    // The window (with the descriptor, when it took it) goes with the set-up.
    AbortDisplay(false);
  }
}

void TTreeDisplaySetup::ShowSiteCoverage(std::unique_ptr<TAnalysisInfo> Info) {
  AnalysisInfo = std::move(Info);
  try {
    Initialize();
    UpdateTreeList();
    InitTreeViewForm();
    FillAndShow();
    TreeViewForm->ActionDataCoverageDisplayExecute();
    FinalizeSetup();
  } catch (const std::exception& E) {
    ShowErrorMessage(E);
  }
}

void TTreeDisplaySetup::ShowMLCommon() {
  Initialize();
  UpdateTreeListML();
  // Reading the session back replaces the descriptor handed to the window:
  // the set-up is done with it first.
  auto* Window = IsSessionTest ? TreeViewForm : nullptr;
  // Clears TreeViewForm, which is why the session test works on the copy taken above. That copy is
  // null outside a session test.
  FinalizeSetup();
  if (Window && !DoSessionTest(*Window)) throw EZovaError("tree session file testing failed");
}

void TTreeDisplaySetup::ShowMLTree(std::unique_ptr<TAnalysisInfo> Info) {
  AnalysisInfo = std::move(Info);
  try {
    ShowMLCommon();
  } catch (const std::exception& E) {
    // During a session test errors are passed on to the caller instead of waiting in a dialog.
    if (IsSessionTest) throw EZovaError(UserErrorText(E));
    Dialogs().ShowMessage(std::string("Oh no! An error occurred when displaying the tree: ") + UserErrorText(E));
  }
}

// Returns false only when too few replicates were valid. An error that was shown still gives true
// here, but the set-up is then unfinalized and the entry routine throws instead of returning.
bool TTreeDisplaySetup::ShowMLBootTree(std::unique_ptr<TAnalysisInfo> Info) {
  AnalysisInfo = std::move(Info);
  try {
    if (CheckAbortBootstrapAnalysis(*AnalysisInfo)) {
      // Keeps the analyzer alive: the descriptor gives up its pointer without deleting, so whoever
      // ran the analysis still has to free it.
      AbortDisplay(true);
      return false;
    }
    ShowMLCommon();
  } catch (const std::exception& E) {
    if (IsSessionTest) throw EZovaError(UserErrorText(E));
    ShowErrorMessage(E);
  }
  return true;
}

void TTreeDisplaySetup::ShowLittleBootstrapReport(bool InferTree) {
  // Works before and after the hand-over, since the descriptor is found in one place or the other.
  TAnalysisInfo* info = AnalysisInfo ? AnalysisInfo.get() : FHandedOver;
  // The report is for developers; in other cases, or when a part of the data is missing, this
  // returns quietly.
  if (!IsDeveloper || !info || !info->LittleBootstrapsSummary || !info->MyOriTreeList) return;
  const TTreeList& list = *info->MyOriTreeList;
  if (list.NoOfTrees() == 0 || info->DoLbsTimeEstimation) return;
  TTabularTreeExport table(list);
  // The report describes the last tree of the list.
  const int32_t last = list.NoOfTrees() - 1;
  table.Initialize(*list[last], list.OTUNameList(), list.isRooted());
  const TStringList report =
      LittleBootstrapReport(*info->LittleBootstrapsSummary, table.GenerateTabularTreeExport(last, true), InferTree);
  ResultDisplay().ShowTextPage(report.ToVector(), "Little-Bootstraps-Tree");
}

void TTreeDisplaySetup::ShowLittleBootstrapsMLTree(std::unique_ptr<TAnalysisInfo> Info) {
  AnalysisInfo = std::move(Info);
  try {
    const bool inferTree = TreePackHas(*AnalysisInfo, ttInferTree);
    // A run cut short still shows what it has; the check only tells so.
    CheckAbortBootstrapAnalysis(*AnalysisInfo);
    // Set before ShowMLCommon, because UpdateTreeListML reads it to choose the label and the
    // divisor of the supports and to leave out the log-likelihood.
    AnalysisInfo->IsSubsampling = true;
    ShowLittleBootstrapReport(inferTree);
    ShowMLCommon();
  } catch (const std::exception& E) {
    if (IsSessionTest) throw EZovaError(UserErrorText(E));
    ShowErrorMessage(E);
  }
}

void TTreeDisplaySetup::ShowLittleBootstrapsTimeTree(std::unique_ptr<TAnalysisInfo> Info,
                                                     std::unique_ptr<TLittleBootstrapsDivizezo> TimeTree) {
  // Stored first: FillAndShow, deep inside the next call, passes it to the window right after the
  // descriptor.
  FLbsTimeTree = std::move(TimeTree);
  ShowLittleBootstrapsMLTree(std::move(Info));
}

void TTreeDisplaySetup::ShowGeneDupsTree(std::unique_ptr<TAnalysisInfo> Info) {
  AnalysisInfo = std::move(Info);
  try {
    Initialize();
    // The result is held by value and so outlasts the hand-over of the descriptor; markers and
    // root are applied from it once the window has its tree.
    const TGeneDupDisplay d = PrepareGeneDupDisplay(*AnalysisInfo);
    TTreeList& list = *AnalysisInfo->MyOriTreeList;
    list.SetInformation(ProgressOptionLines(*AnalysisInfo));
    SetTaxonNames(list, AnalysisInfo->MyOtuNames);
    InitTreeViewForm();
    FillAndShow();
    TreeViewForm->ShowGeneDupMarkers(d.HasGeneDups, d.HasSpeciations);
    // A negative index means there is no root to set, and the tree keeps the one it has.
    if (d.RootIndex >= 0) TreeViewForm->RootOnNode(d.RootIndex);
    FinalizeSetup();
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("Oh no! An error occurred when displaying the tree: ") + UserErrorText(E));
  }
}

void TTreeDisplaySetup::ShowTumivarResults(std::unique_ptr<TAnalysisInfo> Info,
                                           std::function<void(ITreeViewWindow&)> OnWindow) {
  AnalysisInfo = std::move(Info);
  // InitTreeViewForm calls this as soon as the window exists, before the data arrives.
  FOnWindow = std::move(OnWindow);
  try {
    Initialize();
    UpdateTreeList();
    TAnalysisInfo& info = *AnalysisInfo;
    info.MyOriTreeList->SetIsRooted(true);
    if (info.MyTreePack)
      info.MyTreePack->SearchLevel = static_cast<int32_t>(std::nearbyint(info.MyTreePack->SearchLevel * 0.5));
    const bool ownTree = TreePackHas(info, ttTumorTree);
    InitTreeViewForm();
    // Leaves its results in ParsimInfo, which FillAndShow then moves into the window ahead of the
    // descriptor.
    DoComputeParsimInfo();
    FillAndShow();
    TreeViewForm->ActionAncStateShowAllExecute();
    // The tumour-clone window shows the tree's caption itself.
    if (ownTree) TreeViewForm->HideCaption();
    FinalizeSetup();
  } catch (const std::exception& E) {
    // One message that says what failed; the half-made window and the
    // descriptor go with the display.
    if (FHandedOver) ReleaseProgress(*FHandedOver);
    FHandedOver = nullptr;
    if (TreeViewForm) TreeViewForm->Release();
    // Without this the destructor would release the same window a second time.
    TreeViewForm = nullptr;
    AbortDisplay(false);
    Dialogs().MessageDlg("The tree of the Tumivar analysis could not be displayed: " + UserErrorText(E),
                         TMsgDlgType::mtError, {mbOK}, 0);
  }
}

namespace {

// The forms an imputation table can take.
const TExportTypeSet VimpOutputKinds = {EXtext,      EXtextSave,     EXcsvDisp,      EXcsvSave, EXexcelDisp,
                                        EXexcelSave, EXexcelXmlDisp, EXexcelXmlSave, EXodsDisp, EXodsSave};

}  // namespace

void TTreeDisplaySetup::ShowVimpResults(std::unique_ptr<TAnalysisInfo> Info, std::unique_ptr<TExcelWrite> Table) {
  AnalysisInfo = std::move(Info);
  try {
    Initialize();
    // Imputed trees are unrooted; drawn so from the start.
    if (AnalysisInfo->MyOriTreeList) AnalysisInfo->MyOriTreeList->SetIsRooted(false);
    UpdateTreeListML();
    // States at the tips only before the table's prompt: the window is on show behind it.
    if (TreeViewForm) {
      TreeViewForm->SetCharStateTipsOnly(true);
      TreeViewForm->ActionAncStateShowAllExecute();
    }
    if (Table) {
      // The prompt gets this name as its default and may change it; the table is then written
      // under the name it holds afterwards.
      std::string fileName = "VIMP_Results";
      const TExportType kind = PromptForOutput(fileName, true, EXnone, VimpOutputKinds);
      // EXnone means that no output was chosen, which is not an error. The tree window stays open
      // whether or not the table was written.
      if (kind != EXnone && !DeliverTable(*Table, kind, fileName, "VIMP Results", false))
        Dialogs().ShowMessage("The imputation table could not be written to " + fileName);
    }
    FinalizeSetup();
  } catch (const std::exception& E) {
    ShowErrorMessage(E);
  }
}

// Fills the window without the usual steps and returns it, or null after a message. The set-up is
// marked finalized on every path, so null is the caller's only sign of failure.
ITreeViewWindow* TTreeDisplaySetup::ShowIQTreeResult(std::unique_ptr<TAnalysisInfo> Info) {
  ITreeViewWindow* w = nullptr;
  try {
    if (!Info || !Info->MyOriTreeList || Info->MyOriTreeList->NoOfTrees() == 0)
      throw EZovaError("IQ-TREE2 gave no tree");
    TTreeList& list = *Info->MyOriTreeList;
    // The check has already told the user what is wrong. The descriptor was not moved yet and is
    // freed on return.
    if (!CheckTreePassesSanityCheck(*list[0], list.isRooted(), list.OTUNameList())) {
      FIsFinalized = true;
      return nullptr;
    }
    w = NewTreeViewWindow();
    w->SetData(std::move(Info));
    w->Show();
    w->AdjustTreeForBestFitToWindow(true);
    w->RefreshCurrentTree();
  } catch (const std::exception& E) {
    if (w) w->Release();
    // Keeps the released window from being returned below.
    w = nullptr;
    Dialogs().ShowMessage(std::string("Application error when preparing IQ-TREE2 results display: ") +
                          UserErrorText(E));
  }
  FIsFinalized = true;
  return w;
}

// Uses the taxon named "Normal" as the outgroup and roots every tree of the list on it. Without
// such a taxon the trees stay as they are.
void RootOnHg19(TTreeList& List) {
  if (!List.MarkTaxonAsOutgroupMember("Normal")) return;
  for (int32_t i = 0; i < List.NoOfTrees(); ++i) RootTreeDataOnOutgroup(*List[i]);
}

// ---- entry routines ----

namespace {

// Runs one Show method that takes just the descriptor, then checks that it finalized the set-up.
// The two branches exist because a void result cannot be stored for the check. The call inside
// decltype is not evaluated, so it does not move Info. The set-up is a local object, so its
// destructor cleans up even when this throws.
template <typename Method>
auto RunSetup(Method M, std::unique_ptr<TAnalysisInfo> Info) {
  TTreeDisplaySetup setup;
  if constexpr (std::is_void_v<decltype((setup.*M)(std::move(Info)))>) {
    (setup.*M)(std::move(Info));
    if (!setup.IsFinalized()) throw EZovaError(MsgSetupNotFinalized);
  } else {
    auto result = (setup.*M)(std::move(Info));
    if (!setup.IsFinalized()) throw EZovaError(MsgSetupNotFinalized);
    return result;
  }
}

}  // namespace

void ShowDistTree(std::unique_ptr<TAnalysisInfo> Info) { RunSetup(&TTreeDisplaySetup::ShowDistTree, std::move(Info)); }
void ShowDistBootTree(std::unique_ptr<TAnalysisInfo> Info) {
  RunSetup(&TTreeDisplaySetup::ShowDistBootTree, std::move(Info));
}
void ShowParsimTree(std::unique_ptr<TAnalysisInfo> Info) {
  RunSetup(&TTreeDisplaySetup::ShowParsimTree, std::move(Info));
}
void ShowParsimBootTree(std::unique_ptr<TAnalysisInfo> Info) {
  RunSetup(&TTreeDisplaySetup::ShowParsimBootTree, std::move(Info));
}
void ShowMLTree(std::unique_ptr<TAnalysisInfo> Info) { RunSetup(&TTreeDisplaySetup::ShowMLTree, std::move(Info)); }
bool ShowMLBootTree(std::unique_ptr<TAnalysisInfo> Info) {
  return RunSetup(&TTreeDisplaySetup::ShowMLBootTree, std::move(Info));
}
void ShowSiteCoverage(std::unique_ptr<TAnalysisInfo> Info) {
  RunSetup(&TTreeDisplaySetup::ShowSiteCoverage, std::move(Info));
}

void ShowLittleBootstrapsMLTree(std::unique_ptr<TAnalysisInfo> Info) {
  RunSetup(&TTreeDisplaySetup::ShowLittleBootstrapsMLTree, std::move(Info));
}
// Written out by hand because RunSetup passes on only the descriptor and this method takes a
// second argument; the Tumivar and imputation entries below do the same.
void ShowLittleBootstrapsTimeTree(std::unique_ptr<TAnalysisInfo> Info,
                                  std::unique_ptr<TLittleBootstrapsDivizezo> TimeTree) {
  TTreeDisplaySetup setup;
  setup.ShowLittleBootstrapsTimeTree(std::move(Info), std::move(TimeTree));
  if (!setup.IsFinalized()) throw EZovaError(MsgSetupNotFinalized);
}
void ShowGeneDupsTree(std::unique_ptr<TAnalysisInfo> Info) {
  RunSetup(&TTreeDisplaySetup::ShowGeneDupsTree, std::move(Info));
}
void ShowTumivarResults(std::unique_ptr<TAnalysisInfo> Info, std::function<void(ITreeViewWindow&)> OnWindow) {
  TTreeDisplaySetup setup;
  setup.ShowTumivarResults(std::move(Info), std::move(OnWindow));
  if (!setup.IsFinalized()) throw EZovaError(MsgSetupNotFinalized);
}
void ShowVimpResults(std::unique_ptr<TAnalysisInfo> Info, std::unique_ptr<TExcelWrite> Table) {
  TTreeDisplaySetup setup;
  setup.ShowVimpResults(std::move(Info), std::move(Table));
  if (!setup.IsFinalized()) throw EZovaError(MsgSetupNotFinalized);
}
// May return null: the user has then seen a message, and no exception follows.
ITreeViewWindow* ShowIQTreeResult(std::unique_ptr<TAnalysisInfo> Info) {
  return RunSetup(&TTreeDisplaySetup::ShowIQTreeResult, std::move(Info));
}
void ShowVelocronBLenResults(std::unique_ptr<TAnalysisInfo> Info) {
  RunSetup(&TTreeDisplaySetup::ShowVelocronBLenResults, std::move(Info));
}
void ShowVelocronLSResults(std::unique_ptr<TAnalysisInfo> Info) {
  RunSetup(&TTreeDisplaySetup::ShowVelocronLSResults, std::move(Info));
}
void ShowVelocronMLResults(std::unique_ptr<TAnalysisInfo> Info) {
  RunSetup(&TTreeDisplaySetup::ShowVelocronMLResults, std::move(Info));
}

// The window is created first because it is the one that asks for a file when no name is given.
// Until it is returned it belongs to this routine, so each early exit has to release it.
ITreeViewWindow* ShowTreeFromFile(const std::string& FileName) {
  ITreeViewWindow* w = nullptr;
  try {
    w = NewTreeViewWindow();
    w->DisableExportAllTrees();
    std::string file = FileName;
    if (file.empty()) {
      file = w->AskForTreeFile();
      // The user chose no file: that is not an error, so no message is shown.
      if (file.empty()) {
        w->Release();
        return nullptr;
      }
    }
    // Any name that is not a session file's is read as a Newick tree.
    if (!IsTreeSessionFileName(file)) {
      if (!w->ImportNewickStandard(file, false)) {
        Dialogs().MessageDlg(MsgNewickImportProblem, TMsgDlgType::mtError, {mbOK}, 0);
        w->Release();
        return nullptr;
      }
      w->Show();
    } else {
      // The reader says why it failed; a half-filled window is never shown.
      if (!w->RetrieveSession(file)) {
        w->Release();
        return nullptr;
      }
      w->Show();
      w->RefreshCaption();
    }
    w->SetTitle(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Tree Explorer (" + ExtractFileName(file) + ")");
    w->RefreshCurrentTree();
    return w;
  } catch (const std::exception& E) {
    // Null when creating the window was itself what failed.
    if (w) w->Release();
    if (IsSessionTest) throw EZovaError(UserErrorText(E));
    ShowErrorMessage(E);
    return nullptr;
  }
}

ITreeViewWindow* ShowTreeFromTreeList(std::unique_ptr<TTreeList> List, const std::string& FileName) {
  // A missing or empty list gives null without a message, while the sanity check below reports its
  // own failure. Only the first tree is checked.
  if (!List || List->NoOfTrees() == 0) return nullptr;
  if (!CheckTreePassesSanityCheck(*(*List)[0], List->isRooted(), List->OTUNameList())) return nullptr;
  ITreeViewWindow* w = nullptr;
  try {
    w = NewTreeViewWindow();
    w->Show();
    // Must come before the import, which takes the list away.
    List->AddInformation("User Tree File", ExtractFileName(FileName));
    if (w->ImportTreeList(std::move(List), true, FileName)) {
      w->RefreshCurrentTree();
      return w;
    }
    Dialogs().MessageDlg(MsgNewickImportProblem, TMsgDlgType::mtError, {mbOK}, 0);
    w->Release();
    return nullptr;
  } catch (const std::exception& E) {
    if (w) w->Release();
    Dialogs().ShowMessage(std::string("An application error occurred when loading the newick tree: ") +
                          UserErrorText(E));
    return nullptr;
  }
}

// Tests the tree by loading it into a throw-away adapter: an exception from the adapter means
// failure, and its text is shown to the user. The tree itself is not changed.
bool CheckTreePassesSanityCheck(const TTreeData& Tree, bool IsRooted, const TStringList& Names) {
  try {
    TSimpleTreeDataAdapter adapter;
    adapter.SetTreeData(Tree, IsRooted, Names, false);
    return true;
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("The input tree failed sanity checks and therefore failed to load: ") +
                          UserErrorText(E));
    return false;
  }
}

}  // namespace zova
