#pragma once
// Turns the editor's graph into a runnable workflow: a TWorkflowIterator when
// the graph holds a folder node, else a chain of elements. The chain starts
// at the first input node, follows the first output pin of each node (or,
// where that leads nowhere new, the next node of the list not yet taken)
// and ends at the first output node. Each element is linked back to its
// node (the node's Element, the element's NodeId and InputElementIds).
// Errors never leave GenerateWorkflow: they become lines of Log and
// Success false.

#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "common/token_codes.h"
#include "workflow/workflow.h"

namespace zova {

class TGuiNodeList;
class TGuiWorkflowNode;
class TGuiOutputNode;

class TWorkflowGenerator {
 public:
  virtual ~TWorkflowGenerator() = default;
  TStringList Log;
  // Context + ": " + message, or "ERROR: " + message without a context.
  void LogError(const std::exception& E, const std::string& Context);
  virtual std::unique_ptr<TBaseWorkflow> GenerateWorkflow(bool& Success, TGuiNodeList& NodeList) = 0;
};

class TGuiWorkflowGenerator final : public TWorkflowGenerator {
 public:
  TSnTokenCode SequenceDataType = snNoToken;
  bool IsCoding = false;

  std::unique_ptr<TBaseWorkflow> GenerateWorkflow(bool& Success, TGuiNodeList& NodeList) override;
  // One chain over the list as it is now; the iterator calls it per file.
  std::unique_ptr<TWorkflow> GenerateStandardWorkflow(bool& Success, TGuiNodeList& NodeList);

 private:
  void BuildChain(TWorkflow& Workflow, TGuiNodeList& NodeList);
  TGuiWorkflowNode* FindStartNode();
  TGuiOutputNode* FindEndNode() const;
  TGuiWorkflowNode* NextNode();
  std::unique_ptr<TWorkflowElement> CreateIteratorNode(TGuiWorkflowNode& Node);
  std::unique_ptr<TWorkflowElement> CreateInputDataNode(TGuiWorkflowNode& Node, const TStepSettings& Settings);
  std::unique_ptr<TWorkflowElement> CreateAlignmentNode(TGuiWorkflowNode& Node);
  std::unique_ptr<TWorkflowElement> CreateCalculationNode(TGuiWorkflowNode& Node);
  std::unique_ptr<TWorkflowElement> CreateOutputNode(TGuiWorkflowNode& Node);
  // Links the element and its node, then adds the element.
  TWorkflowElement* Add(TWorkflow& Workflow, TGuiWorkflowNode& Node, std::unique_ptr<TWorkflowElement> Element);

  TGuiWorkflowNode* FStartNode = nullptr;
  TGuiOutputNode* FEndNode = nullptr;
  std::vector<TGuiWorkflowNode*> FWorkNodes;
  TGuiWorkflowNode* FCurrentNode = nullptr;
};

// The settings and process types of an operation node as its element takes them.
TStepSettings StepSettingsOf(const TGuiWorkflowNode& Node);

}  // namespace zova
