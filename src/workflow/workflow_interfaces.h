#pragma once
// The capabilities that workflow elements, editor nodes and result windows
// offer one another. They are asked for at run time (a dynamic_cast), never
// stored as flags, and carry no reference counts: every object here belongs
// to one owner (the workflow, the node list or the window system).

#include <cstdint>
#include <string>

#include "platform/result_forms.h"

namespace zova {

class TAnalysisInfo;
class TWorkflowInputDataElement;

// Elements that take the descriptor of the analysis before them.
class IGetsDataFromAnalysisInfo {
 public:
  virtual ~IGetsDataFromAnalysisInfo() = default;
  virtual void FindInputElements(TAnalysisInfo* AnalysisInfo) = 0;
};

// Side inputs (a tree, groups or calibrations file) hand on their file name.
class IGetsInputDataFilename {
 public:
  virtual ~IGetsInputDataFilename() = default;
  virtual std::string FileName() const = 0;
};

class IIsWorkflowIterator {
 public:
  virtual ~IIsWorkflowIterator() = default;
  virtual void SetIteration(int32_t Index) = 0;
};

class IHasIterationCount {
 public:
  virtual ~IHasIterationCount() = default;
  virtual int32_t NumIterations() const = 0;
};

// Markers of the node kinds that begin and end a chain.
class IIsWorkflowStartNode {
 public:
  virtual ~IIsWorkflowStartNode() = default;
};
class IIsWorkflowResultsNode {
 public:
  virtual ~IIsWorkflowResultsNode() = default;
};

// Nodes that prepare their options as soon as they are made.
class IHasDefaultOptions {
 public:
  virtual ~IHasDefaultOptions() = default;
  virtual void GetDefaultOptions() = 0;
};

}  // namespace zova
