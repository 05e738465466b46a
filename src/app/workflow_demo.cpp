// A workflow over a folder in the running program: "zova --demo-workflow
// FOLDER" puts the main window into workflow mode on nucleotide data, opens
// the workflow editor with "File Iterator", "Neighbor-Joining Tree" and
// "Tree Explorer" from the catalogue, wired in that order, sets FOLDER as
// the iterator's folder and runs the workflow: one Tree Explorer per
// alignment of the folder.
#include <QTimer>
#include <string>

#include "app/zova_form.h"
#include "common/zova_switches.h"
#include "platform/dialogs.h"
#include "workflow/ui/workflow_form.h"
#include "workflow/workflow_catalogue.h"

namespace zova {

namespace {

constexpr char WorkflowDemoSwitch[] = "--demo-workflow";

void RunWorkflowDemo(const std::string& Folder) {
  if (!ZovaForm) return;
  // Workflow mode on nucleotide (non-coding) data, as the mode button and
  // the data-type dialog set it.
  ZovaRunMode = zrmWorkflow;
  IsPrototyper = true;
  ZovaForm->SetProtoDataType(0);
  ZovaForm->OpenWorkflowEditor();
  TWorkflowForm* Editor = GetWorkflowForm(ZovaForm);
  TStringList Lines;
  for (const char* Name : {"File Iterator", "Neighbor-Joining Tree", "Tree Explorer"})
    for (const TCatalogueApp& App : CatalogueApps())
      if (App.Name == Name) Lines.Add(CatalogueLine(App));
  if (!Editor->AddAppStoreSelections(Lines)) return;
  TGuiNodeList& Nodes = Editor->Editor().Nodes;
  auto* Files = dynamic_cast<TGuiInputIteratorNode*>(Nodes.GetNode(0));
  TGuiWorkflowNode* NJ = Nodes.GetNode(1);
  TGuiWorkflowNode* Out = Nodes.GetNode(2);
  if (!Files || !NJ || !Out || !Files->AutoConnectTo(*NJ) || !NJ->AutoConnectTo(*Out)) {
    Dialogs().ShowMessage("The demonstration workflow could not be built");
    return;
  }
  Files->SetTargetDirectory(Folder);
  Editor->NodePanel->update();
  Editor->LaunchWorkflowActionExecute();
}

}  // namespace

// Starts the demonstration when the command line holds "--demo-workflow
// FOLDER"; false otherwise.
bool StartWorkflowDemo(int argc, char** argv) {
  std::string folder;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == WorkflowDemoSwitch) folder = argv[i + 1];
  if (folder.empty()) return false;
  QTimer::singleShot(0, [folder] { RunWorkflowDemo(folder); });
  return true;
}

}  // namespace zova
