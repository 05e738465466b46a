#pragma once
// TTreeViewModel: the Tree Explorer without its widgets. It holds what the
// window shows (the tree boxes of its tabs, the analysis descriptor with its
// engines, the distance matrix, the parsimony statistics, the taxon records,
// the divizezo kinds and the window's own flags and check marks), fills the
// boxes from analysis results, tree lists, Newick files and tree sessions,
// and computes what the window displays about them (status line,
// information pages, export proposals, the facts of the enabling rules).
// The Qt window (ui/tree_view_form.h) owns the model, lays out the boxes it
// shows and calls it from its handlers; headless the model is tested with
// plain tree boxes.
//
// Tree boxes: OriTree, BootTree and VelocronTree are given at construction
// and belong to the caller (the window's tree-box widgets); Tree is the
// current one. Tree lists handed to the boxes belong to the boxes.
//
// Ownership: the model owns the descriptor (with the analyzer and the lists
// the descriptor keeps), the distance matrix, the parsimony computer and the
// rows it reads, and its copies of the taxon records.
//
// Failures: loading operations raise (EZovaError, EFileError with "Damaged
// session data: ...") where their callers report; SaveSession reports
// through its result. User-interface thread only.
//
// Definitions by topic:
//   tree_view_model.cpp    construction, current box, descriptor, engines, names
//   tree_view_loading.cpp  SetData, the setters, groups and taxa, imports
//   tree_view_session.cpp  the tree session file
//   tree_view_status.cpp   status line and information pages
//   tree_view_actions.cpp  display actions, rooting, the enabling facts
//   tree_view_exports.cpp  Newick options and text, pairwise distances

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/distance_matrix.h"
#include "common/string_list.h"
#include "treeexplorer/tree_action_states.h"
#include "treeexplorer/tree_info_pages.h"
#include "treeexplorer/tree_view_names.h"
#include "divtime/velocron_computer.h"
#include "trees/calibration_records.h"
#include "trees/newick_export_options.h"
#include "trees/tree_session.h"

namespace zova {

class TAnalysisInfo;
class TComputeParsimInfo;
class TCorrelationTest;
class TCustomDivizezoDrawing;
class TLittleBootstrapsDivizezo;
class TD_DisplayMatrix;
class TExcelWrite;
class TMLTreeAnalyzer;
class TOtuInfo;
class TPartitionList;
class TTreeBoxDrawing;
class TTreeData;
class TTreeList;

// What a request to close the window leads to, from the window's facts: a
// session self-test, an earlier answer or a wizard's rooting window close at
// once (a window whose tree a wizard has borrowed asks as any other);
// branch lengths being computed refuse; a window holding trees that are not
// saved as they are asks once whether to save them.
enum class TTreeViewCloseOutcome { Close, RefuseWhileComputing, AskToSave };
struct TTreeViewCloseFacts {
  bool SessionTest = false;
  bool CloseConfirmed = false;
  bool ComputingMPBLens = false;
  bool RootingWindow = false;
  bool SessionPromptShown = false;
  bool HoldsTrees = false;
  bool SessionSaved = false;
};
TTreeViewCloseOutcome TreeViewCloseOutcome(const TTreeViewCloseFacts& F);

// What the model needs of the window while it works.
class ITreeViewHost {
 public:
  virtual ~ITreeViewHost() = default;
  // Lets pending user-interface events run (long reads and imports).
  virtual void ProcessMessages() {}
  // The busy window with a text; hidden again by HideBusy.
  virtual void ShowBusy(const std::string& /*Text*/) {}
  virtual void HideBusy() {}
  // The main window holds sequence data.
  virtual bool HasSequenceData() const { return false; }
};

// One tree's view of a multi-tree time-tree result.
struct TVelocronTreeState {
  bool ShowDivergenceTimes = false;
  bool ShowBLen = false;
  bool ShowNodeIds = false;
  bool ShowTimeScale = false;
  bool ShowCalibratedNodeMarkers = false;
  bool HasFocusedNode = false;
  int32_t FocusedNodeIndex = 0;
  std::vector<int32_t> CalibratedNodeIndices;
  bool BranchLengthDisplayChecked = false;
  bool DivergenceTimesChecked = false;
  bool TimescaleChecked = false;
  bool NodeIdsDisplayChecked = false;
  bool Saved = false;
};

// The session file's constants (its version is the tree records' newest
// layout, TreeSessionVersion).
// "#ZTS" read as a little-endian int32.
inline constexpr int32_t TreeSessionMagic = 0x53545A23;
inline constexpr char MsgNotATreeSession[] = "The file is not a ZOVA tree session: ";
inline constexpr char MsgVelocronNeedsWizard[] =
    "ZOVA only supports the Velocron analysis without sequence data by using the Divizezo Wizard. You can compute "
    "Velocron for a tree with branch lengths by clicking Clocks->Compute Divizezo->Velocron-Branch Lengths on the main "
    "form.";
inline constexpr char MsgNoVelocronAfterRenaming[] =
    "The divizezo analysis is not supported once taxa names have been edited";
// The time axis's caption of a calibrated time tree: "Divergence Time",
// with the unit "(MYA)" when a calibration came from the divergence-time
// service.
std::string DivergenceTimeCaption(const TCalibrations* Calibrations);

inline constexpr char MsgNoVelocronForUnresolvedTree[] =
    "The divizezo analysis is not supported when the sequence alignment and user tree are not perfectly resolved";
inline constexpr char MsgNoRecalibrationAfterRenaming[] =
    "The divizezo analysis cannot be redone once taxa names are edited";

class TTreeViewModel {
 public:
  TTreeViewModel(TTreeBoxDrawing& Ori, TTreeBoxDrawing& Boot, TTreeBoxDrawing& Velocron);
  ~TTreeViewModel();
  TTreeViewModel(const TTreeViewModel&) = delete;
  TTreeViewModel& operator=(const TTreeViewModel&) = delete;

