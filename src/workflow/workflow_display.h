#pragma once
// What the workflow's output elements show, as the user interface does it:
// a tree in a Tree Explorer (kept by the step), a model-selection table in
// a results window or a spreadsheet file, a file in the program the system
// opens it with. Tests install a recorder.

#include <string>

#include "common/zova_consts.h"

namespace zova {

class ITreeViewWindow;
class TAnalysisInfo;
class TWorkflowElement;

class IWorkflowDisplay {
 public:
  virtual ~IWorkflowDisplay() = default;
  // NewickFile holds tree 0 of Info's tree list; it is removed after the
  // call unless the user chose it, so the display reads it at once.
  virtual void ShowWorkflowTree(TWorkflowElement& Element, TAnalysisInfo& Info, const std::string& NewickFile);
  // The model-selection table of Info: written to FileName as ExportType,
  // or, with EXnone, shown in a results window. Failures are shown, not raised.
  virtual void ShowModelSelection(TWorkflowElement& Element, TAnalysisInfo& Info, TExportType ExportType,
                                  const std::string& FileName);
  virtual void OpenWithDefaultProgram(const std::string& FileName);
};

// The installed display; never null.
IWorkflowDisplay& WorkflowTreeDisplay();
// Installs Display (not owned; null restores the default); returns the previous one.
IWorkflowDisplay* SetWorkflowDisplay(IWorkflowDisplay* Display);

}  // namespace zova
