/*
 * Models the workflow panel: nodes with typed pins, the links between them, and the list that owns
 * the nodes and passes mouse input on. A link is two pins pointing at each other through
 * ConnectedPin, so code that makes or breaks one must write both sides. The list gives a press to
 * the frontmost node under the mouse and holds it in CapturedNode until release. Changes travel
 * from pin to node to list and leave through OnChange and OnUpdate. Operation nodes also carry a
 * ProcessPack, which FinalizeSettings fills from their options.
 */
#include "workflow/workflow_nodes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "analysis/analysis_info.h"
#include "analysis/analysis_kinds_text.h"
#include "analysis/analysis_prefs.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "common/zova_switches.h"
#include "links/app_options_files.h"
#include "links/options_grid_model.h"
#include "analysis/zao_file.h"
#include "workflow/workflow_elements.h"
#include "workflow/workflow_layout.h"

namespace zova {

// The edges do not count as inside: for a box from 10 to 20, x = 10 misses and x = 11 hits.
bool PointInRect(const TWfRect& R, int32_t X, int32_t Y) {
  return R.Left < X && X < R.Right && R.Top < Y && Y < R.Bottom;
}

namespace {

// The reach is a circle with its rim left out: an offset of (6, 8) is exactly 10 away and misses,
// (6, 7) hits.
bool Near(TWfPoint P, int32_t X, int32_t Y) {
  const double dx = P.X - X, dy = P.Y - Y;
  return std::sqrt(dx * dx + dy * dy) < 10.0;
}

// True when Target can be reached from From along output links.
bool Reaches(const TGuiWorkflowNode& From, const TGuiWorkflowNode& Target, std::vector<const TGuiWorkflowNode*>& Seen) {
  if (&From == &Target) return true;
  // Seen is shared by the whole search, so a node reached by several routes is walked once and the
  // recursion ends.
  if (std::find(Seen.begin(), Seen.end(), &From) != Seen.end()) return false;
  Seen.push_back(&From);
  for (const auto& Pin : From.OutputPins)
    if (Pin->ConnectedPin && Reaches(Pin->ConnectedPin->Node, Target, Seen)) return true;
  return false;
}

}  // namespace

// ---- Pins ----

TNodePin::TNodePin(TGuiWorkflowNode& ANode, TPinKind AKind, TPinClass AClass)
    : Node(ANode), Kind(AKind), PinClass(AClass) {}

// The partner's pointer back to this pin is cleared here, or it would dangle. The partner's node
// reports the change unless it is being destroyed as well.
TNodePin::~TNodePin() {
  if (ConnectedPin) {
    TGuiWorkflowNode& Partner = ConnectedPin->Node;
    ConnectedPin->ConnectedPin = nullptr;
    ConnectedPin = nullptr;
    if (!Partner.Destroying) Partner.Changed();
  }
}

uint32_t TNodePin::GetPenColor() const { return PinClassColor(PinClass); }

bool TNodePin::CanConnect(const TNodePin* Other) const {
  // The test is one-sided: it must be called on the output pin with the input pin as argument. An
  // input that is already linked is still accepted, since SetConnect takes the old link away.
  if (!Other || Kind != pkOutput || Other->Kind != pkInput) return false;
  if (&Other->Node == &Node || Other->PinClass != PinClass) return false;
  std::vector<const TGuiWorkflowNode*> Seen;
  // Data would flow from Node to Other's node, so the link is refused if Other's node already
  // leads back to Node. That keeps the graph free of cycles.
  return !Reaches(Other->Node, Node, Seen);
}

// Null unlinks the pin. A pin that CanConnect refuses leaves the existing link as it was and
// raises no notification.
void TNodePin::SetConnect(TNodePin* Pin) {
  if (!Pin) {
    if (ConnectedPin) ConnectedPin->ConnectedPin = nullptr;
    ConnectedPin = nullptr;
    Node.Changed();
  } else if (CanConnect(Pin)) {
    // Both pins may have partners already. Those are released first, while the old pointers can
    // still be followed, so that a pin has one partner at most.
    if (ConnectedPin) ConnectedPin->ConnectedPin = nullptr;
    if (Pin->ConnectedPin) Pin->ConnectedPin->ConnectedPin = nullptr;
    ConnectedPin = Pin;
    Pin->ConnectedPin = this;
    Node.Changed();
  } else {
    return;
  }
  Node.Update();
}

void TNodePin::SetIsDragPin(bool Value, TWfPoint Point) {
  IsDragPin = Value;
  DragPoint = Point;
}

// ---- Nodes ----

TGuiWorkflowNode::TGuiWorkflowNode(TGuiNodeList& ANodeList, std::string AName, std::string AIconFile,
                                   std::vector<std::string> AProcessTypes)
    : Name(std::move(AName)), IconFile(std::move(AIconFile)), NodeList(&ANodeList),
      ProcessTypes(std::move(AProcessTypes)) {
  // The pins depend on ProcessTypes, which the initialiser list has filled by now.
  InitNodePins();
}

TGuiWorkflowNode::~TGuiWorkflowNode() {
  // Set before the pins go, so that a Changed or Update call on this node during the teardown does
  // not reach the list.
  Destroying = true;
  OutputPins.clear();
  InputPins.clear();
}

void TGuiWorkflowNode::InitNodePins() {
  // Existing pins are destroyed first, and their links with them.
  InputPins.clear();
  OutputPins.clear();
  // The order of the rows is the order of the pins, and so decides both the index given to
  // GetInputPin and the position from top to bottom in AlignAt.
  const std::pair<TProcessTypesSet, TPinClass> Inputs[] = {
      {ProcessTypesThatRequireSequenceAlignment(), TPinClass::Alignment},
      {ProcessTypesThatRequireATree(), TPinClass::Tree},
      {ProcessTypesThatRequireGroups(), TPinClass::Groups},
      {ProcessTypesThatUseDistanceMatrix(), TPinClass::DistMatrix},
      {ProcessTypesThatUseCalibrations(), TPinClass::Calibrations}};
  const std::pair<TProcessTypesSet, TPinClass> Outputs[] = {
      {ProcessTypesThatProduceATree(), TPinClass::Tree},
      {ProcessTypesThatProduceSequenceAlignment(), TPinClass::Alignment},
      {ProcessTypesThatProduceGroups(), TPinClass::Groups},
      {ProcessTypesThatProduceADistanceMatrix(), TPinClass::DistMatrix},
      {ProcessTypesThatProduceCalibrations(), TPinClass::Calibrations},
      {ProcessTypesThatProduceASpreadsheet(), TPinClass::Spreadsheet}};
  // One pin is made per row however many of the node's process types fall in the set, so a node
  // has no two inputs of one class.
  for (const auto& [Set, Class] : Inputs)
    if (HasAnyProcessType(Set)) InputPins.push_back(std::make_unique<TNodePin>(*this, pkInput, Class));
  for (const auto& [Set, Class] : Outputs)
    if (HasAnyProcessType(Set)) OutputPins.push_back(std::make_unique<TNodePin>(*this, pkOutput, Class));
}

TSnTokenCode TGuiWorkflowNode::GetSequenceDataType() const { return NodeList ? NodeList->SequenceDataType : snNoToken; }

TNodePin* TGuiWorkflowNode::GetInputPin(int32_t Index) const {
  return Index >= 0 && Index < GetInputCount() ? InputPins[static_cast<size_t>(Index)].get() : nullptr;
}

TNodePin* TGuiWorkflowNode::GetOutputPin(int32_t Index) const {
  return Index >= 0 && Index < GetOutputCount() ? OutputPins[static_cast<size_t>(Index)].get() : nullptr;
}

int32_t TGuiWorkflowNode::GetConnectedInputCount() const {
  return static_cast<int32_t>(std::count_if(InputPins.begin(), InputPins.end(), [](auto& P) { return P->ConnectedPin; }));
}

int32_t TGuiWorkflowNode::GetConnectedOutputCount() const {
  return static_cast<int32_t>(
      std::count_if(OutputPins.begin(), OutputPins.end(), [](auto& P) { return P->ConnectedPin; }));
}

bool TGuiWorkflowNode::HasProcessType(TProcessType t) const {
  for (const std::string& Name : ProcessTypes) {
    TProcessType Member;
    // A name that does not convert to a TProcessType is passed over, not reported.
    if (TryProcessTypeFromName(Name, Member, true) && Member == t) return true;
  }
  return false;
}

bool TGuiWorkflowNode::HasAnyProcessType(const TProcessTypesSet& Set) const {
  for (const std::string& Name : ProcessTypes) {
    TProcessType Member;
    if (TryProcessTypeFromName(Name, Member, true) && Set.Contains(Member)) return true;
  }
  return false;
}

bool TGuiWorkflowNode::HasProcessTypeName(const std::string& Name) const {
  // Compares the names as text, so it also works for a name that has no TProcessType value.
  return std::any_of(ProcessTypes.begin(), ProcessTypes.end(), [&](const std::string& P) { return SameText(P, Name); });
}

bool TGuiWorkflowNode::AutoConnectTo(TGuiWorkflowNode& Other) {
  if (OutputPins.empty() || Other.InputPins.empty()) return false;
  bool Linked = false;
  for (auto& Out : OutputPins)
    for (auto& In : Other.InputPins)
      if (Out->CanConnect(In.get())) {
        // Each output takes the first input that accepts it. An input that another node already
        // feeds is not skipped: its earlier link is replaced.
        Out->SetConnect(nullptr);
        Out->SetConnect(In.get());
        Linked = true;
        break;
      }
  return Linked;
}

std::vector<int32_t> TGuiWorkflowNode::GetInputNodeIds() const {
  std::vector<int32_t> Ids;
  // The ids follow the order of the pins, not of the numbers, and a node that feeds two inputs
  // appears twice.
  for (const auto& Pin : InputPins)
    if (Pin->ConnectedPin) Ids.push_back(Pin->ConnectedPin->Node.NodeIndex);
  return Ids;
}

std::string TGuiWorkflowNode::GetInputNodeIdsDevString() const {
  std::string Ids;
  // Every id brings a trailing blank, which Trim removes: inputs 1 and 3 give "{1 3}", no inputs
  // give "{}".
  for (int32_t Id : GetInputNodeIds()) Ids += std::to_string(Id) + " ";
  return "{" + Trim(Ids) + "}";
}

std::string TGuiWorkflowNode::DevToString() const {
  return fmt::format("{}. {} {}", NodeIndex, Name, GetInputNodeIdsDevString());
}

std::string TGuiWorkflowNode::GetInfo() const {
  return fmt::format("{}: {}/{} inputs, {}/{} outputs", Name, GetConnectedInputCount(), GetInputCount(),
                     GetConnectedOutputCount(), GetOutputCount());
}

bool TGuiWorkflowNode::DisplayData() { return Element && Element->HasDisplayData() && Element->DisplayData(); }

void TGuiWorkflowNode::Changed() {
  if (NodeList && !Destroying) NodeList->Changed();
}

void TGuiWorkflowNode::Update() {
  // A node knows its list from construction on, before Add has stored it; the Contains test holds
  // back updates until then.
  if (NodeList && !Destroying && NodeList->Contains(this)) NodeList->Update();
}

TWfRect TGuiWorkflowNode::CloseRect() const {
  // A square in the title bar's right corner, 3 pixels in from the edges, with sides of
  // TitleBarHeight - 6.
  return {Rect.Right - TitleBarHeight + 3, Rect.Top + 3, Rect.Right - 3, Rect.Top + TitleBarHeight - 3};
}

TNodePin* TGuiWorkflowNode::PinFromPoint(int32_t X, int32_t Y, TPinKind Kind) const {
  if (Kind == pkOutput) {
    for (const auto& Pin : OutputPins) {
      // A linked output is grabbed at the far end of its wire, on the partner's socket, so a wire
      // can be pulled off there. An unlinked one is grabbed at its own plug.
      const TWfPoint At = Pin->ConnectedPin ? Pin->ConnectedPin->Location : Pin->Location;
      if (Near(At, X, Y)) return Pin.get();
    }
    return nullptr;
  }
  for (const auto& Pin : InputPins)
    if (Near(Pin->Location, X, Y)) return Pin.get();
  return nullptr;
}

void TGuiWorkflowNode::AlignAt(int32_t ALeft, int32_t ATop) {
  // Snaps down to the 10-pixel grid and stops at the panel's edge: 37 becomes 30 and -25 becomes
  // 0.
  const int32_t L = std::max(0, (ALeft / 10) * 10), T = std::max(0, (ATop / 10) * 10);
  const auto n = static_cast<int32_t>(InputPins.size()), m = static_cast<int32_t>(OutputPins.size());
  // The n pins divide the height into n + 1 gaps, so two pins sit at about one third and two
  // thirds. They are placed even when the box stays put, because Add sets Rect beforehand and
  // relies on this for the pins.
  for (int32_t i = 0; i < n; ++i)
    InputPins[static_cast<size_t>(i)]->Location = {L - 10, T + (NodeHeight / (n + 1)) * (i + 1)};
  for (int32_t i = 0; i < m; ++i)
    OutputPins[static_cast<size_t>(i)]->Location = {L + NodeWidth + 10, T + (NodeHeight / (m + 1)) * (i + 1)};
  const TWfRect Box{L, T, L + NodeWidth, T + NodeHeight};
  if (Box != Rect) {
    Rect = Box;
    Changed();
  }
}

void TGuiWorkflowNode::Align() { AlignAt(Rect.Left, Rect.Top); }

void TGuiWorkflowNode::MoveTo(int32_t X, int32_t Y) {
  // (X, Y) is where the mouse holds the node: 100 pixels right of its left edge and a third of the
  // title bar down. X = 247 gives a left edge of 140.
  const int32_t TargetLeft = ((X - 100) / 10) * 10;
  const int32_t TargetTop = Y - TitleBarHeight / 3;
  // Mouse moves within the same grid cell end here and cause no notification.
  if (TargetLeft == Rect.Left && (TargetTop / 10) * 10 == Rect.Top) return;
  AlignAt(TargetLeft, TargetTop);
  Align();
}

bool TGuiWorkflowNode::MouseOver(int32_t X, int32_t Y) const {
  // Input sockets do not count, but an output does, and a linked output lies at the other node's
  // socket, possibly far from this box.
  return PointInRect(Rect, X, Y) || PinFromPoint(X, Y, pkOutput) != nullptr;
}

void TGuiWorkflowNode::MouseDown(int32_t X, int32_t Y) {
  if (NodeList) NodeList->BringToFront(this);
  // The close button goes before the pins: a press on it starts no wire and no move.
  ClosePressed = PointInRect(CloseRect(), X, Y);
  if (ClosePressed) {
    Changed();
    return;
  }
  MousePoint = {X, Y};
  DragPin = PinFromPoint(X, Y, pkOutput);
  if (DragPin) DragPin->SetIsDragPin(true, {X, Y});
}

void TGuiWorkflowNode::MouseDrag(int32_t X, int32_t Y) {
  if (ClosePressed) return;
  // Without a pin in hand the drag moves the node; with one, the node stays and the loose wire end
  // follows the mouse.
  if (!DragPin) {
    MoveTo(X, Y);
    return;
  }
  MousePoint = {X, Y};
  DragPin->DragPoint = {X, Y};
  Changed();
}

bool TGuiWorkflowNode::MouseUp(int32_t X, int32_t Y) {
  if (ClosePressed) {
    ClosePressed = false;
    Changed();
    // The node closes only if the button is also released over the close box; sliding off it first
    // calls the closing off.
    if (PointInRect(CloseRect(), X, Y) && NodeList && !NodeList->Frozen) {
      // Remove destroys this object, so no member may be touched afterwards. The result true tells
      // the caller the same.
      NodeList->Remove(this);
      return true;
    }
    return false;
  }
  if (!DragPin) return false;
  // A wire dropped on empty panel is deleted; dropped on a socket it can go to, it is linked.
  DragPin->SetConnect(nullptr);
  if (NodeList) {
    for (const auto& Other : NodeList->Items()) {
      if (Other.get() == this) continue;
      const auto Hit = std::find_if(Other->InputPins.begin(), Other->InputPins.end(), [&](const auto& Pin) {
        return Near(Pin->Location, X, Y) && DragPin->CanConnect(Pin.get());
      });
      // The first socket that is near enough and accepts the pin ends the search, so sockets lying
      // close together do not each take the wire in turn.
      if (Hit != Other->InputPins.end()) {
        DragPin->SetConnect(Hit->get());
        break;
      }
    }
  }
  DragPin->SetIsDragPin(false, {-1, -1});
  DragPin = nullptr;
  Changed();
  return false;
}

// ---- Control nodes ----

TWfRect TGuiControlNode::ComputeControlRect() const {
  return {Rect.Left + 6, Rect.Bottom - TitleBarHeight - 6, Rect.Right - 6, Rect.Bottom - 6};
}

void TGuiControlNode::Align() {
  // The base call comes first because ControlRect is derived from the Rect it settles.
  TGuiWorkflowNode::Align();
  ControlRect = ComputeControlRect();
}

void TGuiControlNode::MouseDown(int32_t X, int32_t Y) {
  ControlRect = ComputeControlRect();
  TGuiWorkflowNode::MouseDown(X, Y);
  // ClosePressed has its value for this press only after the base call, and it keeps one press
  // from working both buttons.
  ControlPressed = !ClosePressed && PointInRect(ControlRect, X, Y);
  if (ControlPressed) Changed();
}

void TGuiControlNode::MouseDrag(int32_t X, int32_t Y) {
  // While the control is held down the node does not move, so a slightly shaky click still counts
  // as a click.
  if (ControlPressed) return;
  TGuiWorkflowNode::MouseDrag(X, Y);
}

bool TGuiControlNode::MouseUp(int32_t X, int32_t Y) {
  // True means the node has been destroyed; returning at once keeps the lines below from using its
  // members.
  if (TGuiWorkflowNode::MouseUp(X, Y)) return true;
  const bool WasPressed = ControlPressed;
  // Cleared before the action runs, so the handler finds the node released.
  ControlPressed = false;
  if (WasPressed) {
    Changed();
    if (PointInRect(ControlRect, X, Y) && NodeList && NodeList->OnControlAction) NodeList->OnControlAction(*this);
  }
  return false;
}

std::string TGuiInputBaseNode::GetControlCaptionString() const {
  const std::string N = LowerCase(Name);
  // The first word found in the lower-cased name wins, so the order matters: "Newick group" gives
  // the NEWICK caption.
  const std::pair<const char*, const char*> Captions[] = {
      {"zova", "Open ZOVA File..."},        {"fasta", "Open FASTA File..."},    {"newick", "Open NEWICK File..."},
      {"nexus", "Open NEXUS File..."},      {"group", "Open Groups File..."},   {"calibration", "Open Calibrations File..."},
      {"file iterator", "Select Directory..."}};
  for (const auto& [Word, Caption] : Captions)
    if (N.find(Word) != std::string::npos) return Caption;
  return "Open File...";
}

// Leaves out the HasDisplayData test that the base class makes.
bool TGuiInputBaseNode::DisplayData() { return Element && Element->DisplayData(); }

std::string TGuiInputNode::GetInfo() const { return "Input data node - " + TGuiWorkflowNode::GetInfo(); }

std::string TGuiInputNode::GetTitleString() const {
  // The disk is asked on each call, so the title falls back to Name once the file is gone.
  return RegularFileExists(FileName) ? ExtractFileName(FileName) : Name;
}

void TGuiInputIteratorNode::SetTargetDirectory(const std::string& Directory) {
  // A folder that is not there leaves the node's folder and files as they were.
  std::error_code Error;
  if (Directory.empty() || !std::filesystem::is_directory(Directory, Error))
    throw EFileError("directory not found: " + Directory);
  TargetDirectory = Directory;
  // Loads at once, so FileList matches the new folder when the call returns.
  LoadFileList();
}

bool TGuiInputIteratorNode::LoadFileList() {
  std::error_code Error;
  if (TargetDirectory.empty() || !std::filesystem::is_directory(TargetDirectory, Error))
    throw EFileError("directory not found: " + TargetDirectory);
  FileList.clear();
  // Subfolders are searched too, and the error_code forms report trouble through Error instead of
  // throwing.
  for (auto It = std::filesystem::recursive_directory_iterator(TargetDirectory, Error);
       !Error && It != std::filesystem::recursive_directory_iterator(); It.increment(Error))
    if (It->is_regular_file(Error)) FileList.push_back(It->path().string());
  // Directory order is unspecified; sorting makes the order of the files repeatable.
  std::sort(FileList.begin(), FileList.end());
  return !FileList.empty();
}

void TGuiOutputNode::SetOutputFileName(const std::string& Value) {
  OutputFileName = Value;
  // The name on the panel is cut to 30 characters, while OutputFileName keeps the full path.
  Name = ExtractFileName(Value).substr(0, 30);
  Changed();
}

std::string TGuiOutputNode::GetInfo() const { return "Results output node: " + TGuiWorkflowNode::GetInfo(); }

std::string TGuiOutputNode::GetControlCaptionString() const {
  return LowerCase(Name).find("tree explorer") != std::string::npos ? "Save Newick As..." : "Save As...";
}

// ---- Operation nodes ----

TGuiOperationNode::TGuiOperationNode(TGuiNodeList& ANodeList, std::string AName, std::string AIconFile,
                                     std::vector<std::string> AProcessTypes)
    : TGuiControlNode(ANodeList, std::move(AName), std::move(AIconFile), std::move(AProcessTypes)) {
  ProcessPack.SetIsWorkflowPack(true);
  // The pack keeps a plain pointer to this node. It stays valid while the list is reordered,
  // because the list moves the unique_ptr and not the node.
  ProcessPack.WorkflowNode = this;
  UpdateProcessPack();
}

TGuiOperationNode::~TGuiOperationNode() {
  // The descriptor that holds the options dialog was handed to the pack.
  delete ProcessPack.AnalysisInfo;
}

void TGuiOperationNode::UpdateProcessPack() {
  if (ProcessTypes.empty()) throw EZovaError("workflow compute node is missing required process types");
  // Also runs in the constructor, where an unknown name means that no node comes into being.
  for (const std::string& Name : ProcessTypes)
    if (!ProcessPack.TryAddProcessTypeFromString(Name))
      throw EZovaError("failed to add process type to workflow compute node: " + Name);
}

std::string TGuiOperationNode::GetInfo() const { return "Operation node - " + TGuiWorkflowNode::GetInfo(); }

TWfRect TGuiOperationNode::ProgressBarRect() const {
  return {Rect.Left + 3, Rect.Bottom - 13, Rect.Left + 3 + NodeWidth - 6, Rect.Bottom - 13 + ProgressBarHeight};
}

void TGuiOperationNode::SetProgress(int32_t P) {
  // Repeated values stop here, so OnProgressChanged fires once per actual change.
  if (P == Progress) return;
  Progress = P;
  if (OnProgressChanged) OnProgressChanged(*this);
}

bool TGuiOperationNode::ProgressCheckCancel(int32_t P) {
  SetProgress(P);
  return IsCancelled;
}

bool TGuiOperationNode::ProgressAndStatusCheckCancel(int32_t P, const std::string& AType, const std::string& AInfo) {
  SetProgress(P);
  // Unlike the progress, the status text goes out on each call, even when P has not moved.
  if (OnStatus) OnStatus(AType, AInfo);
  return IsCancelled;
}

bool TGuiOperationNode::ProgressAndStatusInfoCheckCancel(int32_t P, const std::string& AInfo) {
  return ProgressAndStatusCheckCancel(P, "Status", AInfo);
}

TGuiComputeNode::~TGuiComputeNode() = default;

std::string TGuiComputeNode::GetInfo() const { return "Computation node: " + TGuiOperationNode::GetInfo(); }

void TGuiComputeNode::GetDefaultOptions() {
  delete ProcessPack.AnalysisInfo;
  ProcessPack.Settings.Clear();
  // Making a node only prepares its options, also after a run has put the
  // main window back into its normal mode.
  const bool Was = IsPrototyper.exchange(true);
  // Restoring in a destructor puts the earlier mode back even if PerformAnalysis throws.
  struct TRestore {
    bool Value;
    ~TRestore() { IsPrototyper.store(Value); }
  } Restore{Was};
  ProcessPack.PerformAnalysis();
}

void TGuiComputeNode::FinalizeSettings() {
  TAnalysisInfo* Info = ProcessPack.AnalysisInfo;
  TAnalysisPrefs* Prefs = Info ? Info->Prefs() : nullptr;
  // Without a descriptor or its options the settings remain as they are.
  if (!Prefs) return;
  // The pack's readers look settings up by name: the dialog's options-file
  // text is kept in that form, as an options file gives it to a pack.
  ProcessPack.Settings.Assign(ZaoSettingsOf(Prefs->GenerateZaoFile()));
}

TGuiAlignmentNode::~TGuiAlignmentNode() = default;

std::string TGuiAlignmentNode::GetInfo() const { return "Alignment node: " + TGuiOperationNode::GetInfo(); }

std::string TGuiAlignmentNode::GetTitleString() const {
  return RegularFileExists(FileName) ? ExtractFileName(FileName) : Name;
}

void TGuiAlignmentNode::GetDefaultOptions() {
  TAppOptionsProgram Program;
  if (HasProcessTypeName("ppClustalW"))
    Program = TAppOptionsProgram::Clustal;
  else if (HasProcessTypeName("ppMuscle"))
    Program = TAppOptionsProgram::Muscle;
  else
    throw EZovaError("unrecognized alignment method");
  // Anything but protein, including a type not yet known, gets the nucleotide defaults.
  const TSnTokenCode DataType = GetSequenceDataType() == snProtein ? snProtein : snNucleotide;
  const std::string Relative = AppOptionsRelativePath(Program, DataType);
  auto Model = std::make_shared<TOptionsGridModel>();
  std::string Message;
  // The shipped defaults: a workflow step starts from the developer's options.
  if (!LoadAppOptions(*Model, GetPrivateFile(Relative, true), {}, DataType, Message)) throw EZovaError(Message);
  // The model is stored only after a successful load, so a failure leaves the earlier options in
  // place.
  FAppOptions = std::move(Model);
}

void TGuiAlignmentNode::FinalizeSettings() {
  if (!FAppOptions) return;
  TStringList Lines;
  FAppOptions->GetZaoStrings(Lines, ProcessPack);
  ProcessPack.Settings.Assign(ZaoSettingsOf(Lines));
}

// ---- Sort order ----

int32_t CompareWorkflowNodes(const TGuiWorkflowNode& A, const TGuiWorkflowNode& B) {
  // Start nodes come first (folder iterators, then input nodes, then other starts), then the
  // working nodes, then the result nodes; names decide within a group. An alignment named "A" thus
  // follows an input named "Z".
  const auto Names = [&] { return CompareText(A.Name, B.Name); };
  const bool StartA = dynamic_cast<const IIsWorkflowStartNode*>(&A) != nullptr;
  const bool StartB = dynamic_cast<const IIsWorkflowStartNode*>(&B) != nullptr;
  if (StartA && StartB) {
    const bool IterA = dynamic_cast<const TGuiInputIteratorNode*>(&A) != nullptr;
    const bool IterB = dynamic_cast<const TGuiInputIteratorNode*>(&B) != nullptr;
    if (IterA != IterB) return IterA ? -1 : 1;
    const bool InA = dynamic_cast<const TGuiInputNode*>(&A) != nullptr;
    const bool InB = dynamic_cast<const TGuiInputNode*>(&B) != nullptr;
    if (InA != InB) return InA ? -1 : 1;
    return Names();
  }
  if (StartA != StartB) return StartA ? -1 : 1;
  const bool EndA = dynamic_cast<const IIsWorkflowResultsNode*>(&A) != nullptr;
  const bool EndB = dynamic_cast<const IIsWorkflowResultsNode*>(&B) != nullptr;
  if (EndA != EndB) return EndA ? 1 : -1;
  return Names();
}

// ---- The node list ----

TGuiNodeList::TGuiNodeList() = default;

TGuiNodeList::~TGuiNodeList() {
  // Callbacks are dropped and every node is marked before the first one dies, so links breaking
  // between nodes notify nobody while the list is coming apart.
  OnChange = nullptr;
  OnUpdate = nullptr;
  for (auto& N : FItems) N->Destroying = true;
  FItems.clear();
}

TGuiWorkflowNode* TGuiNodeList::GetNode(int32_t Index) const {
  return Index >= 0 && Index < GetCount() ? FItems[static_cast<size_t>(Index)].get() : nullptr;
}

int32_t TGuiNodeList::IndexOfNode(const TGuiWorkflowNode* Node) const {
  for (int32_t i = 0; i < GetCount(); ++i)
    if (FItems[static_cast<size_t>(i)].get() == Node) return i;
  return -1;
}

void TGuiNodeList::Add(std::unique_ptr<TGuiWorkflowNode> Node) {
  TGuiWorkflowNode* N = Node.get();
  N->NodeList = this;
  FItems.push_back(std::move(Node));
  // The count already includes the new node, so indices start at 1.
  N->NodeIndex = GetCount();
  NextPosition.X += 20;
  NextPosition.Y += 20;
  // X and Y wrap separately, which spreads the nodes out: after Clear the first stands at (30,
  // 30), the ninth at (190, 190) and the tenth at (210, 20).
  if (NextPosition.X > 500) NextPosition.X = 20;
  if (NextPosition.Y > 200) NextPosition.Y = 20;
  N->Rect = {NextPosition.X, NextPosition.Y, NextPosition.X + TGuiWorkflowNode::NodeWidth,
             NextPosition.Y + TGuiWorkflowNode::NodeHeight};
  N->Align();
  Changed();
}

void TGuiNodeList::Forget(const TGuiWorkflowNode* Node) {
  if (LastClickedNode == Node) LastClickedNode = nullptr;
  if (MouseOverNode == Node) MouseOverNode = nullptr;
  if (CapturedNode == Node) CapturedNode = nullptr;
}

void TGuiNodeList::Remove(TGuiWorkflowNode* Node) {
  if (Frozen) return;
  const int32_t Index = IndexOfNode(Node);
  if (Index >= 0) {
    // The mouse pointers are cleared before the node dies, so none of them is left pointing at it.
    Forget(Node);
    std::unique_ptr<TGuiWorkflowNode> Gone = std::move(FItems[static_cast<size_t>(Index)]);
    // The slot is erased before the node is destroyed: the links it breaks may call OnChange, and
    // a listener must not find an empty entry in the list.
    FItems.erase(FItems.begin() + Index);
    Gone->Destroying = true;
    Gone.reset();
  }
  Renumber();
  if (Index >= 0) {
    Changed();
    Update();
  }
}

void TGuiNodeList::Renumber() {
  for (int32_t i = 0; i < GetCount(); ++i) FItems[static_cast<size_t>(i)]->NodeIndex = i + 1;
}

void TGuiNodeList::Clear() {
  // Needed for more than the rule itself: Remove does nothing on a frozen list, so the loop below
  // would not end.
  if (Frozen) return;
  while (!FItems.empty()) Remove(FItems.front().get());
  NextPosition = {10, 10};
  Changed();
  Update();
}

void TGuiNodeList::Sort() {
  if (FItems.empty()) return;
  // Nodes that compare equal may change places, as std::sort is not stable. No notification is
  // sent from here.
  std::sort(FItems.begin(), FItems.end(),
            [](const auto& A, const auto& B) { return CompareWorkflowNodes(*A, *B) < 0; });
  Renumber();
}

void TGuiNodeList::SetLastClickedNode(int32_t Index) {
  // An index out of range keeps the earlier choice.
  if (Index >= 0 && Index < GetCount()) LastClickedNode = GetNode(Index);
}

bool TGuiNodeList::IsIteratorWorkflow() const {
  return std::any_of(FItems.begin(), FItems.end(),
                     [](const auto& N) { return dynamic_cast<TGuiInputIteratorNode*>(N.get()) != nullptr; });
}

void TGuiNodeList::FinalizeSettings() {
  for (const auto& N : FItems)
    if (auto* Op = dynamic_cast<TGuiOperationNode*>(N.get())) Op->FinalizeSettings();
}

std::string TGuiNodeList::ToDevString() const {
  std::string Text = "Node List = ";
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (i > 0) Text += " -> ";
    Text += FItems[i]->DevToString();
  }
  return Text;
}

