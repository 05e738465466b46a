#pragma once
// The workflow graph that the editor draws: typed nodes (inputs, a folder to
// iterate over, analyses and aligners, outputs) whose output pins are wired
// to input pins of the same class on other nodes, without cycles. The node
// list owns the nodes, numbers them 1..n, sorts them (folder iterators,
// other inputs, operations, outputs, each by name), lays new ones out, and
// carries the mouse editing (moving, wiring, closing) in panel pixels; the
// editor window only paints what the list holds and forwards the mouse.
//
// An operation node keeps the analysis it runs in its process pack: the
// process types from the catalogue and the chosen settings as name=value
// lines, the one form in which they reach the workflow's elements.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/process_pack.h"
#include "common/analysis_kinds.h"
#include "common/string_list.h"
#include "common/token_codes.h"
#include "links/options_grid_model.h"
#include "platform/reports_progress.h"
#include "workflow/workflow_interfaces.h"

namespace zova {

class TGuiNodeList;
class TGuiWorkflowNode;
class TOptionsGridModel;
class TWorkflowElement;

struct TWfPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TWfPoint&) const = default;
};

struct TWfRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool operator==(const TWfRect&) const = default;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
};

// True strictly inside: every edge is outside.
bool PointInRect(const TWfRect& R, int32_t X, int32_t Y);

enum TPinKind : uint8_t { pkInput, pkOutput };
// The class of data a pin carries; links join pins of one class only.
enum class TPinClass : uint8_t { Tree, Alignment, Calibrations, Groups, DistMatrix, Spreadsheet };

class TNodePin {
 public:
  TNodePin(TGuiWorkflowNode& ANode, TPinKind AKind, TPinClass AClass);
  // Unlinks itself first, so the partner loses its link.
  ~TNodePin();
  TNodePin(const TNodePin&) = delete;
  TNodePin& operator=(const TNodePin&) = delete;

  TGuiWorkflowNode& Node;
  const TPinKind Kind;
  const TPinClass PinClass;
  TNodePin* ConnectedPin = nullptr;
  TWfPoint Location;
  bool IsDragPin = false;
  TWfPoint DragPoint{-1, -1};

  // RGB of the pin's wires.
  uint32_t GetPenColor() const;
  // This output pin may be linked to Other, an input of the same class on
  // another node, without closing a cycle.
  bool CanConnect(const TNodePin* Other) const;
  // Null unlinks; a pin that CanConnect is linked both ways (dropping both
  // old partners); anything else changes nothing.
  void SetConnect(TNodePin* Pin);
  void SetIsDragPin(bool Value, TWfPoint Point);
};

class TGuiWorkflowNode {
 public:
  static constexpr int32_t NodeWidth = 200;
  static constexpr int32_t NodeHeight = 125;

  // Knows its list; the list takes it with Add once it is fully made, so a
  // node whose construction failed is never in a list.
  TGuiWorkflowNode(TGuiNodeList& ANodeList, std::string AName, std::string AIconFile,
                   std::vector<std::string> AProcessTypes);
  virtual ~TGuiWorkflowNode();
  TGuiWorkflowNode(const TGuiWorkflowNode&) = delete;
  TGuiWorkflowNode& operator=(const TGuiWorkflowNode&) = delete;

  std::vector<std::unique_ptr<TNodePin>> InputPins, OutputPins;
  std::string Name;
  std::string IconFile;
  TGuiNodeList* NodeList;
  TNodePin* DragPin = nullptr;
  TWfPoint MousePoint;
  std::vector<std::string> ProcessTypes;
  bool Destroying = false;
  TWfRect Rect;
  int32_t TitleBarHeight = 20;
  bool ClosePressed = false;
  int32_t NodeIndex = -1;
  TWorkflowElement* Element = nullptr;

  int32_t GetNodeIndex() const { return NodeIndex; }
  void SetNodeIndex(int32_t Value) { NodeIndex = Value; }
  TSnTokenCode GetSequenceDataType() const;
  TNodePin* GetInputPin(int32_t Index) const;
  TNodePin* GetOutputPin(int32_t Index) const;
  int32_t GetInputCount() const { return static_cast<int32_t>(InputPins.size()); }
  int32_t GetOutputCount() const { return static_cast<int32_t>(OutputPins.size()); }
  int32_t GetConnectedInputCount() const;
  int32_t GetConnectedOutputCount() const;
  int32_t NumOpenInputConnections() const { return GetInputCount() - GetConnectedInputCount(); }
  int32_t NumOpenOutputConnections() const { return GetOutputCount() - GetConnectedOutputCount(); }
  bool HasProcessType(TProcessType t) const;
  bool HasAnyProcessType(const TProcessTypesSet& Set) const;
  bool HasProcessTypeName(const std::string& Name) const;
  bool AutoConnectTo(TGuiWorkflowNode& Other);
  // NodeIndex of the partner of every linked input pin, in pin order.
  std::vector<int32_t> GetInputNodeIds() const;
  std::string GetInputNodeIdsDevString() const;
  std::string DevToString() const;

