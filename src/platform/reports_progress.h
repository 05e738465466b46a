#pragma once
// The progress reporter of a workflow step. When an analysis runs as a step
// of a workflow, its progress object forwards percentages and status to the
// step's node instead of showing a window. The workflow nodes implement this;
// every Boolean answer is true when the step is to stop.

#include <cstdint>
#include <string>

namespace zova {

class IReportsProgress {
 public:
  virtual ~IReportsProgress() = default;
  virtual bool ProgressCheckCancel(int32_t Progress) = 0;
  // AType names a status row, AInfo is its value.
  virtual bool ProgressAndStatusCheckCancel(int32_t Progress, const std::string& AType, const std::string& AInfo) = 0;
  virtual bool ProgressAndStatusInfoCheckCancel(int32_t Progress, const std::string& AInfo) = 0;
  virtual void UpdatePercentProgress(int32_t Progress) = 0;
  virtual void SetProgress(int32_t Progress) = 0;
};

}  // namespace zova
