#pragma once
// What worker threads and data writers add to an analysis summary: calculated
// values (name = value, e.g. start, end and execution times) and messages.
// The result subsystem's analysis summary implements it.

#include <string>

namespace zova {

class IAnalysisSummarySink {
 public:
  virtual ~IAnalysisSummarySink() = default;
  virtual void AddCalculatedValue(const std::string& Name, const std::string& Value) = 0;
  // A message already present is not added again.
  virtual void AddMessage(const std::string& Text) = 0;
};

}  // namespace zova