  virtual std::string GetInfo() const;
  virtual std::string GetTitleString() const { return Name; }
  virtual bool DisplayData();
  void Changed();
  void Update();

  // ---- Geometry and mouse ----
  TWfRect CloseRect() const;
  TNodePin* PinFromPoint(int32_t X, int32_t Y, TPinKind Kind) const;
  void MoveTo(int32_t X, int32_t Y);
  virtual void Align();
  bool MouseOver(int32_t X, int32_t Y) const;
  virtual void MouseDown(int32_t X, int32_t Y);
  virtual void MouseDrag(int32_t X, int32_t Y);
  // True when the release closed the node: it is destroyed, and nothing of
  // it may be touched any more.
  virtual bool MouseUp(int32_t X, int32_t Y);

 protected:
  void InitNodePins();
  // Places the box at (ALeft, ATop) on the grid with its pins.
  void AlignAt(int32_t ALeft, int32_t ATop);
};

// A node with a clickable strip at its bottom; its action is the editor's.
class TGuiControlNode : public TGuiWorkflowNode {
 public:
  using TGuiWorkflowNode::TGuiWorkflowNode;
  TWfRect ControlRect;
  bool ControlPressed = false;
  virtual std::string GetControlCaptionString() const { return {}; }
  // The strip as the node's current box places it.
  TWfRect ComputeControlRect() const;
  void Align() override;
  void MouseDown(int32_t X, int32_t Y) override;
  void MouseDrag(int32_t X, int32_t Y) override;
  bool MouseUp(int32_t X, int32_t Y) override;
};

class TGuiInputBaseNode : public TGuiControlNode, public IIsWorkflowStartNode {
 public:
  using TGuiControlNode::TGuiControlNode;
  std::string GetControlCaptionString() const override;
  bool DisplayData() override;
};

class TGuiInputNode : public TGuiInputBaseNode {
 public:
  using TGuiInputBaseNode::TGuiInputBaseNode;
  std::string FileName;
  void SetFileName(const std::string& Value) { FileName = Value; }
  std::string GetInfo() const override;
  std::string GetTitleString() const override;
  virtual std::string GetFileDlgFilter() const { return "All Files|*.*|Text files|*.txt"; }
};

class TGuiCalibrationsNode final : public TGuiInputNode {
 public:
  using TGuiInputNode::TGuiInputNode;
  std::string GetFileDlgFilter() const override {
    return "All Files|*.*|Text files|*.txt|Calibrations Files|*.calibrations";
  }
};

class TGuiTaxaGroupsNode final : public TGuiInputNode {
 public:
  using TGuiInputNode::TGuiInputNode;
  std::string GetFileDlgFilter() const override { return "All Files|*.*|Text files|*.txt|Groups files|*.groups"; }
};

// Every file of a folder, one iteration each.
class TGuiInputIteratorNode final : public TGuiInputBaseNode, public IHasIterationCount {
 public:
  using TGuiInputBaseNode::TGuiInputBaseNode;
  std::string TargetDirectory;
  std::vector<std::string> FileList;
  void SetTargetDirectory(const std::string& Directory);
  // Raises "directory not found: <dir>"; the full path of every file below
  // the folder, sorted by path so runs are repeatable. True when any was found.
  bool LoadFileList();
  int32_t NumIterations() const override { return static_cast<int32_t>(FileList.size()); }
};

class TGuiOutputNode final : public TGuiControlNode, public IIsWorkflowResultsNode {
 public:
  using TGuiControlNode::TGuiControlNode;
  std::string OutputFileName;
  // The chosen file; the node takes its bare name (at most 30 characters).
  void SetOutputFileName(const std::string& Value);
  std::string GetInfo() const override;
  std::string GetControlCaptionString() const override;
  std::string GetResultsTypeName() const { return Name; }
};

class TGuiOperationNode : public TGuiControlNode, public IReportsProgress {
 public:
  // Fills the pack from the process types; raises "workflow compute node is
  // missing required process types" or "failed to add process type to
  // workflow compute node: <name>".
  TGuiOperationNode(TGuiNodeList& ANodeList, std::string AName, std::string AIconFile,
                    std::vector<std::string> AProcessTypes);
  ~TGuiOperationNode() override;

  bool IsCancelled = false;
  int32_t Progress = 0;
  static constexpr int32_t ProgressBarHeight = 10;
  TProcessPack ProcessPack;
  std::function<void(const std::string& Name, const std::string& Value)> OnStatus;
  // Repaints the node's progress bar.
  std::function<void(TGuiOperationNode& Node)> OnProgressChanged;

  void UpdateProcessPack();
  const TStringList& GetSettingsStrings() const { return ProcessPack.Settings; }
  void SetIsCancelled(bool Value) { IsCancelled = Value; }
  std::string GetInfo() const override;
  // The progress bar's place: (Left + 3, Bottom - 13), 194 by 10.
  TWfRect ProgressBarRect() const;
  // Copies the chosen options into the pack's settings list.
  virtual void FinalizeSettings() = 0;

