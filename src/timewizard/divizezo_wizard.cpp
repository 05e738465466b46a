/*
 * Carries a time-tree run through data, tree, outgroup, calibrations and options, and names the
 * next step through UpdateView. The steps share one descriptor, FAnalysisInfo, whose tree list
 * also carries the outgroup marks; the wizard mode, analysis type and starting place choose the
 * route between steps. LoadTree creates the descriptor when there is none, while the outgroup and
 * calibration steps dereference it and so must come after a tree is in place. StartFromTree
 * replaces the loading step with a copy of a tree already on screen. A valid outgroup clears the
 * calibrations, so the two steps cannot be swapped. Work after a host prompt first checks that the
 * wizard and its data are still there.
 */
#include "timewizard/divizezo_wizard.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include "analysis/analysis_info.h"
#include "analysis/analysis_pref_dialog.h"
#include "analysis/analysis_prefs.h"
#include "analysis/analysis_summary.h"
#include "analysis/on_screen_tree.h"
#include "analysis/process_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "data/tree_taxa_groups.h"
#include "divtime/tip_dates_finder.h"
#include "launch/ep_launcher.h"
#include "launch/launch_support.h"
#include "launch/velocron_launchers.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "trees/fp_node_tree_data_adapter.h"
#include "trees/outgroup_rooting.h"
#include "trees/simple_tree_data_adapter.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"
#include "trees/user_tree_loader.h"

namespace zova {

namespace {

bool IsVelocronKind(TDistTreeDlgOption Op) {
  return Op == dtdoVelocronML || Op == dtdoVelocronBLens || Op == dtdoVelocronLS;
}
bool IsVcdtKind(TDistTreeDlgOption Op) { return Op == dtdoVcdtML || Op == dtdoVcdtBlens || Op == dtdoVcdtLS; }

void Say(const std::string& Msg) { Dialogs().ShowMessage(Msg); }

// The tree loader's view of the descriptor.
class TLoaderView final : public IUserTreeAnalysisInfo {
 public:
  // Keeps only a reference, so the view must not outlive the descriptor; what the loader sets
  // through it lands directly in the run.
  explicit TLoaderView(TAnalysisInfo& Info) : F(Info) {}
  const TStringList* GetMyOtuNames() const override { return &F.MyOtuNames; }
  TStringList GetMyUsedOtuNames() const override { return F.GetUsedOtuNames(); }
  TTreeList& GetMyOriTreeList() override { return *F.MyOriTreeList; }
  std::string GetMyUserNewickTree() const override { return F.MyUserNewickTree; }
  void SetMyUserNewickTree(const std::string& Value) override { F.MyUserNewickTree = Value; }
  void SetMyUserTreeFile(const std::string& Value) override { F.UserTreeFile = Value; }
  bool GetUserTreeInput(const std::string& File) override {
    return F.GetUserTreeInput(F.InitialUsrOperation, File, F.GetARP(), nullptr, ttML, true);
  }

