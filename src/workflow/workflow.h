#pragma once
// The workflow engine. A TWorkflow runs a chain of elements: it starts the
// first and, each time the running element reports that it is done, hands
// the next one what the chain has made so far (the last analysis's
// descriptor, the file names of side inputs) and starts it, until an output
// element ends the run. A TWorkflowIterator repeats the chain once per file
// of the graph's folder node: it builds a fresh chain from the editor's node
// list for every iteration and runs the iterations one after another.
//
// A run reports its end once, through WorkflowDoneNotify, with IsSuccess and
// the Log of failures; failures during a run never reach the element or
// analysis that signalled. Only the launch itself raises (a first element
// that cannot start, a missing done event). A user's Stop ends the run as
// stopped (IsStopped, nothing logged), whatever the stopped step then
// reports, and no later step or iteration starts.
//
// The engine runs on the user-interface thread and advances by callbacks;
// an iterator starts its next iteration through the main-thread queue, so a
// finished iteration's objects are never freed under their own calls.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "workflow/workflow_elements.h"

namespace zova {

class TGuiNodeList;

class TBaseWorkflow {
 public:
  TBaseWorkflow() = default;
  virtual ~TBaseWorkflow() = default;
  TBaseWorkflow(const TBaseWorkflow&) = delete;
  TBaseWorkflow& operator=(const TBaseWorkflow&) = delete;

  bool IsSuccess = true;
  // The user stopped the run; IsSuccess is then false and Log empty.
  bool IsStopped = false;
  TStringList Log;
  std::function<void(TBaseWorkflow& Sender)> WorkflowDoneNotify;

  bool GetInProgress() const { return FInProgress; }
  bool GetStopRequested() const { return FStopRequested; }
  void LogException(const std::string& Message);
  virtual void LaunchWorkflow(int32_t Iteration) = 0;
  // The user's Stop: the running step's analysis is told to end (and the
  // editor has told its node to answer the analysis's cancel checks); the
  // run then ends as stopped. Nothing happens when no run is under way.
  virtual void StopWorkflow();
  // Workflows are not saved or loaded in this version.
  virtual bool WriteToJSONFile(const std::string& FileName);
  virtual bool LoadFromJSONFile(const std::string& FileName);
  virtual std::string DevToString() const = 0;

 protected:
  // Ends the run: IsSuccess false with Message logged when Message is not
  // empty, then the done event once, then not in progress.
  void FinishRun(const std::string& Message);
  // Ends the run as stopped, once.
  void FinishStopped();
  // A new run: no outcome, no log, no stop asked.
  void ResetRunState();
  bool FInProgress = false;
  bool FDoneReported = false;
  bool FStopRequested = false;
};

class TWorkflow final : public TBaseWorkflow {
 public:
  TWorkflow() = default;
  ~TWorkflow() override;

  int32_t CurrentIndex = 0;
  // True while the run goes through an iterator (its output names carry the input file's name).
  bool Iterated = false;

  int32_t AddElement(std::unique_ptr<TWorkflowElement> Element);
  // Takes the element out of the list and hands it to the caller; null when absent.
  std::unique_ptr<TWorkflowElement> RemoveElement(TWorkflowElement* Element);
  bool HasElement(const TWorkflowElement* Element) const;
  int32_t ElementCount() const { return static_cast<int32_t>(FElements.size()); }
  TWorkflowElement* Element(int32_t Index) const { return FElements[static_cast<size_t>(Index)].get(); }
  TWorkflowElement* GetElementByNodeId(int32_t Id) const;
  void SetIteration(int32_t Iteration);
  void ClearElements() { FElements.clear(); }

  // Starts element 0; raises "failed to launch workflow - first workflow
  // element failed" when it cannot start (no done event then).
  void LaunchWorkflow(int32_t Iteration) override;
  // Also tells the running step's analysis to end now.
  void StopWorkflow() override;
  void ElementDoneNotify(TWorkflowElement& Sender);
  void ElementFailedNotify(TWorkflowElement& Sender, const std::string& Message);
  // "Workflow = 1. a {} -> 2. b {1}".
  std::string DevToString() const override;

 private:
  void StartNext(TWorkflowElement& Current);
  std::vector<std::unique_ptr<TWorkflowElement>> FElements;
  // Cleared on destruction: a next step put off for a dialog then does nothing.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

class TWorkflowIterator final : public TBaseWorkflow {
 public:
  // NodeList: the editor's graph, which must outlive the iterator.
  explicit TWorkflowIterator(TGuiNodeList& ANodeList);
  ~TWorkflowIterator() override;

  int32_t Iteration = 0;
  int32_t NumIterations = 0;
  TWorkflow* CurrentWorkflow() const { return FCurrentWorkflow.get(); }

  void LaunchWorkflow(int32_t Iteration) override;
  void StopWorkflow() override;
  std::string DevToString() const override;

 private:
  void InitNumIterations();
  void DoIteration();
  void IterationDone(TBaseWorkflow& Sender);
  TGuiNodeList& FNodeList;
  std::unique_ptr<TWorkflow> FCurrentWorkflow;
  // Finished chains, freed when the next iteration starts from the queue.
  std::vector<std::unique_ptr<TWorkflow>> FRetiredWorkflows;
  int32_t FDepth = 0;
  // Cleared on destruction: a queued next iteration then does nothing.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

}  // namespace zova