void TGuiNodeList::Changed() {
  if (OnChange) OnChange(*this);
}

void TGuiNodeList::Update() {
  if (OnUpdate) OnUpdate(*this);
}

void TGuiNodeList::Resize(int32_t AWidth, int32_t AHeight) {
  Width = AWidth;
  Height = AHeight;
  Align();
  Changed();
}

void TGuiNodeList::Align() {
  for (const auto& N : FItems) N->Align();
}

void TGuiNodeList::BringToFront(TGuiWorkflowNode* Node) {
  // The front is the end of FItems, which the hit tests search first. NodeIndex is not renumbered,
  // so a node keeps its number although its place in the vector changes.
  const int32_t Index = IndexOfNode(Node);
  if (Index < 0 || Index == GetCount() - 1) return;
  std::unique_ptr<TGuiWorkflowNode> Moving = std::move(FItems[static_cast<size_t>(Index)]);
  FItems.erase(FItems.begin() + Index);
  FItems.push_back(std::move(Moving));
}

bool TGuiNodeList::MouseOver(int32_t X, int32_t Y) {
  // During a press, movement belongs to the captured node, even when the mouse is over another
  // one.
  if (CapturedNode) {
    MouseDrag(X, Y);
    return false;
  }
  TGuiWorkflowNode* Hit = nullptr;
  for (auto It = FItems.rbegin(); It != FItems.rend() && !Hit; ++It)
    if ((*It)->MouseOver(X, Y)) Hit = It->get();
  // Reports only when the node under the mouse changes, not on each movement.
  if (Hit != MouseOverNode) {
    MouseOverNode = Hit;
    Changed();
  }
  return false;
}