  void SetHost(ITreeViewHost* Host) { FHost = Host ? Host : &FNoHost; }
  ITreeViewHost& Host() const { return *FHost; }

  // ==== tree boxes (tree_view_model.cpp) ====
  TTreeBoxDrawing* OriTree;
  TTreeBoxDrawing* BootTree;
  TTreeBoxDrawing* VelocronTree;
  // The box of a little-bootstraps time tree (a TCustomDivizezoDrawing
  // given by InitCustomDivizezo); null without one.
  TTreeBoxDrawing* CustomDivizezoBox = nullptr;
  TTreeBoxDrawing* Tree = nullptr;
  void SetTree(TTreeBoxDrawing* Box) { Tree = Box; }
  TCurrentBox CurrentBoxKind() const;
  // The box holds at least one tree.
  static bool HoldsTrees(const TTreeBoxDrawing* Box);

  // ==== descriptor and engines (tree_view_model.cpp) ====
  TAnalysisInfo* AnalysisInfo() const { return FAnalysisInfo.get(); }
  TMLTreeAnalyzer* MLAnalyzer() const { return FMLAnalyzer; }
  TComputeParsimInfo* AncStateData() const { return FAncStateData.get(); }
  // Takes the parsimony statistics of the shown trees (set before SetData).
  void SetAncStateData(std::unique_ptr<TComputeParsimInfo> Info);
  const TDistanceMatrix& DistanceMatrix() const { return FDistanceMatrix; }
  // The time tree's engine (never null); its block ends the session file.
  std::unique_ptr<TVelocronComputer> VelocronComputer = std::make_unique<TVelocronComputer>();
  std::optional<TDistTreeDlgOption> Kind() const;
  std::string MethodStr() const { return TreeViewMethodStr(Kind()); }
  std::string AnalysisType() const { return TreeViewAnalysisType(Kind()); }
  std::string IsMLStr() const { return TreeViewIsMLStr(Kind()); }
  std::string ChronoraTypeStr() const { return DivizezoTypeStr(DivizezoFlags); }
  bool IsVelocronTree() const { return HoldsVelocronTree(DivizezoFlags); }
  bool IsML() const { return FMLAnalyzer != nullptr; }
  // The descriptor's taxa when positive, else the current box's.
  int32_t NumTaxa() const;
  bool ShowingStrictClockTree() const;
  // A user tree analysed without a search keeps its own root.
  bool PreserveOriginalTreeRoot() const;

