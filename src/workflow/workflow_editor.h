#pragma once
// What the workflow editor window does, without the window: it keeps the
// node list and the last workflow, adds the catalogue's selections as nodes
// and lays the graph out as a staircase, numbers its log lines, executes the
// graph (settings saved, workflow generated and launched, one at a time)
// and words the failures it shows. The window paints and forwards; these
// rules are tested headless.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "workflow/workflow.h"
#include "workflow/workflow_nodes.h"

namespace zova {

// What the editor needs of its window and of the main window.
class IWorkflowEditorHost {
 public:
  virtual ~IWorkflowEditorHost() = default;
  // A modal message box.
  virtual void ShowMessage(const std::string& Text) = 0;
  // A line for the message log (newest on top).
  virtual void AddLogLine(const std::string& Text) = 0;
  // The main window's normal mode, where analyses run for real.
  virtual void SetGuiRunMode() = 0;
  // A run has ended (the window refreshes its state).
  virtual void WorkflowFinished() {}
};

inline constexpr char MsgWorkflowAlreadyRunning[] =
    "Aborting workflow launch because another workflow is already running. Please wait for the currently running "
    "workflow to finish.";

// Closing the editor while a run goes on would take the steps from under it.
inline constexpr char MsgWorkflowRunningAtClose[] =
    "The workflow is still running. Stop it with \"Stop Workflow\" and close the workflow editor when the run has "
    "ended.";
inline constexpr char DiscardWorkflowCaption[] = "Discard the Workflow?";

// The question before quitting the program loses the editor's NodeCount
// steps (none when there are none to lose); a workflow cannot be saved, so
// it says so.
std::string DiscardWorkflowQuestion(int32_t NodeCount);

// "%.0n. %s": the count with thousands separators, then the text.
std::string NumberedLogLine(int32_t Count, const std::string& Text);
// "Workflow returned failure status: " and the first 200 characters of the log.
std::string WorkflowFailureText(const TBaseWorkflow& Workflow);
// "%d. %s" per node: its number and title, in the order of the numbers.
std::vector<std::string> NodeComboEntries(const TGuiNodeList& List);
// The node numbered Number; null when none.
TGuiWorkflowNode* NodeByNumber(const TGuiNodeList& List, int32_t Number);
// What the settings panel says of a node that has no options grid (inputs,
// folders, outputs): its name and what it reads or writes, or how to choose
// that; "No Workflow Node Selected" for none.
std::string NodeSettingsText(const TGuiWorkflowNode* Node);

class TWorkflowEditor {
 public:
  explicit TWorkflowEditor(IWorkflowEditorHost& AHost);
  ~TWorkflowEditor();
  TWorkflowEditor(const TWorkflowEditor&) = delete;
  TWorkflowEditor& operator=(const TWorkflowEditor&) = delete;

  TGuiNodeList Nodes;
  TBaseWorkflow* Workflow() const { return FWorkflow.get(); }
  int32_t MessageCount = 0;
  // The width of the part of the node panel the user sees (the panel may be
  // wider and scroll); new nodes are laid out inside it. 0: the panel's.
  int32_t ViewWidth = 0;

  void SetSequenceDataType(TSnTokenCode DataType, bool IsCoding);
  // One node per catalogue line, then the list sorted and the new nodes laid
  // out as a staircase (kept inside ViewWidth), a node that would cover
  // another moved below it; nodes already there keep where the user put
  // them. False after an error, which is shown as "Error when adding
  // Cratell selections: " + its message (the nodes made before it stay).
  bool AddAppStoreSelections(const TStringList& Selections);
  // Numbers Text and hands it to the log.
  void AddMessage(const std::string& Text);
  // Saves every node's settings, generates the workflow and starts it.
  void LaunchWorkflow();
  // The user's Stop: the running step's node answers its analysis's cancel
  // checks, and the run ends as stopped ("Workflow stopped", no failure).
  void StopWorkflow();
  bool WorkflowIsRunning() const { return FWorkflow && FWorkflow->GetInProgress(); }
  // Offers every unlinked output to the later nodes' unlinked inputs.
  void TryAutoConnect();

 private:
  void WorkflowDone(TBaseWorkflow& Sender);
  void SetNodesCancelled(bool Value);
  IWorkflowEditorHost& FHost;
  std::unique_ptr<TBaseWorkflow> FWorkflow;
};

}  // namespace zova
