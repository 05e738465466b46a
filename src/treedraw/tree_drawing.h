#pragma once
// TTreeDrawing: everything of the tree drawing control that is not a window.
// It holds one binary tree as an array of node records (tree_node.h; tips
// 1..n, root 2n-1 once loaded), its drawing attributes, its display
// settings, the layouts of the three tree styles (traditional, radiation,
// circle) with the three branch styles, the label, caption and scale boxes,
// and the drawing passes, which reach the screen or a file only through the
// current renderer (tree_renderer.h) and measure text only through the
// installed text measurer (text_measurer.h). The Qt control
// (ui/tree_custom_control.h) derives from it and from the scroll box widget;
// headless, it lays out and draws into any renderer, which is how it is tested.
//
// Ownership: the drawing owns the node records, the attribute lists and their
// attributes, its pens and brushes, the renderers and the distance matrix
// handed to SetDistanceMatrix. It does not own its fonts (the host hands it
// fonts that outlive it; until then it uses fonts of its own), the taxon
// records (OtuInfo) or the text measurer.
//
// Lifecycle: empty (after construction or ResetMem) -> the owner sets
// NoOfOTUs, calls InitMem, fills Anc, Des1, Des2, Name and Branch, calls
// InitTree -> loaded. Setters neither lay out nor paint; the host calls
// Refresh. Everything runs on the user-interface thread. Walks over the
// tree use explicit stacks, so caterpillars of any depth lay out and draw.
//
// Definitions are grouped by topic:
//   tree_drawing.cpp          lifecycle, node array, queries
//   tree_drawing_props.cpp    display properties and style texts
//   tree_drawing_pipeline.cpp Refresh, DrawTree, painting area, renderers
//   tree_layout_rect.cpp      traditional layout, heights, widths, resize
//   tree_layout_radial.cpp    circle and radiation layouts, SetTreeSize
//   tree_attrib_assign.cpp    governing attributes, captions and brackets
//   tree_scale.cpp            scale bars and time scales
//   tree_branches.cpp         branch pass
//   tree_markers.cpp          node markers
//   tree_names.cpp            taxon name labels
//   tree_labels.cpp           support values, branch lengths, node labels
//   tree_rooting.cpp          rerooting, outgroups, flips, sorts, SetStats
//   tree_decorations.cpp      captions, brackets, pictures, cluster shapes
//   tree_focus.cpp            focus, hit tests, keys, the focus mark
//   tree_editing.cpp          label boxes, in-place editing, highlights
//   tree_queries.cpp          compression, search, MRCA, names, distances
//   tree_session_props.cpp    display settings as JSON, diagnostic dumps
//   tree_export.cpp           SVG file, table of the tree

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "common/distance_matrix.h"
#include "common/string_list.h"
#include "common/zova_consts.h"
#include "data/taxa_names_search.h"
#include "treedraw/canvas_state.h"
#include "treedraw/node_attrib.h"
#include "treedraw/text_measurer.h"
#include "treedraw/tree_display_settings_cache.h"
#include "treedraw/tree_drawing_state.h"
#include "treedraw/tree_node.h"
#include "treedraw/tree_renderer.h"
#include "treedraw/virtual_scroll_state.h"

namespace zova {

class TTreeData;
class TSimpleTreeNode;
class TCalibrationTime;
class TLongintList;
class TNodeInfo;
class TBranchInfo;

enum TTreeDrawingTarget : uint8_t { tdtCanvas, tdtPdf, tdtSvg, tdtEmf };
enum TRotateType : uint8_t { rtNone, rtCounterClockWise, rtClockWise, rtFlip, rtCustom };
enum TTimeFloatFormat : uint8_t { ffGeneral, ffExponent, ffFixed };

// Keys the focus moves with; anything else is tkOther.
enum TTreeKey : uint8_t { tkOther, tkHome, tkLeft, tkUp, tkRight, tkDown };
// What a double click starts.
enum TDblClickAction : uint8_t { dcaNone, dcaEditName, dcaEditTime, dcaNotify };

// Where the in-place edit box opens (client coordinates) and what it holds.
struct TEditBoxPlacement {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  std::string Text;
  TTreeFont Font;
  bool ForTime = false;
};

// Callbacks of the host. An unset callback is never called.
using TTreeNotifyEvent = std::function<void()>;
using TRefreshProgressEvent = std::function<void(int32_t Progress)>;
using TDivTimeFunc = std::function<double(int32_t NodeIndex)>;
// The calibration of node NodeIndex (1-based): true when it has one, with its
// bounds (a negative bound is none) and whether it is selected.
using TCalibrationFunc = std::function<bool(int32_t NodeIndex, double& MinTime, double& MaxTime, bool& IsSelected)>;

// The label of a calibration's bounds in Decimals (trailing zeros removed):
// one number for equal bounds, "≥ min" or "≤ max" when one bound is missing
// (negative), else "min - max".
std::string CalibrationBoundsText(double MinTime, double MaxTime, int32_t Decimals);
// A decimal year as "mmm dd, yyyy"; a time before year 0 as its whole years.
std::string VcdtTimeToDateString(double Value);
using THeightErrBarProc = std::function<void(int32_t NodeIndex, double& err0, double& err1)>;
// Rewrites the branch lengths of the tree it is given.
using TLinearizeFunc = std::function<double(TTreeData& Tree)>;
using TBranchInfoFunc = std::function<double(TTreeData& Tree)>;

// "traditional", "radiation", "circle"; "" outside the enumeration.
std::string TreeStyleString(TTreeStyle Style);
// Exact and case-sensitive; raises EZovaError "invalid tree style: <Text>".
TTreeStyle StringToTreeStyle(const std::string& Text);
std::string BranchStyleString(TBranchStyle Style);
// Raises EZovaError "invalid branch style: <Text>".
TBranchStyle StringToBranchStyle(const std::string& Text);
std::string BranchInfoPositionString(TBranchInfoPosition Position);
// Raises EZovaError "invalid branch info position: <Text>".
TBranchInfoPosition StringToBranchInfoPosition(const std::string& Text);

// The display settings file the Tree Explorer keeps for a kind of tree box,
// as a private path ("Private/Ini/sfOriTreeBox.json"); "" for the editor
// box, which keeps none.
std::string TreeBoxSettingsRelativePath(TTreeboxType Kind);
// Its place in the per-user folder (created); "" for the editor box.
std::string TreeBoxSettingsFile(TTreeboxType Kind);

class TTreeDrawing : public virtual TVirtualScrollState {
 public:
  explicit TTreeDrawing(TTreeboxType TreeboxType);
  ~TTreeDrawing() override;
  TTreeDrawing(const TTreeDrawing&) = delete;
  TTreeDrawing& operator=(const TTreeDrawing&) = delete;

