#include "workflow/workflow_display.h"

#include "formats/open_data_file.h"
#include "results/tables/output_choice.h"

namespace zova {

void IWorkflowDisplay::ShowWorkflowTree(TWorkflowElement& /*Element*/, TAnalysisInfo& /*Info*/,
                                        const std::string& NewickFile) {
  DataFileOpenerHost().OpenTreeFile(NewickFile);
}

void IWorkflowDisplay::OpenWithDefaultProgram(const std::string& FileName) { RunAProgram(FileName); }

namespace {
IWorkflowDisplay DefaultDisplay;
IWorkflowDisplay* Installed = nullptr;
}  // namespace

IWorkflowDisplay& WorkflowTreeDisplay() { return Installed ? *Installed : DefaultDisplay; }

IWorkflowDisplay* SetWorkflowDisplay(IWorkflowDisplay* Display) {
  IWorkflowDisplay* Previous = Installed;
  Installed = Display;
  return Previous;
}

}  // namespace zova
