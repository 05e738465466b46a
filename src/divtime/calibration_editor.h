#pragma once
// TCalibrationEditor: the calibration editor without its window. It keeps
// the editor's own calibration list (node calibrations or tip dates), the
// rows of its check list, the tip-date detail fields and the enabling of its
// commands, creates, edits, selects, deletes, imports and exports
// calibrations, and hands the finished list to its driver (a Tree Explorer
// or the time-tree wizard) through the callbacks the driver installs. It
// never starts an analysis.
//
// The driver lends it the tree it shows (ICalibrationTree): the editor reads
// the focus there and sends it the calibrated nodes to mark. Questions and
// messages go through the platform's dialogs; the parameters of a new or
// edited node calibration through ParamsPrompt; file names through
// AskSaveFile. The Qt window (ui/calibration_dlg.h) shows this state and
// forwards its commands. User-interface thread only.
//
// Every calibration's Index is its 1-based position in the list: the checks
// of the list name rejected calibrations by Index, so the numbers are kept
// in step after every addition, deletion and import.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "common/zova_consts.h"
#include "trees/calibration_records.h"

namespace zova {

class TChronoraLookups;
class TTreeData;

enum TCalibrationDlgMode : uint8_t { cdmBeforeConstructTree, cdmAfterConstructTree, cdmJustGeneratingCalibrations };

// The kinds the calibration menus offer; Default is what the keyboard
// shortcuts create, having no menu item of their own.
enum class TCalibrationMenuKind : uint8_t {
  Normal,
  LogNormal,
  Exponential,
  Uniform,
  MinTime,
  MaxTime,
  FixedTime,
  Default
};
TCalibrationCategory MenuKindToCalibrationCategory(TCalibrationMenuKind Kind);

// The tree the driver lends to the editor. Node numbers are the Tree
// Explorer's: taxa 1..n, inner nodes n+1..2n-1; 0 is no node.
class ICalibrationTree {
 public:
  virtual ~ICalibrationTree() = default;
  virtual int32_t NoOfOTUs() const = 0;
  virtual int32_t FocusedNode() const = 0;
  virtual bool FocusedOnBranch() const = 0;
  virtual bool IsRoot(int32_t Node) const = 0;
  // The node is an outgroup taxon or holds one.
  virtual bool HoldsOutgroup(int32_t Node) const = 0;
  virtual std::string TaxonName(int32_t Node) const = 0;
  virtual int32_t FindMrca(const TCalibrationTime& Calibration) const = 0;
  virtual void FocusOnNode(int32_t Node) = 0;
  virtual std::vector<int32_t> CalibratedNodeIndices() const = 0;
  virtual void SetCalibratedNodeIndices(const std::vector<int32_t>& Indices) = 0;
  virtual void SetShowCalibratedNodeMarkers(bool Value) = 0;
  virtual void UpdateCalibratedNodes(const TCalibrations& Calibrations, bool IncludeUnselected) = 0;
  virtual void ClearCalibratedNodeMarkers() = 0;
  // Full: the whole tree, else the marks only.
  virtual void Repaint(bool Full) = 0;
  // Leaf's name from the divergence-time service, shown instead of its own
  // ("" shows its own again).
  virtual void SetMappedName(int32_t /*Leaf*/, const std::string& /*Name*/) {}
};

// One row of the active check list.
struct TCalibrationRow {
  std::string Caption;
  std::string Interval;
  bool Checked = true;
  bool Valid = true;
};

// The enabling of the editor's list commands.
struct TCalibrationEditorCommands {
  bool Clear = false;
  bool Export = false;
  bool Delete = false;
};

// The enabling of the tree's context menu (its service items are the
// look-ups' own, TChronoraLookups::MenuState).
struct TCalibrationTreeMenuState {
  bool ShowInfo = false;           // a node or a branch is focused
  bool CreateCalibration = false;  // node calibrations: a node (not a branch) but the root
  bool CreateTipDate = false;      // tip dates: a leaf (its node or branch)
  bool EditCalibration = false;    // the focused node carries a calibration
  bool DeleteCalibration = false;  // the same
};

// "Auto-size" of the tree in the editor's tree panel (sizes in pixels).
struct TCalibrationTreeFitInput {
  int32_t Taxa = 0;
  int32_t PanelWidth = 0, PanelHeight = 0;  // the tree panel's client area
  int32_t LeftBarWidth = 0;                 // its vertical tool bar
  int32_t ScrollBarWidth = 0;
  int32_t TopMargin = 0, LeftMargin = 0;
  int32_t ScaleBarHeight = 0;  // 0 when no scale is shown
  int32_t TreeHeight = 0;      // the drawing's height now
  int32_t BoxWidth = 0, BoxHeight = 0;
  int32_t WidestName = 0;
  int32_t PixelsPerOTU = 0;
};
struct TCalibrationTreeFit {
  bool Changed = false;  // false: the tree stays as it is
  int32_t PixelsPerOTU = 0;
  int32_t TreeWidth = 0;
};
// The tree only grows taller (at least 24 pixels a taxon) and takes the
// panel's width beside its widest name; a tree already taller and wider
// than the panel, or one without taxa, is left alone.
TCalibrationTreeFit CalibrationTreeAutoFit(const TCalibrationTreeFitInput& In);
// The tree's width beside its widest label (mapped names included) in the
// panel, as "Auto-size" gives it.
int32_t CalibrationTreeLabelFitWidth(const TCalibrationTreeFitInput& In);
// "Auto-size Horizontally": the tree's width beside its widest name (the
// panel's width less three scroll bars, the name and 40 pixels).
int32_t CalibrationTreeHorizontalFitWidth(const TCalibrationTreeFitInput& In);
// "Auto-size Vertically": pixels per taxon that fill the panel's height
// (less 30 and the scale bar), at least 1.
int32_t CalibrationTreeVerticalFitPixels(const TCalibrationTreeFitInput& In);
// The refusal of a directional fit for a tree Style that is not the
// traditional one ("" for the traditional style).
std::string CalibrationTreeDirectionalFitRefusal(TTreeStyle Style);

// After labels changed (a service name mapped or cleared): the width that
// keeps the widest label inside the panel; TreeWidth itself when the labels
// fit already (the tree is never widened, nor narrowed below 20 pixels).
int32_t CalibrationTreeWidthForLabels(const TCalibrationTreeFitInput& In, int32_t TreeWidth);

// Old is not empty and New lacks one of its values (or is shorter).
bool IndexRemoved(const std::vector<int32_t>& Old, const std::vector<int32_t>& New);

inline constexpr char MsgInvalidCalibrationType[] = "invalid calibration type - this is a bug";
inline constexpr char MsgCheckInferredTipDates[] =
    "Sample times have been automatically inferred by ZOVA. Please carefully check that the inferred sample times "
    "are correct";

class TCalibrationEditor {
 public:
  TCalibrationEditor();
  ~TCalibrationEditor();
  TCalibrationEditor(const TCalibrationEditor&) = delete;
  TCalibrationEditor& operator=(const TCalibrationEditor&) = delete;