  // ==== flags and check marks of the window ====
  TDiviZezoTypes DivizezoFlags;
  bool TreesChanged = false;
  bool HasBootTree = false;
  bool HasSpeciesNames = false;
  bool MetaDataToolsEnabled = false;
  bool VelocronUnavailable = false;
  bool JustRootingATree = false;
  bool OpenedByWizard = false;
  bool ComputingMPBLens = false;
  bool FromSessionFile = false;
  bool IsLoadingSession = false;
  bool SessionHasDivizezo = false;
  bool IsNbsTree = false;
  bool CanReroot = true;
  // Check marks that loading and the session file set.
  bool RootOnMidpointChecked = false;
  bool BalancedTreeChecked = true;
  bool InputOrderTreeChecked = false;
  bool AllowNegativeStatsChecked = false;
  bool SortByGroupEnabled = false, SortByYearEnabled = false, SortByContinentEnabled = false;
  int32_t OriTreeIndex = 0;
  int32_t BootTreeIndex = 0;
  int32_t DivizezoIndex = 1;
  std::string SessionFileName;
  std::string TreeFileName;
  // The window title that the loading operations propose.
  std::string Title;
  TStringList SavedOutgroupNames;
  std::vector<TVelocronTreeState> VelocronTreeStates{1};
  int32_t VelocronTreeIndex = 1;

