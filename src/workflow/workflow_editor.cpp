#include "workflow/workflow_editor.h"

#include <fmt/format.h>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "workflow/workflow_generator.h"
#include "workflow/workflow_layout.h"
#include "workflow/workflow_node_factory.h"

namespace zova {

std::string NumberedLogLine(int32_t Count, const std::string& Text) {
  std::string Digits = std::to_string(Count < 0 ? -Count : Count), Grouped;
  for (size_t i = 0; i < Digits.size(); ++i) {
    if (i > 0 && (Digits.size() - i) % 3 == 0) Grouped += ',';
    Grouped += Digits[i];
  }
  return (Count < 0 ? "-" : "") + Grouped + ". " + Text;
}

std::string WorkflowFailureText(const TBaseWorkflow& Workflow) {
  return "Workflow returned failure status: " + Workflow.Log.Text().substr(0, 200);
}

std::vector<std::string> NodeComboEntries(const TGuiNodeList& List) {
  // By number: a press brings a node to the end of the list without renumbering it.
  std::vector<std::string> Entries(static_cast<size_t>(List.GetCount()));
  for (int32_t i = 0; i < List.GetCount(); ++i) {
    const TGuiWorkflowNode& N = *List.GetNode(i);
    if (N.NodeIndex >= 1 && N.NodeIndex <= List.GetCount())
      Entries[static_cast<size_t>(N.NodeIndex - 1)] = fmt::format("{}. {}", N.NodeIndex, N.GetTitleString());
  }
  return Entries;
}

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

void TWorkflowEditor::SetSequenceDataType(TSnTokenCode DataType, bool IsCoding) {
  Nodes.SequenceDataType = DataType;
  Nodes.IsCoding = IsCoding;
}

void TWorkflowEditor::AddMessage(const std::string& Text) { FHost.AddLogLine(NumberedLogLine(++MessageCount, Text)); }

bool TWorkflowEditor::AddAppStoreSelections(const TStringList& Selections) {
  try {
    if (!Selections.IsEmpty()) {
      if (!TWorkflowNodeFactory::AddWorkflowNodes(Nodes, Selections)) throw EZovaError("malformed AppData");
      Nodes.Sort();
    }
    int32_t K = 0;
    std::vector<const TGuiWorkflowNode*> Placed;
    for (int32_t i = 0; i < Nodes.GetCount(); ++i) {
      TGuiWorkflowNode& Node = *Nodes.GetNode(i);
      if (auto* Op = dynamic_cast<TGuiOperationNode*>(&Node))
        Op->OnStatus = [this](const std::string& Name, const std::string& Value) {
          FHost.AddLogLine(Name + ": " + Value);
        };
      if (dynamic_cast<TGuiComputeNode*>(&Node) || dynamic_cast<TGuiOutputNode*>(&Node)) ++K;
      Node.MoveTo(i * 50 + K * 200 + 270, ((2 * i + 1) * 125) / 4 + 60);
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
    Nodes.Frozen = true;
    FWorkflow->LaunchWorkflow(0);
  } catch (const std::exception& E) {
    Nodes.Frozen = false;
    FWorkflow.reset();
    FHost.ShowMessage(std::string("Error when generating workflow: ") + UserErrorText(E));
  }
}

void TWorkflowEditor::SetNodesCancelled(bool Value) {
  for (int32_t i = 0; i < Nodes.GetCount(); ++i)
    if (auto* Op = dynamic_cast<TGuiOperationNode*>(Nodes.GetNode(i))) Op->SetIsCancelled(Value);
}

void TWorkflowEditor::StopWorkflow() {
  if (!WorkflowIsRunning() || FWorkflow->GetStopRequested()) return;
  AddMessage("Stopping workflow");
  SetNodesCancelled(true);
  FWorkflow->StopWorkflow();
}

void TWorkflowEditor::WorkflowDone(TBaseWorkflow& Sender) {
  Nodes.Frozen = false;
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

void TWorkflowEditor::TryAutoConnect() {
  for (int32_t i = 0; i + 1 < Nodes.GetCount(); ++i) {
    TGuiWorkflowNode& From = *Nodes.GetNode(i);
    if (From.NumOpenOutputConnections() == 0) continue;
    for (int32_t j = i + 1; j < Nodes.GetCount(); ++j)
      if (Nodes.GetNode(j)->NumOpenInputConnections() > 0) From.AutoConnectTo(*Nodes.GetNode(j));
  }
}

}  // namespace zova