  // ==== what the driver sets ====
  // Raises MsgInvalidCalibrationType for ctNotSpecified.
  void SetCalibrationType(TCalibrationTarget Target);
  TCalibrationTarget CalibrationType() const { return FCalibrationType; }
  bool IsTipDates() const { return FCalibrationType == ctLeafNode; }
  void SetDisplayMode(TCalibrationDlgMode Mode) { FDisplayMode = Mode; }
  TCalibrationDlgMode DisplayMode() const { return FDisplayMode; }
  // The analysis's taxa (their names are the taxon box of tip dates) and
  // whether it uses a fixed rate (then nothing is pre-validated).
  void SetAnalysisTaxa(const TStringList& OtuNames, bool UseFixedEvolutionaryRate);
  // The tree the calibrations are checked against (the editor keeps a copy);
  // for tip dates its taxon names fill the taxon box.
  void SetTreeData(const TTreeData& Tree, const TStringList& Names);
  // The shown tree while it is lent; null when it is taken back.
  // A tree lent after the calibrations were given marks them at once.
  void SetTree(ICalibrationTree* Tree);
  ICalibrationTree* Tree() const { return FTree; }
  const TTreeData* TreeData() const { return FTreeData.get(); }
  const TStringList& OtuNames() const { return FOtuNames; }
  // The divergence-time service look-ups of the editor's tree.
  TChronoraLookups& Chronora() { return *FChronora; }
  // A deep copy of Source; a list of the other type switches the editor.
  void SetCalibrations(const TCalibrations& Source);
  TCalibrations& GetCalibrations() { return *FCalibrations; }
  int32_t GetNumCalibrations() const { return FCalibrations->Count(); }
  void RefreshCalibrationMarkers();
  void ClearCalibrations();
  void ClearForm();
  void ClearFields();
  void ResetForm();
  // A wizard drives the editor (Finished hands it the list, Quit leaves the
  // tree's marks alone).
  bool DrivenByWizard = false;