  // ==== loading (tree_view_loading.cpp) ====
  // Fills the boxes from a finished analysis and keeps the descriptor.
  void SetData(std::unique_ptr<TAnalysisInfo> Info);
  void SetOriTrees(std::unique_ptr<TTreeList> List);
  void SetBootTrees(std::unique_ptr<TTreeList> List);
  void SetVelocronTrees(std::unique_ptr<TTreeList> List);
  // Shows a time tree that Engine computed (its first tree) on the time-tree
  // tab with Engine's times: divergence times when Calibrated, relative
  // times otherwise. The model keeps the engine. (tree_view_velocron.cpp)
  void SetVelocronResult(std::unique_ptr<TTreeList> TimeTrees, std::unique_ptr<TVelocronComputer> Engine,
                         bool Calibrated);
  // The window's own time tree (Compute Divizezo and its recalibration):
  // times the shown original tree from its branch lengths (with their
  // standard errors when VelocronUsesML) and shows them on the time-tree
  // tab. Without calibrations the times are relative ("Relative Times"),
  // or counted at the descriptor's fixed evolutionary rate; node
  // calibrations anchor them ("Divergence Time", the calibrated nodes
  // marked); tip dates date them (the sampling-time scale). Calibrations
  // are matched to the tree by their taxa's names. The descriptor (when
  // there is one) takes the time-tree table, the NEXUS text and a copy of
  // the calibrations; the model keeps one too. Raises (nothing shown
  // changes) once a taxon name was edited (MsgNoRecalibrationAfterRenaming),
  // for a calibration naming a taxon not in the tree, a fixed rate that is
  // not a positive number, calibrations the likelihood checks refuse, and
  // with the engine's reason when it cannot time the tree.
  // Calibration densities are sampled as a run samples them. With Timed,
  // that tree is timed in place of the shown original tree.
  void ComputeDivizezo(const TCalibrations* Given, long double MaxRateRatio = 20, const TTreeData* Timed = nullptr);
  // Times again the tree that the shown time tree's engine timed (a
  // likelihood run's fitted lengths with their errors), so that unchanged
  // calibrations give the same time tree a fresh run on them gives.
  void RecalibrateDivizezo(const TCalibrations& Calibrations);
  // The taxa Outgroup become the original tree's outgroup, and the tree is
  // rooted on it (outgroup at the bottom); an empty list keeps the present
  // outgroup.
  void UseOutgroupForTimeTree(const TStringList& Outgroup);
  // The time tree is computed from the likelihood tree (its standard
  // errors, its checks of the calibrations); set when a likelihood result
  // starts a time tree.
  bool VelocronUsesML = false;
  // The clock rate of the last time tree counted at a fixed rate.
  double VelocronRateFactor = 0;
  // Why the Velocron action cannot start on the shown tree ("" when it can);
  // a tree without outgroup in a window without sequence data also makes
  // the action unavailable.
  std::string VelocronActionRefusal();
  std::unique_ptr<TCalibrations> Calibrations;
  // SetData's road for a finished time-tree run (the descriptor is held):
  // the tree the times were computed on goes to the original tab, rooted on
  // its outgroup; the time tree (the list's first) to the time-tree tab
  // with the run's engine (a copy of the likelihood tree's clock after a
  // likelihood fit). Its axis counts divergence times with calibrations,
  // sample dates with dated tips, relative times otherwise. Raises
  // EZovaError when the run left no time tree or no engine.
  void PrepareForVelocronDisplay();
  // Shows a little-bootstraps time tree in Box, which becomes
  // CustomDivizezoBox and takes the time tree over: its tree with lengths
  // from its times over the run's taxa (the value "SBL"), and its time
  // factor when that is above 0. Raises EZovaError when the time tree has
  // no times or not the run's number of taxa; the box then shows nothing.
  void InitCustomDivizezo(TCustomDivizezoDrawing& Box, std::unique_ptr<TLittleBootstrapsDivizezo> TimeTree);
  // Shows a little-bootstraps time tree on the time-tree tab (the window's
  // boxes are all tree controls of one kind): its tree with lengths from its
  // times over the run's taxa, its times, bounds and error bars. The model
  // keeps it. Raises as InitCustomDivizezo; nothing shown changes then.
  void ShowLbsTimeTree(std::unique_ptr<TLittleBootstrapsDivizezo> TimeTree);
  std::unique_ptr<TLittleBootstrapsDivizezo> LbsTimeTree;
  // The time-tree tab shows the little-bootstraps time tree (no Velocron
  // time tree was made over it): its Newick and NEXUS exports are its own.
  bool ShowsLbsTimeTree() const;
  // ---- the time-tree display toggles; each returns the new state ----
  // Divergence times (and the calibration markers with them) on the
  // current box; false and nothing changed unless a time tree is current.
  bool ToggleDivergenceTimes();
  // The node-height error bars of the time-tree box.
  bool ToggleErrorBars();
  // The time axis of the current box, its calibration markers with it.
  void SetShowTimeScale(bool Value);
  // Whether the shown time tree has calibrations: markers on the current
  // box, calibrations on the time tree, in the window or in the run.
  bool GetHasCalibrations() const;
  // One entry per node of the time-tree box (entry i is node i + 1): the
  // node's time for a single calibrated node, 0 elsewhere and for trees of
  // several calibrated nodes.
  void GetStrictClockMinMaxTimes(std::vector<double>& MinTimes, std::vector<double>& MaxTimes) const;
  // The Ratelink test on the shown time tree's engine, with the run's
  // maximum rate ratio (20 without a run). Raises EZovaError without a time
  // tree.
  std::unique_ptr<TCorrelationTest> RunRatelink() const;
  // ---- time-tree exports ----
  // The time-tree table as text: the run's table, or for a strict-clock
  // time tree the engine's table with the times of GetStrictClockMinMaxTimes.
  // Raises EZovaError when the window holds none.
  TStringList DivizezoTableLines();
  // The time tree as a workbook (the engine's layout for its run: relative
  // times, calibrations or dated tips) with Caption as its second sheet.
  std::unique_ptr<TExcelWrite> DivizezoWorkbook(const TStringList& Caption);
  // The time tree's NEXUS text; raises EZovaError when the window holds none.
  TStringList DivizezoNexusLines() const;
  // The proposed file name: the user tree file (else the session file)
  // with its extension replaced by "-divizezo".
  std::string DivizezoExportName() const;
  // The export command: asks for the kind and file (PromptForOutput), then
  // opens the table as a text page, saves it as text in the file chosen, or
  // writes the workbook (Caption its second sheet). Pages go to ShowPage
  // (title, lines). False when cancelled.
  bool ExportDivizezo(const TStringList& Caption,
                      const std::function<void(const std::string&, const std::vector<std::string>&)>& ShowPage);
  void SetOriPartitions(std::unique_ptr<TPartitionList> List);
  void SetBootPartitions(std::unique_ptr<TPartitionList> List);
  // Name=group lines to every box that shows the taxa.
  void SetGroupInfo(const TStringList& Groups);
  // Copies of the records without their character data (the caller keeps
  // its own).
  void SetOtuInfos(const std::vector<const TOtuInfo*>& Infos);
  void ClearOtuInfos();
  const std::vector<std::unique_ptr<TOtuInfo>>& OtuInfos() const { return FOtuInfos; }
  // The file of the data the shown result came from (empty without one).
  const std::string& SourceDataFileName() const { return FDataFileName; }
  // A window made from another's trees (a subtree) names the file that
  // window's trees came from, whatever data the main window holds by then.
  void SetSourceDataFileName(const std::string& FileName) { FDataFileName = FileName; }
  // The data file this window's trees came from: the result's, else the one
  // named above; empty when none is known.
  std::string OwnDataFileName() const;
  // Connects the analyzer's and the parsimony computer's callbacks to the boxes.
  void SetMLAnalyzer();