  // ==== lifecycle and node array (tree_drawing.cpp) ====
  int32_t NoOfOTUs() const { return FNoOfOTUs; }
  // Set by the owner before InitMem.
  void SetNoOfOTUs(int32_t Value) { FNoOfOTUs = Value < 0 ? 0 : Value; }
  int32_t GetNoOfNodes() const { return FNoOfOTUs > 0 ? 2 * FNoOfOTUs - 1 : 0; }
  // Node Index (1-based); null outside 1..NoOfNodes.
  TpNode GetNode(int32_t Index) const;
  TpNode Root() const { return FRoot; }
  bool TreeLoaded() const { return FTreeLoaded; }
  // Node records for NoOfOTUs tips with their start values; no root yet.
  virtual void InitMem();
  // After the owner filled links, names and branches: finds and normalises
  // the root (node NoOfNodes), roots on the outgroup or at the midpoint
  // unless the tree is rooted, prepares sizes and scale; then loaded.
  virtual void InitTree();
  // Releases the tree; nothing for an empty drawing.
  virtual void ResetMem();
  void Clear();
  // Frees every subtree attribute but the base one.
  void ClearAttrib();
  // Makes node NoOfNodes the root by exchanging records with the root.
  void SetRootAtLast();
  // The drawn tree as tree data (branch lengths from heights when linearized,
  // then times TimeFactor with UseTimeFactor).
  virtual void GetTreeData(TTreeData& Tree, bool UseTimeFactor);
  // The same without the outgroup; Names gets the ingroup tip names.
  void GetTreeDataNoOutgroup(TTreeData& Tree, TStringList& Names, bool UseTimeFactor);
  // Simple nodes indexed 0..NoOfNodes-1 (created where missing; the caller owns them).
  void GetSimpleNodeData(std::vector<TSimpleTreeNode*>& Nodes);

  // ---- queries (1-based indices) ----
  void GetIntCoords(int32_t Index, int32_t& D1, int32_t& D2) const;
  int32_t GetCurNoOfOTUs() const;
  std::string GetTaxonName(int32_t Index) const;
  int32_t GetNumGeneDups() const;
  int32_t GetNumSpeciations() const;
  std::string GetNumDupsBreakdown() const;
  double GetLongestPath() const;
  double GetMinBranchLength() const;
  double GetMaxBranchLength() const;
  int32_t GetCompressedClusterSize(TpNode Node) const;
  bool InCompressedClade(TpNode Node) const;
  TpNode GetCompressedAncestor(TpNode Node) const;
  int32_t GetOTUNamesInCluster(int32_t Index, TStringList& List) const;
  void GetDescName(int32_t Index, TStringList& List) const;
  TNodeDisplayInfoList GetTaxaDisplayInfoList(TpNode Node) const;
  TNodeDisplayInfoList GetInternalNodeDisplayInfoList(TpNode Node) const;
  // The name of node Index; 0 means the focused node ('' without focus or
  // outside the nodes).
  std::string GetOTUName(int32_t Index) const;
  TNodeAttrib* GetNodeAttrib(TpNode Node) const;
  void SetGroupIndex();
  bool GetIsInternalOutgroup() const;
  void GetFocusedTaxonNameAndGroup(std::string& Name, std::string& Group) const;
  void SetCalibratedNodeIndices(std::span<const int32_t> Indices) {
    CalibratedNodeIndices.assign(Indices.begin(), Indices.end());
  }
  int32_t NumCalibrations() const { return static_cast<int32_t>(CalibratedNodeIndices.size()); }
  bool HasCalibrations() const { return NumCalibrations() > 0; }
  // Overridden by the tree box, which knows its tree list.
  virtual bool GetIsNbsTree() const { return false; }
  virtual bool GetIsStatsStdDev() const { return false; }
  virtual bool IsAutoCompressedClusters() const { return false; }
  bool HasImages() const;
  bool GetShowImages() const;
  double FocusedNodeHeight() const;
  double NodeHeight(int32_t Index) const;
  TStringList DumpNodeInfo() const;
  std::string TreeBoxName() const;
  TTreeboxType GetTreeboxType() const { return FTreeboxType; }
  int32_t GetMetafileHandle() const { return 0; }
  // Compression of the cluster below node Index (the parts the layout needs).
  void CompressCluster(int32_t Index);
  void ExpandAllCluster(int32_t Index);

  // ==== display properties (tree_drawing_props.cpp) ====
  TTreeStyle GetTreeStyle() const { return FTreeStyle; }
  // Radiation only for trees with branch lengths; otherwise ignored.
  void SetTreeStyle(TTreeStyle Value);
  TBranchStyle GetBranchStyle() const { return FDisplay.BranchStyle; }
  void SetBranchStyle(TBranchStyle Value) { FDisplay.BranchStyle = Value; }
  bool GetShowTopologyOnly() const { return FDisplay.IsCondensed || FDisplay.TopologyOnly; }
  // The user's topology-only flag itself.
  bool GetTopologyOnly() const { return FDisplay.TopologyOnly; }
  virtual void SetTopologyOnly(bool Value);
  bool GetIsCondensed() const { return FDisplay.IsCondensed; }
  void SetIsCondensed(bool Value);
  int32_t CondenseValue = 50;
  int32_t GetTreeWidth() const { return FLayout.TopologyLayout ? FLayout.TopologyTreeWidth : FLayout.LengthTreeWidth; }
  // Clamped to 80..32767; nothing while no tree is loaded or when unchanged.
  void SetTreeWidth(int32_t Value);
  int32_t GetPixelsPerOTU() const { return FDisplay.PixelsPerOTU; }
  // Ignored outside 0..2047.
  void SetPixelsPerOTU(int32_t Value);
  int32_t GetPixelsPerGroupMember() const { return FDisplay.PixelsPerGroupMember; }
  void SetPixelsPerGroupMember(int32_t Value);
  double GetPixelsPerUnit() const { return FDisplay.PixelsPerUnit; }
  // Refused when the tree would become wider than 8000 units.
  void SetPixelsPerUnit(double Value);
  int32_t Radius = 300;
  int32_t StartAngle = 0;
  int32_t GetCenterMargin() const { return FDisplay.CenterMargin; }
  void SetCenterMargin(int32_t Value);  // only 20..80
  bool AutoSize = true;
  bool ShowRoot = true;
  bool HorzTaxonName = false;
  bool AlignCaption = false;
  bool FAlignTaxaNames = false;
  bool FillSubtreeDelta = true;
  bool GetMakeBranchesEqualLength() const { return FDisplay.MakeBranchesEqualLength; }
  void SetMakeBranchesEqualLength(bool Value);
  bool IsLinearized = false;
  bool ForceLinearized = false;
  bool IsRooted = false;
  bool IsUPGMA = false;
  bool IsSamplingTimes = false;
  bool IsDoingCalibrations() const { return FIsDoingCalibrations; }
  void SetIsDoingCalibrations(bool Value) { FIsDoingCalibrations = Value; }
  bool ShowCalibrationTimes() const { return FShowCalibrationTimes; }
  void SetShowCalibrationTimes(bool Value) { FShowCalibrationTimes = Value; }
  bool AllowNegativeNodeStats = false;
  long double LatestSampleTime = 0.0L;
  bool GetUseSubtreeAttrib() const { return FDisplay.UseSubtreeAttrib; }
  void SetUseSubtreeAttrib(bool Value);
  bool GetUseGroupAttrib() const { return FDisplay.UseGroupAttrib; }
  void SetUseGroupAttrib(bool Value);
  int32_t ScaleDecimals = 2;
  TTimeFloatFormat FTimeFloatFormat = ffFixed;