  // ==== the driver's callbacks ====
  std::function<void()> CancelCallBack;
  std::function<void(TCalibrations&)> SaveChangesCallBack;
  // The wizard takes the finished list before DoneCallBack.
  std::function<void(TCalibrations&)> WizardAssignCalibrations;
  std::function<void()> DoneCallBack;
  std::function<void()> CancelledCallBack;
  // Resolves a calibration's node in the driver's tree.
  std::function<bool(TCalibrationTime&)> FinalizeCalibrationFunc;
  // The parameters of a node calibration (Category: the menu's): false when
  // cancelled. Without one every calibration is taken as it is.
  std::function<bool(TCalibrationTime&, TCalibrationCategory Category)> ParamsPrompt;
  // A file to save calibrations to ("" when cancelled).
  std::function<std::string(const std::string& Proposed)> AskSaveFile;
  // Opens lines in a new text page; by default a page of the text editor
  // (the platform's result display).
  std::function<void(const std::vector<std::string>& Lines, const std::string& Title)> OpenTextPage;
  // The state shown changed (the window redraws from it).
  std::function<void()> OnChange;

  // The calibration display of the tree: bounds and selection of node
  // NodeIndex (Tree Explorer number); false without a calibration there.
  bool CalibrationDisplayData(int32_t NodeIndex, double& MinTime, double& MaxTime, bool& IsSelected) const;

  // ==== the list ====
  const std::vector<TCalibrationRow>& Rows() const { return FRows; }
  int32_t SelectedRow() const { return FSelectedRow; }
  // Shows calibration Index (a row) in the list and the detail fields.
  void SetCalibrationIndex(int32_t Index);
  // A click on a row; a click on its check box (an invalid calibration
  // cannot be checked).
  void ListClick(int32_t Row);
  void ListCheckClick(int32_t Row, bool Checked);
  TCalibrationEditorCommands Commands() const;

  // ==== tip-date detail fields ====
  const std::vector<std::string>& TaxonItems() const { return FTaxonItems; }
  int32_t TaxonIndex() const { return FTaxonIndex; }
  bool TaxonBoxEnabled() const { return FTaxonBoxEnabled; }
  const std::string& NameField() const { return FNameField; }
  const std::string& SampleTimeField() const { return FSampleTimeField; }
  bool SampleTimeErrorShown() const { return FSampleTimeError; }
  void TaxonChanged(int32_t Index);
  void SampleTimeChanged(const std::string& Text);
  // The detail fields of the shown tip date; the first problem is shown
  // and named in Field ("taxon", "name", "time").
  bool ValidateFormDataForSampleTimes(std::string* Field = nullptr);
  // The calendar year the tip-date checks use; 0 takes today's.
  int32_t CurrentYear = 0;