  // ==== the likelihood clock tree (tree_view_ml_clock.cpp) ====
  // The linearize callback of the likelihood boxes: Tree (a box's tree) gets
  // the lengths of its likelihood clock tree (heights fitted under a global
  // clock, else the engine's relative times of the likelihood tree; the
  // analyzer's own tree for a local clock or a clock test). The clock tree is
  // made on a copy of the analyzer, which keeps the tree it shows, and once
  // per tree: the same rooted tree with the same lengths takes the kept
  // result, however often the box lays it out. A failure leaves Tree as it
  // was and its reason in MLClockTreeError (the layout that asked cannot
  // report). Returns the clock tree's log likelihood, 0 without one.
  double MLLinearize(TTreeData& Tree);
  // The reason the last asked clock tree could not be drawn; empty when it was.
  const std::string& MLClockTreeError() const { return FMLClockTreeError; }
  // How many clock trees were made (not taken from the kept results).
  int32_t MLClockTreesMade() const { return FMLClockTreesMade; }
  // The maximum ratio of sister lineages' rates: the descriptor's (which
  // applies the developer's setting), else 20.
  long double MaxRateRatio() const;
  void SetComputeParsimInfo();
  // Takes the list (its own root kept); false with the message in Error.
  bool ImportTreeList(std::unique_ptr<TTreeList> List, const std::string& FileName, std::string& Error);
  // Reads a Newick file into the original box; false with the box's reason.
  bool ImportNewickStandard(const std::string& FileName, bool IgnoreRoot, std::string& Error);
  // Reads Newick text (names optional); false when the box refused it.
  bool ImportFromNewickString(const std::string& Newick, const TStringList* Names = nullptr);
  // Averaged parsimony branch lengths of Tree into its branch-length array.
  // Lengths computed before for the same topology are taken at once. Else,
  // with StartMPBLens set, the computation is handed to it (one at a time)
  // and Tree stays without lengths until MPBLensDone; without it they are
  // computed here.
  double SetAverageMPBranchLength(TTreeData& Tree);
  // Computes the averaged parsimony branch lengths of Tree elsewhere (the
  // window: on a worker with a progress window and Stop) and calls Done on
  // the user-interface thread with 2n-2 lengths, or with none and the reason
  // after an error.
  using TMPBLensDone = std::function<void(std::vector<double> Lengths, const std::string& Error)>;
  std::function<void(const TTreeData& Tree, TMPBLensDone Done)> StartMPBLens;
  // Whether lengths of Tree's topology are at hand.
  bool HasMPBLensFor(const TTreeData& Tree) const;
  // Ordinary least-squares branch lengths from the distance matrix.
  double SetOLSBranchLength(TTreeData& Tree);

