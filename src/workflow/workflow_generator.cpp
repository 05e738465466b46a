/*
 * Builds a chain of workflow elements from the editor's node list. GenerateStandardWorkflow copies
 * the node pointers into FWorkNodes, and BuildChain then takes nodes out of that list one at a
 * time, so a node enters the chain at most once. The Create methods choose the element class:
 * input elements by words in the node's name, calculations and outputs by the node's first process
 * type. They and BuildChain report trouble by throwing, and GenerateStandardWorkflow turns this
 * into a log line. FWorkNodes and FCurrentNode hold the state of one walk, so a generator builds
 * one chain at a time.
 */
#include "workflow/workflow_generator.h"

#include <algorithm>
#include <filesystem>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "workflow/workflow_nodes.h"

namespace zova {

namespace {

// Word must be given in lower case, since only the node's name is lowered before the search.
bool NameHas(const TGuiWorkflowNode& Node, const char* Word) {
  return LowerCase(Node.Name).find(Word) != std::string::npos;
}

// A node without process types gives an empty string, which matches none of the type names
// compared below.
std::string FirstType(const TGuiWorkflowNode& Node) {
  return Node.ProcessTypes.empty() ? std::string() : Node.ProcessTypes.front();
}

}  // namespace

// Only operation nodes carry settings; for other nodes Settings stays empty and just the process
// types are copied.
TStepSettings StepSettingsOf(const TGuiWorkflowNode& Node) {
  TStepSettings Step;
  Step.ProcessTypes = Node.ProcessTypes;
  if (const auto* Op = dynamic_cast<const TGuiOperationNode*>(&Node)) Step.Settings = Op->GetSettingsStrings();
  return Step;
}

// A context of nothing but blanks counts as no context.
void TWorkflowGenerator::LogError(const std::exception& E, const std::string& Context) {
  Log.Add(Trim(Context).empty() ? std::string("ERROR: ") + UserErrorText(E) : Context + ": " + UserErrorText(E));
}

std::unique_ptr<TBaseWorkflow> TGuiWorkflowGenerator::GenerateWorkflow(bool& Success, TGuiNodeList& NodeList) {
  SequenceDataType = NodeList.SequenceDataType;
  IsCoding = NodeList.IsCoding;
  if (NodeList.IsIteratorWorkflow()) {
    // No chain is built on this path, so Success here says nothing about whether the nodes can
    // form one.
    Success = true;
    return std::make_unique<TWorkflowIterator>(NodeList);
  }
  return GenerateStandardWorkflow(Success, NodeList);
}

// The workflow is returned even on failure and may then hold a partial chain, so callers must
// check Success before running it. FWorkNodes borrows its pointers from NodeList and is refilled
// on each call, which lets one generator be used repeatedly.
std::unique_ptr<TWorkflow> TGuiWorkflowGenerator::GenerateStandardWorkflow(bool& Success, TGuiNodeList& NodeList) {
  SequenceDataType = NodeList.SequenceDataType;
  IsCoding = NodeList.IsCoding;
  FWorkNodes.clear();
  for (const auto& N : NodeList.Items()) FWorkNodes.push_back(N.get());
  Success = false;
  auto Workflow = std::make_unique<TWorkflow>();
  try {
    BuildChain(*Workflow);
    // An input and a calculation make 2 elements and are refused; with an output there are 3 and
    // the chain is accepted.
    if (Workflow->ElementCount() <= 2) throw EZovaError("at least 3 nodes are needed for generating a workflow");
    Success = true;
  } catch (const std::exception& E) {
    LogError(E, "ERROR in GenerateWorkflow");
  }
  return Workflow;
}

void TGuiWorkflowGenerator::BuildChain(TWorkflow& Workflow) {
  // The start node leaves FWorkNodes here, while the end node stays in it so that the walk can
  // still reach it.
  FStartNode = FindStartNode();
  FEndNode = FindEndNode();
  if (!FStartNode) throw EZovaError("failed to find the workflow starting point");
  // NextNode reads the pins of FCurrentNode, so this must be set before the call.
  FCurrentNode = FStartNode;
  FCurrentNode = NextNode();
  auto* FirstOp = dynamic_cast<TGuiOperationNode*>(FCurrentNode);
  if (!FirstOp) throw EZovaError("required operation node not found");
  // The first operation's settings are the data settings of every input.
  TStepSettings DataSettings;
  DataSettings.Settings = FirstOp->GetSettingsStrings();

  std::unique_ptr<TWorkflowElement> Start;
  if (dynamic_cast<TGuiInputIteratorNode*>(FStartNode))
    Start = CreateIteratorNode(*FStartNode);
  else if (dynamic_cast<TGuiInputNode*>(FStartNode))
    Start = CreateInputDataNode(*FStartNode, DataSettings);
  if (!Start) throw EZovaError("workflow generation failed - could not resolve start node");
  // With an alignment step next, the aligner reads the file itself and its sequences may still be
  // unaligned.
  if (auto* Input = dynamic_cast<TWorkflowInputDataElement*>(Start.get()); Input && dynamic_cast<TGuiAlignmentNode*>(FirstOp))
    Input->LoadsData = false;
  Add(Workflow, *FStartNode, std::move(Start));
  Add(Workflow, *FirstOp,
      dynamic_cast<TGuiAlignmentNode*>(FirstOp) ? CreateAlignmentNode(*FirstOp) : CreateCalculationNode(*FirstOp));

  FCurrentNode = NextNode();
  // A first operation without output pins yields no next node; an output node found earlier still
  // closes the chain, and the loop below is skipped.
  if (!FCurrentNode && FEndNode) Add(Workflow, *FEndNode, CreateOutputNode(*FEndNode));
  // NextNode removes what it returns, so this loop ends even if the pins form a circle.
  while (FCurrentNode) {
    TGuiWorkflowNode& Node = *FCurrentNode;
    std::unique_ptr<TWorkflowElement> Made;
    if (dynamic_cast<TGuiComputeNode*>(&Node))
      Made = CreateCalculationNode(Node);
    else if (dynamic_cast<TGuiOutputNode*>(&Node))
      Made = CreateOutputNode(Node);
    else if (dynamic_cast<TGuiInputNode*>(&Node))
      Made = CreateInputDataNode(Node, DataSettings);
    else
      throw EZovaError("unknown workflow node type");
    // Has to be read before the move below, which leaves Made empty.
    const bool IsOutput = dynamic_cast<TWorkflowOutputDataElement*>(Made.get()) != nullptr;
    Add(Workflow, Node, std::move(Made));
    if (IsOutput) break;
    FCurrentNode = NextNode();
  }
}

TWorkflowElement* TGuiWorkflowGenerator::Add(TWorkflow& Workflow, TGuiWorkflowNode& Node,
                                             std::unique_ptr<TWorkflowElement> Element) {
  // The plain pointer is kept because Element is empty after the move. Workflow owns the object,
  // so Node.Element is good only while that workflow lives.
  TWorkflowElement* E = Element.get();
  Node.Element = E;
  E->NodeId = Node.NodeIndex;
  E->InputElementIds = Node.GetInputNodeIds();
  Workflow.AddElement(std::move(Element));
  return E;
}

TGuiWorkflowNode* TGuiWorkflowGenerator::FindStartNode() {
  const auto It = std::find_if(FWorkNodes.begin(), FWorkNodes.end(), [](TGuiWorkflowNode* N) {
    return dynamic_cast<IIsWorkflowStartNode*>(N) != nullptr;
  });
  if (It == FWorkNodes.end()) return nullptr;
  TGuiWorkflowNode* Found = *It;
  FWorkNodes.erase(It);
  return Found;
}

TGuiOutputNode* TGuiWorkflowGenerator::FindEndNode() const {
  for (TGuiWorkflowNode* N : FWorkNodes)
    if (auto* Out = dynamic_cast<TGuiOutputNode*>(N)) return Out;
  return nullptr;
}

// Example: with B, C, D left and the current node's first pin leading to C, C is returned and B, D
// remain. If C's pin is unconnected or leads to a node already taken, B follows. List order
// therefore matters wherever pins give no answer. A node without output pins ends the walk even
// when nodes remain.
TGuiWorkflowNode* TGuiWorkflowGenerator::NextNode() {
  if (FWorkNodes.empty() || !FCurrentNode || FCurrentNode->GetOutputCount() == 0) return nullptr;
  const TNodePin* Pin = FCurrentNode->GetOutputPin(0);
  TGuiWorkflowNode* Next = Pin->ConnectedPin ? &Pin->ConnectedPin->Node : nullptr;
  auto It = std::find(FWorkNodes.begin(), FWorkNodes.end(), Next);
  if (!Next || It == FWorkNodes.end()) It = FWorkNodes.begin();
  Next = *It;
  FWorkNodes.erase(It);
  return Next;
}

std::unique_ptr<TWorkflowElement> TGuiWorkflowGenerator::CreateIteratorNode(TGuiWorkflowNode& Node) {
  auto& Iter = dynamic_cast<TGuiInputIteratorNode&>(Node);
  auto E = std::make_unique<TFileIteratorElement>(Node.Name, Iter.FileList, SequenceDataType);
  E->IsCoding = IsCoding;
  return E;
}

std::unique_ptr<TWorkflowElement> TGuiWorkflowGenerator::CreateInputDataNode(TGuiWorkflowNode& Node,
                                                                             const TStepSettings& Settings) {
  std::unique_ptr<TWorkflowInputDataElement> E;
  const auto* Input = dynamic_cast<TGuiInputNode*>(&Node);
  const std::string File = Input ? Input->FileName : std::string();
  // These two names also contain "alignment", so they must be tested before the general case
  // below.
  if (NameHas(Node, "zova alignment") || NameHas(Node, "fasta alignment"))
    E = std::make_unique<TWorkflowInputDataElement>(Node.Name, SequenceDataType);
  else if (NameHas(Node, "alignment"))
    E = std::make_unique<TAlignmentInputDataElement>(Node.Name, Settings, nullptr, SequenceDataType);
  else if (NameHas(Node, "newick"))
    E = std::make_unique<TNewickInputDataElement>(Node.Name);
  else if (NameHas(Node, "distance"))
    E = std::make_unique<TDistMatrixInputDataElement>(Node.Name, Settings);
  else if (NameHas(Node, "calibration"))
    E = std::make_unique<TCalibrationsInputDataElement>(Node.Name, File);
  else if (NameHas(Node, "groups"))
    E = std::make_unique<TGroupsInputDataElement>(Node.Name, File);
  else
    throw EZovaError("missing handler for input data type");
  // The alignment, Newick and distance matrix elements get their file only here, as their
  // constructors take none.
  E->SetInputFileName(File);
  E->IsCoding = IsCoding;
  return E;
}

std::unique_ptr<TWorkflowElement> TGuiWorkflowGenerator::CreateAlignmentNode(TGuiWorkflowNode& Node) {
  auto& Align = dynamic_cast<TGuiAlignmentNode&>(Node);
  // The file to align comes from the alignment node, not from the input element before it.
  return std::make_unique<TWorkflowAlignmentElement>(Node.Name, StepSettingsOf(Node), Align.FileName,
                                                     SequenceDataType, IsCoding, &Align);
}

std::unique_ptr<TWorkflowElement> TGuiWorkflowGenerator::CreateCalculationNode(TGuiWorkflowNode& Node) {
  const std::string Type = FirstType(Node);
  auto* Progress = dynamic_cast<IReportsProgress*>(&Node);
  const TStepSettings Step = StepSettingsOf(Node);
  // Only the first process type is compared, with exact case. These types and the distance type
  // are decided before the node's kind; any other type needs a compute node.
  if (Type == "ppInfer" || Type == "ppAncSeq" || Type == "ppModelSelML")
    return std::make_unique<TWorkflowTreeSearchElement>(Node.Name, Step, Progress);
  if (Type == "ppDistEst") return std::make_unique<TWorkflowDistEstimationElement>(Node.Name, Step, Progress);
  if (dynamic_cast<TGuiComputeNode*>(&Node)) return std::make_unique<TNativeCalculation>(Node.Name, Step, Progress);
  throw EZovaError("needed calculation type not yet implemented: " + Type);
}

std::unique_ptr<TWorkflowElement> TGuiWorkflowGenerator::CreateOutputNode(TGuiWorkflowNode& Node) {
  const std::string Type = FirstType(Node);
  auto* Out = dynamic_cast<TGuiOutputNode*>(&Node);
  if (Type == "ppTreeExplorer") {
    auto E = std::make_unique<TWorkflowOutputTreeElement>(Node.Name);
    if (Out) E->SetOutputBaseFileName(Out->OutputFileName);
    return E;
  }
  if (Type == "ppDistanceMatrixExplorer") return std::make_unique<TWorkflowOutputDistancesElement>(Node.Name);
  if (Type == "ppExcelSpreadsheet") {
    if (!Out) throw EZovaError("Application Error - bad type cast in CreateOutputNode");
    std::error_code Ignored;
    // For "out.xml" the parent is empty and the current folder is checked instead; for
    // "/data/run/out.xml" it is "/data/run". The error_code overload returns false rather than
    // throwing, so an unreadable path ends in the same message. Checking now stops the build
    // before any analysis has run.
    const std::filesystem::path Dir = std::filesystem::path(Out->OutputFileName).parent_path();
    if (Out->OutputFileName.empty() || !std::filesystem::is_directory(Dir.empty() ? "." : Dir, Ignored))
      throw EZovaError("save location for spreadsheet results does not exist");
    return std::make_unique<TWorkflowOutputSpreadsheetElement>(Node.Name, EXexcelXmlSave, Out->OutputFileName);
  }
  if (Type == "ppCaptionExpert") return std::make_unique<TWorkflowOutputCaptionExpertElement>(Node.Name);
  throw EZovaError("needed workflow output element not found");
}

}  // namespace zova
