/*
 * Builds a graph of nodes from the user's selections, lays it out, and generates and runs a
 * workflow from it, with log lines and messages going to the host. Nodes is the shared state:
 * selections fill it, a launch reads it and freezes it, and the end of the run unfreezes it.
 * FWorkflow holds the latest run, and its end comes back through WorkflowDone, which can happen
 * before LaunchWorkflow returns. Errors while adding or launching are shown through the host, not
 * raised.
 */
#include "workflow/workflow_editor.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "workflow/workflow_generator.h"
#include "workflow/workflow_layout.h"
#include "workflow/workflow_node_factory.h"

namespace zova {

// A comma goes in wherever a multiple of three digits is left: 1234567 gets one before i = 1 (six
// left) and i = 4 (three left), giving "1,234,567". The sign is taken off first, so it is not
// counted as a digit.
std::string NumberedLogLine(int32_t Count, const std::string& Text) {
  std::string Digits = std::to_string(Count < 0 ? -Count : Count), Grouped;
  for (size_t i = 0; i < Digits.size(); ++i) {
    if (i > 0 && (Digits.size() - i) % 3 == 0) Grouped += ',';
    Grouped += Digits[i];
  }
  return (Count < 0 ? "-" : "") + Grouped + ". " + Text;
}

std::string WorkflowFailureText(const TBaseWorkflow& Workflow) {
  // Only the first 200 characters of the log are shown; a shorter log is kept whole.
  return "Workflow returned failure status: " + Workflow.Log.Text().substr(0, 200);
}

std::vector<std::string> NodeComboEntries(const TGuiNodeList& List) {
  // By number: a press brings a node to the end of the list without renumbering it.
  std::vector<std::string> Entries(static_cast<size_t>(List.GetCount()));
  // Slot p holds node number p + 1, so nodes listed in the order 1, 3, 2 still come out as 1, 2,
  // 3. A node numbered outside 1 to the count is left out, and a number nobody has leaves its slot
  // empty.
  for (int32_t i = 0; i < List.GetCount(); ++i) {
    const TGuiWorkflowNode& N = *List.GetNode(i);
    if (N.NodeIndex >= 1 && N.NodeIndex <= List.GetCount())
      Entries[static_cast<size_t>(N.NodeIndex - 1)] = fmt::format("{}. {}", N.NodeIndex, N.GetTitleString());
  }
  return Entries;
}

// Searches by number because list position and number can differ.
TGuiWorkflowNode* NodeByNumber(const TGuiNodeList& List, int32_t Number) {
  for (int32_t i = 0; i < List.GetCount(); ++i)
    if (List.GetNode(i)->NodeIndex == Number) return List.GetNode(i);
  return nullptr;
}

TWorkflowEditor::TWorkflowEditor(IWorkflowEditorHost& AHost) : FHost(AHost) {}

TWorkflowEditor::~TWorkflowEditor() {
  Nodes.OnChange = nullptr;
  Nodes.OnUpdate = nullptr;
  // A workflow still running must not report to a gone editor.
  if (FWorkflow) FWorkflow->WorkflowDoneNotify = nullptr;
}

// The first matching kind decides the text, so the order of the tests matters for a node that is
// of several kinds.
std::string NodeSettingsText(const TGuiWorkflowNode* Node) {
  if (!Node) return "No Workflow Node Selected";
  const std::string Title = std::to_string(Node->NodeIndex) + ". " + Node->Name;
  if (const auto* Folder = dynamic_cast<const TGuiInputIteratorNode*>(Node)) {
    if (Folder->TargetDirectory.empty())
      return Title + "\n\nNo folder chosen yet: use \"Select Directory...\" on the node.";
    return Title + "\n\nFolder: " + Folder->TargetDirectory + "\n" +
           fmt::format("{} file{} to run, one after another", Folder->FileList.size(),
                       Folder->FileList.size() == 1 ? "" : "s");
  }
  if (const auto* Input = dynamic_cast<const TGuiInputNode*>(Node)) {
    if (Input->FileName.empty())
      return Title + "\n\nNo file chosen yet: use \"" + Input->GetControlCaptionString() + "\" on the node.";
    return Title + "\n\nFile: " + Input->FileName;
  }
  if (const auto* Output = dynamic_cast<const TGuiOutputNode*>(Node)) {
    if (Output->OutputFileName.empty()) return Title + "\n\nShows the results; no file is written.";
    return Title + "\n\nShows the results and saves them to: " + Output->OutputFileName;
  }
  return Title + "\n\nThis step has no settings of its own.";
}

// An empty answer means there is nothing to lose and so nothing to ask.
std::string DiscardWorkflowQuestion(int32_t NodeCount) {
  if (NodeCount <= 0) return {};
  const std::string steps = NodeCount == 1 ? "its one step" : fmt::format("its {} steps", NodeCount);
  return "Quitting ZOVA discards the workflow of the workflow editor: " + steps +
         " and the settings made in them (a workflow cannot be saved to a file in this version). Quit ZOVA?";
}

void TWorkflowEditor::SetSequenceDataType(TSnTokenCode DataType, bool IsCoding) {
  Nodes.SequenceDataType = DataType;
  Nodes.IsCoding = IsCoding;
}

void TWorkflowEditor::AddMessage(const std::string& Text) { FHost.AddLogLine(NumberedLogLine(++MessageCount, Text)); }

bool TWorkflowEditor::AddAppStoreSelections(const TStringList& Selections) {
  try {
    // Nodes already on the panel stay where the user put them; only the new
    // ones are laid out, around them.
    std::vector<const TGuiWorkflowNode*> Placed;
    for (int32_t i = 0; i < Nodes.GetCount(); ++i) Placed.push_back(Nodes.GetNode(i));
    // Old nodes are recognised by address, because the sort below may change their positions.
    // Before stays as it is, while Placed grows with each new node laid out.
    const std::vector<const TGuiWorkflowNode*> Before = Placed;
    if (!Selections.IsEmpty()) {
      if (!TWorkflowNodeFactory::AddWorkflowNodes(Nodes, Selections)) throw EZovaError("malformed AppData");
      Nodes.Sort();
    }
    // A staircase wider than the panel would cut its last nodes at the right
    // edge: they stand at the edge instead, below the others.
    const int32_t Visible = ViewWidth > 0 ? ViewWidth : Nodes.Width;
    // With no known width, -1 switches the limit off; otherwise the limit is never left of 0.
    const int32_t LastLeft = Visible > 0 ? std::max(0, Visible - TGuiWorkflowNode::NodeWidth - 30) : -1;
    int32_t K = 0;
    for (int32_t i = 0; i < Nodes.GetCount(); ++i) {
      TGuiWorkflowNode& Node = *Nodes.GetNode(i);
      if (auto* Op = dynamic_cast<TGuiOperationNode*>(&Node))
        Op->OnStatus = [this](const std::string& Name, const std::string& Value) {
          // Status lines go straight to the host, so they carry no number and do not advance
          // MessageCount.
          FHost.AddLogLine(Name + ": " + Value);
        };
      // K counts nodes already on the panel too, so this stands before the skip; new nodes then
      // continue the staircase where the old ones leave off.
      if (dynamic_cast<TGuiComputeNode*>(&Node) || dynamic_cast<TGuiOutputNode*>(&Node)) ++K;
      if (std::find(Before.begin(), Before.end(), &Node) != Before.end()) continue;
      // For i = 0 and K = 0, X is 270 and Y is 31 + 60 = 91; for i = 2 and K = 1, X is 570 and Y
      // is 156 + 60 = 216. The limit is a left edge, hence the half node width added to it.
      int32_t X = i * 50 + K * 200 + 270;
      if (LastLeft >= 0) X = std::min(X, LastLeft + TGuiWorkflowNode::NodeWidth / 2);
      Node.MoveTo(X, ((2 * i + 1) * 125) / 4 + 60);
      // The staircase puts inputs next to each other only 50 pixels apart:
      // a node that would cover one laid out before it goes below.
      MoveClearOf(Node, Placed);
      Placed.push_back(&Node);
      AddMessage("Added " + Node.GetInfo());
    }
    return true;
  } catch (const std::exception& E) {
    FHost.ShowMessage(std::string("Error when adding Cratell selections: ") + UserErrorText(E));
    return false;
  }
}

// Refuses only while a run is in progress; a finished workflow is kept until the next launch
// replaces it.
void TWorkflowEditor::LaunchWorkflow() {
  if (FWorkflow && FWorkflow->GetInProgress()) {
    FHost.ShowMessage(MsgWorkflowAlreadyRunning);
    return;
  }
  try {
    FHost.SetGuiRunMode();
    Nodes.FinalizeSettings();
    TGuiWorkflowGenerator Generator;
    FWorkflow.reset();
    bool Success = false;
    FWorkflow = Generator.GenerateWorkflow(Success, Nodes);
    if (!Success) throw EZovaError(Trim(Generator.Log.Text()));
    FWorkflow->WorkflowDoneNotify = [this](TBaseWorkflow& Sender) { WorkflowDone(Sender); };
    // A Stop of the last run must not stop this one.
    SetNodesCancelled(false);
    AddMessage("Workflow started");
    // Must come before the launch: an iterator whose first iteration fails reports its end inside
    // LaunchWorkflow, and freezing after that would undo the unfreezing in WorkflowDone.
    Nodes.Frozen = true;
    FWorkflow->LaunchWorkflow(0);
  } catch (const std::exception& E) {
    // A launch that raises sends no done event, so the nodes are unfrozen here instead.
    Nodes.Frozen = false;
    FWorkflow.reset();
    FHost.ShowMessage(std::string("Error when generating workflow: ") + UserErrorText(E));
  }
}

void TWorkflowEditor::SetNodesCancelled(bool Value) {
  for (int32_t i = 0; i < Nodes.GetCount(); ++i)
    if (auto* Op = dynamic_cast<TGuiOperationNode*>(Nodes.GetNode(i))) Op->SetIsCancelled(Value);
}

// A second Stop does nothing. The nodes are flagged first, so that an analysis told to end already
// finds the cancel answer; "Workflow stopped" is logged later, by WorkflowDone.
void TWorkflowEditor::StopWorkflow() {
  if (!WorkflowIsRunning() || FWorkflow->GetStopRequested()) return;
  AddMessage("Stopping workflow");
  SetNodesCancelled(true);
  FWorkflow->StopWorkflow();
}

// Runs inside a call made by the workflow itself, so FWorkflow must not be freed here.
void TWorkflowEditor::WorkflowDone(TBaseWorkflow& Sender) {
  Nodes.Frozen = false;
  // Tested before IsSuccess, which is false for a stopped run too; the other way round, a Stop
  // would be shown as a failure.
  if (Sender.IsStopped) {
    AddMessage("Workflow stopped");
  } else if (!Sender.IsSuccess) {
    AddMessage("Workflow failed");
    FHost.ShowMessage(WorkflowFailureText(Sender));
  } else {
    AddMessage("Workflow finished");
  }
  FHost.WorkflowFinished();
}

// Offers each node only to those after it in the list: with three nodes the pairs are 0-1, 0-2 and
// 1-2. List order therefore sets the direction of the connections, and an empty or one-node list
// gives none.
void TWorkflowEditor::TryAutoConnect() {
  for (int32_t i = 0; i + 1 < Nodes.GetCount(); ++i) {
    TGuiWorkflowNode& From = *Nodes.GetNode(i);
    if (From.NumOpenOutputConnections() == 0) continue;
    for (int32_t j = i + 1; j < Nodes.GetCount(); ++j)
      if (Nodes.GetNode(j)->NumOpenInputConnections() > 0) From.AutoConnectTo(*Nodes.GetNode(j));
  }
}

}  // namespace zova