  // ==== tree sessions (tree_view_session.cpp) ====
  // Writes the session to FileName through a temporary file that replaces
  // it only when complete; false with the reason in ErrorMsg (the previous
  // file stays).
  bool SaveSession(const std::string& FileName, std::string& ErrorMsg);
  // Writes the session to FileName as a copy (a clone's scratch file): the
  // window's own session file and its saved state stay as they were.
  bool SaveSessionCopy(const std::string& FileName, std::string& ErrorMsg);
  // Fills the model from a session file. Raises EZovaError for a missing
  // file, a file that is not a tree session ("The file is not a ZOVA tree
  // session: ..."), a version this program cannot read, and a damaged file
  // ("Damaged session data: ..."); the model is then left empty.
  void RetrieveSession(const std::string& FileName);
  // Remembers the session as it stands now as the one in SessionFileName
  // (after it was saved there or read from there).
  void MarkSessionSaved();
  // True when SessionFileName still exists and a session written now would
  // be the one last marked saved: closing then discards nothing.
  bool SessionIsSaved();
  // The message for a session written by an older major version.
  static std::string OldSessionMessage(int32_t Version);
  void InitVelocronTreeViewStates();
  void SaveVelocronTreeViewState(int32_t Index);

  // ==== status line and information pages (tree_view_status.cpp) ====
  std::string StatusBarText(bool ShowingBootTab) const;
  std::vector<TInfoRow> TreeInfoRows() const;
  // The rows of the focused node or branch, and the names below it.
  std::vector<TInfoRow> BranchInfoRows(bool StatsRangeEnabled, TStringList& CladeTaxa) const;
  // The label and value pairs of the general page.
  TStringList MethodInfoLines() const;
  // The length of the parsimony tree shown (the consensus takes the length its
  // equally parsimonious trees share); 0 for other results.
  double ParsimonyTreeLength() const;
  // Node names joined by commas.
  static std::string TaxaListString(const TStringList& Names);

  // ==== display actions and rooting (tree_view_actions.cpp) ====
  void RootOnMidpointToggle();
  void RootByOutgroup();
  // The root on the focused branch; carries it to the bootstrap tree.
  void RootOnBranch();
  // Roots the current tree on the branch above node Index and locks its root
  // (the display of gene-duplication results); an Index outside the nodes
  // roots nothing.
  void RootOnNode(int32_t Index);
  // Appends the names of the current tree's outgroup taxa.
  void GetOutgroupTaxa(TStringList& List) const;
  // Makes the taxa below node Index (below the root's second descendant when
  // Index < 1) the outgroup, drawn in Color.
  void SetOutgroupCluster(uint32_t Color, int32_t Index);
  // Draws the present outgroup cluster in Color (silver while calibrations
  // are edited, black after).
  void ColorOutgroupCluster(uint32_t Color);
  // Compresses the outgroup cluster, in silver when Gray.
  void CompressOutgroup(bool Gray);
  // The sort of the balanced-shape or input-order check marks.
  void SortByCheckedOrder(TTreeBoxDrawing& Box) const;
  void BalancedTreeToggle();
  void InputOrderTreeToggle();
  // The choice among the trees of a multi-tree result: shows tree N of the
  // current box with the window's rooting and order, and keeps the view of
  // each tree of a time-tree result. False when nothing changed (a time-tree
  // result without view states).
  bool ShowTreeNumber(int32_t N);
  // The current box offers a choice among its trees (more than one tree, a
  // tree other than the consensus shown, not a time tree).
  bool OffersTreeChoice() const;
  // What the enabling rules read, from the current state.
  TTreeActionFacts ActionFacts(TSelectedTab SelectedTab, int32_t TabCount) const;