  bool GetShowOTUName() const;
  void SetShowOTUName(bool Value);
  bool GetShowSpeciesName() const;
  void SetShowSpeciesName(bool Value);
  bool GetShowOTUMarker() const;
  virtual void SetShowOTUMarker(bool Value);
  void SetShowGroupNames(bool Value);
  void SetShowImages(bool Value);
  bool GetShowStats() const { return FDisplay.ShowStats; }
  void SetShowStats(bool Value);
  bool GetShowStatsRange() const { return FDisplay.ShowStatsRange; }
  void SetShowStatsRange(bool Value);
  bool GetShowDataCoverage() const { return FDisplay.ShowDataCoverage; }
  void SetShowDataCoverage(bool Value);
  bool GetShowNodeIds() const { return FDisplay.ShowNodeIds; }
  void SetShowNodeIds(bool Value);
  bool GetShowNBSValues() const { return FDisplay.ShowNBSValues; }
  void SetShowNBSValues(bool Value);
  bool ShowNodeLabels = false;
  // False in the radial styles.
  bool GetShowBLen() const;
  void SetShowBLen(bool Value);
  // Only in the traditional style with rectangular branches.
  virtual bool GetShowCharState() const;
  void SetShowCharState(bool Value) { FDisplay.ShowCharState = Value; }
  bool CharStateTipsOnly = false;
  bool ShowDivergenceTimes = false;
  bool ShowCalibratedNodeMarkers = true;
  bool HideOverlappingDivTimes() const { return FHideOverlappingDivTimes; }
  void SetHideOverlappingDivTimes(bool Value) { FHideOverlappingDivTimes = Value; }
  bool HideOverlappingTaxa = true;
  bool ShowHeightErrBar = false;
  bool ShowCompressedClusterSize = false;
  bool ShowSelection = true;
  void SetShowSelection(bool Value) { ShowSelection = Value; }
  bool ShowScale = true;
  bool ShowTimeScale = true;
  bool ShowSamplingTimeScale = false;
  bool ShowGeneDupMarkers = false;
  bool ShowSpeciationMarkers = false;
  bool IsGeneDups = false;
  bool HasSpeciations = false;
  bool ShowMappedTreeNames = false;
  bool GetDrawBoxForHighlightedNames() const { return FDisplay.DrawBoxForHighlightedNames; }
  void SetDrawBoxForHighlightedNames(bool Value);
  TGraphicsColor DefaultHilightColor() const { return FDefaultHilightColor; }
  TBranchInfoPosition StatsPosition = bipAutomatic;
  TBranchInfoPosition TimesPosition = bipAutomatic;
  TBranchInfoPosition BLenPosition = bipAutomatic;
  TPoint StatsMargin{12, 4};
  TPoint TimesMargin{80, 16};
  int32_t GetStatsCutoff() const { return FDisplay.StatsCutoff; }
  void SetStatsCutoff(int32_t Value);  // only 0..100
  double GetBLenCutoff() const { return FDisplay.BLenCutoff; }
  // A negative value is ignored; above the longest root-to-tip path, that path.
  void SetBLenCutoff(double Value);
  int32_t BLenDecimals = 0;
  int32_t DivTimeDecimals = 2;
  bool NamesAreChanged = false;

  // Fonts are the host's (not owned, not copied); until the host sets one
  // the drawing uses its own.
  TTreeFont& OTU_Font() const { return *FFonts.OTU; }
  void SetOTU_Font(TTreeFont* Font);  // then SetAttrIndex
  TTreeFont& StatsFont() const { return *FFonts.Stats; }
  void SetStatsFont(TTreeFont* Font) { FFonts.Stats = Font ? Font : &FFonts.Own[1]; }
  TTreeFont& BLensFont() const { return *FFonts.BLens; }
  void SetBLensFont(TTreeFont* Font) { FFonts.BLens = Font ? Font : &FFonts.Own[2]; }
  TTreeFont& TimesFont() const { return *FFonts.Times; }
  void SetTimesFont(TTreeFont* Font) { FFonts.Times = Font ? Font : &FFonts.Own[3]; }
  TTreeFont& ScaleFont() const { return *FFonts.Scale; }
  void SetScaleFont(TTreeFont* Font) { FFonts.Scale = Font ? Font : &FFonts.Own[4]; }
  TTreeFont& CharStateFont() const { return *FFonts.CharState; }
  void SetCharStateFont(TTreeFont* Font) { FFonts.CharState = Font ? Font : &FFonts.Own[5]; }
  TTreeFont& NodeLabelFont() const { return *FFonts.NodeLabel; }
  void SetNodeLabelFont(TTreeFont* Font) { FFonts.NodeLabel = Font ? Font : &FFonts.Own[6]; }
  TTreeFont& CaptionFont() const { return *FFonts.Caption; }
  void SetCaptionFont(TTreeFont* Font) { FFonts.Caption = Font ? Font : &FFonts.Own[7]; }
  TTreeFont& PrivateFont() const { return *FFonts.Private; }
  void SetPrivateFont(TTreeFont* Font) { FFonts.Private = Font ? Font : &FFonts.Own[8]; }
  // The font of the control itself (tip spacing default).
  TTreeFont ControlFont{"Arial", 9};

  TTreePen BranchPen;
  TTreePen ScalePen;
  TTreeBrush FillBrush;

  // Marker of node Index; ignored / (msNone, 0) outside 1..NoOfNodes.
  void SetMarker(int32_t Index, const TNodeMarker& Marker);
  TNodeMarker GetMarker(int32_t Index) const;
  bool GetHasMarkers() const;

  int32_t TreeHeight() const { return FRoot ? FRoot->Width / 4 : 0; }
  int32_t GetLeftMargin() const { return FLeftMargin; }
  int32_t GetTopMargin() const { return FTopMargin; }
  double GetScale() const { return ScaleValue; }
  virtual bool GetIsBranchLength() const { return FTotalBranchLength > 1e-14; }
  virtual bool GetIsSE() const { return FIsSE; }
  virtual bool GetIsStats() const { return FIsStats; }
  virtual bool GetIsTimes() const { return FIsTimes; }
  void SetIsSE(bool Value) { FIsSE = Value; }
  void SetIsStats(bool Value) { FIsStats = Value; }
  void SetIsTimes(bool Value) { FIsTimes = Value; }
  bool GetIsDistanceMatrix() const { return FDistanceMatrix != nullptr; }
  double GetHorzFactor() const;
  double GetHorzRatio() const;
  // Copies another drawing's display settings, then SetAttrIndex and Refresh.
  virtual void AssignTreeAttrib(TTreeDrawing& Source);

  // Attribute lists: AttribList[0] is the base attribute and always exists.
  TNodeAttribList AttribList;
  TNodeAttribList GroupAttrib;
  TNodeAttribList CompressedNodeAttributes;
  std::vector<int32_t> CalibratedNodeIndices;
  double MaxStatsValue = 0.0;  // what counts as 100 % support; 0: percentages already
  bool NoAutoRoot = false;

  // Focus (tree_focus.cpp). FocusedIndex is the focused node, or the node
  // below the focused branch; 0 is no focus. FocusedPoint (tree
  // coordinates) is where the focus was set.
  int32_t FocusedIndex() const { return FFocusedIndex; }
  bool NodeFocused() const { return FNodeFocused; }
  bool BranchFocused() const { return FBranchFocused; }
  bool TimeFocused() const { return FTimeFocused; }
  int32_t FocusedTimeIndex() const { return FFocusedTimeIndex; }
  int32_t FocusedNameIndex = 0;
  TPoint FocusedPoint;