  // IReportsProgress
  bool ProgressCheckCancel(int32_t P) override;
  bool ProgressAndStatusCheckCancel(int32_t P, const std::string& AType, const std::string& AInfo) override;
  bool ProgressAndStatusInfoCheckCancel(int32_t P, const std::string& AInfo) override;
  void UpdatePercentProgress(int32_t P) override { SetProgress(P); }
  void SetProgress(int32_t P) override;
};

// One of the program's analyses; its options dialog is prepared by running
// the pack while options are only collected, and its choices are saved
// into the pack by FinalizeSettings.
class TGuiComputeNode final : public TGuiOperationNode, public IHasDefaultOptions {
 public:
  using TGuiOperationNode::TGuiOperationNode;
  ~TGuiComputeNode() override;
  std::string GetInfo() const override;
  // Always only collects options, whatever mode the main window is in, so a
  // node never runs its analysis when it is made.
  void GetDefaultOptions() override;
  void FinalizeSettings() override;
  // The descriptor that holds the prepared options dialog; null before.
  TAnalysisInfo* OptionsInfo() const { return ProcessPack.AnalysisInfo; }
};

// An alignment by ClustalW or MUSCLE; its options are the aligner's grid.
class TGuiAlignmentNode final : public TGuiOperationNode, public IHasDefaultOptions {
 public:
  using TGuiOperationNode::TGuiOperationNode;
  ~TGuiAlignmentNode() override;
  std::string FileName;
  void SetFileName(const std::string& Value) { FileName = Value; }
  std::string GetInfo() const override;
  std::string GetTitleString() const override;
  // Raises "unrecognized alignment method" without ppClustalW or ppMuscle.
  void GetDefaultOptions() override;
  void FinalizeSettings() override;
  TOptionsGridModel* AppOptions() const { return FAppOptions.get(); }
  // The same options for a grid that shows and edits them: a grid the
  // editor still holds never outlives them.
  std::shared_ptr<TOptionsGridModel> SharedAppOptions() const { return FAppOptions; }

 private:
  std::shared_ptr<TOptionsGridModel> FAppOptions;
};

// Sort order: folder iterators, other inputs, operations, outputs; by name
// (ASCII, any case) within each. Negative puts A first.
int32_t CompareWorkflowNodes(const TGuiWorkflowNode& A, const TGuiWorkflowNode& B);

class TGuiNodeList {
 public:
  TGuiNodeList();
  ~TGuiNodeList();
  TGuiNodeList(const TGuiNodeList&) = delete;
  TGuiNodeList& operator=(const TGuiNodeList&) = delete;

  TWfPoint NextPosition{0, 0};
  TSnTokenCode SequenceDataType = snNoToken;
  bool IsCoding = false;
  TGuiWorkflowNode* LastClickedNode = nullptr;
  TGuiWorkflowNode* MouseOverNode = nullptr;
  TGuiWorkflowNode* CapturedNode = nullptr;
  int32_t Width = 0, Height = 0;
  std::function<void(TGuiNodeList&)> OnChange, OnUpdate, OnNodeClicked;
  // The strip of a control node was clicked (press and release inside it).
  std::function<void(TGuiControlNode&)> OnControlAction;
  // Set while a workflow made from the list runs: its steps report to the
  // nodes, so no node may go away (Remove and Clear do nothing).
  bool Frozen = false;

  int32_t GetCount() const { return static_cast<int32_t>(FItems.size()); }
  TGuiWorkflowNode* GetNode(int32_t Index) const;
  const std::vector<std::unique_ptr<TGuiWorkflowNode>>& Items() const { return FItems; }
  // Takes the node; numbers it and places it on the staircase of new nodes.
  void Add(std::unique_ptr<TGuiWorkflowNode> Node);
  // Removes and destroys Node and renumbers the rest.
  void Remove(TGuiWorkflowNode* Node);
  void Clear();
  bool Contains(const TGuiWorkflowNode* Node) const { return IndexOfNode(Node) >= 0; }
  int32_t IndexOfNode(const TGuiWorkflowNode* Node) const;
  void Sort();
  void Renumber();
  void SetLastClickedNode(int32_t Index);
  void SetSequenceDataType(TSnTokenCode Value) { SequenceDataType = Value; }
  bool IsIteratorWorkflow() const;
  void FinalizeSettings();
  std::string ToDevString() const;
  void Changed();
  void Update();
  void Resize(int32_t AWidth, int32_t AHeight);
  void Align();
  // Brings Node to the end of the list (painted on top), numbers unchanged.
  void BringToFront(TGuiWorkflowNode* Node);

  bool MouseOver(int32_t X, int32_t Y);
  void MouseDown(int32_t X, int32_t Y);
  void MouseDrag(int32_t X, int32_t Y);
  void MouseUp(int32_t X, int32_t Y);

 private:
  friend class TGuiWorkflowNode;
  // Forgets a node that is going away (selection, hover, capture).
  void Forget(const TGuiWorkflowNode* Node);
  std::vector<std::unique_ptr<TGuiWorkflowNode>> FItems;
};

}  // namespace zova