  // ==== exports (tree_view_exports.cpp) ====
  TNewickExportOptions GetNewickExportOptions() const;
  // The Newick text of the current box with Options; a time tree's is its
  // engine's (TimeTreeNewick).
  std::string CurrentTreeNewick(const TNewickExportOptions& Options) const;
  // The time tree's ingroup as Newick text with divergence times, or with
  // relative times, as lengths: from the window's engine or the likelihood
  // analyzer that made it. Raises when neither holds a time tree.
  std::string TimeTreeNewick(bool DivergenceTimes) const;
  // One Newick line per tree of the current box.
  TStringList AllTreesNewick(const TNewickExportOptions& Options) const;
  // The tree on screen for an analysis that takes a user tree: the current
  // box's tree as shown (its root and branch lengths), the original tree
  // where the current box is a time tree; no supports or node labels. ""
  // without a tree, or in a window that only roots a tree for a wizard.
  std::string OnScreenTreeNewick() const;
  // The leaf-to-leaf path lengths of the shown tree (a lower triangle) with
  // its taxon names; raises EZovaError without branch lengths.
  TDistanceMatrix PairwiseDistances(TStringList& Names) const;
  // The same as the data of a distance-matrix window ("Patristic distances",
  // or "Pairwise divergence times" for a window with a time tree), with the
  // groups of the descriptor's taxa and the matrix caption.
  std::unique_ptr<TD_DisplayMatrix> PairwiseDistanceTable() const;

 private:
  void ResetForImport(bool ClearDivizezo);
  void NormalizeMLAnalyzer();
  void ReadSession(std::istream& F, const std::string& FileName, int32_t Version, bool IsExtended);
  // The time-tree box's times, error bounds and axis from VelocronComputer.
  void ConnectVelocronTimes();
  // ComputeDivizezo's display: Times on the time-tree tab with Engine's
  // times, the calibrations Used kept and marked.
  void ShowComputedDivizezo(std::unique_ptr<TTreeData> Times, std::unique_ptr<TVelocronComputer> Engine,
                            std::unique_ptr<TCalibrations> Used, const TStringList& Names);
  // The time-tree box's times, bounds and error bars from TimeTree (kept).
  void ConnectLbsTimes(std::unique_ptr<TLittleBootstrapsDivizezo> TimeTree);
  // After a session with a time tree was read: the engine's links and its
  // time-tree table from its own tree, then the box's times from it.
  void RestoreVelocronResult();
  // Gives a reopened time tree's calibrated nodes the labels the run gave
  // them: the calibrations' MRCA names.
  void RestoreTimeTreeNodeLabels();
  void WriteSession(std::ostream& F);
  // A fingerprint of WriteSession's bytes; nullopt when it cannot be written.
  std::optional<size_t> SessionFingerprint();
  std::optional<size_t> FSavedSessionFingerprint;
  void ClearForSession();

  ITreeViewHost FNoHost;
  ITreeViewHost* FHost = &FNoHost;
  std::unique_ptr<TAnalysisInfo> FAnalysisInfo;
  // The data's title and file when the result came: a file opened since
  // does not rename the window or what it exports.
  std::string FDataTitle;
  std::string FDataFileName;
  // The descriptor's analyzer, or OwnMLAnalyzer for a session without one.
  TMLTreeAnalyzer* FMLAnalyzer = nullptr;
  std::unique_ptr<TMLTreeAnalyzer> FOwnMLAnalyzer;
  std::unique_ptr<TComputeParsimInfo> FAncStateData;
  // Averaged parsimony lengths by topology (the node array's descendants).
  std::map<std::vector<int32_t>, std::vector<double>> FMPBLens;
  // Rows read from a session, which the parsimony computer reads.
  std::vector<std::vector<uint8_t>> FParsimBytes;
  std::vector<std::vector<int32_t>> FParsimWords;
  TDistanceMatrix FDistanceMatrix;
  std::vector<std::unique_ptr<TOtuInfo>> FOtuInfos;
  // Clock trees made by MLLinearize, by the rooted tree and lengths asked.
  struct TMLClockTree {
    std::vector<uint64_t> Key;
    std::map<std::vector<uint64_t>, double> Lengths;  // clade -> clock length
    double LogL = 0;
    std::string Error;
  };
  std::vector<TMLClockTree> FMLClockTrees;
  std::string FMLClockTreeError;
  int32_t FMLClockTreesMade = 0;
  const TMLClockTree& MakeMLClockTree(const TTreeData& Tree, std::vector<uint64_t> Key);
};

// The title the window takes each time it is shown: the program's caption
// prefix and "Tree Explorer", with the main window's active data file (its
// name without folder) when there is one.
std::string TreeExplorerWindowTitle(const std::string& ActiveDataFile);

}  // namespace zova