  // ==== drawing pipeline (tree_drawing_pipeline.cpp) ====
  bool DrawingSuspended = false;
  // Full rebuild and repaint with the host notifications.
  void Refresh();
  // Layout and extent without painting.
  void BuildTree();
  void BuildNoDraw() { BuildTree(); }
  // One complete drawing pass through the current renderer.
  void DrawTree();
  // The same pass onto another canvas (exports); the drawing's own canvas
  // and the renderer's are restored afterwards.
  void DrawTree(TTreeCanvas& ACanvas);
  // DrawTree, focus, calibration marks and OnEndRefresh.
  virtual void Draw();
  void DrawBackground();
  // What a paint event does: Draw when loaded, else the background.
  void Paint();
  void UpdateScrollPosition() override;
  void ResetScrollBounds() { SetScrollBounds(0, 0, FLayout.QuarterWidth * 4, FLayout.QuarterHeight * 4); }
  TRect GetDrawingArea() const;
  bool NeedsPainting(TpNode Node) const;
  bool HasBranchInClipRect(TpNode Node) const;
  bool NodeIsInViewableArea(int32_t Index) const;
  // False when nothing below Node can need painting: in the traditional
  // style a cluster lies between the y of its top and bottom members, so one
  // that ends far above or below the painted area is not walked.
  bool SubtreeMayNeedPainting(TpNode Node) const;
  bool UpdatePaintingAreaCoords();
  int32_t NumNodesDrawn() const;
  TRect PaintArea() const { return FPass.PaintArea; }
  bool PaintWholeTree() const { return FPass.PaintWholeTree; }
  // Set by the exporters around their drawing: every node is painted.
  void SetPaintWholeTree(bool Value) { FPass.PaintWholeTree = Value; }

  // ---- renderers ----
  TTreeDrawingTarget GetTreeDrawingTarget() const { return FDrawingTarget; }
  // Raises EZovaError "invalid tree drawing target" for a value outside the
  // enumeration and when no renderer of that kind is installed.
  void SetTreeDrawingTarget(TTreeDrawingTarget Value);
  // Installs the renderer of one kind (drawing on the drawing's canvas).
  void InstallRenderer(TTreeDrawingTarget Target, std::unique_ptr<TAbstractTreeRenderer> Renderer);
  TAbstractTreeRenderer* Renderer() const { return FRenderer; }
  void FreeRenderers();
  TTreeCanvas& Canvas() { return *FCanvas; }
  void MTextOut(int32_t X, int32_t Y, const std::string& Text, int32_t Angle);
  void MPolyline(std::span<const TPoint> Points);
  void MPolygon(std::span<const TPoint> Points);
  void MRectangle(std::span<const TPoint> Points);
  void MRoundRectangle(const TRect& R, int32_t RX, int32_t RY);
  void MPolyBezier(std::span<const TPoint> Points, int32_t NumPts, bool Filled, bool Continuous);
  void MDrawImage(int32_t X, int32_t Y, const TTreeImage& Bitmap);
  void MDrawArc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t StartAngle16, int32_t SweepAngle16);
  void MDrawCircle(const TRect& R);
  void MDrawSquare(int32_t X, int32_t Y, int32_t Size, double Angle);

  // ---- text ----
  void SetTextMeasurer(ITextMeasurer* Measurer) { FMeasurer = Measurer ? Measurer : &FOwnMeasurer; }
  ITextMeasurer& Measurer() const { return *FMeasurer; }
  int32_t StrLength(const std::string& Text, const TTreeFont& Font) const;
  int32_t StrHeight(const std::string& Text, const TTreeFont& Font) const;
  // Width and height of Text in the canvas font.
  int32_t TextWidth(const std::string& Text) const { return StrLength(Text, FCanvas->Font); }
  int32_t TextHeight(const std::string& Text) const { return StrHeight(Text, FCanvas->Font); }
  void RotateText(const TRect& R, const std::string& Text, TRotateType RotateType, int32_t Angle);

  // ---- host notifications ----
  TTreeNotifyEvent OnBeginRefresh;
  TTreeNotifyEvent OnEndRefresh;
  TRefreshProgressEvent OnRefreshProgress;
  TRebuildStatusCallback OnRefreshStatus;
  TTreeNotifyEvent OnPaint;
  TTreeNotifyEvent OnChange;
  TTreeNotifyEvent OnSearch;
  TTreeNotifyEvent OnTreeResize;
  THeightErrBarProc HeightErrBarProc;
  TDivTimeFunc DivTimeFunc;
  // Lower and upper bound of a node's time (the time-tree box's ranges).
  TDivTimeFunc MinTimeFunc;
  TDivTimeFunc MaxTimeFunc;
  // The calibration bounds and selection the calibration marks show.
  TCalibrationFunc CalibrationFunc;

  // ==== traditional layout (tree_layout_rect.cpp) ====
  virtual void SetPosition();
  void SetClusterWidth(TpNode Node);
  void SetClusterHeight();
  void SetClusterHeightByBranchLengths();
  void SetClusterHeightUPGMA();
  void SetClusterHeightByLinearizeFunc();
  void SetClusterHeightFromDistances();
  // Takes the matrix over (the drawing frees it on ResetMem); heights from
  // SetClusterHeight when a tree is loaded.
  void SetDistanceMatrix(std::unique_ptr<TDistanceMatrix> Matrix);
  const TDistanceMatrix* DistanceMatrix() const { return FDistanceMatrix.get(); }
  TLinearizeFunc LinearizeFunc;
  void SetYMax();
  int32_t GetLineWidth(TpNode Node) const;
  int32_t VertLineWidth(TpNode Node) const;
  int32_t PixelsPerUnitDisplayValue(int32_t& MaxValue, std::string& Caption) const;
  // The pixels per unit a side-panel value stands for (not rounded: a
  // display value of 350 at factor 100 is 3.5).
  double PixelsPerUnitInternalValue(int32_t Value) const;
  void SetPixelsPerUnitFromDisplayValue(int32_t Value) { SetPixelsPerUnit(PixelsPerUnitInternalValue(Value)); }
  void GetScalingFactors(double& XUnit, double& MaxPathLength, int32_t& PixelsPerOTU, int32_t& YMax,
                         int32_t& PixelsPerGroupMember) const;
  void BeginResize();
  void EndResize();
  bool IsResizing() const { return FLayout.IsResizing; }
  bool TopologyLayout() const { return FLayout.TopologyLayout; }
  double XUnit() const { return FLayout.XUnit; }
  double MaxPathLength() const { return FLayout.MaxPathLength; }
  int32_t YMax() const { return FLayout.YMax; }
  int32_t MaxDepth() const { return FLayout.MaxDepth; }
  // Cursor shapes asked for by the resize mode (0 default, -8 size NW-SE).
  int32_t Cursor = 0;

