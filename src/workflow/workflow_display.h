#pragma once
// What the workflow's output elements show, as the user interface does it:
// a tree in a Tree Explorer, a file in the program the system opens it
// with. The default opens the Newick file through the data-file opener's
// Tree Explorer and the file through the system; tests install a recorder.

#include <string>

namespace zova {

class TAnalysisInfo;
class TWorkflowElement;

class IWorkflowDisplay {
 public:
  virtual ~IWorkflowDisplay() = default;
  // NewickFile holds tree 0 of Info's tree list; it is removed after the
  // call unless the user chose it, so the display reads it at once.
  virtual void ShowWorkflowTree(TWorkflowElement& Element, TAnalysisInfo& Info, const std::string& NewickFile);
  virtual void OpenWithDefaultProgram(const std::string& FileName);
};

// The installed display; never null.
IWorkflowDisplay& WorkflowTreeDisplay();
// Installs Display (not owned; null restores the default); returns the previous one.
IWorkflowDisplay* SetWorkflowDisplay(IWorkflowDisplay* Display);

}  // namespace zova