 private:
  TAnalysisInfo& F;
};

std::string ChooseTreeFile(const std::string& Title, const std::string& DefaultExt, const std::string& Filter,
                           const std::string& InitialDir) {
  TFileDialogOptions o;
  o.Title = Title;
  o.DefaultExt = DefaultExt;
  o.Filter = Filter;
  o.InitialDir = InitialDir;
  return FileDialogs().OpenFileName(o);
}

// The file name for a Tree Explorer's tree: the name its title shows in
// parentheses ("ZOVA: Tree Explorer (mtCDNA.nwk)"), kept to plain characters.
std::string ShownTreeFileName(const std::string& WindowTitle) {
  std::string name = "tree_explorer_tree";
  // Searching from the right takes the last pair of parentheses. A title ending in "(my
  // tree.v2.nwk)" gives the stem "my tree.v2" and then "my_tree_v2.nwk"; a title without
  // parentheses, or with nothing between them, keeps the default name.
  const size_t open = WindowTitle.rfind('('), close = WindowTitle.rfind(')');
  if (open != std::string::npos && close != std::string::npos && close > open + 1) {
    name = std::filesystem::path(WindowTitle.substr(open + 1, close - open - 1)).stem().string();
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    // The stem can be empty, for instance when the text in parentheses ends with a slash.
    if (name.empty()) name = "tree_explorer_tree";
  }
  return name + ".nwk";
}

// Names for a message: the first few of a long list, then how many more.
std::string ListedNames(const std::vector<std::string>& Names) {
  constexpr size_t Shown = 6;
  std::string listed;
  // With nine names the first six are joined by commas and " and 3 more" follows; with exactly six
  // nothing is added.
  for (size_t i = 0; i < Names.size() && i < Shown; ++i) listed += (i ? ", " : "") + Names[i];
  if (Names.size() > Shown) listed += fmt::format(" and {} more", Names.size() - Shown);
  return listed;
}

// Names the outgroup taxa of the first tree.
std::string NotACladeMessage(const TTreeList& List) {
  // Reads tree 0 without a check, so the list must hold at least one tree. Taxon index i means the
  // same taxon in the marks and in the names.
  std::vector<std::string> taxa;
  for (int32_t i = 0; i < List.NoOfOTUs(); ++i)
    if (List.Items(0)->IsOutgroupMember(i)) taxa.push_back(List.GetOTUName(i));
  return "The outgroup (" + ListedNames(taxa) +
         ") is not a clade of the tree: no branch separates these taxa from the others. Please choose taxa that "
         "form a clade of the tree as the outgroup.";
}

}  // namespace

// Target is written only for a kind handled here. The EP and Ratelink kinds, among others, end in
// the exception and leave Target as it was, so the result is true whenever the function returns.
bool InferCalibrationsType(TCalibrationTarget& Target, TDistTreeDlgOption Op) {
  if (IsVelocronKind(Op) || Op == dtdoLbsInference || Op == dtdoLbsAnalyzeTree || Op == dtdoLbsTiming ||
      Op == dtdoVelocronCalibrations)
    Target = ctInternalNode;
  else if (IsVcdtKind(Op))
    Target = ctLeafNode;
  else
    throw EZovaError("invalid user operation for Velocron analysis");
  return true;
}

std::string DataGoneMessage(const std::string& DataFileName) {
  // Without a file name the parentheses are left out as well, so the sentence still reads
  // correctly.
  const std::string name = ExtractFileName(DataFileName);
  return "The sequence data the time-tree wizard was started on" + (name.empty() ? std::string() : " (" + name + ")") +
         " are no longer the active data: they were closed or another file was opened. The wizard has ended; start it "
         "again to work on the active data.";
}

std::string TipDateLine(const std::string& Name, int32_t Year, int32_t Month, int32_t Day) {
  // Zero padding keeps the date fields at a fixed width: year 2003, month 4, day 7 becomes
  // sampleTime=2003-04-07.
  return fmt::format("!Taxon={} sampleTime={:04d}-{:02d}-{:02d}", QuotedCalibrationName(Name), Year, Month, Day);
}

TDiviZezoWizard::TDiviZezoWizard(IDiviZezoWizardHost& Host)
    : FHost(Host), FCalibrationTimes(std::make_unique<TCalibrations>()) {}

TDiviZezoWizard::~TDiviZezoWizard() {
  // The editor was given this wizard and the descriptor's tree list by reference, so it has to
  // close before either goes.
  if (FCalibrationStepOpen) FHost.CloseCalibrationEditor();
  FreeAnalysisInfo();
}

void TDiviZezoWizard::SetUsrOperation(TDistTreeDlgOption Kind) {
  FUsrOperation = Kind;
  // A kind in neither group leaves the earlier target standing, so a target set through
  // SetCalibrationType survives such a call.
  if (IsVelocronKind(Kind)) FCalibrationTarget = ctInternalNode;
  if (IsVcdtKind(Kind)) FCalibrationTarget = ctLeafNode;
}

void TDiviZezoWizard::SetProcessPack(std::unique_ptr<TProcessPack> Pack) {
  // The move frees the former pack while the descriptor still holds a plain pointer to it, so the
  // pointer is renewed straight after.
  FProcessPack = std::move(Pack);
  if (FAnalysisInfo) FAnalysisInfo->SetMyProcessPack(FProcessPack.get());
}

void TDiviZezoWizard::UpdateView(TTtProcessStep Step) {
  // ttpsDisableOutgroup is a signal to the window, not a place in the sequence: it is passed on,
  // but Step() keeps the step before it. FStep is stored before the callback, so a handler that
  // asks Step() gets the new value.
  if (Step != ttpsDisableOutgroup) FStep = Step;
  if (OnUpdateView) OnUpdateView(Step);
}

void TDiviZezoWizard::FreeAnalysisInfo() {
  if (!FAnalysisInfo) return;
  // The pack stays with the wizard, so the descriptor must let go of its pointer before it is
  // handed over. The move then leaves FAnalysisInfo null, which makes a second call harmless when
  // Reset, Quit and the destructor follow one another.
  FAnalysisInfo->SetMyProcessPack(nullptr);
  ReleaseRun(std::move(FAnalysisInfo));
}

// ---- the descriptor ----

void TDiviZezoWizard::InitAnalysisInfo() {
  FreeAnalysisInfo();
  // The new descriptor is built in a local and stored at the very end, so an exception on the way
  // leaves FAnalysisInfo null rather than half prepared.
  auto info = NewLaunchDescriptor(FUsrOperation, FProcessPack.get());
  info->MyTreePack = std::make_unique<TTreePack>();
  TDistTreeDlgOption taxaKind = FUsrOperation;
  bool collect = true;
  // The dated-tip kinds collect their taxa under the matching Velocron kind, so dtdoVcdtLS uses
  // dtdoVelocronLS. The Ratelink and EP kinds use their own, and the remaining kinds, such as
  // those that time given branch lengths, collect no taxa.
  switch (FUsrOperation) {
    case dtdoVelocronML:
    case dtdoVcdtML:
      taxaKind = dtdoVelocronML;
      break;
    case dtdoVelocronLS:
    case dtdoVcdtLS:
      taxaKind = dtdoVelocronLS;
      break;
    case dtdoRatelinkML:
    case dtdoEpML:
      break;
    default:
      collect = false;
  }
  if (collect && D_InputSeqData) info->SetupUsedOtuInfos(taxaKind);
  // Depends on FWizardMode, so the mode has to be set before this method runs. When it ends up
  // false, RunsOnActiveData answers true whatever happens to the active data.
  FReadsData = FWizardMode == ttwmSeqData && D_InputSeqData;
  FData = FReadsData ? D_InputSeqData.Share() : nullptr;
  info->SetMyOriTreeList(std::make_unique<TTreeList>());
  // The tree is read over the used taxa, in their order.
  if (info->MyOtuNames.IsEmpty() && collect)
    for (const TOtuInfo* taxon : info->MyUsedOtuInfos) info->MyOtuNames.Add(taxon->GetName());
  FAnalysisInfo = std::move(info);
}

// ---- data and tree ----

bool TDiviZezoWizard::LoadSeqData() {
  // Distance data get past this first check only so that the next one can explain why they are not
  // enough. On each refusal the wizard stays at the data step, from which the host can still go on
  // through SeqDataInfoDone.
  if (!FHost.AskUserToActivateDataFile() || (!D_InputSeqData && !D_InputDistData)) {
    UpdateView(ttpsLoadSeqData);
    return false;
  }
  if (!D_InputSeqData) {
    Say(MsgNeedsSequenceData);
    UpdateView(ttpsLoadSeqData);
    return false;
  }
  InitAnalysisInfo();
  UpdateView(ttpsLoadTree);
  return true;
}

void TDiviZezoWizard::SeqDataInfoDone() {
  if (D_InputSeqData) {
    InitAnalysisInfo();
    UpdateView(ttpsLoadTree);
  } else {
    if (D_InputDistData) Say(MsgNeedsSequenceData);
    UpdateView(ttpsLoadSeqData);
  }
}

void TDiviZezoWizard::SeqDataInfoCancelled() { UpdateView(ttpsLoadSeqData); }

bool TDiviZezoWizard::RunsOnActiveData() const {
  if (!FReadsData) return true;
  // Locking covers both ways the data can go. A closed set gives null, and because the lock keeps
  // a living set in place during the comparison, a new set that reuses an old address cannot pass
  // for it.
  const std::shared_ptr<TD_InputSeqData> data = FData.lock();
  return data && data.get() == D_InputSeqData.get();
}

bool TDiviZezoWizard::DataAreStillActive() {
  if (RunsOnActiveData()) return true;
  // The descriptor may already be freed here; the message then names no file.
  Say(DataGoneMessage(FAnalysisInfo ? FAnalysisInfo->DataFilename : std::string()));
  UpdateView(ttpsCancelAnalysis);
  return false;
}

bool TDiviZezoWizard::GoesOnAfterPrompt(const std::weak_ptr<const bool>& Alive) {
  // The order of the two tests matters: the second one reads members, which exist only while Alive
  // has not expired.
  return !Alive.expired() && DataAreStillActive();
}

bool TDiviZezoWizard::LoadTree() {
  if (!DataAreStillActive()) return false;
  try {
    // Covers a wizard configured by its creator that comes to this step without passing the data
    // step.
    if (!FAnalysisInfo) InitAnalysisInfo();
    bool loaded = false;
    if (FWizardMode == ttwmSeqData)
      loaded = LoadTreeWithData();
    else if (FWizardMode == ttwmBlens || FWizardMode == ttwmVelocronCalibrations)
      loaded = LoadTreeWithoutData();
    else
      throw EZovaError("Application Error: missing handler for wizard system");
    // Whichever loader answered false has already named the step to return to, so nothing more is
    // announced here. Errors come as exceptions instead and are reported below.
    if (!loaded) return false;
    // Only the branch-length mode insists on lengths; a tree loaded just to edit calibrations may
    // lack them.
    if (FWizardMode == ttwmBlens && !FAnalysisInfo->MyOriTreeList->isBLen()) throw EZovaError(MsgNoBranchLengths);
    // A Tree Explorer's tree sits in a folder that goes: the directory stays.
    const std::string& file = FAnalysisInfo->UserTreeFile;
    // rfind with start position 0 is a test for "begins with". The empty path is checked
    // separately because every string begins with an empty one, and the directory would then never
    // be switched.
    if (FShownTreeFolder.Path().empty() || file.rfind(FShownTreeFolder.Path(), 0) != 0)
      SwitchDirectory(std::filesystem::path(file).parent_path().string());
    OnLoadTreeFinished();
    return true;
  } catch (const std::exception& e) {
    Say(MsgTreeLoadError + std::string(UserErrorText(e)));
    // A tree refused here must not be timed by a later step.
    if (FAnalysisInfo && FAnalysisInfo->MyOriTreeList) FAnalysisInfo->MyOriTreeList->Clear();
    UpdateView(ttpsLoadTree);
    return false;
  }
}

// The result points into Shown, so the caller must keep that vector alive while using it. WhyNot
// may be filled even when a tree is returned: if the first window lacks taxa and the second has
// them all, the second is offered and the text still describes the first. It counts only when the
// result is null.
const TOnScreenTree* TDiviZezoWizard::TreeToOffer(const std::vector<TOnScreenTree>& Shown, std::string& WhyNot) const {
  WhyNot.clear();
  TStringList dataNames;
  // Stays empty without sequence data, and the loop then accepts the first tree that is not blank.
  if (FWizardMode == ttwmSeqData && FAnalysisInfo)
    for (const TOtuInfo* taxon : FAnalysisInfo->MyUsedOtuInfos) dataNames.Add(taxon->GetName());
  for (const TOnScreenTree& t : Shown) {
    if (Trim(t.Newick).empty()) continue;
    // Without data every tree can be timed; with data, taxa the tree lacks
    // would stop the run (tree taxa the data lack are pruned).
    if (dataNames.IsEmpty()) return &t;
    TTreeList trees;
    TStringList missing, extra;
    if (trees.ImportFromNewick(t.Newick, nullptr) && trees.NoOfTrees() > 0) {
      trees.ValidateActiveDataNames(dataNames, missing, extra);
      if (missing.IsEmpty()) return &t;
    }
    // Only the first refused tree is described; later ones are still tried, but they do not
    // overwrite the text.
    if (!WhyNot.empty()) continue;
    WhyNot = "The tree of the Tree Explorer " + OnScreenTreeWindowName(t) + " cannot be timed on the active data: ";
    // An empty missing list at this point means the import failed or gave no tree, since a
    // readable tree with no missing taxa has already been returned.
    WhyNot += missing.IsEmpty() ? std::string("it could not be read.")
                                : fmt::format("{} of the data's {} taxa are not in it ({}).", missing.Count(),
                                              dataNames.Count(), ListedNames(missing.ToVector()));
  }
  return nullptr;
}

std::string TDiviZezoWizard::ChooseTree(const std::string& Title, const std::string& DefaultExt,
                                        const std::string& Filter, const std::string& InitialDir) {
  // Held in a local for the whole method because the offered tree is a pointer into it.
  const std::vector<TOnScreenTree> trees = GetOnScreenTrees();
  std::string whyNot;
  if (const TOnScreenTree* offered = TreeToOffer(trees, whyNot)) {
    const TOnScreenTree& shown = *offered;
    // Several Tree Explorers may be open: the question names the one whose tree is taken.
    const TModalResult answer = Dialogs().QuestionDlg(
        "Tree to Time",
        "Time the tree of the Tree Explorer " + OnScreenTreeWindowName(shown) + ", or choose a tree file?",
        TMsgDlgType::mtConfirmation, {{"Use That Tree", mrYes}, {"Choose a File...", mrNo}, {"Cancel", mrCancel}}, 0);
    // An empty name is how the callers learn of a cancel. An answer of mrNo falls through to the
    // file dialog at the end.
    if (answer == mrCancel) return {};
    if (answer == mrYes) {
      FShownTreeFolder = TPrivateFolder(std::string(), "zova-wizard-tree-");
      const std::string file = FShownTreeFolder.File(ShownTreeFileName(shown.Title));
      std::ofstream out(file);
      out << shown.Newick << '\n';
      // Closing flushes the buffered text, so a write that fails only then, as on a full disk, is
      // still seen by the test that follows.
      out.close();
      if (!out) throw EZovaError("The tree of the Tree Explorer could not be written to " + file);
      return file;
    }
  } else if (!whyNot.empty()) {
    // The tree on screen is not offered: the user learns why before the file dialog.
    const TModalResult answer =
        Dialogs().QuestionDlg("Tree to Time", whyNot + " Choose a tree file?", TMsgDlgType::mtInformation,
                              {{"Choose a File...", mrNo}, {"Cancel", mrCancel}}, 0);
    if (answer != mrNo) return {};
  }
  return ChooseTreeFile(Title, DefaultExt, Filter, InitialDir);
}

bool TDiviZezoWizard::LoadTreeWithData() {
  TAnalysisInfo& info = *FAnalysisInfo;
  std::error_code ec;
  const std::string file = ChooseTree("Please select the newick tree file to load", "NWK", NewickFilesFilter,
                                      std::filesystem::current_path(ec).string());
  if (file.empty()) {
    UpdateView(ttpsLoadTree);
    return false;
  }
  info.UserTreeFile = file;
  // A false answer is the user's Cancel, or an error it has already shown.
  if (!info.GetUserTreeInput(FUsrOperation, file, info.GetARP(), nullptr, ttML, true)) {
    UpdateView(ttpsLoadTree);
    return false;
  }
  // The tree is parsed into a separate list and installed only when it holds at least one tree. On
  // failure the exception reaches LoadTree, which reports it and clears the list the descriptor
  // still has.
  auto list = std::make_unique<TTreeList>();
  if (!list->ImportFromNewick(info.MyUserNewickTree, &info.MyOtuNames, true) || list->NoOfTrees() == 0)
    throw EZovaError("Newick parsing failed. " + list->ErrorMsg);
  info.SetMyOriTreeList(std::move(list));
  FStartFrom = ttsZovaMain;
  return true;
}

bool TDiviZezoWizard::LoadTreeWithoutData() {
  TAnalysisInfo& info = *FAnalysisInfo;
  // The view hands the loader a reference to this list, so a list must exist before loading; a
  // fresh one also drops the trees of an earlier attempt.
  info.SetMyOriTreeList(std::make_unique<TTreeList>());
  TGuiTreeLoader loader(
      [this](const std::string& Title, const std::string& DefaultExt, const std::string& Filter,
             const std::string& InitialDir) { return ChooseTree(Title, DefaultExt, Filter, InitialDir); });
  TLoaderView view(info);
  if (loader.LoadTree(view, "")) return true;
  const std::string msg = Trim(loader.GetMsg());
  // A failure without a reason goes out as an exception and is reported by LoadTree with its
  // prefix. One with a reason is shown here as the loader worded it, and the step ends without the
  // prefix.
  if (msg.empty()) throw EZovaError("Please validate all input files.");
  Say(msg);
  info.MyOriTreeList->Clear();
  UpdateView(ttpsLoadTree);
  return false;
}

// The mode is set ahead of InitAnalysisInfo because that method reads it: the run then counts as
// one without sequence data, and closing or changing the active data does not end it. A dated-tip
// choice made earlier is kept; any other kind becomes dtdoVelocronBLens.
bool TDiviZezoWizard::StartFromTree(const TTreeList& Trees) {
  FStartFrom = ttsTreeExplorer;
  FWizardMode = ttwmBlens;
  FAnalysisType = ttaVelocron;
  if (FUsrOperation != dtdoVcdtBlens) SetUsrOperation(dtdoVelocronBLens);
  InitAnalysisInfo();
  if (Trees.NoOfTrees() == 0 || !Trees.isBLen()) {
    Say(MsgTreeLoadError + std::string(MsgNoBranchLengths));
    UpdateView(ttpsCancelAnalysis);
    return false;
  }
  auto list = std::make_unique<TTreeList>();
  // Works on a copy, so the caller's trees keep their number and marks. Surplus trees are removed
  // from the end: of three, index 2 goes, then index 1, and the tree at index 0 remains.
  list->Assign(Trees);
  // Only the shown tree is timed.
  while (list->NoOfTrees() > 1) list->Delete(list->NoOfTrees() - 1);
  FAnalysisInfo->SetMyOriTreeList(std::move(list));
  // The branch-length kinds collect no taxa in InitAnalysisInfo, so the names have to come from
  // the tree.
  FAnalysisInfo->SetupOtuNamesFromTreeList();
  UpdateView(OutgroupIsDefined() ? ttpsDoCalibrations : ttpsDoOutgroup);
  return true;
}

void TDiviZezoWizard::OnLoadTreeFinished() {
  // Chooses the step after loading. An active outgroup in the sequence data wins and the outgroup
  // step is passed over; otherwise EP goes to its options first, and the other analyses go to the
  // outgroup step, with a guess prepared when the tree is rooted.
  TAnalysisInfo& info = *FAnalysisInfo;
  if (FWizardMode == ttwmSeqData && D_InputSeqData && D_InputSeqData->GetOtuInfos() &&
      D_InputSeqData->GetOtuInfos()->OutgroupIsDefinedAndIsActive()) {
    info.TakeOutgroupOfActiveData();
    info.SetupOutgroupMembers();
    info.UpdateTreeListOutgroupMembersFromOtuInfos();
    UpdateView(FAnalysisType == ttaVelocron ? ttpsDoCalibrations : ttpsDoSettings);
    return;
  }
  if (FWizardMode != ttwmSeqData) info.SetupOtuNamesFromTreeList();
  if (FAnalysisType == ttaEP) {
    UpdateView(ttpsDoSettings);
    return;
  }
  if (info.MyOriTreeList->isRooted()) {
    InferOutgroup();
    // With sequence data the guess must also reach the taxa, or tree and data would disagree about
    // the outgroup.
    if (FWizardMode == ttwmSeqData) info.TransferTreeOutgroupInfoToOtuInfos(0);
  }
  UpdateView(ttpsDoOutgroup);
}

void TDiviZezoWizard::InferOutgroup() {
  try {
    TSimpleTreeDataAdapter adapter;
    // The guess is only a proposal for the outgroup step. If it fails the user is told and still
    // gets to that step, so the exception goes no further.
    adapter.GuessOutgroup(*FAnalysisInfo->MyOriTreeList->Items(0));
  } catch (const std::exception& e) {
    Say("Application error when inferring the outgroup in the tree: " + std::string(UserErrorText(e)));
  }
}

// ---- the outgroup ----

bool TDiviZezoWizard::OutgroupIsDefined() const {
  // A missing descriptor, list or tree counts as no outgroup, so this may be asked at any stage of
  // the wizard.
  if (!FAnalysisInfo || !FAnalysisInfo->MyOriTreeList || FAnalysisInfo->MyOriTreeList->NoOfTrees() == 0) return false;
  return FAnalysisInfo->MyOriTreeList->NumOutgroupMembers(0) > 0;
}

bool TDiviZezoWizard::ValidateOutgroup(std::string& Msg) {
  // Needs a descriptor with a tree list. The test for a clade is made only when some but not all
  // taxa are marked; none or all marked is left to the leaf counts below, which give a more
  // fitting reason.
  TTreeList& list = *FAnalysisInfo->MyOriTreeList;
  if (list.NoOfTrees() == 0) {
    Msg = MsgNoOutgroupMember;
    return false;
  }
  // Rooted on taxa that no branch sets apart, some clades of the ingroup would
  // hold outgroup taxa and every calibration on them would be refused later.
  if (list.NumOutgroupMembers(0) > 0 && list.NumOutgroupMembers(0) < list.NoOfOTUs() &&
      !OutgroupIsOneSideOfABranch(*list.Items(0))) {
    Msg = NotACladeMessage(list);
    return false;
  }
  TFpNodeTreeDataAdapter adapter;
  adapter.SetTreeData(*list.Items(0));
  // The expansion happens in the adapter, and the tree gets the result only at the end and only
  // when both counts pass. A refused outgroup therefore does not put expanded marks into the tree.
  adapter.ExpandOutgroupFromOutgroupTaxa();
  int32_t ingroup = 0, outgroup = 0;
  adapter.CountIngroupAndOutgroupNodes(ingroup, outgroup);
  // The counts are of nodes: the leaves of each side are what matter.
  int32_t inLeaves = 0, outLeaves = 0;
  // Indexes below NoOfOTUs are the leaves. For ten taxa with two in the outgroup this gives
  // outLeaves 2 and inLeaves 8, which passes; with eight in the outgroup inLeaves is 2 and the
  // outgroup is refused.
  for (int32_t i = 0; i < list.NoOfOTUs(); ++i) (adapter.IsOutgroupNode(i) ? outLeaves : inLeaves)++;
  bool valid = true;
  if (outLeaves == 0) {
    Msg = MsgNoOutgroupMember;
    valid = false;
  }
  if (inLeaves < 3) {
    // When both checks fail this text replaces the one about the missing outgroup, so the user
    // sees a single reason.
    Msg = inLeaves == 1
              ? "Velocron requires at least 3 ingroup members but only 1 member is found"
              : fmt::format("Velocron requires at least 3 ingroup members but only {} members are found", inLeaves);
    valid = false;
  }
  if (valid) adapter.GetTreeData(*list.Items(0));
  return valid;
}

void TDiviZezoWizard::UpdateOutgroupInfo(const TStringList& Taxa) {
  // An empty choice does not erase the outgroup; the marks already there stay and are what
  // AcceptOutgroup then checks.
  if (Taxa.IsEmpty()) return;
  TAnalysisInfo& info = *FAnalysisInfo;
  info.GroupInfo().UpdateOutgroupTaxa(Taxa);
  if (FWizardMode != ttwmSeqData) return;
  // The run reads its outgroup from the taxa of the data.
  for (TOtuInfo* taxon : info.MyUsedOtuInfos) taxon->IsOutgroupMember = Taxa.IndexOf(taxon->GetName()) >= 0;
}

TTtProcessStep TDiviZezoWizard::StepAfterOutgroup() const {
  // EP sees its options before its outgroup, so once they are chosen the launch is next; going
  // back to the options would ask for them twice.
  if (FAnalysisType == ttaEP) return FOptionsChosen ? ttpsLaunchAnalysis : ttpsDoSettings;
  if (FAnalysisType == ttaRatelink) return ttpsDoSettings;
  return ttpsDoCalibrations;
}

// A valid outgroup replaces the calibrations: they belong to the old rooting.
bool TDiviZezoWizard::AcceptOutgroup() {
  std::string msg;
  if (!ValidateOutgroup(msg)) {
    Say(msg);
    UpdateView(ttpsDoOutgroup);
    return false;
  }
  // Cleared only after validation, so an outgroup that is refused costs the user no calibrations.
  FCalibrationTimes->Clear();
  UpdateView(StepAfterOutgroup());
  return true;
}

bool TDiviZezoWizard::SetOutgroupViaTaxaGpsDlg() {
  if (!DataAreStillActive()) return false;
  // Taken as a local before the prompt, because after it the wizard itself may be gone and its
  // members could not be read.
  const std::weak_ptr<const bool> alive = FAlive;
  const bool confirmed = FHost.EditOutgroupOfActiveData();
  if (!GoesOnAfterPrompt(alive)) return false;
  TAllOtuInfo* taxa = D_InputSeqData ? D_InputSeqData->GetOtuInfos() : nullptr;
  // A cancel with an outgroup already defined returns quietly to the step; the message appears
  // only when there is none to fall back on.
  if (!confirmed || !taxa || !taxa->OutgroupIsDefined()) {
    if (!taxa || !taxa->OutgroupIsDefined()) Say(MsgOutgroupRequired);
    UpdateView(ttpsDoOutgroup);
    return false;
  }
  FAnalysisInfo->TakeOutgroupOfActiveData();
  // ValidateOutgroup reads the marks of the tree list, so the outgroup of the data has to be there
  // before AcceptOutgroup is called.
  FAnalysisInfo->UpdateTreeListOutgroupMembersFromOtuInfos();
  return AcceptOutgroup();
}

bool TDiviZezoWizard::SetOutgroupViaSelectOutgroupDlg() {
  if (!DataAreStillActive()) return false;
  TStringList ingroup, outgroup;
  // The list goes into the picker with the current outgroup and comes back with the chosen one, so
  // an empty list after a confirmed choice means every taxon was taken out.
  FAnalysisInfo->GroupInfo().GetTaxaGroups(ingroup, outgroup);
  const std::weak_ptr<const bool> alive = FAlive;
  const bool picked = FHost.PickOutgroupTaxa(ingroup, outgroup);
  if (!GoesOnAfterPrompt(alive)) return false;
  if (!picked) {
    if (!OutgroupIsDefined()) Say(MsgOutgroupRequired);
    UpdateView(ttpsDoOutgroup);
    return false;
  }
  if (outgroup.IsEmpty()) {
    Say(MsgNoOutgroupMember);
    UpdateView(ttpsDoOutgroup);
    return false;
  }
  UpdateOutgroupInfo(outgroup);
  return AcceptOutgroup();
}

bool TDiviZezoWizard::SetOutgroupViaTE() {
  if (!DataAreStillActive()) return false;
  try {
    TStringList outgroup;
    const std::weak_ptr<const bool> alive = FAlive;
    const bool selected = FHost.SelectOutgroupBranch(*FAnalysisInfo->MyOriTreeList, outgroup);
    if (!GoesOnAfterPrompt(alive)) return false;
    if (!selected) {
      UpdateView(ttpsDoOutgroup);
      return false;
    }
    UpdateOutgroupInfo(outgroup);
    return AcceptOutgroup();
  } catch (const std::exception& e) {
    Say("An application error occurred: " + std::string(UserErrorText(e)));
    UpdateView(ttpsDoOutgroup);
    return false;
  }
}

// ---- calibrations ----

bool TDiviZezoWizard::TryGetVcdtCalibrationsFromOtuInfos(TStringList& Lines) const {
  Lines.Clear();
  if (!FAnalysisInfo || FAnalysisInfo->MyUsedOtuInfos.empty()) return false;
  for (const TOtuInfo* taxon : FAnalysisInfo->MyUsedOtuInfos) {
    // All or nothing: one taxon without a date discards the lines gathered so far, since tip dates
    // for part of the taxa are not offered.
    if (!taxon->GetHasDateInfo()) {
      Lines.Clear();
      return false;
    }
    Lines.Add(
        TipDateLine(taxon->GetName(), taxon->GetYear(), static_cast<int32_t>(taxon->GetMonth()), taxon->GetDay()));
  }
  return true;
}

bool TDiviZezoWizard::TryGetVcdtCalibrationsFromNames(TStringList& Lines) const {
  Lines.Clear();
  if (!FAnalysisInfo || FAnalysisInfo->MyOtuNames.IsEmpty()) return false;
  std::vector<std::string> names;
  for (int32_t i = 0; i < FAnalysisInfo->MyOtuNames.Count(); ++i) names.push_back(FAnalysisInfo->MyOtuNames[i]);
  TTipDatesFinder finder;
  bool found = false;
  std::vector<std::string> dated;
  try {
    dated = finder.FindTipDates(names, found);
  } catch (const std::exception&) {
    found = false;  // a name whose number is no calendar year
  }
  if (!found) return false;
  // Only a year written in full: the rule also reads two digits, and a
  // name like V03 is no sample of 2003.
  const std::vector<const TTipDate*> dates = finder.AssignTipDatesToList();
  // Dates and names are matched by index. "A_1998" read as 1998 passes because the name contains
  // "1998"; "V03" read as 2003 does not contain "2003", and that one name turns down the whole
  // list.
  for (size_t i = 0; i < names.size(); ++i)
    if (i >= dates.size() || !dates[i] || dates[i]->Year < 1000 ||
        names[i].find(std::to_string(dates[i]->Year)) == std::string::npos)
      return false;
  for (const std::string& l : dated) Lines.Add(l);
  return true;
}

bool TDiviZezoWizard::AskUserForCalibrationsType() {
  const TModalResult answer =
      Dialogs().QuestionDlg("Calibrations Type", "What kind of calibrations will be used?", TMsgDlgType::mtConfirmation,
                            {{"Internal Node Constraints", mrYes}, {"Sample Times", mrNo}, {"Cancel", mrCancel}}, 0);
  if (answer == mrYes) {
    // SetUsrOperation also sets the calibration target, so the kind and the target change
    // together. The question returns at each visit to the step, which lets the user switch between
    // the two.
    SetUsrOperation(dtdoVelocronBLens);
  } else if (answer == mrNo) {
    SetUsrOperation(dtdoVcdtBlens);
  } else {
    FCalibrationTarget = ctNotSpecified;
    UpdateView(ttpsDoCalibrations);
    return false;
  }
  return true;
}

bool TDiviZezoWizard::GetCalibrations() {
  if (!DataAreStillActive()) return false;
  // A Tree Explorer's tree may be timed by node calibrations or tip dates.
  if (FStartFrom == ttsTreeExplorer && !AskUserForCalibrationsType()) return false;
  // Worked out in a local, so an unsuitable kind raises its exception without disturbing
  // FCalibrationTarget.
  TCalibrationTarget target = FCalibrationTarget;
  InferCalibrationsType(target, FUsrOperation);
  FCalibrationTarget = target;
  // The dates the taxa give go to the editor to be checked, the first time
  // only: afterwards the editor shows the tip dates it returned. The wizard
  // keeps what the editor returns; a copy read here, outside the tree,
  // made the editor's loading of the same dates fail.
  TStringList lines;
  if (FCalibrationTarget == ctLeafNode && FWizardMode == ttwmSeqData && FCalibrationTimes->Count() == 0 &&
      !TryGetVcdtCalibrationsFromOtuInfos(lines))
    TryGetVcdtCalibrationsFromNames(lines);
  // Set before the call, so an editor that answers from inside it clears the flag for good; set
  // afterwards, the flag would claim an open editor that has already finished.
  FCalibrationStepOpen = true;
  FHost.OpenCalibrationEditor(*this, *FAnalysisInfo->MyOriTreeList, lines);
  return true;
}

void TDiviZezoWizard::SkipCalibrations() {
  if (!DataAreStillActive()) return;
  // Drops calibrations from an earlier visit too; skipping means timing without any.
  FCalibrationTimes->Clear();
  UpdateView(FStartFrom == ttsTreeExplorer ? ttpsLaunchAnalysis : ttpsDoSettings);
}

void TDiviZezoWizard::CalibrationsDone(const TCalibrations& Calibrations) {
  // Cleared ahead of the data check, because the wizard may end there and must not try to close an
  // editor that has already answered.
  FCalibrationStepOpen = false;
  if (!DataAreStillActive()) return;
  FCalibrationTimes->Clear();
  FCalibrationTimes->Assign(Calibrations);
  // For this kind the calibrations are themselves the result, so there are no options and no
  // launch to follow.
  if (FUsrOperation == dtdoVelocronCalibrations)
    UpdateView(ttpsDone);
  else
    UpdateView(FStartFrom == ttsTreeExplorer ? ttpsLaunchAnalysis : ttpsDoSettings);
}

void TDiviZezoWizard::CalibrationsCancelled() {
  // Calibrations accepted on an earlier visit are kept; only the open editor is forgotten.
  FCalibrationStepOpen = false;
  UpdateView(ttpsDoCalibrations);
}

// ---- settings ----

bool TDiviZezoWizard::AskMaxRateRatio() {
  std::string reply = fmt::format("{:.0f}", 20.0);
  for (;;) {
    // The dialog edits a copy. A refused entry becomes the next proposal, so the user corrects
    // what was typed instead of starting again from 20. A cancel leaves MaxRateRatio unchanged.
    std::string value = reply;
    if (!FileDialogs().InputQuery(MsgRateRatioCaption, MsgRateRatioPrompt, value)) return false;
    long double ratio = 0;
    if (ParseMaxRateRatio(value, ratio)) {
      FAnalysisInfo->MaxRateRatio = ratio;
      return true;
    }
    reply = value;
  }
}

bool TDiviZezoWizard::GetAnalysisPreferences() {
  if (!DataAreStillActive()) return false;
  if (FStartFrom == ttsTreeExplorer || FWizardMode == ttwmBlens) {
    if (!AskMaxRateRatio()) {
      UpdateView(ttpsDoSettings);
      return false;
    }
    UpdateView(ttpsLaunchAnalysis);
    return true;
  }
  TAnalysisInfo& info = *FAnalysisInfo;
  // A copy, not a reference: the options call below works on the same descriptor, and this value
  // is what is put back afterwards.
  const std::string treeFile = info.UserTreeFile;
  // The options show the tree the wizard has loaded (OK asks for one).
  struct TShownTreeFile {
    TAnalysisPrefs& Prefs;
    // Clearing in a destructor covers each way out of the method, exceptions included, so this
    // run's file name does not stay in the shared preferences.
    ~TShownTreeFile() { Prefs.SetUserTreeFileName(""); }
  } shown{ProgramAnalysisPrefDlg().Prefs()};
  shown.Prefs.SetUserTreeFileName(treeFile);
  if (!info.GetAnalysisOptions(FUsrOperation)) {
    UpdateView(ttpsDoSettings);
    return true;
  }
  // The run times the wizard's tree, whatever the options dialog remembered.
  info.UserTreeFile = treeFile;
  if (info.MyTreePack) {
    info.MyTreePack->AddType(ttUserTree);
    info.MyTreePack->TreeFile = treeFile;
  }
  if (FAnalysisType == ttaEP) {
    FOptionsChosen = true;
    std::string problem;
    // Keeping the times of the user's tree leaves no outgroup to choose, so the window is told to
    // disable that step before the launch is named.
    if (info.KeepUserTreeTimes) {
      UpdateView(ttpsDisableOutgroup);
      UpdateView(ttpsLaunchAnalysis);
    } else if (OutgroupIsDefined() && ValidateOutgroup(problem)) {
      // The outgroup the data already have stands; it may still be changed.
      UpdateView(ttpsLaunchAnalysis);
    } else {
      // The text is empty when no outgroup was defined, since validation was then never run; the
      // user goes to the outgroup step without a complaint. A defined but refused outgroup shows
      // its reason.
      if (!problem.empty()) Say(problem);
      UpdateView(ttpsDoOutgroup);
    }
    return true;
  }
  UpdateView(ttpsLaunchAnalysis);
  return true;
}

// ---- starting over and quitting ----

void TDiviZezoWizard::Reset(TTtProcessStep Step) {
  // The editor works on the descriptor's tree list, so it closes before the descriptor is freed.
  if (FCalibrationStepOpen) FHost.CloseCalibrationEditor();
  FCalibrationStepOpen = false;
  FOptionsChosen = false;
  FreeAnalysisInfo();
  // A run on sequence data gets no new descriptor while no data are active. The kind, mode and
  // analysis type are kept, so the new descriptor is of the same sort as the last.
  if (Step == ttpsLoadTree && (D_InputSeqData || FWizardMode != ttwmSeqData)) InitAnalysisInfo();
  FCalibrationTimes->Clear();
}

void TDiviZezoWizard::Quit() {
  // Unlike Reset this creates no new descriptor and leaves the calibrations in place. The
  // destructor may follow, as the cleared flag and the null descriptor make its work a no-op.
  if (FCalibrationStepOpen) FHost.CloseCalibrationEditor();
  FCalibrationStepOpen = false;
  FreeAnalysisInfo();
}

}  // namespace zova