  // ==== extents and radial layouts (tree_layout_radial.cpp) ====
  void SetTreeSize();
  int32_t CenterX() const { return FLayout.CenterX; }
  int32_t CenterY() const { return FLayout.CenterY; }
  // Whole drawing width and height as SetTreeSize computed them.
  int32_t DrawingWidth() const { return FLayout.QuarterWidth * 4; }
  int32_t DrawingHeight() const { return FLayout.QuarterHeight * 4; }

  // ==== attribute assignment, captions (tree_attrib_assign.cpp) ====
  void SetAttrIndex();
  void ComputeCaptionSize(TNodeAttrib& Attrib);
  void SetCaptionPosition();

  // ==== scales (tree_scale.cpp) ====
  virtual void InitScale();
  virtual void DrawScale();
  void DrawScaleForNonLinearized();
  void DrawScaleForLinearized();
  void DrawScaleCircle();
  void DrawScaleRadiation();
  // Raises EConvertError for a text that is no number; nothing changes then.
  void SetScaleText(const std::string& Text);
  void SetScaleValue(double Value);
  int32_t GetScaleDecimals() const { return ScaleDecimals; }
  void SetTimeFactor(double Value);
  void SetLatestTime(double Value);
  // Raises EConvertError for a text that is no number; nothing changes then.
  void SetTimeText(const std::string& Text);
  bool GetIsScale() const { return FLayout.MaxPathLength > 1e-15 && !FLayout.TopologyLayout; }
  bool GetIsTimeScale() const;
  int32_t ScaleBarHeight() const;
  // The root of the lineage the time axis of a linearized tree spans: the
  // root's descendant that is not the outgroup (its first when there is
  // none); null without a root.
  TpNode TimeAxisRoot() const;
  // The 1-2-5 step for a positive value and its decimals.
  static double NiceStep(double Value);
  static int32_t StepDecimals(double Value);
  // The fewest decimals that write Step exactly (0.005 needs 3, 20 none),
  // at most 8.
  static int32_t DecimalsShowingStep(double Step);
  // Decimals of the distance and time axis labels: the user's precision, or
  // more when the step needs them, so that neighbouring labels never read
  // the same.
  int32_t ScaleLabelDecimals() const;
  int32_t TimeLabelDecimals() const;
  double ScaleValue = 0.0;
  std::string ScaleText;
  std::string ScaleUnit;
  double ScaleTick = 0.0;
  double TimeFactor = 0.0;
  double LatestTime = 0.0;
  double TimeValue = 0.0;
  std::string TimeText;
  std::string TimeUnit;
  double TimeTick = 0.0;

  // ==== branches (tree_branches.cpp) ====
  void DrawBranches();
  virtual void DrawBranch(TpNode Node);
  virtual TTreePen GetBranchPen() const { return BranchPen; }
  void ChangeAttrib(int32_t Index);
  static void UpdatePen(TTreePen& Pen, TFPPenStyle Style, int32_t Width, TGraphicsColor Color, TFPPenEndCap EndCap,
                        TFPPenJoinStyle JoinStyle);
  static void UpdateBrush(TTreeBrush& Brush, TFPBrushStyle Style, TGraphicsColor Color);
  void DrawBranchRectangle(TpNode Node);
  void DrawBranchCurve(TpNode Node);
  void DrawBranchStraight(TpNode Node);
  void DrawBranchRadiation(TpNode Node);
  void DrawBranchCircle(TpNode Node);
  void DrawHeightErrBar(TpNode Node);
  // Subtree decorations drawn with the branches (captions, brackets,
  // pictures, compressed-cluster shapes, lines to aligned names).
  // (tree_decorations.cpp)
  virtual void DrawCaption(TpNode Node, TNodeAttrib& Attrib);
  virtual void DrawBitmap(TpNode Node, TNodeAttrib& Attrib);
  virtual void DrawCompressedArea(TpNode Node, TNodeAttrib& Attrib);
  // The radial shape; the pen's width is the current attribute's.
  virtual void DrawCompressedAreaRadiation(TpNode Node, TNodeAttrib& Attrib);
  // Dotted lines from the tips to names aligned in one column (traditional
  // style, not topology only, FAlignTaxaNames set).
  virtual void DrawExtendedLinesToOTUNames();
  TNodeAttrib* CurAttrib() const { return FPass.CurAttrib; }
  bool FlipNames() const { return FPass.FlipNames; }

  // ==== markers (tree_markers.cpp) ====
  TNodeMarker GetTaxonMarker(TpNode Node) const;
  static bool EquivalentMarkers(const TNodeMarker& A, const TNodeMarker& B) { return A == B; }
  int32_t GetMarkerWidth(TpNode Node) const;
  void DrawMarker();
  void DrawMarkerAngle();
  void DrawGeneDupMarker();
  void DrawCircle(int32_t X, int32_t Y, int32_t R, const TTreePen& Pen, const TTreeBrush& Brush);
  void DrawSquare(int32_t X, int32_t Y, int32_t R, double Angle, const TTreePen& Pen, const TTreeBrush& Brush);
  void DrawTriangle(int32_t X, int32_t Y, int32_t R, double Angle, const TTreePen& Pen, const TTreeBrush& Brush);

  // ==== taxon names (tree_names.cpp) ====
  void DrawOTUName(TpNode Node);
  void DrawOTUNameRadiation(TpNode Node);
  void UpdateOTUFont(const TNodeAttrib& Attrib);
  void UpdatePrivateFont(const TNodeAttrib& Attrib);
  void UpdateCaptionFont(const TNodeAttrib& Attrib);

  // ==== branch and node labels (tree_labels.cpp) ====
  void DrawStat();
  void DrawStatsRadiation(TpNode Node);
  virtual void DrawBranchLength();
  void DrawNodeIds();
  void DrawNodeLabels();
  void DrawDataCoverage();
  void DrawCharState();
  void GetCoordsForNodeInfo(TpNode Node, const std::string& Text, int32_t& X, int32_t& Y) const;
  void GetCoordsForDivTime(TpNode Node, const std::string& Text, int32_t& X, int32_t& Y) const;
  TPoint GetBestBLenPosition(TpNode Node, const std::string& Text) const;
  bool BLenDisplayedInsideBranch(TpNode Node) const;
  static double DistanceBetweenNodes(TpNode A, TpNode B);
  // Internal-node label of node Index of the shown tree ('' by default; the
  // tree box reads it from its tree list).
  virtual std::string GetInternalNodeLabel(int32_t /*Index*/) const { return {}; }
  // Divergence time of node Index (0 without a callback).
  virtual double GetDivergenceTime(int32_t Index) const { return DivTimeFunc ? DivTimeFunc(Index) : 0.0; }
  // The range of the focused node's time: 0 without a focused node or a callback.
  double GetMinDivergenceTime() const;
  double GetMaxDivergenceTime() const;
  // Divergence times (beside every inner node but the root, traditional
  // style only), calibrations and calibrated-node marks.
  virtual void DrawDivergenceTimes();
  virtual void DrawCalibrations();
  virtual void DrawCalibratedNodeMarkers();
  // Whether Text at X, Y (box coordinates) would cover a time label already
  // written in this pass; a label that does not is taken as written.
  bool HasOverlappingDivTime(TpNode Node, int32_t X, int32_t Y, const std::string& Text);
  // A time as text: a date when IsDate, else fixed with DivTimeDecimals;
  // "?" for a time that cannot be written. The first form is the focused node's.
  std::string GetFormattedDivergenceTimeString(bool IsDate) const;
  std::string GetFormattedDivergenceTimeString(double Value, bool IsDate) const;
  // Days from the focused node's time to LatestSampleTime.
  int64_t GetDaysElapsed() const;
  // The smallest and largest time over the nodes.
  void GetEarliestAndLatestVcdtTimes(double& Earliest, double& Latest) const;
  // The focus mark, on the screen only (tree_focus.cpp).
  virtual void DrawFocus();

