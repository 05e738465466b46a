#include "workflow/workflow_display.h"

#include "analysis/analysis_info.h"
#include "common/file_utils.h"
#include "common/version.h"
#include "results/tables/output_choice.h"
#include "treeexplorer/rate_results_display.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/tree_view_window.h"
#include "workflow/workflow_elements.h"

namespace zova {

void IWorkflowDisplay::ShowWorkflowTree(TWorkflowElement& Element, TAnalysisInfo& Info,
                                        const std::string& NewickFile) {
  ITreeViewWindow* Window = ShowTreeFromFile(NewickFile);
  if (!Window) return;
  // The Newick file is a passing temporary: over a folder, every window
  // would be named by a random file; the analysed data names it instead.
  if (!Info.DataFilename.empty())
    Window->SetTitle(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Tree Explorer (" + ExtractFileName(Info.DataFilename) + ")");
  // The step keeps its window: the editor shows it again, and the window
  // tells the step when it closes.
  // Placed as every Tree Explorer is: a run over a folder cascades its
  // windows, each a step from the last.
  Element.AddResultForm(Window);
}

void IWorkflowDisplay::ShowModelSelection(TWorkflowElement& Element, TAnalysisInfo& Info, TExportType ExportType,
                                          const std::string& FileName) {
  // A results window is kept by the output step, as its Tree Explorer is.
  ShowModelTestResults(Info, ExportType, FileName, &Element);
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