void TGuiNodeList::MouseDown(int32_t X, int32_t Y) {
  if (MouseOverNode || CapturedNode) Changed();
  CapturedNode = nullptr;
  LastClickedNode = nullptr;
  TGuiWorkflowNode* Hit = nullptr;
  for (auto It = FItems.rbegin(); It != FItems.rend() && !Hit; ++It)
    if ((*It)->MouseOver(X, Y)) Hit = It->get();
  if (!Hit) return;
  // Set before the callback, so that OnNodeClicked can read which node was hit. A press on empty
  // panel leaves it null.
  LastClickedNode = Hit;
  if (OnNodeClicked) OnNodeClicked(*this);
  MouseOverNode = Hit;
  CapturedNode = Hit;
  Hit->MouseDown(X, Y);
}

void TGuiNodeList::MouseDrag(int32_t X, int32_t Y) {
  if (CapturedNode) CapturedNode->MouseDrag(X, Y);
}

void TGuiNodeList::MouseUp(int32_t X, int32_t Y) {
  TGuiWorkflowNode* Node = CapturedNode;
  // The capture is dropped first because the node's MouseUp may remove and destroy the node; Node
  // is not used after that call.
  CapturedNode = nullptr;
  if (Node) Node->MouseUp(X, Y);
  Changed();
}

}  // namespace zova