  // ==== rooting, outgroups, flips, sorts (tree_rooting.cpp) ====
  // None acts on a tree that carries its own root (IsRooted) where it would
  // move the root; the caller refreshes unless said.
  virtual void MoveRoot(TpNode Node, bool Midpoint);
  virtual void SetStats();
  // The last node (index order, root excluded) whose branch holds the
  // midpoint of the longest path through it.
  int32_t SearchMidPoint() const;
  // Moves the root onto the focused branch (slides it along the two root
  // branches when the focus is on a child of the root); the new root gets
  // the node focus and the smaller side the InternalOutgroup mark.
  virtual void MakeRootOnBranch();
  // A root sitting on a zero-length branch moves a tenth into the other one.
  virtual void MakeBranchFromRoot();
  virtual void MakeRootOnMidPoint();
  // Roots on the clade of the marked outgroup and puts it on the lower side.
  virtual void MakeRootByOutgroup(bool PutOnBottom);
  virtual void MakeRootByInternalOutgroup(const TStringList& Names, bool PutOnBottom);
  // Exchange the children of the focused node / of every node of its subtree; then Refresh.
  virtual void FlipCluster();
  virtual void FlipAllCluster();
  // Outgroup marks of tips 1..NoOfOTUs (other indices are ignored).
  void AddOutgroup(int32_t Index);
  void RemoveOutgroup(int32_t Index);
  void SetOutgroup(int32_t Index, bool Value);
  bool GetOutgroup(int32_t Index) const;
  bool GetIsOutgroup() const;
  int32_t GetFirstOutgroupMemberIndex() const;
  // Whether node Index lies below the root's second child.
  bool GetCurrentOutgroup(int32_t Index) const;
  int32_t GetOutgroupAncestorIndex();
  void MarkOutgroupNodes();
  // Marks the clade that holds exactly the tips named in Names; returns it
  // (null when the named tips form no clade).
  TpNode MarkInternalOutgroupNodes(const TStringList& Names);
  void GetInternalOutgroupNames(TStringList& Names) const;
  void PutOutgroupOnBottom();
  bool OutgroupIsDes1() const;
  bool OutgroupIsDes2() const;
  void SortClusterInOrder();
  void SortClusterForShape();
  void SortTreeByYear();
  void SortTreeByContinent();
  void SortTreeByGroup();

  // ==== focus, hit tests, mouse and keys (tree_focus.cpp) ====
  // Events of focus changes; each only when set.
  TTreeNotifyEvent OnNodeFocusedChange;
  TTreeNotifyEvent OnNameClick;
  TTreeNotifyEvent OnDblClickNotify;
  bool AllowNameEdit = true;
  bool AllowTimeEdit = false;
  bool DblClickNotifyOnly = false;
  // Set by the owning window while it closes: input is ignored then.
  bool FormIsClosing = false;
  bool NameFocused() const { return FocusedNameIndex > 0; }
  // Out-of-range indices clear the focus (FocusOnNode, FocusOnTime) or are
  // ignored (FocusOnBranch, FocusOnName).
  void FocusOnNode(int32_t Index);
  void FocusOnBranch(int32_t Index);
  void FocusOnTime(int32_t Index);
  // Focuses the name of tip Index and opens the name editor on it.
  void FocusOnName(int32_t Index);
  void FocusOnRoot();
  void FocusOnOutgroup();
  void ClearFocus();
  // Hit tests at a client point; 0 when nothing is hit. Tips are never hit
  // as nodes; their branches are.
  int32_t GetNodeIndexAtCoords(int32_t X, int32_t Y) const;
  int32_t GetBranchIndexAtCoords(int32_t X, int32_t Y) const;
  bool FocusNode(int64_t X, int64_t Y);
  bool FocusBranch(int32_t X, int32_t Y);
  // The name label of a tip (traditional style only); a hit focuses the tip
  // and its name.
  bool FocusName(int32_t X, int32_t Y);
  // Name, node, branch, then time, the first hit wins.
  bool FocusOnPoint(TPoint P);
  bool IsFocusedOnRoot() const;
  bool FocusedOnOTUNode() const;
  bool FocusedOnOTUBranch() const;
  bool FocusedOnOutgroup() const;
  bool FocusedOnGeneDup() const;
  bool FocusedOnSpeciation() const;
  bool FocusedOnCalibratedNode() const;
  bool FocusedOTUHasChronoraData() const;
  // A mouse press at a client point. Returns whether the press was taken by
  // the focus (else the scroll box handles it); TakeKeyboardFocus tells
  // whether a node, branch or time now has the focus.
  bool MouseDownAt(int32_t X, int32_t Y, bool LeftButton, bool& TakeKeyboardFocus);
  // What a double click does now (the caller starts the editor it names).
  TDblClickAction DblClickAction() const;
  // Starts the editor DblClickAction names, or fires OnDblClickNotify.
  void DblClick();
  // Moves the focus by a key; false when the key is left to the scroll box
  // (no focus, or a modifier held).
  bool KeyDown(TTreeKey Key, bool ModifierHeld);
  virtual void ClickName();
  // Where the name of node Index starts (a rectangle of one point, box
  // coordinates); the empty rectangle outside the nodes.
  TRect NodeCoords(int32_t Index) const;
  void BringOTUNameIntoView(const std::string& Name);
  // P in R widened by 200 on every side (not below 0 at the left and top).
  static bool PointNearRect(const TRect& R, TPoint P);

  // ==== in-place editing (tree_editing.cpp) ====
  std::string EditBoxStartText;
  // Box coordinates of a drawn label; the empty rectangle without a node.
  TRect GetDivTimeBoundingBox(TpNode Node) const;
  TRect GetBlenBoundingBox(TpNode Node) const;
  int32_t GetNodeAtDivTimeCoords(int32_t X, int32_t Y) const;
  int32_t GetBranchAtBlenCoords(int32_t X, int32_t Y) const;
  bool FocusTime(int32_t X, int32_t Y);
  // Open the edit box over the focused name or time (ShowEditBox); nothing
  // without that focus or when editing is not allowed.
  void StartUserEditingName();
  void StartUserEditingTime();
  // The box width after typing Text: grows to the right up to the control's
  // right edge, never shrinks.
  int32_t NameEditWidthFor(const std::string& Text, int32_t Left, int32_t Width) const;
  // Left and width after typing Text: grows to both sides.
  void TimeEditBoundsFor(const std::string& Text, int32_t& Left, int32_t& Width) const;
  // Apply the edited text (a time that is no number changes nothing), then EditBoxOnExit.
  void EndUserEditsOTUName(const std::string& Text);
  void EndUserEditsTime(const std::string& Text);
  void EditBoxOnExit();
  virtual void SetOTUName(int32_t Index, const std::string& Name);
  virtual void SetBranchLength(int32_t Index, double Value);
  bool GetHilightOTUName(int32_t Index) const;
  void SetHilightOTUName(int32_t Index, bool Value);
  void SetCustomHilightColorOTUName(int32_t Index, bool Value, TGraphicsColor Color);
  const TEditBoxPlacement& LastEditBoxPlacement() const { return FEditPlacement; }