  // ==== creating, editing, deleting ====
  // The editor's own command: a new MRCA calibration, or a new tip date on
  // the first taxon without one.
  void AddCalibration(TCalibrationMenuKind Kind);
  // Calibrates the tree's focused node (asking first when it has one).
  void CalibrateSelectedNode(TCalibrationMenuKind Kind);
  // A new calibration on Tree Explorer node NodeId; the second form a tip
  // date on leaf NodeId named TaxonName. Each raises MsgInvalidCalibrationType
  // when the editor holds the other type.
  void NewCalibrationExternal(TCalibrationMenuKind Kind, int32_t NodeId);
  void NewCalibrationExternal(int32_t NodeId, const std::string& TaxonName);
  // The parameters of the node calibration in the selected row.
  void EditCalibration();
  // Asks, then deletes the selected row's calibration.
  void RemoveCalibration();
  void DoRemoveCalibration(int32_t Index);
  void ClearAllCalibrations();
  void RemoveInvalidCalibrations();
  bool HasCalibrationForSelectedNode(int32_t NodeId) const;
  // Another selected calibration on the node of calibration Index; -1 when
  // there is none (a fixed rate has no node).
  int32_t OtherCalibrationOnNode(int32_t Index) const;
  // The tree's focus moved: shows the calibration of NodeId when it has one.
  void FocusedNodeChanged(int32_t NodeId);
  // The tree's context menu for the focus of the lent tree.
  TCalibrationTreeMenuState TreeMenuState() const;
  // A double click on the lent tree: an internal node's calibration is
  // edited; the root is refused (said so); an internal node without one
  // opens the context menu (OpenTreeMenu). Leaves are left alone.
  void TreeDblClick();
  // Opens the tree's context menu where the pointer is (the window sets it).
  std::function<void()> OpenTreeMenu;

  // ==== import and export ====
  // Imports calibration-file lines; true when nothing was reported. A line
  // the reader refuses, or a calibration whose node is not in the tree,
  // adds nothing of the lines.
  bool TryLoadData(const TStringList& Lines, bool IsServiceCalibration);
  // Reads the file's lines and imports them.
  bool TryLoadData(const std::string& FileName);
  void ExportCalibrations();
  void ExportSelectedCalibrationsToEditor(bool Shown);
  // Every calibration to a file the user chooses; false when cancelled or
  // not written.
  bool SaveCalibrationsToFile();

  // Tells the user that the tip dates shown were inferred (from the taxa's
  // dates or names) and need checking.
  void WarnToCheckInferredTipDates() const;

  // ==== ending ====
  // Finished: checks, then hands the list over. Shown and OkEnabled are the
  // window's state.
  void Finished(bool Shown = true);
  bool OkEnabled = true;
  bool IsFinishing() const { return FIsFinishing; }
  bool CalibrationsSaved() const { return FCalibrationsSaved; }
  void Quit();
  void FormClose();
  // Shown again: Finished may run again.
  void FormShow() { FIsFinishing = false; }

 private:
  std::unique_ptr<TCalibrationTime> NewRecord(bool TipDate) const;
  int32_t AddRecord(std::unique_ptr<TCalibrationTime> Calibration);
  void Renumber();
  void RebuildRows();
  TCalibrationRow RowOf(const TCalibrationTime& c) const;
  void SendMarkers(bool SelectedOnly);
  void UpdateMarks(bool Repaint);
  void PromptForCalibrationParams(TCalibrationMenuKind Kind, int32_t Index);
  bool PreValidateCalibrations();
  void ShowTipDate(const TCalibrationTime& c);
  void EmptyTipFields();
  void Changed();
  void CheckType() const;

  std::unique_ptr<TCalibrations> FCalibrations;
  TCalibrationTarget FCalibrationType = ctInternalNode;
  TCalibrationDlgMode FDisplayMode = cdmAfterConstructTree;
  TStringList FOtuNames;
  bool FUseFixedRate = false;
  std::unique_ptr<TTreeData> FTreeData;
  ICalibrationTree* FTree = nullptr;
  std::vector<TCalibrationRow> FRows;
  int32_t FSelectedRow = -1;
  std::vector<std::string> FTaxonItems;
  int32_t FTaxonIndex = -1;
  bool FTaxonBoxEnabled = false;
  std::string FNameField;
  std::string FSampleTimeField;
  bool FSampleTimeError = false;
  bool FCalibrationsSaved = false;
  bool FIsUpdating = false;
  bool FIsFinishing = false;
  std::unique_ptr<TChronoraLookups> FChronora;
};

}  // namespace zova