  // ==== compression, search, node queries (tree_queries.cpp) ====
  void ExpandCluster(int32_t Index);
  // New search or find-next over the tips' names; the number of matches,
  // -1 for an empty query or when no further match follows, 0 for none.
  int32_t SearchTipNames(const std::string& Query, bool Contains, bool HighlightAll, bool NewSearch,
                         int32_t& MatchIndex);
  int32_t SearchLabelledNodes(const std::string& Query, bool Contains, bool HighlightAll, bool NewSearch,
                              int32_t& MatchIndex);
  int32_t DoSearch(const TNodeDisplayInfoList& Infos, const std::string& Query, bool Contains, bool HighlightAll,
                   bool NewSearch, int32_t& MatchIndex);
  bool SearchGeneDup(int32_t& Ordinal, int32_t& FoundIndex, TSearchDirection Direction, bool GeneDup);
  int32_t GeneDupFocusedIndex(bool GeneDup) const;
  // The nearest common ancestor; -1 for an index outside the nodes. A node
  // with itself gives the node, a node with one of its descendants the
  // ancestor node.
  int32_t FindMRCA(int32_t Index1, int32_t Index2) const;
  int32_t FindMRCA(const std::string& Name1, const std::string& Name2) const;
  // Raises EZovaError "failed to find <name> in the tree".
  int32_t FindMRCA(const TStringList& Names) const;
  // The deepest node holding every listed node (repeats ignored); -1 when
  // the list is empty or names no node.
  int32_t FindMRCA(const TLongintList& Indices) const;
  // Raises EZovaError "missing taxa names for finding mrca".
  int32_t FindMRCA(const TCalibrationTime& Calibration) const;
  // First tip whose name equals Name ignoring ASCII case; -1 when none.
  int32_t FindNodeId(const std::string& Name) const;
  bool FindTwoExtantTaxa(int32_t NodeIndex, int32_t& Taxon1, int32_t& Taxon2) const;
  bool FindTwoExtantTaxaNames(int32_t NodeIndex, std::string& Name1, std::string& Name2) const;
  std::string GetNodeLabelForFocusedNode(bool UseTaxaNames) const;
  std::string GetOTUOrigionalName(int32_t Index) const;
  int32_t GetIndexOfName(const std::string& Name) const;
  int32_t GetIndexOfOrigionalName(const std::string& Name) const;
  std::string GetFocusedOTUName() const;
  std::string GetClusterName(int32_t Index) const;
  void SetClusterName(int32_t Index, const std::string& Name);
  std::string GetGroupName(int32_t Index) const;
  // Raises EZovaError for an index outside the nodes.
  void SetPrivateName(const std::string& Name, int32_t Index);
  int32_t FirstLeafNodeForAncestorWithoutPrivateName(int32_t Index) const;
  std::string GetCoords(int32_t Index) const;
  std::string GetCoordsLong(int32_t Index) const;
  std::string GetAncestorName(int32_t Index) const;
  int32_t GetAncestorNodeNumber(int32_t Index) const;
  void AutoNameInternalNodes();
  void ClearInternalNodeNames();
  std::string GetCharState(int32_t Index) const;
  void SetCharState(int32_t Index, const std::string& State);
  double SmallestPositiveBranchLength() const;
  // The tips below node Index nearest to it (furthest from it) along the
  // branches, ties within 1e-12 kept, in tree order; empty for a bad index.
  std::vector<TpNode> NearestTipNodes(int32_t Index) const;
  std::vector<TpNode> FurthestTipNodes(int32_t Index) const;
  double AvgEvolutionaryRate() const;
  bool FindEarliestAndLatestDates(std::string& Earliest, std::string& Latest) const;
  bool FindEarliestAndLatestDates(TDateTime& Earliest, TDateTime& Latest) const;
  // Puts the root on the branch above the named tip; true when it moved.
  bool RootOnTaxon(const std::string& Name);
  void SetDivergenceTime(const TCalibrationTime& Calibration);
  // With a node focused and a positive time, the time factor that gives the
  // focused node that time.
  virtual void DoSetDivergenceTime(double Time);
  void RemoveDivergenceTimeCalibration();
  void ClearCalibratedNodeMarkers();
  // Internal-node labels of the shown tree (the tree box keeps them in its
  // tree list; here they are not kept).
  virtual void SetInternalNodeLabel(int32_t /*Index*/, const std::string& /*Label*/) {}
  virtual void ClearInternalNodeLabels() {}
  TTaxaNamesSearch& TaxaNamesSearch() { return FTaxaNamesSearch; }

  // ==== focused node and branch views ====
  TNodeInfo& NodeInfo() const { return *FNodeInfo; }
  TBranchInfo& BranchInfo() const { return *FBranchInfo; }

  // ==== display settings as JSON, dumps (tree_session_props.cpp) ====
  // Adds the settings to Obj, one member each.
  virtual void GetSessionProperties(nlohmann::json& Obj) const;
  // Applies the members present with the expected JSON type; a member that
  // cannot be applied (an unknown style word) is skipped, the rest applied.
  // No redraw.
  virtual void SetSessionProperties(const nlohmann::json& Obj);
  // One line of compact JSON; false (with the reason in LastSettingsError)
  // when the file cannot be written.
  bool SaveSessionProperties(const std::string& FileName) const;
  // Nothing for a missing or blank file (true). A file that is no JSON
  // object is moved aside with a warning and false is returned.
  bool LoadSessionProperties(const std::string& FileName);
  const std::string& LastSettingsError() const { return FLastSettingsError; }
  TStringList DebugStrings() const;
  std::string StatsDebugString(int32_t Index) const;
  std::string DebugString(int32_t Index) const;
  TStringList DebugPositionStrings() const;
  std::string DebugPositionString(int32_t Index) const;
  TStringList DebugFontStrings() const;
  std::string DebugFontStr() const;

  // ==== files and tables (tree_export.cpp) ====
  // The whole drawing as SVG, 4 x W by 4 x H. Raises EFileError when the file
  // cannot be created or written (no file is left then); true otherwise.
  bool SaveToSVG(const std::string& FileName);
  // Refused: "Unable to save as .emf file"; false, nothing written.
  bool SaveToEMF(const std::string& FileName);
  void MakeMetafile() {}
  void SaveToEnhMetafile(const std::string& /*FileName*/) {}
  // "AncId, Desc1, Desc2[, Branch Length 1, Branch Length 2]" and one line
  // per internal node, the root last.
  TStringList WriteTreeInTableFormat() const;

 protected:
  // ---- the window (headless defaults) ----
  // The offscreen picture is re-created at the client size.
  virtual void ReloadOffscreen() {}
  virtual bool ControlVisible() const { return true; }
  virtual int32_t ScreenWorkAreaWidth() const { return 32767; }
  virtual void SetControlWidth(int32_t /*Width*/) {}
  // The in-place edit box (the window's): shown at a placement, hidden
  // (which ends the edit), whether shown.
  virtual void InitEditBox(bool /*ForTime*/) {}
  virtual void ShowEditBox(const TEditBoxPlacement& /*Placement*/) {}
  virtual void HideEditBox() {}
  virtual bool EditBoxVisible() const { return false; }
  // The scaling of the screen the focus mark is drawn on.
  virtual double ScreenScalingFactor() const { return 1.0; }
  // A label failed while drawing; called at most once per drawing pass, after
  // it, and once per tree. Headless: a message box through the platform.
  virtual void ReportDrawingError(const std::string& Msg);

  // Screen pixels per inch used by the equal-branch layout.
  virtual int32_t ScreenPixelsPerInch() const { return 96; }

  // Shared drawing helpers.
  TPoint ToClient(int32_t X, int32_t Y) const { return BoxToClient(TPoint{X, Y}); }
  void DrawLine(TPoint A, TPoint B);
  void ReportProgress(int32_t Percent);
  TNodeAttrib* AttribOfIndex(int32_t Index) const;
  // The width an attribute's lines are drawn with: dashed and dotted lines
  // are always one unit wide (the attribute keeps the width it was given).
  static int32_t DrawnWidth(const TNodeAttrib& A) { return A.GetLineStyle() == psSolid ? A.GetLineWidth() : 1; }

  // State (see the header paragraph, the topic files and the records of
  // tree_drawing_state.h). The tree:
  int32_t FNoOfOTUs = 0;
  std::vector<TNode> FNodeStore;
  std::vector<TpNode> FNode;  // FNode[i] is node i (slot 0 unused)
  TpNode FRoot = nullptr;
  bool FTreeLoaded = false;
  double FTotalBranchLength = 0.0;
  TTreeboxType FTreeboxType;
  bool FIsSE = false;
  bool FIsStats = false;
  bool FIsTimes = false;
  TTreeStyle FTreeStyle = tsTraditional;

  // How it is shown and laid out:
  TTreeDisplayChoices FDisplay;
  TTreeFonts FFonts;
  TTreeLayoutState FLayout;
  std::unique_ptr<TDistanceMatrix> FDistanceMatrix;
  TTreeDisplaySettingsCache FSettingsCache;
  TTaxaNamesSearch FTaxaNamesSearch;

  // Where and how it is drawn:
  std::unique_ptr<TAbstractTreeRenderer> FRenderers[4];
  TAbstractTreeRenderer* FRenderer = nullptr;
  TTreeDrawingTarget FDrawingTarget = tdtCanvas;
  TTreeCanvas FOwnCanvas;
  TTreeCanvas* FCanvas = &FOwnCanvas;
  TTreePassState FPass;

  TEstimatingTextMeasurer FOwnMeasurer;
  ITextMeasurer* FMeasurer = &FOwnMeasurer;

  TEditBoxPlacement FEditPlacement;
  std::unique_ptr<TNodeInfo> FNodeInfo;
  std::unique_ptr<TBranchInfo> FBranchInfo;

 private:
  // Written by the drawing alone; callers read them through the accessors.
  bool FBranchFocused = false;
  int32_t FDataCoverageDecimals = 0;
  TGraphicsColor FDefaultHilightColor = 0xFF0000;
  TTreePen FEdgePen;
  int32_t FFocusedIndex = 0;
  int32_t FFocusedTimeIndex = 0;
  bool FHideOverlappingDivTimes = true;
  bool FIsDoingCalibrations = false;
  mutable std::string FLastSettingsError;
  int32_t FLeftMargin = 0;
  TTreePen FMarkerPen;
  bool FNodeFocused = false;
  TTreeBrush FOpenBrush;
  bool FShowCalibrationTimes = false;
  bool FTimeFocused = false;
  int32_t FTopMargin = 0;
  TTreeBrush FBoxFillBrush;
  // Topic helpers.
  void ClearHiddenFromRoot();
  void PlaceTraditionalX();
  void PlaceEqualLengthX();
  void PlaceLeafSlotX();
  void PlaceRectangularY();
  void PlaceSlantedY();
  void StraightenCompressedNodes();
  void AdjustCurves();
  void CollapseZeroLengthBranches();
  void SetTraditionalLeafSlots();
  void SetClusterSpans();
  void SetLeafSlots();
  void SetCircleLayout();
  void SetRadiationLayout();
  void SetTreeSizeRadial();
  void SetTreeSizeTraditional(int32_t& W, int32_t& Hh);
  void PropagateAttributes();
  void SetCaptionX();
  void SetCaptionY();
  void AlignCaptions();
  void MeasureNodeNames(TpNode Node, const TNodeAttrib& A);
  void DrawBranchNode(TpNode Node);
  void SwitchToEnclosingPen(TpNode Node, bool Curved);
  void RestoreNodeAttrib(TpNode Node);
  void DrawRootStub(TpNode Node);
  // The two ends of the curve a curved branch is drawn along.
  void CurveEnds(TpNode Node, TpNode& S, TpNode& E) const;
  // Caption, picture, name and cluster shape of a traditional branch; false
  // for a hidden node, which draws nothing more.
  bool DrawBranchHead(TpNode Node);
  void DrawOneMarker(int32_t X, int32_t Y, TNodeMarkerShape Shape, int32_t H, const TTreePen& Pen, bool Radial,
                     double Angle);
  void DrawOTUNameInner(TpNode Node);
  void DrawLabelText(const TPoint& ClientPoint, const std::string& Text);
  // The box rectangle Text takes at BoxPoint in the canvas font.
  TRect LabelRect(const TPoint& BoxPoint, const std::string& Text) const;
  // Draws Text at BoxPoint (box coordinates) and records it as written.
  void WriteLabel(const TPoint& BoxPoint, const std::string& Text);
  bool SkipInnerLabel(TpNode Node) const;
  // Focus helpers (tree_focus.cpp).
  bool SkipsForNodeHit(TpNode Node) const;
  bool SkipsForBranchHit(TpNode Node) const;
  bool BranchHit(TpNode Node, int32_t BX, int32_t BY) const;
  // The first node from index First on, in index order, that Hit accepts at
  // the box point of client point (X, Y); 0 without a tree or a hit.
  int32_t FirstNodeHitAt(int32_t X, int32_t Y, int32_t First,
                         const std::function<bool(TpNode, int32_t BX, int32_t BY)>& Hit) const;
  void DrawFocusedNode(TpNode Node, int32_t C);
  void DrawFocusedBranch(TpNode Node, int32_t C);
  void DrawFocusBand(TPoint A, TPoint E, int32_t C, TpNode Node);
  void NotifyFocusChange();
  // Editing helpers (tree_editing.cpp).
  int32_t LabelLeft(TpNode Node, const TNodeAttrib& A) const;
  // Tips near and far (tree_queries.cpp).
  std::vector<TpNode> ExtremeTipNodes(int32_t Index, bool Nearest) const;
  void ClearNameHighlights();
  // Rooting helpers (tree_rooting.cpp).
  void MirrorTree();
  void RecomputeAfterReroot();
};

// The y of the curved branch from S to E at x, in tree coordinates: the
// two elliptic arcs the curved branch style draws (E is right of S).
double CurvedBranchY(TPoint S, TPoint E, double X);

}  // namespace zova
